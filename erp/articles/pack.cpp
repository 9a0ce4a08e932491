/*
 * Describes the pack to TKit: the constructor hands over a table of names, defaults and query
 * pieces, and the only reading written here is that of the header.
 */
#include "erp/articles/pack.h"

#include "erp/articles/articulo.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"

namespace {

using namespace columnas;

// Declared before kPack, which keeps its address.
const TColumnas<TPack> kCabecera{{"PACK_", &TPack::Codigo, kGrabar | kClave}, {"NOMBRE", &TPack::Nombre, kGrabar}};

// The outer joins keep a pack without components in the result: it comes back as one row whose
// APARTICULO_ is NULL, so its code and name can still be read.
const TDescripcionKit kPack{
    "Pack de art\xC3\xAD"
    "culos",
    "PACKAR",
    "PACK",
    "PACK_",
    "ARTPACK",
    "PAC",
    "PACK",
    21,
    "U",
    "SELECT P.PACK_ AS PPACK_, P.NOMBRE AS PNOMBRE, AP.ARTICULO_ AS APARTICULO_, AP.MAGNITUD_ AS APMAGNITUD_, "
    "AP.IVA_ AS APIVA_, AP.SUBFAMILIA_ AS APSUBFAMILIA_, AP.FAMILIA_ AS APFAMILIA_, AP.PROVEEDOR_ AS APPROVEEDOR_, "
    "AP.FACTOR AS APFACTOR,",
    "FROM PACK P LEFT OUTER JOIN ARTPACK AP ON P.PACK_=AP.PACK_ LEFT OUTER JOIN ARTICULO A ON "
    "A.ARTICULO_=AP.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
    "WHERE P.PACK_ = :pack_",
    "APARTICULO_",
    "APFACTOR",
    "SELECT AP.*, A.AFECTA_STOCK FROM ARTPACK AP JOIN ARTICULO A ON AP.ARTICULO_=A.ARTICULO_ WHERE PACK_ = :pack_ "
    "ORDER BY pack_, articulo_",
    &kCabecera};

}  // namespace

TPack::TPack() : TKit(kPack) {}

// For a derived kit that is stored like a pack but brings its own description.
TPack::TPack(const TDescripcionKit& descripcion) : TKit(descripcion) {}

TPack::~TPack() = default;

// The prefixed names are the aliases given to the header columns in kPack's joined read.
void TPack::CargarDeDataSet(TDataSet& ds) {
  LeerCodigoYNombre(ds, "ppack_", "pnombre");
  MarcarLeido();
}
