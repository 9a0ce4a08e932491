/*
 * Fills a prospect supplier from a POSIBLEPROVEEDOR row and clears or copies it, driven by one
 * column table. The seller, supplier, province and country are objects rather than plain members,
 * so loading, clearing and copying each handle them by hand after the table has done its part.
 * Consultar selects by the held Codigo, so the code has to be set first.
 */
#include "erp/documents/posibleproveedor.h"

#include "erp/articles/proveedor.h"
#include "erp/documents/vendedor.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The row's columns; the codes of the related objects are read by hand.
const TColumnas<TPosibleProveedor>& Columnas() {
  using namespace columnas;
  using P = TPosibleProveedor;
  // Built on the first call and shared afterwards. An entry with no member pointer gives the table
  // nothing to fill, so a related object added here also needs its lines in Limpiar,
  // CargarDeDataSet and Copiar.
  static const TColumnas<P> columnas{
      {"POSIBLEPROVEEDOR_", &P::Codigo, kLeer | kCopiar | kLimpiar},
      {"NOMBRE", &P::Nombre, kLeer | kCopiar | kLimpiar},
      {"NIF", &P::NIF, kLeer | kCopiar | kLimpiar},
      {"DIRECCION", &P::Direccion, kLeer | kCopiar | kLimpiar},
      {"POBLACION", &P::Poblacion, kLeer | kCopiar | kLimpiar},
      {"PROVINCIA", &P::NombreProvincia, kLeer | kCopiar | kLimpiar},
      {"CPOSTAL", &P::CPostal, kLeer | kCopiar | kLimpiar},
      {"PAIS", &P::NombrePais, kLeer | kCopiar | kLimpiar},
      {"EMAIL", &P::EMail, kLeer | kCopiar | kLimpiar},
      {"OBSERVACIONES", &P::Observaciones, kLeer | kCopiar | kLimpiar},
      {"VENDEDOR_PRO"},
      {"TLFFIJO", &P::TlfFijo, kLeer | kCopiar | kLimpiar},
      {"TLFMOVIL", &P::TlfMovil, kLeer | kCopiar | kLimpiar},
      {"FAX", &P::Fax, kLeer | kCopiar | kLimpiar},
      {"FECHAALTA", &P::FechaAlta, kLeer | kCopiar | kLimpiar, kAhora},
      {"PROVEEDOR_"},
      {"PROVINCIA_"},
      {"PAIS_"},
  };
  return columnas;
}

}  // namespace

TPosibleProveedor::TPosibleProveedor()
    : vendedor_(std::make_unique<TVendedor>()), proveedor_(std::make_unique<TProveedor>()) {
  NombreEntidad = "Posible Proveedor";
  Tag = "POSPRV";
  Tabla = "POSIBLEPROVEEDOR";
  CampoClave = "POSIBLEPROVEEDOR_";
  LongitudCodigo = 8;
}

TPosibleProveedor::~TPosibleProveedor() = default;

void TPosibleProveedor::Limpiar() {
  Columnas().Limpiar(*this);
  vendedor_->Limpiar();
  proveedor_->Limpiar();
  Provincia.Limpiar();
  Pais.Limpiar();
  Nuevo = 1;
  Modificado = 0;
}

void TPosibleProveedor::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  int32_t codigo = 0;
  if (ReadIfPresent(ds, "PROVINCIA_", codigo)) Provincia.SetCodigo(codigo);
  // One country code goes to two objects, the province's own country and Pais, which keeps them in
  // step.
  if (ReadIfPresent(ds, "PAIS_", codigo)) {
    Provincia.GetPais().SetCodigo(codigo);
    Pais.SetCodigo(codigo);
  }
  std::string texto;
  if (ReadIfPresent(ds, "VENDEDOR_PRO", texto)) vendedor_->SetVendedor(texto);
  // A null or absent column leaves the supplier's code untouched.
  if (const TField* proveedor = ds.FindField("PROVEEDOR_"); proveedor && !proveedor->IsNull())
    proveedor_->SetCodigo(proveedor->AsString());
  Nuevo = 0;
  Modificado = 0;
}

bool TPosibleProveedor::Existe(TIBQuery& query) {
  OpenSQL(query, {"SELECT POSIBLEPROVEEDOR_ FROM POSIBLEPROVEEDOR WHERE POSIBLEPROVEEDOR_ = :POSIBLEPROVEEDOR_"},
          {{"POSIBLEPROVEEDOR_", Codigo}});
  const bool existe = query.RecordCount() > 0;
  query.Close();
  return existe;
}

int TPosibleProveedor::Consultar(TIBQuery& query) {
  // Since loading skips a null PROVEEDOR_, the supplier is emptied first; otherwise the code of an
  // earlier row would survive. This happens even when no row is found.
  proveedor_->Limpiar();
  OpenSQL(query, {"SELECT * FROM POSIBLEPROVEEDOR WHERE posibleproveedor_ = :posibleproveedor_"},
          {{"posibleproveedor_", Codigo}});
  return LeerFilaConsultada(query);
}

void TPosibleProveedor::SetClave(const Variant& clave) { Codigo = clave.IsEmpty() ? std::string() : clave.AsString(); }

TPosibleProveedor& TPosibleProveedor::Copiar(const TPosibleProveedor& o) {
  if (&o == this) return *this;
  Columnas().Copiar(*this, o);
  // Contents are copied into this object's own seller and supplier, so the two prospects share
  // nothing. Nuevo and Modificado are not assigned here.
  vendedor_->Asignar(*o.vendedor_);
  proveedor_->Copiar(*o.proveedor_);
  Provincia.Copiar(o.Provincia);
  Pais.Copiar(o.Pais);
  return *this;
}
