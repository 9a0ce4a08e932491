#include "erp/articles/almacen.h"

#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "foundation/dbfields.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

SqlParam TextoONulo(std::string_view nombre, const std::string& v) {
  return v.empty() ? SqlParam(nombre, SqlNull) : SqlParam(nombre, v);
}

// The linked article's classification columns and the row's own figures
// (stock only when its statement names it).
void EnlazarClasificacion(TIBSQL& sql, const TArticulo& a) {
  const int32_t iva = a.GetIvaVenta().GetCodigo();
  BindParams(sql, {TextoONulo("magnitud_", a.GetMagnitud().GetCodigo()),
                   iva > 0 ? SqlParam("iva_", iva) : SqlParam("iva_", SqlNull),
                   TextoONulo("subfamilia_", a.GetSubFamilia().GetCodigo()),
                   TextoONulo("familia_", a.GetSubFamilia().GetFamilia().GetCodigo()),
                   {"articulo_", a.GetCodigo()}});
}

}  // namespace

TAlmacen::TAlmacen() {
  NombreEntidad = "\xC3\x81lmac\xC3\xA9n";
  Tag = "ALMA";
  Tabla = "ALMACEN";
  CampoClave = "ALMACEN_";
  LongitudCodigo = 3;
}

TAlmacen::~TAlmacen() = default;

void TAlmacen::Limpiar() {
  for (std::string* s : {&Codigo, &Nombre, &Direccion, &Poblacion, &CPostal, &TextoProvincia, &TextoPais, &Telefono1,
                         &Telefono2, &Fax, &Email, &Ubicacion, &IdDispositivo})
    s->clear();
  Stock = ExMin = ExMax = 0;
  Sincronizado = Talvesk = false;
  Provincia.Limpiar();
  Pais.Limpiar();
  MarcarNuevo();
}

void TAlmacen::CargarDeDataSet(TDataSet& ds) {
  Codigo = ds.FieldByName("ALMACEN_").AsString();
  Nombre = ds.FieldByName("NOMBRE").AsString();
  Direccion = ds.FieldByName("DIRECCION").AsString();
  Poblacion = ds.FieldByName("POBLACION").AsString();
  CPostal = ds.FieldByName("CPOSTAL").AsString();
  TextoProvincia = ds.FieldByName("PROVINCIA").AsString();
  TextoPais = ds.FieldByName("PAIS").AsString();
  Provincia.SetCodigo(ds.FieldByName("PROVINCIA_").AsInteger());
  const int32_t pais = ds.FieldByName("PAIS_").AsInteger();
  Provincia.GetPais().SetCodigo(pais);
  Pais.SetCodigo(pais);
  Telefono1 = ds.FieldByName("TELEFONO1").AsString();
  Telefono2 = ds.FieldByName("TELEFONO2").AsString();
  Fax = ds.FieldByName("FAX").AsString();
  Email = ds.FieldByName("EMAIL").AsString();
  Talvesk = IsYes(ds.FieldByName("TALVESK").AsString());
  IdDispositivo = ds.FieldByName("IDDISPOSITIVO").AsString();
  MarcarLeido();
}

int TAlmacen::Consultar(TIBQuery& query) { return ConsultarConFiltro(query, true); }

int TAlmacen::ConsultarConFiltro(TIBQuery& query, bool incluirTalvesk) {
  SetSQL(query, {"SELECT * FROM ALMACEN WHERE almacen_ = :almacen_",
                 incluirTalvesk ? "" : "AND (Talvesk is null or Talvesk != 'S')"});
  BindParams(query, {{"almacen_", Codigo}});
  query.Open();
  return LeerFilaConsultada(query);
}

void TAlmacen::EnlazarAlmacen(TIBSQL& sql) const {
  const int32_t provincia = Provincia.GetCodigo(), pais = Pais.GetCodigo();
  // A province or country loaded by code only carries no name: the stored
  // text stays.
  const std::string& nombreProvincia = Provincia.GetNombre().empty() ? TextoProvincia : Provincia.GetNombre();
  const std::string& nombrePais = Pais.GetNombre().empty() ? TextoPais : Pais.GetNombre();
  BindParams(sql, {{"almacen_", Codigo},
                   {"nombre", Nombre},
                   {"direccion", Direccion},
                   {"poblacion", Poblacion},
                   {"cpostal", CPostal},
                   {"provincia", nombreProvincia},
                   {"pais", nombrePais},
                   {"telefono1", Telefono1},
                   {"telefono2", Telefono2},
                   {"fax", Fax},
                   {"email", Email},
                   provincia != 0 ? SqlParam("provincia_", provincia) : SqlParam("provincia_", SqlNull),
                   pais != 0 ? SqlParam("pais_", pais) : SqlParam("pais_", SqlNull),
                   {"talvesk", YesNo(Talvesk)},
                   {"iddispositivo", IdDispositivo}});
}

int TAlmacen::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO ALMACEN (almacen_, nombre, direccion, poblacion, cpostal, provincia, pais, telefono1, "
               "telefono2, fax, email, provincia_, pais_, TALVESK, IDDISPOSITIVO)",
               "VALUES (:almacen_, :nombre, :direccion, :poblacion, :cpostal, :provincia, :pais, :telefono1, "
               ":telefono2, :fax, :email, :provincia_, :pais_, :TALVESK, :IDDISPOSITIVO)"});
  EnlazarAlmacen(sql);
  const int filas = ExecSQL(sql);
  MarcarEliminado();
  return filas;
}

int TAlmacen::Actualizar(TIBSQL& sql) {
  SetSQL(sql, {"UPDATE ALMACEN SET nombre = :nombre, direccion = :direccion, poblacion = :poblacion, cpostal = "
               ":cpostal, provincia = :provincia, pais = :pais, telefono1 = :telefono1, telefono2 = :telefono2, fax = "
               ":fax, email = :email, provincia_=:provincia_, pais_=:pais_, talvesk=:talvesk, "
               "iddispositivo=:iddispositivo WHERE almacen_ = :almacen_"});
  EnlazarAlmacen(sql);
  const int filas = ExecSQL(sql);
  MarcarLeido();
  return filas;
}

Variant TAlmacen::GetClave() const { return Variant(Codigo); }
void TAlmacen::SetClave(const Variant& clave) { Codigo = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TAlmacen::GetDescripcion() const { return Nombre; }
std::string TAlmacen::GetDescripcionCorta() const { return std::string(); }

TAlmacen& TAlmacen::Copiar(const TAlmacen& otro) {
  Codigo = otro.Codigo;
  Nombre = otro.Nombre;
  Direccion = otro.Direccion;
  Poblacion = otro.Poblacion;
  CPostal = otro.CPostal;
  TextoProvincia = otro.TextoProvincia;
  TextoPais = otro.TextoPais;
  Telefono1 = otro.Telefono1;
  Telefono2 = otro.Telefono2;
  Fax = otro.Fax;
  Email = otro.Email;
  Stock = otro.Stock;
  ExMin = otro.ExMin;
  ExMax = otro.ExMax;
  Ubicacion = otro.Ubicacion;
  Sincronizado = otro.Sincronizado;
  Provincia.Copiar(otro.Provincia);
  Pais.Copiar(otro.Pais);
  IdDispositivo = otro.IdDispositivo;
  Talvesk = otro.Talvesk;
  if (Articulo && otro.Articulo && Articulo != otro.Articulo) Articulo->Copiar(*otro.Articulo);
  return *this;
}

bool TAlmacen::ExisteArtAlmacen(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM ARTALMACEN WHERE (almacen_ = :almacen_ AND articulo_ = :articulo_);"},
          {{"almacen_", Codigo}, {"articulo_", Articulo->GetCodigo()}});
  const bool existe = query.RecordCount() > 0;
  query.Close();
  return existe;
}

void TAlmacen::EnlazarArtAlmacen(TIBSQL& sql) const {
  EnlazarClasificacion(sql, *Articulo);
  BindParams(sql, {{"almacen_", Codigo},
                   {"exmax", ExMax},
                   {"exmin", ExMin},
                   {"ubicart", Ubicacion},
                   {"sincronizado", YesNo(Sincronizado)}});
}

int TAlmacen::InsertarArtAlmacen(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO ARTALMACEN (articulo_, almacen_, subfamilia_, familia_, iva_, stock, exmax, exmin, "
               "magnitud_, ubicart, SINCRONIZADO_ARTALM) VALUES (:articulo_, :almacen_, :subfamilia_, :familia_, "
               ":iva_, :stock, :exmax, :exmin, :magnitud_, :ubicart, :sincronizado)"});
  EnlazarArtAlmacen(sql);
  BindParams(sql, {{"stock", Stock}});
  return ExecSQL(sql);
}

int TAlmacen::ActualizarArtAlmacen(TIBSQL& sql, bool conStock) {
  SetSQL(sql, {std::string("UPDATE ARTALMACEN SET subfamilia_ = :subfamilia_, familia_ = :familia_, iva_ = :iva_, "
                           "exmax = :exmax, exmin = :exmin, ") +
               (conStock ? "stock = :stock, " : "") +
               "magnitud_ = :magnitud_, ubicart=:ubicart, sincronizado_artalm=:sincronizado WHERE (almacen_ = "
               ":almacen_ AND articulo_ = :articulo_);"});
  EnlazarArtAlmacen(sql);
  if (conStock) BindParams(sql, {{"stock", Stock}});
  return ExecSQL(sql);
}

int TAlmacen::DescontarStock(TIBSQL& sql, double cantidad) {
  if (!Articulo || !Articulo->GetAfectaStock()) return 0;
  return ExecSQL(sql,
                 {"UPDATE ARTALMACEN SET stock = stock - :cantidad, sincronizado_artalm=:sincronizado WHERE "
                  "(almacen_ = :almacen_ AND articulo_ = :articulo_);"},
                 {{"cantidad", cantidad},
                  {"sincronizado", YesNo(Sincronizado)},
                  {"almacen_", Codigo},
                  {"articulo_", Articulo->GetCodigo()}});
}
