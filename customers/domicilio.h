#pragma once
// The postal and contact part shared by a customer's delivery addresses and
// its sub-accounts: street address, town, postcode, the province and country
// as free texts and as records, the municipality, fax and e-mail. The two
// classes derive from it and add what is theirs (phones, keys, notes).
//
// Ownership: the address embeds its province and country and owns its
// municipality. Lifetime: that of the object deriving from it. Threads: one
// thread at a time; it reads rows the owner selected and writes none.
#include <memory>
#include <string>

#include "foundation/geografia.h"

class TDataSet;

class TDomicilio {
 public:
  TDomicilio(const TDomicilio&) = delete;
  TDomicilio& operator=(const TDomicilio&) = delete;

  const std::string& GetDireccion() const { return textos_.Direccion; }
  const std::string& GetPoblacion() const { return textos_.Poblacion; }
  const std::string& GetNombreProvincia() const { return textos_.NombreProvincia; }  // province text
  const std::string& GetCPostal() const { return textos_.CPostal; }
  const std::string& GetNombrePais() const { return textos_.NombrePais; }  // country text
  const std::string& GetFax() const { return textos_.Fax; }
  const std::string& GetEmail() const { return textos_.Email; }
  TProvincia& GetProvincia() { return provincia_; }
  const TProvincia& GetProvincia() const { return provincia_; }
  TPais& GetPais() { return pais_; }
  const TPais& GetPais() const { return pais_; }
  TMunicipio& GetMunicipio() const { return *municipio_; }

  void SetDireccion(const std::string& v) { textos_.Direccion = v; }
  void SetPoblacion(const std::string& v) { textos_.Poblacion = v; }
  void SetNombreProvincia(const std::string& v) { textos_.NombreProvincia = v; }
  void SetCPostal(const std::string& v) { textos_.CPostal = v; }
  void SetNombrePais(const std::string& v) { textos_.NombrePais = v; }
  void SetFax(const std::string& v) { textos_.Fax = v; }
  void SetEmail(const std::string& v) { textos_.Email = v; }

 protected:
  TDomicilio();
  ~TDomicilio();

  // Reads <prefijo>Direccion, <prefijo>Poblacion and <prefijo>CPostal, the
  // province and country texts <prefijo>Provincia and <prefijo>Pais (which
  // also name the records), then Provincia_, Pais_ (the country's code and
  // its province's country), MUNICIPIO_ and MUNICIPIO; each only when the row
  // has the column. Errors of the dataset reach the caller.
  void LeerDomicilio(TDataSet& ds, const std::string& prefijo);
  // Reads <prefijo>Fax and <prefijo>Email, each only when the row has it.
  void LeerFaxEmail(TDataSet& ds, const std::string& prefijo);
  // Texts, province (not the country it carries), country and municipality.
  void CopiarDomicilio(const TDomicilio& o);

 private:
  // The texts, copied as one.
  struct Textos {
    std::string Direccion;
    std::string Poblacion;
    std::string NombreProvincia;
    std::string CPostal;
    std::string NombrePais;
    std::string Fax;
    std::string Email;
  };

  Textos textos_;
  TProvincia provincia_;
  TPais pais_;
  std::unique_ptr<TMunicipio> municipio_;
};
