// The booking site's customer accounts on both schema generations (seeded web
// customers 900, document 50000001A with a password and a card, and 901,
// 50000002B without a password), and the older generation's next free
// customer code and a new customer's ledger account (seed: customers 1-2).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "customers/cliente.h"
#include "customers/clienteweb.h"
#include "customers/cuentasweb.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "support/plan.h"
#include "support/testdb.h"

namespace {

using Strings = std::vector<std::string>;

void Ejecutar(TestDb& db, const Strings& sentencias) {
  for (const std::string& s : sentencias) db.Exec(s);
  db.tr.Commit();
}

TEST(OlderWebCustomers, TheFirstFreeCodeFromOneThatBreaksTheRun) {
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
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb db(schema::Kind::HotelV4);
    Strings filas{"DELETE FROM CLIENTE"};
    for (const std::string& k : c.codigos) filas.push_back("INSERT INTO CLIENTE (CLIENTE_) VALUES (" + k + ")");
    Ejecutar(db, filas);
    db.tr.StartTransaction();
    TCuentasWeb cuentas(db.db, db.tr, /*older=*/true);
    EXPECT_EQ(cuentas.PrimerCodigoLibreV4(), c.esperado);
  }
}

TEST(OlderWebCustomers, TheLedgerAccountFollowsLONCCC) {
  struct Caso {
    const char* nombre;
    const char* loncc;  // nullptr: no option
    int codigo;
    const char* esperada;
  } casos[] = {
      {"no option", nullptr, 5, ""},           {"10, code 5", "10", 5, "4300000005"},
      {"10, code 27", "10", 27, "4300000027"}, {"8, code 123456: the last digit cut off", "8", 123456, "43012345"},
      {"3: the prefix alone", "3", 99, "430"}, {"0: empty", "0", 5, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb db(schema::Kind::HotelV4);
    if (c.loncc)
      Ejecutar(db, {std::string("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CONTABILIDAD', "
                                "'LONCCC', '") +
                    c.loncc + "')"});
    db.tr.StartTransaction();
    TCuentasWeb cuentas(db.db, db.tr, /*older=*/true);
    EXPECT_EQ(cuentas.CuentaContableV4(c.codigo), c.esperada);
  }
  TestDb db(schema::Kind::HotelV4);
  Ejecutar(db, {"INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('CONTABILIDAD', 'LONCCC', 'diez')"});
  db.tr.StartTransaction();
  TCuentasWeb cuentas(db.db, db.tr, /*older=*/true);
  EXPECT_THROW(cuentas.CuentaContableV4(1), EConvertError);
}

class WebAccounts : public ::testing::TestWithParam<bool> {  // the older generation
 protected:
  void SetUp() override { db.tr.StartTransaction(); }
  TestDb db{GetParam() ? schema::Kind::HotelV4 : schema::Kind::Hotel};
  TCuentasWeb cuentas{db.db, db.tr, GetParam()};
};

TEST_P(WebAccounts, ASignUpOpensAnAccountOnlyWhereNoneIsOpen) {
  booking::ClienteWeb c;
  c.email = "jon@nuevo.example";
  c.documento = "50000002B";
  EXPECT_EQ(cuentas.Alta(c, "clave-jon"), 901);
  EXPECT_EQ(cuentas.Entrar("jon@nuevo.example", "clave-jon"), 901);
  EXPECT_EQ(cuentas.Entrar("jon@nuevo.example", "otra"), 0);
  struct Caso {
    const char* nombre;
    const char* documento;
  } rechazos[] = {{"an account already open", "50000001A"}, {"no document number", ""}};
  for (const Caso& r : rechazos) {
    SCOPED_TRACE(r.nombre);
    c.documento = r.documento;
    EXPECT_THROW(cuentas.Alta(c, "intruso"), Exception);
  }
  EXPECT_EQ(cuentas.CuentaDeEmail("marta@example.com").codigo, 900);
  EXPECT_TRUE(cuentas.CuentaDeEmail("marta@example.com").conClave);
}

TEST_P(WebAccounts, AChangeKeepsTheStoredCardWhenItsMaskComesBack) {
  DatosClienteWeb antes;
  ASSERT_TRUE(cuentas.Datos(900, antes));
  ASSERT_GT(antes.numeroTarjeta.size(), 4u);
  booking::ClienteWeb c;
  c.documento = antes.dni;
  c.tipoDocumento = antes.tipoDocumento;
  c.nombre = antes.nombre;
  c.apellido1 = antes.apellido1;
  c.direccion = "Calle Nueva 2";
  c.provincia = antes.provincia;
  c.autonomia = antes.autonomia;
  c.pais = antes.pais;
  c.paisNacimiento = antes.paisNacimiento;
  c.email = antes.email;
  c.numeroTarjeta = "****" + antes.numeroTarjeta.substr(antes.numeroTarjeta.size() - 4);
  EXPECT_EQ(cuentas.Modificar(c), 900);
  DatosClienteWeb despues;
  ASSERT_TRUE(cuentas.Datos(900, despues));
  EXPECT_EQ(despues.direccion, "Calle Nueva 2");
  EXPECT_EQ(despues.numeroTarjeta, antes.numeroTarjeta);
  c.documento = "NADIE";
  EXPECT_EQ(cuentas.Modificar(c), 0);
}

// The customer of a web booking's guest: its document number in any letter
// case, trailing blanks not counted (the database compares texts without
// them), leading ones and every other character counted.
TEST_P(WebAccounts, AGuestsCustomerIsFoundByItsDocumentInAnyCase) {
  db.Exec(std::string("INSERT INTO CLIENTE (CLIENTE_, ") + (GetParam() ? "DNI" : "NIF") +
          ") VALUES (950, 'x-ñandú 7')");
  struct Caso {
    const char* documento;
    int esperado;  // 0: nobody
  } casos[] = {
      {"50000001A", 900}, {"50000001a", 900}, {"50000001A  ", 900}, {" 50000001A", 0},  {"50000001", 0},
      {"50000001AB", 0},  {"50000002b", 901}, {"X-ÑANDÚ 7", 950},   {"x-ñandú 7", 950}, {"x-nandu 7", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.documento);
    if (GetParam()) {
      EXPECT_EQ(cuentas.PorDocumentoSinMayusculasV4(c.documento), c.esperado);
    } else {
      TCliente cliente;
      EXPECT_EQ(cuentas.CargarPorDocumentoV5(cliente, c.documento), c.esperado != 0);
      EXPECT_EQ(cliente.CLIENTE_, c.esperado);
    }
  }
}

// The passwords a recovery case logs in with: the account's own, the first
// and the second recovery's, and one that the owner sets himself.
enum Clave { Propia, Primera, Segunda, Cambiada };
const char* const kNombresClave[] = {"own", "first recovery's", "second recovery's", "set by the owner"};

// A recovery keeps its new password apart, and both log in until the new one
// is first used (it is then the password, and the recovery is over) or a day
// has gone by on the database's clock (the case moves the recovery's moment
// back); a later recovery is pending beside an earlier one (whoever asked for
// it, it voids none that was mailed), the first use of either ends both, and
// a password that the owner sets ends them. On the table's first shape (one
// recovery per customer) a later recovery replaces the earlier one; a
// database made before the recoveries' table has the password replaced at
// once, as it always had.
TEST_P(WebAccounts, ARecoveredPasswordLogsInBesideTheOwnOneUntilItsFirstUseOrForADay) {
  const bool older = GetParam();
  using Claves = std::map<Clave, std::string>;
  using Paso = std::function<void(TestDb&, TCuentasWeb&, Claves&)>;
  const Paso nada = [](TestDb&, TCuentasWeb&, Claves&) {};
  auto entrarCon = [](Clave clave) -> Paso {
    return [clave](TestDb&, TCuentasWeb& c, Claves& k) { EXPECT_EQ(c.Entrar("marta@example.com", k[clave]), 900); };
  };
  auto atrasar = [](const char* intervalo) -> Paso {
    return [intervalo](TestDb& db, TCuentasWeb&, Claves&) {
      db.Exec(std::string("UPDATE RECUPERACIONES_WEB SET PEDIDA=DATEADD(") + intervalo + " TO PEDIDA)");
    };
  };
  const Paso otra = [](TestDb&, TCuentasWeb& c, Claves& k) { k[Segunda] = c.Recuperar(900); };
  const Paso otraUsada = [&](TestDb& db, TCuentasWeb& c, Claves& k) {
    otra(db, c, k);
    entrarCon(Segunda)(db, c, k);
  };
  const Paso cambiada = [](TestDb&, TCuentasWeb& c, Claves& k) { c.FijarClave(900, k[Cambiada]); };
  struct Caso {
    const char* nombre;
    const char* antes;  // the database as made before a script: "" none, "table", "several"
    Paso despues;       // after the first recovery
    std::vector<std::pair<Clave, int>> entradas;
    int pendientes;  // recoveries left in the table
  } casos[] = {
      {"pending", "", nada, {{Propia, 900}, {Primera, 900}, {Segunda, 0}}, 1},
      {"the own one used", "", entrarCon(Propia), {{Propia, 900}, {Primera, 900}}, 1},
      {"the new one used", "", entrarCon(Primera), {{Propia, 0}, {Primera, 900}}, 0},
      {"a day less a minute later", "", atrasar("-1439 MINUTE"), {{Propia, 900}, {Primera, 900}}, 1},
      {"a day later", "", atrasar("-1 DAY"), {{Propia, 900}, {Primera, 0}}, 1},
      {"a second recovery", "", otra, {{Propia, 900}, {Primera, 900}, {Segunda, 900}}, 2},
      {"the second one used", "", otraUsada, {{Propia, 0}, {Primera, 0}, {Segunda, 900}}, 0},
      {"a password set by the owner", "", cambiada, {{Propia, 0}, {Primera, 0}, {Cambiada, 900}}, 0},
      {"a second recovery, one per customer", "several", otra, {{Propia, 900}, {Primera, 0}, {Segunda, 900}}, 1},
      {"no recoveries' table", "table", nada, {{Propia, 0}, {Primera, 900}}, -1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TestDb base{older ? schema::Kind::HotelV4 : schema::Kind::Hotel};
    if (std::string(c.antes) == "table") Ejecutar(base, {"DROP TABLE RECUPERACIONES_WEB"});
    if (std::string(c.antes) == "several") {
      Ejecutar(base, {"ALTER TABLE RECUPERACIONES_WEB DROP CONSTRAINT PK_RECUPERACIONES_WEB"});
      Ejecutar(base, {"ALTER TABLE RECUPERACIONES_WEB ADD CONSTRAINT PK_RECUPERACIONES_WEB PRIMARY KEY (CLIENTE_)"});
    }
    Claves claves{{Propia, "marta2026"}, {Cambiada, "puesta-2026"}};
    {
      base.tr.StartTransaction();
      TCuentasWeb cuentas(base.db, base.tr, older);
      claves[Primera] = cuentas.Recuperar(900);
      c.despues(base, cuentas, claves);
      base.tr.Commit();
    }
    // Each log-in on what the case committed: a password that logs in is not
    // kept as used for the next one.
    for (const auto& [clave, esperado] : c.entradas) {
      SCOPED_TRACE(kNombresClave[clave]);
      base.tr.StartTransaction();
      EXPECT_EQ(TCuentasWeb(base.db, base.tr, older).Entrar("marta@example.com", claves[clave]), esperado);
      base.tr.Rollback();
    }
    if (c.pendientes >= 0) {
      EXPECT_EQ(base.Valor("SELECT COUNT(*) FROM RECUPERACIONES_WEB"), std::to_string(c.pendientes));
    }
  }
}

// Only a salted digest of a recovered password is stored: no column holds the
// password, the salts differ, and the account keeps its own password.
TEST_P(WebAccounts, ARecoveryStoresOnlyASaltedDigestOfItsPassword) {
  const std::string claves[] = {cuentas.Recuperar(900), cuentas.Recuperar(901)};
  db.tr.Commit();
  EXPECT_EQ(db.Valor("SELECT PASSWEB FROM CLIENTE WHERE CLIENTE_=900"), "marta2026");
  EXPECT_EQ(db.Valor("SELECT COUNT(DISTINCT SAL) FROM RECUPERACIONES_WEB"), "2");
  const std::string filas =
      db.Valor("SELECT LIST(CLIENTE_ || ' ' || SAL || ' ' || RESUMEN || ' ' || PEDIDA, ' ') FROM RECUPERACIONES_WEB");
  ASSERT_FALSE(filas.empty());
  for (const std::string& clave : claves) EXPECT_EQ(filas.find(clave), std::string::npos) << filas;
}

// Every look-up of a customer by document number or e-mail reads through an
// index: none reads the whole customer table (a natural scan), whose cost
// grows with the customers stored; a log-in reads the recoveries of the
// e-mail's customers by their key, not every recovery of the day.
TEST_P(WebAccounts, EveryLookUpReadsThroughAnIndex) {
  const bool older = GetParam();
  const std::pair<const char*, std::function<void(TCuentasWeb&)>> consultas[] = {
      {"document in any case",
       [&](TCuentasWeb& c) {
         if (older) {
           c.PorDocumentoSinMayusculasV4("50000001a");
         } else {
           TCliente cliente;
           c.CargarPorDocumentoV5(cliente, "50000001a");
         }
       }},
      {"document as stored", [](TCuentasWeb& c) { c.PorDocumento("50000001A"); }},
      {"e-mail", [](TCuentasWeb& c) { c.PorEmail("marta@example.com"); }},
      {"e-mail's account", [](TCuentasWeb& c) { c.CuentaDeEmail("marta@example.com"); }},
      {"log-in", [](TCuentasWeb& c) { c.Entrar("marta@example.com", "clave"); }},
  };
  for (const auto& [nombre, consulta] : consultas) {
    SCOPED_TRACE(nombre);
    TestDb base{older ? schema::Kind::HotelV4 : schema::Kind::Hotel};
    base.tr.StartTransaction();
    {
      TCuentasWeb propias(base.db, base.tr, older);
      consulta(propias);
    }
    int deClientes = 0;
    for (const std::string& texto : SentenciasPreparadas(base.db, base.tr)) {
      const std::string plan = PlanDe(base.db, texto);
      if (plan.find("CLIENTE") == std::string::npos) continue;
      ++deClientes;
      EXPECT_EQ(plan.find("CLIENTE NATURAL"), std::string::npos) << texto << "\n" << plan;
      if (texto.find("RECUPERACIONES_WEB") != std::string::npos) {
        EXPECT_NE(plan.find("INDEX (PK_RECUPERACIONES_WEB)"), std::string::npos) << texto << "\n" << plan;
      }
    }
    EXPECT_GT(deClientes, 0) << "no statement on CLIENTE was prepared";
  }
}

INSTANTIATE_TEST_SUITE_P(Generations, WebAccounts, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Older" : "BusinessObjects"); });

}  // namespace
