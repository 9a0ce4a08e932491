#pragma once
// Intermediate base of the sales invoices and tickets: adds the shift, the
// seller, the table position and the customer (all embedded), the header
// amounts per VAT rate, the lines and the payment split.
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/documents/documento.h"
#include "erp/articles/vendedor.h"
#include "erp/pos/localizador.h"
#include "erp/pos/turno.h"

class TConjuntoImportesFP;
class TLineaVenta;

class TDocumentoVenta : public TDocumento {
 public:
  TDocumentoVenta();
  ~TDocumentoVenta() override;

  virtual void CargarDeDataSet(TDataSet& ds) = 0;
  virtual bool Existe(TIBQuery& query) = 0;
  virtual void Limpiar() {}
  virtual void CargarLineas(TIBQuery& query) = 0;
  virtual void EliminarLineas(TIBSQL& sql) = 0;

  // Passes the total to the payment split (when the document has one).
  void SetTotalFormasPago(double total);

  TTurno& GetTurno() { return Turno; }
  TVendedor& GetVendedor() { return Vendedor; }
  TLocalizador& GetLocalizador() { return Localizador; }
  // The customer the document embeds (the base's customer reference is separate).
  TCliente& GetClienteDocumento() { return ClienteDoc; }
  std::vector<TLineaVenta*>* GetLineas() const { return Lineas; }
  // The entry at `indice` of the line list; an index outside the list (or a
  // document without one) raises EListError.
  TLineaVenta* GetLinea(int32_t indice) const;
  TConjuntoImportesFP* GetFormasPago() const { return FormasPago; }
  // The next NUM_LIN its sale lines take in their line table; each row a
  // line writes (line, dish, extra) takes one. 0 after construction.
  int32_t GetContadorLineas() const { return ContadorLineas; }
  void SetContadorLineas(int32_t v) { ContadorLineas = v; }

  std::string NOMCLI;
  double BONIFICACION = 0;  // amount taken off the total
  double APAGAR = 0;        // amount to pay
  std::string OBSERVACIONES;
  TDateTime FECHACIERRE = 0;
  double PORDTO = 0, IMPORTEDTO = 0, SUBTOTAL = 0, CUANTIAIVA = 0, CUANTIARECARGO = 0;
  double BASE1 = 0, BASE2 = 0, BASE3 = 0, BASEEXENTA = 0;
  double IMPORTEIVA1 = 0, IMPORTEIVA2 = 0, IMPORTEIVA3 = 0;
  double RECARGO1 = 0, RECARGO2 = 0, RECARGO3 = 0;
  double PORCOMI_VENDEDOR = 0;  // the seller's commission rate
  // The cash desk's amounts: paid in cash, change given, put on the account,
  // paid by card, paid with vouchers.
  double CONTADO = 0, CAMBIO = 0, CUENTA = 0, TARJETA = 0, VALE = 0;
  // When set, an update leaves the stored shift opening date as it is.
  bool MantenerFechaApertura = false;

 protected:
  // The series and the code of the till of the document's shift (the
  // point-of-sale documents' identity).
  int32_t SerieCaja() const;
  int32_t CodigoCaja() const;
  // Frees the lines of the list (when there is one) and empties it.
  void VaciarLineas();

  TTurno Turno;
  TVendedor Vendedor;
  TLocalizador Localizador;
  TCliente ClienteDoc;
  // Created and freed (with their items) by the subclasses; none here.
  std::vector<TLineaVenta*>* Lineas = nullptr;
  TConjuntoImportesFP* FormasPago = nullptr;
  int32_t ContadorLineas = 0;
};
