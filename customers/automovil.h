#pragma once
// A customer's vehicle (table AUTOMOVIL, key MATRICULA_, the plate): model,
// chassis number, purchase and warranty dates, warranty text, insurer
// details, brand, cubic capacity, colour and notes. A vehicle belongs either
// to a sub-account of a customer (CLIENTE_ and NUMERO) or to a customer
// directly (CLIENTE_ alone, NUMERO NULL).
//
// Ownership: the vehicle owns its customer object (only the code is used)
// and, when it belongs to a sub-account, that sub-account object. The
// customer record owns its list of vehicles. Every operation runs on the
// caller's query or statement and transaction, leaves it closed and commits
// nothing; database errors reach the caller.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/objetogestion.h"

class TCliente;
class TSubcuenta;
template <class T>
class TColumnas;

class TAutomovil : public TObjetoGestion {
 public:
  TAutomovil();
  ~TAutomovil() override;

  // Empty texts, dates 0, customer cleared, no sub-account; new.
  void Limpiar() override;
  // The vehicle's columns, each only when the row has it, and its owner: a
  // non-NULL NUMERO makes a sub-account (CLIENTE_ its customer's code, then
  // the sub-account's own columns of the row) and leaves the customer code
  // 0; otherwise CLIENTE_ is the customer's code. The previous sub-account
  // is always dropped. Clears the new and modified flags.
  void CargarDeDataSet(TDataSet& ds) override;
  // Reads the vehicle of the current plate; 0 when none (nothing changes).
  int Consultar(TIBQuery& query) override;
  // Writes the owner as CLIENTE_/NUMERO: the sub-account's customer code
  // and number, or the customer code (NULL when not above 0) and NULL. A
  // date whose whole-day part is 0 is written as NULL.
  int Insertar(TIBSQL& sql) override;
  // Every column but the plate, the owner as for Insertar. Dates are always
  // written as dates: an empty date is stored as 30/12/1899.
  int Actualizar(TIBSQL& sql) override;
  // The plate as text.
  Variant GetClave() const override;
  void SetClave(const Variant& clave) override;
  // The model.
  std::string GetDescripcion() const override;

  // Every field; of the owner the customer code and, when the source has a
  // sub-account, a new one with its customer code and number only (a source
  // without one leaves the target's sub-account as it is).
  void Copiar(const TAutomovil& o);

  const std::string& GetMatricula() const { return matricula_; }
  const std::string& GetModelo() const { return modelo_; }
  const std::string& GetBastidor() const { return bastidor_; }
  TDateTime GetFechaCompra() const { return fechaCompra_; }
  TDateTime GetFechaIniGarantia() const { return fechaIniGarantia_; }
  TDateTime GetFechaFinGarantia() const { return fechaFinGarantia_; }
  const std::string& GetTextoGarantia() const { return textoGarantia_; }
  const std::string& GetAseguradora() const { return aseguradora_; }
  const std::string& GetAgenteSeguro() const { return agenteSeg_; }
  const std::string& GetTelefonoSeguro() const { return tlfSeg_; }
  const std::string& GetFaxSeguro() const { return faxSeg_; }
  const std::string& GetEmailSeguro() const { return emailSeg_; }
  const std::string& GetMarca() const { return marca_; }
  const std::string& GetCilindrada() const { return cilindrada_; }
  const std::string& GetColor() const { return color_; }
  const std::string& GetObservaciones() const { return observaciones_; }
  // The sub-account the vehicle belongs to, or null.
  TSubcuenta* GetSubcuenta() const { return subcuenta_.get(); }
  // The owned customer: its code is CLIENTE_ of a vehicle without sub-account.
  TCliente& GetCliente() const { return *cliente_; }

  void SetMatricula(const std::string& v) { matricula_ = v; }
  void SetModelo(const std::string& v) { modelo_ = v; }
  void SetBastidor(const std::string& v) { bastidor_ = v; }
  void SetFechaCompra(TDateTime v) { fechaCompra_ = v; }
  void SetFechaIniGarantia(TDateTime v) { fechaIniGarantia_ = v; }
  void SetFechaFinGarantia(TDateTime v) { fechaFinGarantia_ = v; }
  void SetTextoGarantia(const std::string& v) { textoGarantia_ = v; }
  void SetAseguradora(const std::string& v) { aseguradora_ = v; }
  void SetAgenteSeguro(const std::string& v) { agenteSeg_ = v; }
  void SetTelefonoSeguro(const std::string& v) { tlfSeg_ = v; }
  void SetFaxSeguro(const std::string& v) { faxSeg_ = v; }
  void SetEmailSeguro(const std::string& v) { emailSeg_ = v; }
  void SetMarca(const std::string& v) { marca_ = v; }
  void SetCilindrada(const std::string& v) { cilindrada_ = v; }
  void SetColor(const std::string& v) { color_ = v; }
  void SetObservaciones(const std::string& v) { observaciones_ = v; }
  // Makes the vehicle belong to this sub-account (taking ownership), or to
  // the customer alone when null.
  void SetSubcuenta(std::unique_ptr<TSubcuenta> v);

 protected:
  // The plate, the texts and the dates (these read, cleared and copied only).
  const TColumnasBase* TablaColumnas() const override;

 private:
  static const TColumnas<TAutomovil>& Columnas();
  // Binds CLIENTE_ and NUMERO by the owner rule.
  void BindOwner(TIBSQL& sql) const;

  std::string matricula_;
  std::string modelo_;
  std::string bastidor_;
  TDateTime fechaCompra_ = 0;
  TDateTime fechaIniGarantia_ = 0;
  TDateTime fechaFinGarantia_ = 0;
  std::string textoGarantia_;
  std::string aseguradora_;
  std::string agenteSeg_;
  std::string tlfSeg_;
  std::string faxSeg_;
  std::string emailSeg_;
  std::string marca_;
  std::string cilindrada_;
  std::string color_;
  std::string observaciones_;
  std::unique_ptr<TSubcuenta> subcuenta_;
  std::unique_ptr<TCliente> cliente_;
};
