// Users and the log-in check, profiles, departments and routes, against real
// embedded databases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/articles/vendedor.h"
#include "foundation/departamento.h"
#include "foundation/geografia.h"
#include "foundation/perfil.h"
#include "foundation/usuario.h"
#include "platform/formats.h"
#include "support/testdb.h"

namespace {

// ---------------------------------------------------------------- log-in

struct LoginCase {
  const char* name;
  std::vector<std::string> setup;  // rows added to the seeded database
  std::string login, pass, pin;
  bool usarPin;
  std::string tag;
  int expected;
  // What the user holds afterwards.
  std::string login_after, vendedor, perfil, tagAfter;
  int serieDefecto;
};

const char* kSellerAna = "INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PIN, USRTAGID, PERFIL_) "
                         "VALUES ('A1', 'Ana', 'ana', 'q', '9876', 'CARD-ANA', 'SINPERM')";
const char* kDefaultsAna = "INSERT INTO VEND_DEFVAL (VENDEDOR_, SERIE_, ALMACEN_) VALUES ('A1', 3, 'ALM1')";

const LoginCase kLoginCases[] = {
    {"AdminWithPassword", {}, "admin", "admin", "", false, "", 1, "admin", "", "ADM", "", 0},
    {"AdminWrongPassword", {}, "admin", "nope", "", false, "", 0, "admin", "", "", "", 0},
    // Log-ins compare with their case: "ADMIN" is neither the USR row nor a seller.
    {"AdminOtherCase", {}, "ADMIN", "admin", "", false, "", 0, "ADMIN", "", "", "", 0},
    // A USR row whose LOGIN is not exactly "admin" refuses, and no seller is tried.
    {"CapitalAdminRowRefused",
     {"INSERT INTO USR (LOGIN, PASS) VALUES ('Admin', 'p')",
      "INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('B1', 'Otro', 'Admin', 'p', 'RECEP')"},
     "Admin",
     "p",
     "",
     false,
     "",
     0,
     "Admin",
     "",
     "",
     "",
     0},
    {"UsrRowWinsOverSeller",
     {"INSERT INTO USR (LOGIN, PASS) VALUES ('juan', 'p')",
      "INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('J1', 'Juan', 'juan', 'p', 'RECEP')"},
     "juan",
     "p",
     "",
     false,
     "",
     0,
     "juan",
     "",
     "",
     "",
     0},
    {"SellerWithPassword",
     {kSellerAna, kDefaultsAna},
     "ana",
     "q",
     "",
     false,
     "",
     1,
     "ana",
     "A1",
     "SINPERM",
     "CARD-ANA",
     3},
    // A refused seller still reads the defaults of its login.
    {"SellerWrongPassword", {kSellerAna, kDefaultsAna}, "ana", "x", "", false, "", 0, "ana", "", "", "", 3},
    {"SellerOtherCase", {kSellerAna, kDefaultsAna}, "ANA", "q", "", false, "", 0, "ANA", "", "", "", 0},
    {"SellerWithPin", {kSellerAna}, "ana", "", "9876", true, "", 1, "ana", "A1", "SINPERM", "CARD-ANA", 0},
    {"SellerWrongPin", {kSellerAna}, "ana", "q", "0000", true, "", 0, "ana", "", "", "", 0},
    // The password does not stand in for the PIN.
    {"PasswordIsNoPin", {kSellerAna}, "ana", "q", "q", true, "", 0, "ana", "", "", "", 0},
    {"SellerByTagWithoutPassword",
     {kSellerAna},
     "",
     "",
     "",
     false,
     "CARD-ANA",
     1,
     "ana",
     "A1",
     "SINPERM",
     "CARD-ANA",
     0},
    {"UnknownTag", {kSellerAna}, "", "", "", false, "NO-SUCH-CARD", 0, "", "", "", "", 0},
    {"SeededSeller", {}, "recepcion", "recepcion", "", false, "", 1, "recepcion", "0001", "RECEP", "TAG0001", 1},
};

// A module's mask for the seeded profiles: the administrator every right;
// the receptionist (RECEP) every right on rooms, their blocks and notes,
// consult, create and modify on bookings and what they are made of and on
// customers; SINPERM none; none on any other module.
int32_t MascaraSembrada(const std::string& perfil, int modulo) {
  if (perfil == "ADM") return 15;
  if (perfil != "RECEP") return 0;
  switch (modulo) {
    case TUsuario::ModuloHabitaciones:
    case TUsuario::ModuloBloqueosHabitacion:
    case TUsuario::ModuloNotasHabitacion: return 15;
    case TUsuario::ModuloReservas:
    case TUsuario::ModuloRegimenes:
    case TUsuario::ModuloEstadosReserva:
    case TUsuario::ModuloTarifas:
    case TUsuario::ModuloConceptosCartera:
    case TUsuario::ModuloClientes: return 14;
    default: return 0;
  }
}

class FoundationLogin : public ::testing::TestWithParam<LoginCase> {};

TEST_P(FoundationLogin, ValidarLogin) {
  const LoginCase& c = GetParam();
  TestDb t;
  for (const auto& s : c.setup) t.Exec(s);
  auto q = t.Query();

  for (bool asSeller : {false, true}) {
    SCOPED_TRACE(asSeller ? "TVendedor" : "TUsuario");
    std::unique_ptr<TUsuario> u = asSeller ? std::make_unique<TVendedor>() : std::make_unique<TUsuario>();
    u->SetLogin(c.login);
    u->SetPass(c.pass);
    u->SetPin(c.pin);
    EXPECT_EQ(u->ValidarLogin(*q, c.usarPin, c.tag), c.expected);
    EXPECT_EQ(u->GetLogin(), c.login_after);
    EXPECT_EQ(u->GetVendedor(), c.vendedor);
    EXPECT_EQ(u->GetPerfil().GetCodigo(), c.perfil);
    EXPECT_EQ(u->GetUsrTagId(), c.tagAfter);
    EXPECT_EQ(u->GetValoresDefecto().SERIE_, c.serieDefecto);
    if (c.expected < 1) {
      // A refused log-in keeps what the caller set.
      EXPECT_EQ(u->GetPass(), c.pass);
    }
    // The administrator holds every right in every module; a seller those of
    // its profile; a refused log-in none.
    for (int m = 0; m < TUsuario::NumModulos; ++m)
      ASSERT_EQ(u->PermisosModulo[size_t(m)], c.expected > 0 ? MascaraSembrada(c.perfil, m) : 0) << m;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, FoundationLogin, ::testing::ValuesIn(kLoginCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FoundationUsuario, AdminRowMatchesWithoutCaseAndBindsTheTag) {
  TestDb t;
  t.Exec("UPDATE USR SET LOGIN = 'ADMIN' WHERE LOGIN = 'admin'");
  auto q = t.Query();
  auto s = t.Sql();
  TUsuario u;
  ASSERT_EQ(u.Consultar(*q), 1);
  EXPECT_EQ(u.GetPass(), "admin");
  EXPECT_EQ(u.GetLogin(), "");  // only the password and tag are read

  // A password with a quote is bound, not spliced into the statement.
  u.SetPass("n'ew");
  EXPECT_EQ(u.Actualizar(*s), 1);
  q->SQL.Clear();
  q->SQL.Add("SELECT PASS, USRTAGID FROM USR WHERE LOGIN = 'ADMIN'");
  q->Open();
  EXPECT_EQ(q->FieldByName("PASS").AsString(), "n'ew");
  EXPECT_TRUE(q->FieldByName("USRTAGID").IsNull());
  q->Close();

  u.SetUsrTagId("TAG-ADM");
  EXPECT_EQ(u.Actualizar(*s), 1);
  TUsuario leido;
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetUsrTagId(), "TAG-ADM");
}

TEST(FoundationUsuario, AsignarSharesTheProfileAndCopiesDefaults) {
  auto origen = std::make_unique<TUsuario>();
  origen->SetLogin("ana");
  origen->SetPass("q");
  origen->SetVendedor("A1");
  origen->GetPerfil().SetCodigo("RECEP");
  origen->GetValoresDefecto().SERIE_ = 3;
  origen->GetValoresDefecto().ALMACEN_ = "ALM1";
  origen->PermisosModulo[TUsuario::ModuloReservas] = 8;

  TUsuario destino;
  destino.Asignar(*origen);
  EXPECT_EQ(destino.GetLogin(), "ana");
  EXPECT_EQ(destino.GetVendedor(), "A1");
  EXPECT_EQ(&destino.GetPerfil(), &origen->GetPerfil());
  EXPECT_EQ(destino.GetValoresDefecto().SERIE_, 3);
  EXPECT_EQ(destino.GetValoresDefecto().ALMACEN_, "ALM1");
  EXPECT_EQ(destino.PermisosModulo[TUsuario::ModuloReservas], 15);  // masks are not copied

  origen->GetPerfil().SetCodigo("OTRO");
  EXPECT_EQ(destino.GetPerfil().GetCodigo(), "OTRO");
  // The profile outlives the user that created it.
  origen.reset();
  EXPECT_EQ(destino.GetPerfil().GetCodigo(), "OTRO");
}

TEST(FoundationUsuario, DefaultsWithNullsAndBlankWarehouse) {
  TestDb t;
  t.Exec(kSellerAna);
  auto q = t.Query();
  auto s = t.Sql();

  TVendedor v;
  v.SetVendedor("A1");
  v.GetValoresDefecto().SERIE_ = 0;
  v.GetValoresDefecto().ALMACEN_ = "  ";
  v.GuardarValoresDefecto(*s);
  q->SQL.Add("SELECT SERIE_, ALMACEN_ FROM VEND_DEFVAL WHERE VENDEDOR_ = 'A1'");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_TRUE(q->FieldByName("SERIE_").IsNull());
  EXPECT_TRUE(q->FieldByName("ALMACEN_").IsNull());
  q->Close();

  TUsuario u;
  u.SetLogin("ana");
  u.GetValoresDefecto().SERIE_ = 9;
  EXPECT_EQ(u.CargarValoresDefecto(*q), 1);
  EXPECT_EQ(u.GetValoresDefecto().SERIE_, 0);
  EXPECT_EQ(u.GetValoresDefecto().ALMACEN_, "");

  // Storing again updates the one row.
  v.GetValoresDefecto().SERIE_ = 4;
  v.GetValoresDefecto().ALMACEN_ = "A2";
  v.GuardarValoresDefecto(*s);
  EXPECT_EQ(u.CargarValoresDefecto(*q), 1);
  EXPECT_EQ(u.GetValoresDefecto().SERIE_, 4);
  EXPECT_EQ(u.GetValoresDefecto().ALMACEN_, "A2");
}

// ---------------------------------------------------------------- profiles

class FoundationPerfil : public ::testing::Test {
 protected:
  int Valor(const std::string& perfil, const std::string& permiso) {
    auto q = t.Query();
    q->SQL.Add("SELECT VALOR FROM PERF_PERM WHERE PERFIL_ = :P AND PERMISO_ = :M");
    q->ParamByName("P").SetString(perfil);
    q->ParamByName("M").SetString(permiso);
    q->Open();
    return q->IsEmpty() ? -1 : q->Fields(0).AsInteger();
  }
  static void Add(TPerfil& p, const std::string& code, int valor) {
    auto perm = std::make_unique<TPermiso>();
    perm->SetCodigo(code);
    perm->SetValor(valor);
    p.GetPermisos().Add(std::move(perm));
  }
  TestDb t;
};

TEST_F(FoundationPerfil, StoreWithPermissionsCreatesMissingCodes) {
  t.Exec("INSERT INTO PERMISO (PERMISO_, NOMBRE) VALUES ('RESERVAS', 'Reservas')");
  auto q = t.Query();
  auto s = t.Sql();
  TPerfil p;
  p.SetCodigo("GEST");
  p.SetNombre("Gestor");
  Add(p, "RESERVAS", 15);
  Add(p, "NUEVO_PERM", 8);
  EXPECT_EQ(p.Insertar(*s), 1);
  EXPECT_EQ(Valor("GEST", "RESERVAS"), 15);
  EXPECT_EQ(Valor("GEST", "NUEVO_PERM"), 8);

  TPermiso creado;
  creado.SetCodigo("NUEVO_PERM");
  ASSERT_EQ(creado.Consultar(*q), 1);
  EXPECT_EQ(creado.GetNombre(), "NUEVO_PERM");

  // Stored again with another value: one row, the last value.
  p.GetPermisos().GetElemento(0)->SetValor(9);
  p.SetNombre("Gestor 2");
  EXPECT_EQ(p.Actualizar(*s), 1);
  EXPECT_EQ(Valor("GEST", "RESERVAS"), 9);
  q->SQL.Clear();
  q->SQL.Add("SELECT COUNT(*) FROM PERF_PERM WHERE PERFIL_ = 'GEST'");
  q->Open();
  EXPECT_EQ(q->Fields(0).AsInteger(), 2);
  q->Close();

  TPerfil l;
  l.SetCodigo("GEST");
  ASSERT_EQ(l.Consultar(*q), 1);
  EXPECT_EQ(l.GetNombre(), "Gestor 2");
  EXPECT_EQ(l.GetPermisos().GetNumElementos(), 0);  // permissions are not loaded
  EXPECT_EQ(l.GetCargado(), 1);

  // Deleting the profile keeps its permission rows.
  EXPECT_EQ(l.Eliminar(*s), 1);
  EXPECT_EQ(Valor("GEST", "RESERVAS"), 9);
  EXPECT_EQ(l.Consultar(*q), 0);
}

TEST_F(FoundationPerfil, EmptyListStoresOnlyTheProfile) {
  auto s = t.Sql();
  TPerfil p;
  p.SetCodigo("VACIO");
  EXPECT_EQ(p.Insertar(*s), 1);
  EXPECT_EQ(p.GuardarPermisos(*s), 0);
  EXPECT_EQ(p.GetNuevo(), 0);
  EXPECT_EQ(p.GetCargado(), 0);
}

// ---------------------------------------------------------------- departments, routes, commission lines

TEST(FoundationDepartamento, RoundTripAndUnknownCode) {
  TestDb t;
  auto q = t.Query();
  auto s = t.Sql();
  TDepartamento d;
  d.SetCodigo("COC");
  d.SetDescripcion("Cocina");
  d.SetObservaciones("Turno de ma\xC3\xB1"
                     "ana");
  EXPECT_EQ(d.Insertar(*s), 1);
  d.SetDescripcion("Cocina central");
  EXPECT_EQ(d.Actualizar(*s), 1);

  TDepartamento l;
  l.SetCodigo("COC");
  ASSERT_EQ(l.Consultar(*q), 1);
  EXPECT_EQ(l.GetDescripcion(), "Cocina central");
  EXPECT_EQ(l.GetObservaciones(), "Turno de ma\xC3\xB1"
                                  "ana");

  TDepartamento x;
  x.SetCodigo("NOPE");
  x.SetDescripcion("previa");
  EXPECT_EQ(x.Consultar(*q), 0);
  EXPECT_EQ(x.GetDescripcion(), "previa");

  EXPECT_EQ(l.Eliminar(*s), 1);
  EXPECT_EQ(l.Consultar(*q), 0);
}

TEST(FoundationRuta, RoundTripAndNarrowRow) {
  TestDb t;
  auto q = t.Query();
  auto s = t.Sql();
  TRuta r;
  r.SetCodigo("NORTE");
  r.SetDescripcion("Ruta norte");
  EXPECT_EQ(r.Insertar(*s), 1);
  TRuta l;
  l.SetCodigo("NORTE");
  ASSERT_EQ(l.Consultar(*q), 1);
  EXPECT_EQ(l.GetDescripcion(), "Ruta norte");

  q->SQL.Clear();
  q->SQL.Add("SELECT 'SUR' AS RUTA_ FROM RDB$DATABASE");
  q->Open();
  l.CargarDeDataSet(*q);
  EXPECT_EQ(l.GetCodigo(), "SUR");
  EXPECT_EQ(l.GetDescripcion(), "Ruta norte");
}

}  // namespace

// A seller's module masks are the rooms, bookings and customers rights its
// profile gives (what the staff list reports for it), each on the modules it
// stands for; a module none of them stands for gets no right.
TEST(FoundationUsuario, ASellersMasksAreItsProfilesRights) {
  TestDb t;
  for (const char* permiso : {"HABITACION", "RES_HOTEL", "CLIENTE"})
    t.Exec(std::string("UPDATE OR INSERT INTO PERMISO (PERMISO_) VALUES ('") + permiso + "') MATCHING (PERMISO_)");
  t.Exec("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('MIX', 'Mixto')");
  t.Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('MIX', 'HABITACION', 8)");
  t.Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('MIX', 'RES_HOTEL', 6)");
  t.Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('MIX', 'CLIENTE', 15)");
  t.Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('M1', 'Mar', 'mar', 'p', 'MIX')");
  auto q = t.Query();
  TUsuario u;
  u.SetLogin("mar");
  u.SetPass("p");
  ASSERT_EQ(u.ValidarLogin(*q), 1);
  struct Caso {
    int modulo;
    int32_t mascara;
  };
  const Caso casos[] = {
      {TUsuario::ModuloHabitaciones, 8},    {TUsuario::ModuloBloqueosHabitacion, 8},
      {TUsuario::ModuloNotasHabitacion, 8}, {TUsuario::ModuloReservas, 6},
      {TUsuario::ModuloRegimenes, 6},       {TUsuario::ModuloEstadosReserva, 6},
      {TUsuario::ModuloTarifas, 6},         {TUsuario::ModuloConceptosCartera, 6},
      {TUsuario::ModuloClientes, 15},       {0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modulo);
    EXPECT_EQ(u.PermisosModulo[size_t(c.modulo)], c.mascara);
  }
  for (const TEmpleadoPermisos& e : EmpleadosConPermisos(*q))
    if (e.login == "mar") {
      EXPECT_EQ(e.phabitaciones + "/" + e.preservas + "/" + e.pclientes, "8/6/15");
    }
}

// Who may log in, with the rooms, bookings and customers masks: 15 for the
// administrators, the profile's values (0 where it has none) for the sellers,
// by name.
TEST(FoundationUsuario, EmployeesWithTheirRights) {
  TestDb t;
  t.Exec("UPDATE OR INSERT INTO PERMISO (PERMISO_) VALUES ('HABITACION') MATCHING (PERMISO_)");
  t.Exec("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('PHAB', 'Pisos')");
  t.Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('PHAB', 'HABITACION', 8)");
  t.Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('Z1', 'zoe', 'zoe', 'p', 'PHAB')");
  auto q = t.Query();
  std::vector<std::vector<std::string>> filas;
  for (const TEmpleadoPermisos& e : EmpleadosConPermisos(*q))
    if (e.login == "admin" || e.login == "zoe")
      filas.push_back({e.login, e.nombre, e.phabitaciones, e.preservas, e.pclientes});
  const std::vector<std::vector<std::string>> esperadas = {{"admin", "admin", "15", "15", "15"},
                                                           {"zoe", "zoe", "8", "0", "0"}};
  EXPECT_EQ(filas, esperadas);
}
