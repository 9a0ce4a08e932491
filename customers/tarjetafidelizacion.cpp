/*
 * Reads and writes loyalty cards, card types and the rules of a type, and picks the rule that
 * applies to a sale line. A card is found by its number in the customer's row; it passes that row
 * on to its type, which then runs its own lookup to bring in its rules. Saving a type writes its
 * row first and then replaces its stored rules. One query or statement object is handed down
 * through these steps, so each takes what it needs from the current result before the next reuses
 * it. A card needs its customer set before it is updated or deleted.
 */
#include "customers/tarjetafidelizacion.h"

#include <cmath>

#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/articles/marca.h"
#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

// A day bound of a rule's window, or NULL when the value has no whole day
// (no date, or a time of day only).
SqlParam DiaONulo(std::string_view nombre, TDateTime valor) {
  // The whole part of a TDateTime counts days and the fraction is the time of day: 0.75 (18:00
  // with no day) truncates to 0 and is bound as NULL, while 45000.75 is bound as the date of day
  // 45000.
  if (std::trunc(valor.Val) == 0) return SqlParam(nombre, SqlNull);
  return SqlParam(nombre, SqlDate{valor});
}

// The type's columns store NULL for a blank text and for a number that is 0
// or below.
void BindTexto(TIBSQL& sql, const char* nombre, const std::string& valor) {
  // Trim serves the test alone: a text of three spaces becomes NULL, but one with other characters
  // is stored with its surrounding spaces.
  if (Trim(valor).empty()) sql.ParamByName(nombre).Clear();
  else sql.ParamByName(nombre).SetString(valor);
}

// The member's type picks between this overload and the double one. Values of 0 and -5 both end as
// NULL, so the column can't tell "zero" from "not set"; 1 is the smallest number stored.
void BindPositivo(TIBSQL& sql, const char* nombre, int32_t valor) {
  if (valor <= 0) sql.ParamByName(nombre).Clear();
  else sql.ParamByName(nombre).SetInteger(valor);
}

void BindPositivo(TIBSQL& sql, const char* nombre, double valor) {
  if (valor <= 0) sql.ParamByName(nombre).Clear();
  else sql.ParamByName(nombre).SetDouble(valor);
}

// Deep copy of an optional object, so that two rules never own the same one. T needs a default
// constructor and a Copiar; a null source gives null, which also clears the target when the result
// is assigned to it.
template <class T>
std::unique_ptr<T> CopiaDe(const T* origen) {
  if (!origen) return nullptr;
  auto copia = std::make_unique<T>();
  copia->Copiar(*origen);
  return copia;
}

}  // namespace

// ---- TDetalleTjtaFidelizacion ----

TDetalleTjtaFidelizacion::TDetalleTjtaFidelizacion() : TObjetoGestion(kSinFicha) {}
// Defaulted here, where the article, subfamily and brand classes are complete; the header only
// declares them, and unique_ptr could not delete them there. The setters that replace them are
// defined in this place for the same reason.
TDetalleTjtaFidelizacion::~TDetalleTjtaFidelizacion() = default;

void TDetalleTjtaFidelizacion::Limpiar() {}
int TDetalleTjtaFidelizacion::Consultar(TIBQuery&) { return 0; }
int TDetalleTjtaFidelizacion::Eliminar(TIBSQL&) { return 0; }
int TDetalleTjtaFidelizacion::Actualizar(TIBSQL&) { return 0; }
Variant TDetalleTjtaFidelizacion::GetClave() const { return Variant(); }
void TDetalleTjtaFidelizacion::SetClave(const Variant&) {}
std::string TDetalleTjtaFidelizacion::GetDescripcion() const { return std::string(); }

void TDetalleTjtaFidelizacion::SetArticulo(std::unique_ptr<TArticulo> v) { articulo_ = std::move(v); }
void TDetalleTjtaFidelizacion::SetSubFamilia(std::unique_ptr<TSubFamilia> v) { subfamilia_ = std::move(v); }
void TDetalleTjtaFidelizacion::SetMarca(std::unique_ptr<TMarca> v) { marca_ = std::move(v); }

void TDetalleTjtaFidelizacion::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

// Serves both the list a type loads and the single row BuscarDetalleAplicable finds, so both
// queries must supply the same column names. A NULL code leaves the object already held in place;
// a rule that is to mirror the row exactly has to start empty.
int TDetalleTjtaFidelizacion::CargarFila(TDataSet& ds) {
  return EnmarcarLectura([&] {
    if (const TField& f = ds.FieldByName("FIDE_TT_ARTICULO_"); !f.IsNull()) {
      auto a = std::make_unique<TArticulo>();
      a->SetCodigo(f.AsString());
      a->SetNombre(ds.FieldByName("NOMBRE_ART").AsString());
      // Handed over only once code and name are both read, so an error on the name column leaves
      // the previous article untouched instead of a half-filled one.
      articulo_ = std::move(a);
    }
    if (const TField& f = ds.FieldByName("FIDE_TT_SUBFAMILIA_"); !f.IsNull()) {
      auto s = std::make_unique<TSubFamilia>();
      s->SetCodigo(f.AsString());
      s->SetNombre(ds.FieldByName("NOMBRE_SUBF").AsString());
      subfamilia_ = std::move(s);
    }
    if (const TField& f = ds.FieldByName("FIDE_TT_MARCA_"); !f.IsNull()) {
      auto m = std::make_unique<TMarca>();
      m->SetCodigo(f.AsString());
      m->SetNombre(ds.FieldByName("NOMBRE_MARCA").AsString());
      marca_ = std::move(m);
    }
    FIDE_TT_PTOS_ACUM = ds.FieldByName("FIDE_TT_PTOS_ACUM").AsInteger();
    FIDE_TT_IMP_ACUM = ds.FieldByName("FIDE_TT_IMP_ACUM").AsFloat();
    FIDE_TT_INICIO = ds.FieldByName("FIDE_TT_INICIO").AsDateTime();
    FIDE_TT_FIN = ds.FieldByName("FIDE_TT_FIN").AsDateTime();
  });
}

int TDetalleTjtaFidelizacion::Insertar(TIBSQL& sql) {
  // Checked before the statement is given its text, because the type code of the new row is taken
  // from Tipo. Copied rules and rules made by hand have no type until InsertarDetalles sets it.
  if (!Tipo) throw Exception("Regla de tarjeta de fidelizaci\xC3\xB3n sin tipo: no se puede guardar");
  SetSQL(sql, {"INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, FIDE_TT_SUBFAMILIA_, "
               "FIDE_TT_MARCA_, FIDE_TT_INICIO, FIDE_TT_FIN, FIDE_TT_PTOS_ACUM, FIDE_TT_IMP_ACUM) ",
               "VALUES (:FIDE_TT_TIPO_, :FIDE_TT_ARTICULO_, :FIDE_TT_SUBFAMILIA_, :FIDE_TT_MARCA_, :FIDE_TT_INICIO, "
               ":FIDE_TT_FIN, :FIDE_TT_PTOS_ACUM, :FIDE_TT_IMP_ACUM)"});
  // The code is read from the type at this moment, so rules loaded under one code are written
  // under the type's current one. Points and amount go in as they are, 0 included, unlike the
  // type's own numbers, which BindPositivo turns into NULL.
  BindParams(sql, {{"FIDE_TT_TIPO_", Tipo->FIDE_TT_TIPO_},
                   DiaONulo("FIDE_TT_INICIO", FIDE_TT_INICIO),
                   DiaONulo("FIDE_TT_FIN", FIDE_TT_FIN),
                   {"FIDE_TT_PTOS_ACUM", FIDE_TT_PTOS_ACUM},
                   {"FIDE_TT_IMP_ACUM", FIDE_TT_IMP_ACUM}});
  // A rule without an article passes an empty code, which BindCode stores as NULL; CargarFila
  // later reads that NULL as "no article". Subfamily and brand work the same way.
  BindCode(sql.ParamByName("FIDE_TT_ARTICULO_"), articulo_ ? articulo_->GetCodigo() : std::string());
  BindCode(sql.ParamByName("FIDE_TT_SUBFAMILIA_"), subfamilia_ ? subfamilia_->GetCodigo() : std::string());
  BindCode(sql.ParamByName("FIDE_TT_MARCA_"), marca_ ? marca_->GetCodigo() : std::string());
  return ExecSQL(sql);
}

void TDetalleTjtaFidelizacion::Copiar(const TDetalleTjtaFidelizacion& origen) {
  if (&origen == this) return;
  // Assigning the result also removes an article the target had and the source lacks. Tipo is left
  // alone, so the target stays with the type it already had, or with none.
  articulo_ = CopiaDe(origen.articulo_.get());
  subfamilia_ = CopiaDe(origen.subfamilia_.get());
  marca_ = CopiaDe(origen.marca_.get());
  FIDE_TT_INICIO = origen.FIDE_TT_INICIO;
  FIDE_TT_FIN = origen.FIDE_TT_FIN;
  FIDE_TT_PTOS_ACUM = origen.FIDE_TT_PTOS_ACUM;
  FIDE_TT_IMP_ACUM = origen.FIDE_TT_IMP_ACUM;
}

// ---- TTipoTarjetaFidelizacion ----

TTipoTarjetaFidelizacion::TTipoTarjetaFidelizacion()
    : TObjetoGestion({"FIDE_TIPO_TARJETA", "FIDE_TT_TIPO_", "Tipo tarjeta fidelizaci\xC3\xB3n", "TTFID"}) {}

TTipoTarjetaFidelizacion::~TTipoTarjetaFidelizacion() = default;

namespace {

// The type's row in the order it is read, with each member's value when
// cleared. The statements bind it by hand (their own NULL rules).
const TColumnas<TTipoTarjetaFidelizacion> kColumnasTipo = [] {
  using namespace columnas;
  using T = TTipoTarjetaFidelizacion;
  // These three flags are what make CargarFila, Copiar and Limpiar work from one table, so a
  // column added below reaches all of them at once. The SQL texts of Insertar and Actualizar and
  // the binding in EnlazarFila must be extended by hand. A trailing 1.0 is the cleared value:
  // FIDE_TT_TODOS_ART goes back to true, while FIDE_TT_CANJE_ART, which has none, goes back to
  // false.
  constexpr unsigned kCampo = kLeer | kCopiar | kLimpiar;
  return TColumnas<T>{
      {"FIDE_TT_TIPO_", &T::FIDE_TT_TIPO_, kCampo | kClave},
      {"FIDE_TT_DESCRIPCION", &T::FIDE_TT_DESCRIPCION, kCampo},
      {"FIDE_TT_CTA_CONTABLE", &T::FIDE_TT_CTA_CONTABLE, kCampo},
      {"FIDE_TT_PUNTOS_ACUM", &T::FIDE_TT_PUNTOS_ACUM, kCampo},
      {"FIDE_TT_IMPORTE_ACUM", &T::FIDE_TT_IMPORTE_ACUM, kCampo},
      {"FIDE_TT_TODOS_ART", &T::FIDE_TT_TODOS_ART, kCampo, 1.0},
      {"FIDE_TT_PUNTOS_META", &T::FIDE_TT_PUNTOS_META, kCampo},
      {"FIDE_TT_CANJE_DTO", &T::FIDE_TT_CANJE_DTO, kCampo, 1.0},
      {"FIDE_TT_IMP_DTO", &T::FIDE_TT_IMP_DTO, kCampo},
      {"FIDE_TT_PUNTOS_DTO", &T::FIDE_TT_PUNTOS_DTO, kCampo},
      {"FIDE_TT_CANJE_ART", &T::FIDE_TT_CANJE_ART, kCampo},
      {"FIDE_TT_EQUIV_IMPORTE", &T::FIDE_TT_EQUIV_IMPORTE, kCampo},
      {"FIDE_TT_EQUIV_PUNTOS", &T::FIDE_TT_EQUIV_PUNTOS, kCampo},
      {"FIDE_TT_OBSERVACIONES", &T::FIDE_TT_OBSERVACIONES, kCampo},
      {"FIDE_TT_SINCRONIZADO", &T::FIDE_TT_SINCRONIZADO, kCampo},
      {"FIDE_TT_TODOS_ART_CANJ", &T::FIDE_TT_TODOS_ART_CANJ, kCampo},
      {"FIDE_TT_APLI_COSTE_ART", &T::FIDE_TT_APLI_COSTE_ART, kCampo, 1.0},
      {"FIDE_TT_EQUIV_COSTE_PTOS", &T::FIDE_TT_EQUIV_COSTE_PTOS, kCampo},
      {"FIDE_TT_EQUIV_COSTE_IMP", &T::FIDE_TT_EQUIV_COSTE_IMP, kCampo},
      {"FIDE_TT_SUP_SALDO_CANJE", &T::FIDE_TT_SUP_SALDO_CANJE, kCampo, 1.0},
      {"FIDE_TT_IMP_MIN_VENTA", &T::FIDE_TT_IMP_MIN_VENTA, kCampo},
  };
}();

}  // namespace

void TTipoTarjetaFidelizacion::Limpiar() {
  kColumnasTipo.Limpiar(*this);
  // Destroys the rule objects, so plain pointers taken from Detalles are dangling after this call.
  LimpiarDetalles();
  MarcarNuevo();
}

void TTipoTarjetaFidelizacion::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TTipoTarjetaFidelizacion::CargarFila(TDataSet& ds) {
  return EnmarcarLectura([&] {
    kColumnasTipo.Leer(ds, *this);
    // Placed inside the framed read so that a column that fails skips it and the state flags stay
    // as they were.
    MarcarLeido();
  });
}

int TTipoTarjetaFidelizacion::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM FIDE_TIPO_TARJETA ", "WHERE FIDE_TT_TIPO_=:FIDE_TT_TIPO_"},
          {{"FIDE_TT_TIPO_", FIDE_TT_TIPO_}});
  // Counted now because CargarDetalles runs another SELECT on this query, after which the count
  // would be that of the rules.
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    // Has to come before CargarDetalles: the next call replaces the current row, and it selects
    // the rules by the code held in FIDE_TT_TIPO_.
    CargarFila(query);
    CargarDetalles(query);
    MarcarGuardado();
  }
  // Needed on both paths: for an empty result, and for the rules' result, which CargarDetalles
  // leaves open.
  query.Close();
  return filas;
}

void TTipoTarjetaFidelizacion::LimpiarDetalles() { Detalles.clear(); }

// The outer joins keep rules that name, say, only a brand; an inner join on ARTICULO would drop
// them. The aliases are the names CargarFila asks for. Each loaded rule gets a plain pointer to
// this object, so the type must stay at the same address while its rules use it.
void TTipoTarjetaFidelizacion::CargarDetalles(TIBQuery& query) {
  LimpiarDetalles();
  CargarLista(query, Detalles,
              {"SELECT T.*, A.NOMBRE AS NOMBRE_ART, S.NOMBRE AS NOMBRE_SUBF, M.MARCA AS NOMBRE_MARCA "
               "FROM FIDE_DETALLE_TIPO_TARJETA T ",
               "LEFT OUTER JOIN ARTICULO A ON A.ARTICULO_=T.FIDE_TT_ARTICULO_",
               "LEFT OUTER JOIN SUBFAMILIA S ON S.SUBFAMILIA_=T.FIDE_TT_SUBFAMILIA_",
               "LEFT OUTER JOIN MARCA M ON M.MARCA_=T.FIDE_TT_MARCA_", "WHERE T.FIDE_TT_TIPO_=:FIDE_TT_TIPO_"},
              {{"FIDE_TT_TIPO_", FIDE_TT_TIPO_}}, {.despues = [this](TDetalleTjtaFidelizacion& d) { d.Tipo = this; }});
}

void TTipoTarjetaFidelizacion::EliminarDetalles(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM FIDE_DETALLE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=:FIDE_TT_TIPO_"},
          {{"FIDE_TT_TIPO_", FIDE_TT_TIPO_}});
}

void TTipoTarjetaFidelizacion::InsertarDetalles(TIBSQL& sql) {
  for (auto& d : Detalles) {
    // The rules held here are this type's, copied ones included.
    d->Tipo = this;
    d->Insertar(sql);
  }
}

// Expects the INSERT or UPDATE text already set in sql. The order matters: the row count is saved
// before EliminarDetalles and InsertarDetalles give the same statement other texts, and the delete
// precedes the inserts so that the new rules survive. With 3 stored rules and 2 held, one saved
// type row returns 1, and 2 rules remain stored. The flags are cleared last, so an exception on
// the way leaves the object marked as it was.
int TTipoTarjetaFidelizacion::GuardarFila(TIBSQL& sql) {
  EnlazarFila(sql);
  const int filas = ExecSQL(sql);
  EliminarDetalles(sql);
  InsertarDetalles(sql);
  MarcarGuardado();
  return filas;
}

// Shared by the insert and the update, so each parameter named here has to appear in both
// statements. Flags are stored through YesNo and always have a value; blank texts and numbers not
// above 0 go in as NULL.
void TTipoTarjetaFidelizacion::EnlazarFila(TIBSQL& sql) const {
  BindParams(sql, {{"FIDE_TT_TIPO_", FIDE_TT_TIPO_},
                   {"FIDE_TT_TODOS_ART", YesNo(FIDE_TT_TODOS_ART)},
                   {"FIDE_TT_CANJE_DTO", YesNo(FIDE_TT_CANJE_DTO)},
                   {"FIDE_TT_CANJE_ART", YesNo(FIDE_TT_CANJE_ART)},
                   {"FIDE_TT_SINCRONIZADO", YesNo(FIDE_TT_SINCRONIZADO)},
                   {"FIDE_TT_TODOS_ART_CANJ", YesNo(FIDE_TT_TODOS_ART_CANJ)},
                   {"FIDE_TT_APLI_COSTE_ART", YesNo(FIDE_TT_APLI_COSTE_ART)},
                   {"FIDE_TT_SUP_SALDO_CANJE", YesNo(FIDE_TT_SUP_SALDO_CANJE)}});
  BindTexto(sql, "FIDE_TT_DESCRIPCION", FIDE_TT_DESCRIPCION);
  BindTexto(sql, "FIDE_TT_CTA_CONTABLE", FIDE_TT_CTA_CONTABLE);
  BindTexto(sql, "FIDE_TT_OBSERVACIONES", FIDE_TT_OBSERVACIONES);
  BindPositivo(sql, "FIDE_TT_PUNTOS_ACUM", FIDE_TT_PUNTOS_ACUM);
  BindPositivo(sql, "FIDE_TT_PUNTOS_META", FIDE_TT_PUNTOS_META);
  BindPositivo(sql, "FIDE_TT_PUNTOS_DTO", FIDE_TT_PUNTOS_DTO);
  BindPositivo(sql, "FIDE_TT_EQUIV_PUNTOS", FIDE_TT_EQUIV_PUNTOS);
  BindPositivo(sql, "FIDE_TT_EQUIV_COSTE_PTOS", FIDE_TT_EQUIV_COSTE_PTOS);
  // From here on the members are double, so the other BindPositivo overload applies and fractions
  // are kept: 0.01 is stored, 0.0 becomes NULL.
  BindPositivo(sql, "FIDE_TT_IMPORTE_ACUM", FIDE_TT_IMPORTE_ACUM);
  BindPositivo(sql, "FIDE_TT_IMP_DTO", FIDE_TT_IMP_DTO);
  BindPositivo(sql, "FIDE_TT_EQUIV_IMPORTE", FIDE_TT_EQUIV_IMPORTE);
  BindPositivo(sql, "FIDE_TT_EQUIV_COSTE_IMP", FIDE_TT_EQUIV_COSTE_IMP);
  BindPositivo(sql, "FIDE_TT_IMP_MIN_VENTA", FIDE_TT_IMP_MIN_VENTA);
}

int TTipoTarjetaFidelizacion::Insertar(TIBSQL& sql) {
  // The column list and the VALUES list are matched by position, so a new column goes at the same
  // place in both. The fragments carry their own commas, some at the start of a piece.
  SetSQL(sql, {"INSERT INTO FIDE_TIPO_TARJETA ",
               "(FIDE_TT_TIPO_, FIDE_TT_DESCRIPCION, FIDE_TT_CTA_CONTABLE, FIDE_TT_PUNTOS_ACUM, FIDE_TT_IMPORTE_ACUM, "
               "FIDE_TT_TODOS_ART, FIDE_TT_PUNTOS_META, FIDE_TT_CANJE_DTO, FIDE_TT_IMP_DTO, ",
               "FIDE_TT_PUNTOS_DTO, FIDE_TT_CANJE_ART, FIDE_TT_EQUIV_PUNTOS, FIDE_TT_EQUIV_IMPORTE, "
               "FIDE_TT_OBSERVACIONES, FIDE_TT_SINCRONIZADO",
               ",FIDE_TT_TODOS_ART_CANJ,FIDE_TT_APLI_COSTE_ART,FIDE_TT_EQUIV_COSTE_PTOS,FIDE_TT_EQUIV_COSTE_IMP,"
               "FIDE_TT_SUP_SALDO_CANJE",
               ",FIDE_TT_IMP_MIN_VENTA",
               ") VALUES (:FIDE_TT_TIPO_, :FIDE_TT_DESCRIPCION, :FIDE_TT_CTA_CONTABLE, :FIDE_TT_PUNTOS_ACUM, "
               ":FIDE_TT_IMPORTE_ACUM, :FIDE_TT_TODOS_ART, :FIDE_TT_PUNTOS_META, :FIDE_TT_CANJE_DTO, ",
               ":FIDE_TT_IMP_DTO, :FIDE_TT_PUNTOS_DTO, :FIDE_TT_CANJE_ART, :FIDE_TT_EQUIV_PUNTOS, "
               ":FIDE_TT_EQUIV_IMPORTE, :FIDE_TT_OBSERVACIONES, :FIDE_TT_SINCRONIZADO",
               ",:FIDE_TT_TODOS_ART_CANJ,:FIDE_TT_APLI_COSTE_ART,:FIDE_TT_EQUIV_COSTE_PTOS,:FIDE_TT_EQUIV_COSTE_IMP,"
               ":FIDE_TT_SUP_SALDO_CANJE",
               ",:FIDE_TT_IMP_MIN_VENTA);"});
  return GuardarFila(sql);
}

int TTipoTarjetaFidelizacion::Actualizar(TIBSQL& sql) {
  // The code appears in the WHERE clause and not among the assignments: changing FIDE_TT_TIPO_
  // before this call aims the update at another row rather than renaming the type.
  SetSQL(sql, {"UPDATE FIDE_TIPO_TARJETA SET ",
               "FIDE_TT_DESCRIPCION=:FIDE_TT_DESCRIPCION, FIDE_TT_CTA_CONTABLE=:FIDE_TT_CTA_CONTABLE, "
               "FIDE_TT_PUNTOS_ACUM=:FIDE_TT_PUNTOS_ACUM, FIDE_TT_IMPORTE_ACUM=:FIDE_TT_IMPORTE_ACUM, ",
               "FIDE_TT_TODOS_ART=:FIDE_TT_TODOS_ART, FIDE_TT_PUNTOS_META=:FIDE_TT_PUNTOS_META, "
               "FIDE_TT_CANJE_DTO=:FIDE_TT_CANJE_DTO, FIDE_TT_IMP_DTO=:FIDE_TT_IMP_DTO, ",
               "FIDE_TT_PUNTOS_DTO=:FIDE_TT_PUNTOS_DTO, FIDE_TT_CANJE_ART=:FIDE_TT_CANJE_ART, "
               "FIDE_TT_EQUIV_PUNTOS=:FIDE_TT_EQUIV_PUNTOS, FIDE_TT_EQUIV_IMPORTE=:FIDE_TT_EQUIV_IMPORTE, ",
               "FIDE_TT_OBSERVACIONES=:FIDE_TT_OBSERVACIONES, FIDE_TT_SINCRONIZADO=:FIDE_TT_SINCRONIZADO",
               ",FIDE_TT_TODOS_ART_CANJ=:FIDE_TT_TODOS_ART_CANJ,FIDE_TT_APLI_COSTE_ART=:FIDE_TT_APLI_COSTE_ART,"
               "FIDE_TT_EQUIV_COSTE_PTOS=:FIDE_TT_EQUIV_COSTE_PTOS",
               ",FIDE_TT_EQUIV_COSTE_IMP=:FIDE_TT_EQUIV_COSTE_IMP, FIDE_TT_SUP_SALDO_CANJE=:FIDE_TT_SUP_SALDO_CANJE",
               ",FIDE_TT_IMP_MIN_VENTA=:FIDE_TT_IMP_MIN_VENTA", "WHERE FIDE_TT_TIPO_=:FIDE_TT_TIPO_"});
  return GuardarFila(sql);
}

int TTipoTarjetaFidelizacion::Eliminar(TIBSQL& sql) {
  // Stored rules are removed separately by EliminarDetalles, which uses the same code. The object
  // keeps its fields and held rules, so the code is still available for that call afterwards.
  const int filas = ExecSQL(sql, {"DELETE FROM FIDE_TIPO_TARJETA WHERE FIDE_TT_TIPO_=:FIDE_TT_TIPO_"},
                            {{"FIDE_TT_TIPO_", FIDE_TT_TIPO_}});
  MarcarGuardado();
  return filas;
}

Variant TTipoTarjetaFidelizacion::GetClave() const { return Variant(FIDE_TT_TIPO_); }
void TTipoTarjetaFidelizacion::SetClave(const Variant& clave) {
  // An empty key gives code 0, the same as a cleared type.
  FIDE_TT_TIPO_ = clave.IsEmpty() ? 0 : clave.AsInteger();
}
std::string TTipoTarjetaFidelizacion::GetDescripcion() const { return FIDE_TT_DESCRIPCION; }

void TTipoTarjetaFidelizacion::Copiar(const TTipoTarjetaFidelizacion& origen) {
  // Required, not just a shortcut: copying onto itself would empty Detalles before the loop below
  // reads it, and the rules would be lost.
  if (&origen == this) return;
  kColumnasTipo.Copiar(*this, origen);
  LimpiarDetalles();
  // Each rule is created empty in the list and then filled from the source, in the source's order.
  // The copies have no Tipo until InsertarDetalles sets it.
  for (const auto& d : origen.Detalles) Detalles.emplace_back(std::make_unique<TDetalleTjtaFidelizacion>())->Copiar(*d);
}

// The position in kCondiciones is the rank, so moving an entry changes which rule wins. If an
// article has a rule without a window (rank 4) and its brand has one whose window includes the day
// (rank 2), the brand's rule is returned. Brand precedes subfamily among windowed rules and
// follows it among the others.
std::unique_ptr<TDetalleTjtaFidelizacion> TTipoTarjetaFidelizacion::BuscarDetalleAplicable(
    TIBQuery& query, const std::string& articulo, const std::string& subfamilia, const std::string& marca,
    TDateTime fecha) const {
  // One block per rank, joined by UNION ALL and ordered by rank. BETWEEN with
  // a NULL bound is never true, so a window with one bound matches no block.
  static const char* const kCondiciones[] = {
      "D.FIDE_TT_ARTICULO_=:ART AND :HORA_LINEA BETWEEN D.FIDE_TT_INICIO AND D.FIDE_TT_FIN ",
      "D.FIDE_TT_MARCA_=:MARCA AND :HORA_LINEA BETWEEN D.FIDE_TT_INICIO AND D.FIDE_TT_FIN ",
      "D.FIDE_TT_SUBFAMILIA_=:SUBF AND :HORA_LINEA BETWEEN D.FIDE_TT_INICIO AND D.FIDE_TT_FIN ",
      "D.FIDE_TT_ARTICULO_=:ART AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS NULL ",
      "D.FIDE_TT_SUBFAMILIA_=:SUBF AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS NULL ",
      "D.FIDE_TT_MARCA_=:MARCA AND D.FIDE_TT_INICIO IS NULL AND D.FIDE_TT_FIN IS NULL ",
  };
  std::string bloques;
  int prioridad = 1;
  for (const char* condicion : kCondiciones) {
    // Goes before each block but the first, giving 5 separators for 6 blocks. The number is raised
    // afterwards, inside the SELECT text.
    if (prioridad > 1) bloques += "UNION ALL\n";
    // UNION ALL needs the same columns in each block, so only the condition varies. The column
    // names match those of CargarDetalles, plus PRIORIDAD, which CargarFila doesn't read.
    bloques += "SELECT " + std::to_string(prioridad++) +
               " AS PRIORIDAD, D.*, A.NOMBRE AS NOMBRE_ART, S.NOMBRE AS NOMBRE_SUBF, M.MARCA AS NOMBRE_MARCA \n"
               "FROM FIDE_DETALLE_TIPO_TARJETA D \n"
               "LEFT OUTER JOIN ARTICULO A ON A.ARTICULO_=D.FIDE_TT_ARTICULO_\n"
               "LEFT OUTER JOIN MARCA M ON M.MARCA_=D.FIDE_TT_MARCA_\n"
               "LEFT OUTER JOIN SUBFAMILIA S ON S.SUBFAMILIA_=D.FIDE_TT_SUBFAMILIA_\n"
               "WHERE D.FIDE_TT_TIPO_=:TIPO_ AND " +
               std::string(condicion) + "\n";
  }
  // Column 1 is PRIORIDAD, so the best-ranked match comes first. Without this clause SQL promises
  // no order between the blocks.
  SetSQL(query, {bloques + "ORDER BY 1;"});
  // Bound as a date because the bounds are whole days: a sale at 18:30 on the last day, 45010.77
  // against a bound of 45010, would otherwise fall outside the window.
  BindParams(query, {{"TIPO_", FIDE_TT_TIPO_}, {"HORA_LINEA", SqlDate{fecha}}});
  // An empty code is bound as NULL, which equals nothing.
  BindCode(query.ParamByName("ART"), articulo);
  BindCode(query.ParamByName("SUBF"), subfamilia);
  BindCode(query.ParamByName("MARCA"), marca);
  query.Open();
  std::unique_ptr<TDetalleTjtaFidelizacion> detalle;
  // Lower-ranked matches are ignored. The row is copied into a new object, so the result stays
  // usable once the query is closed.
  if (!query.IsEmpty()) {
    query.First();
    detalle = std::make_unique<TDetalleTjtaFidelizacion>();
    detalle->CargarFila(query);
  }
  query.Close();
  return detalle;
}

// ---- TTarjetaFidelizacion ----

TTarjetaFidelizacion::TTarjetaFidelizacion()
    : TObjetoGestion({"CLIENTE", "TFIDE_NUMERO_", "Tarjeta fidelizaci\xC3\xB3n", "TARFID", 15}),
      tipo_(std::make_unique<TTipoTarjetaFidelizacion>()) {}

TTarjetaFidelizacion::~TTarjetaFidelizacion() = default;

void TTarjetaFidelizacion::Limpiar() {
  numero_.clear();
  TFIDE_SALDO = 0;
  TFIDE_SALDO_CONSOL = 0;
  TFIDE_FECHA_CONSOL = 0;
  TFIDE_ACTIVA = true;
  CLIENTE_ = 0;
  // The type object is emptied, not replaced, so references obtained from GetTipoTarjeta stay
  // valid.
  tipo_->Limpiar();
  MarcarNuevo();
}

void TTarjetaFidelizacion::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int TTarjetaFidelizacion::CargarFila(TDataSet& ds) {
  return EnmarcarLectura([&] {
    ReadIfPresent(ds, "TFIDE_NUMERO_", numero_);
    ReadIfPresent(ds, "TFIDE_SALDO", TFIDE_SALDO);
    ReadIfPresent(ds, "TFIDE_SALDO_CONSOL", TFIDE_SALDO_CONSOL);
    ReadIfPresent(ds, "TFIDE_FECHA_CONSOL", TFIDE_FECHA_CONSOL);
    ReadYesNoIfPresent(ds, "TFIDE_ACTIVA", TFIDE_ACTIVA);
    ReadIfPresent(ds, "CLIENTE_", CLIENTE_);
    int32_t tipo = 0;
    // The code comes from the customer's own column, so a row without the FIDE_TT_ columns still
    // tells which type the card has. When TFIDE_TIPO_ is missing from the dataset, the type is
    // left as it was.
    if (ReadIfPresent(ds, "TFIDE_TIPO_", tipo)) {
      tipo_->FIDE_TT_TIPO_ = tipo;
      tipo_->CargarFila(ds);
    }
    MarcarLeido();
  });
}

int TTarjetaFidelizacion::Insertar(TIBSQL&) { return 0; }

int TTarjetaFidelizacion::Consultar(TIBQuery& query) {
  // The outer join lets a card be found even when its type code is NULL or matches no stored type.
  OpenSQL(query,
          {"SELECT * FROM CLIENTE C LEFT OUTER JOIN FIDE_TIPO_TARJETA TT ON TT.FIDE_TT_TIPO_=C.TFIDE_TIPO_",
           "WHERE C.TFIDE_NUMERO_=:NUMERO_"},
          {{"NUMERO_", numero_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarFila(query);
    // CargarFila fills the type from the joined row but brings no rules, so the type looks itself
    // up by the code just read. This reuses the query, which is why the row count was taken
    // earlier.
    tipo_->Consultar(query);
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

// Takes the code from the linked customer object, not from the CLIENTE_ field, which just records
// the row the card was read from. A loaded card therefore still needs SetCliente before it can be
// written. The operation name opens the error message.
int32_t TTarjetaFidelizacion::CodigoCliente(const char* operacion) const {
  if (!cliente_)
    throw Exception(std::string(operacion) + " - Tarjeta fidelizaci\xC3\xB3n " + numero_ +
                    ": la tarjeta no tiene cliente");
  return cliente_->GetCliente();
}

int TTarjetaFidelizacion::Actualizar(TIBSQL& sql) {
  // Obtained first so that a card without a customer raises before the statement is touched.
  const int32_t cliente = CodigoCliente("Actualizar");
  SetSQL(sql,
         {"UPDATE CLIENTE SET TFIDE_TIPO_=:TFIDE_TIPO_, TFIDE_SALDO=:TFIDE_SALDO, "
          "TFIDE_SALDO_CONSOL=:TFIDE_SALDO_CONSOL, TFIDE_FECHA_CONSOL=:TFIDE_FECHA_CONSOL, "
          "TFIDE_ACTIVA=:TFIDE_ACTIVA, SINCRONIZADO='N' WHERE CLIENTE_=:CLIENTE_ AND TFIDE_NUMERO_=:TFIDE_NUMERO_"});
  // Uses the same whole-day test as DiaONulo, but the value is bound as a timestamp: 45000.5 keeps
  // its noon, while 0.5 has no day and becomes NULL.
  const bool sinFecha = std::trunc(TFIDE_FECHA_CONSOL.Val) == 0;
  BindParams(sql, {{"CLIENTE_", cliente},
                   {"TFIDE_NUMERO_", numero_},
                   {"TFIDE_TIPO_", tipo_->FIDE_TT_TIPO_},
                   {"TFIDE_SALDO", TFIDE_SALDO},
                   {"TFIDE_SALDO_CONSOL", TFIDE_SALDO_CONSOL},
                   sinFecha ? SqlParam("TFIDE_FECHA_CONSOL", SqlNull)
                            : SqlParam("TFIDE_FECHA_CONSOL", SqlTimeStamp{TFIDE_FECHA_CONSOL}),
                   {"TFIDE_ACTIVA", YesNo(TFIDE_ACTIVA)}});
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

int TTarjetaFidelizacion::Eliminar(TIBSQL& sql) {
  const int32_t cliente = CodigoCliente("Eliminar");
  // An UPDATE, because the card is part of the customer's row and that row must survive. It is
  // selected by customer code alone, while Actualizar also requires the card number to match.
  const int filas = ExecSQL(sql,
                            {"UPDATE CLIENTE SET TFIDE_NUMERO_=NULL, TFIDE_TIPO_=NULL, TFIDE_SALDO=NULL, "
                             "TFIDE_SALDO_CONSOL=NULL, TFIDE_FECHA_CONSOL=NULL, TFIDE_ACTIVA=NULL, SINCRONIZADO='N' "
                             "WHERE CLIENTE_=:CLIENTE_"},
                            {{"CLIENTE_", cliente}});
  MarcarGuardado();
  return filas;
}

Variant TTarjetaFidelizacion::GetClave() const { return Variant(numero_); }
void TTarjetaFidelizacion::SetClave(const Variant& clave) {
  // An empty key gives an empty number, as in a cleared card.
  numero_ = clave.IsEmpty() ? std::string() : clave.AsString();
}

void TTarjetaFidelizacion::Copiar(const TTarjetaFidelizacion& origen) {
  if (&origen == this) return;
  numero_ = origen.numero_;
  TFIDE_SALDO = origen.TFIDE_SALDO;
  TFIDE_SALDO_CONSOL = origen.TFIDE_SALDO_CONSOL;
  TFIDE_FECHA_CONSOL = origen.TFIDE_FECHA_CONSOL;
  TFIDE_ACTIVA = origen.TFIDE_ACTIVA;
  CLIENTE_ = origen.CLIENTE_;
  // Copies into the type this card already owns, rules included, so the two cards share nothing.
  // The customer link isn't copied: the target keeps its own, and without one Actualizar and
  // Eliminar raise.
  tipo_->Copiar(*origen.tipo_);
}
