#pragma once
// Reading and writing the place of an address-like row (a contact, a
// delivery address, a sub-account, a bank branch): province and country
// texts that also name the province and country objects, the codes
// Provincia_ and Pais_, and the municipality MUNICIPIO_ / MUNICIPIO.
//
// Plain functions on the caller's objects; they keep nothing. Threads: the
// caller's.
#include <string>

class TDataSet;
class TIBSQL;
class TMunicipio;
class TPais;
class TProvincia;

// The province text column into `textoProvincia` and the province's name, the
// country text column into `textoPais` and the country's name; each only when
// the row has the column.
void LeerNombresUbicacion(TDataSet& ds, const char* columnaProvincia, const char* columnaPais,
                          std::string& textoProvincia, std::string& textoPais, TProvincia& provincia, TPais& pais);
// Provincia_ into the province's code; Pais_ into the code of the country the
// province carries and of `pais` (so that a province lookup by province and
// country finds the row); MUNICIPIO_ and MUNICIPIO into the municipality.
// Each only when the row has the column.
void LeerCodigosUbicacion(TDataSet& ds, TProvincia& provincia, TPais& pais, TMunicipio& municipio);
// Binds Provincia_ and Pais_ to the province's and the country's codes (NULL
// when 0).
void BindCodigosProvincia(TIBSQL& sql, const TProvincia& provincia, const TPais& pais);
// Binds Provincia and Pais to the names the objects hold, the codes as
// BindCodigosProvincia does, and MUNICIPIO_ and MUNICIPIO to the
// municipality's code and name, both NULL when the code is 0 or less.
void BindUbicacion(TIBSQL& sql, const TProvincia& provincia, const TPais& pais, const TMunicipio& municipio);
