#pragma once
// A prospect customer (table POSIBLECLIENTE, integer code): someone a sales
// quotation or a customer order is addressed to before being a customer,
// with contact and fiscal data, a seller and the customer it became
// (CLIENTE_, 0 while none). A customer is filled from it with
// TCliente::CopiarDePosibleCliente; the sales delivery note turns the
// prospect of a served order into a customer.
//
// Ownership: the prospect owns its seller and its linked customer and holds
// its province and country by value. Lifetime: that of its owner (a
// quotation or an order). Threads: one thread at a time; every operation
// runs on the caller's query or statement of an open transaction, commits
// nothing and lets database errors pass.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/geografia.h"
#include "foundation/objetogestion.h"
#include "platform/datetime.h"

class TCliente;
class TVendedor;

class TPosibleCliente : public TObjetoGestion {
 public:
  TPosibleCliente();
  ~TPosibleCliente() override;

  // Code 0, texts empty, no seller, no linked customer, province and
  // country cleared, registered now; a new object.
  void Limpiar() override;
  // The first code from 1 that no prospect uses, walking at most up to 9999
  // (which it gives even when taken).
  Variant SiguienteCodigoLibre(TIBQuery& query) override;
  // Every column the row has: the texts, PROVINCIA_ and PAIS_ codes,
  // VENDEDOR_CLI as the seller's code, FECHAALTA, and CLIENTE_ (when not
  // NULL) as the linked customer's code; the province and country records
  // take the row's PROVINCIA and PAIS as their names. Nothing is looked up.
  void CargarDeDataSet(TDataSet& ds) override;
  bool Existe(TIBQuery& query) override;
  // The row of the code (the linked customer cleared first); the rows found.
  int Consultar(TIBQuery& query) override;
  // Insert (a registration date of 0 becomes now) and update: PROVINCIA and
  // PAIS take the names of the province and country records. Codes of 0, an
  // empty or "0" seller are stored as NULL.
  int Insertar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Eliminar(TIBSQL& sql) override;
  Variant GetClave() const override { return Variant(Codigo); }
  void SetClave(const Variant& clave) override;
  std::string GetDescripcion() const override { return NOMBRE; }

  // Every field, the seller, the linked customer, province and country of
  // the other prospect; not the flags.
  TPosibleCliente& Copiar(const TPosibleCliente& o);
  int32_t GetCodigo() const { return Codigo; }
  void SetCodigo(int32_t v) { Codigo = v; }
  TDateTime GetFechaAlta() const { return FECHAALTA; }
  void SetFechaAlta(TDateTime v) { FECHAALTA = v; }
  TVendedor& GetVendedor() const { return *vendedor_; }
  TCliente& GetCliente() const { return *cliente_; }

  int32_t Codigo = 0;  // POSIBLECLIENTE_
  std::string NIF;
  std::string NOMBRE;
  std::string DIRECCION;
  std::string POBLACION;
  std::string NombreProvincia;  // PROVINCIA: free-text province
  std::string NombrePais;       // PAIS: free-text country
  std::string EMAIL;
  std::string CPOSTAL;
  std::string TLFFIJO;
  std::string TLFMOVIL;
  std::string FAX;
  std::string OBSERVACIONES;
  std::string NOMCOMERCIAL;
  TDateTime FECHAALTA = 0;
  TProvincia Provincia;       // PROVINCIA_
  TPais Pais;                 // PAIS_
  std::string TIPODOCUMENTO;  // kind of identity document

 private:
  int Grabar(TIBSQL& sql, bool alta);

  std::unique_ptr<TVendedor> vendedor_;  // VENDEDOR_CLI
  std::unique_ptr<TCliente> cliente_;    // CLIENTE_
};
