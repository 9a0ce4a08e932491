#pragma once
// A prospect supplier (table POSIBLEPROVEEDOR, text code of up to 8
// characters): a firm asked for a purchase quotation or order before it is in
// the supplier table, with its contact and fiscal data, its seller, and the
// supplier it became (PROVEEDOR_, empty while none). A supplier is filled
// from it with TProveedor::CopiarDePosibleProveedor.
//
// Ownership: the prospect owns its seller and its linked supplier and holds
// its province and country by value. Lifetime: that of its owner (a purchase
// quotation or order). Threads: one thread at a time; reads run on the
// caller's query or statement of an open transaction and let database errors
// pass; nothing commits.
#include <memory>
#include <string>

#include "foundation/geografia.h"
#include "foundation/maestrocodigo.h"
#include "platform/datetime.h"

class TProveedor;
class TVendedor;

class TPosibleProveedor : public TMaestroCodigo<TPosibleProveedor> {
 public:
  TPosibleProveedor();
  ~TPosibleProveedor() override;

  // Code and texts empty, no seller, no linked supplier, province and
  // country cleared, registered now; a new object.
  void Limpiar() override;
  // Every column the row has: the texts, PROVINCIA_ and PAIS_ codes,
  // VENDEDOR_PRO as the seller's code, FECHAALTA, and PROVEEDOR_ (when not
  // NULL) as the linked supplier's code. Nothing is looked up.
  void CargarDeDataSet(TDataSet& ds) override;
  // Whether a row has the code.
  bool Existe(TIBQuery& query) override;
  // The row of the code (the linked supplier cleared first); its rows (0:
  // the object stays as it was but that supplier).
  int Consultar(TIBQuery& query) override;
  // The row, registered now (FECHAALTA takes the current time first); NULL
  // for no seller (empty or "0"), no linked supplier, province or country 0.
  // Actualizar (the base's) writes the row of the code by the same rules but
  // with the date as held. Both mark the row stored; the delete (the base's)
  // leaves the flags as they are.
  int Insertar(TIBSQL& sql) override;

  // Every field, the seller, the linked supplier, province and country of
  // the other prospect; not the flags.
  TPosibleProveedor& Copiar(const TPosibleProveedor& o);
  void SetFechaAlta(TDateTime v) { FechaAlta = v; }
  TVendedor& GetVendedor() const { return *vendedor_; }
  TProveedor& GetProveedor() const { return *proveedor_; }

  std::string Codigo;  // POSIBLEPROVEEDOR_
  std::string NIF;
  std::string Nombre;
  std::string Direccion;
  std::string Poblacion;
  std::string NombreProvincia;  // PROVINCIA: the prospect's own text
  std::string NombrePais;       // PAIS: the prospect's own text
  std::string EMail;
  std::string CPostal;
  std::string TlfFijo;
  std::string TlfMovil;
  std::string Fax;
  std::string Observaciones;
  TDateTime FechaAlta;
  TProvincia Provincia;  // PROVINCIA_
  TPais Pais;            // PAIS_

 protected:
  const TColumnasBase* TablaColumnas() const override;
  // The related codes by their NULL rules.
  void EnlazarAparte(TIBSQL& sql, bool alta) const override;

 private:
  std::unique_ptr<TVendedor> vendedor_;    // VENDEDOR_PRO
  std::unique_ptr<TProveedor> proveedor_;  // PROVEEDOR_
};
