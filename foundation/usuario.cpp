#include "foundation/usuario.h"

#include "foundation/perfil.h"
#include "platform/db/ibx.h"

TUsuario::TUsuario() : Perfil(std::make_shared<TPerfil>()) {
  PermisosModulo.fill(15);
}

TUsuario::~TUsuario() = default;

void TUsuario::Limpiar() {
  DerechoConsultar = 8;
  DerechoAlta = 4;
  DerechoModificar = 2;
  DerechoEliminar = 1;
  Perfil->Limpiar();
  ValoresDefecto.Limpiar();
  UsrTagId.clear();
}

void TUsuario::CargarDeDataSet(TDataSet& ds) {
  Login = ds.FieldByName("LOGIN").AsString();
  Pass = ds.FieldByName("PASS").AsString();
  Pin = ds.FieldByName("PIN").AsString();
  ReadIfPresent(ds, "USRTAGID", UsrTagId);
  ReadIfPresent(ds, "VENDEDOR_", Vendedor);
  Perfil->Limpiar();
  try {
    TField& f = ds.FieldByName("PERFIL_");
    if (!f.IsNull()) Perfil->SetCodigo(f.AsString());
  } catch (const Exception&) {
    // A row without a profile leaves the profile cleared.
  }
}

int TUsuario::Insertar(TIBSQL&) { return 0; }
int TUsuario::Eliminar(TIBSQL&) { return 0; }

int TUsuario::Consultar(TIBQuery& query) {
  query.Close();
  query.SQL.Clear();
  query.SQL.Add("SELECT * FROM USR WHERE UPPER(login) = UPPER('admin')");
  if (!query.Prepared()) query.Prepare();
  query.Open();
  int n = query.RecordCount();
  if (n > 0) {
    query.First();
    Pass = query.FieldByName("PASS").AsString();
    UsrTagId = query.FieldByName("USRTAGID").AsString();
  }
  query.Close();
  return n;
}

int TUsuario::Actualizar(TIBSQL& sql) {
  sql.Close();
  sql.SQL.Clear();
  sql.SQL.Add("UPDATE USR SET PASS = :NEWPASS, USRTAGID=:USRTAGID WHERE UPPER(LOGIN) = UPPER('admin')");
  sql.ParamByName("NEWPASS").SetString(Pass);
  BindCode(sql.ParamByName("USRTAGID"), UsrTagId);
  sql.ExecQuery();
  int n = sql.RowsAffected();
  sql.Close();
  return n;
}

TUsuario& TUsuario::Asignar(const TUsuario& origen) {
  if (&origen == this) return *this;
  Login = origen.Login;
  Pass = origen.Pass;
  Pin = origen.Pin;
  Vendedor = origen.Vendedor;
  Perfil = origen.Perfil;
  UsrTagId = origen.UsrTagId;
  ValoresDefecto = origen.ValoresDefecto;
  return *this;
}

int TUsuario::ValidarLogin(TIBQuery& query, bool usarPin, const std::string& tag) {
  query.Close();
  query.SQL.Clear();
  if (!tag.empty()) {
    query.SQL.Add("SELECT * FROM USR WHERE USRTAGID = :USRTAGID");
    query.ParamByName("USRTAGID").SetString(tag);
  } else {
    query.SQL.Add("SELECT * FROM USR WHERE login = :login AND pass = :pass");
    query.ParamByName("login").SetString(Login);
    query.ParamByName("pass").SetString(Pass);
  }
  if (!query.Prepared()) query.Prepare();
  query.Open();
  int n = query.RecordCount();
  if (n > 0) {
    // Only the exact log-in "admin" of USR is the administrator; any other
    // USR row refuses the log-in (the sellers are not tried).
    if (query.FieldByName("LOGIN").AsString() == "admin") {
      Limpiar();
      Login = "admin";
      Perfil->SetCodigo("ADM");
      return n;
    }
    return 0;
  }

  query.Close();
  query.SQL.Clear();
  if (!tag.empty()) {
    query.SQL.Add("SELECT * FROM VENDEDOR WHERE USRTAGID = :USRTAGID");
    query.ParamByName("USRTAGID").SetString(tag);
  } else {
    query.SQL.Add("SELECT * FROM VENDEDOR WHERE login = :login");
    if (usarPin) {
      query.SQL.Add("AND pin=:pin");
      query.ParamByName("pin").SetString(Pin);
    } else {
      query.SQL.Add("AND pass = :pass");
      query.ParamByName("pass").SetString(Pass);
    }
    query.ParamByName("login").SetString(Login);
  }
  if (!query.Prepared()) query.Prepare();
  query.Open();
  n = query.RecordCount();
  if (n > 0) {
    query.First();
    CargarDeDataSet(query);
  }
  query.Close();
  CargarValoresDefecto(query);
  return n;
}

int TUsuario::CargarValoresDefecto(TIBQuery& query) {
  ValoresDefecto.Limpiar();
  query.Close();
  query.SQL.Clear();
  query.SQL.Add("SELECT DV.SERIE_, DV.ALMACEN_");
  query.SQL.Add("FROM VEND_DEFVAL DV JOIN VENDEDOR V ON V.VENDEDOR_=DV.VENDEDOR_");
  query.SQL.Add("WHERE V.LOGIN = :LOGIN");
  query.ParamByName("LOGIN").SetString(Login);
  if (!query.Prepared()) query.Prepare();
  query.Open();
  int n = query.RecordCount();
  if (n > 0) {
    query.First();
    ValoresDefecto.SERIE_ = query.FieldByName("SERIE_").AsInteger();
    ValoresDefecto.ALMACEN_ = query.FieldByName("ALMACEN_").AsString();
  }
  query.Close();
  return n;
}
