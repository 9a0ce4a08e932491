// The reservation line: its row and child rows written and read back, single
// precision amounts, lines whose room type or board is gone, saving the lines
// of a reservation after one moved, the occupied-room flag, the occupancy
// look-up, the list-row reader and the defaults of a cleared line.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "erp/articles/articulo.h"
#include "erp/documents/lineaalmacen.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/comidacorvana.h"
#include "hotel/detallereservahotel.h"
#include "hotel/gastoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/huesped.h"
#include "hotel/nota.h"
#include "hotel/ofertahotel.h"
#include "hotel/parentesco.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/statement.h"
#include "platform/notifier.h"
#include "rooms_fixture.h"
#include "support/fake_svc_context.h"
#include "support/otra_conexion.h"
#include "support/testdb.h"

namespace {

class LineaTest : public RoomsDbTest {
 protected:
  LineaTest() {
    reserva.GetSerie()->SetSerie(1);
    reserva.SetNumero(1001);
  }

  // A line of reservation 1001 numbered 5, in room 103 on 5-8 March with
  // board MP, amounts that a double holds but a float does not, one guest,
  // two meals, one supplement with its days, a note, stay prices inside and
  // outside the stay and an invoice reference.
  void Llenar(TDetalleReservaHotel& l) {
    db.Exec("INSERT INTO HUESPED (HUESPED_, NOMBRE) VALUES (7, 'Eva')");
    l.Reserva = &reserva;
    l.SetNumeroDetalle(5);
    l.TipoHabitacion->SetCodigo("DOB");
    l.Habitacion->SetCodigo("103");
    l.Regimen->SetCodigo("MP");
    l.SetFechaIn(M(5));
    l.SetFechaOut(M(8));
    l.NDIAS_DETALLE = 3;
    l.SetNumAdultos(2);
    l.SetNumNinos(1);
    l.SetComensales(3);
    l.LOCALMOVIBLE = false;
    l.SetCheckIn(true);
    l.SetHabOcupada(true);
    l.SetBaseEstancia(123456.78);
    l.SetPorIvaEstancia(10);
    l.SetImpIvaEstancia(12345.678);
    l.SetTotal(135802.458);
    l.DTO_GASTOS = 2.5;
    l.SetPreciosFijados(false);

    auto h = std::make_unique<THuesped>();
    h->SetCodigo(7);
    h->NPARTEGC = 12;
    h->FECHAHORA_ENTRADA = EncodeDateTime(2027, 3, 5, 18, 30, 0);
    l.Huespedes.push_back(std::move(h));
    for (int d : {5, 6}) {
      auto c = std::make_unique<TComidaCorvana>();
      c->fechacomida = M(d);
      c->desayuno = 2;
      l.Comidas.push_back(std::move(c));
    }
    auto s = std::make_unique<TSuplemento>();
    s->SetCodigo("CAMA");
    s->SetCantidad(2);
    l.Suplementos.push_back(std::move(s));
    auto n = std::make_unique<TNota>();
    n->SetFecha(M(6));
    n->SetNota("Almohada extra");
    n->SetLinea(&l);
    l.Notas.push_back(std::move(n));
    // Nights 5, 6, 7 are the stay; 8 is the departure day and 4 before it.
    for (int d : {4, 5, 6, 7, 8}) {
      auto p = std::make_unique<TPrecioDiaEstanciaDetalle>();
      p->DIA = M(d);
      p->PRECIO = 80.125 + d;
      if (d == 5) {
        p->TarifaAplicada().SetCodigo("STD");
        p->OfertaAplicada().SetCodigo(1);
        p->TOTAL_OFERTA = 8.0125;
      }
      l.PreciosDiaEstancia.push_back(std::move(p));
    }
    // CAMA is on the line; CUNA is not, so its day is not written.
    for (const char* sup : {"CAMA", "CUNA"}) {
      auto p = std::make_unique<TPrecioDiaSuplementoDetalle>();
      p->DIA = M(6);
      p->Suplemento().SetCodigo(sup);
      p->PRECIO = 15.5;
      p->CANTIDAD_DIA = 2;
      l.PreciosDiaSuplemento.push_back(std::move(p));
    }
    auto f = std::make_unique<TLineaAlmacen>();
    f->GetArticulo().SetCodigo("PARKING");
    f->NUM_LIN_ART = 3;
    auto doc = std::make_unique<TReservaHotel>();
    doc->SetTipo(60);
    doc->GetSerie()->SetSerie(2);
    doc->SetNumero(77);
    f->Documento = std::move(doc);
    l.LineasFacturadas.push_back(std::move(f));
  }

  // A line read back as the reservation loader does: the row, then its
  // child lists.
  void Cargar(TDetalleReservaHotel& l, int numero) {
    OpenSQL(*q,
            {"SELECT D.* FROM DETALLERESERVA_HOTEL D WHERE D.TIPO_=40 AND D.SERIE_=1 AND D.RESERVAHOTEL_=1001",
             "AND D.NUMERO_DETALLE_=:N"},
            {{"N", numero}});
    ASSERT_FALSE(q->Eof());
    ASSERT_EQ(l.CargarDeDataSet(*q), 1);
    q->Close();
    l.Reserva = &reserva;
    l.CargarComidas(*q);
    l.CargarSuplementos(*q);
    l.CargarNotas(*q);
    l.CargarPreciosDiaEstancia(*q);
    l.CargarPreciosDiaSuplemento(*q);
    l.CargarHuespedes(*q);
  }

  // Reservation 1001 with its lines, as stored.
  void CargarReserva(TReservaHotel& r) {
    r.GetSerie()->SetSerie(1);
    r.SetNumero(1001);
    ASSERT_EQ(r.Cargar(*q), 1);
  }

  // Reservation 1001 as stored, its second line with a note of its own,
  // loaded with the lines' notes; then its first line removed, so the second
  // is now first.
  void SinLaPrimera(TReservaHotel& r) {
    db.Exec("DELETE FROM NOTA_HABITACION WHERE NOTAHABITACION_ >= 10");
    db.Exec("INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, LISTADOGOBERNANTA, "
            "TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, AUTOMATICA, TODAESTANCIA) "
            "VALUES (10, '2027-03-06', NULL, 'Nota de la segunda', 'S', 40, 1, 1001, 1, 'N', 'N')");
    ASSERT_NO_FATAL_FAILURE(CargarReserva(r));
    ASSERT_EQ(r.Detalles.size(), 2u);
    for (auto& l : r.Detalles) l->CargarNotas(*q);
    r.Detalles.erase(r.Detalles.begin());
  }

  TReservaHotel reserva;
};

TEST_F(LineaTest, InsertWritesTheRowAndEveryChildTableAndReadsBack) {
  TDetalleReservaHotel l;
  Llenar(l);
  ASSERT_EQ(l.Insertar(*sql), 1);
  EXPECT_EQ(l.GuardarReferencias(*sql), 1);
  EXPECT_EQ(l.NumeroAlmacenado(), 5);

  // Amounts are stored as the nearest float.
  EXPECT_EQ(Scalar("SELECT BASE_ESTANCIA FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=5"),
            "123456.78125");
  EXPECT_EQ(Scalar("SELECT HAB_OCUPADA || CHECKIN || LOCALMOVIBLE || PRECIOS_FIJADOS || GASTOS_PTES_FAC "
                   "FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=5"),
            "SSNNN");
  EXPECT_EQ(Count("FROM DETALLERESERVA_PRECIODIAEST WHERE NUMERO_DETALLE_=5"), 3);
  EXPECT_EQ(Scalar("SELECT TARIFA_APLICADA_ FROM DETALLERESERVA_PRECIODIAEST WHERE NUMERO_DETALLE_=5 AND "
                   "DIA='2027-03-06'"),
            "<null>");
  EXPECT_EQ(Count("FROM DETALLERESERVA_PRECIODIASUPL WHERE NUMERO_DETALLE_=5"), 1);
  EXPECT_EQ(Scalar("SELECT TIPO_REF || '/' || SERIE_REF || '/' || NUMERO_REF || '/' || NUM_LIN_REF || '/' || "
                   "ARTICULO_ FROM REFERENCIAS_RH WHERE NUMERO_DETALLE_=5"),
            "60/2/77/3/PARKING");
  // Entries outside the stay stay in memory.
  EXPECT_EQ(l.PreciosDiaEstancia.size(), 5u);

  TDetalleReservaHotel r;
  Cargar(r, 5);
  EXPECT_EQ(r.NUMERO_DETALLE_, 5);
  EXPECT_EQ(r.TipoHabitacion->TIPOHABITACION_, "DOB");
  EXPECT_EQ(r.Habitacion->HABITACION_, "103");
  EXPECT_EQ(r.Regimen->GetCodigo(), "MP");
  EXPECT_EQ(r.FECHAIN_DETALLE.Val, M(5).Val);
  EXPECT_EQ(r.FECHAOUT_DETALLE.Val, M(8).Val);
  EXPECT_EQ(r.NDIAS_DETALLE, 3);
  EXPECT_EQ(r.NUMADULTOS, 2);
  EXPECT_EQ(r.NUMNINOS, 1);
  EXPECT_EQ(r.COMENSALES, 3);
  EXPECT_FALSE(r.LOCALMOVIBLE);
  EXPECT_TRUE(r.CHECKIN);
  EXPECT_TRUE(r.HAB_OCUPADA);
  EXPECT_FALSE(r.PRECIOS_FIJADOS);
  EXPECT_EQ(r.BASE_ESTANCIA, 123456.78125);
  EXPECT_NEAR(r.IMPIVA_ESTANCIA, 12345.678, 0.001);
  EXPECT_NEAR(r.TOTAL, 135802.458, 0.01);
  EXPECT_EQ(r.DTO_GASTOS, 2.5);
  EXPECT_EQ(r.PORIVA_ESTANCIA, 10);

  ASSERT_EQ(r.Huespedes.size(), 1u);
  EXPECT_EQ(r.Huespedes[0]->HUESPED_, 7);
  EXPECT_EQ(r.Huespedes[0]->Detalle, &r);
  ASSERT_EQ(r.Comidas.size(), 2u);
  EXPECT_EQ(r.Comidas[1]->fechacomida.Val, M(6).Val);
  EXPECT_EQ(r.Comidas[0]->Detalle, &r);
  ASSERT_EQ(r.Suplementos.size(), 1u);
  EXPECT_EQ(r.Suplementos[0]->GetCodigo(), "CAMA");
  EXPECT_EQ(r.Suplementos[0]->Cantidad, 2);
  EXPECT_EQ(r.Suplementos[0]->SUPLEMENTO, "Cama supletoria");
  ASSERT_EQ(r.Notas.size(), 1u);
  EXPECT_EQ(r.Notas[0]->NOTAHABITACION, "Almohada extra");
  ASSERT_EQ(r.PreciosDiaEstancia.size(), 3u);
  EXPECT_EQ(r.PreciosDiaEstancia[0]->DIA.Val, M(5).Val);
  EXPECT_EQ(r.PreciosDiaEstancia[0]->PRECIO, 85.125);  // day prices stay double
  EXPECT_EQ(r.PreciosDiaEstancia[0]->TOTAL_OFERTA, 8.0125);
  EXPECT_EQ(r.PreciosDiaEstancia[0]->TarifaAplicada().TARIFAHOTEL_, "STD");
  EXPECT_EQ(r.PreciosDiaEstancia[0]->OfertaAplicada().OFERTAHOTEL_, 1);
  EXPECT_EQ(r.PreciosDiaEstancia[1]->OfertaAplicada().OFERTAHOTEL_, 0);
  EXPECT_EQ(r.PreciosDiaEstancia[2]->Detalle, &r);
  ASSERT_EQ(r.PreciosDiaSuplemento.size(), 1u);
  EXPECT_EQ(r.PreciosDiaSuplemento[0]->Suplemento().GetCodigo(), "CAMA");
  EXPECT_EQ(r.PreciosDiaSuplemento[0]->CANTIDAD_DIA, 2);
}

// Another connection writes the first free note key after this line's
// writer looked and commits while the writer waits on it: the line's note
// goes under the next free key.
TEST_F(LineaTest, ANoteKeyAnotherWriterTakesMeanwhileIsPassedOver) {
  TDetalleReservaHotel l;
  Llenar(l);
  TNota libre;
  const int32_t tomada = libre.SiguienteCodigoLibre(*q).AsInteger();
  ASSERT_EQ(Count("FROM NOTA_HABITACION WHERE NOTAHABITACION_=" + std::to_string(tomada + 1)), 0);
  OtraConexion otra(db.path);
  otra.tr.StartTransaction();
  ExecSQL(otra.s, {"INSERT INTO NOTA_HABITACION (NOTAHABITACION_, NOTAHABITACION) VALUES (:N, 'Otra')"},
          {{"N", tomada}});
  std::thread confirmar([&otra] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    otra.tr.Commit();
  });
  EXPECT_EQ(l.Insertar(*sql), 1);
  confirmar.join();
  EXPECT_EQ(Scalar("SELECT NOTAHABITACION_ FROM NOTA_HABITACION WHERE NOTAHABITACION='Almohada extra'"),
            std::to_string(tomada + 1));
  EXPECT_EQ(l.Notas[0]->NOTAHABITACION_, tomada + 1);
}

// Stored charges that are no longer on the line go, matched by date and
// article (the charge key is bound, never written into the statement).
TEST_F(LineaTest, ChargesNoLongerOnTheLineAreDeleted) {
  TDetalleReservaHotel l;
  Llenar(l);
  // An article whose code holds a quote would break a key list written as text.
  db.Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, AFECTA_STOCK, IVA_) VALUES ('O''BAR', 'Bar', 'N', 1)");
  for (const char* articulo : {"PARKING", "O'BAR"}) {
    for (int d : {5, 6}) {
      auto g = std::make_unique<TGastoReserva>();
      g->fecha = EncodeDateTime(2027, 3, d, 10, 15, 30);
      g->Articulo->SetCodigo(articulo);
      g->importe = 12.5;
      l.Gastos.push_back(std::move(g));
    }
  }
  ASSERT_EQ(l.Insertar(*sql), 1);
  const std::string gastos = "FROM DETALLERESERVA_GASTO WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=5";
  EXPECT_EQ(Count(gastos), 4);

  l.Gastos.erase(l.Gastos.begin() + 2);  // O'BAR on the 5th
  l.Gastos.erase(l.Gastos.begin());      // PARKING on the 5th
  EXPECT_EQ(l.EliminarGastos(*sql), 2);
  EXPECT_EQ(Count(gastos), 2);
  EXPECT_EQ(Count(gastos + " AND EXTRACT(DAY FROM FECHA)=6"), 2);

  TDetalleReservaHotel r;
  Cargar(r, 5);
  r.CargarGastos(*q);
  ASSERT_EQ(r.Gastos.size(), 2u);
  EXPECT_EQ(r.Gastos[0]->Detalle, &r);
  EXPECT_EQ(r.Gastos[0]->fecha.Val, EncodeDateTime(2027, 3, 6, 10, 15, 30).Val);

  l.LimpiarGastos();
  EXPECT_EQ(l.EliminarGastos(*sql), 2);
  EXPECT_EQ(Count(gastos), 0);
}

// A reservation query gives the line's columns a "_DET" alias where the
// header has the same name: the alias wins; a value that does not convert
// stops the reader, which reports it and keeps what it had read.
TEST_F(LineaTest, RowReaderTakesTheLineAliasFirstAndReportsABadValue) {
  struct Case {
    const char* name;
    const char* columns;
    int result;
    double totaldto;
    const char* regimen;
  };
  const Case cases[] = {
      {"plain column", "7.5 AS TOTALDTO", 1, 7.5, "AD"},
      {"alias wins", "7.5 AS TOTALDTO, 2.25 AS TOTALDTO_DET", 1, 2.25, "AD"},
      {"bad arrival date", "'no es fecha' AS FECHAIN_DETALLE, 7.5 AS TOTALDTO", 0, 0, "AD"},
  };
  CapturingNotifier avisos;
  SetNotifier(&avisos);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    avisos.Clear();
    OpenSQL(*q, {std::string("SELECT D.NUMERO_DETALLE_, D.TIPOHABITACION_, D.HABITACION_, D.REGIMEN_, ") + c.columns,
                 "FROM DETALLERESERVA_HOTEL D WHERE D.RESERVAHOTEL_=1001 AND D.NUMERO_DETALLE_=0"});
    TDetalleReservaHotel l;
    EXPECT_EQ(l.CargarDeDataSet(*q), c.result);
    q->Close();
    EXPECT_EQ(avisos.Messages().size(), c.result ? 0u : 1u);
    EXPECT_EQ(l.NUMERO_DETALLE_, 0);
    EXPECT_EQ(l.Habitacion->HABITACION_, "101");
    EXPECT_EQ(l.Regimen->GetCodigo(), c.regimen);
    EXPECT_EQ(l.TOTALDTO, c.totaldto);
  }
  SetNotifier(nullptr);
}

// The update rewrites the row, the guests, the day prices and the supplements;
// meals and notes stay as stored.
TEST_F(LineaTest, UpdateRewritesTheRowGuestsPricesAndSupplementsOnly) {
  TDetalleReservaHotel l;
  Llenar(l);
  ASSERT_EQ(l.Insertar(*sql), 1);

  l.Habitacion->SetCodigo("");
  l.Regimen->SetCodigo("");
  l.SetTotal(99.99);
  l.SetHabOcupada(false);
  l.LimpiarHuespedes();
  l.LimpiarComidas();
  l.LimpiarNotas();
  l.Suplementos[0]->SetCantidad(1);
  l.PreciosDiaEstancia.erase(l.PreciosDiaEstancia.begin() + 1);  // the 5th
  ASSERT_EQ(l.Actualizar(*sql), 1);

  const std::string fila = "FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=5";
  EXPECT_EQ(Scalar("SELECT COALESCE(HABITACION_, '-') || COALESCE(REGIMEN_, '-') || HAB_OCUPADA " + fila), "--N");
  EXPECT_EQ(Scalar("SELECT TOTAL " + fila), "99.98999786376953");
  EXPECT_EQ(Count("FROM DETALLERESERVA_HUESPED WHERE NUMERO_DETALLE_=5"), 0);
  EXPECT_EQ(Count("FROM DETALLERESERVA_PRECIODIAEST WHERE NUMERO_DETALLE_=5"), 2);
  EXPECT_EQ(Scalar("SELECT CANTIDAD FROM DETALLERESERVA_SUPLEMENTO WHERE NUMERO_DETALLE_=5"), "1");
  EXPECT_EQ(Count("FROM DETALLERESERVA_COMIDA WHERE NUMERO_DETALLE_=5"), 2);
  EXPECT_EQ(Count("FROM NOTA_HABITACION WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=5"), 1);
}

// A line whose room type or board is no longer on file is still loaded with
// its codes, so that saving the reservation keeps it.
TEST_F(LineaTest, ALineWhoseRoomTypeOrBoardIsGoneIsStillLoaded) {
  struct Case {
    const char* name;
    const char* tipo;
    const char* regimen;
  };
  const Case cases[] = {{"room type gone", "GONE", "AD"}, {"board gone", "DOB", "XX"}, {"both gone", "GONE", "XX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.Exec(std::string("UPDATE DETALLERESERVA_HOTEL SET TIPOHABITACION_='") + c.tipo + "', REGIMEN_='" + c.regimen +
            "' WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=1");
    TReservaHotel r;
    ASSERT_NO_FATAL_FAILURE(CargarReserva(r));
    ASSERT_EQ(r.Detalles.size(), 2u);
    const TDetalleReservaHotel& l = *r.Detalles[1];
    EXPECT_EQ(l.NUMERO_DETALLE_, 1);
    EXPECT_EQ(l.TipoHabitacion->TIPOHABITACION_, c.tipo);
    EXPECT_EQ(l.Regimen->GetCodigo(), c.regimen);
    // The line found on file reads its board's name.
    EXPECT_EQ(r.Detalles[0]->Regimen->REGIMEN, "Alojamiento y desayuno");

    TDetalleReservaHotel::GuardarDetalles(*sql, r, r.Detalles);
    EXPECT_EQ(Count("FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), 2);
  }
}

// Reservation 1001 has lines 0 (room 101, note 1) and 1 (no room, to the
// 7th). With line 0 dropped, line 1 moves to position 0: it must take the
// place whole, with its own note, and not inherit line 0's note.
TEST_F(LineaTest, ALineThatMovedIsDeletedWithTheLeftoversAndInsertedWhole) {
  struct Case {
    const char* name;
    bool renumberedFirst;  // the totals step numbered the lines by position before the save
  };
  for (const Case& c : {Case{"numbers as loaded", false}, Case{"renumbered by the totals", true}}) {
    SCOPED_TRACE(c.name);
    TReservaHotel r;
    ASSERT_NO_FATAL_FAILURE(SinLaPrimera(r));
    if (c.renumberedFirst) r.Detalles[0]->SetNumeroDetalle(0);

    EXPECT_EQ(TDetalleReservaHotel::GuardarDetalles(*sql, r, r.Detalles), 1);
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO_DETALLE_ || ':' || FECHAOUT_DETALLE || ':' || COALESCE(HABITACION_, '-')) "
                     "FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001"),
              "0:2027-03-07:-");
    EXPECT_EQ(Scalar("SELECT LIST(NOTAHABITACION) FROM NOTA_HABITACION WHERE RESERVAHOTEL_=1001"),
              "Nota de la segunda");
    db.tr.Rollback();
    db.tr.StartTransaction();
  }
}

// The first line goes, the second moves up and a new line takes the second
// place: the new line must not take over the moved line's stored row, whose
// note would then stay under it, whether or not the totals numbered it first.
TEST_F(LineaTest, ANewLineInThePlaceALoadedLineLeftIsInsertedNew) {
  struct Case {
    const char* name;
    int32_t numeroNueva;  // the new line's number when saved
  };
  for (const Case& c : {Case{"new line unnumbered", -1}, Case{"new line numbered by the totals", 1}}) {
    SCOPED_TRACE(c.name);
    TReservaHotel r;
    ASSERT_NO_FATAL_FAILURE(SinLaPrimera(r));
    r.Detalles[0]->SetNumeroDetalle(0);
    auto nueva = std::make_unique<TDetalleReservaHotel>();
    nueva->TipoHabitacion->SetCodigo("IND");
    nueva->Regimen->SetCodigo("SA");
    nueva->SetFechaIn(M(20));
    nueva->SetFechaOut(M(21));
    nueva->SetNumeroDetalle(c.numeroNueva);
    r.Detalles.push_back(std::move(nueva));

    EXPECT_EQ(TDetalleReservaHotel::GuardarDetalles(*sql, r, r.Detalles), 2);
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO_DETALLE_ || ':' || TIPOHABITACION_ || ':' || FECHAOUT_DETALLE, ' ') FROM "
                     "(SELECT * FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001 ORDER BY NUMERO_DETALLE_)"),
              "0:DOB:2027-03-07 1:IND:2027-03-21");
    EXPECT_EQ(Scalar("SELECT LIST(NUMERO_DETALLE_ || ':' || NOTAHABITACION) FROM NOTA_HABITACION "
                     "WHERE RESERVAHOTEL_=1001"),
              "0:Nota de la segunda");
    db.tr.Rollback();
    db.tr.StartTransaction();
  }
}

// Kept lines are updated in place; the stored line no line keeps goes.
TEST_F(LineaTest, SavingFewerLinesUpdatesTheKeptOnesAndDeletesTheRest) {
  TReservaHotel r;
  ASSERT_NO_FATAL_FAILURE(CargarReserva(r));
  r.Detalles.pop_back();
  r.Detalles[0]->SetTotal(10);
  EXPECT_EQ(TDetalleReservaHotel::GuardarDetalles(*sql, r, r.Detalles), 1);
  EXPECT_EQ(Scalar("SELECT LIST(NUMERO_DETALLE_ || ':' || TOTAL) FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001"),
            "0:10.00000000000000");
  // Its note was kept: the update leaves notes as stored.
  EXPECT_EQ(Count("FROM NOTA_HABITACION WHERE RESERVAHOTEL_=1001"), 1);
}

// "S" is written for an occupied room; "O", from older versions, also reads
// as occupied. Both readers agree.
TEST_F(LineaTest, OccupiedRoomColumn) {
  struct Case {
    const char* stored;
    bool ocupada;
  };
  const Case cases[] = {{"'S'", true}, {"'O'", true}, {"'N'", false}, {"'s'", false}, {"NULL", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    db.Exec(std::string("UPDATE DETALLERESERVA_HOTEL SET HAB_OCUPADA=") + c.stored +
            " WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=0");
    OpenSQL(*q, {"SELECT D.*, H.HABITACION, H.PLANTA, T.TIPOHABITACION FROM DETALLERESERVA_HOTEL D",
                 "JOIN HABITACION H ON H.HABITACION_=D.HABITACION_ JOIN TIPOHABITACION T ON "
                 "T.TIPOHABITACION_=D.TIPOHABITACION_",
                 "WHERE D.RESERVAHOTEL_=1001 AND D.NUMERO_DETALLE_=0"});
    TDetalleReservaHotel fila, resumen;
    fila.SetHabOcupada(!c.ocupada);
    resumen.SetHabOcupada(!c.ocupada);
    ASSERT_EQ(fila.CargarDeDataSet(*q), 1);
    ASSERT_EQ(resumen.CargarResumenDeDataSet(*q), 1);
    q->Close();
    EXPECT_EQ(fila.HAB_OCUPADA, c.ocupada);
    EXPECT_EQ(resumen.HAB_OCUPADA, c.ocupada);
  }
}

// The check-in writer touches only its two columns, "S"/"N".
TEST_F(LineaTest, CheckInWriterWritesBothFlags) {
  db.Exec("UPDATE DETALLERESERVA_HOTEL SET CHECKIN='S', HAB_OCUPADA='O', TOTAL=50 WHERE RESERVAHOTEL_=1001 AND "
          "NUMERO_DETALLE_=0");
  TDetalleReservaHotel l;
  l.Reserva = &reserva;
  l.SetNumeroDetalle(0);
  EXPECT_EQ(l.ActualizarCheckIn(*sql), 1);
  EXPECT_EQ(Scalar("SELECT CHECKIN || HAB_OCUPADA || TOTAL FROM DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001 AND "
                   "NUMERO_DETALLE_=0"),
            "NN50.00000000000000");
  l.SetNumeroDetalle(9);
  EXPECT_EQ(l.ActualizarCheckIn(*sql), 0);
}

TEST_F(LineaTest, OccupancyOfARoomOnADay) {
  struct Case {
    const char* name;
    std::function<void()> preparar;
    const char* habitacion;
    int dia;
    const char* modo;
    int filas;
    int reservaEncontrada;
  };
  const Case cases[] = {
      {"the departure day is found, any mode", nullptr, "101", 8, "", 1, 1001},
      {"the arrival day is found", nullptr, "101", 5, "X", 1, 1001},
      {"a day after the stay", nullptr, "101", 9, "", 0, 0},
      {"not checked in: mode I finds nothing", nullptr, "101", 6, "I", 0, 0},
      {"checked in: mode I",
       [this] { db.Exec("UPDATE DETALLERESERVA_HOTEL SET CHECKIN='S' WHERE RESERVAHOTEL_=1001"); }, "101", 6, "I", 1,
       1001},
      {"checked out: not mode I",
       [this] { db.Exec("UPDATE DETALLERESERVA_HOTEL SET CHECKIN='S', CHECKOUT='S' WHERE RESERVAHOTEL_=1001"); }, "101",
       6, "I", 0, 0},
      {"checked out: mode O",
       [this] { db.Exec("UPDATE DETALLERESERVA_HOTEL SET CHECKOUT='S' WHERE RESERVAHOTEL_=1001"); }, "101", 6, "O", 1,
       1001},
      {"mode O on a line not checked out", nullptr, "101", 6, "O", 0, 0},
      {"mode R", nullptr, "101", 6, "R", 1, 1001},
      {"mode R skips quota bookings",
       [this] { db.Exec("UPDATE RESERVA_HOTEL SET POR_CUPO='S' WHERE RESERVAHOTEL_=1001"); }, "101", 6, "R", 0, 0},
      {"a small letter is no mode", nullptr, "101", 6, "i", 1, 1001},
      {"a cancelled booking is never found", nullptr, "102", 6, "", 0, 0},
      {"two lines hold the room",
       [this] {
         AddReserva(4000);
         AddLine(4000, 0, "DOB", "101", 6, 7);
       },
       "101", 6, "", 2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.preparar) c.preparar();
    TDetalleReservaHotel l;
    l.Habitacion->SetCodigo(c.habitacion);
    EXPECT_EQ(l.CargarOcupacionHabitacion(*q, c.modo, M(c.dia)), c.filas);
    if (c.filas == 0) {
      EXPECT_EQ(l.Reserva, nullptr);
      EXPECT_EQ(l.NUMERO_DETALLE_, -1);
    } else {
      ASSERT_NE(l.Reserva, nullptr);
      if (c.reservaEncontrada > 0) {
        EXPECT_EQ(l.Reserva->GetNumero(), c.reservaEncontrada);
        EXPECT_EQ(l.Reserva->GetSerie()->GetSerie(), 1);
        EXPECT_EQ(l.Reserva->TITULAR, "Ana Ruiz");
        EXPECT_EQ(l.NUMERO_DETALLE_, 0);
        EXPECT_EQ(l.FECHAOUT_DETALLE.Val, M(8).Val);
      }
    }
    db.tr.Rollback();
    db.tr.StartTransaction();
  }
}

// The line keeps the reservation the look-up makes and frees it (run under
// the address sanitizer, a leak fails the test program).
TEST_F(LineaTest, TheOccupancyLookUpsReservationGoesWithTheLine) {
  auto l = std::make_unique<TDetalleReservaHotel>();
  l->Habitacion->SetCodigo("101");
  ASSERT_EQ(l->CargarOcupacionHabitacion(*q, "", M(6)), 1);
  ASSERT_EQ(l->CargarOcupacionHabitacion(*q, "", M(7)), 1);  // replaces the first one
  EXPECT_EQ(l->Reserva->GetNumero(), 1001);
  l.reset();
}

// The list-row reader needs the room's name and floor with its code: a row
// without them is reported, the fields read before keeping their values.
TEST_F(LineaTest, ListRowWithoutTheFloorIsReported) {
  CapturingNotifier avisos;
  SetNotifier(&avisos);
  OpenSQL(*q, {"SELECT D.NUMERO_DETALLE_, D.TIPOHABITACION_, T.TIPOHABITACION, D.HABITACION_, H.HABITACION",
               "FROM DETALLERESERVA_HOTEL D JOIN HABITACION H ON H.HABITACION_=D.HABITACION_",
               "JOIN TIPOHABITACION T ON T.TIPOHABITACION_=D.TIPOHABITACION_",
               "WHERE D.RESERVAHOTEL_=1001 AND D.NUMERO_DETALLE_=0"});
  TDetalleReservaHotel l;
  EXPECT_EQ(l.CargarResumenDeDataSet(*q), 0);
  SetNotifier(nullptr);
  EXPECT_EQ(l.NUMERO_DETALLE_, 0);
  EXPECT_EQ(l.TipoHabitacion->TIPOHABITACION_, "DOB");
  EXPECT_EQ(l.Habitacion->HABITACION_, "101");
  ASSERT_EQ(avisos.Messages().size(), 1u);
  EXPECT_EQ(avisos.Messages()[0].text.rfind("Se ha producido una excepción:\r", 0), 0u);
}

// Clearing a line takes its defaults from the call's session, and without
// one from the global settings store.
class LineaDefectosTest : public LineaTest {
 protected:
  struct Sesion : ISesionDatos {
    std::string GetAjusteSesion(const std::string& nombre) const override {
      if (nombre == "RegimenDefecto") return "SA";
      if (nombre == "FijarPreciosReserva") return "0";
      return nombre == "HabitacionesMovibles" || nombre == "RecalcularComensales" ? "0" : std::string();
    }
  };

  LineaDefectosTest() : storage(db.tr), config(dir.File("QEWA.ini"), nullptr, &storage) {
    contexto.config = &config;
    SetSvcContext(&contexto);
  }
  ~LineaDefectosTest() override { SetSvcContext(nullptr); }

  TempDir dir;
  TDBSettingsStorage storage;
  TConfigAlmacen config;
  FakeSvcContext contexto;
};

TEST_F(LineaDefectosTest, ClearingTakesTheSessionOrTheGlobalDefaults) {
  db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'RegimenDefecto', 'AD') "
          "MATCHING (SECTION, OPTIONNAME)");
  db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', 'HabitacionesMovibles', "
          "'False') MATCHING (SECTION, OPTIONNAME)");
  Sesion sesion;
  struct Case {
    const char* name;
    ISesionDatos* datos;
    const char* regimen;
    bool movible, recalcular, fijados;
  };
  const Case cases[] = {{"session", &sesion, "SA", false, false, false},
                        {"global store", nullptr, "AD", false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDetalleReservaHotel l;
    l.DatosSesion = c.datos;
    l.SetCheckIn(true);
    l.SetNumeroDetalle(3);
    l.Suplementos.push_back(std::make_unique<TSuplemento>());
    l.Limpiar();
    EXPECT_EQ(l.Regimen->GetCodigo(), c.regimen);
    EXPECT_EQ(l.Regimen->REGIMEN, "");  // only the code
    EXPECT_EQ(l.LOCALMOVIBLE, c.movible);
    EXPECT_EQ(l.RECALCULAR_COMENSALES, c.recalcular);
    EXPECT_EQ(l.PRECIOS_FIJADOS, c.fijados);
    EXPECT_EQ(l.NUMERO_DETALLE_, -1);
    EXPECT_TRUE(l.CHECKIN);
    EXPECT_TRUE(l.Suplementos.empty());
  }
}

}  // namespace
