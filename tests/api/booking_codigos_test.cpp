// Next free codes of the older hotel schema and a new customer's ledger
// account, on the older fixture database (seed: bookings with rooms 1-3, one
// provisional booking, booking sources 1-2, customers 1-2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/booking_codigos.h"
#include "api/corvanasvc.h"
#include "api_test_server.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

using Strings = std::vector<std::string>;

// Runs the statements in order and commits them, so that the connections the service opens
// afterwards can see the rows.
void Ejecutar(TestDb& db, const Strings& sentencias) {
  for (const std::string& s : sentencias) db.Exec(s);
  db.tr.Commit();
}

TEST(OlderFreeCodes, TheFirstCodeFromOneThatBreaksTheRun) {
  struct Caso {
    const char* nombre;
    Strings codigos;  // CLIENTE_ in use
    int esperado;
  } casos[] = {
      {"empty table", {}, 1},
      {"1, 2, 3", {"1", "2", "3"}, 4},
      {"1, 3", {"1", "3"}, 2},
      {"2, 3", {"2", "3"}, 1},
      {"1, 2, 5", {"1", "2", "5"}, 3},
      // Codes below 1 are not read: 1 is taken, so 1 is never answered.
      {"0 and 1", {"0", "1"}, 2},
      {"a negative code only", {"-4"}, 1},
  };
  // The database is built anew in the loop, so codes left by one case cannot fill a gap in the
  // next.
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb db(schema::Kind::HotelV4);
    // The seed's customers 1 and 2 must go first: left in place, they would make the empty-table
    // case answer 3 instead of 1.
    Strings filas{"DELETE FROM CLIENTE"};
    for (const std::string& k : c.codigos) filas.push_back("INSERT INTO CLIENTE (CLIENTE_) VALUES (" + k + ")");
    Ejecutar(db, filas);
    api_test::FixtureContext contexto(db);
    TCorvanaSvc svc(contexto);
    auto con = svc.AbrirConexion();
    EXPECT_EQ(svc.GetPrimerCodigoLibreCliente(*con), c.esperado);
  }
}

TEST(OlderFreeCodes, TheBookingCodeComesFromTheTableThatReceivesTheHeader) {
  TestDb db(schema::Kind::HotelV4);
  Strings filas;
  // With the seed's 1 to 3 this fills codes 1 to 10 without a gap, so the next free booking code
  // is 11. The provisional table gets 2 and 3 beside its seeded row, which makes 4 its next one.
  // The two answers differ, so they show which table was read.
  for (int r = 4; r <= 10; ++r) filas.push_back("INSERT INTO RESERVA_CORVANA (RESERVA_) VALUES (" + std::to_string(r) + ")");
  for (int r = 2; r <= 3; ++r)
    filas.push_back("INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_) VALUES (" + std::to_string(r) + ")");
  Ejecutar(db, filas);
  api_test::FixtureContext contexto(db);
  TCorvanaSvc svc(contexto);
  auto con = svc.AbrirConexion();
  // The setting is changed after the service is built and again between calls, so the service has
  // to look it up at call time. True selects RESERVA_CORVANA, false RESERVA_PROVISIONAL.
  contexto.GetIniServicio()->WriteBool("Reservas", "AsignarHabitacion", true);
  EXPECT_EQ(svc.GetPrimerCodigoLibreReserva(*con), 11);
  // The second argument is the lowest code to consider: 11 is free as well, but the search starts
  // at 12.
  EXPECT_EQ(svc.GetPrimerCodigoLibreReserva(*con, 12), 12);
  contexto.GetIniServicio()->WriteBool("Reservas", "AsignarHabitacion", false);
  EXPECT_EQ(svc.GetPrimerCodigoLibreReserva(*con), 4);
  EXPECT_EQ(svc.GetPrimerCodigoLibreProcedencia(*con), 3);
}

// LONCCC is the total length of the account. The prefix 430 comes first and the code is padded
// with zeros to the digits left: length 10 leaves seven, so 27 becomes 0000027. A code that is too
// long loses its last digits.
TEST(OlderFreeCodes, TheLedgerAccountFollowsLONCCC) {
  struct Caso {
    const char* nombre;
    const char* loncc;  // nullptr: no option
    int codigo;
    const char* esperada;
  } casos[] = {
      {"no option", nullptr, 5, ""},
      {"10, code 5", "10", 5, "4300000005"},
      {"10, code 27", "10", 27, "4300000027"},
      {"8, code 123456: the last digit cut off", "8", 123456, "43012345"},
      {"3: the prefix alone", "3", 99, "430"},
      {"0: empty", "0", 5, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb db(schema::Kind::HotelV4);
    // Without the option no row is written, and the expected answer is an empty account, not one
    // of a default length.
    if (c.loncc)
      Ejecutar(db, {std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CONTABILIDAD', "
                                "'LONCCC', '") + c.loncc + "')"});
    api_test::FixtureContext contexto(db);
    TCorvanaSvc svc(contexto);
    auto con = svc.AbrirConexion();
    EXPECT_EQ(svc.GetCuentaContableCliente(*con, c.codigo), c.esperada);
  }
  TestDb db(schema::Kind::HotelV4);
  // A missing length gives an empty account, but a length that is not a number must raise an
  // error.
  Ejecutar(db, {"INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CONTABILIDAD', 'LONCCC', 'diez')"});
  api_test::FixtureContext contexto(db);
  TCorvanaSvc svc(contexto);
  auto con = svc.AbrirConexion();
  EXPECT_THROW(svc.GetCuentaContableCliente(*con, 1), EConvertError);
}

// Two calls take the same free code: the second insert meets the first's
// uncommitted row and writes the next free code instead.
TEST(OlderFreeCodes, AnInsertRefusedForItsCodeTakesTheNextFreeOne) {
  TestDb db(schema::Kind::HotelV4);
  api_test::FixtureContext contexto(db);
  TCorvanaSvc svc(contexto);
  // Two connections give two transactions, so the second cannot see the first's row before its
  // commit.
  auto primera = svc.AbrirConexion();
  auto segunda = svc.AbrirConexion();
  auto insertar = [&svc](TConexionLlamada& con) {
    // The search takes a starting code because the refused code still looks free to the second
    // transaction; searching from 1 again would find 3 again.
    return booking::InsertarConCodigoLibre(
        [&](int32_t desde) { return svc.GetPrimerCodigoLibreProcedencia(con, desde); },
        [&](int32_t codigo) {
          ExecSQL(con.SQL, {"INSERT INTO PROCEDENCIA (PROCEDENCIA_, DESCRIPCION) VALUES (:P, 'Otra')"},
                  {{"P", codigo}});
        });
  };
  EXPECT_EQ(insertar(*primera), 3);
  EXPECT_EQ(insertar(*segunda), 4);
  // The commits wait until both inserts are done, which keeps the first row uncommitted while the
  // second insert runs.
  primera->Transaccion().Commit();
  segunda->Transaccion().Commit();
}

}  // namespace
