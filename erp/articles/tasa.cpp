/*
 * Keeps a fee and its row in TASAS in step. A column table drives the loading, clearing and
 * copying of the plain values, and each of those steps then treats the two VAT types by hand,
 * because they are objects of their own and the row holds just their codes. The base class takes
 * the look-up, insert and update texts from the constructor and calls back for the table and the
 * hand-bound parameters. A change to a VAT column therefore touches the texts, the loader and the
 * binding together.
 */
#include "erp/articles/tasa.h"

#include <string_view>

#include "foundation/columnas.h"
#include "foundation/iva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

using namespace columnas;

// In the order of the insert; the two VAT types are read and bound by hand.
// Every column but the code is read only when the row has it: the article
// reads its fee from its own joined row.
const TColumnas<TTasa> kColumnas{
    {"TASA_", &TTasa::Codigo, kFila | kRequerida | kClave},
    {"NOMBRE_TASA", &TTasa::Nombre, kFila},
    {"IVAVENTA_TASA_"},
    {"IVACOMPRA_TASA_"},
    {"PORCENTAJE_TASA", &TTasa::Porcentaje, kFila},
    {"IMPORTE_TASA", &TTasa::Importe, kFila},
    {"TASA_INCLUIDA", &TTasa::Incluida, kFila},
    {"CCVENTA_TASA", &TTasa::CtaVenta, kFila},
    {"CCCOMPRA_TASA", &TTasa::CtaCompra, kFila},
};

constexpr std::string_view kConsulta[] = {"SELECT * FROM TASAS T WHERE T.TASA_=:TASA_"};
constexpr std::string_view kAlta[] = {
    "INSERT INTO TASAS (TASA_, NOMBRE_TASA, IVAVENTA_TASA_, IVACOMPRA_TASA_, PORCENTAJE_TASA, "
    "IMPORTE_TASA, TASA_INCLUIDA, CCVENTA_TASA, CCCOMPRA_TASA)",
    "VALUES (:TASA_, :NOMBRE_TASA, :IVAVENTA_TASA_, :IVACOMPRA_TASA_, :PORCENTAJE_TASA, "
    ":IMPORTE_TASA, :TASA_INCLUIDA, :CCVENTA_TASA, :CCCOMPRA_TASA)"};
constexpr std::string_view kCambio[] = {
    "UPDATE TASAS SET NOMBRE_TASA=:NOMBRE_TASA, IVAVENTA_TASA_=:IVAVENTA_TASA_, "
    "IVACOMPRA_TASA_=:IVACOMPRA_TASA_, ",
    "PORCENTAJE_TASA=:PORCENTAJE_TASA, IMPORTE_TASA=:IMPORTE_TASA, TASA_INCLUIDA=:TASA_INCLUIDA, "
    "CCVENTA_TASA=:CCVENTA_TASA, CCCOMPRA_TASA=:CCCOMPRA_TASA",
    "WHERE TASA_=:TASA_"};

}  // namespace

TTasa::TTasa()
    : TMaestroCodigo(&TTasa::Codigo, &TTasa::Nombre,
                     {"TASAS", "TASA_", "Tasa", "TASA", 8, {kConsulta, {}, kAlta, kCambio}}),
      ivaVenta_(std::make_unique<TIva>()),
      ivaCompra_(std::make_unique<TIva>()) {}

// Defined here, where TIva is a complete type: the header only declares it, and the owning
// pointers need the full type to delete it.
TTasa::~TTasa() = default;

const TColumnasBase* TTasa::TablaColumnas() const { return &kColumnas; }

void TTasa::Limpiar() {
  LimpiarColumnas();
  ivaVenta_->Limpiar();
  ivaCompra_->Limpiar();
  MarcarLimpio();
}

void TTasa::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  // When the row lacks the column, this step leaves the VAT type as it was.
  if (ds.FindField("ivaventa_tasa_")) ivaVenta_->CargarIvaVentaTasas(ds);
  if (ds.FindField("ivacompra_tasa_")) ivaCompra_->CargarIvaCompraTasas(ds);
  MarcarGuardado();
}

// The insert flag is not needed: both texts name the same two VAT parameters.
void TTasa::EnlazarAparte(TIBSQL& sql, bool) const {
  const int32_t venta = ivaVenta_->GetCodigo();
  const int32_t compra = ivaCompra_->GetCodigo();
  BindParams(sql, {SqlNullIf(venta <= 0, "IVAVENTA_TASA_", venta), SqlNullIf(compra <= 0, "IVACOMPRA_TASA_", compra)});
}

TTasa& TTasa::Copiar(const TTasa& o) {
  CopiarColumnas(o);
  // Copies into the VAT object already owned, so references given out by GetIvaVenta stay valid.
  ivaVenta_->Copiar(*o.ivaVenta_);
  ivaCompra_->Copiar(*o.ivaCompra_);
  return *this;
}
