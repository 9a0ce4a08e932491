/*
 * Moves the per-day rows of a rate between its records and the database. Reading takes the columns
 * the row has and then marks the record as read; inserting and deleting need the Tarifa reference,
 * since the rate's code is part of each key. Day conditions have their own fixed statements. Stay
 * and supplement prices share TPrecioDia, which builds its SQL from a table name and an optional
 * extra key column, so both kinds follow the same path. Replacing a row takes Eliminar and then
 * Insertar on the same record.
 */
#include "hotel/preciodiatarifa.h"

#include <string>

#include "foundation/dbfields.h"
#include "hotel/regimen.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The code of the rate that holds a record. Records are written only through
// their rate, which sets the reference; a record without one has no row.
const std::string& CodigoTarifa(const TTarifaCorvana* tarifa) {
  if (!tarifa) throw Exception("Registro de día sin tarifa");
  return tarifa->TARIFAHOTEL_;
}

// Reads the room type's code from TIPOHABITACION_ (when present) and lets the
// room type read the rest of the joined row.
void ReadRoomType(TDataSet& ds, TTipoHabitacion& tipo, bool fullRow) {
  std::string codigo;
  // Without the column the room type keeps what it held. Day conditions pass fullRow as false and
  // take only the code.
  if (ReadIfPresent(ds, "TIPOHABITACION_", codigo)) {
    tipo.SetCodigo(codigo);
    if (fullRow) tipo.CargarDeDataSet(ds);
  }
}

void ReadBoard(TDataSet& ds, TRegimen& regimen) {
  std::string codigo;
  if (ReadIfPresent(ds, "REGIMEN_", codigo)) {
    regimen.SetCodigo(codigo);
    regimen.CargarDeDataSet(ds);
  }
}

}  // namespace

// ---- day conditions ----

TCondicionesDiaTarifa::TCondicionesDiaTarifa() : tipoHabitacion_(std::make_unique<TTipoHabitacion>()) {}

TCondicionesDiaTarifa::~TCondicionesDiaTarifa() = default;

// The target keeps its own Tarifa, so a new copy must be given one before Insertar or Eliminar,
// which raise without it.
void TCondicionesDiaTarifa::Copiar(const TCondicionesDiaTarifa& origen) {
  tipoHabitacion_->Copiar(*origen.tipoHabitacion_);
  DIA = origen.DIA;
  ESTANCIA_MINIMA = origen.ESTANCIA_MINIMA;
  ESTANCIA_MIN_LLEGADA = origen.ESTANCIA_MIN_LLEGADA;
  ESTANCIA_MAXIMA = origen.ESTANCIA_MAXIMA;
  ANTELACION_RESERVA = origen.ANTELACION_RESERVA;
  TARIFA_CERRADA = origen.TARIFA_CERRADA;
  CopiarEstado(origen);
}

void TCondicionesDiaTarifa::CargarDeDataSet(TDataSet& ds) {
  ReadRoomType(ds, *tipoHabitacion_, false);
  ReadIfPresent(ds, "DIA", DIA);
  ReadIfPresent(ds, "ESTANCIA_MINIMA", ESTANCIA_MINIMA);
  ReadIfPresent(ds, "ESTANCIA_MAXIMA", ESTANCIA_MAXIMA);
  ReadIfPresent(ds, "ANTELACION_RESERVA", ANTELACION_RESERVA);
  std::string cerrada;
  // An empty text has no first character to take, so it becomes 0; "C" gives 'C'. If the column is
  // absent, the current value stays.
  if (ReadIfPresent(ds, "TARIFA_CERRADA", cerrada)) TARIFA_CERRADA = cerrada.empty() ? '\0' : cerrada[0];
  ReadIfPresent(ds, "ESTANCIA_MIN_LLEGADA", ESTANCIA_MIN_LLEGADA);
  MarcarLeido();
}

int TCondicionesDiaTarifa::Insertar(TIBSQL& sql) {
  // Fetched before the statement is set, so a record without a rate raises while the caller's sql
  // is still untouched.
  const std::string& tarifa = CodigoTarifa(Tarifa);
  SetSQL(
      sql,
      {"INSERT INTO CONDICIONESDIA_TARIFA (TARIFAHOTEL_, TIPOHABITACION_, DIA, ESTANCIA_MINIMA, ESTANCIA_MAXIMA, ANTELACION_RESERVA, TARIFA_CERRADA, ESTANCIA_MIN_LLEGADA)",
       "VALUES (:TARIFAHOTEL_, :TIPOHABITACION_, :DIA, :ESTANCIA_MINIMA, :ESTANCIA_MAXIMA, :ANTELACION_RESERVA, :TARIFA_CERRADA, :ESTANCIA_MIN_LLEGADA)"});
  sql.ParamByName("TARIFAHOTEL_").SetString(tarifa);
  sql.ParamByName("TIPOHABITACION_").SetString(tipoHabitacion_->TIPOHABITACION_);
  sql.ParamByName("DIA").SetDate(DIA);
  sql.ParamByName("ESTANCIA_MINIMA").SetInteger(ESTANCIA_MINIMA);
  sql.ParamByName("ESTANCIA_MAXIMA").SetInteger(ESTANCIA_MAXIMA);
  sql.ParamByName("ANTELACION_RESERVA").SetInteger(ANTELACION_RESERVA);
  // A condition read from NULL holds character 0: it goes back as NULL.
  if (TARIFA_CERRADA == '\0') sql.ParamByName("TARIFA_CERRADA").Clear();
  else sql.ParamByName("TARIFA_CERRADA").SetString(std::string(1, TARIFA_CERRADA));
  sql.ParamByName("ESTANCIA_MIN_LLEGADA").SetInteger(ESTANCIA_MIN_LLEGADA);
  const int filas = ExecSQL(sql);
  // Reached only when the insert did not raise; after a failure the record keeps its earlier state
  // and still counts as pending.
  MarcarGuardado();
  return filas;
}

// The row is located by the current rate, room type and DIA, so these must still be the stored
// ones. The row state is left alone, as the record may be inserted again next.
int TCondicionesDiaTarifa::Eliminar(TIBSQL& sql) {
  const std::string& tarifa = CodigoTarifa(Tarifa);
  return ExecSQL(
      sql,
      {"DELETE FROM CONDICIONESDIA_TARIFA WHERE TARIFAHOTEL_=:TARIFAHOTEL_ AND TIPOHABITACION_=:TIPOHABITACION_ AND DIA=:DIA"},
      {{"TARIFAHOTEL_", tarifa}, {"TIPOHABITACION_", tipoHabitacion_->TIPOHABITACION_}, {"DIA", SqlDate{DIA}}});
}

// ---- day prices ----

TPrecioDia::TPrecioDia(const char* tabla, const char* claveExtra)
    : tabla_(tabla),
      claveExtra_(claveExtra),
      regimen_(std::make_unique<TRegimen>()),
      tipoHabitacion_(std::make_unique<TTipoHabitacion>()) {}

TPrecioDia::~TPrecioDia() = default;

// The table name and extra key column are not copied: they are fixed by the subclass constructor.
void TPrecioDia::CopiarPrecio(const TPrecioDia& origen) {
  regimen_->Copiar(*origen.regimen_);
  tipoHabitacion_->Copiar(*origen.tipoHabitacion_);
  DIA = origen.DIA;
  PRECIO = origen.PRECIO;
  CopiarEstado(origen);
}

void TPrecioDia::LeerTipoYRegimen(TDataSet& ds) {
  ReadRoomType(ds, *tipoHabitacion_, true);
  ReadBoard(ds, *regimen_);
}

// Subclasses call this last, so the record is marked as read only once its other columns have been
// read without an error.
void TPrecioDia::LeerDiaYPrecio(TDataSet& ds) {
  ReadIfPresent(ds, "DIA", DIA);
  ReadIfPresent(ds, "PRECIO", PRECIO);
  MarcarLeido();
}

namespace {

// The key columns TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_, `extra` (when
// given), DIA, each written by `pieza`, joined by `junta`.
template <class F>
std::string ListaClave(const char* extra, const char* junta, F&& pieza) {
  std::string lista;
  for (const char* c : {"TARIFAHOTEL_", "TIPOHABITACION_", "REGIMEN_", extra, "DIA"}) {
    // Stay prices have no extra column, and building a std::string from a null pointer is
    // undefined. With ", " and plain names they give "TARIFAHOTEL_, TIPOHABITACION_, REGIMEN_,
    // DIA"; supplement prices get SUPLEMENTO_ before DIA.
    if (!c) continue;
    if (!lista.empty()) lista += junta;
    lista += pieza(std::string(c));
  }
  return lista;
}

}  // namespace

// Parameters are bound by name, so the names here must match those ListaClave writes, and the
// statement must already be set.
void TPrecioDia::EnlazarClave(TIBSQL& sql, const std::string& extra) const {
  BindParams(sql, {{"TARIFAHOTEL_", CodigoTarifa(Tarifa)},
                   {"TIPOHABITACION_", tipoHabitacion_->TIPOHABITACION_},
                   {"REGIMEN_", regimen_->REGIMEN_},
                   {"DIA", SqlDate{DIA}}});
  // For stay prices `extra` is ignored; their callers pass an empty string.
  if (claveExtra_) BindParams(sql, {{claveExtra_, extra}});
}

int TPrecioDia::InsertarPrecio(TIBSQL& sql, const std::string& extra) {
  // Called only for its exception: EnlazarClave would raise too, but after the caller's statement
  // had been replaced.
  CodigoTarifa(Tarifa);
  const std::string columnas = ListaClave(claveExtra_, ", ", [](const std::string& c) { return c; });
  // Built by the same function as the column list, so both have the same order and length; PRECIO
  // is then appended to each.
  const std::string valores = ListaClave(claveExtra_, ", ", [](const std::string& c) { return ":" + c; });
  SetSQL(sql,
         {"INSERT INTO " + std::string(tabla_) + " (" + columnas + ", PRECIO)", "VALUES (" + valores + ", :PRECIO)"});
  EnlazarClave(sql, extra);
  BindParams(sql, {{"PRECIO", PRECIO}});
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TPrecioDia::EliminarPrecio(TIBSQL& sql, const std::string& extra) {
  CodigoTarifa(Tarifa);
  // For a supplement price this ends in "REGIMEN_=:REGIMEN_ AND SUPLEMENTO_=:SUPLEMENTO_ AND
  // DIA=:DIA". PRECIO is not part of the key, so a record whose price was edited still finds its
  // old row.
  const std::string clave = ListaClave(claveExtra_, " AND ", [](const std::string& c) { return c + "=:" + c; });
  SetSQL(sql, {"DELETE FROM " + std::string(tabla_) + " WHERE " + clave});
  EnlazarClave(sql, extra);
  return ExecSQL(sql);
}

// ---- stay day prices ----

TPrecioDiaEstancia::TPrecioDiaEstancia() : TPrecioDia("PRECIODIA_ESTANCIA", nullptr) {}

TPrecioDiaEstancia::~TPrecioDiaEstancia() = default;

void TPrecioDiaEstancia::CargarDeDataSet(TDataSet& ds) {
  LeerTipoYRegimen(ds);
  LeerDiaYPrecio(ds);
}

// ---- supplement day prices ----

TPrecioDiaSuplemento::TPrecioDiaSuplemento()
    : TPrecioDia("PRECIODIA_SUPLEMENTO", "SUPLEMENTO_"), suplemento_(std::make_unique<TSuplemento>()) {}

TPrecioDiaSuplemento::~TPrecioDiaSuplemento() = default;

void TPrecioDiaSuplemento::Copiar(const TPrecioDiaSuplemento& origen) {
  // Also copies the row state; the supplement must be copied separately because the base class
  // does not know it.
  CopiarPrecio(origen);
  suplemento_->Copiar(*origen.suplemento_);
}

void TPrecioDiaSuplemento::CargarDeDataSet(TDataSet& ds) {
  LeerTipoYRegimen(ds);
  std::string codigo;
  // If the row lacks this column, the supplement stays as it was, and the day and price are still
  // read.
  if (ReadIfPresent(ds, "SUPLEMENTO_", codigo)) {
    suplemento_->SetCodigo(codigo);
    suplemento_->CargarDeDataSet(ds);
  }
  LeerDiaYPrecio(ds);
}

// The supplement's code is the value for the SUPLEMENTO_ key column named in the constructor, so
// it must be set before inserting or deleting.
int TPrecioDiaSuplemento::Insertar(TIBSQL& sql) { return InsertarPrecio(sql, suplemento_->SUPLEMENTO_); }

int TPrecioDiaSuplemento::Eliminar(TIBSQL& sql) { return EliminarPrecio(sql, suplemento_->SUPLEMENTO_); }
