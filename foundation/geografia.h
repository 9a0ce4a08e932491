#pragma once
// Countries, provinces and municipalities of addresses (tables PAIS,
// PROVINCIA and AUTONOMIA). Read-only: address-holding classes embed them and
// copy them with Copiar. Spain is the default country.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objetogestion.h"

class TPais;

// A municipality: a plain code and name.
class TMunicipio {
 public:
  TMunicipio() = default;
  void Copiar(const TMunicipio& o);
  void Limpiar();
  int32_t GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  void SetCodigo(int32_t v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }

 private:
  int32_t codigo_ = 0;
  std::string nombre_;
};

class TProvincia : public TObjetoGestion {
 public:
  TProvincia();
  ~TProvincia() override;

  void Limpiar() override;
  // Reads PROVINCIA_, PROVINCIA, NUT_III, AUTONOMIA_, PAIS_, PAIS and
  // AUTONOMIA; every column must be present.
  void CargarDeDataSet(TDataSet& ds) override;
  // Looks the province up by its code and its country's code.
  int Consultar(TIBQuery& query) override;

  // Code, name, region and statistical code; the country is not copied.
  void Copiar(const TProvincia& o);
  void LiberarMunicipios();

  int32_t GetCodigo() const { return codigo_; }
  const std::string& GetNombre() const { return nombre_; }
  int32_t GetAutonomia() const { return autonomia_; }
  const std::string& GetNombreAutonomia() const { return nombreAutonomia_; }
  const std::string& GetNut3() const { return nut3_; }
  TPais& GetPais() const { return *pais_; }
  std::vector<std::unique_ptr<TMunicipio>>& GetMunicipios() { return municipios_; }

  void SetCodigo(int32_t v) { codigo_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }
  void SetAutonomia(int32_t v) { autonomia_ = v; }
  void SetNombreAutonomia(const std::string& v) { nombreAutonomia_ = v; }

 private:
  int32_t codigo_ = 0;
  std::string nombre_;
  int32_t autonomia_ = 0;
  std::string nombreAutonomia_;
  std::string nut3_;
  std::unique_ptr<TPais> pais_;
  std::vector<std::unique_ptr<TMunicipio>> municipios_;
};

class TPais : public TObjetoGestion {
 public:
  TPais();
  ~TPais() override;

  // Spain, without provinces.
  void Limpiar() override;
  // Reads the country of the current row, then its provinces from this and
  // the following rows of the same country (rows of countries joined with
  // their provinces, sorted by country). Leaves the dataset on the first row
  // of the next country, or at its end.
  void CargarDeDataSet(TDataSet& ds) override;
  // Looks the country up by its code with its provinces; an unknown code
  // makes the object Spain.
  int Consultar(TIBQuery& query) override;

  // Code, both ISO codes and name; the provinces are not copied.
  void Copiar(const TPais& o);
  void LimpiarProvincias();

  int32_t GetCodigo() const { return codigo_; }
  const std::string& GetIso3() const { return iso3_; }
  const std::string& GetIso2() const { return iso2_; }
  const std::string& GetNombre() const { return nombre_; }
  int32_t GetNumProvincias() const { return int32_t(provincias_.size()); }
  // 0-based; an index outside the list raises EListError.
  TProvincia* GetProvincia(int32_t index) const;

  void SetCodigo(int32_t v) { codigo_ = v; }
  void SetIso2(const std::string& v) { iso2_ = v; }
  void SetNombre(const std::string& v) { nombre_ = v; }

 private:
  void SetSpain();

  int32_t codigo_ = 724;
  std::string iso3_ = "ESP";
  std::string iso2_ = "ES";
  std::string nombre_ = "Espa\xC3\xB1"
                        "a";
  std::vector<std::unique_ptr<TProvincia>> provincias_;
};

// Every country with its provinces, read in one query.
class TConjuntoPaises {
 public:
  TConjuntoPaises() = default;
  ~TConjuntoPaises();
  TConjuntoPaises(const TConjuntoPaises&) = delete;
  TConjuntoPaises& operator=(const TConjuntoPaises&) = delete;

  // The query to read with (not owned); attach it before Cargar.
  void SetQuery(TIBQuery* q) { query_ = q; }
  TIBQuery* GetQuery() const { return query_; }

  // Loads every country with its provinces, in code order; returns the number
  // of rows read (not of countries).
  int Cargar();
  void Limpiar();
  // Index of the first country whose two-letter code equals the text exactly
  // (case-sensitive), or -1.
  int32_t BuscarIso2(const std::string& iso2) const;

  int32_t GetNumElementos() const { return int32_t(paises_.size()); }
  // 0-based; an index outside the list raises EListError.
  TPais* GetElemento(int32_t index) const;

 private:
  TIBQuery* query_ = nullptr;
  std::vector<std::unique_ptr<TPais>> paises_;
};
