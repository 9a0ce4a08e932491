// The mobile app's customers over HTTPS: the search by name (a pattern that
// is a value, never part of the statement), the sign-up with the first free
// code and its ledger accounts, and the refusals.
#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/callcontext.h"
#include "api/mobile_frame.h"
#include "foundation/codigolibre.h"
#include "foundation/stringsutils.h"
#include "hotel/bloqueoreservas.h"
#include "mobile_test_support.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

using mobile_test::MobileApi;
using mobile_test::Respuesta;
using JSON = nlohmann::ordered_json;

namespace {

// Customers 2, 3 and 5 beside the seeded 1, 900, 901 and 9509 (1 and 9509
// have no surname, 901 "Jon Etxeberria" and 5 no second surname).
void Clientes(TestDb& db) {
  db.ExecCommitted(
      "INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2, TLFMOVIL, EMAIL, TARIFAHOTEL_, DTO_ESTANCIA, "
      "DTO_SUPLEMENTOS, DTO_GASTOS, EXENTOIVA) VALUES (2, 'Sean', 'O''Brien', 'Walsh', '600111222', "
      "'sean@example.com', 'STD', 12.5, NULL, 3, 'S')");
  db.ExecCommitted("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (3, 'ana', 'García', 'pérez')");
  db.ExecCommitted("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (5, 'Pedro', 'Ruiz', NULL)");
}

std::vector<std::string> Codigos(const JSON& clientes) {
  std::vector<std::string> codigos;
  for (const JSON& c : clientes) codigos.push_back(c.at("CLIENTE_").get<std::string>());
  std::sort(codigos.begin(), codigos.end());
  return codigos;
}

// Runs a one-row SELECT on the fixture and returns its columns as texts.
std::vector<std::string> Fila(TestDb& db, const std::string& select) {
  TIBTransaction tr(db.db);
  TIBQuery q(db.db, tr);
  q.SQL.Add(select);
  q.Open();
  std::vector<std::string> fila;
  if (!q.Eof())
    for (int i = 0; i < q.FieldCount(); ++i) fila.push_back(q.Fields(i).AsString());
  q.Close();
  tr.Commit();
  return fila;
}

TEST(MobileClientes, SearchByNamePattern) {
  MobileApi m(schema::Kind::Hotel, Clientes);
  struct Caso {
    const char* nombre;
    std::string patron;
    std::vector<std::string> codigos;
  };
  const Caso casos[] = {
      {"a quote in the name", "o'brien", {"2"}},
      {"a quote that would end the text", "x' OR '1'='1", {}},
      {"lower case finds mixed case", "ANA garc", {"3"}},
      {"anywhere in name and surnames", "walsh", {"2"}},
      {"wildcards still act", "s_an%walsh", {"2"}},
      // Every customer, whatever part of the name is NULL.
      {"empty", "", {"1", "2", "3", "5", "900", "901", "9509"}},
      {"a lone wildcard", "%", {"1", "2", "3", "5", "900", "901", "9509"}},
      {"NULL second surname", "pedro", {"5"}},
      {"NULL second surname, seeded", "etxeberria", {"901"}},
      {"NULL surnames", "viajes", {"1"}},
      {"longer than any name", std::string(300, 'a'), {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = m.Llamar("getClientesJSON/" + SegmentoURL(c.patron));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Codigos(r.valor), c.codigos) << r.valor.dump();
    EXPECT_TRUE(m.LogContiene(0, "Devueltos " + std::to_string(c.codigos.size()) + " clientes."));
  }
  // Every value is text; discounts with the regional decimal separator, NULL as "0".
  const Respuesta r = m.Llamar("getClientesJSON/brien");
  EXPECT_EQ(r.valor, JSON::parse(R"([{"CLIENTE_":"2","NOMBRE":"Sean","APELLIDO1":"O'Brien","APELLIDO2":"Walsh",
      "TLFFIJO":"","TLFMOVIL":"600111222","EMAIL_CLIENTE":"sean@example.com","TARIFA_CLIENTE":"STD",
      "DTO_ESTANCIA_CLIENTE":"12,5","DTO_SUPLEMENTOS_CLIENTE":"0","DTO_GASTOS_CLIENTE":"3","EXENTO_IVA":"S"}])"));
}

TEST(MobileClientes, SignUpTakesTheFirstFreeCode) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    Clientes(db);
    db.ExecCommitted("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('A3', 'LongCtaCon', '12')");
  });
  const std::string kFallo = "Error insertando nuevo cliente: ";
  struct Caso {
    const char* nombre;
    std::string datos;
    int codigo;
    std::string error;  // "*" + prefix: error begins with it
  };
  const Caso casos[] = {
      {"first gap", R"({"NOMBRE":"Laura","APE1":"Gómez","APE2":"Ruiz","EMAIL":"laura@example.com"})", 4, ""},
      {"next gap, no second surname", R"({"NOMBRE":"Iker","APE1":"Sanz"})", 6, ""},
      // A required key missing fails after the code was chosen: the code comes back, nothing is stored.
      {"required key missing", "{}", 7, "*" + kFallo},
      {"not JSON", "no es JSON", 0, kFallo + "Error al obtener los datos del nuevo cliente."},
      {"JSON but not an object", "[1]", 0, kFallo + "Error al obtener los datos del nuevo cliente."},
      {"nothing sent", "", 0, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const JSON cuerpo = {{"_parameters", {c.datos}}};
    const Respuesta r = m.Enviar("AltaClienteMobile", cuerpo.dump());
    EXPECT_EQ(r.valor, c.codigo);
    if (!c.error.empty() && c.error[0] == '*') {
      EXPECT_EQ(r.error.rfind(c.error.substr(1), 0), 0u) << r.error;
      EXPECT_GT(r.error.size(), c.error.size() - 1);
      EXPECT_TRUE(m.LogContiene(2, r.error));
    } else {
      EXPECT_EQ(r.error, c.error);
      if (!c.error.empty()) {
        EXPECT_TRUE(m.LogContiene(2, c.error));
      }
    }
  }
  EXPECT_EQ(Fila(m.Db(), "SELECT NOMBRE, NOMBREPILA, APELLIDO1, APELLIDO2, EMAIL, CTACONTABLE, CTACONANTICIPOS "
                         "FROM CLIENTE WHERE CLIENTE_=4"),
            (std::vector<std::string>{"Laura Gómez Ruiz", "Laura", "Gómez", "Ruiz", "laura@example.com", "430000000004",
                                      "438000000004"}));
  EXPECT_EQ(Fila(m.Db(), "SELECT NOMBRE, CTACONTABLE FROM CLIENTE WHERE CLIENTE_=6"),
            (std::vector<std::string>{"Iker Sanz", "430000000006"}));
  EXPECT_EQ(Fila(m.Db(), "SELECT COUNT(*) FROM CLIENTE WHERE CLIENTE_ > 6 AND CLIENTE_ < 900"),
            std::vector<std::string>{"0"});
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Registrado cliente 4."));
  EXPECT_TRUE(m.LogContiene(0, "Corvana Mobile. Registrado cliente 6."));
  EXPECT_FALSE(m.LogContiene(0, "Corvana Mobile. Registrado cliente 7."));
}

TEST(MobileClientes, FirstCustomerOfAnEmptyTableGetsCodeOne) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    db.ExecCommitted("DELETE FROM A3INNUVA_CLIENTE");
    db.ExecCommitted("DELETE FROM CLIENTE");
  });
  const Respuesta r = m.Enviar("AltaClienteMobile", R"({"_parameters":["{\"NOMBRE\":\"Eva\",\"APE1\":\"Mar\"}"]})");
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.valor, 1);
  EXPECT_EQ(Fila(m.Db(), "SELECT CTACONTABLE, CTACONANTICIPOS FROM CLIENTE WHERE CLIENTE_=1"),
            (std::vector<std::string>{"4300000001", "4380000001"}));
}

// A sign-up waits for another save that holds the booking write lock and then
// numbers after what that save committed, instead of failing on its code.
TEST(MobileClientes, SignUpWaitsForTheBookingWriteLock) {
  MobileApi m(schema::Kind::Hotel, Clientes);
  TIBTransaction otra(m.Db().db);
  for (const char* p : {"read_committed", "rec_version", "nowait"}) otra.Params.Add(p);
  TIBSQL sql(m.Db().db, otra);
  BloquearReserva(sql, {}, 1);
  ExecSQL(sql, {"INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (4, 'Otro', 'Cliente', 'Web')"});
  auto alta = std::async(std::launch::async, [&] {
    return m.Enviar("AltaClienteMobile", R"({"_parameters":["{\"NOMBRE\":\"Eva\",\"APE1\":\"Mar\"}"]})");
  });
  EXPECT_EQ(alta.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
  otra.Commit();
  const Respuesta r = alta.get();
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.valor, 6);
}

// A writer that does not take the booking write lock (the web) holds codes
// it has written and not committed: the sign-up passes over them, up to the
// bound; past it the sign-up fails with its error and stores nothing.
TEST(MobileClientes, SignUpPassesOverCodesAnotherWriterHolds) {
  MobileApi m(schema::Kind::Hotel, [](TestDb& db) {
    Clientes(db);
    db.ExecCommitted("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('A3', 'LongCtaCon', '12')");
  });
  struct Caso {
    const char* nombre;
    std::vector<int32_t> retenidos;  // 5 is stored: the walk goes 4, 6, 7 ...
    int codigo;                      // 0: refused
  } casos[] = {
      {"the first free code held", {4}, 6},
      {"every code it may try held", {}, 0},
  };
  for (int32_t c = 4; c <= 5 + kIntentosCodigoLibre; ++c)
    if (c != 5) casos[1].retenidos.push_back(c);
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TIBTransaction otra(m.Db().db);
    otra.Params = {"read_committed", "rec_version", "nowait"};
    TIBSQL sql(m.Db().db, otra);
    otra.StartTransaction();
    for (int32_t k : c.retenidos)
      ExecSQL(sql, {"INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (:C, 'Otra llamada')"}, {{"C", k}});
    const Respuesta r = m.Enviar("AltaClienteMobile", R"({"_parameters":["{\"NOMBRE\":\"Eva\",\"APE1\":\"Mar\"}"]})");
    otra.Rollback();
    if (c.codigo == 0) {
      EXPECT_EQ(r.error.rfind("Error insertando nuevo cliente: ", 0), 0u) << r.error;
      EXPECT_EQ(Fila(m.Db(), "SELECT COUNT(*) FROM CLIENTE WHERE NOMBRE STARTING WITH 'Eva'"),
                std::vector<std::string>{"0"});
    } else {
      EXPECT_EQ(r.error, "");
      EXPECT_EQ(r.valor, c.codigo);
      EXPECT_EQ(Fila(m.Db(), "SELECT NOMBRE, CTACONTABLE FROM CLIENTE WHERE CLIENTE_=" + std::to_string(c.codigo)),
                (std::vector<std::string>{"Eva Mar", "430000000006"}));
      m.Db().ExecCommitted("DELETE FROM CLIENTE WHERE CLIENTE_=" + std::to_string(c.codigo));
    }
  }
}

// A stale session fails each method through its own handler, text in `error`.
TEST(MobileClientes, StaleSession) {
  MobileApi m(schema::Kind::Hotel, Clientes);
  m.Db().ExecCommitted("UPDATE USR SET PASS='nueva' WHERE LOGIN='admin'");
  const std::string exp = mobile::kSesionExpirada;
  Respuesta r = m.Llamar("getClientesJSON/brien");
  EXPECT_EQ(r.valor, JSON::array());
  EXPECT_EQ(r.error, "Error obteniendo clientes: " + exp);
  EXPECT_TRUE(m.LogContiene(2, "Error obteniendo clientes: " + exp));
  r = m.Enviar("AltaClienteMobile", R"({"_parameters":["{\"NOMBRE\":\"Eva\",\"APE1\":\"Mar\"}"]})");
  EXPECT_EQ(r.valor, 0);
  EXPECT_EQ(r.error, "Error insertando nuevo cliente: " + exp);
  EXPECT_TRUE(m.LogContiene(2, "Error insertando nuevo cliente: " + exp));
  EXPECT_EQ(Fila(m.Db(), "SELECT COUNT(*) FROM CLIENTE WHERE NOMBRE='Eva Mar'"), std::vector<std::string>{"0"});
}

// A seller whose profile grants nothing is refused: the customer list
// answers the refusal alone, the sign-up after its failure text; nobody is
// stored.
TEST(MobileClientes, RefusalTexts) {
  MobileApi m(schema::Kind::Hotel, mobile_test::VendedorSinPermisos, "sinperm", "sinperm");
  Respuesta r = m.Llamar("getClientesJSON/Ana");
  EXPECT_EQ(r.valor, JSON::array());
  EXPECT_EQ(r.error, "No tiene permiso para consultar los clientes.");
  r = m.Enviar("AltaClienteMobile", R"({"_parameters":["{\"NOMBRE\":\"Eva\",\"APE1\":\"Mar\"}"]})");
  EXPECT_EQ(r.valor, 0);
  EXPECT_EQ(r.error, "Error insertando nuevo cliente: No tiene permiso para guardar nuevos clientes.");
  EXPECT_EQ(Fila(m.Db(), "SELECT COUNT(*) FROM CLIENTE WHERE NOMBRE='Eva Mar'"), std::vector<std::string>{"0"});
}

}  // namespace
