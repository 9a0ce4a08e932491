#pragma once
// Outgoing stock documents (header SALIDAALMACEN keyed by TIPO_, SERIE_,
// NUMEROSALIDA_; lines LINEASALIDA; Intrastat rows with ES 'S'): sales
// quotations (8), customer orders (9), delivery notes (10) and transfer,
// inventory and manufacturing documents (20-22). On what every stock
// document does (TDocumentoStock: numbering, stored lines in step with the
// line list, served and ordered states) this adds the purchased state, the
// copy of a whole document and its customer advances (own and referenced,
// anticipos.h). Reading and
// writing the header is the subclasses' (TAlbaranVenta and its heirs): here
// those operations do nothing. Plain objects also serve as data holders (an
// invoice's delivery notes, the document of an advance).
//
// Ownership: the document owns its customer (the base's customer pointer
// points at it) and both advance lists, and through TDocumentoStock its
// warehouse, seller, carriage VAT, payment method and lines; the holding
// invoice is not owned.
// Threads: one thread at a time; database work on the caller's statement or
// query, never committed here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/documentostock.h"

class TLineaAlmacen;
class TVtoAnticipoCobro;

class TSalidaAlmacen : public TDocumentoStock {
 public:
  using Anticipos = std::vector<std::unique_ptr<TVtoAnticipoCobro>>;

  TSalidaAlmacen();
  ~TSalidaAlmacen() override;

  // ENVIADO_EMAIL of the stored row ('S'/'N' from the flag); rows affected.
  virtual int GuardarEnviadoEmail(TIBSQL& sql);

  // Makes this document a copy of `origen`: its objects, amounts and flags
  // and copies of its lines (pointing at this document); not its advances,
  // invoice data, e-mail flag, validation or signature. Returns *this.
  TSalidaAlmacen& Copiar(const TSalidaAlmacen& origen);
  int GetEstadoCompra() const;

  // Advances (anticipos.cpp): load both lists (own advances, then
  // those referenced: for a delivery note the advances of other documents
  // it uses, for an order the uses of its own), delete the stored ones with
  // every reference, store them with their collection movements, and the
  // references alone. The Limpiar ones free a list and say how many it held.
  int CargarAnticipos(TIBQuery& query);
  void EliminarAnticipos(TIBSQL& sql);
  int GuardarAnticipos(TIBSQL& sql);
  int GuardarReferenciasAnticipos(TIBSQL& sql);
  void EliminarReferenciasAnticipos(TIBSQL& sql);
  // A save's: deletes the stored advances, then stores the own ones (with
  // the references) or, when there are none, the references alone. An
  // advance whose due date holds movements the save does not write (a
  // refund entered afterwards) is neither deleted nor written again.
  void RegrabarAnticipos(TIBSQL& sql) override;
  int LimpiarAnticipos();
  int LimpiarAnticiposReferenciados();
  Anticipos& GetAnticipos() { return anticipos_; }
  Anticipos& GetAnticiposReferenciados() { return anticiposReferenciados_; }

  // The document's own customer (the same object as GetCliente()).
  TCliente& GetClienteSalida() const { return *cliente_; }

  void SetReferencia(const std::string& v) { REFERENCIA = v; }
  void SetNumeroFactura(int32_t v) { NUMEROFAC_ = v; }
  void SetImpRetencion(double v) { IMPRETENCION = v; }
  void SetTotalTasas(double v) { TOTALTASAS = v; }
  void SetTotalIvaTasas(double v) { TOTALIVA_TASAS = v; }
  void SetTotalRecargoTasas(double v) { TOTALRECARGO_TASAS = v; }

  // ---- header fields of SALIDAALMACEN beyond the shared ones ----
  std::string NOMCLI;
  int32_t NUMEROFAC_ = 0;

 protected:
  void EnlazarLinea(TLineaAlmacen& linea) override;

 private:
  std::unique_ptr<TCliente> cliente_;
  Anticipos anticiposReferenciados_;
  Anticipos anticipos_;
};
