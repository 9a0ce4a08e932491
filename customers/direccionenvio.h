#pragma once
// A delivery address of a customer (rows of DIRECCIONENVIO): street address,
// town, postcode, phones, fax, e-mail and the site the goods go to, with a
// province, a country and a municipality.
//
// Ownership: the place and contact part is TDomicilio's; the customer (or
// sales document) that lists it owns it. The
// owner pointer is a back reference to the customer, never freed through; it
// stays null until the customer's copy sets it. Addresses open no query: the
// owner selects the rows and fills each address with CargarDeDataSet. A
// customer's addresses are stored whole: its rows are deleted
// (EliminarDeCliente) and the list written again numbered 1..n
// (InsertarLista), on the caller's statement and transaction.
// Threads: one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "customers/domicilio.h"

class TCliente;
class TDataSet;
class TIBSQL;

class TDireccionEnvio : public TDomicilio {
 public:
  using Lista = std::vector<std::unique_ptr<TDireccionEnvio>>;

  TDireccionEnvio();
  ~TDireccionEnvio();
  TDireccionEnvio(const TDireccionEnvio&) = delete;
  TDireccionEnvio& operator=(const TDireccionEnvio&) = delete;

  // Reads the ENVIO_* texts, Provincia_, Pais_, MUNICIPIO_ and MUNICIPIO,
  // each only when the row has it; NULL reads as 0 or empty text. The
  // province and country texts also name the province and country objects;
  // Pais_ is the code of the address's country and of its province's country.
  // Errors of the dataset reach the caller.
  void CargarDeDataSet(TDataSet& ds);
  // Texts, province (not the country it carries), country and municipality
  // of the source; the owner stays as it was.
  TDireccionEnvio& Copiar(const TDireccionEnvio& o);

  // Inserts the address as number `numero` of customer `cliente`. Province
  // and country go as the names their objects hold, their codes as NULL when
  // 0; a municipality code of 0 or less writes MUNICIPIO_ and MUNICIPIO as
  // NULL. Returns the rows affected; database errors reach the caller.
  int Insertar(TIBSQL& sql, int32_t cliente, int32_t numero) const;
  // Inserts the addresses of customer `cliente` numbered 1..n in list order;
  // returns the number of rows written. The stored rows are not deleted first.
  static int InsertarLista(TIBSQL& sql, int32_t cliente, const Lista& direcciones);
  // Deletes every stored address of customer `cliente`; returns the rows affected.
  static int EliminarDeCliente(TIBSQL& sql, int32_t cliente);

  const std::string& GetTelefono1() const { return telefono1_; }
  const std::string& GetTelefono2() const { return telefono2_; }
  const std::string& GetObra() const { return obra_; }
  TCliente* GetCliente() const { return cliente_; }

  void SetTelefono1(const std::string& v) { telefono1_ = v; }
  void SetTelefono2(const std::string& v) { telefono2_ = v; }
  void SetObra(const std::string& v) { obra_ = v; }
  // The customer the address belongs to (not owned).
  void SetCliente(TCliente* v) { cliente_ = v; }

 private:
  std::string telefono1_;
  std::string telefono2_;
  std::string obra_;
  TCliente* cliente_ = nullptr;
};
