// Users and the log-in check, sellers, profiles, departments, routes and
// commission-table lines, against real embedded databases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/tablacomision.h"
#include "foundation/departamento.h"
#include "foundation/geografia.h"
#include "foundation/lineatablacomision.h"
#include "foundation/perfil.h"
#include "foundation/usuario.h"
#include "foundation/vendedor.h"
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

const char* kSellerAna =
    "INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PIN, USRTAGID, PERFIL_) "
    "VALUES ('A1', 'Ana', 'ana', 'q', '9876', 'CARD-ANA', 'RECEP')";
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
     "Admin", "p", "", false, "", 0, "Admin", "", "", "", 0},
    {"UsrRowWinsOverSeller",
     {"INSERT INTO USR (LOGIN, PASS) VALUES ('juan', 'p')",
      "INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('J1', 'Juan', 'juan', 'p', 'RECEP')"},
     "juan", "p", "", false, "", 0, "juan", "", "", "", 0},
    {"SellerWithPassword", {kSellerAna, kDefaultsAna}, "ana", "q", "", false, "", 1, "ana", "A1", "RECEP", "CARD-ANA", 3},
    // A refused seller still reads the defaults of its login.
    {"SellerWrongPassword", {kSellerAna, kDefaultsAna}, "ana", "x", "", false, "", 0, "ana", "", "", "", 3},
    {"SellerOtherCase", {kSellerAna, kDefaultsAna}, "ANA", "q", "", false, "", 0, "ANA", "", "", "", 0},
    {"SellerWithPin", {kSellerAna}, "ana", "", "9876", true, "", 1, "ana", "A1", "RECEP", "CARD-ANA", 0},
    {"SellerWrongPin", {kSellerAna}, "ana", "q", "0000", true, "", 0, "ana", "", "", "", 0},
    // The password does not stand in for the PIN.
    {"PasswordIsNoPin", {kSellerAna}, "ana", "q", "q", true, "", 0, "ana", "", "", "", 0},
    {"SellerByTagWithoutPassword", {kSellerAna}, "", "", "", false, "CARD-ANA", 1, "ana", "A1", "RECEP", "CARD-ANA", 0},
    {"UnknownTag", {kSellerAna}, "", "", "", false, "NO-SUCH-CARD", 0, "", "", "", "", 0},
    {"SeededSeller", {}, "recepcion", "recepcion", "", false, "", 1, "recepcion", "0001", "RECEP", "TAG0001", 1},
};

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
    // Every right in every module, whoever logged in.
    for (int m = 0; m < TUsuario::NumModulos; ++m)
      for (int32_t d : {u->DerechoConsultar, u->DerechoAlta, u->DerechoModificar, u->DerechoEliminar})
        ASSERT_TRUE(u->TienePermiso(m, d)) << m << "/" << d;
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

// ---------------------------------------------------------------- sellers

class FoundationVendedor : public ::testing::Test {
 protected:
  // A seller with every field set.
  static void Fill(TVendedor& v) {
    v.SetVendedor("V9");
    v.SetNombre("Luis");
    v.SetComision(2.5);
    v.SetLogin("luis");
    v.SetPass("secreto");
    v.SetPin("4321");
    v.SetImagen("/img/luis.png");
    v.SetCosteMO(10.25);
    v.SetCosteMO2(11);
    v.SetTarifaMO1(12);
    v.SetTarifaMO2(13);
    v.Categoria = "Senior";
    v.Nif = "12345678Z";
    v.NombreCompleto = "Luis P\xC3\xA9rez";
    v.Direccion = "Calle 1";
    v.Poblacion = "Bilbao";
    v.ProvinciaTexto = "Bizkaia";
    v.CPostal = "48001";
    v.PaisTexto = "Espa\xC3\xB1" "a";
    v.TlfFijo = "944000000";
    v.TlfMovil = "600000000";
    v.Email = "luis@example.com";
    v.Puesto = "Recepci\xC3\xB3n";
    v.GoogleCalendarId = "cal-1";
    v.AvisoAcciones = true;
    v.AvisoAntelacionMin = 30;
    v.EmailCC = "copia@example.com";
    v.CtaContable = "4650001";
    v.Repartidor = true;
    v.FechaAlta = EncodeDateTime(2024, 3, 5, 14, 30, 15);
    v.FechaBaja = EncodeDate(2024, 12, 31);
    v.GetPerfil().SetCodigo("RECEP");
    v.GetDepartamento().SetCodigo("REC");
    v.GetProvincia().SetCodigo(48);
    v.GetPais().SetCodigo(724);
    v.GetTablaComision().SetCodigo(7);
    v.SetUsrTagId("TAG-LUIS");
    v.GetValoresDefecto().SERIE_ = 1;
  }
  TestDb t;
};

TEST_F(FoundationVendedor, StoreAndLoadKeepEveryFieldAndDates) {
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  Fill(v);
  EXPECT_EQ(v.Insertar(*s), 1);
  EXPECT_EQ(v.GetNuevo(), 0);

  TVendedor l;
  l.SetVendedor("V9");
  ASSERT_EQ(l.Consultar(*q), 1);
  EXPECT_EQ(l.GetNombre(), "Luis");
  EXPECT_DOUBLE_EQ(l.GetComision(), 2.5);
  EXPECT_EQ(l.GetLogin(), "luis");
  EXPECT_EQ(l.GetPass(), "secreto");
  EXPECT_EQ(l.GetPin(), "4321");
  EXPECT_EQ(l.GetImagen(), "/img/luis.png");
  EXPECT_DOUBLE_EQ(l.GetCosteMO(), 10.25);
  EXPECT_DOUBLE_EQ(l.GetTarifaMO2(), 13);
  EXPECT_EQ(l.NombreCompleto, "Luis P\xC3\xA9rez");
  EXPECT_EQ(l.ProvinciaTexto, "Bizkaia");
  EXPECT_EQ(l.Puesto, "Recepci\xC3\xB3n");
  EXPECT_EQ(l.GoogleCalendarId, "cal-1");
  EXPECT_TRUE(l.AvisoAcciones);
  EXPECT_EQ(l.AvisoAntelacionMin, 30);
  EXPECT_EQ(l.EmailCC, "copia@example.com");
  EXPECT_EQ(l.CtaContable, "4650001");
  EXPECT_TRUE(l.Repartidor);
  // Dates are stored as date values: the registration moment keeps its time.
  EXPECT_DOUBLE_EQ(l.FechaAlta.Val, EncodeDateTime(2024, 3, 5, 14, 30, 15).Val);
  EXPECT_DOUBLE_EQ(l.FechaBaja.Val, EncodeDate(2024, 12, 31).Val);
  EXPECT_EQ(l.GetPerfil().GetCodigo(), "RECEP");
  EXPECT_EQ(l.GetDepartamento().GetCodigo(), "REC");
  EXPECT_EQ(l.GetProvincia().GetCodigo(), 48);
  EXPECT_EQ(l.GetProvincia().GetPais().GetCodigo(), 724);
  EXPECT_EQ(l.GetTablaComision().GetCodigo(), 7);
  EXPECT_EQ(l.GetUsrTagId(), "TAG-LUIS");
  EXPECT_EQ(l.GetValoresDefecto().SERIE_, 1);
  EXPECT_EQ(l.GetCargado(), 1);
  EXPECT_EQ(l.GetNuevo(), 0);

  // Stored again unchanged, the row keeps its texts (the province object was
  // never looked up, so the text read from the row is written back).
  EXPECT_EQ(l.Actualizar(*s), 1);
  q->SQL.Clear();
  q->SQL.Add("SELECT PROVINCIA, PAIS, FECHAALTA, FECHABAJA, AVISO_ACCIONES, REPARTIDOR FROM VENDEDOR WHERE VENDEDOR_='V9'");
  q->Open();
  EXPECT_EQ(q->FieldByName("PROVINCIA").AsString(), "Bizkaia");
  EXPECT_EQ(q->FieldByName("PAIS").AsString(), "Espa\xC3\xB1" "a");
  EXPECT_DOUBLE_EQ(q->FieldByName("FECHAALTA").AsDateTime().Val, EncodeDateTime(2024, 3, 5, 14, 30, 15).Val);
  EXPECT_EQ(q->FieldByName("AVISO_ACCIONES").AsString(), "S");
  EXPECT_EQ(q->FieldByName("REPARTIDOR").AsInteger(), 1);
}

TEST_F(FoundationVendedor, EmptyCodesZeroAndNoWithdrawalAreNull) {
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  v.SetVendedor("V0");
  v.SetNombre("Nadie");
  ASSERT_EQ(v.Insertar(*s), 1);  // no profile: stored as NULL on insert
  q->SQL.Add(
      "SELECT TABLACOMISION, PROVINCIA_, USRTAGID, FECHABAJA, FECHAALTA, MAGNITUD_, DEPARTAMENTO_, PERFIL_, "
      "AVISO_ACCIONES, REPARTIDOR FROM VENDEDOR WHERE VENDEDOR_='V0'");
  q->Open();
  for (const char* col : {"TABLACOMISION", "PROVINCIA_", "USRTAGID", "FECHABAJA", "MAGNITUD_", "DEPARTAMENTO_", "PERFIL_"})
    EXPECT_TRUE(q->FieldByName(col).IsNull()) << col;
  EXPECT_FALSE(q->FieldByName("FECHAALTA").IsNull());
  EXPECT_EQ(q->FieldByName("AVISO_ACCIONES").AsString(), "N");
  EXPECT_EQ(q->FieldByName("REPARTIDOR").AsInteger(), 0);
}

TEST_F(FoundationVendedor, UpdateWithoutProfileIsRefusedAndWritesNothing) {
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  v.SetVendedor("0001");
  ASSERT_EQ(v.Consultar(*q), 1);
  v.SetNombre("Cambiado");
  v.GetPerfil().SetCodigo("");
  try {
    v.Actualizar(*s);
    FAIL() << "expected the profile error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Debe seleccionar un perfil");
  }
  TVendedor l;
  l.SetVendedor("0001");
  ASSERT_EQ(l.Consultar(*q), 1);
  EXPECT_NE(l.GetNombre(), "Cambiado");
}

TEST_F(FoundationVendedor, UnknownCodeKeepsTheObject) {
  auto q = t.Query();
  TVendedor v;
  v.SetVendedor("ZZ");
  v.SetNombre("previo");
  v.GetValoresDefecto().SERIE_ = 5;
  EXPECT_EQ(v.Consultar(*q), 0);
  EXPECT_EQ(v.GetNombre(), "previo");
  EXPECT_EQ(v.GetValoresDefecto().SERIE_, 5);
  EXPECT_EQ(v.GetNuevo(), 1);
}

TEST_F(FoundationVendedor, LoadedSellerHoldsOnlyTheCodesOfItsProvinceAndCountry) {
  t.Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PROVINCIA, PAIS, PROVINCIA_, PAIS_, PERFIL_) "
         "VALUES ('PT1', 'Ana', 'ana', 'x', 'Lisboa', 'Portugal', 11, 620, 'RECEP')");
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  v.SetVendedor("PT1");
  ASSERT_EQ(v.Consultar(*q), 1);
  EXPECT_EQ(v.GetProvincia().GetCodigo(), 11);
  EXPECT_EQ(v.GetPais().GetCodigo(), 620);
  EXPECT_EQ(v.GetProvincia().GetNombre(), "");
  EXPECT_EQ(v.GetPais().GetNombre(), "");

  // Stored again, the row keeps its own country text.
  ASSERT_EQ(v.Actualizar(*s), 1);
  q->SQL.Clear();
  q->SQL.Add("SELECT PROVINCIA, PAIS, PAIS_ FROM VENDEDOR WHERE VENDEDOR_ = 'PT1'");
  q->Open();
  EXPECT_EQ(q->FieldByName("PROVINCIA").AsString(), "Lisboa");
  EXPECT_EQ(q->FieldByName("PAIS").AsString(), "Portugal");
  EXPECT_EQ(q->FieldByName("PAIS_").AsInteger(), 620);
  q->Close();

  // A new seller given no country stores none.
  TVendedor n;
  n.SetVendedor("N1");
  ASSERT_EQ(n.Insertar(*s), 1);
  q->SQL.Clear();
  q->SQL.Add("SELECT PAIS, PAIS_ FROM VENDEDOR WHERE VENDEDOR_ = 'N1'");
  q->Open();
  EXPECT_TRUE(q->FieldByName("PAIS_").IsNull());
  EXPECT_EQ(q->FieldByName("PAIS").AsString(), "");
}

TEST_F(FoundationVendedor, UnitsLoadWithTheirFlags) {
  t.Exec("INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION, SEXAGESIMAL, PORCAJAS) VALUES ('H', 'Horas', 'S', 'N')");
  t.Exec("UPDATE VENDEDOR SET MAGNITUD_ = 'H', MAGNITUD2_ = NULL WHERE VENDEDOR_ = '0001'");
  auto q = t.Query();
  TVendedor v;
  v.SetVendedor("0001");
  ASSERT_EQ(v.Consultar(*q), 1);
  EXPECT_EQ(v.GetMagnitud().GetCodigo(), "H");
  EXPECT_TRUE(v.GetMagnitud().GetSexagesimal());
  EXPECT_FALSE(v.GetMagnitud().GetPorCajas());
  EXPECT_EQ(v.GetMagnitud2().GetCodigo(), "");

  // A plain row without the joined unit flags takes the code and keeps the
  // flags cleared.
  q->SQL.Clear();
  q->SQL.Add("SELECT * FROM VENDEDOR WHERE VENDEDOR_ = '0001'");
  q->Open();
  TVendedor w;
  w.CargarDeDataSet(*q);
  EXPECT_EQ(w.GetMagnitud().GetCodigo(), "H");
  EXPECT_FALSE(w.GetMagnitud().GetSexagesimal());
  EXPECT_EQ(w.GetCargado(), 1);
}

TEST_F(FoundationVendedor, DeleteLeavesDefaultsAndAsignarCopiesLines) {
  auto q = t.Query();
  auto s = t.Sql();
  TVendedor v;
  v.SetVendedor("0001");
  ASSERT_EQ(v.Consultar(*q), 1);
  auto* linea = new TLineaTablaComision();
  linea->SetComision(4);
  linea->GetFamilia().SetCodigo("F1");
  v.GetTablaComision().SetCodigo(2);
  v.GetTablaComision().AnadirLinea(linea);

  TVendedor copia;
  copia.Asignar(v);
  EXPECT_EQ(copia.GetLogin(), "recepcion");
  EXPECT_EQ(copia.GetVendedor(), "0001");
  EXPECT_EQ(&copia.GetPerfil(), &v.GetPerfil());
  EXPECT_EQ(copia.GetValoresDefecto().SERIE_, 1);
  ASSERT_EQ(copia.GetTablaComision().GetNumLineas(), 1);
  EXPECT_NE(copia.GetTablaComision().GetLinea(0), linea);
  EXPECT_EQ(copia.GetTablaComision().GetLinea(0)->GetFamilia().GetCodigo(), "F1");
  EXPECT_EQ(copia.GetTablaComision().GetLinea(0)->GetTabla(), &copia.GetTablaComision());

  EXPECT_EQ(v.Eliminar(*s), 1);
  EXPECT_EQ(v.GetCargado(), 0);
  q->SQL.Clear();
  q->SQL.Add("SELECT COUNT(*) FROM VEND_DEFVAL WHERE VENDEDOR_ = '0001'");
  q->Open();
  EXPECT_EQ(q->Fields(0).AsInteger(), 1);
}

TEST_F(FoundationVendedor, LimpiarResetsFlagsAndDates) {
  TVendedor v;
  Fill(v);
  v.SetNuevo(0);
  v.Limpiar();
  EXPECT_FALSE(v.AvisoAcciones);
  EXPECT_EQ(v.FechaBaja.Val, 0.0);
  EXPECT_GT(v.FechaAlta.Val, EncodeDate(2024, 1, 1).Val);
  EXPECT_EQ(v.GetLogin(), "");
  EXPECT_EQ(v.GetPerfil().GetCodigo(), "");
  EXPECT_EQ(v.GetTablaComision().GetCodigo(), 0);
  EXPECT_EQ(v.GetNuevo(), 1);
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
  d.SetObservaciones("Turno de ma\xC3\xB1" "ana");
  EXPECT_EQ(d.Insertar(*s), 1);
  d.SetDescripcion("Cocina central");
  EXPECT_EQ(d.Actualizar(*s), 1);

  TDepartamento l;
  l.SetCodigo("COC");
  ASSERT_EQ(l.Consultar(*q), 1);
  EXPECT_EQ(l.GetDescripcion(), "Cocina central");
  EXPECT_EQ(l.GetObservaciones(), "Turno de ma\xC3\xB1" "ana");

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

TEST(FoundationLineaComision, StoreForAFamilyOnly) {
  TestDb t;
  auto q = t.Query();
  auto s = t.Sql();
  TTablaComision tabla;
  tabla.SetCodigo(3);
  auto* l = new TLineaTablaComision();
  EXPECT_EQ(l->GetNumLinea(), -1);
  l->GetFamilia().SetCodigo("BEB");
  l->SetComision(1.5);
  tabla.AnadirLinea(l);
  EXPECT_EQ(l->GetNumLinea(), 0);
  EXPECT_EQ(l->Insertar(*s), 1);

  q->SQL.Add("SELECT * FROM COMISIONVENDEDOR WHERE TABLACOMISION_ = 3");
  q->Open();
  ASSERT_EQ(q->RecordCount(), 1);
  EXPECT_EQ(q->FieldByName("NUM_LIN").AsInteger(), 0);
  EXPECT_TRUE(q->FieldByName("ARTICULO_").IsNull());
  EXPECT_TRUE(q->FieldByName("SUBFAMILIA_").IsNull());
  EXPECT_EQ(q->FieldByName("FAMILIA_").AsString(), "BEB");

  // Read back from a row without the names: the names keep their values.
  TLineaTablaComision leida;
  leida.GetArticulo().SetNombre("antes");
  leida.CargarDeDataSet(*q);
  EXPECT_EQ(leida.GetFamilia().GetCodigo(), "BEB");
  EXPECT_DOUBLE_EQ(leida.GetComision(), 1.5);
  EXPECT_EQ(leida.GetArticulo().GetNombre(), "antes");

  // A copy has no table until one adds it, and cannot be stored before.
  TLineaTablaComision copia;
  copia.Copiar(*l);
  EXPECT_EQ(copia.GetNumLinea(), -1);
  EXPECT_EQ(copia.GetTabla(), nullptr);
  EXPECT_THROW(copia.Insertar(*s), EDatabaseError);
}

}  // namespace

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
    if (e.login == "admin" || e.login == "zoe") filas.push_back({e.login, e.nombre, e.phabitaciones, e.preservas, e.pclientes});
  const std::vector<std::vector<std::string>> esperadas = {{"admin", "admin", "15", "15", "15"},
                                                           {"zoe", "zoe", "8", "0", "0"}};
  EXPECT_EQ(filas, esperadas);
}
