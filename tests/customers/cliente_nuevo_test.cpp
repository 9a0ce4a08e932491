// A new customer written under the first free code while another connection
// holds codes it has written and not committed (of the seed's customers only
// 1 is kept, so the first free code is 2). The writer's transaction is a
// per-call one of the service: read committed, no wait.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "customers/cliente.h"
#include "customers/observacionseguimiento.h"
#include "foundation/codigolibre.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/db/statement.h"
#include "platform/deadline.h"
#include "platform/errors.h"
#include "support/otra_conexion.h"
#include "support/testdb.h"

namespace {

class ClienteNuevo : public ::testing::Test {
 protected:
  ClienteNuevo() {
    t.ExecCommitted("DELETE FROM CLIENTE WHERE CLIENTE_ > 1");
    t.tr.Params = {"read_committed", "rec_version", "nowait"};
  }

  // Another writer's customers desde .. hasta, not committed.
  void Retener(int32_t desde, int32_t hasta) {
    if (!otra.tr.InTransaction()) otra.tr.StartTransaction();
    for (int32_t c = desde; c <= hasta; ++c)
      ExecSQL(otra.s, {"INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (:C, 'Otra llamada')"}, {{"C", c}});
  }

  // A new customer named `nif`, written on t's transaction (started).
  int32_t Alta(const std::string& nif, TCliente& c) {
    if (!t.tr.InTransaction()) t.tr.StartTransaction();
    c.Limpiar();
    c.SetNif(nif);
    return c.InsertarNuevo(*q, *s, [&c] { c.GenerarCuentasContables(8); });
  }

  // What t's transaction sees of a column of customer `codigo` ("" without a row).
  std::string Visto(int32_t codigo, const char* columna) {
    OpenSQL(*q, {std::string("SELECT ") + columna + " FROM CLIENTE WHERE CLIENTE_=:C"}, {{"C", codigo}});
    const std::string v = q->Eof() ? std::string() : q->Fields(0).AsString();
    q->Close();
    return v;
  }

  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();
  OtraConexion otra{t.path};
};

TEST_F(ClienteNuevo, ACodeAnotherWriterHoldsIsPassedOverUpToTheBound) {
  struct Caso {
    const char* nombre;
    int32_t retenidoHasta;  // codes 2 .. this held (1: none)
    int32_t esperado;       // 0: the call fails with the conflict
  } casos[] = {
      {"nothing held", 1, 2},
      {"the first free code held", 2, 3},
      {"a run held", 6, 7},
      {"one code fewer than the tries held", 1 + kIntentosCodigoLibre - 1, 1 + kIntentosCodigoLibre},
      {"as many codes as the tries held", 1 + kIntentosCodigoLibre, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.retenidoHasta >= 2) Retener(2, c.retenidoHasta);
    TCliente cliente;
    if (c.esperado == 0) {
      bool conflicto = false;
      try {
        Alta("B0000001", cliente);
      } catch (const EIBError& e) {
        conflicto = e.IsKeyOrLockConflict();
      }
      EXPECT_TRUE(conflicto);
      t.tr.Commit();
      EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM CLIENTE WHERE NIF='B0000001'"), "0");
    } else {
      EXPECT_EQ(Alta("B0000001", cliente), c.esperado);
      EXPECT_EQ(cliente.GetCliente(), c.esperado);
      t.tr.Commit();
      // The ledger account is made from the code written.
      EXPECT_EQ(t.Valor("SELECT CLIENTE_ || ':' || CTACONTABLE FROM CLIENTE WHERE NIF='B0000001'"),
                std::to_string(c.esperado) + ":430" + std::string(5 - std::to_string(c.esperado).size(), '0') +
                    std::to_string(c.esperado));
      t.ExecCommitted("DELETE FROM CLIENTE WHERE NIF='B0000001'");
    }
    if (otra.tr.InTransaction()) otra.tr.Rollback();
  }
}

// A customer whose note is refused after its row was written: nothing of it
// stays, the code is not passed over for another, and the rows the
// transaction wrote before stay.
TEST_F(ClienteNuevo, AFailureThatIsNoConflictUndoesTheCustomerOnlyAndPasses) {
  t.db.ExecuteScript("CREATE EXCEPTION E_NOTA 'nota rechazada';\n"
                     "SET TERM ^ ;\n"
                     "CREATE TRIGGER NOTA_RECHAZADA FOR OBSERVACIONES BEFORE INSERT AS BEGIN EXCEPTION E_NOTA; END^\n"
                     "SET TERM ; ^\n");
  t.tr.StartTransaction();
  ExecSQL(*s, {"INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (50, 'Antes')"});
  TCliente c;
  c.ObservacionesSeguimiento.push_back(std::make_unique<TObservacionSeguimiento>());
  c.ObservacionesSeguimiento.back()->SetTexto("una nota");
  bool conflicto = true;
  std::string mensaje;
  try {
    c.SetNif("B0000002");
    c.InsertarNuevo(*q, *s);
  } catch (const EIBError& e) {
    conflicto = e.IsKeyOrLockConflict();
    mensaje = e.Message();
  } catch (const Exception& e) {
    conflicto = false;
    mensaje = e.Message();
  }
  EXPECT_FALSE(conflicto);
  EXPECT_NE(mensaje.find("nota rechazada"), std::string::npos) << mensaje;
  EXPECT_EQ(Visto(50, "NOMBRE"), "Antes");
  OpenSQL(*q, {"SELECT COUNT(*) FROM CLIENTE WHERE CLIENTE_ > 1 AND CLIENTE_ <> 50"});
  EXPECT_EQ(q->Fields(0).AsInteger(), 0);
  q->Close();
  t.tr.Commit();
  EXPECT_EQ(t.Valor("SELECT LIST(CLIENTE_) FROM CLIENTE WHERE CLIENTE_ > 1"), "50");
}

// Forty-five new guests saved at once, each on an attachment and a no-wait
// transaction of its own as the service's calls (of one instance or of
// several) are; every fifth save rolls back after its customer was written,
// freeing its code again. Every other save gets a code of its own, and none
// is refused for another's code.
TEST(ClientesNuevosALaVez, NoSaveIsRefusedForACodeAnotherHeld) {
  TestDb t;
  t.ExecCommitted("DELETE FROM CLIENTE WHERE CLIENTE_ > 1");
  constexpr int kAltas = 45;
  struct Alta {
    int32_t codigo = 0;
    bool confirmada = false;
    std::string error;
  };
  std::vector<Alta> altas(kAltas);
  std::barrier<> salida(kAltas);
  std::vector<std::thread> hilos;
  for (int i = 0; i < kAltas; ++i) {
    hilos.emplace_back([&, i] {
      Alta& a = altas[size_t(i)];
      OtraConexion c(t.path);
      SetServiceWriteParams(c.tr);
      c.tr.StartTransaction();
      TCliente cliente;
      cliente.Limpiar();
      cliente.SetNif(std::string("N").append(std::to_string(1000 + i)));
      salida.arrive_and_wait();
      try {
        a.codigo = cliente.InsertarNuevo(c.q, c.s);
        a.confirmada = i % 5 != 4;
        if (a.confirmada) c.tr.Commit();
        else c.tr.Rollback();
      } catch (const Exception& e) {
        a.error = e.Message();
        c.tr.Rollback();
      }
    });
  }
  for (auto& h : hilos) h.join();
  std::set<int32_t> codigos;
  int confirmadas = 0;
  for (int i = 0; i < kAltas; ++i) {
    SCOPED_TRACE("save " + std::to_string(i));
    EXPECT_EQ(altas[size_t(i)].error, "");
    if (!altas[size_t(i)].confirmada) continue;
    ++confirmadas;
    EXPECT_TRUE(codigos.insert(altas[size_t(i)].codigo).second) << "code " << altas[size_t(i)].codigo << " twice";
  }
  EXPECT_EQ(confirmadas, kAltas - kAltas / 5);
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM CLIENTE WHERE NIF STARTING WITH 'N1'"), std::to_string(confirmadas));
  // Nothing else either: no row of an insert refused on the way to a code.
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM CLIENTE WHERE CLIENTE_ > 1"), std::to_string(confirmadas));
}

// Forty-five new guests of one instance at once, each holding the process's
// turn for new customer codes from before its walk to its commit, as the web
// save does: each tries one code only, never one another has written and not
// yet committed. A trigger records every insert of a customer row, refused
// ones and probes included, in a transaction of its own.
TEST(ClientesNuevosALaVez, WithTheTurnEachNewGuestOfTheProcessTriesOneCode) {
  TestDb t;
  t.ExecCommitted("DELETE FROM CLIENTE WHERE CLIENTE_ > 1");
  t.db.ExecuteScript("CREATE TABLE INTENTOS (CODIGO INTEGER);\n"
                     "SET TERM ^ ;\n"
                     "CREATE TRIGGER INTENTO FOR CLIENTE BEFORE INSERT AS BEGIN\n"
                     "  IN AUTONOMOUS TRANSACTION DO INSERT INTO INTENTOS (CODIGO) VALUES (NEW.CLIENTE_);\n"
                     "END^\n"
                     "SET TERM ; ^\n");
  constexpr int kAltas = 45;
  std::vector<int32_t> codigos(kAltas);
  std::vector<std::string> errores(kAltas);
  std::barrier<> salida(kAltas);
  std::vector<std::thread> hilos;
  for (int i = 0; i < kAltas; ++i) {
    hilos.emplace_back([&, i] {
      OtraConexion c(t.path);
      SetServiceWriteParams(c.tr);
      TCliente cliente;
      cliente.Limpiar();
      cliente.SetNif(std::string("T").append(std::to_string(1000 + i)));
      CallDeadline limite(std::chrono::seconds(60));
      salida.arrive_and_wait();
      try {
        const TTurnoCodigoLibre turno(c.db, kCodigosCliente);
        c.tr.StartTransaction();
        codigos[size_t(i)] = cliente.InsertarNuevo(c.q, c.s);
        c.tr.Commit();
      } catch (const Exception& e) {
        errores[size_t(i)] = e.Message();
        c.tr.Rollback();
      }
    });
  }
  for (auto& h : hilos) h.join();
  for (int i = 0; i < kAltas; ++i) EXPECT_EQ(errores[size_t(i)], "") << "save " << i;
  const std::set<int32_t> distintos(codigos.begin(), codigos.end());
  EXPECT_EQ(distintos.size(), size_t(kAltas));
  EXPECT_EQ(t.Valor("SELECT COUNT(*) || ' ' || MIN(CLIENTE_) || '-' || MAX(CLIENTE_) FROM CLIENTE WHERE CLIENTE_ > 1"),
            "45 2-46");
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM INTENTOS"), "45");
}

// Calls that write customers under the same codes at once, each on a lease
// of the service's pool, and all roll back: nothing of them stays, the rows
// of their refused inserts included. No call rolls back before every call has
// tried every code, so each code is written by one call and refused to all
// the others (their transactions do not wait), however the threads are run.
TEST(ClientesNuevosALaVez, CallsThatMeetAnotherAndRollBackLeaveNoRow) {
  TestDb t;
  t.ExecCommitted("DELETE FROM CLIENTE WHERE CLIENTE_ > 1");
  TIBConnectionPool pool{t.path, "SYSDBA", ""};
  constexpr int kLlamadas = 16;
  constexpr int32_t kCodigos = 4;
  std::barrier<> salida(kLlamadas), intentadas(kLlamadas);
  std::vector<std::thread> hilos;
  std::atomic<int> rechazadas{0}, conflictos{0};
  for (int i = 0; i < kLlamadas; ++i) {
    hilos.emplace_back([&, i] {
      std::unique_ptr<TIBLease> l = pool.Acquire();
      l->Transaction().StartTransaction();
      TIBSQL sql(l->Database(), l->Transaction());
      salida.arrive_and_wait();
      for (int32_t codigo = 1000; codigo < 1000 + kCodigos; ++codigo) {
        try {
          ExecSQL(sql, {"INSERT INTO CLIENTE (CLIENTE_, NIF) VALUES (:C, :N)"},
                  {{"C", codigo}, {"N", std::string("R").append(std::to_string(i))}});
        } catch (const EIBError& e) {
          ++rechazadas;
          if (e.IsKeyOrLockConflict()) ++conflictos;
        }
      }
      intentadas.arrive_and_wait();
      l->Transaction().Rollback();
    });
  }
  for (auto& h : hilos) h.join();
  EXPECT_EQ(rechazadas.load(), (kLlamadas - 1) * kCodigos);
  EXPECT_EQ(conflictos.load(), rechazadas.load());
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM CLIENTE WHERE CLIENTE_ > 1"), "0");
}

}  // namespace
