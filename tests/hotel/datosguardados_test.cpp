// The change counter that what is kept of a database answers under
// (hotel/datosguardados.h, schema/hotel/360_calendar_counter.sql): a commit
// of a watched write is seen by the next kept answer however late it comes
// (a transaction held open, from another attachment or another program,
// across more changes than the values a missing row is looked for in), and
// whatever the writer did before it (a savepoint or a statement undone, a
// commit that keeps the transaction going); and a database that gets the
// counter later, or has an earlier version of it, is served from then on.
//
// Seeded hotel (tests/hotel/rooms_fixture.h): on 20 March 2027 nothing holds
// the four DOB rooms 101-104.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hotel/conjuntohabitaciones.h"
#include "hotel/datosguardados.h"
#include "hotel/tipohabitacion.h"
#include "rooms_fixture.h"
#include "schema/fixture.h"
#include "support/child_process.h"
#include "support/lectura.h"
#include "support/otra_conexion.h"

namespace {

const char* const kBloqueo =
    "INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_INI, FECHA_FIN) VALUES (?, '?', '2027-03-20', "
    "'2027-03-21')";

// The block of room `habitacion` on the night of 20 March, code `codigo`.
std::string Bloqueo(int codigo, const std::string& habitacion) {
  std::string s = kBloqueo;
  s.replace(s.find('?'), 1, std::to_string(codigo));
  s.replace(s.find('?'), 1, habitacion);
  return s;
}

void Ejecutar(TIBDatabase& db, TIBTransaction& tr, const std::string& sentencia) {
  TIBSQL s(db, tr);
  s.SQL.Add(sentencia);
  s.ExecQuery();
  s.Close();
}

bool EsperarFichero(const std::string& fichero) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!std::filesystem::exists(fichero)) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Another program: blocks a room without committing, says so in the file
// args[2] + ".listo", commits once args[2] + ".sigue" exists.
int BloquearTarde(const std::vector<std::string>& args) {
  TIBDatabase db;
  db.DatabaseName = args.at(0);
  db.Open();
  TIBTransaction tr(db);
  Ejecutar(db, tr, Bloqueo(71, args.at(1)));
  std::ofstream(args.at(2) + ".listo") << "1";
  if (!EsperarFichero(args.at(2) + ".sigue")) return 3;
  tr.Commit();
  return 0;
}
testsupport::ChildRegistrar bloquearTarde("kept-counter-late-block", BloquearTarde);

class ContadorTest : public RoomsDbTest {
 protected:
  // Free DOB units on 20 March, from what is kept (on a transaction that
  // only reads, as the service's calls) or read from the tables.
  int Libres(bool guardado) {
    Lectura l(db.db);
    TTipoHabitacion t;
    t.SetCodigo("DOB");
    TConjuntoHabitaciones c;
    c.LeerGuardado = guardado;
    return c.ContarHabitacionesLibres(l.q, &t, M(20), M(21), false, false);
  }
  int64_t Secuencia() { return std::stoll(db.Valor("SELECT GEN_ID(SEQ_CALENDARIO_CAMBIOS, 0) FROM RDB$DATABASE")); }
  // `n` changes to a watched table, each committed by a transaction of its own.
  void Cambios(int n) {
    db.ExecCommitted("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < " + std::to_string(n) +
                     ") DO BEGIN IN AUTONOMOUS TRANSACTION DO UPDATE TIPOHABITACION SET TIPO_CAMA = TIPO_CAMA "
                     "WHERE TIPOHABITACION_ = 'SUI'; I = I + 1; END END");
  }
};

// A room block another attachment or another program holds uncommitted while
// more than kVentanaSinFila other changes are committed and the kept answer
// is built; its commit shows in the next answer.
TEST_F(ContadorTest, ACommitAfterMoreChangesThanTheWindowIsSeen) {
  struct Caso {
    const char* nombre;
    std::string habitacion;
    // Starts the held block of the room; returns what commits it.
    std::function<std::function<void()>(const std::string&)> retener;
  };
  std::unique_ptr<OtraConexion> otra;
  std::future<int> hijo;
  const std::string senal = db.dir.File("senal");
  const Caso casos[] = {
      {"another attachment of this program", "102",
       [&](const std::string& habitacion) {
         otra = std::make_unique<OtraConexion>(db.path);
         Ejecutar(otra->db, otra->tr, Bloqueo(70, habitacion));
         return [&] { otra->tr.Commit(); };
       }},
      {"another program", "103",
       [&](const std::string& habitacion) {
         hijo = std::async(std::launch::async, [&, habitacion] {
           return testsupport::RunChild("kept-counter-late-block", {db.path, habitacion, senal});
         });
         EXPECT_TRUE(EsperarFichero(senal + ".listo")) << "the other program did not block the room";
         return [&] {
           std::ofstream(senal + ".sigue") << "1";
           EXPECT_EQ(hijo.get(), 0);
         };
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int antes = Libres(false);
    const std::function<void()> confirmar = c.retener(c.habitacion);
    const int64_t desde = Secuencia();
    Cambios(int(kVentanaSinFila) + 5);
    ASSERT_GE(Secuencia() - desde, kVentanaSinFila + 5);
    EXPECT_EQ(Libres(true), antes);
    confirmar();
    EXPECT_EQ(Libres(false), antes - 1);
    EXPECT_EQ(Libres(true), antes - 1) << "the late commit does not show";
  }
}

// A writer whose first watched write was undone (or committed while the
// transaction goes on) writes on; what is kept is built before it commits.
// The commit is counted all the same.
TEST_F(ContadorTest, AWriteAfterAnUndoneOneIsCounted) {
  struct Caso {
    const char* nombre;
    std::string habitacion;
    // Leaves the write to `habitacion` uncommitted.
    std::function<void(TIBDatabase&, TIBTransaction&, const std::string&)> escribir;
  };
  const auto fuera = [](const std::string& habitacion) {
    return "UPDATE HABITACION SET DISPONIBLE='N' WHERE HABITACION_='" + habitacion + "'";
  };
  const Caso casos[] = {
      {"a savepoint rolled back", "101",
       [&](TIBDatabase& bd, TIBTransaction& tr, const std::string& habitacion) {
         Ejecutar(bd, tr, "SAVEPOINT ANTES");
         Ejecutar(bd, tr, fuera("104"));
         Ejecutar(bd, tr, "ROLLBACK TO SAVEPOINT ANTES");
         Ejecutar(bd, tr, fuera(habitacion));
       }},
      {"a statement that failed after its first rows", "102",
       [&](TIBDatabase& bd, TIBTransaction& tr, const std::string& habitacion) {
         EXPECT_THROW(Ejecutar(bd, tr,
                               "UPDATE HABITACION SET DISPONIBLE='N', NUM_CAMAS=IIF(HABITACION_='104', 1/0, NUM_CAMAS) "
                               "WHERE TIPOHABITACION_='DOB' ORDER BY HABITACION_"),
                      EIBError);
         Ejecutar(bd, tr, fuera(habitacion));
       }},
      {"a commit that keeps the transaction going", "103",
       [&](TIBDatabase& bd, TIBTransaction& tr, const std::string& habitacion) {
         Ejecutar(bd, tr, "UPDATE HABITACION SET HABITACION=HABITACION WHERE HABITACION_='104'");
         tr.CommitRetaining();
         Ejecutar(bd, tr, fuera(habitacion));
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int antes = Libres(false);
    OtraConexion otra(db.path);
    c.escribir(otra.db, otra.tr, c.habitacion);
    EXPECT_EQ(Libres(true), antes);
    otra.tr.Commit();
    EXPECT_EQ(Libres(false), antes - 1);
    EXPECT_EQ(Libres(true), antes - 1) << "the write does not show";
  }
}

std::string Script(const char* fichero) {
  std::ifstream in(schema::SchemaDir() + "/hotel/" + fichero, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
const char* const kContador = "360_calendar_counter.sql";
const char* const kContadorTablas = "361_calendar_counter_tables.sql";
const char* const kContadorDias = "362_calendar_counter_days.sql";
// The counter's scripts, in their order.
std::string ScriptDelContador() { return Script(kContador) + Script(kContadorTablas) + Script(kContadorDias); }

// What the counter's script made, taken away.
void SinContador(TestDb& db) {
  db.db.ExecuteScript(
      "SET TERM ^ ;\n"
      "EXECUTE BLOCK AS DECLARE T VARCHAR(63); BEGIN\n"
      "  FOR SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME STARTING WITH 'TR_CAL_' INTO :T DO\n"
      "    EXECUTE STATEMENT 'DROP TRIGGER ' || T;\n"
      "END^\n"
      "SET TERM ; ^\n"
      "COMMIT;\n"
      "DROP PROCEDURE CALENDARIO_CAMBIO_DIAS;\n"
      "DROP PROCEDURE CALENDARIO_CAMBIO_TABLA;\n"
      "DROP PROCEDURE CALENDARIO_CAMBIO;\n"
      "DROP TABLE CALENDARIO_CAMBIOS;\n"
      "DROP SEQUENCE SEQ_CALENDARIO_CAMBIOS;\n"
      "DROP INDEX IX_DETRES_PRECIODIAEST_DIA;\n");
}

// The counter's procedure as it was first written: one row per transaction,
// never looked up again.
const char* const kProcedimientoAnterior =
    "SET TERM ^ ;\n"
    "CREATE OR ALTER PROCEDURE CALENDARIO_CAMBIO AS\n"
    "BEGIN\n"
    "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'CALENDARIO_CAMBIO') IS NULL) THEN\n"
    "  BEGIN\n"
    "    INSERT INTO CALENDARIO_CAMBIOS (CAMBIO_) VALUES (NEXT VALUE FOR SEQ_CALENDARIO_CAMBIOS);\n"
    "    RDB$SET_CONTEXT('USER_TRANSACTION', 'CALENDARIO_CAMBIO', '1');\n"
    "  END\n"
    "END^\n"
    "SET TERM ; ^\n";

// A database without the counter is read anew on every call until its
// scripts run; then the next call is served from what is kept. The scripts
// run again on a database that has the counter, an earlier one included, and
// leave the procedure of today (a write after an undone one is counted); the
// first one run again alone leaves rows that name no table, and a write is
// still seen.
TEST_F(ContadorTest, ACounterAddedOrRenewedLaterIsUsed) {
  const auto guardado = [&] {
    Lectura l(db.db);
    return DatosGuardados(l.q, Date()) != nullptr;
  };
  SinContador(db);
  EXPECT_FALSE(guardado());
  EXPECT_EQ(Libres(true), Libres(false));
  EXPECT_FALSE(guardado());
  db.db.ExecuteScript(ScriptDelContador());
  EXPECT_TRUE(guardado()) << "the counter's script run later is not used";

  struct Caso {
    const char* nombre;
    const char* antes;  // run before the scripts again
    std::string scripts;
    const char* habitacion;
  };
  const Caso casos[] = {{"the counter as it is", "", ScriptDelContador(), "101"},
                        {"an earlier counter", kProcedimientoAnterior, ScriptDelContador(), "102"},
                        {"the tables' script alone again", "", Script(kContadorTablas), "103"},
                        {"the first script alone again", "", Script(kContador), "104"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    db.ExecCommitted("UPDATE HABITACION SET DISPONIBLE='S' WHERE TIPOHABITACION_='DOB'");
    if (*c.antes) db.db.ExecuteScript(c.antes);
    db.db.ExecuteScript(c.scripts);
    const int antes = Libres(true);
    OtraConexion otra(db.path);
    Ejecutar(otra.db, otra.tr, "SAVEPOINT ANTES");
    Ejecutar(otra.db, otra.tr, "UPDATE HABITACION SET DISPONIBLE='N' WHERE HABITACION_='104'");
    Ejecutar(otra.db, otra.tr, "ROLLBACK TO SAVEPOINT ANTES");
    Ejecutar(otra.db, otra.tr,
             std::string("UPDATE HABITACION SET DISPONIBLE='N' WHERE HABITACION_='") + c.habitacion + "'");
    otra.tr.Commit();
    EXPECT_EQ(Libres(false), antes - 1);
    EXPECT_EQ(Libres(true), antes - 1);
  }
}

// Each transaction's row of a booking table names the first and last day it
// wrote: a night its day; a line its dates, before and after, and its
// nights' days; a reservation its lines' dates and nights' days as they are
// (none without lines: the first day after the last).
TEST_F(ContadorTest, ARowOfABookingTableNamesTheDaysItWrote) {
  const std::string reserva = "TIPO_, SERIE_, RESERVAHOTEL_";
  const struct {
    const char* que;
    std::vector<std::string> sentencias;  // one transaction
    const char* fila;                     // its last row: table, first day, last day
  } casos[] = {
      {"a reservation without lines",
       {"INSERT INTO RESERVA_HOTEL (" + reserva + ", ANULADA) VALUES (40, 1, 2001, 'N')"},
       "RESERVA_HOTEL 9999-12-31 0001-01-01"},
      {"a line",
       {"INSERT INTO DETALLERESERVA_HOTEL (" + reserva +
        ", NUMERO_DETALLE_, TIPOHABITACION_, FECHAIN_DETALLE, FECHAOUT_DETALLE) "
        "VALUES (40, 1, 2001, 1, 'DOB', '2027-03-20', '2027-03-23')"},
       "DETALLERESERVA_HOTEL 2027-03-20 2027-03-23"},
      {"two nights",
       {"INSERT INTO DETALLERESERVA_PRECIODIAEST (" + reserva +
            ", NUMERO_DETALLE_, DIA) VALUES (40, 1, 2001, 1, "
            "'2027-03-21')",
        "INSERT INTO DETALLERESERVA_PRECIODIAEST (" + reserva +
            ", NUMERO_DETALLE_, DIA) VALUES (40, 1, 2001, 1, "
            "'2027-03-25')"},
       "DETALLERESERVA_PRECIODIAEST 2027-03-21 2027-03-25"},
      {"the line moved",
       {"UPDATE DETALLERESERVA_HOTEL SET FECHAIN_DETALLE = '2027-03-19', FECHAOUT_DETALLE = '2027-03-20' "
        "WHERE RESERVAHOTEL_ = 2001"},
       "DETALLERESERVA_HOTEL 2027-03-19 2027-03-25"},
      {"the reservation cancelled",
       {"UPDATE RESERVA_HOTEL SET ANULADA = 'S' WHERE RESERVAHOTEL_ = 2001"},
       "RESERVA_HOTEL 2027-03-19 2027-03-25"},
      {"a night taken away",
       {"DELETE FROM DETALLERESERVA_PRECIODIAEST WHERE RESERVAHOTEL_ = 2001 AND DIA = '2027-03-25'"},
       "DETALLERESERVA_PRECIODIAEST 2027-03-25 2027-03-25"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    OtraConexion otra(db.path);
    for (const std::string& s : c.sentencias) Ejecutar(otra.db, otra.tr, s);
    otra.tr.Commit();
    EXPECT_EQ(db.Valor("SELECT TRIM(TABLA) || ' ' || CAST(DIA_DESDE AS VARCHAR(10)) || ' ' || "
                       "CAST(DIA_HASTA AS VARCHAR(10)) FROM CALENDARIO_CAMBIOS WHERE CAMBIO_ = "
                       "(SELECT MAX(CAMBIO_) FROM CALENDARIO_CAMBIOS)"),
              c.fila);
  }
}

}  // namespace
