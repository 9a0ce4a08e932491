#include "hotel/huesped.h"

#include "customers/cliente.h"
#include "foundation/geografia.h"
#include "hotel/parentesco.h"
#include "platform/db/ibx.h"
#include "platform/picture.h"

THuesped::THuesped()
    : Provincia(std::make_unique<TProvincia>()),
      Pais(std::make_unique<TPais>()),
      PaisNacimiento(std::make_unique<TPais>()),
      Municipio(std::make_unique<TMunicipio>()),
      Parentesco(std::make_unique<TParentesco>()) {
  NombreEntidad = "Huesped";
  Tag = "HUES";
  Tabla = "HUESPED";
  CampoClave = "HUESPED_";
  CodigoNumerico = 1;
}

THuesped::~THuesped() = default;

void THuesped::Limpiar() {
  HUESPED_ = 0;
  Nuevo = 1;
  Modificado = 0;
}

void THuesped::CargarDeDataSet(TDataSet& ds) { LoadRow(ds); }
int THuesped::LoadRow(TDataSet& ds) {
  ReadIfPresent(ds, "HUESPED_", HUESPED_);
  return 1;
}
int THuesped::Consultar(TIBQuery&) { return 0; }
int THuesped::Insertar(TIBSQL&) { return 0; }
int THuesped::Actualizar(TIBSQL&) { return 0; }
Variant THuesped::GetClave() const { return Variant(HUESPED_); }
void THuesped::SetClave(const Variant& clave) { HUESPED_ = clave.AsInteger(); }
std::string THuesped::GetDescripcion() const { return NOMBRE + " " + APELLIDO1 + " " + APELLIDO2; }
std::string THuesped::GetDescripcionCorta() const { return std::string(); }
void THuesped::CargarFirma(TIBQuery&) {}
int THuesped::GuardarFirma(TIBSQL&) { return 0; }
