#pragma once
// A customer of the hotel (table CLIENTE): code, name and ledger accounts,
// and the customer's receivables portfolio.
//
// Ownership: the customer creates its portfolio (TCarteraCobros), makes
// itself the portfolio's owner and frees it with itself. Due dates, advances
// and documents each hold a customer object of their own.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

class TDataSet;
class TCarteraCobros;

class TCliente {
 public:
  TCliente();
  virtual ~TCliente();
  TCliente(const TCliente&) = delete;
  TCliente& operator=(const TCliente&) = delete;

  // Reads every customer column the row has, each only when present; clears
  // the new and modified flags. Returns 1, or 0 when reading failed.
  virtual int CargarDeDataSet(TDataSet& ds);
  // Back to a new, empty customer; the portfolio is emptied too (an error
  // while emptying it is shown and does not stop the rest).
  virtual void Limpiar();
  // Copies every field of the source (not its portfolio).
  void Copiar(const TCliente& origen);

  void SetCliente(int32_t v) { CLIENTE_ = v; }
  int32_t GetCliente() const { return CLIENTE_; }
  void SetNombre(const std::string& v) { NOMBRE = v; }
  const std::string& GetNombre() const { return NOMBRE; }
  void SetCtaContable(const std::string& v) { CTACONTABLE = v; }
  const std::string& GetCtaContable() const { return CTACONTABLE; }
  void SetCtaConAnticipos(const std::string& v) { CTACONANTICIPOS = v; }
  const std::string& GetCtaConAnticipos() const { return CTACONANTICIPOS; }
  TCarteraCobros& GetCartera() const { return *cartera_; }

  uint8_t GetNuevo() const { return Nuevo; }
  uint8_t GetModificado() const { return Modificado; }
  void SetNuevo(uint8_t v) { Nuevo = v; }
  void SetModificado(uint8_t v) { Modificado = v; }

 protected:
  int32_t CLIENTE_ = 0;
  std::string NOMBRE;
  std::string CTACONTABLE;
  std::string CTACONANTICIPOS;  // ledger account of the customer's advances
  uint8_t Nuevo = 1;
  uint8_t Modificado = 0;

 private:
  std::unique_ptr<TCarteraCobros> cartera_;
};
