#pragma once
// A shipping method (table FORMAENVIO): a carrier or delivery mode with its
// identity and contact data. Delivery notes and goods receipts hold one and
// store only its code.
#include <memory>
#include <string>

#include "foundation/geografia.h"
#include "foundation/objetogestion.h"

template <class T>
class TColumnas;

class TFormaEnvio : public TObjetoGestion {
 public:
  TFormaEnvio();
  ~TFormaEnvio() override;

  void Limpiar() override;
  // formaenvio_ and Descripcion are required; every other column is read
  // only when the dataset has it.
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override;

  void Copiar(const TFormaEnvio& o);

  const std::string& GetCodigo() const { return codigo_; }
  const std::string& GetRazonSocial() const { return razonSocial_; }
  const std::string& GetNif() const { return nif_; }
  const std::string& GetDireccion() const { return direccion_; }
  const std::string& GetPoblacion() const { return poblacion_; }
  const std::string& GetCPostal() const { return cpostal_; }
  TProvincia& GetProvincia() { return provincia_; }
  const TProvincia& GetProvincia() const { return provincia_; }
  TPais& GetPais() { return pais_; }
  const TPais& GetPais() const { return pais_; }
  const std::string& GetTelefono1() const { return tlf1_; }
  const std::string& GetTelefono2() const { return tlf2_; }
  const std::string& GetEmail() const { return email_; }
  const std::string& GetFax() const { return fax_; }
  const std::string& GetRopo() const { return ropo_; }
  TMunicipio& GetMunicipio() { return *municipio_; }
  const TMunicipio& GetMunicipio() const { return *municipio_; }

  void SetCodigo(const std::string& v) { codigo_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  void SetRazonSocial(const std::string& v) { razonSocial_ = v; }
  void SetNif(const std::string& v) { nif_ = v; }
  void SetDireccion(const std::string& v) { direccion_ = v; }
  void SetPoblacion(const std::string& v) { poblacion_ = v; }
  void SetCPostal(const std::string& v) { cpostal_ = v; }
  void SetTelefono1(const std::string& v) { tlf1_ = v; }
  void SetTelefono2(const std::string& v) { tlf2_ = v; }
  void SetEmail(const std::string& v) { email_ = v; }
  void SetFax(const std::string& v) { fax_ = v; }
  void SetRopo(const std::string& v) { ropo_ = v; }

 private:
  // Insertar (alta) or Actualizar.
  int Guardar(TIBSQL& sql, bool alta);
  // The FORMAENVIO row, in the order of the insert's column list.
  static const TColumnas<TFormaEnvio>& Columnas();
  void EnlazarFila(TIBSQL& sql) const;

  std::string codigo_;
  std::string descripcion_;
  std::string razonSocial_;
  std::string nif_;
  std::string direccion_;
  std::string poblacion_;
  std::string cpostal_;
  TProvincia provincia_;
  TPais pais_;
  std::string tlf1_;
  std::string tlf2_;
  std::string email_;
  std::string fax_;
  std::string ropo_;
  std::unique_ptr<TMunicipio> municipio_;
};
