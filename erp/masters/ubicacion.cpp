/*
 * Moves province, country and municipality between a row and the caller's objects. Reading fills
 * texts and codes in two separate calls; binding takes the names from the objects, so a text
 * changed only in the caller's string is not what BindUbicacion writes.
 */
#include "erp/masters/ubicacion.h"

#include "foundation/dbfields.h"
#include "foundation/geografia.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

void LeerNombresUbicacion(TDataSet& ds, const char* columnaProvincia, const char* columnaPais,
                          std::string& textoProvincia, std::string& textoPais, TProvincia& provincia, TPais& pais) {
  if (ReadIfPresent(ds, columnaProvincia, textoProvincia)) provincia.SetNombre(textoProvincia);
  if (ReadIfPresent(ds, columnaPais, textoPais)) pais.SetNombre(textoPais);
}

void LeerCodigosUbicacion(TDataSet& ds, TProvincia& provincia, TPais& pais, TMunicipio& municipio) {
  // Shared by the three reads; each value is used only after its own read succeeded, so a code
  // never carries over to the next object.
  int32_t codigo = 0;
  if (ReadIfPresent(ds, "PROVINCIA_", codigo)) provincia.SetCodigo(codigo);
  if (ReadIfPresent(ds, "PAIS_", codigo)) {
    // Both country objects get the code, as the province's own country need not be the `pais`
    // passed in.
    provincia.GetPais().SetCodigo(codigo);
    pais.SetCodigo(codigo);
  }
  if (ReadIfPresent(ds, "MUNICIPIO_", codigo)) municipio.SetCodigo(codigo);
  std::string nombre;
  if (ReadIfPresent(ds, "MUNICIPIO", nombre)) municipio.SetNombre(nombre);
}

void BindCodigosProvincia(TIBSQL& sql, const TProvincia& provincia, const TPais& pais) {
  BindCode(sql.ParamByName("Provincia_"), provincia.GetCodigo());
  BindCode(sql.ParamByName("Pais_"), pais.GetCodigo());
}

void BindUbicacion(TIBSQL& sql, const TProvincia& provincia, const TPais& pais, const TMunicipio& municipio) {
  BindParams(sql, {{"Provincia", provincia.GetNombre()}, {"Pais", pais.GetNombre()}});
  BindCodigosProvincia(sql, provincia, pais);
  // The code decides for both columns: a municipality with a name but code 0 is stored as NULL in
  // both.
  if (municipio.GetCodigo() > 0)
    BindParams(sql, {{"MUNICIPIO_", municipio.GetCodigo()}, {"MUNICIPIO", municipio.GetNombre()}});
  else BindParams(sql, {{"MUNICIPIO_", SqlNull}, {"MUNICIPIO", SqlNull}});
}
