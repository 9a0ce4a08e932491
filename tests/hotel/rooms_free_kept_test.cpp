// The free-room search answered from what is kept of the database
// (TConjuntoHabitaciones::LeerGuardado, hotel/ocupacionguardada.h) against
// the same search read from the database, over a hotel of many states: stays
// with and without a room (NULL, empty, blank, unknown), cancelled ones and
// ones of unknown types, quota bookings checked in or not and drawn from
// others, blocks (empty ones, of unknown rooms), rooms out of order and
// withdrawn (with a time of day), a type with MAXIMO and no rooms, and
// nights with more stays than units. Every stay, type, night count and flag
// of the tables below is asked both ways.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "foundation/serie.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/caracteristicahabitacion.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/conjuntotiposhabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadohabitacion.h"
#include "hotel/habitacion.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/formats.h"
#include "rooms_fixture.h"
#include "support/child_process.h"
#include "support/lectura.h"

namespace {

// Everything a found room carries, as text.
std::string Huella(const TConjuntoHabitaciones& c) {
  std::string s;
  for (int i = 0; i < c.GetNumElementos(); ++i) {
    const THabitacion& h = *c.GetElemento(i);
    s += h.HABITACION_ + "[" + h.TipoHabitacion->TIPOHABITACION_ + "/" + h.TipoHabitacion->TIPOHABITACION + "/" +
         std::to_string(h.TipoHabitacion->MAXIMO) + "/" + h.EstadoHabitacion->ESTADOHABITACION_ + "=" +
         h.EstadoHabitacion->ESTADOHABITACION + "/" + h.PLANTA + (h.DISPONIBLE ? "/S" : "/N");
    for (const auto& car : h.Caracteristicas) s += " c:" + car->CARACTERISTICA_ + "=" + car->CARACTERISTICA;
    for (const auto& sup : h.TipoHabitacion->Suplementos)
      s += " s:" + sup->SUPLEMENTO_ + "=" + sup->SUPLEMENTO + "x" + std::to_string(sup->CantidadMaxima);
    s += "] ";
  }
  return s;
}

// A pseudo-random sequence of its own, so that the hotel is the same on
// every run.
class Secuencia {
 public:
  int Siguiente(int n) {
    x_ = (x_ * 1103515245 + 12345) % 2147483648LL;
    return int((x_ / 65536) % n);
  }

 private:
  int64_t x_ = 20270301;
};

// The search both ways on the same database: read on the test's
// transaction, and from what is kept on a transaction that only reads (as
// the service's calls do).
class LibresGuardadosBase : public RoomsDbTest {
 protected:
  LibresGuardadosBase() : lectura(db.db) {}

  // Compares count and rooms (and, without a line, the count alone).
  void Comparar(const std::string& tipo, TDateTime desde, TDateTime hasta, TDetalleReservaHotel* linea,
                bool ignorarBloqueos, bool soloWeb) {
    TTipoHabitacion t;
    t.SetCodigo(tipo);
    TTipoHabitacion* pt = tipo.empty() ? nullptr : &t;
    TConjuntoHabitaciones leidas, guardadas;
    guardadas.LeerGuardado = true;
    const int n = leidas.BuscarHabitacionesLibres(*q, pt, desde, hasta, linea, ignorarBloqueos, soloWeb);
    EXPECT_EQ(guardadas.BuscarHabitacionesLibres(guardada, pt, desde, hasta, linea, ignorarBloqueos, soloWeb), n);
    EXPECT_EQ(Huella(guardadas), Huella(leidas));
    if (linea) return;
    EXPECT_EQ(guardadas.ContarHabitacionesLibres(guardada, pt, desde, hasta, ignorarBloqueos, soloWeb),
              leidas.ContarHabitacionesLibres(*q, pt, desde, hasta, ignorarBloqueos, soloWeb));
  }

  Lectura lectura;
  TIBQuery& guardada = lectura.q;
};

class LibresGuardadosTest : public LibresGuardadosBase {
 protected:
  LibresGuardadosTest() {
    PrepararHotel();
    db.tr.Commit();
  }

  // The hotel of the seed and a generated month and a half of stays and
  // blocks from 1 March 2027.
  void PrepararHotel() {
    db.Exec("UPDATE HABITACION SET DISPONIBLE='N' WHERE HABITACION_='203'");
    db.Exec("INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, MAXIMO, TIPOVENTAENWEB) VALUES "
            "('ZZZ', 'Sin habitaciones', 3, 'N')");
    db.Exec("INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, MAXIMO, TIPOVENTAENWEB) VALUES "
            "('NUL', 'Sin maximo', NULL, NULL)");
    // 106 is withdrawn on a departure day of the tables below, and the room
    // without a code is held by no line whose room is blank.
    const char* const habitaciones[] = {"('105', 'DOB', NULL, 'S', '2027-03-20 12:00:00')",
                                        "('106', 'DOB', 'S', 'S', '2027-03-25 00:00:00')",
                                        "('', 'IND', 'S', 'S', NULL)",
                                        "('204', 'IND', 'N', 'S', NULL)",
                                        "('302', 'SUI', 'N', NULL, '2027-04-10 00:00:00')",
                                        "('401', 'NUL', 'S', 'S', NULL)",
                                        "('900', 'QQQ', 'S', 'S', NULL)"};
    for (const char* h : habitaciones)
      db.Exec(std::string("INSERT INTO HABITACION (HABITACION_, TIPOHABITACION_, DISPONIBLE, HABVENTAENWEB, FECHABAJA) "
                          "VALUES ") +
              h);
    db.Exec("INSERT INTO HABITACION_CARACTERISTICAS (HABITACION_, CARACTERISTICA_) VALUES ('105', 'VMAR')");
    db.Exec("INSERT INTO HABITACION_CARACTERISTICAS (HABITACION_, CARACTERISTICA_) VALUES ('105', 'ACC')");

    // The quota booking 7000 that others are drawn from, at the end of April
    // where nothing else is.
    AddReservaCruda(7000, "N", "S", 0);
    AddLineaCruda(7000, 0, "DOB", "102", 56, 60, "N");
    AddLineaCruda(7000, 1, "IND", "", 56, 58, "S");
    Secuencia s;
    const char* const anuladas[] = {"N", "N", "N", "<null>", "N", "S"};
    const char* const cupos[] = {"N", "<null>", "N", "S"};
    const char* const tipos[] = {"DOB", "DOB", "IND", "SUI", "ZZZ", "NUL", "QQQ"};
    const char* const salas[] = {"",    "",    "101", "102", "103", "104", "105", "201", "202",
                                 "203", "204", "301", "302", "401", "900", "R99", "''",  "'  '"};
    const char* const checkins[] = {"N", "S", "<null>"};
    for (int numero = 5000; numero < 5090; ++numero) {
      const int origen = s.Siguiente(4) == 0 ? 7000 : 0;
      AddReservaCruda(numero, anuladas[s.Siguiente(6)], cupos[s.Siguiente(4)], origen);
      for (int linea = 0, lineas = 1 + s.Siguiente(2); linea < lineas; ++linea) {
        const int entrada = 1 + s.Siguiente(45);
        AddLineaCruda(numero, linea, tipos[s.Siguiente(7)], salas[s.Siguiente(18)], entrada,
                      entrada + 1 + s.Siguiente(6), checkins[s.Siguiente(3)]);
      }
    }
    const char* const bloqueadas[] = {"101", "103", "105", "202", "204", "301", "302", "401", "R99", ""};
    for (int id = 10; id < 30; ++id) {
      const int ini = 1 + s.Siguiente(45);
      const std::string sala = bloqueadas[s.Siguiente(10)];
      db.Exec(std::string("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, "
                          "NDIAS) VALUES (")
                  .append(std::to_string(id)) +
              ", " + (sala.empty() ? "NULL" : "'" + sala + "'") + ", " + Dia(1) + ", " + Dia(ini) + ", " +
              Dia(ini + s.Siguiente(5)) + ", 0)");
    }
  }

  // Days past March run on into April.
  static std::string Dia(int d) {
    const TDateTime f = M(1).Val + d - 1;
    return std::string("'").append(FormatDateTime("yyyy-mm-dd", f)) + "'";
  }
  void AddReservaCruda(int numero, const std::string& anulada, const std::string& porCupo, int origen) {
    db.Exec("INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA, FORZAR_CUPO, POR_CUPO, SERIE_ORIGEN_, "
            "RESERVAHOTEL_ORIGEN_) VALUES (40, 1, " +
            std::to_string(numero) + ", " + Literal(anulada) + ", 'N', " + Literal(porCupo) + ", " +
            (origen ? "1, " + std::to_string(origen) : "NULL, NULL") + ")");
  }
  // `sala`: "" stores NULL; a quoted text is stored as it is.
  void AddLineaCruda(int numero, int linea, const std::string& tipo, const std::string& sala, int entrada, int salida,
                     const std::string& checkin) {
    const std::string habitacion = sala.empty() ? "NULL" : sala[0] == '\'' ? sala : "'" + sala + "'";
    db.Exec("INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, "
            "HABITACION_, FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN) VALUES (40, 1, " +
            std::to_string(numero) + ", " + std::to_string(linea) + ", '" + tipo + "', " + habitacion + ", " +
            Dia(entrada) + ", " + Dia(salida) + ", " + Literal(checkin) + ")");
  }
  static std::string Literal(const std::string& v) { return v == "<null>" ? "NULL" : "'" + v + "'"; }
};

TEST_F(LibresGuardadosTest, EveryStayTypeAndFlagAsTheDatabaseAnswers) {
  const std::vector<std::string> tipos{"DOB", "IND", "SUI", "ZZZ", "NUL", "QQQ", "", "DOB "};
  for (int entrada = 1; entrada <= 48; entrada += 3) {
    for (const int noches : {0, 1, 2, 4, 9}) {
      const TDateTime desde = M(1).Val + entrada - 1, hasta = desde.Val + noches;
      for (const int banderas : {0, 1, 2, 3}) {
        const bool ignorarBloqueos = banderas & 1, soloWeb = banderas & 2;
        for (const std::string& tipo : tipos) {
          SCOPED_TRACE("type '" + tipo + "' from day " + std::to_string(entrada) + ", " + std::to_string(noches) +
                       " nights, blocks " + (ignorarBloqueos ? "ignored" : "counted") + (soloWeb ? ", web" : ""));
          Comparar(tipo, desde, hasta, nullptr, ignorarBloqueos, soloWeb);
        }
        // Every type at once, by the codes as stored (a code with a
        // trailing blank matches none).
        SCOPED_TRACE("every type from day " + std::to_string(entrada) + ", " + std::to_string(noches) + " nights");
        TConjuntoHabitaciones leidas, guardadas;
        guardadas.LeerGuardado = true;
        EXPECT_EQ(guardadas.ContarHabitacionesLibresPorTipo(guardada, tipos, desde, hasta, ignorarBloqueos, soloWeb),
                  leidas.ContarHabitacionesLibresPorTipo(*q, tipos, desde, hasta, ignorarBloqueos, soloWeb));
      }
    }
  }
}

// Arrivals and departures with a time of day: nights as the search counts them.
TEST_F(LibresGuardadosTest, TimesOfDay) {
  const double horas[] = {0, 0.25, 0.5, 0.75};
  for (const double llegada : horas)
    for (const double salida : horas)
      for (const std::string tipo : {"DOB", "SUI", ""}) {
        SCOPED_TRACE(tipo + " " + std::to_string(llegada) + " " + std::to_string(salida));
        Comparar(tipo, M(19).Val + llegada, M(22).Val + salida, nullptr, false, false);
      }
}

// A line being edited: the stored lines of its booking give way to its lines
// in memory, and the quota rules decide which other stays count.
TEST_F(LibresGuardadosTest, ALineBeingEditedUnderEveryQuotaRule) {
  struct Caso {
    const char* nombre;
    int numero;
    bool forzarCupo, porCupo, checkin;
    int origen;
  };
  const Caso casos[] = {
      {"a stored booking", 5003, false, false, false, 0},
      {"a new booking", 6000, false, false, false, 0},
      {"force quota", 5004, true, false, false, 0},
      {"quota, line not checked in", 7000, false, true, false, 0},
      {"quota, line checked in, with its origin", 5010, false, true, true, 7000},
      {"quota, line checked in, no origin", 5011, false, true, true, 0},
  };
  for (const Caso& c : casos) {
    TReservaHotel r;
    r.GetSerie()->SetSerie(1);
    r.SetNumero(c.numero);
    r.FORZAR_CUPO = c.forzarCupo;
    r.POR_CUPO = c.porCupo;
    if (c.origen) {
      r.ReservaOrigen = std::make_unique<TReservaHotel>();
      r.ReservaOrigen->GetSerie()->SetSerie(1);
      r.ReservaOrigen->SetNumero(c.origen);
    }
    // The edited line and another of the booking that holds 301 on the 20th.
    for (int i = 0; i < 2; ++i) {
      r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
      r.Detalles.back()->Reserva = &r;
      r.Detalles.back()->NUMERO_DETALLE_ = i;
      r.Detalles.back()->TipoHabitacion->SetCodigo(i ? "SUI" : "DOB");
      r.Detalles.back()->SetFechaIn(M(20));
      r.Detalles.back()->SetFechaOut(M(21));
    }
    r.Detalles[1]->Habitacion->SetCodigo("301");
    TDetalleReservaHotel& linea = *r.Detalles[0];
    linea.CHECKIN = c.checkin;
    for (const int entrada : {2, 8, 14, 20, 26, 32, 38, 44, 55, 57})
      for (const int noches : {1, 3, 6})
        for (const std::string tipo : {"DOB", "IND", "SUI", ""}) {
          SCOPED_TRACE(std::string(c.nombre) + ", type '" + tipo + "' from day " + std::to_string(entrada) + ", " +
                       std::to_string(noches) + " nights");
          const TDateTime desde = M(1).Val + entrada - 1;
          Comparar(tipo, desde, desde.Val + noches, &linea, false, false);
        }
  }
}

// ---- every kind of write, from this process and from another ----

// The seeded hotel; the writes below touch the stays from 5 to 12 March and
// from 20 to 22 March 2027.
class LibresTrasEscribirTest : public LibresGuardadosBase {
 protected:
  // The search's answers for those stays and every type, kept and read.
  struct Respuestas {
    std::string guardadas, leidas;
  };
  Respuestas Responder() {
    Respuestas r;
    for (const auto& [desde, hasta] : {std::pair{5, 8}, std::pair{8, 12}, std::pair{20, 22}})
      for (const std::string tipo : {"DOB", "IND", "SUI", ""}) {
        TTipoHabitacion t;
        t.SetCodigo(tipo);
        TTipoHabitacion* pt = tipo.empty() ? nullptr : &t;
        TConjuntoHabitaciones leidas, guardadas;
        guardadas.LeerGuardado = true;
        const int n = guardadas.BuscarHabitacionesLibres(guardada, pt, M(desde), M(hasta), nullptr, false, false);
        r.guardadas += std::to_string(n) + ":" + Huella(guardadas) + "; ";
        const int m = leidas.BuscarHabitacionesLibres(*q, pt, M(desde), M(hasta), nullptr, false, false);
        r.leidas += std::to_string(m) + ":" + Huella(leidas) + "; ";
      }
    lectura.Fin();
    db.tr.Commit();
    return r;
  }

  // A booking of series 1 for customer 1 with one line.
  static std::unique_ptr<TReservaHotel> Reserva(const std::string& tipo, const std::string& habitacion, int desde,
                                                int hasta) {
    auto r = std::make_unique<TReservaHotel>();
    r->GetSerie()->SetSerie(1);
    r->GetCliente()->SetCliente(1);
    r->SetFecha(M(1));
    r->Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    TDetalleReservaHotel& d = *r->Detalles.back();
    d.TipoHabitacion->SetCodigo(tipo);
    d.Habitacion->SetCodigo(habitacion);
    d.Regimen->SetCodigo("AD");
    d.FECHAIN_DETALLE = M(desde);
    d.FECHAOUT_DETALLE = M(hasta);
    return r;
  }
  std::unique_ptr<TReservaHotel> Cargada(int numero) {
    auto r = std::make_unique<TReservaHotel>();
    r->GetSerie()->SetSerie(1);
    r->SetNumero(numero);
    EXPECT_EQ(r->Cargar(*q), 1);
    return r;
  }
};

// Each write, committed, shows in the next kept answer, which is the one the
// database gives.
TEST_F(LibresTrasEscribirTest, EveryKindOfWriteShowsInTheNextAnswer) {
  const struct {
    const char* nombre;
    std::function<void()> escribir;
  } casos[] = {
      {"a booking saved", [&] { Reserva("DOB", "103", 20, 22)->Insertar(*sql); }},
      {"a booking saved without a room", [&] { Reserva("SUI", "", 20, 22)->Insertar(*sql); }},
      {"a booking's line moved",  // 1003: 1001 holds a deposit above its unpriced total
       [&] {
         auto r = Cargada(1003);
         r->Detalles[0]->SetFechaIn(M(20));
         r->Detalles[0]->SetFechaOut(M(22));
         r->Actualizar(*sql);
       }},
      {"a booking cancelled", [&] { Cargada(1003)->Anular(*sql); }},
      {"a cancelled booking back", [&] { db.Exec("UPDATE RESERVA_HOTEL SET ANULADA='N' WHERE RESERVAHOTEL_=1002"); }},
      {"a booking deleted", [&] { Cargada(1001)->Eliminar(*sql); }},
      {"a block saved",
       [&] {
         TBloqueoHabitacion b;
         b.SetCodigo(7);
         b.Habitacion->SetCodigo("101");
         b.SetFechaIni(M(20));
         b.SetFechaFin(M(22));
         b.CalcularDias();
         b.Insertar(*sql);
       }},
      {"a block deleted",
       [&] {
         TBloqueoHabitacion b;
         b.SetCodigo(1);
         b.Eliminar(*sql);
       }},
      {"a room out of order (staff)",
       [&] {
         THabitacion h;
         h.SetCodigo("103");
         h.SetDisponible(false);
         h.ActualizarDisponible(*sql);
       }},
      {"a room's state and characteristics",
       [&] {
         THabitacion h;
         h.SetCodigo("102");
         h.Consultar(*q);
         h.EstadoHabitacion->SetCodigo("LIM");
         h.Caracteristicas.clear();
         h.Actualizar(*sql);
       }},
      {"a room type's MAXIMO", [&] { db.Exec("UPDATE TIPOHABITACION SET MAXIMO=5 WHERE TIPOHABITACION_='SUI'"); }},
      {"a room type's supplements",
       [&] { db.Exec("DELETE FROM TIPOHAB_SUPLEMENTOS WHERE TIPOHABITACION_='DOB' AND SUPLEMENTO_='CUNA'"); }},
      {"a characteristic renamed",
       [&] { db.Exec("UPDATE CARACTERISTICA_HABITACION SET CARACTERISTICA='Mar' WHERE CARACTERISTICA_='VMAR'"); }},
      {"a room state renamed",
       [&] {
         db.Exec("UPDATE ESTADO_HABITACION SET ESTADOHABITACION='Lista' WHERE "
                 "ESTADOHABITACION_='LIM'");
       }},
      {"a supplement renamed",
       [&] { db.Exec("UPDATE SUPLEMENTO SET SUPLEMENTO='Cama extra' WHERE SUPLEMENTO_='CAMA'"); }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuestas antes = Responder();
    ASSERT_EQ(antes.guardadas, antes.leidas);
    c.escribir();
    db.tr.Commit();
    const Respuestas despues = Responder();
    EXPECT_EQ(despues.guardadas, despues.leidas);
    EXPECT_NE(despues.guardadas, antes.guardadas) << "the write does not show";
  }
}

// The room types kept (TConjuntoTiposHabitacion::LeerGuardado) are the ones
// read, with their supplements and characteristics, after each change.
TEST_F(LibresTrasEscribirTest, RoomTypesAsTheDatabaseGivesThem) {
  const auto huella = [](const TConjuntoTiposHabitacion& c) {
    std::string s;
    for (int i = 0; i < c.GetNumElementos(); ++i) {
      const TTipoHabitacion& t = *c.GetElemento(i);
      s += t.TIPOHABITACION_ + "/" + t.TIPOHABITACION + "/" + t.TIPO_CAMA + "/" + std::to_string(t.MAXIMO);
      for (const auto& sup : t.Suplementos)
        s += " s:" + sup->SUPLEMENTO_ + "=" + sup->SUPLEMENTO + "x" + std::to_string(sup->CantidadMaxima);
      for (const auto& car : t.Caracteristicas) s += " c:" + car->CARACTERISTICA_ + "=" + car->CARACTERISTICA;
      s += "; ";
    }
    return s;
  };
  const auto comparar = [&](bool web) {
    TConjuntoTiposHabitacion leidos, guardados;
    guardados.LeerGuardado = true;
    web ? leidos.CargarVentaWeb(*q) : leidos.Cargar(*q);
    web ? guardados.CargarVentaWeb(guardada) : guardados.Cargar(guardada);
    lectura.Fin();
    db.tr.Commit();
    EXPECT_EQ(huella(guardados), huella(leidos));
    return huella(guardados);
  };
  const char* const cambios[] = {
      "UPDATE TIPOHABITACION SET TIPOVENTAENWEB='S' WHERE TIPOHABITACION_='IND'",
      "UPDATE TIPOHAB_SUPLEMENTOS SET CANTIDAD_MAXIMA=3 WHERE TIPOHABITACION_='DOB' AND SUPLEMENTO_='CAMA'",
      "INSERT INTO TIPOHAB_CARACTERISTICAS (TIPOHABITACION_, CARACTERISTICA_) VALUES ('DOB', 'ACC')",
      "UPDATE CARACTERISTICA_HABITACION SET CARACTERISTICA='Mar' WHERE CARACTERISTICA_='VMAR'",
  };
  for (const char* cambio : cambios) {
    SCOPED_TRACE(cambio);
    const std::string antes = comparar(true) + "|" + comparar(false);
    db.ExecCommitted(cambio);
    EXPECT_NE(comparar(true) + "|" + comparar(false), antes) << "the change does not show";
  }
}

// A save from another program (a child process of this test with an
// attachment of its own) and from a second attachment of this one.
int GuardarEnOtroProceso(const std::vector<std::string>& args) {
  TIBDatabase db;
  db.DatabaseName = args.at(0);
  db.Open();
  TIBTransaction tr(db);
  TIBSQL sql(db, tr);
  auto r = std::make_unique<TReservaHotel>();
  r->GetSerie()->SetSerie(1);
  r->GetCliente()->SetCliente(1);
  r->SetFecha(EncodeDate(2027, 3, 1));
  r->Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
  TDetalleReservaHotel& d = *r->Detalles.back();
  d.TipoHabitacion->SetCodigo(args.at(1));
  d.Habitacion->SetCodigo(args.at(2));
  d.Regimen->SetCodigo("AD");
  d.FECHAIN_DETALLE = EncodeDate(2027, 3, 20);
  d.FECHAOUT_DETALLE = EncodeDate(2027, 3, 22);
  r->Insertar(sql);
  tr.Commit();
  return 0;
}
testsupport::ChildRegistrar guardarEnOtroProceso("rooms-free-kept-save", GuardarEnOtroProceso);

TEST_F(LibresTrasEscribirTest, SavesFromAnotherProgramAndAnotherAttachment) {
  const Respuestas inicio = Responder();
  ASSERT_EQ(testsupport::RunChild("rooms-free-kept-save", {db.path, "DOB", "103"}), 0);
  const Respuestas otroPrograma = Responder();
  EXPECT_EQ(otroPrograma.guardadas, otroPrograma.leidas);
  EXPECT_NE(otroPrograma.guardadas, inicio.guardadas) << "the other program's save does not show";

  ASSERT_EQ(GuardarEnOtroProceso({db.path, "IND", "203"}), 0);
  const Respuestas otraConexion = Responder();
  EXPECT_EQ(otraConexion.guardadas, otraConexion.leidas);
  EXPECT_NE(otraConexion.guardadas, otroPrograma.guardadas) << "the other attachment's save does not show";
}

}  // namespace
