#pragma once
// A bank account (table CUENTABANCARIA), identified by its bank, branch and
// account number.
//
// Ownership: the account points to a TBanco that gives it its bank and branch
// codes and never owns it; whoever creates the account supplies the bank
// (SetBanco) and frees both. The bank must be set and outlive every statement
// of the account: an account without a bank raises on any statement.
// Threads: one thread at a time, like the caller's query or statement.
// Account numbers are kept at full 64-bit width.
#include <cstdint>
#include <string>

#include "foundation/objetogestion.h"
#include "platform/db/statement.h"

class TBanco;

class TCuentaBancaria : public TObjetoGestion {
 public:
  TCuentaBancaria();

  // Navigation over the attached dataset by the bank's codes and the account
  // number; the moving operations take only the number from the row they
  // reach, at full width.
  void Localizar() override;
  // Keeps the bank pointer and the bank's codes.
  void Limpiar() override;
  // Bank and branch are never read: they belong to the bank. The ledger
  // account is read from ctacontable1 when the row has it (an owner's joined
  // row), else from ctacontable.
  void CargarDeDataSet(TDataSet& ds) override;
  int Insertar(TIBSQL& sql) override;
  int Consultar(TIBQuery& query) override;
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;

  // Copies number, check digits, ledger account, own flag and IBAN; the
  // target keeps its own bank.
  TCuentaBancaria& Copiar(const TCuentaBancaria& o);
  // Stores IBAN and check digits of this account.
  int ActualizarIban(TIBSQL& sql);

  int64_t GetCuenta() const { return datos_.cuenta; }
  int32_t GetDC() const { return datos_.dc; }
  const std::string& GetCtaContable() const { return datos_.ctaContable; }
  bool GetPropia() const { return datos_.propia; }
  const std::string& GetIban() const { return datos_.iban; }
  TBanco* GetBanco() const { return banco_; }

  void SetCuenta(int64_t v) { datos_.cuenta = v; }
  void SetDC(int32_t v) { datos_.dc = v; }
  void SetCtaContable(const std::string& v) { datos_.ctaContable = v; }
  void SetPropia(bool v) { datos_.propia = v; }
  void SetIban(const std::string& v) { datos_.iban = v; }
  void SetBanco(TBanco* banco) { banco_ = banco; }

 private:
  // The bank, or EDatabaseError naming the operation when there is none.
  const TBanco& Banco(const char* operacion) const;
  void EnlazarClave(TIBSQL& sql, const char* operacion) const;
  // The insert (alta) or the update `texto`, with the key and the stored
  // values bound, run; the rows written. After the insert the account is
  // neither new nor loaded, after the update it is loaded.
  int Grabar(TIBSQL& sql, SqlLines texto, bool alta);
  // The account number from the navigation dataset's current row.
  void TomarClave(TDataSet& ds) override;

  // What the account holds besides its bank: Limpiar clears it whole,
  // Copiar copies it whole.
  struct Datos {
    int32_t dc = 0;
    int64_t cuenta = 0;
    std::string ctaContable;
    bool propia = false;
    std::string iban;
  };
  Datos datos_;
  TBanco* banco_ = nullptr;
};
