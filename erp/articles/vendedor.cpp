/*
 * Loads, stores and copies a staff member, spread over the VENDEDOR row, the VEND_DEFVAL defaults
 * and the attached files. The column table covers the plain values; the user part is left to
 * TUsuario and the related objects are filled by code. Consultar finds the row, passes it to
 * CargarDeDataSet and then adds what a single row cannot give: full units, defaults and files.
 * Insertar and Actualizar share EnlazarFila for the row and then store the defaults and the files.
 * A new column has to be added to the table or to EnlazarFila, and to both statements.
 */
#include "erp/articles/vendedor.h"

#include "erp/articles/magnitud.h"
#include "erp/articles/tablacomision.h"
#include "foundation/columnas.h"
#include "foundation/departamento.h"
#include "foundation/ficherosobjeto.h"
#include "foundation/geografia.h"
#include "foundation/perfil.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

// The row's columns in the order they are read; the related objects' codes,
// the province and country texts, the dates and the delivery flag are bound
// by hand, and the user part (log-in, password, PIN) is read and copied by
// TUsuario.
const TColumnas<TVendedor>& TVendedor::Columnas() {
  using namespace columnas;
  using V = TVendedor;
  constexpr unsigned kCampo = kFila | kRequerida;
  // Stored and cleared here but neither read nor copied: TUsuario does those two, in
  // CargarDeDataSet and Asignar.
  constexpr unsigned kUsuario = kGrabar | kLimpiar;
  // Read but not bound by the table, because EnlazarFila chooses between this text and the name
  // held by the related object.
  constexpr unsigned kTexto = kLeer | kCopiar | kLimpiar | kRequerida;
  constexpr unsigned kFecha = kLeer | kCopiar | kLimpiar;
  // Built once, on first use. An entry with a name alone has no member behind it and is handled by
  // hand; kFila without kRequerida lets a row come without the column.
  static const TColumnas<V> columnas{
      {"VENDEDOR_", &V::Vendedor, kCampo | kClave},
      {"NOMBRE", &V::Nombre, kCampo},
      {"COMISION", &V::Comision, kCampo},
      {"LOGIN", &V::Login, kUsuario},
      {"PASS", &V::Pass, kUsuario},
      {"PIN", &V::Pin, kUsuario},
      {"IMAGEN", &V::Imagen, kCampo},
      {"TABLACOMISION"},
      {"COSTEMO", &V::CosteMO, kCampo},
      {"COSTEMO_2", &V::CosteMO2, kCampo},
      {"TARIFAMO_1", &V::TarifaMO1, kCampo},
      {"TARIFAMO_2", &V::TarifaMO2, kCampo},
      {"CATEGORIA", &V::Categoria, kCampo},
      {"NOMBRE_COMPLETO", &V::NombreCompleto, kCampo},
      {"NIF", &V::Nif, kCampo},
      {"DIRECCION", &V::Direccion, kCampo},
      {"POBLACION", &V::Poblacion, kCampo},
      {"CPOSTAL", &V::CPostal, kCampo},
      {"PROVINCIA", &V::ProvinciaTexto, kTexto},
      {"PAIS", &V::PaisTexto, kTexto},
      {"PROVINCIA_"},
      {"PAIS_"},
      {"TLFFIJO", &V::TlfFijo, kCampo},
      {"TLFMOVIL", &V::TlfMovil, kCampo},
      {"EMAIL", &V::Email, kCampo},
      {"PUESTO", &V::Puesto, kCampo},
      {"MAGNITUD_"},
      {"MAGNITUD2_"},
      {"DEPARTAMENTO_"},
      {"USRTAGID"},
      {"GOOGLE_CALENDAR_ID", &V::GoogleCalendarId, kFila},
      {"AVISO_ACCIONES", &V::AvisoAcciones, kFila},
      {"AVISO_ANTELACION_MIN", &V::AvisoAntelacionMin, kFila},
      {"EMAILCC", &V::EmailCC, kFila},
      {"FECHAALTA", &V::FechaAlta, kFecha, kAhora},
      {"FECHABAJA", &V::FechaBaja, kFecha},
      {"CTACONTABLE", &V::CtaContable, kFila},
      {"PERFIL_"},
      {"REPARTIDOR", &V::Repartidor, kCopiar | kLimpiar},
  };
  return columnas;
}

TVendedor::TVendedor()
    : TUsuario({"VENDEDOR", "VENDEDOR_", "Vendedor", "VEND", 4}),
      Provincia(std::make_unique<TProvincia>()),
      Pais(std::make_unique<TPais>()),
      TablaComision(std::make_unique<TTablaComision>()),
      Departamento(std::make_unique<TDepartamento>()),
      Magnitud(std::make_unique<TMagnitud>()),
      Magnitud2(std::make_unique<TMagnitud>()) {
  FechaAlta = Now();
  // A new seller has no country yet (code 0, no name), unlike a country object
  // on its own, which starts as Spain: a seller loaded from a row then holds
  // only the row's codes, and storing it again keeps the row's country text
  // instead of writing "Spain" over another country.
  Pais->SetCodigo(0);
  Pais->SetNombre("");
  Ficheros = std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_VENDEDOR", "VENDEDOR_");
}

// The items go first, while the seller's other members still exist.
TVendedor::~TVendedor() { LiberarElementos(); }

int TVendedor::LiberarElementos() {
  Elementos.clear();
  return 0;
}

const TColumnasBase* TVendedor::TablaColumnas() const { return &Columnas(); }

void TVendedor::Limpiar() {
  // Also sets FechaAlta back to the present moment, through the table's kAhora. The item list is
  // left as it is.
  LimpiarColumnas();
  TUsuario::Limpiar();
  Magnitud->Limpiar();
  Magnitud2->Limpiar();
  TablaComision->Limpiar();
  Provincia->Limpiar();
  Pais->Limpiar();
  Departamento->Limpiar();
  MarcarNuevo();
}

namespace {

// A unit of measure from the row: its code when the row has the code column
// and it is not NULL, then each flag whose column the row has (a plain seller
// row has none: the flags stay cleared).
void ReadUnit(TDataSet& ds, TMagnitud& m, const char* codigo, const char* sexagesimal, const char* porCajas) {
  // Cleared before any test, so an object loaded a second time does not keep the unit of the
  // previous row when the new one has none.
  m.Limpiar();
  TField* f = ds.FindField(codigo);
  if (f == nullptr || f->IsNull()) return;
  m.SetCodigo(f->AsString());
  if (TField* flag = ds.FindField(sexagesimal)) m.SetSexagesimal(IsYes(flag->AsString()));
  if (TField* flag = ds.FindField(porCajas)) m.SetPorCajas(IsYes(flag->AsString()));
}

}  // namespace

void TVendedor::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  TUsuario::CargarDeDataSet(ds);
  TablaComision->SetCodigo(int16_t(ds.FieldByName("TABLACOMISION").AsInteger()));
  Provincia->SetCodigo(ds.FieldByName("PROVINCIA_").AsInteger());
  const int32_t pais = ds.FieldByName("PAIS_").AsInteger();
  // The province carries a country object of its own; both get the same code so that they agree.
  Provincia->GetPais().SetCodigo(pais);
  Pais->SetCodigo(pais);

  ReadUnit(ds, *Magnitud, "MAGNITUD_", "sexagesimal", "porcajas");
  ReadUnit(ds, *Magnitud2, "MAGNITUD2_", "sexagesimal1", "porcajas1");

  Departamento->Limpiar();
  if (TField* f = ds.FindField("DEPARTAMENTO_"); f != nullptr && !f->IsNull()) {
    Departamento->SetCodigo(f->AsString());
  }
  // Read by hand as a number, 1 meaning yes. A row without the column leaves the flag as it was.
  if (TField* f = ds.FindField("REPARTIDOR")) Repartidor = f->AsInteger() == 1;

  MarcarLeido();
}

int TVendedor::Consultar(TIBQuery& query) {
  // The look-ups below need a query of their own, since the seller's row is still being read from
  // the first one. It shares the database and the transaction.
  TIBQuery aux(query.Database(), query.Transaction());
  OpenSQL(query, {"SELECT * FROM VENDEDOR WHERE vendedor_ = :vendedor_"}, {{"vendedor_", Vendedor}});
  const int n = query.RecordCount();
  if (n > 0) {
    query.First();
    CargarDeDataSet(query);
    // A unit whose code is not in MAGNITUD keeps the code alone; a failing
    // look-up raises to the caller.
    auto lookUp = [&](TMagnitud& m, const char* codigo) {
      m.Limpiar();
      // Still on the seller's first row: the look-ups run on the other query and do not move this
      // one.
      TField& f = query.FieldByName(codigo);
      if (f.IsNull()) return;
      m.SetCodigo(f.AsString());
      m.Consultar(aux);
    };
    // Replaces the unit CargarDeDataSet took from the row: this row comes from VENDEDOR alone and
    // has no flag columns, so the flags have to come from the unit's own look-up.
    lookUp(*Magnitud, "MAGNITUD_");
    lookUp(*Magnitud2, "MAGNITUD2_");
    CargarValoresDefecto(aux);
    Ficheros->Cargar(aux);
    MarcarGuardado();
  }
  query.Close();
  return n;
}

void TVendedor::EnlazarFila(TIBSQL& sql) const {
  // Bound as for an insert in both cases: the two statements name the same parameters, and the
  // update uses the code in its WHERE.
  Columnas().Enlazar(sql, *this, true);
  auto text = [&](const char* p, const std::string& v) { sql.ParamByName(p).SetString(v); };
  BindCode(sql.ParamByName("MAGNITUD_"), Magnitud->GetCodigo());
  BindCode(sql.ParamByName("MAGNITUD2_"), Magnitud2->GetCodigo());
  // A code of 0 or less means no commission table and is stored as NULL.
  if (TablaComision->GetCodigo() <= 0) sql.ParamByName("TABLACOMISION").Clear();
  else sql.ParamByName("TABLACOMISION").SetInteger(TablaComision->GetCodigo());
  // The province and country names come from their objects; a seller whose
  // objects were never looked up keeps the texts read from its row.
  text("PROVINCIA", Provincia->GetNombre().empty() ? ProvinciaTexto : Provincia->GetNombre());
  text("PAIS", Pais->GetNombre().empty() ? PaisTexto : Pais->GetNombre());
  BindCode(sql.ParamByName("PROVINCIA_"), Provincia->GetCodigo());
  BindCode(sql.ParamByName("PAIS_"), Pais->GetCodigo());
  BindCode(sql.ParamByName("DEPARTAMENTO_"), Departamento->GetCodigo());
  BindCode(sql.ParamByName("USRTAGID"), UsrTagId);
  // Moments are bound as date-time values (time of day kept), never as
  // regional text; a value whose whole-day part is 0 is NULL.
  auto moment = [&](const char* p, TDateTime v) {
    // Day numbers: 45000.5 is bound with its noon time, while 0.75 is a time without a day,
    // truncates to 0 and becomes NULL.
    if (int64_t(v.Val) == 0) sql.ParamByName(p).Clear();
    else sql.ParamByName(p).SetDateTime(v);
  };
  moment("FECHAALTA", FechaAlta);
  moment("FECHABAJA", FechaBaja);
  BindCode(sql.ParamByName("PERFIL_"), Perfil->GetCodigo());
  sql.ParamByName("REPARTIDOR").SetInteger(Repartidor ? 1 : 0);
}

int TVendedor::Insertar(TIBSQL& sql) {
  SetSQL(
      sql,
      {"INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, COMISION, LOGIN, PASS, PIN, MAGNITUD_, COSTEMO, IMAGEN, TABLACOMISION, "
       "CATEGORIA, NIF, NOMBRE_COMPLETO, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, PAIS, TLFFIJO, TLFMOVIL, EMAIL, "
       "PUESTO, COSTEMO_2, TARIFAMO_1, TARIFAMO_2, MAGNITUD2_, PROVINCIA_, PAIS_, USRTAGID, DEPARTAMENTO_, "
       "GOOGLE_CALENDAR_ID, AVISO_ACCIONES, AVISO_ANTELACION_MIN, EMAILCC, FECHAALTA, FECHABAJA, CTACONTABLE, "
       "PERFIL_,REPARTIDOR)",
       "VALUES (:VENDEDOR_, :NOMBRE, :COMISION, :LOGIN, :PASS, :PIN, :MAGNITUD_, :COSTEMO, :IMAGEN, :TABLACOMISION, "
       ":CATEGORIA, :NIF, :NOMBRE_COMPLETO, :DIRECCION, :POBLACION, :PROVINCIA, :CPOSTAL, :PAIS, :TLFFIJO, :TLFMOVIL, "
       ":EMAIL, :PUESTO, :COSTEMO_2, :TARIFAMO_1, :TARIFAMO_2, :MAGNITUD2_, :PROVINCIA_, :PAIS_, :USRTAGID, "
       ":DEPARTAMENTO_, :GOOGLE_CALENDAR_ID, :AVISO_ACCIONES, :AVISO_ANTELACION_MIN, :EMAILCC, :FECHAALTA, :FECHABAJA, "
       ":CTACONTABLE, :PERFIL_,:REPARTIDOR)"});
  EnlazarFila(sql);
  // The count is kept now because the defaults and the files reuse the same statement object. They
  // follow the row, as they belong to the seller's code.
  const int n = ExecSQL(sql);
  GuardarValoresDefecto(sql);
  Ficheros->Guardar(sql);
  MarcarEliminado();
  return n;
}

int TVendedor::Actualizar(TIBSQL& sql) {
  // Tested before any statement runs, so a refusal leaves the row, the defaults and the files as
  // they were.
  if (Perfil->GetCodigo().empty()) throw Exception("Debe seleccionar un perfil");
  SetSQL(
      sql,
      {"UPDATE VENDEDOR SET NOMBRE = :NOMBRE, COMISION = :COMISION, LOGIN = :LOGIN, PASS = :PASS, PIN=:PIN, "
       "MAGNITUD_=:MAGNITUD_, COSTEMO=:COSTEMO, IMAGEN=:IMAGEN, TABLACOMISION=:TABLACOMISION, CATEGORIA=:CATEGORIA, "
       "NIF=:NIF, NOMBRE_COMPLETO=:NOMBRE_COMPLETO, DIRECCION=:DIRECCION, POBLACION=:POBLACION, PROVINCIA=:PROVINCIA, "
       "CPOSTAL=:CPOSTAL, PAIS=:PAIS, TLFFIJO=:TLFFIJO, TLFMOVIL=:TLFMOVIL, EMAIL=:EMAIL, PUESTO=:PUESTO, "
       "COSTEMO_2=:COSTEMO_2, TARIFAMO_1=:TARIFAMO_1, TARIFAMO_2=:TARIFAMO_2, MAGNITUD2_=:MAGNITUD2_, "
       "PROVINCIA_=:PROVINCIA_, PAIS_=:PAIS_, USRTAGID=:USRTAGID, DEPARTAMENTO_=:DEPARTAMENTO_, "
       "GOOGLE_CALENDAR_ID=:GOOGLE_CALENDAR_ID, AVISO_ACCIONES=:AVISO_ACCIONES, "
       "AVISO_ANTELACION_MIN=:AVISO_ANTELACION_MIN, EMAILCC=:EMAILCC, FECHAALTA=:FECHAALTA, FECHABAJA=:FECHABAJA, "
       "CTACONTABLE=:CTACONTABLE, PERFIL_=:PERFIL_, REPARTIDOR = :REPARTIDOR WHERE VENDEDOR_ = :VENDEDOR_"});
  EnlazarFila(sql);
  const int n = ExecSQL(sql);
  GuardarValoresDefecto(sql);
  // The stored files are removed before the present set is saved; in the reverse order the removal
  // would come after the save. The set must therefore be loaded before an update.
  Ficheros->Eliminar(sql);
  Ficheros->Guardar(sql);
  MarcarLeido();
  return n;
}

int TVendedor::Eliminar(TIBSQL& sql) {
  const int n = ExecSQL(sql, {"DELETE FROM VENDEDOR WHERE vendedor_ = :vendedor_"}, {{"vendedor_", Vendedor}});
  MarcarEliminado();
  return n;
}

int TVendedor::GuardarValoresDefecto(TIBSQL& sql) {
  // One statement serves a new seller and a known one: without a MATCHING clause Firebird decides
  // by the primary key whether to update or insert.
  SetSQL(sql,
         {"UPDATE OR INSERT INTO VEND_DEFVAL (VENDEDOR_, SERIE_, ALMACEN_) VALUES (:VENDEDOR_, :SERIE_, :ALMACEN_);"});
  sql.ParamByName("VENDEDOR_").SetString(Vendedor);
  if (ValoresDefecto.SERIE_ <= 0) sql.ParamByName("SERIE_").Clear();
  else sql.ParamByName("SERIE_").SetInteger(ValoresDefecto.SERIE_);
  // A warehouse of blanks alone counts as none and is stored as NULL. Any other code is stored
  // untrimmed.
  if (Trim(ValoresDefecto.ALMACEN_).empty()) sql.ParamByName("ALMACEN_").Clear();
  else sql.ParamByName("ALMACEN_").SetString(ValoresDefecto.ALMACEN_);
  return ExecSQL(sql);
}

Variant TVendedor::GetClave() const { return Variant(Vendedor); }
// An empty key clears the code instead of being converted to text.
void TVendedor::SetClave(const Variant& clave) { Vendedor = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TVendedor::GetDescripcion() const { return Nombre; }
std::string TVendedor::GetDescripcionCorta() const { return Imagen; }

TVendedor& TVendedor::Asignar(const TVendedor& origen) {
  // Copying onto itself would have each part read and written at once.
  if (&origen == this) return *this;
  TUsuario::Asignar(origen);
  CopiarColumnas(origen);
  // The related objects are copied by value into the ones this seller owns, so the two sellers
  // share none and references from the getters stay valid.
  TablaComision->Copiar(*origen.TablaComision);
  Magnitud->Copiar(*origen.Magnitud);
  Provincia->Copiar(*origen.Provincia);
  Pais->Copiar(*origen.Pais);
  Magnitud2->Copiar(*origen.Magnitud2);
  Departamento->Copiar(*origen.Departamento);
  return *this;
}
