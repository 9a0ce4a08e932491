// The request frame: the access check before any work, the connection the
// work gets, what a failure becomes, the repeat after a lock conflict, and a
// step whose failure does not fail the call.
#include <functional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "api/callcontext.h"
#include "api/frame.h"
#include "api_test_server.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/servicelog.h"
#include "support/testdb.h"

namespace {

using api::Acceso;
using api::Conexion;
using api::Fallo;

// Runs api::Enmarcar against a test database and judges it by what a caller can observe: the
// returned value or exception, the logged lines, the rows left behind and how often the work ran.
// The context's callback puts each log line in `log` with its level. The trace of the work is one
// row, key 990 of PAIS: Insertar writes it in the work's own transaction and Paises counts it
// after the call, so "0" means nothing stayed and "1" means the commit stood.
class FrameTest : public ::testing::Test {
 protected:
  TestDb db{schema::Kind::HotelV4};
  std::vector<std::pair<int, std::string>> log;
  // Declared after `db` and `log` because members are built in that order and destroyed in
  // reverse: the database and the vector the callback fills exist before the context and outlive
  // it.
  api_test::FixtureContext context{db, [this](int nivel, const std::string& t) { log.emplace_back(nivel, t); }};

  std::string Paises() { return db.Valor("SELECT COUNT(*) FROM PAIS WHERE PAIS_ = 990"); }
  // Writes through the transaction handed to the work, so the row stays only if that transaction
  // is committed.
  static void Insertar(api::Trabajo& t) {
    TIBSQL sql(t.BD(), t.Transaccion());
    ExecSQL(sql, {"INSERT INTO PAIS (PAIS_, PAIS) VALUES (990, 'Prueba')"}, {});
  }
};

TEST_F(FrameTest, FailuresBecomeTheValueOrAReplyNamingTheFailureAndRollBack) {
  struct Case {
    Conexion conexion;
    Fallo fallo;
    bool confirma;  // the work commits before failing
  } cases[] = {
      {Conexion::Llamada, Fallo::Valor, false},
      {Conexion::Llamada, Fallo::Respuesta, false},
      {Conexion::Ninguna, Fallo::Valor, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.conexion) * 10 + int(c.fallo));
    log.clear();
    api::CallContext llamada(context, nullptr, "127.0.0.1");
    // `textoError` ends in a space because the call's detail follows it directly: "Error de prueba
    // " and "R7" give "Error de prueba R7", and the log line adds ": " and the exception's
    // message.
    const api::Marco marco{
        .metodo = "Prueba", .conexion = c.conexion, .fallo = c.fallo, .textoError = "Error de prueba "};
    // The return type is spelled out because the lambda only throws: deduced, it would be void and
    // not fit the int failure value -1.
    auto trabajo = [&](api::Trabajo& t) -> int {
      // With Conexion::Ninguna nothing is inserted, so the closing count of "0" shows a rollback
      // only in the two Conexion::Llamada cases.
      if (c.conexion != Conexion::Ninguna) Insertar(t);
      throw EIBError("violation of FOREIGN KEY constraint \"FK_SECRETO\"", 335544466, -530);
    };
    if (c.fallo == Fallo::Valor) {
      EXPECT_EQ(api::Enmarcar(llamada, marco, -1, trabajo, "R7"), -1);
    } else {
      // Caught by hand because the text of the reply is checked too; ADD_FAILURE reports a call
      // that returns instead of throwing.
      try {
        api::Enmarcar(llamada, marco, -1, trabajo, "R7");
        ADD_FAILURE() << "no error reply";
      } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Error de prueba R7");  // the database's message stays in the log
      }
    }
    // ASSERT stops the test here when the count is wrong, so that log[0] is not read from an empty
    // vector.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].first, kLogError);
    EXPECT_EQ(log[0].second, "Error de prueba R7: violation of FOREIGN KEY constraint \"FK_SECRETO\"");
    EXPECT_EQ(Paises(), "0");
  }
}

// The work returns 1 while the failure value is 0, so the result can only be the work's own, and
// the row is counted after the call has ended.
TEST_F(FrameTest, TheWorkGetsAStartedTransactionAndItsCommitStands) {
  api::CallContext llamada(context, nullptr, "");
  const api::Marco marco{.metodo = "Prueba", .conexion = Conexion::Llamada};
  EXPECT_EQ(api::Enmarcar(llamada, marco, 0,
                          [](api::Trabajo& t) {
                            EXPECT_TRUE(t.Transaccion().InTransaction());
                            Insertar(t);
                            t.Confirmar();
                            return 1;
                          }),
            1);
  EXPECT_EQ(Paises(), "1");
}

TEST_F(FrameTest, AKeyConflictRepeatsTheWholeWorkUpToItsTries) {
  // With 3 tries and 2 failures, runs one and two throw and the third returns 1. With 2 and 2 the
  // tries run out, so the result is the failure value 0 after two runs. With a single try, the
  // first conflict is already final.
  struct Case {
    int intentos, fallos, llamadas, resultado;
  } cases[] = {{3, 2, 3, 1}, {2, 2, 2, 0}, {1, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intentos * 10 + c.fallos);
    api::CallContext llamada(context, nullptr, "");
    const api::Marco marco{
        .metodo = "Prueba", .conexion = Conexion::Llamada, .fallo = Fallo::Valor, .intentos = c.intentos};
    // Lives outside the lambda and is captured by reference, so the count carries over from one
    // repeat to the next.
    int llamadas = 0;
    EXPECT_EQ(api::Enmarcar(llamada, marco, 0,
                            [&](api::Trabajo&) {
                              if (++llamadas <= c.fallos) throw EIBError("lock conflict", 335544345, -901);
                              return 1;
                            }),
              c.resultado);
    EXPECT_EQ(llamadas, c.llamadas);
  }
  // Any other error is not repeated.
  api::CallContext llamada(context, nullptr, "");
  int llamadas = 0;
  // Three tries are allowed, so a count of 1 shows that the kind of error, not the limit, ended
  // the call. The returned value is not looked at.
  api::Enmarcar(llamada, api::Marco{.conexion = Conexion::Llamada, .fallo = Fallo::Valor, .intentos = 3}, 0,
                [&](api::Trabajo&) -> int {
                  ++llamadas;
                  throw Exception("otro");
                });
  EXPECT_EQ(llamadas, 1);
}

TEST_F(FrameTest, ARefusedCallerGetsTheFailureValueBeforeAnyWork) {
  context.GetIniServicio()->WriteString("Pasarela", "IPsPermitidas", "10.0.0.0/8");
  struct Case {
    const char* direccion;
    Acceso acceso;
    bool corre;
  } cases[] = {
      {"192.168.1.9", Acceso::Pasarela, false},
      {"10.1.2.3", Acceso::Pasarela, true},
      {"192.168.1.9", Acceso::Libre, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direccion);
    api::CallContext llamada(context, nullptr, c.direccion);
    // Kept apart from the result because a 0 alone could also come from work that ran and failed.
    bool corrio = false;
    EXPECT_EQ(api::Enmarcar(llamada, api::Marco{.metodo = "Prueba", .acceso = c.acceso, .fallo = Fallo::Valor}, 0,
                            [&](api::Trabajo&) {
                              corrio = true;
                              return 1;
                            }),
              c.corre ? 1 : 0);
    EXPECT_EQ(corrio, c.corre);
  }
}

// A refused caller of a method whose failure is an error reply gets the
// reply "Acceso denegado"; the check's line names the call by `referencia`,
// a failure's line by `detalle`.
TEST_F(FrameTest, ARefusalIsAnErrorReplyWhereFailuresAreAndTheTextsNameTheCallEachTheirWay) {
  context.GetIniServicio()->WriteString("Pasarela", "IPsPermitidas", "10.0.0.0/8");
  api::CallContext fuera(context, nullptr, "192.168.1.9");
  const api::Marco respuesta{.metodo = "Prueba", .acceso = Acceso::Pasarela, .fallo = Fallo::Respuesta};
  try {
    api::Enmarcar(fuera, respuesta, 0, [](api::Trabajo&) { return 1; });
    ADD_FAILURE() << "no error reply";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Acceso denegado");
  }
  // Drops whatever the refused call logged, so that the two lines counted below belong to the
  // admitted call alone.
  log.clear();
  api::CallContext dentro(context, nullptr, "10.1.2.3");
  const api::Marco valor{
      .metodo = "Prueba", .acceso = Acceso::Pasarela, .fallo = Fallo::Valor, .textoError = "Error de prueba "};
  // The first text of the pair, R0000007, appears in the access check's line and the second,
  // 0000007, in the failure's line; the check comes first, which fixes the order of the log.
  EXPECT_EQ(
      api::Enmarcar(dentro, valor, 0, [](api::Trabajo&) -> int { throw Exception("motivo"); }, {"R0000007", "0000007"}),
      0);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].second, "Prueba desde 10.1.2.3: R0000007");
  EXPECT_EQ(log[1].second, "Error de prueba 0000007: motivo");
}

// Fallo::ValorBaseDatos: a database error is the failure value with its
// line; any other error goes on as it is, with no line, and nothing stays.
TEST_F(FrameTest, OnlyDatabaseErrorsBecomeTheValueWhereTheOthersGoOn) {
  const api::Marco marco{.metodo = "Prueba",
                         .conexion = Conexion::Llamada,
                         .fallo = Fallo::ValorBaseDatos,
                         .textoError = "Error de prueba "};
  struct Case {
    const char* name;
    bool deBaseDatos;
  } cases[] = {{"database", true}, {"business rule", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    api::CallContext llamada(context, nullptr, "");
    // Both kinds of error are thrown after the insert, so the count of "0" at the end of each
    // round proves the rollback for the error that goes on as well as for the one turned into -1.
    auto trabajo = [&](api::Trabajo& t) -> int {
      Insertar(t);
      if (c.deBaseDatos) throw EIBError("deadlock", 335544336, -913);
      throw Exception("No es posible anular");
    };
    if (c.deBaseDatos) {
      EXPECT_EQ(api::Enmarcar(llamada, marco, -1, trabajo, "R7"), -1);
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].second, "Error de prueba R7: deadlock");
    } else {
      // The inner catch checks the message and then rethrows the same exception, because
      // EXPECT_THROW needs it to leave the statement and would otherwise report that nothing was
      // thrown.
      EXPECT_THROW(
          try { api::Enmarcar(llamada, marco, -1, trabajo, "R7"); } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "No es posible anular");
            throw;
          },
          Exception);
      EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(Paises(), "0");
  }
}

// A step whose failure must not fail the call: one line, and the work goes
// on to its commit. Where what the step follows is committed, a lost
// connection is the outage's to count: a warning naming what to look at.
TEST_F(FrameTest, AnAccessoryStepsFailureIsOneLineAndTheWorkGoesOnToItsCommit) {
  const api::Marco marco{.metodo = "Prueba", .conexion = Conexion::Llamada, .fallo = Fallo::Valor};
  // Two rows throw this same error and differ only in `siPerdida`: with nullptr the line is the
  // error "Paso de R7: connection shutdown", with a text it is the warning made from that text.
  const auto perdida = [] { throw EIBError("connection shutdown", 335544856, -902, true); };
  struct Case {
    const char* name;
    std::function<void()> paso;
    const char* siPerdida;  // the warning of a lost connection, or nullptr
    int nivel;
    const char* linea;  // "" for none
  } cases[] = {
      {"the step runs to its end", [] {}, nullptr, kLogError, ""},
      {"a business refusal", [] { throw Exception("No hay canal"); }, nullptr, kLogError, "Paso de R7: No hay canal"},
      {"a failure with a cause of its own", [] { throw api::EFalloConCausa("Sin usuarios", "Table unknown USR"); },
       nullptr, kLogError, "Paso de R7: Table unknown USR"},
      {"a lost connection", perdida, nullptr, kLogError, "Paso de R7: connection shutdown"},
      {"a lost connection after a commit", perdida, "%s guardada; sin conexi\xC3\xB3n", kLogWarning,
       "R7 guardada; sin conexi\xC3\xB3n"},
      {"a refusal after a commit", [] { throw Exception("No hay canal"); }, "%s guardada", kLogError,
       "Paso de R7: No hay canal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // Each round commits the row, so it is removed first; otherwise the "1" below could be left
    // over from the round before.
    db.ExecCommitted("DELETE FROM PAIS WHERE PAIS_ = 990");
    api::CallContext llamada(context, nullptr, "");
    bool hecho = true;
    EXPECT_EQ(api::Enmarcar(llamada, marco, -1,
                            [&](api::Trabajo& t) {
                              Insertar(t);
                              // The overload with SiPerdida is chosen only when the row has a
                              // warning text; in both, "%s" is replaced by "R7".
                              hecho = c.siPerdida ? api::PasoAccesorio(t.Svc(), "Paso de %s: ", "R7",
                                                                       api::SiPerdida{c.siPerdida}, c.paso)
                                                  : api::PasoAccesorio(t.Svc(), "Paso de %s: ", "R7", c.paso);
                              // Reached only if PasoAccesorio returns instead of throwing, so the
                              // result 1 and the stored row show that the failed step did not stop
                              // the work.
                              t.Confirmar();
                              return 1;
                            }),
              1);
    // An empty `linea` starts with the terminating zero, so the step must report true exactly in
    // the row that expects no line.
    EXPECT_EQ(hecho, *c.linea == 0);
    EXPECT_EQ(Paises(), "1");
    if (*c.linea == 0) {
      EXPECT_TRUE(log.empty());
    } else {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0], std::make_pair(c.nivel, std::string(c.linea)));
    }
  }
}

}  // namespace
