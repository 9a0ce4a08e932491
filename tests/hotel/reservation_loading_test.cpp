// Loading reservations, beyond the basics of reservation_test.cpp: the
// attached files and the related objects a full load reads, the summary
// header reader of the lists, the lines-with-guests loader, and the
// reservation the occupancy look-up of a line brings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/masters/formapago.h"
#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/huesped.h"
#include "hotel/nota.h"
#include "hotel/procedenciareserva.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "hotel/tiporeserva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "support/seeded_db_test.h"

namespace {

// Reservation 1001 of the seed: lines 0 (room 101) and 1 (no room), one
// deposit.
class ReservationLoadingTest : public SeededDbTest {
 protected:
  static void Clave(TReservaHotel& r, int numero = 1001) {
    r.GetSerie()->SetSerie(1);
    r.SetNumero(numero);
  }
  void Huesped(int codigo, const std::string& nombre, const std::string& alta, int linea) {
    db.Exec("INSERT INTO HUESPED (HUESPED_, NOMBRE, FECHAALTA) VALUES (" + std::to_string(codigo) + ", '" + nombre +
            "', '" + alta + "')");
    db.Exec("INSERT INTO DETALLERESERVA_HUESPED (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, HUESPED_, NPARTEGC) "
            "VALUES (40, 1, 1001, " +
            std::to_string(linea) + ", " + std::to_string(codigo) + ", 3)");
  }
};

TEST_F(ReservationLoadingTest, FullLoadReadsAttachedFilesAndTheRelatedObjectsColumns) {
  db.Exec("UPDATE RESERVA_HOTEL SET ESTADORESERVA_='CONF', PROCEDENCIA_='WEB', TIPORESERVA_='GRU', "
          "TARIFAHOTEL_='NRF', FORMAPAGO_=2 WHERE RESERVAHOTEL_=1001");
  db.Exec("INSERT INTO FICHERO_RESERVA_HOT (TIPO_, SERIE_, NUMERO_, DESCRIPCION, PATH, DOCUMENTO, FECHA) "
          "VALUES (40, 1, 1001, 'Bono', 'c:\\bonos\\b1.pdf', 'PDF1', '2027-01-16 09:00:00')");
  db.Exec("INSERT INTO FICHERO_RESERVA_HOT (TIPO_, SERIE_, NUMERO_, DESCRIPCION, PATH, DOCUMENTO, FECHA) "
          "VALUES (40, 1, 1001, 'DNI', 'dni.jpg', NULL, NULL)");
  db.Exec("INSERT INTO FICHERO_RESERVA_HOT (TIPO_, SERIE_, NUMERO_, DESCRIPCION, PATH, DOCUMENTO, FECHA) "
          "VALUES (40, 1, 1003, 'Otra reserva', 'x', NULL, NULL)");
  TReservaHotel r;
  Clave(r);

  ASSERT_EQ(r.Cargar(*q), 1);

  EXPECT_EQ(r.GetSerie()->GetDescripcion(), "Serie general");
  EXPECT_EQ(r.EstadoReserva->ESTADORESERVA, "Confirmada");
  EXPECT_EQ(r.Procedencia->PROCEDENCIA, "Página Web");
  EXPECT_EQ(r.TipoReserva->GetDescripcion(), "Grupo");
  EXPECT_EQ(r.Tarifa->TARIFAHOTEL, "No reembolsable");
  EXPECT_EQ(r.Tarifa->PORCENTAJE_CANCELACION, 100);
  EXPECT_EQ(r.FormaPago->GetDescripcionFormaPago(), "Transferencia");
  TConjuntoFicherosDocumento& ficheros = *r.GetFicheros();
  ASSERT_EQ(ficheros.GetNumElementos(), 2);
  std::vector<std::string> descripciones;
  for (int i = 0; i < 2; ++i) descripciones.push_back(ficheros.GetElemento(i)->Descripcion);
  std::sort(descripciones.begin(), descripciones.end());
  EXPECT_EQ(descripciones, (std::vector<std::string>{"Bono", "DNI"}));
  for (int i = 0; i < 2; ++i) {
    const TFicheroAdjunto& f = *ficheros.GetElemento(i);
    SCOPED_TRACE(f.Descripcion);
    if (f.Descripcion == "Bono") {
      EXPECT_EQ(f.Path, "c:\\bonos\\b1.pdf");
      EXPECT_EQ(f.Documento, std::optional<std::string>("PDF1"));
      EXPECT_EQ(f.Fecha.Val, EncodeDateTime(2027, 1, 16, 9, 0, 0, 0).Val);
    } else {
      EXPECT_FALSE(f.Documento.has_value());
    }
  }
  // A second load replaces the files instead of adding to them.
  ASSERT_EQ(r.Cargar(*q), 1);
  EXPECT_EQ(r.GetFicheros()->GetNumElementos(), 2);
}

// The summary reader of the list rows, on rows made up for each case.
TEST_F(ReservationLoadingTest, SummaryReaderTakesWhatTheListRowsCarry) {
  struct Caso {
    const char* nombre;
    const char* columnas;  // of a one-row SELECT
    int facturada;
    bool anulada;
    const char* tarifa;
  };
  const std::vector<Caso> casos = {
      {"RES_FACTURADA wins over FACTURADA", "2 AS RES_FACTURADA, 1 AS FACTURADA, 'S' AS ANULADA", 2, true, "STD"},
      {"FACTURADA alone", "1 AS FACTURADA, 'N' AS ANULADA", 1, false, "STD"},
      {"neither: kept", "'s' AS ANULADA", 5, false, "STD"},
      {"a NULL flag is false", "CAST(NULL AS CHAR(1)) AS ANULADA", 5, false, "STD"},
      {"an empty flag is false", "'' AS ANULADA", 5, false, "STD"},
      {"a NULL rate code keeps the rate", "CAST(NULL AS VARCHAR(8)) AS TARIFAHOTEL_", 5, true, "STD"},
      {"a rate code: the code only", "'NRF' AS TARIFAHOTEL_, 'No reembolsable' AS TARIFAHOTEL", 5, true, "NRF"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TReservaHotel r;
    r.FACTURADA = 5;
    r.ANULADA = true;
    r.Tarifa->SetCodigo("STD");
    r.Tarifa->TARIFAHOTEL = "Tarifa estándar";
    r.TOTAL_DEPOSITO = 7;
    OpenSQL(*q, {std::string("SELECT 40 AS TIPO_, 3 AS SERIE_, 99 AS RESERVAHOTEL_, 'Ana' AS TITULAR, ") +
                 "1 AS CLIENTE_, 50 AS TOTAL_DEPOSITO, " + c.columnas + " FROM RDB$DATABASE"});

    EXPECT_TRUE(r.CargarResumenDeDataSet(*q));
    q->Close();

    EXPECT_EQ(r.GetSerie()->GetSerie(), 3);
    EXPECT_EQ(r.GetNumero(), 99);
    EXPECT_EQ(r.TITULAR, "Ana");
    EXPECT_EQ(r.FACTURADA, c.facturada);
    EXPECT_EQ(r.ANULADA, c.anulada);
    EXPECT_EQ(r.Tarifa->GetCodigo(), c.tarifa);
    EXPECT_EQ(r.Tarifa->TARIFAHOTEL, "Tarifa estándar");
    // Neither the customer nor the amounts are summary fields.
    EXPECT_EQ(r.GetCliente()->GetCliente(), 0);
    EXPECT_EQ(r.TOTAL_DEPOSITO, 7);
  }
}

// Three lines: line 0 (room 101) with one guest, line 1 with two, line 2
// naming a room type and board that are not on file and no guest. One row
// per line and guest; nothing but the guests is read for the lines.
TEST_F(ReservationLoadingTest, LinesWithGuestsOnly) {
  db.Exec(
      "INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
      "REGIMEN_, FECHAIN_DETALLE, FECHAOUT_DETALLE) VALUES (40, 1, 1001, 2, 'XXX', 'ZZ', '2027-03-05', '2027-03-06')");
  Huesped(7, "Eva", "2026-05-05", 0);
  Huesped(8, "Juan", "2026-06-06", 1);
  Huesped(9, "Rosa", "2026-07-07", 1);
  TReservaHotel r;
  Clave(r);
  r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());  // replaced

  EXPECT_EQ(r.CargarDetallesConHuespedes(*q), 4);

  ASSERT_EQ(r.Detalles.size(), 3u);
  const std::vector<std::vector<std::string>> nombres = {{"Eva"}, {"Juan", "Rosa"}, {}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TDetalleReservaHotel& l = *r.Detalles[i];
    EXPECT_EQ(l.NUMERO_DETALLE_, static_cast<int>(i));
    EXPECT_EQ(l.Reserva, &r);
    std::vector<std::string> leidos;
    for (const auto& h : l.Huespedes) {
      leidos.push_back(h->NOMBRE);
      EXPECT_EQ(h->Detalle, &l);
    }
    EXPECT_EQ(leidos, nombres[i]);
    EXPECT_TRUE(l.Notas.empty());
    EXPECT_TRUE(l.Gastos.empty());
  }
  EXPECT_EQ(r.Detalles[0]->Habitacion->HABITACION, "Doble 101");
  EXPECT_EQ(r.Detalles[2]->TipoHabitacion->TIPOHABITACION_, "XXX");
  // The guest's registration date, not its room's (which the row has too).
  EXPECT_EQ(r.Detalles[0]->Huespedes[0]->FECHAALTA.Val, D(2026, 5, 5).Val);
  EXPECT_EQ(r.Detalles[1]->Huespedes[1]->FECHAALTA.Val, D(2026, 7, 7).Val);
}

// The reservation the occupancy look-up of a line makes comes with its
// series, customer and deposits.
TEST_F(ReservationLoadingTest, OccupancyLookUpBringsTheReservationsDeposits) {
  db.Exec("UPDATE RESERVA_HOTEL SET CLIENTE_=1 WHERE RESERVAHOTEL_=1001");
  TDetalleReservaHotel l;
  l.Habitacion->SetCodigo("101");
  ASSERT_EQ(l.CargarOcupacionHabitacion(*q, "", D(2027, 3, 6)), 1);
  ASSERT_NE(l.Reserva, nullptr);
  EXPECT_EQ(l.Reserva->GetNumero(), 1001);
  EXPECT_EQ(l.Reserva->GetSerie()->GetDescripcion(), "Serie general");
  EXPECT_EQ(l.Reserva->GetCliente()->GetNombre(), "Viajes Aurora S.L.");
  ASSERT_EQ(l.Reserva->Depositos.size(), 1u);
  EXPECT_DOUBLE_EQ(l.Reserva->Depositos[0]->Importe, 50);
  EXPECT_EQ(l.Reserva->Depositos[0]->Reserva, l.Reserva);
}

}  // namespace
