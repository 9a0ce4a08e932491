// Storing a hotel reservation: the checks before any write, numbering from
// the series, the header row with its generated locator and quota reference
// and its NULL rules, the lines, the deposits with their collection
// movements, the update, and what a failed save leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "customers/cliente.h"
#include "customers/subcuenta.h"
#include "erp/articles/articulo.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/masters/formapago.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/gastoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/procedenciareserva.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "hotel/tiporeserva.h"
#include "platform/db/ibx.h"
#include "platform/notifier.h"
#include "support/fake_svc_context.h"
#include "support/filas.h"
#include "support/seeded_db_test.h"

namespace {

struct LineaNueva {
  std::string tipo = "DOB";
  std::string habitacion = "101";
  std::string regimen = "AD";
  int desde = 1, hasta = 3;  // days of April 2027
};

class ReservationSaveTest : public SeededDbTest {
 protected:
  // A reservation of series 1 for customer 1 with the given lines.
  std::unique_ptr<TReservaHotel> Nueva(const std::vector<LineaNueva>& lineas = {LineaNueva{}}) {
    auto r = std::make_unique<TReservaHotel>();
    r->GetSerie()->SetSerie(1);
    r->GetCliente()->SetCliente(1);
    r->SetFecha(D(2027, 2, 10));
    for (const LineaNueva& l : lineas) {
      r->Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
      TDetalleReservaHotel& d = *r->Detalles.back();
      d.TipoHabitacion->SetCodigo(l.tipo);
      d.Habitacion->SetCodigo(l.habitacion);
      d.Regimen->SetCodigo(l.regimen);
      d.FECHAIN_DETALLE = D(2027, 4, l.desde);
      d.FECHAOUT_DETALLE = D(2027, 4, l.hasta);
    }
    return r;
  }

  // The stored reservation of series 1 and that number, loaded whole.
  std::unique_ptr<TReservaHotel> Cargada(int32_t numero) {
    auto r = std::make_unique<TReservaHotel>();
    r->GetSerie()->SetSerie(1);
    r->SetNumero(numero);
    EXPECT_EQ(r->Cargar(*q), 1);
    return r;
  }

  // A deposit of that amount on 20 March 2027 collected with that concept.
  static std::unique_ptr<TVtoAnticipoCobro> Deposito(double importe, int32_t concepto = 1) {
    auto d = std::make_unique<TVtoAnticipoCobro>();
    d->Importe = importe;
    d->Fecha = EncodeDate(2027, 3, 20);
    d->ConceptoCartera = concepto;
    return d;
  }

  // The rows of a SELECT, each as its columns' texts joined by "|" ("<null>"
  // for NULL).
  std::vector<std::string> Filas(const std::string& select) { return ::Filas(db, select); }

  // The deposit due dates of a reservation of series 1, in code order.
  std::vector<std::string> Vencimientos(int32_t numero) {
    return Filas("SELECT V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN VTOANTICOBRO C ON C.VENCIMIENTO_=V.VENCIMIENTO_ "
                 "WHERE C.TIPO_=40 AND C.SERIE_=1 AND C.NUMEROSALIDA_=" +
                 std::to_string(numero) + " ORDER BY 1");
  }

  std::string Contador() { return Scalar("SELECT SIGRESERVAHOTEL FROM SERIE WHERE SERIE_=1"); }
  std::string Columna(const std::string& columna, int32_t numero) {
    return Scalar("SELECT " + columna +
                  " FROM RESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_=" + std::to_string(numero));
  }
};

TEST_F(ReservationSaveTest, InsertedReservationReloadsWithItsLines) {
  auto r = Nueva({LineaNueva{}, LineaNueva{"IND", "201", "SA", 2, 5}});
  r->TITULAR = "Eva Marín";
  r->TELEFONO = "600111222";
  r->EMAIL = "eva@example.com";
  r->EstadoReserva->SetCodigo("CONF");
  r->Procedencia->SetCodigo("WEB");
  r->TipoReserva->SetCodigo("IND");
  r->Tarifa->SetCodigo("STD");
  r->Vendedor->SetVendedor("0001");
  r->OBS_RESERVAHOTEL = "Llegada tarde";
  r->DTO_ESTANCIA = 7.5;
  r->SetTotal(345.5);
  r->BASE_ESTANCIA = 314.09;
  r->TOTAL_DEPOSITO = 100;
  r->ID_RESERVA_CHANNEL = "CH-77";
  r->OTA_ = "12";
  r->NUMERO_TARJETA = "4111111111111111";

  ASSERT_EQ(r->Insertar(*sql), 1);

  EXPECT_EQ(r->GetNumero(), 1);  // the counter is 1 and nothing is stored below 1001
  EXPECT_EQ(Contador(), "2");
  EXPECT_EQ(r->GetNuevo(), 0);
  EXPECT_EQ(r->LOCALIZADOR_, "R2027021000010000001");
  auto c = Cargada(1);
  EXPECT_EQ(c->TITULAR, "Eva Marín");
  EXPECT_EQ(c->TELEFONO, "600111222");
  EXPECT_EQ(c->EMAIL, "eva@example.com");
  EXPECT_EQ(c->GetCliente()->GetCliente(), 1);
  EXPECT_EQ(c->EstadoReserva->ESTADORESERVA_, "CONF");
  EXPECT_EQ(c->Procedencia->GetCodigo(), "WEB");
  EXPECT_EQ(c->TipoReserva->GetCodigo(), "IND");
  EXPECT_EQ(c->Tarifa->GetCodigo(), "STD");
  EXPECT_EQ(c->Vendedor->GetVendedor(), "0001");
  EXPECT_EQ(c->OBS_RESERVAHOTEL, "Llegada tarde");
  EXPECT_DOUBLE_EQ(c->DTO_ESTANCIA, 7.5);
  EXPECT_NEAR(c->GetTotal(), 345.5, 1e-4);
  EXPECT_NEAR(c->BASE_ESTANCIA, 314.09, 1e-4);
  EXPECT_DOUBLE_EQ(c->TOTAL_DEPOSITO, 100);
  EXPECT_EQ(c->LOCALIZADOR_, "R2027021000010000001");
  EXPECT_EQ(c->ID_RESERVA_CHANNEL, "CH-77");
  EXPECT_EQ(c->OTA_, "12");
  EXPECT_EQ(c->NUMERO_TARJETA, "4111111111111111");
  EXPECT_EQ(c->GetFecha().Val, D(2027, 2, 10).Val);
  ASSERT_EQ(c->Detalles.size(), 2u);
  EXPECT_EQ(c->Detalles[0]->NUMERO_DETALLE_, 0);
  EXPECT_EQ(c->Detalles[0]->Habitacion->HABITACION_, "101");
  EXPECT_EQ(c->Detalles[1]->NUMERO_DETALLE_, 1);
  EXPECT_EQ(c->Detalles[1]->TipoHabitacion->TIPOHABITACION_, "IND");
  EXPECT_EQ(c->Detalles[1]->Regimen->GetCodigo(), "SA");
  EXPECT_EQ(c->Detalles[1]->FECHAOUT_DETALLE.Val, D(2027, 4, 5).Val);
  EXPECT_EQ(Columna("CHANNEL_MANAGER_", 1), "<null>");
}

TEST_F(ReservationSaveTest, UpdateRewritesTheHeaderAndTheLines) {
  auto r = Nueva();
  ASSERT_EQ(r->Insertar(*sql), 1);
  auto c = Cargada(r->GetNumero());
  c->TITULAR = "Otro titular";
  c->Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
  c->Detalles.back()->TipoHabitacion->SetCodigo("IND");
  c->Detalles.back()->Regimen->SetCodigo("MP");
  c->Detalles.back()->FECHAIN_DETALLE = D(2027, 4, 2);
  c->Detalles.back()->FECHAOUT_DETALLE = D(2027, 4, 4);

  EXPECT_EQ(c->Actualizar(*sql), 1);

  auto d = Cargada(r->GetNumero());
  EXPECT_EQ(d->TITULAR, "Otro titular");
  EXPECT_EQ(d->LOCALIZADOR_, r->LOCALIZADOR_);
  ASSERT_EQ(d->Detalles.size(), 2u);
  EXPECT_EQ(d->Detalles[1]->Regimen->GetCodigo(), "MP");
  EXPECT_EQ(d->Detalles[1]->Habitacion->HABITACION_, "");
}

// The checks run in this order, the first that fails decides the message, and
// a refused save writes nothing: neither the series counter nor any row.
TEST_F(ReservationSaveTest, ChecksComeFirstAndARefusedSaveWritesNothing) {
  struct Caso {
    const char* nombre;
    std::function<void(TReservaHotel&)> preparar;
    const char* mensaje;  // "" when the save goes through
  };
  auto sinCliente = [](TReservaHotel& r, const char* titular) {
    r.GetCliente()->SetCliente(0);
    r.TITULAR = titular;
  };
  const Caso casos[] = {
      {"unknown series, before every other check",
       [&](TReservaHotel& r) {
         r.GetSerie()->SetSerie(99);
         sinCliente(r, " ");
         r.Detalles[0]->Regimen->SetCodigo("");
       },
       "¡La serie indicada no existe!"},
      {"no customer and a holder of blanks, before the lines",
       [&](TReservaHotel& r) {
         sinCliente(r, "  \t ");
         r.Detalles[0]->Regimen->SetCodigo("");
       },
       "¡Se debe indicar un cliente o titular!"},
      {"a customer that is not stored, with a holder",
       [&](TReservaHotel& r) {
         r.GetCliente()->SetCliente(999);
         r.TITULAR = "Eva";
       },
       ""},
      {"no customer, with a holder", [&](TReservaHotel& r) { sinCliente(r, "Eva"); }, ""},
      {"a quota line without board nor room: the board first",
       [](TReservaHotel& r) {
         r.POR_CUPO = true;
         r.Detalles[0]->Regimen->SetCodigo("");
         r.Detalles[0]->Habitacion->SetCodigo("");
       },
       "¡Alguno de los detalles no tiene un régimen válido aplicado!"},
      {"quota with one line of two without a room",
       [](TReservaHotel& r) {
         r.POR_CUPO = true;
         r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
         r.Detalles.back()->TipoHabitacion->SetCodigo("DOB");
         r.Detalles.back()->Regimen->SetCodigo("AD");
         r.Detalles.back()->Habitacion->SetCodigo("   ");
       },
       "¡Las reservas por cupo deben tener todas las habitaciones asignadas!"},
      {"not by quota, no room", [](TReservaHotel& r) { r.Detalles[0]->Habitacion->SetCodigo(""); }, ""},
      {"deposit that rounds to the total", [](TReservaHotel& r) { r.TOTAL_DEPOSITO = 100.004; }, ""},
      {"deposit equal to the total", [](TReservaHotel& r) { r.TOTAL_DEPOSITO = 100; }, ""},
      {"deposit above the total once rounded", [](TReservaHotel& r) { r.TOTAL_DEPOSITO = 100.006; },
       "El depósito no puede superar el total del documento"},
      {"no deposit, whatever the total", [](TReservaHotel& r) { r.SetTotal(-5); }, ""},
  };
  for (const Caso& c : casos) {
    for (const bool insertar : {true, false}) {
      SCOPED_TRACE(std::string(c.nombre) + (insertar ? " (insert)" : " (update of 1001)"));
      auto r = Nueva();
      r->SetTotal(100);
      if (!insertar) r->SetNumero(1001);
      c.preparar(*r);
      const std::string contador = Contador();
      const int cabeceras = Count("FROM RESERVA_HOTEL");
      const int lineas = Count("FROM DETALLERESERVA_HOTEL");
      const std::string titular = Columna("TITULAR", 1001);
      if (!*c.mensaje) {
        EXPECT_EQ(insertar ? r->Insertar(*sql) : r->Actualizar(*sql), 1);
        continue;
      }
      try {
        insertar ? r->Insertar(*sql) : r->Actualizar(*sql);
        ADD_FAILURE() << "the save went through";
      } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), c.mensaje);
      }
      EXPECT_EQ(Contador(), contador);
      EXPECT_EQ(Count("FROM RESERVA_HOTEL"), cabeceras);
      EXPECT_EQ(Count("FROM DETALLERESERVA_HOTEL"), lineas);
      EXPECT_EQ(Columna("TITULAR", 1001), titular);
      EXPECT_EQ(r->GetNuevo(), 1);
    }
  }
}

// The number is the first free one at or above the series counter, and the
// counter moves past it.
TEST_F(ReservationSaveTest, NumbersFromTheSeriesCounter) {
  struct Caso {
    const char* nombre;
    int contador;
    std::vector<int> guardadas;
    int numero;
  };
  const Caso casos[] = {
      {"counter 1 with 1, 2 and 3 stored", 1, {1, 2, 3}, 4},
      {"counter 7 with nothing stored from 7 on", 7, {2, 3}, 7},
      {"counter 10 with 10, 11 and 13 stored: the gap", 10, {10, 11, 13}, 12},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("DELETE FROM RESERVA_HOTEL WHERE RESERVAHOTEL_ < 1000");
    db.Exec("UPDATE SERIE SET SIGRESERVAHOTEL=" + std::to_string(c.contador) + " WHERE SERIE_=1");
    for (int n : c.guardadas)
      db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, TITULAR) VALUES (40, 1, " + std::to_string(n) +
              ", 'x')");
    auto r = Nueva();
    ASSERT_EQ(r->Insertar(*sql), 1);
    EXPECT_EQ(r->GetNumero(), c.numero);
    EXPECT_EQ(r->GetSerie()->GetSigReservaHotel(), c.numero + 1);
    EXPECT_EQ(Contador(), std::to_string(c.numero + 1));
    EXPECT_EQ(Count("FROM DETALLERESERVA_HOTEL WHERE SERIE_=1 AND RESERVAHOTEL_=" + std::to_string(c.numero)), 1);
  }
}

// Another save of the same series holds the booking write lock and has
// taken number 1 without committing yet: this save waits for it and numbers
// from the counter that save committed, instead of computing the same number.
TEST_F(ReservationSaveTest, NumberIsTakenUnderTheBookingWriteLock) {
  // Each attachment works in its own transaction.
  TIBDatabase otra;
  otra.DatabaseName = db.path;
  otra.Open();
  TIBTransaction trOtra(otra);
  TIBSQL sqlOtra(otra, trOtra);
  trOtra.StartTransaction();
  {
    TIBQuery qOtra(otra, trOtra);
    auto primera = Nueva();
    ASSERT_EQ(primera->Insertar(sqlOtra), 1);
    ASSERT_EQ(primera->GetNumero(), 1);
  }
  auto confirmar = std::async(std::launch::async, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    trOtra.Commit();
  });
  auto r = Nueva();
  const auto inicio = std::chrono::steady_clock::now();
  ASSERT_EQ(r->Insertar(*sql), 1);
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(200));
  confirmar.get();
  EXPECT_EQ(r->GetNumero(), 2);
  EXPECT_EQ(Contador(), "3");
  db.tr.Rollback();
  // Leave the database as the seed made it for the fixture's own clean-up.
  TIBTransaction limpia(otra);
  TIBSQL borra(otra, limpia);
  limpia.StartTransaction();
  borra.SQL.Add("DELETE FROM RESERVA_HOTEL WHERE SERIE_=1 AND RESERVAHOTEL_=1");
  borra.ExecQuery();
  limpia.Commit();
}

// A blank locator is made from the booking date, series and number; one the
// caller gave is kept. A quota reservation not checked in gets its quota
// reference. Both are stored and left in the object.
TEST_F(ReservationSaveTest, GeneratedLocatorAndQuotaReference) {
  struct Caso {
    const char* nombre;
    std::string localizador;
    bool porCupo, checkin;
    std::string referencia;
    std::string localizadorGuardado, referenciaGuardada;
  };
  const Caso casos[] = {
      {"blank locator, plain reservation", "", false, false, "", "R2027021000010000001", ""},
      {"locator of blanks", "   ", false, false, "", "R2027021000010000001", ""},
      {"locator given by the channel", "BK-889", false, false, "", "BK-889", ""},
      {"quota reservation", "", true, false, "", "R2027021000010000001", "Cupo 0001/0000001"},
      {"quota reservation checked in", "", true, true, "", "R2027021000010000001", ""},
      {"quota reservation with its own reference", "", true, false, "Grupo A", "R2027021000010000001", "Grupo A"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("DELETE FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1");
    db.Exec("UPDATE SERIE SET SIGRESERVAHOTEL=1 WHERE SERIE_=1");
    auto r = Nueva();
    r->LOCALIZADOR_ = c.localizador;
    r->POR_CUPO = c.porCupo;
    r->CHECKIN = c.checkin;
    r->REFERENCIA = c.referencia;
    ASSERT_EQ(r->Insertar(*sql), 1);
    EXPECT_EQ(r->LOCALIZADOR_, c.localizadorGuardado);
    EXPECT_EQ(r->REFERENCIA, c.referenciaGuardada);
    EXPECT_EQ(Columna("LOCALIZADOR_", 1), c.localizadorGuardado);
    EXPECT_EQ(Columna("REFERENCIA", 1), c.referenciaGuardada);
    EXPECT_EQ(Columna("CHECKIN", 1), c.checkin ? "S" : "N");
  }
}

// What each header value is stored as, by the insertion and again by an
// update of the same reservation.
TEST_F(ReservationSaveTest, HeaderValuesAndTheirNulls) {
  struct Caso {
    const char* nombre;
    std::function<void(TReservaHotel&)> preparar;
    const char* columna;
    const char* guardado;
  };
  const Caso casos[] = {
      {"agency code empty", [](TReservaHotel& r) { r.OTA_ = ""; }, "OTA_", "<null>"},
      {"agency code 0", [](TReservaHotel& r) { r.OTA_ = "0"; }, "OTA_", "<null>"},
      {"agency code -5", [](TReservaHotel& r) { r.OTA_ = "-5"; }, "OTA_", "<null>"},
      {"agency code 1", [](TReservaHotel& r) { r.OTA_ = "1"; }, "OTA_", "1"},
      {"agency code A7", [](TReservaHotel& r) { r.OTA_ = "A7"; }, "OTA_", "A7"},
      {"channel id of blanks", [](TReservaHotel& r) { r.ID_RESERVA_CHANNEL = "  "; }, "ID_RESERVA_CHANNEL", "<null>"},
      {"channel id kept untrimmed", [](TReservaHotel& r) { r.ID_RESERVA_CHANNEL = " C9"; }, "ID_RESERVA_CHANNEL",
       " C9"},
      {"agency booking id of blanks", [](TReservaHotel& r) { r.ID_RESERVA_OTA = " "; }, "ID_RESERVA_OTA", "<null>"},
      {"no customer",
       [](TReservaHotel& r) {
         r.GetCliente()->SetCliente(0);
         r.TITULAR = "Eva";
       },
       "CLIENTE_", "<null>"},
      {"no seller", [](TReservaHotel& r) { r.Vendedor->SetVendedor(""); }, "VENDEDOR_", "<null>"},
      {"seller", [](TReservaHotel& r) { r.Vendedor->SetVendedor("0001"); }, "VENDEDOR_", "0001"},
      {"no state", [](TReservaHotel&) {}, "ESTADORESERVA_", "<null>"},
      {"no rate", [](TReservaHotel&) {}, "TARIFAHOTEL_", "<null>"},
      {"no payment method", [](TReservaHotel&) {}, "FORMAPAGO_", "<null>"},
      {"payment method", [](TReservaHotel& r) { r.FormaPago->SetFormaPago(2); }, "FORMAPAGO_", "2"},
      {"no sub-account", [](TReservaHotel&) {}, "SUBCUENTA", "<null>"},
      {"deadline 0", [](TReservaHotel& r) { r.PLAZO_ANULACION = 0; }, "PLAZO_ANULACION", "<null>"},
      {"deadline 3", [](TReservaHotel& r) { r.PLAZO_ANULACION = 3; }, "PLAZO_ANULACION", "3"},
      {"possible fee -5", [](TReservaHotel& r) { r.IMPORTEPOSIBLE_ANULACION = -5; }, "IMPORTEPOSIBLE_ANULACION", "-5"},
      {"possible fee 0", [](TReservaHotel& r) { r.IMPORTEPOSIBLE_ANULACION = 0; }, "IMPORTEPOSIBLE_ANULACION",
       "<null>"},
      {"final fee -5", [](TReservaHotel& r) { r.IMPORTEFINAL_ANULACION = -5; }, "IMPORTEFINAL_ANULACION", "<null>"},
      {"final fee 12.5", [](TReservaHotel& r) { r.IMPORTEFINAL_ANULACION = 12.5; }, "IMPORTEFINAL_ANULACION", "12.5"},
      {"no cancellation date", [](TReservaHotel&) {}, "FECHA_ANULACION", "<null>"},
      {"no reason", [](TReservaHotel&) {}, "MOTIVO_ANULACION", "<null>"},
      {"no voucher", [](TReservaHotel&) {}, "NUMEROBONO", "<null>"},
      {"no card", [](TReservaHotel&) {}, "NUMERO_TARJETA", "<null>"},
      {"no payment date", [](TReservaHotel&) {}, "FECHAPAGO", "<null>"},
      {"empty notes stay empty", [](TReservaHotel&) {}, "OBS_RESERVAHOTEL", ""},
      {"cancelled flag", [](TReservaHotel& r) { r.ANULADA = true; }, "ANULADA", "S"},
      {"propagate flag", [](TReservaHotel&) {}, "PROPAGARCAMBIOS", "N"},
      {"no origin reservation", [](TReservaHotel&) {}, "SERIE_ORIGEN_", "<null>"},
      {"origin reservation",
       [](TReservaHotel& r) {
         r.ReservaOrigen = std::make_unique<TReservaHotel>();
         r.ReservaOrigen->GetSerie()->SetSerie(1);
         r.ReservaOrigen->SetNumero(1002);
       },
       "RESERVAHOTEL_ORIGEN_", "1002"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.Exec("DELETE FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1");
    db.Exec("UPDATE SERIE SET SIGRESERVAHOTEL=1 WHERE SERIE_=1");
    auto r = Nueva();
    c.preparar(*r);
    ASSERT_EQ(r->Insertar(*sql), 1);
    EXPECT_EQ(Columna(c.columna, 1), c.guardado) << "inserted";
    ASSERT_EQ(r->Actualizar(*sql), 1);
    EXPECT_EQ(Columna(c.columna, 1), c.guardado) << "updated";
  }
}

// Header amounts are single-precision values; the deposit total is not.
TEST_F(ReservationSaveTest, AmountsAreStoredInSinglePrecision) {
  auto r = Nueva();
  r->SetTotal(123456.78);
  r->BASE_ESTANCIA = 123456.78;
  r->TOTAL_DEPOSITO = 123456.78;
  ASSERT_EQ(r->Insertar(*sql), 1);
  auto c = Cargada(r->GetNumero());
  EXPECT_EQ(c->GetTotal(), 123456.78125);
  EXPECT_EQ(c->BASE_ESTANCIA, 123456.78125);
  EXPECT_EQ(c->TOTAL_DEPOSITO, 123456.78);
}

// A save that fails once it has written (here a line's room type too long
// for its column) is undone by the caller's rollback: the series counter and
// every row are as they were.
TEST_F(ReservationSaveTest, RollbackOfAFailedSaveLeavesCounterAndRows) {
  const std::string contador = Contador();
  const int cabeceras = Count("FROM RESERVA_HOTEL");
  const int lineas = Count("FROM DETALLERESERVA_HOTEL");
  const int vencimientos = Count("FROM VENCIMIENTO");
  auto r = Nueva({LineaNueva{}, LineaNueva{"TIPO-DEMASIADO-LARGO"}});
  r->SetTotal(100);  // the deposit fits: the save fails on the line
  r->Depositos.push_back(Deposito(20));
  EXPECT_THROW(r->Insertar(*sql), EDatabaseError);
  EXPECT_EQ(r->GetNuevo(), 1);
  db.tr.Rollback();
  EXPECT_EQ(Contador(), contador);
  EXPECT_EQ(Count("FROM RESERVA_HOTEL"), cabeceras);
  EXPECT_EQ(Count("FROM DETALLERESERVA_HOTEL"), lineas);
  EXPECT_EQ(Count("FROM VENCIMIENTO"), vencimientos);
}

// A reservation holding a card number whose save fails: the number is in
// neither the error nor anything reported or logged.
class ReservationCardTest : public ReservationSaveTest {
 protected:
  ReservationCardTest() { SetSvcContext(&contexto); }
  ~ReservationCardTest() override { SetSvcContext(nullptr); }
  FakeSvcContext contexto;
};

TEST_F(ReservationCardTest, CardNumberStaysOutOfErrorsAndLogs) {
  const std::string tarjeta = "4000123412341234";
  struct Caso {
    const char* nombre;
    std::function<void(TReservaHotel&)> romper;
  };
  const Caso casos[] = {
      {"the card number itself too long for its column",
       [&](TReservaHotel& r) { r.NUMERO_TARJETA = tarjeta + tarjeta + tarjeta; }},
      {"the holder too long for its column", [](TReservaHotel& r) { r.TITULAR = std::string(300, 'x'); }},
      {"a line that cannot be written",
       [](TReservaHotel& r) { r.Detalles[0]->TipoHabitacion->SetCodigo("TIPO-DEMASIADO-LARGO"); }},
  };
  for (const Caso& c : casos) {
    for (const bool insertar : {true, false}) {
      SCOPED_TRACE(std::string(c.nombre) + (insertar ? " (insert)" : " (update of 1001)"));
      CapturingNotifier avisos;
      ScopedNotifier instalado(avisos);
      auto r = Nueva();
      r->NUMERO_TARJETA = tarjeta;
      if (!insertar) r->SetNumero(1001);
      c.romper(*r);
      try {
        insertar ? r->Insertar(*sql) : r->Actualizar(*sql);
        ADD_FAILURE() << "the save went through";
      } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).find(tarjeta), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("4000"), std::string::npos) << e.what();
      }
      for (const auto& m : avisos.Messages()) EXPECT_EQ(m.text.find("4000"), std::string::npos) << m.text;
      for (const auto& [nivel, l] : contexto.log.Lineas()) EXPECT_EQ(l.find("4000"), std::string::npos) << l;
    }
  }
}

// Deposits: each its own due date with the opening movement and the
// collection movement, the concept text of the reservation, the default
// collection concept, and a used deposit left as stored.
class ReservationDepositTest : public ReservationSaveTest {
 protected:
  struct Sesion : ISesionDatos {
    std::string concepto;
    std::string GetAjusteSesion(const std::string& nombre) const override {
      return nombre == "ConceptoCobro" ? concepto : std::string();
    }
  };
  ReservationDepositTest() : storage(db.tr), config(dir.File("QEWA.ini"), nullptr, &storage) {
    contexto.config = &config;
    SetSvcContext(&contexto);
  }
  ~ReservationDepositTest() override { SetSvcContext(nullptr); }

  void ConceptoGlobal(int concepto) {
    db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Ventas', 'ConceptoCobro', '" +
            std::to_string(concepto) + "') MATCHING (SECTION, OPTIONNAME)");
  }

  TempDir dir;
  TDBSettingsStorage storage;
  TConfigAlmacen config;
  FakeSvcContext contexto;
};

TEST_F(ReservationDepositTest, EachDepositIsADueDateWithItsTwoMovements) {
  auto r = Nueva();
  r->SetTotal(500);
  r->Depositos.push_back(Deposito(120.5));
  r->Depositos.back()->Concepto = "lo que puso la web";
  r->Depositos.push_back(Deposito(30));
  ASSERT_EQ(r->Insertar(*sql), 1);

  const std::vector<std::string> codigos = Vencimientos(1);
  ASSERT_EQ(codigos.size(), 2u);
  const char* importes[] = {"120.5", "30"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TVtoAnticipoCobro& d = *r->Depositos[i];
    EXPECT_EQ(std::to_string(d.Vencimiento), codigos[i]);
    EXPECT_EQ(d.Concepto, "Depósito Reserva 0001/0000001");
    EXPECT_EQ(d.Movimientos.size(), 2u);
    EXPECT_EQ(Filas("SELECT TIPO, CONCEPTO, IMPORTE FROM VENCIMIENTO WHERE VENCIMIENTO_=" + codigos[i]),
              std::vector<std::string>{std::string("A|Depósito Reserva 0001/0000001|") + importes[i]});
    EXPECT_EQ(Filas("SELECT CLIENTE_, TIPO_, SERIE_, NUMEROSALIDA_ FROM VTOANTICOBRO WHERE VENCIMIENTO_=" + codigos[i]),
              std::vector<std::string>{"1|40|1|1"});
    const std::string importe = importes[i];
    EXPECT_EQ(Filas("SELECT NUMERO, DEBE, HABER, CONCEPTO_, CONCEPTO, CONTRAPARTIDA, SUBTIPO FROM MOVIMIENTOCARTERA "
                    "WHERE VENCIMIENTO_=" +
                    codigos[i] + " ORDER BY NUMERO"),
              (std::vector<std::string>{"1|" + importe + "|0|<null>|Depósito Reserva 0001/0000001|<null>|A",
                                        "2|0|" + importe + "|1|Depósito Reserva 0001/0000001|5700000000|A"}));
  }
  auto c = Cargada(1);
  ASSERT_EQ(c->Depositos.size(), 2u);
  EXPECT_EQ(c->Depositos[0]->ConceptoCartera, 1);
}

// A deposit that names no concept takes the session's default, or without a
// session the global store's; a concept not on file is created as "Cobro
// Depósito". With no default at all the save is refused before any write.
TEST_F(ReservationDepositTest, DefaultCollectionConcept) {
  struct Caso {
    const char* nombre;
    const char* sesion;  // nullptr: no session
    int global;
    int concepto;  // 0: the save is refused
    const char* descripcion;
  };
  const Caso casos[] = {
      {"from the session", "7", 1, 7, "Cobro Depósito"},
      {"from the global store", nullptr, 1, 1, "Cobro en efectivo"},
      {"the session's none wins over the global store's", "0", 1, 0, ""},
      {"none anywhere", nullptr, 0, 0, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ConceptoGlobal(c.global);
    Sesion sesion;
    auto r = Nueva();
    r->SetTotal(100);
    if (c.sesion) {
      sesion.concepto = c.sesion;
      r->DatosSesion = &sesion;
    }
    r->Depositos.push_back(Deposito(40, 0));
    const std::string contador = Contador();
    const int vencimientos = Count("FROM VENCIMIENTO");
    const int conceptos = Count("FROM CONCEPTOCARTERA");
    if (c.concepto == 0) {
      try {
        r->Insertar(*sql);
        ADD_FAILURE() << "the save went through";
      } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("concepto de cobro"), std::string::npos) << e.what();
      }
      EXPECT_EQ(Contador(), contador);
      EXPECT_EQ(Count("FROM VENCIMIENTO"), vencimientos);
      EXPECT_EQ(Count("FROM CONCEPTOCARTERA"), conceptos);
      continue;
    }
    ASSERT_EQ(r->Insertar(*sql), 1);
    const std::string codigo = std::to_string(r->Depositos[0]->Vencimiento);
    EXPECT_EQ(Scalar("SELECT CONCEPTO_ FROM MOVIMIENTOCARTERA WHERE NUMERO=2 AND VENCIMIENTO_=" + codigo),
              std::to_string(c.concepto));
    EXPECT_EQ(Filas("SELECT DESCRIPCION, PARTIDA FROM CONCEPTOCARTERA WHERE TIPO_='C' AND CONCEPTO_=" +
                    std::to_string(c.concepto)),
              std::vector<std::string>{std::string(c.descripcion) + "|H"});
  }
}

// A deposit that a document has used (of this series or another), or that
// holds a movement the save did not write (a refund entered after it), keeps
// its stored rows through an update and is not written a second time; one
// with neither is written again; a removed one goes unless it is kept.
TEST_F(ReservationDepositTest, UsedOrRefundedDepositIsKeptAndNotStoredTwice) {
  struct Caso {
    const char* nombre;
    int serieUso;    // 0: not used
    bool reembolso;  // a refund of 10 entered as movement 3
  };
  const Caso casos[] = {
      {"used by an invoice of the series", 1, false},
      {"used by an invoice of another series", 2, false},
      {"refunded in part", 0, true},
      {"neither used nor refunded", 0, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const bool conservado = c.serieUso || c.reembolso;
    // Deposits outlive their reservation's row: clear the previous case's.
    db.Exec("DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (SELECT VENCIMIENTO_ FROM VTOANTICOBRO "
            "WHERE TIPO_=40 AND SERIE_=1 AND NUMEROSALIDA_=1)");
    db.Exec("DELETE FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1");
    db.Exec("UPDATE SERIE SET SIGRESERVAHOTEL=1 WHERE SERIE_=1");
    auto r = Nueva();
    r->SetTotal(300);
    r->Depositos.push_back(Deposito(60));
    ASSERT_EQ(r->Insertar(*sql), 1);
    const std::string codigo = std::to_string(r->Depositos[0]->Vencimiento);
    if (c.serieUso) {
      db.Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, "
              "NUMDOC_REF, FACTURA_REF, IMPORTE_REF, ES) VALUES (" +
              codigo + ", 1, 1, 40, 0, " + std::to_string(c.serieUso) + ", 0, 5, 60, 'S')");
    }
    if (c.reembolso) {
      db.Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, FECHA, TIPO_, CONCEPTO_, CONCEPTO, DEBE, HABER, "
              "CONTABILIZADO, SUBTIPO, USADO) VALUES (" +
              codigo + ", 3, '2027-03-25', 'C', 1, 'Devolución parcial', 10, 0, 'N', 'A', 0)");
    }
    const std::string cobrado = "SELECT CAST(SUM(HABER - DEBE) AS INTEGER) FROM MOVIMIENTOCARTERA WHERE NUMERO > 1 "
                                "AND VENCIMIENTO_ IN (SELECT VENCIMIENTO_ FROM VTOANTICOBRO WHERE TIPO_=40 AND "
                                "SERIE_=1 AND NUMEROSALIDA_=1)";
    const std::string antes = Scalar(cobrado);
    auto cargada = Cargada(1);
    ASSERT_EQ(cargada->Depositos.size(), 1u);
    ASSERT_EQ(cargada->Actualizar(*sql), 1);
    const std::vector<std::string> codigos = Vencimientos(1);
    ASSERT_EQ(codigos.size(), 1u);
    EXPECT_EQ(Scalar(cobrado), antes);
    if (conservado) {
      EXPECT_EQ(codigos[0], codigo);
      EXPECT_EQ(Count("FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=" + codigos[0]), c.reembolso ? 3 : 2);
      EXPECT_EQ(Count("FROM REFERENCIASVTO WHERE VENCIMIENTO_=" + codigos[0]), c.serieUso ? 1 : 0);
    } else {
      EXPECT_EQ(Count("FROM MOVIMIENTOCARTERA WHERE VENCIMIENTO_=" + codigos[0]), 2);
    }
    // Without deposits in memory, only a kept one is left.
    cargada->LimpiarDepositos();
    ASSERT_EQ(cargada->Actualizar(*sql), 1);
    EXPECT_EQ(Vencimientos(1).size(), conservado ? 1u : 0u);
  }
}

// Deleting a reservation deletes its header row and the deposits no document
// used; a used one stays.
TEST_F(ReservationDepositTest, DeletionRemovesTheUnusedDeposits) {
  auto r = Nueva();
  r->SetTotal(300);
  r->Depositos.push_back(Deposito(60));
  r->Depositos.push_back(Deposito(40));
  ASSERT_EQ(r->Insertar(*sql), 1);
  const std::string usado = std::to_string(r->Depositos[1]->Vencimiento);
  db.Exec("INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, "
          "FACTURA_REF, IMPORTE_REF, ES) VALUES (" +
          usado + ", 1, 1, 40, 0, 1, 0, 5, 40, 'S')");
  EXPECT_EQ(r->Eliminar(*sql), 1);
  EXPECT_EQ(Count("FROM RESERVA_HOTEL WHERE SERIE_=1 AND RESERVAHOTEL_=1"), 0);
  EXPECT_EQ(Vencimientos(1), std::vector<std::string>{usado});
}

// An update of a reservation whose line was removed deletes that line's row
// with its child rows, and the later lines keep theirs under their new
// numbers, whether or not the totals renumbered the lines first.
TEST_F(ReservationSaveTest, UpdateDeletesARemovedMiddleLineWithItsChildRows) {
  for (const bool totales : {false, true}) {
    SCOPED_TRACE(totales ? "lines renumbered by the totals" : "saved as loaded");
    db.Exec("DELETE FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1");
    db.Exec("UPDATE SERIE SET SIGRESERVAHOTEL=1 WHERE SERIE_=1");
    auto r = Nueva({LineaNueva{"DOB", "101"}, LineaNueva{"DOB", "102"}, LineaNueva{"IND", "201"}});
    ASSERT_EQ(r->Insertar(*sql), 1);
    for (int n : {1, 2}) {
      db.Exec("INSERT INTO DETALLERESERVA_COMIDA (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHACOMIDA, "
              "DESAYUNO, COMIDA, CENA, FIJADO) VALUES (40, 1, 1, " +
              std::to_string(n) + ", '2027-04-02', " + std::to_string(n) + ", 0, 0, 'S')");
    }
    db.Exec("INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, TIPO_, SERIE_, "
            "RESERVAHOTEL_, NUMERO_DETALLE_) VALUES (50, '2027-04-01', '102', 'Cuna', 40, 1, 1, 1)");
    auto c = Cargada(1);
    ASSERT_EQ(c->Detalles.size(), 3u);
    c->Detalles.erase(c->Detalles.begin() + 1);
    if (totales) c->CalcularTotales(*q);

    ASSERT_EQ(c->Actualizar(*sql), 1);

    EXPECT_EQ(Filas("SELECT NUMERO_DETALLE_, HABITACION_ FROM DETALLERESERVA_HOTEL WHERE SERIE_=1 AND "
                    "RESERVAHOTEL_=1 ORDER BY 1"),
              (std::vector<std::string>{"0|101", "1|201"}));
    // The meal of the removed line went with it; the last line's meal (2
    // breakfasts) follows its line to number 1.
    EXPECT_EQ(Filas("SELECT NUMERO_DETALLE_, DESAYUNO FROM DETALLERESERVA_COMIDA WHERE SERIE_=1 AND RESERVAHOTEL_=1"),
              std::vector<std::string>{"1|2"});
    EXPECT_EQ(Count("FROM NOTA_HABITACION WHERE NOTAHABITACION_=50"), 0);
  }
}

// The update leaves the stored channel-manager code alone.
TEST_F(ReservationSaveTest, UpdateLeavesTheChannelManagerColumn) {
  auto r = Nueva();
  r->ID_RESERVA_CHANNEL = "CH-1";
  ASSERT_EQ(r->Insertar(*sql), 1);
  db.Exec("UPDATE RESERVA_HOTEL SET CHANNEL_MANAGER_=5 WHERE SERIE_=1 AND RESERVAHOTEL_=1");
  r->TITULAR = "Cambiado";
  ASSERT_EQ(r->Actualizar(*sql), 1);
  EXPECT_EQ(Columna("CHANNEL_MANAGER_", 1), "5");
  EXPECT_EQ(Columna("TITULAR", 1), "Cambiado");
}

// An update that finds no stored reservation changes nothing and writes no
// line or deposit rows for it.
TEST_F(ReservationSaveTest, UpdateOfAMissingReservationWritesNothing) {
  auto r = Nueva();
  r->SetNumero(4242);
  r->SetTotal(100);
  r->Depositos.push_back(Deposito(10));
  EXPECT_EQ(r->Actualizar(*sql), 0);
  EXPECT_EQ(Count("FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=4242"), 0);
  EXPECT_EQ(Count("FROM VTOANTICOBRO WHERE NUMEROSALIDA_=4242"), 0);
  EXPECT_EQ(r->GetNuevo(), 1);
}

// An invoice line of document 60/0002/77 with that line number.
std::unique_ptr<TLineaAlmacen> LineaFactura(int numLin) {
  auto f = std::make_unique<TLineaAlmacen>();
  f->GetArticulo().SetCodigo("PARKING");
  f->NUM_LIN_ART = numLin;
  auto doc = std::make_unique<TReservaHotel>();
  doc->SetTipo(60);
  doc->GetSerie()->SetSerie(2);
  doc->SetNumero(77);
  f->Documento = std::move(doc);
  return f;
}

// Invoice references are written for the invoiced or budgeted lines and
// charges only, and an update writes them again instead of adding to them.
TEST_F(ReservationSaveTest, InvoiceReferencesOfInvoicedLinesAndCharges) {
  auto r = Nueva({LineaNueva{}, LineaNueva{"DOB", "102"}, LineaNueva{"IND", "201"}});
  r->Detalles[0]->FACTURADA = true;
  r->Detalles[0]->LineasFacturadas.push_back(LineaFactura(1));
  r->Detalles[1]->LineasFacturadas.push_back(LineaFactura(2));  // line not invoiced
  r->Detalles[2]->PRESUPUESTADA = true;
  r->Detalles[2]->LineasFacturadas.push_back(LineaFactura(3));
  for (const bool facturado : {true, false}) {
    auto g = std::make_unique<TGastoReserva>();
    g->Articulo->SetCodigo("PARKING");
    g->fecha = EncodeDate(2027, 4, facturado ? 1 : 2);
    g->facturado = facturado;
    g->LineasFacturadas.push_back(LineaFactura(facturado ? 4 : 5));
    r->Detalles[1]->Gastos.push_back(std::move(g));
  }
  const std::vector<std::string> esperadas = {"0|<null>|60|2|77|1", "1|01/04/2027|60|2|77|4", "2|<null>|60|2|77|3"};
  const std::string referencias =
      "SELECT NUMERO_DETALLE_, FECHA, TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF FROM REFERENCIAS_RH "
      "WHERE TIPO_=40 AND SERIE_=1 AND RESERVAHOTEL_=1 ORDER BY NUMERO_DETALLE_";
  ASSERT_EQ(r->Insertar(*sql), 1);
  EXPECT_EQ(Filas(referencias), esperadas);
  ASSERT_EQ(r->Actualizar(*sql), 1);
  EXPECT_EQ(Filas(referencias), esperadas);
  EXPECT_EQ(r->EliminarReferencias(*sql), 3);
  EXPECT_EQ(r->GuardarReferencias(*sql), 3);
}

// The attached files are stored under the reservation's key, and an update
// stores them again in place of the stored ones.
TEST_F(ReservationSaveTest, AttachedFilesFollowTheReservation) {
  auto r = Nueva();
  auto f = std::make_unique<TFicheroAdjunto>();
  f->Path = "/docs/contrato.pdf";
  f->Descripcion = "Contrato";
  f->Documento = std::string("%PDF", 4);
  f->Fecha = EncodeDate(2027, 2, 10);
  r->GetFicheros()->Add(std::move(f));
  const std::string ficheros =
      "SELECT DESCRIPCION, PATH FROM FICHERO_RESERVA_HOT WHERE TIPO_=40 AND SERIE_=1 AND NUMERO_=1";
  ASSERT_EQ(r->Insertar(*sql), 1);
  EXPECT_EQ(Filas(ficheros), std::vector<std::string>{"Contrato|/docs/contrato.pdf"});
  ASSERT_EQ(r->Actualizar(*sql), 1);
  EXPECT_EQ(Filas(ficheros), std::vector<std::string>{"Contrato|/docs/contrato.pdf"});
}

}  // namespace
