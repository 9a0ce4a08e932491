#pragma once
// Supplier master record (table PROVEEDOR, text code of up to 8 characters):
// name, fiscal and postal data, ledger accounts, payment terms, the two bank
// accounts, Intrastat data, its contacts (CONTACTOPROV, stored whole and
// numbered 1..n on update) and its attached files (FICHERO_PROVEEDOR). Every
// purchase document, supplier due date and article holds one; most only set
// its code. The payables portfolio is not held here: a TCarteraPagos built
// over the supplier (erp/invoices/cartera.h) lists it.
//
// Ownership: the supplier creates in its constructor and frees with itself
// its payment method, both bank accounts with a bank each, seller,
// municipality, contacts and attached files. Province and country are held
// by value.
// Lifetime: that of its owner. Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/datosintrastat.h"
#include "foundation/geografia.h"
#include "foundation/maestrocodigo.h"

class TBanco;
class TContactoProveedor;
class TCuentaBancaria;
class TFormaPago;
class TPosibleProveedor;
class TVendedor;

class TProveedor : public TMaestroCodigo<TProveedor>, public TDatosIntrastat {
 public:
  TProveedor();
  ~TProveedor() override;

  // Back to a new, empty supplier with the defaults of a new one (CEE 'N',
  // VAT treatment 1, operation type "01", active, registered now); the
  // contacts are freed.
  void Limpiar() override;
  // The current row, with its payment method and first bank account (the
  // FP.*, CB.* and B.* columns of Consultar). 1, or 0 when a column does not
  // read; the supplier ends up loaded either way.
  int CargarFila(TDataSet& ds);
  void CargarDeDataSet(TDataSet& ds) override { CargarFila(ds); }
  // Stores the row (FECHAALTA now, the payment days sorted ascending) and its
  // attached files; the contacts are not written. Returns the rows affected.
  int Insertar(TIBSQL& sql) override;
  // Loads the supplier of its code with its province, country, contacts and
  // attached files; returns the rows found (0 leaves the object as it was).
  // A row or a contact list that does not load raises: a supplier half read
  // is never saved back over the stored one.
  int Consultar(TIBQuery& query) override;
  // Stores the row, then rewrites its contacts (numbered 1..n in list order),
  // the first account's IBAN and its bank's BIC when they are modified, and
  // the attached files. Returns the UPDATE's rows; with none, nothing else is
  // written.
  int Actualizar(TIBSQL& sql) override;
  // The row of the code (TObjetoGestion's delete); contacts and files stay.
  int Eliminar(TIBSQL& sql) override;

  // Every field and related object but the contacts, attached files and
  // external identifier.
  TProveedor& Copiar(const TProveedor& o);
  // The prospect's code, name, tax id, address, town, province and country
  // texts, postcode, phones, fax, e-mail and notes, its seller, province and
  // country; registered today (no time). Nothing else changes.
  TProveedor& CopiarDePosibleProveedor(const TPosibleProveedor& p);
  int ActualizarSaldo(TIBSQL& sql);
  int ActualizarDebeHaber(TIBSQL& sql, double debe, double haber);
  // Adds `debe` and `haber` to the stored DEBE and HABER (NULL as 0) and sets
  // SALDO = HABER - DEBE from the same sums, in one statement, so that two
  // transactions adding to one supplier keep both; the record takes the
  // stored results. Returns the rows changed (0: no such supplier, record
  // untouched).
  int SumarDebeHaber(TIBSQL& sql, double debe, double haber);

  int CargarContactos(TIBQuery& query);
  int InsertarContactos(TIBSQL& sql);
  int EliminarContactos(TIBSQL& sql);
  void LimpiarContactos();
  // Appends a contact (the supplier takes it) and returns it.
  TContactoProveedor& AgregarContacto(std::unique_ptr<TContactoProveedor> c);
  int32_t GetNumContactos() const { return int32_t(contactos_.size()); }
  TContactoProveedor& GetContacto(int32_t index) const;

  void SetNombre(const std::string& v) { nombre_ = v; }
  void SetNIF(const std::string& v) { nif_ = v; }
  void SetCtaCon(const std::string& v) { ctaCon_ = v; }
  void SetCtaConAnticipos(const std::string& v) { ctaConAnticipos_ = v; }
  void SetFechaAlta(TDateTime v) { fechaAlta_ = v; }
  void SetSaldo(double v) { saldo_ = v; }
  void SetActivo(char v) { activo_ = v; }
  void SetObsEstado(const std::string& v) { obsEstado_ = v; }
  void SetValidado(bool v) { validado_ = v; }
  void SetDiasPago(int16_t d1, int16_t d2, int16_t d3) {
    diaPago1_ = d1;
    diaPago2_ = d2;
    diaPago3_ = d3;
  }

  const std::string& GetNombre() const { return nombre_; }
  const std::string& GetNIF() const { return nif_; }
  const std::string& GetCtaCon() const { return ctaCon_; }
  const std::string& GetCtaConAnticipos() const { return ctaConAnticipos_; }
  const std::string& GetNombreProvincia() const { return nombreProvincia_; }
  const std::string& GetNombrePais() const { return nombrePais_; }
  TDateTime GetFechaAlta() const { return fechaAlta_; }
  double GetSaldo() const { return saldo_; }
  char GetCee() const { return cee_; }
  char GetActivo() const { return activo_; }
  const std::string& GetObsEstado() const { return obsEstado_; }
  bool GetValidado() const { return validado_ != 0; }
  // Payment day 1, 2 or 3.
  int16_t GetDiaPago(int i) const { return i == 1 ? diaPago1_ : i == 2 ? diaPago2_ : diaPago3_; }
  char GetIntstTipo() const { return intstTipo_; }
  char GetControlRiesgo() const { return controlRiesgo_; }
  char GetControlRiesgoEn() const { return controlRiesgoEn_; }
  int32_t GetTipoIva() const { return tipoIva_; }
  const std::string& GetTipoOper() const { return tipoOper_; }
  // TIPORETENCION: 5 keeps the withholding out of a purchase's base.
  int32_t GetTipoRetencion() const { return tipoRetencion_; }

  TProvincia& GetProvincia() { return provincia_; }
  TPais& GetPais() { return pais_; }
  TMunicipio& GetMunicipio() const { return *municipio_; }
  TVendedor& GetVendedor() const { return *vendedor_; }
  TFormaPago& GetFormaPago() const { return *formaPago_; }
  TCuentaBancaria& GetCuentaBancaria() const { return *cuenta_; }
  TBanco& GetBanco() const { return *banco_; }
  TCuentaBancaria& GetCuentaPago() const { return *cuentaPago_; }
  TBanco& GetBancoPago() const { return *bancoPago_; }

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The related objects' codes and the columns whose NULL rules are their own.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  static const TColumnas<TProveedor>& Columnas();

  std::string nombre_;
  std::string nif_;
  std::string direccion_;
  std::string poblacion_;
  std::string nombreProvincia_;  // PROVINCIA as loaded; written from the province object
  std::string cpostal_;
  std::string nombrePais_;  // PAIS as loaded; written from the country object
  std::string tlfFijo_;
  std::string tlfMovil_;
  std::string fax_;
  std::string email_;
  char cee_ = 0;
  std::string observaciones_;
  int32_t tipoIva_ = 0;
  double dto_ = 0;
  std::string ctaCon_;
  std::string tipoOper_;
  char activo_ = 0;
  TDateTime fechaAlta_ = 0;
  std::string www_;
  double debe_ = 0;
  double haber_ = 0;
  double saldo_ = 0;
  int16_t diaPago1_ = 0;
  int16_t diaPago2_ = 0;
  int16_t diaPago3_ = 0;
  double recFinanciero_ = 0;
  std::string obsEstado_;
  double porRetencion_ = 0;
  int32_t tipoRetencion_ = 0;
  double limiteCompra_ = 0;
  double porImpEspecial_ = 0;
  std::string ctaConAnticipos_;
  double anticipos_ = 0;
  uint8_t validado_ = 0;
  std::string pathDocumentacion_;
  TProvincia provincia_;
  TPais pais_;
  char intstTipo_ = 0;
  char controlRiesgo_ = 'N';
  char controlRiesgoEn_ = 'F';
  char criterioCaja_ = 'N';
  std::string ropo_;
  std::string retoTipoPer_;
  std::vector<std::unique_ptr<TContactoProveedor>> contactos_;
  std::unique_ptr<TVendedor> vendedor_;
  std::unique_ptr<TMunicipio> municipio_;
  std::unique_ptr<TFormaPago> formaPago_;
  std::unique_ptr<TBanco> banco_;
  std::unique_ptr<TCuentaBancaria> cuenta_;
  std::unique_ptr<TBanco> bancoPago_;
  std::unique_ptr<TCuentaBancaria> cuentaPago_;
  std::string codigo_;
};
