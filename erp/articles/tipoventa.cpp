/*
 * Ties a sale type to its TIPOVENTA row through a column table and two statement texts handed to
 * the base class. The description is read, copied and cleared by the table but bound in
 * EnlazarAparte, because its parameter is not named after its column. Renaming that parameter
 * means changing both texts and the binding.
 */
#include "erp/articles/tipoventa.h"

#include <string_view>

#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

using namespace columnas;

// The statements bind the description by hand.
const TColumnas<TTipoVenta> kColumnas{
    {"TIPOVENTA_", &TTipoVenta::Codigo, kFila | kRequerida | kClave},
    {"DESCTIPOVENTA", &TTipoVenta::Descripcion, kLeer | kCopiar | kLimpiar | kRequerida},
};

constexpr std::string_view kAlta[] = {
    "INSERT INTO TIPOVENTA(TIPOVENTA_,DESCTIPOVENTA) VALUES (UPPER(:TIPOVENTA_), :descripcion)"};
constexpr std::string_view kCambio[] = {
    "UPDATE TIPOVENTA SET DESCTIPOVENTA = :descripcion WHERE TIPOVENTA_ = :TIPOVENTA_"};

}  // namespace

TTipoVenta::TTipoVenta()
    : TMaestroCodigo(&TTipoVenta::Codigo, &TTipoVenta::Descripcion,
                     {"TIPOVENTA", "TIPOVENTA_", "Tipo venta", "TIPVEN", 8, {{}, {}, kAlta, kCambio}}) {}

const TColumnasBase* TTipoVenta::TablaColumnas() const { return &kColumnas; }

void TTipoVenta::EnlazarAparte(TIBSQL& sql, bool) const { BindParams(sql, {{"descripcion", Descripcion}}); }

TTipoVenta& TTipoVenta::Copiar(const TTipoVenta& o) {
  CopiarColumnas(o);
  return *this;
}

bool TTipoVenta::Distinto(const TTipoVenta& o) const {
  // Codes "A" and "a" make two types distinct; descriptions "Web" and "Web " do not.
  return Codigo != o.Codigo || Trim(Descripcion) != Trim(o.Descripcion);
}
