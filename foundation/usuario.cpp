/*
 * Checks a log-in against USR and then VENDEDOR, and fills the user with what the rest of the
 * program asks of it: profile, module masks and defaults. ValidarLogin drives this. It reads
 * Login, Pass and Pin, which must be set beforehand unless a tag is given, loads the seller's row,
 * then has CargarPermisosPerfil look up the masks by profile code and CargarValoresDefecto the
 * defaults by login. One query object serves these steps in turn, so each takes its values out of
 * the row before the next statement opens.
 */
#include "foundation/usuario.h"

#include <string>
#include <string_view>

#include "foundation/perfil.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TUsuario::TUsuario() : TUsuario(kSinFicha) {}

// Each new user gets a profile object of its own, so Perfil can be used without a null test. The
// masks have no initial values in the class, hence the fill.
TUsuario::TUsuario(const TFichaObjeto& ficha) : TObjetoGestion(ficha), Perfil(std::make_shared<TPerfil>()) {
  PermisosModulo.fill(15);
}

TUsuario::~TUsuario() = default;

void TUsuario::Limpiar() {
  DerechoConsultar = 8;
  DerechoAlta = 4;
  DerechoModificar = 2;
  DerechoEliminar = 1;
  // The profile is emptied in place, not replaced: users that share it through Asignar see it
  // emptied too.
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
  // Cleared first, so that a null or missing PERFIL_ cannot leave the code of a row loaded
  // earlier.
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

// Works on the administrator's row whatever Login holds, as Actualizar does. When there is no such
// row it returns 0 and leaves Pass and UsrTagId as they were.
int TUsuario::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM USR WHERE UPPER(login) = UPPER('admin')"});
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
  SetSQL(sql, {"UPDATE USR SET PASS = :NEWPASS, USRTAGID=:USRTAGID WHERE UPPER(LOGIN) = UPPER('admin')"});
  sql.ParamByName("NEWPASS").SetString(Pass);
  BindCode(sql.ParamByName("USRTAGID"), UsrTagId);
  return ExecSQL(sql);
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

namespace {

// The database compares texts without their trailing blanks: a row it finds
// by password counts only when its PASS is exactly the one given.
bool ClaveExacta(TIBQuery& query, const std::string& pass) { return query.FieldByName("PASS").AsString() == pass; }

}  // namespace

int TUsuario::ValidarLogin(TIBQuery& query, bool usarPin, const std::string& tag) {
  if (!tag.empty()) {
    OpenSQL(query, {"SELECT * FROM USR WHERE USRTAGID = :USRTAGID"}, {{"USRTAGID", tag}});
  } else {
    // usarPin plays no part in this step: USR is searched by login and password, and a PIN is
    // tried only against VENDEDOR further down.
    OpenSQL(query, {"SELECT * FROM USR WHERE login = :login AND pass = :pass"}, {{"login", Login}, {"pass", Pass}});
  }
  int n = query.RecordCount();
  // SQL finds a stored "abc" for a given "abc " as well; the exact comparison rejects it. Setting
  // n to 0 sends the check on to the sellers instead of refusing at once. A tag log-in has no
  // password to compare.
  if (n > 0 && tag.empty() && !ClaveExacta(query, Pass)) n = 0;
  if (n > 0) {
    // Only the exact log-in "admin" of USR is the administrator; any other
    // USR row refuses the log-in (the sellers are not tried).
    if (query.FieldByName("LOGIN").AsString() == "admin") {
      // Limpiar has to come before SetCodigo, as it would wipe the "ADM" code. It does not touch
      // the module masks, so they are filled separately.
      Limpiar();
      Login = "admin";
      Perfil->SetCodigo("ADM");
      PermisosModulo.fill(15);
      return n;
    }
    PermisosModulo.fill(0);
    return 0;
  }

  if (!tag.empty()) {
    OpenSQL(query, {"SELECT * FROM VENDEDOR WHERE USRTAGID = :USRTAGID"}, {{"USRTAGID", tag}});
  } else if (usarPin) {
    OpenSQL(query, {"SELECT * FROM VENDEDOR WHERE login = :login", "AND pin=:pin"}, {{"login", Login}, {"pin", Pin}});
  } else {
    OpenSQL(query, {"SELECT * FROM VENDEDOR WHERE login = :login", "AND pass = :pass"},
            {{"login", Login}, {"pass", Pass}});
  }
  n = query.RecordCount();
  if (n > 0) {
    query.First();
    // Moves the cursor to the first row whose password matches exactly and leaves it there for
    // CargarDeDataSet. n still counts the rows SQL found, so only its being above 0 has a meaning
    // here.
    if (tag.empty() && !usarPin) {
      while (!query.Eof() && !ClaveExacta(query, Pass)) query.Next();
      if (query.Eof()) n = 0;
    }
    // Replaces Login with the stored one and sets the profile code. The two loads below depend on
    // this: after a tag log-in, Login may hold nothing useful until now.
    if (n > 0) CargarDeDataSet(query);
  }
  query.Close();
  if (n > 0) CargarPermisosPerfil(query);
  else PermisosModulo.fill(0);
  CargarValoresDefecto(query);
  return n;
}

// Clearing first means that a login without a VEND_DEFVAL row ends with series 0 and no warehouse.
// Of several rows the first is taken, and the query sets no order.
int TUsuario::CargarValoresDefecto(TIBQuery& query) {
  ValoresDefecto.Limpiar();
  OpenSQL(query,
          {"SELECT DV.SERIE_, DV.ALMACEN_", "FROM VEND_DEFVAL DV JOIN VENDEDOR V ON V.VENDEDOR_=DV.VENDEDOR_",
           "WHERE V.LOGIN = :LOGIN"},
          {{"LOGIN", Login}});
  int n = query.RecordCount();
  if (n > 0) {
    query.First();
    ValoresDefecto.SERIE_ = query.FieldByName("SERIE_").AsInteger();
    ValoresDefecto.ALMACEN_ = query.FieldByName("ALMACEN_").AsString();
  }
  query.Close();
  return n;
}

namespace {

// The rooms, bookings and customers rights of the profile P: its PERF_PERM
// values (0 where it has none), the same for the staff list and a log-in.
constexpr std::string_view kPermisosPerfil =
    "COALESCE(PERPM_HAB.VALOR,0) AS PHABITACIONES, COALESCE(PERPM_RES.VALOR,0) AS PRESERVAS, "
    "COALESCE(PERPM_CLI.VALOR,0) AS PCLIENTES";
// A left join keeps a profile that lacks this right, and COALESCE turns the missing value into 0;
// an inner join would lose the whole row. The text relies on the query naming the table PERFIL as
// P.
constexpr std::string_view kPermisoHabitaciones =
    "LEFT JOIN PERF_PERM PERPM_HAB ON PERPM_HAB.PERFIL_=P.PERFIL_ and PERPM_HAB.PERMISO_='HABITACION'";
constexpr std::string_view kPermisoReservas =
    "LEFT JOIN PERF_PERM PERPM_RES ON PERPM_RES.PERFIL_=P.PERFIL_ and PERPM_RES.PERMISO_='RES_HOTEL'";
constexpr std::string_view kPermisoClientes =
    "LEFT JOIN PERF_PERM PERPM_CLI ON PERPM_CLI.PERFIL_=P.PERFIL_ and PERPM_CLI.PERMISO_='CLIENTE'";

// Which of those rights each module mask the staff app's methods test takes:
// the rooms' for rooms, their blocks and notes; the bookings' for bookings
// and what a booking is made of (boards, rates, states, payment concepts);
// the customers' for customers.
struct MascaraDePerfil {
  // Index into PermisosModulo, so it must stay below NumModulos.
  int modulo;
  // One of the column aliases defined in kPermisosPerfil.
  const char* columna;
};
// A module without an entry here keeps mask 0 for every seller, so a new ModuloXxx constant that
// sellers may use needs its line too.
constexpr MascaraDePerfil kMascaras[] = {
    {TUsuario::ModuloHabitaciones, "PHABITACIONES"},
    {TUsuario::ModuloBloqueosHabitacion, "PHABITACIONES"},
    {TUsuario::ModuloNotasHabitacion, "PHABITACIONES"},
    {TUsuario::ModuloReservas, "PRESERVAS"},
    {TUsuario::ModuloRegimenes, "PRESERVAS"},
    {TUsuario::ModuloEstadosReserva, "PRESERVAS"},
    {TUsuario::ModuloTarifas, "PRESERVAS"},
    {TUsuario::ModuloConceptosCartera, "PRESERVAS"},
    {TUsuario::ModuloClientes, "PCLIENTES"},
};

}  // namespace

void TUsuario::CargarPermisosPerfil(TIBQuery& query) {
  // Zeroed before the query, so modules outside kMascaras, and all of them when the profile is not
  // found, end without rights. A VALOR of 12 (8 + 4) lets TienePermiso accept consulting and
  // adding, but not modifying (2).
  PermisosModulo.fill(0);
  OpenSQL(query,
          {"SELECT " + std::string(kPermisosPerfil), "FROM PERFIL P", kPermisoHabitaciones, kPermisoReservas,
           kPermisoClientes, "WHERE P.PERFIL_=:PERFIL_"},
          {{"PERFIL_", Perfil->GetCodigo()}});
  if (!query.Eof())
    for (const MascaraDePerfil& m : kMascaras)
      PermisosModulo[size_t(m.modulo)] = query.FieldByName(m.columna).AsInteger();
  query.Close();
}

std::vector<TEmpleadoPermisos> EmpleadosConPermisos(TIBQuery& query) {
  // Both halves of the union must list the same five columns in the same order, and the names come
  // from the first. ORDER BY 2 is therefore NOMBRE. The inner join leaves out sellers whose
  // profile is not in PERFIL.
  OpenSQL(query, {"SELECT LOGIN AS LOGIN, LOGIN AS NOMBRE, 15 AS PHABITACIONES,15 AS PRESERVAS,15 AS PCLIENTES "
                  "FROM USR",
                  "UNION ALL", "SELECT V.LOGIN,V.NOMBRE," + std::string(kPermisosPerfil), "FROM VENDEDOR V",
                  "INNER JOIN PERFIL P ON P.PERFIL_=V.PERFIL_", kPermisoHabitaciones, kPermisoReservas,
                  kPermisoClientes, "ORDER BY 2 ASC;"});
  std::vector<TEmpleadoPermisos> empleados;
  for (; !query.Eof(); query.Next()) {
    auto texto = [&](const char* columna) { return query.FieldByName(columna).AsString(); };
    empleados.push_back(
        {texto("LOGIN"), texto("NOMBRE"), texto("PHABITACIONES"), texto("PRESERVAS"), texto("PCLIENTES")});
  }
  query.Close();
  return empleados;
}
