// The free-room search (count of sellable units and list of free rooms), the
// room lists, and the channel units of a room type per day.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/caracteristicahabitacion.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadohabitacion.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "rooms_fixture.h"
#include "support/fake_svc_context.h"

namespace {

std::string Codigos(const TConjuntoHabitaciones& c) {
  std::string s;
  for (int i = 0; i < c.GetNumElementos(); ++i) s += (i ? "," : "") + c.GetElemento(i)->HABITACION_;
  return s;
}

class LibresTest : public RoomsDbTest {
 protected:
  // The seed's 104 is out of order (DISPONIBLE 'N'); these cases are about
  // stays, blocks and withdrawal, so here it is in order. Rooms out of order
  // have cases of their own.
  LibresTest() { db.ExecCommitted("UPDATE HABITACION SET DISPONIBLE='S' WHERE HABITACION_='104'"); }

  // The search for a type ("" for every type); fills `lista`, returns the count.
  int Buscar(const std::string& tipo, TDateTime desde, TDateTime hasta, TDetalleReservaHotel* linea = nullptr,
             bool ignorarBloqueos = false, bool soloWeb = false) {
    if (tipo.empty()) return lista.BuscarHabitacionesLibresSinTipo(*q, desde, hasta, linea, ignorarBloqueos, soloWeb);
    TTipoHabitacion t;
    t.SetCodigo(tipo);
    return lista.BuscarHabitacionesLibres(*q, &t, desde, hasta, linea, ignorarBloqueos, soloWeb);
  }

  // The count of the same search, made in the database without the list.
  int Contar(const std::string& tipo, TDateTime desde, TDateTime hasta, bool ignorarBloqueos, bool soloWeb) {
    TConjuntoHabitaciones otra;
    TTipoHabitacion t;
    t.SetCodigo(tipo);
    return otra.ContarHabitacionesLibres(*q, tipo.empty() ? nullptr : &t, desde, hasta, ignorarBloqueos, soloWeb);
  }

  void Averiar(const std::string& habitacion) {
    db.Exec("UPDATE HABITACION SET DISPONIBLE='N', ESTADOHABITACION_='AVE' WHERE HABITACION_='" + habitacion + "'");
  }

  TConjuntoHabitaciones lista;
};

TEST_F(LibresTest, CountAndListWithoutALine) {
  struct Case {
    const char* name;
    std::function<void()> preparar;
    const char* tipo;
    TDateTime desde, hasta;
    bool ignorarBloqueos, soloWeb;
    int unidades;
    const char* habitaciones;
  };
  const Case cases[] = {
      // DOB on the 5th-6th: 4 rooms less 1001's two stays (one without a
      // room); the cancelled 1002 takes nothing.
      {"stays with and without a room", nullptr, "DOB", M(5), M(8), false, false, 2, "102,103,104"},
      {"stays leaving on from take nothing", nullptr, "DOB", M(8), M(10), false, false, 4, "101,102,103,104"},
      {"room withdrawn on to is listed", nullptr, "DOB", D(2027, 5, 30), D(2027, 6, 1), false, false, 4,
       "101,102,103,104"},
      {"room withdrawn the day before to", nullptr, "DOB", D(2027, 5, 30), D(2027, 6, 2), false, false, 3,
       "101,102,103"},
      // IND on the 9th: 201 held by 1003; on the 10th: 202 blocked.
      {"a stay and a block", nullptr, "IND", M(9), M(11), false, false, 2, "203"},
      {"blocks ignored", nullptr, "IND", M(9), M(11), true, false, 2, "202,203"},
      {"block ending on from", nullptr, "IND", M(12), M(13), false, false, 3, "201,202,203"},
      // The web flag filters only the list.
      {"web filter leaves a count without rooms", nullptr, "IND", M(10), M(12), false, true, 2, ""},
      {"a room's own web flag", [this] { db.Exec("UPDATE HABITACION SET HABVENTAENWEB='S' WHERE HABITACION_='203'"); },
       "IND", M(10), M(12), false, true, 2, "203"},
      {"the type's web flag lists rooms whose own flag is N", nullptr, "DOB", M(8), M(9), false, true, 4,
       "101,102,103,104"},
      // MAXIMO replaces the number of rooms: a list shorter than the count.
      {"MAXIMO above the rooms", nullptr, "SUI", M(5), M(7), false, false, 2, "301"},
      {"a night without units empties the search",
       [this] {
         AddReserva(4000);
         AddLine(4000, 0, "SUI", "", 6, 7);
         AddLine(4000, 1, "SUI", "", 6, 7);
       },
       "SUI", M(5), M(8), false, false, 0, ""},
      {"the count is the tightest night",
       [this] {
         AddReserva(4000);
         AddLine(4000, 0, "SUI", "", 6, 7);
       },
       "SUI", M(5), M(8), false, false, 1, "301"},
      {"every type", nullptr, "", M(5), M(6), false, false, 7, "102,103,104,201,202,203,301"},
      // Nights run from the arrival a day at a time while before the
      // departure, whatever the time of day of either.
      {"arrival with a time of day", nullptr, "DOB", M(5).Val + 0.75, M(8), false, false, 2, "102,103,104"},
      {"departure with a time of day takes its night", nullptr, "DOB", M(7), M(8).Val + 0.25, false, false, 3,
       "102,103,104"},
      {"a tight night between free ones",
       [this] {
         AddReserva(4000);
         AddLine(4000, 0, "SUI", "", 20, 21);
       },
       "SUI", M(18), M(24), false, false, 1, "301"},
      // More nights than one statement covers: the night that has none comes late.
      {"a long stay with a full night late",
       [this] {
         AddReserva(4000);
         AddLine(4000, 0, "SUI", "", 6, 7);
         AddLine(4000, 1, "SUI", "", 6, 7);
       },
       "SUI", M(6).Val - 1100, M(7), false, false, 0, ""},
      {"a long stay over a stay and a block", nullptr, "IND", M(12).Val - 1100, M(13), false, false, 2, "203"},
      {"no nights", nullptr, "DOB", M(8), M(8), false, false, 0, ""},
      // A block without a room must not hide every room.
      {"block without a room", [this] { AddBlock(50, "", 1, 31); }, "DOB", M(8), M(10), false, false, 4,
       "101,102,103,104"},
      {"unknown type", nullptr, "NOPE", M(8), M(10), false, false, 0, ""},
      // A room out of order (state Averiada, DISPONIBLE 'N') is neither a
      // unit nor listed, once: not again when a stay or a block holds it.
      {"a free room out of order", [this] { Averiar("103"); }, "DOB", M(8), M(10), false, false, 3, "101,102,104"},
      {"out of order and held by a stay", [this] { Averiar("101"); }, "DOB", M(5), M(8), false, false, 2,
       "102,103,104"},
      {"out of order and blocked", [this] { Averiar("202"); }, "IND", M(10), M(12), false, false, 2, "201,203"},
      {"out of order, blocks ignored", [this] { Averiar("202"); }, "IND", M(10), M(12), true, false, 2, "201,203"},
      {"out of order under MAXIMO", [this] { Averiar("301"); }, "SUI", M(5), M(7), false, false, 1, ""},
      {"out of order with the web filter", [this] { Averiar("101"); }, "DOB", M(8), M(9), false, true, 3,
       "102,103,104"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (db.tr.InTransaction()) db.tr.Rollback();
    if (c.preparar) c.preparar();
    EXPECT_EQ(Buscar(c.tipo, c.desde, c.hasta, nullptr, c.ignorarBloqueos, c.soloWeb), c.unidades);
    EXPECT_EQ(Codigos(lista), c.habitaciones);
    EXPECT_EQ(Contar(c.tipo, c.desde, c.hasta, c.ignorarBloqueos, c.soloWeb), lista.GetNumElementos());
    // Every type in one statement counts as each type alone.
    const std::vector<std::string> tipos{"DOB", "IND", "SUI", "NOPE"};
    std::vector<int> unoAUno;
    for (const std::string& t : tipos) unoAUno.push_back(Contar(t, c.desde, c.hasta, c.ignorarBloqueos, c.soloWeb));
    EXPECT_EQ(TConjuntoHabitaciones().ContarHabitacionesLibresPorTipo(*q, tipos, c.desde, c.hasta, c.ignorarBloqueos,
                                                                      c.soloWeb),
              unoAUno);
    EXPECT_FALSE(q->Active());
  }
}

TEST_F(LibresTest, RoomsComeOnceWithTheirCharacteristicsAndTypeSupplements) {
  ASSERT_EQ(Buscar("DOB", M(8), M(9)), 4);
  const THabitacion& h101 = *lista.GetElemento(0);
  ASSERT_EQ(h101.Caracteristicas.size(), 3u);
  EXPECT_EQ(h101.Caracteristicas[0]->CARACTERISTICA, "Bañera");
  EXPECT_EQ(h101.Caracteristicas[2]->CARACTERISTICA_, "VMAR");
  EXPECT_EQ(h101.TipoHabitacion->TIPOHABITACION, "Doble");
  ASSERT_EQ(h101.TipoHabitacion->Suplementos.size(), 2u);
  EXPECT_EQ(h101.TipoHabitacion->Suplementos[1]->SUPLEMENTO_, "CUNA");
  EXPECT_EQ(h101.EstadoHabitacion->ESTADOHABITACION, "Limpia");
  EXPECT_TRUE(lista.GetElemento(1)->Caracteristicas.empty());
  EXPECT_EQ(lista.BuscarHabitacion("103"), 2);
  EXPECT_EQ(lista.BuscarHabitacion("999"), -1);
}

TEST_F(LibresTest, EditingALineOfAStoredReservation) {
  TReservaHotel r;
  r.GetSerie()->SetSerie(1);
  r.SetNumero(1001);
  ASSERT_EQ(r.Cargar(*q), 1);
  ASSERT_EQ(r.Detalles.size(), 2u);
  TDetalleReservaHotel& editada = *r.Detalles[1];  // DOB without a room, 5th-7th

  // Stored lines of 1001 are left out and its other line counts from memory;
  // the room that line holds is taken out of the list whatever its dates.
  EXPECT_EQ(Buscar("DOB", M(5), M(8), &editada), 3);
  EXPECT_EQ(Codigos(lista), "102,103,104");

  r.Detalles[0]->SetFechaIn(M(20));
  r.Detalles[0]->SetFechaOut(M(21));
  EXPECT_EQ(Buscar("DOB", M(5), M(8), &editada), 4);
  EXPECT_EQ(Codigos(lista), "102,103,104");

  r.Detalles[0]->AsignandoHabitacion = true;
  EXPECT_EQ(Buscar("DOB", M(5), M(8), &editada), 4);
  EXPECT_EQ(Codigos(lista), "101,102,103,104");
}

TEST_F(LibresTest, LoadingReservationsWhileWalkingThemWithTheSameQuery) {
  // A job walks the stored reservations and loads each one with its query.
  q->SQL.Add("SELECT TIPO_, SERIE_, RESERVAHOTEL_ FROM RESERVA_HOTEL ORDER BY RESERVAHOTEL_");
  q->Open();
  std::vector<int> cargadas;
  for (; !q->Eof(); q->Next()) {
    TReservaHotel r;
    r.SetTipo(q->FieldByName("TIPO_").AsInteger());
    r.GetSerie()->SetSerie(q->FieldByName("SERIE_").AsInteger());
    r.SetNumero(q->FieldByName("RESERVAHOTEL_").AsInteger());
    ASSERT_EQ(r.Cargar(*q), 1);
    cargadas.push_back(r.GetNumero());
  }
  EXPECT_EQ(cargadas, (std::vector<int>{1001, 1002, 1003}));
}

TEST_F(LibresTest, UnsavedLinesOfOneReservationAreToldApart) {
  // A booking being imported: two new lines (both numbered -1); the first
  // already took 102.
  TReservaHotel r;
  r.GetSerie()->SetSerie(1);
  r.SetNumero(5000);
  for (int i = 0; i < 2; ++i) {
    r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    r.Detalles.back()->Reserva = &r;
    r.Detalles.back()->TipoHabitacion->SetCodigo("DOB");
    r.Detalles.back()->SetFechaIn(M(8));
    r.Detalles.back()->SetFechaOut(M(10));
  }
  r.Detalles[0]->Habitacion->SetCodigo("102");
  TDetalleReservaHotel& nueva = *r.Detalles[1];
  nueva.AsignandoHabitacion = true;
  EXPECT_EQ(Buscar("DOB", M(8), M(10), &nueva), 3);
  EXPECT_EQ(Codigos(lista), "101,103,104");
}

TEST_F(LibresTest, QuotaStaysForAForceQuotaReservation) {
  // Quota reservation 3000 holds 103, not checked in.
  AddReserva(3000, "N", "S");
  AddLine(3000, 0, "DOB", "103", 5, 8);
  TReservaHotel r;
  r.GetSerie()->SetSerie(1);
  r.SetNumero(2000);
  r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
  TDetalleReservaHotel* linea = r.Detalles.back().get();
  linea->Reserva = &r;

  EXPECT_EQ(Buscar("DOB", M(5), M(8), linea), 1);
  EXPECT_EQ(Codigos(lista), "102,104");

  r.FORZAR_CUPO = true;
  EXPECT_EQ(Buscar("DOB", M(5), M(8), linea), 2);
  EXPECT_EQ(Codigos(lista), "102,103,104");

  // Checked in, the quota stay counts again.
  db.Exec("UPDATE DETALLERESERVA_HOTEL SET CHECKIN='S' WHERE RESERVAHOTEL_=3000");
  EXPECT_EQ(Buscar("DOB", M(5), M(8), linea), 1);
  EXPECT_EQ(Codigos(lista), "102,104");
}

TEST_F(LibresTest, QuotaStaysByTheReservationThatWantsTheRoom) {
  // Quota reservation 3000 holds 103 on the 20th-22nd; 3001, drawn from it,
  // holds 102 on the same nights. DOB has 4 rooms then.
  AddReserva(3000, "N", "S");
  AddLine(3000, 0, "DOB", "103", 20, 22);
  AddReserva(3001, "N", "N", 1, 3000);
  AddLine(3001, 0, "DOB", "102", 20, 22);
  struct Case {
    const char* name;
    int numero;
    bool porCupo, forzarCupo, checkIn;
    int origen;  // number of the origin reservation in series 1, 0 none
    int unidades;
    const char* habitaciones;
  };
  const Case cases[] = {
      {"ordinary reservation: both stays count", 2000, false, false, false, 0, 2, "101,104"},
      {"force-quota: the quota stay not checked in is free", 2000, false, true, false, 0, 3, "101,103,104"},
      {"quota line not checked in: its own and its drawn stays are free", 3000, true, false, false, 0, 4,
       "101,102,103,104"},
      {"quota line checked in: the origin's stays are free", 2000, true, false, true, 3000, 3, "101,103,104"},
      {"quota line checked in without an origin", 2000, true, false, true, 0, 2, "101,104"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReservaHotel r;
    r.GetSerie()->SetSerie(1);
    r.SetNumero(c.numero);
    r.POR_CUPO = c.porCupo;
    r.FORZAR_CUPO = c.forzarCupo;
    if (c.origen) {
      r.ReservaOrigen = std::make_unique<TReservaHotel>();
      r.ReservaOrigen->GetSerie()->SetSerie(1);
      r.ReservaOrigen->SetNumero(c.origen);
    }
    r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    TDetalleReservaHotel* linea = r.Detalles.back().get();
    linea->Reserva = &r;
    linea->CHECKIN = c.checkIn;
    EXPECT_EQ(Buscar("DOB", M(20), M(22), linea), c.unidades);
    EXPECT_EQ(Codigos(lista), c.habitaciones);
  }
}

TEST_F(LibresTest, OrderedListFallsBackToTheCodeForUnknownOrders) {
  struct Case {
    const char* orden;
    const char* habitaciones;
  };
  // Room 101 moves to floor 9 and type SUI, so each order differs.
  db.Exec("UPDATE HABITACION SET PLANTA='9', TIPOHABITACION_='SUI' WHERE HABITACION_='101'");
  const Case cases[] = {
      {"TipoHabitacion", "102,103,201,202,203,101,301"},
      {"Planta", "102,103,201,202,203,301,101"},
      {"planta; DROP TABLE HABITACION", "101,102,103,201,202,203,301"},
      {"", "101,102,103,201,202,203,301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orden);
    EXPECT_EQ(lista.CargarOrdenadas(*q, D(2027, 6, 1), c.orden), 7);  // 104 is withdrawn by then
    EXPECT_EQ(Codigos(lista), c.habitaciones);
  }
  EXPECT_EQ(lista.GetElemento(0)->Caracteristicas.size(), 3u);
}

TEST_F(LibresTest, WholeListsByTypeAndWeb) {
  EXPECT_EQ(lista.Cargar(*q), 8);
  EXPECT_EQ(Codigos(lista), "101,102,103,104,201,202,203,301");
  EXPECT_EQ(lista.GetElemento(0)->Caracteristicas.size(), 3u);
  EXPECT_THROW(lista.GetElemento(8), EListError);

  EXPECT_EQ(lista.CargarVentaWeb(*q), 5);
  EXPECT_EQ(Codigos(lista), "101,102,103,104,301");

  db.Exec("UPDATE HABITACION SET PLANTA='0' WHERE HABITACION_='104'");
  lista.CargarPorTipo(*q, "DOB");
  EXPECT_EQ(Codigos(lista), "104,101,102,103");  // by floor, withdrawn rooms included
}

// ---- channel units per day ----

class LibresCanalTest : public RoomsDbTest {
 protected:
  // A session whose PermitirOverbooking setting is fixed.
  struct Sesion : ISesionDatos {
    std::string overbooking;
    std::string GetAjusteSesion(const std::string& nombre) const override {
      return nombre == "PermitirOverbooking" ? overbooking : std::string();
    }
  };

  // 104 in order, as in LibresTest.
  LibresCanalTest() : storage(db.tr), config(dir.File("QEWA.ini"), nullptr, &storage) {
    db.ExecCommitted("UPDATE HABITACION SET DISPONIBLE='S' WHERE HABITACION_='104'");
    contexto.config = &config;
    SetSvcContext(&contexto);
  }
  ~LibresCanalTest() override { SetSvcContext(nullptr); }

  void HotelOverbooking(const char* valor) {
    db.Exec(std::string("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Corvana', "
                        "'PermitirOverbooking', '") +
            valor + "') MATCHING (SECTION, OPTIONNAME)");
  }
  int Unidades(const std::string& tipo, TDateTime dia, ISesionDatos* sesion = nullptr) {
    TTipoHabitacion t;
    t.SetCodigo(tipo);
    EXPECT_EQ(t.Consultar(*q), 1);
    t.DatosSesion = sesion;
    return t.CalcularDisponibilidadDia(*q, dia);
  }

  TempDir dir;
  TDBSettingsStorage storage;
  TConfigAlmacen config;
  FakeSvcContext contexto;  // the global data module: a settings store on this database's CONFIG
};

TEST_F(LibresCanalTest, FreeRoomsLessStaysWithoutARoom) {
  // DOB on the 5th: 102, 103 and 104 are free; 1001 has a stay without a room.
  EXPECT_EQ(Unidades("DOB", M(5)), 2);
  // On the 7th that stay has left.
  EXPECT_EQ(Unidades("DOB", M(7)), 3);
  // A room of the type held by a stay booked under another type is taken.
  AddReserva(4000);
  AddLine(4000, 0, "IND", "103", 5, 6);
  EXPECT_EQ(Unidades("DOB", M(5)), 1);
  // Blocks (one without a room too) and withdrawn rooms.
  AddBlock(60, "102", 5, 6);
  AddBlock(61, "", 1, 31);
  EXPECT_EQ(Unidades("DOB", M(5)), 0);
  EXPECT_EQ(Unidades("DOB", D(2027, 6, 1)), 3);
  // A room out of order is not a free unit.
  db.Exec("UPDATE HABITACION SET DISPONIBLE='N' WHERE HABITACION_='101'");
  EXPECT_EQ(Unidades("DOB", D(2027, 6, 1)), 2);
}

TEST_F(LibresCanalTest, OverbookingAddsMaximoLessTheRooms) {
  db.Exec("UPDATE TIPOHABITACION SET MAXIMO=6 WHERE TIPOHABITACION_='DOB'");  // 4 rooms, one withdrawn
  db.Exec("DELETE FROM CONFIG WHERE SECTION='Corvana' AND OPTIONNAME='PermitirOverbooking'");
  Sesion permite, noPermite;
  permite.overbooking = "1";
  noPermite.overbooking = "0";
  struct Case {
    const char* name;
    const char* hotel;  // nullptr: no row
    ISesionDatos* sesion;
    int unidades;
  };
  const Case cases[] = {
      {"no setting", nullptr, nullptr, 2},      {"hotel allows", "TRUE", nullptr, 4},
      {"session allows", "FALSE", &permite, 4}, {"session does not, hotel does", "Y", &noPermite, 4},
      {"neither", "N", &noPermite, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hotel) HotelOverbooking(c.hotel);
    EXPECT_EQ(Unidades("DOB", M(5), c.sesion), c.unidades);
  }
  // Without MAXIMO overbooking adds nothing.
  db.Exec("UPDATE TIPOHABITACION SET MAXIMO=0 WHERE TIPOHABITACION_='DOB'");
  HotelOverbooking("TRUE");
  EXPECT_EQ(Unidades("DOB", M(5)), 2);
}

}  // namespace
