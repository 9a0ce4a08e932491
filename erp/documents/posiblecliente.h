#pragma once
// A prospect customer: the contact and fiscal data gathered before someone
// becomes a customer, from which a TCliente is filled.
// Ownership: holds its province, country and seller by value or owns them.
// Threads: one thread at a time.
#include <memory>
#include <string>

#include "foundation/geografia.h"

class TVendedor;

class TPosibleCliente {
 public:
  TPosibleCliente();
  ~TPosibleCliente();
  TPosibleCliente(const TPosibleCliente&) = delete;
  TPosibleCliente& operator=(const TPosibleCliente&) = delete;

  TVendedor& GetVendedor() const { return *vendedor_; }

  std::string NIF;
  std::string NOMBRE;
  std::string DIRECCION;
  std::string POBLACION;
  std::string NombreProvincia;  // free-text province
  std::string NombrePais;       // free-text country
  std::string EMAIL;
  std::string CPOSTAL;
  std::string TLFFIJO;
  std::string TLFMOVIL;
  std::string FAX;
  std::string OBSERVACIONES;
  std::string NOMCOMERCIAL;
  std::string TIPODOCUMENTO;  // kind of identity document
  TProvincia Provincia;
  TPais Pais;

 private:
  std::unique_ptr<TVendedor> vendedor_;
};
