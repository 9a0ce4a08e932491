#pragma once
// A bank branch (table BANCO), identified by bank code and branch code, with
// its contact data, remittance identifiers, ledger account, province, country
// and the list of accounts held at the branch (table CUENTABANCARIA).
//
// Ownership: the bank owns the accounts of its list and frees them in
// LimpiarCuentas, Limpiar and its destructor; every listed account points back
// to this bank. Province and country are held by value.
// Saving (Insertar, Actualizar) stores the list whole: stored accounts of the
// branch that the list no longer holds are deleted, an empty list deletes all
// of them. Deleting the bank keeps its stored accounts.
// Threads: one thread at a time, like the caller's query or statement.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geografia.h"
#include "foundation/objetogestion.h"

class TCuentaBancaria;
template <class T>
class TColumnas;

class TBanco : public TObjetoGestion {
 public:
  TBanco();
  ~TBanco() override;

  // Navigation over the attached dataset by ENTIDAD and SUCURSAL; the moving
  // operations take the key from the row they reach.
  void Localizar() override;
  void Limpiar() override;
  // Every column is read only when the row has it; the accounts are not.
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  // Loads the row, all the branch's accounts, the province and the country.
  int Consultar(TIBQuery& query) override;
  // Deletes the BANCO row only.
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  std::string GetDescripcion() const override;

  // Frees the accounts of the list; returns how many there were.
  int LimpiarCuentas();
  // Replaces the list with the stored accounts of the branch (only the
  // company's own ones when soloPropias); returns the rows read.
  int CargarCuentas(TIBQuery& query, bool soloPropias);
  // Deletes the stored accounts of the branch that the list does not hold,
  // then inserts the new accounts of the list and updates the modified ones.
  void GuardarCuentas(TIBSQL& sql);
  int ActualizarBic(TIBSQL& sql);

  // Appends an account (taken over) and makes this bank its bank.
  TCuentaBancaria& AnadirCuenta(std::unique_ptr<TCuentaBancaria> cuenta);
  int32_t GetNumCuentas() const { return int32_t(cuentas_.size()); }
  // 0-based; an index outside the list raises EListError.
  TCuentaBancaria& GetCuenta(int32_t index) const;

  int32_t GetEntidad() const { return entidad_; }
  int32_t GetSucursal() const { return sucursal_; }
  void SetEntidad(int32_t v) { entidad_ = v; }
  void SetSucursal(int32_t v) { sucursal_ = v; }

  const std::string& GetNombreEntidad() const { return nombreEntidad_; }
  const std::string& GetNombreSucursal() const { return nombreSucursal_; }
  const std::string& GetDireccion() const { return direccion_; }
  const std::string& GetPoblacion() const { return poblacion_; }
  const std::string& GetNombreProvincia() const { return provinciaNombre_; }
  const std::string& GetTelefono() const { return telefono_; }
  const std::string& GetFax() const { return fax_; }
  const std::string& GetEmail() const { return email_; }
  const std::string& GetNombreContacto1() const { return nombreContacto1_; }
  const std::string& GetCargoContacto1() const { return cargoContacto1_; }
  const std::string& GetTelefonoContacto1() const { return telefonoContacto1_; }
  const std::string& GetEmailContacto1() const { return emailContacto1_; }
  const std::string& GetNombreContacto2() const { return nombreContacto2_; }
  const std::string& GetCargoContacto2() const { return cargoContacto2_; }
  const std::string& GetTelefonoContacto2() const { return telefonoContacto2_; }
  const std::string& GetEmailContacto2() const { return emailContacto2_; }
  int32_t GetIdCedenteCuaderno32() const { return idCedenteCuaderno32_; }
  const std::string& GetSufijoCuaderno19() const { return sufijoCuaderno19_; }
  const std::string& GetSufijoCuaderno58() const { return sufijoCuaderno58_; }
  const std::string& GetCtaContable() const { return ctaContable_; }
  const std::string& GetBic() const { return bic_; }
  int32_t GetCodigoAba() const { return codigoAba_; }
  TProvincia& GetProvincia() { return provincia_; }
  TPais& GetPais() { return pais_; }

  void SetNombreEntidad(const std::string& v) { nombreEntidad_ = v; }
  void SetNombreSucursal(const std::string& v) { nombreSucursal_ = v; }
  void SetDireccion(const std::string& v) { direccion_ = v; }
  void SetPoblacion(const std::string& v) { poblacion_ = v; }
  void SetNombreProvincia(const std::string& v) { provinciaNombre_ = v; }
  void SetTelefono(const std::string& v) { telefono_ = v; }
  void SetFax(const std::string& v) { fax_ = v; }
  void SetEmail(const std::string& v) { email_ = v; }
  void SetNombreContacto1(const std::string& v) { nombreContacto1_ = v; }
  void SetCargoContacto1(const std::string& v) { cargoContacto1_ = v; }
  void SetTelefonoContacto1(const std::string& v) { telefonoContacto1_ = v; }
  void SetEmailContacto1(const std::string& v) { emailContacto1_ = v; }
  void SetNombreContacto2(const std::string& v) { nombreContacto2_ = v; }
  void SetCargoContacto2(const std::string& v) { cargoContacto2_ = v; }
  void SetTelefonoContacto2(const std::string& v) { telefonoContacto2_ = v; }
  void SetEmailContacto2(const std::string& v) { emailContacto2_ = v; }
  void SetIdCedenteCuaderno32(int32_t v) { idCedenteCuaderno32_ = v; }
  void SetSufijoCuaderno19(const std::string& v) { sufijoCuaderno19_ = v; }
  void SetSufijoCuaderno58(const std::string& v) { sufijoCuaderno58_ = v; }
  void SetCtaContable(const std::string& v) { ctaContable_ = v; }
  void SetBic(const std::string& v) { bic_ = v; }
  void SetCodigoAba(int32_t v) { codigoAba_ = v; }

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The province's and the country's codes.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  // Insertar (alta) or Actualizar, with the accounts.
  int Guardar(TIBSQL& sql, bool alta);
  // The BANCO row, in the order of the insert's column list.
  static const TColumnas<TBanco>& Columnas();
  // ENTIDAD and SUCURSAL from the navigation dataset's current row.
  void TomarClave(TDataSet& ds) override;

  int32_t entidad_ = 0;
  int32_t sucursal_ = 0;
  std::string nombreEntidad_;
  std::string nombreSucursal_;
  std::string direccion_;
  std::string poblacion_;
  std::string provinciaNombre_;
  std::string telefono_;
  std::string fax_;
  std::string email_;
  std::string nombreContacto1_;
  std::string cargoContacto1_;
  std::string telefonoContacto1_;
  std::string emailContacto1_;
  std::string nombreContacto2_;
  std::string cargoContacto2_;
  std::string telefonoContacto2_;
  std::string emailContacto2_;
  int32_t idCedenteCuaderno32_ = 0;
  std::string sufijoCuaderno19_;
  std::string sufijoCuaderno58_;
  std::string ctaContable_;
  std::string bic_;
  int32_t codigoAba_ = 0;
  TProvincia provincia_;
  TPais pais_;
  std::vector<std::unique_ptr<TCuentaBancaria>> cuentas_;
};
