/*
 * Reads and copies the address part that derived classes share, the caller's prefix choosing the
 * text columns: "ENVIO_" reads ENVIO_Direccion.
 */
#include "customers/domicilio.h"

#include "erp/masters/ubicacion.h"
#include "foundation/dbfields.h"

// The municipality exists from construction on, so the getter and the copy dereference it without
// a null test.
TDomicilio::TDomicilio() : municipio_(std::make_unique<TMunicipio>()) {}

TDomicilio::~TDomicilio() = default;

void TDomicilio::LeerDomicilio(TDataSet& ds, const std::string& prefijo) {
  ReadIfPresent(ds, (prefijo + "Direccion").c_str(), textos_.Direccion);
  ReadIfPresent(ds, (prefijo + "Poblacion").c_str(), textos_.Poblacion);
  ReadIfPresent(ds, (prefijo + "CPostal").c_str(), textos_.CPostal);
  LeerNombresUbicacion(ds, (prefijo + "Provincia").c_str(), (prefijo + "Pais").c_str(), textos_.NombreProvincia,
                       textos_.NombrePais, provincia_, pais_);
  // The codes go into the same records the call above named, and take no prefix.
  LeerCodigosUbicacion(ds, provincia_, pais_, *municipio_);
}

void TDomicilio::LeerFaxEmail(TDataSet& ds, const std::string& prefijo) {
  ReadIfPresent(ds, (prefijo + "Fax").c_str(), textos_.Fax);
  ReadIfPresent(ds, (prefijo + "Email").c_str(), textos_.Email);
}

void TDomicilio::CopiarDomicilio(const TDomicilio& o) {
  textos_ = o.textos_;
  provincia_.Copiar(o.provincia_);
  pais_.Copiar(o.pais_);
  municipio_->Copiar(*o.municipio_);
}
