#pragma once
// A payment method (table FORMAPAGO): name, instalments (count, day offsets
// and percentages, stored and copied only), payment type, the collection and
// payment accounts, the point-of-sale flag and the ledger account.
//
// Ownership: the method creates and owns its two accounts and, beside each,
// the TBanco that gives the account its bank and branch codes; Limpiar clears
// them, the destructor frees them. Customers, suppliers, documents and the
// amounts per payment method each hold a TFormaPago of their own.
// Threads: one thread at a time, like the caller's query or statement.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/maestrocodigo.h"

class TBanco;
class TCuentaBancaria;

// A master keyed by its code (foundation/maestrocodigo.h): the insert and
// the update of the column table are the base's; the key is the code, the
// description the method's name.
class TFormaPago : public TMaestroCodigo<TFormaPago, int16_t> {
 public:
  TFormaPago();
  ~TFormaPago() override;

  void Limpiar() override;
  // Every column is read only when the row has it. An absent or NULL bank
  // code clears the account's bank, an absent or NULL account number clears
  // only the account. A point-of-sale method loads no instalments.
  void CargarDeDataSet(TDataSet& ds) override;
  // The row of the code, its columns listed.
  int Consultar(TIBQuery& query) override;
  // The object bases' delete by the key: an error is reported and gives 0.
  int Eliminar(TIBSQL& sql) override;

  // Copies everything but the point-of-sale flag; the accounts are copied
  // without their banks' codes.
  TFormaPago& Copiar(const TFormaPago& o);

  int16_t GetFormaPago() const { return codigo_; }
  const std::string& GetDescripcionFormaPago() const { return descripcion_; }
  const std::string& GetCtaContable() const { return ctaContable_; }
  int16_t GetNVencimientos() const { return nVencimientos_; }
  const std::string& GetTipoPago() const { return tipoPago_; }
  char GetTipoImportes() const { return tipoImportes_; }
  char GetVtosAlFra() const { return vtosAlFra_; }
  char GetEstadoRecibos() const { return estadoRecibos_; }
  // Instalments 1 to 6.
  int16_t GetDia(int n) const { return dias_.at(size_t(n - 1)); }
  int16_t GetPor(int n) const { return pors_.at(size_t(n - 1)); }
  bool GetTPV() const { return tpv_; }
  TCuentaBancaria& GetCuentaCobro() const { return *cuentaCobro_; }
  TCuentaBancaria& GetCuentaPago() const { return *cuentaPago_; }
  TBanco& GetBancoCobro() const { return *bancoCobro_; }
  TBanco& GetBancoPago() const { return *bancoPago_; }

  void SetFormaPago(int16_t v) { codigo_ = v; }
  void SetDescripcion(const std::string& v) { descripcion_ = v; }
  void SetCtaContable(const std::string& v) { ctaContable_ = v; }
  void SetNVencimientos(int16_t v) { nVencimientos_ = v; }
  void SetTipoPago(const std::string& v) { tipoPago_ = v; }
  void SetTipoImportes(char v) { tipoImportes_ = v; }
  void SetVtosAlFra(char v) { vtosAlFra_ = v; }
  void SetEstadoRecibos(char v) { estadoRecibos_ = v; }
  void SetDia(int n, int16_t v) { dias_.at(size_t(n - 1)) = v; }
  void SetPor(int n, int16_t v) { pors_.at(size_t(n - 1)) = v; }
  void SetTPV(bool v) { tpv_ = v; }

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The values the column table leaves by hand.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  // The FORMAPAGO row, in the order of the insert's column list.
  static const TColumnas<TFormaPago>& Columnas();

  int16_t codigo_ = 0;
  std::string descripcion_;
  int16_t nVencimientos_ = 0;
  std::string tipoPago_;
  char tipoImportes_ = 'I';
  char vtosAlFra_ = 'F';
  char estadoRecibos_ = 'N';
  std::array<int16_t, 6> dias_{};
  std::array<int16_t, 6> pors_{};
  bool tpv_ = false;
  std::string ctaContable_;
  // Declared so that the payment side's bank and account go first, then the
  // collection side's.
  std::unique_ptr<TCuentaBancaria> cuentaCobro_;
  std::unique_ptr<TBanco> bancoCobro_;
  std::unique_ptr<TCuentaBancaria> cuentaPago_;
  std::unique_ptr<TBanco> bancoPago_;
};
