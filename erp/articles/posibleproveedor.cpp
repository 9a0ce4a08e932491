/*
 * Maps a prospect supplier to its row through a column table, leaving out of it the four codes
 * that belong to related objects. Those codes travel by hand: CargarDeDataSet puts them into the
 * seller, supplier, province and country, and EnlazarAparte binds them again, turning "none" into
 * NULL. A column added to the table needs nothing more, while a new related code needs its line in
 * both methods.
 */
#include "erp/articles/posibleproveedor.h"

#include <string_view>

#include "erp/articles/posibletercero.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The row's columns, in the order of the insert; the codes of the related
// objects (NULL rules of their own) are read and bound by hand.
const TColumnas<TPosibleProveedor>& Columnas() {
  using namespace columnas;
  using P = TPosibleProveedor;
  // Built on the first call and shared by every prospect. The entries with only a name have no
  // member behind them; they keep the column in the statement, and EnlazarAparte supplies their
  // value.
  static const TColumnas<P> columnas{
      {"POSIBLEPROVEEDOR_", &P::Codigo, kFila | kClave},
      {"NOMBRE", &P::Nombre, kFila},
      {"NIF", &P::NIF, kFila},
      {"DIRECCION", &P::Direccion, kFila},
      {"POBLACION", &P::Poblacion, kFila},
      {"PROVINCIA", &P::NombreProvincia, kFila},
      {"CPOSTAL", &P::CPostal, kFila},
      {"PAIS", &P::NombrePais, kFila},
      {"EMAIL", &P::EMail, kFila},
      {"OBSERVACIONES", &P::Observaciones, kFila},
      {"VENDEDOR_PRO"},
      {"TLFFIJO", &P::TlfFijo, kFila},
      {"TLFMOVIL", &P::TlfMovil, kFila},
      {"FAX", &P::Fax, kFila},
      {"FECHAALTA", &P::FechaAlta, kFila, kAhora},
      {"PROVEEDOR_"},
      {"PROVINCIA_"},
      {"PAIS_"},
  };
  return columnas;
}

// The delete's own text; its parameter is the key column's name.
constexpr std::string_view kBaja[] = {"DELETE FROM POSIBLEPROVEEDOR WHERE posibleProveedor_ = :posibleProveedor_"};

}  // namespace

TPosibleProveedor::TPosibleProveedor()
    : TMaestroCodigo(&TPosibleProveedor::Codigo, &TPosibleProveedor::Nombre,
                     {"POSIBLEPROVEEDOR",
                      "POSIBLEPROVEEDOR_",
                      "Posible Proveedor",
                      "POSPRV",
                      8,
                      {.consulta = {}, .baja = kBaja, .alta = {}, .cambio = {}}}),
      vendedor_(std::make_unique<TVendedor>()),
      proveedor_(std::make_unique<TProveedor>()) {}

TPosibleProveedor::~TPosibleProveedor() = default;

const TColumnasBase* TPosibleProveedor::TablaColumnas() const { return &Columnas(); }

// The column table covers only the plain fields, so each related object has to be cleared on its
// own or it would keep the previous prospect's data.
void TPosibleProveedor::Limpiar() {
  LimpiarColumnas();
  vendedor_->Limpiar();
  proveedor_->Limpiar();
  Provincia.Limpiar();
  Pais.Limpiar();
  MarcarLimpio();
}

void TPosibleProveedor::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  LeerProvinciaPais(ds, Provincia, Pais);
  std::string texto;
  if (ReadIfPresent(ds, "VENDEDOR_PRO", texto)) vendedor_->SetVendedor(texto);
  // A missing column or a NULL leaves the linked supplier as it was, so a caller that reuses the
  // object must clear it first, as Consultar does.
  if (const TField* proveedor = ds.FindField("PROVEEDOR_"); proveedor && !proveedor->IsNull())
    proveedor_->SetCodigo(proveedor->AsString());
  MarcarGuardado();
}

bool TPosibleProveedor::Existe(TIBQuery& query) { return ExistePosible(query, *this, Codigo); }

int TPosibleProveedor::Consultar(TIBQuery& query) {
  // Without this, reading a prospect with a NULL PROVEEDOR_ after one linked to a supplier would
  // keep the earlier link. It happens before the row is sought, so the link is lost even when no
  // row is found.
  proveedor_->Limpiar();
  AbrirPosible(query, *this, Codigo);
  return CargarFilaConsultada(query);
}

// Copies into the related objects this prospect already owns rather than replacing them, so
// references given out by GetVendedor and GetProveedor stay valid.
TPosibleProveedor& TPosibleProveedor::Copiar(const TPosibleProveedor& o) {
  if (&o == this) return *this;
  CopiarColumnas(o);
  vendedor_->Asignar(*o.vendedor_);
  proveedor_->Copiar(*o.proveedor_);
  Provincia.Copiar(o.Provincia);
  Pais.Copiar(o.Pais);
  return *this;
}

// Both an empty seller code and "0" mean no seller, but for the supplier only an empty code does:
// a supplier code "0" would be bound as it stands. The insert and the update follow the same
// rules, so the second argument is not used.
void TPosibleProveedor::EnlazarAparte(TIBSQL& sql, bool) const {
  const std::string& vendedor = vendedor_->GetVendedor();
  const std::string& proveedor = proveedor_->GetCodigo();
  BindParams(sql, {SqlNullIf(vendedor.empty() || vendedor == "0", "VENDEDOR_PRO", vendedor),
                   SqlNullIf(proveedor.empty(), "PROVEEDOR_", proveedor),
                   SqlNullIf(Provincia.GetCodigo() == 0, "PROVINCIA_", Provincia.GetCodigo()),
                   SqlNullIf(Pais.GetCodigo() == 0, "PAIS_", Pais.GetCodigo())});
}

// A date set earlier with SetFechaAlta is overwritten here; to store a chosen date, set it and
// call Actualizar.
int TPosibleProveedor::Insertar(TIBSQL& sql) {
  // Every insert registers the prospect on the day it is stored.
  FechaAlta = Now();
  return TMaestroCodigo::Insertar(sql);
}
