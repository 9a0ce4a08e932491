#pragma once
// Outgoing stock documents (header SALIDAALMACEN keyed by TIPO_, SERIE_,
// NUMEROSALIDA_; lines LINEASALIDA; Intrastat rows with ES 'S'): sales
// quotations (8), customer orders (9), delivery notes (10) and transfer,
// inventory and manufacturing documents (20-22). On what every stock
// document does (TDocumentoStock: numbering, stored lines in step with the
// line list, served and ordered states) this adds the purchased state and
// the copy of a whole document; its customer advances (own and referenced)
// are TDocumentoAnticipos' (documentoanticipos.h). Reading and writing the
// header is the subclasses' (TAlbaranVenta and its heirs): here those
// operations do nothing. Plain objects also serve as data holders (an
// invoice's delivery notes, the document of an advance).
//
// Ownership: the document owns its customer (the base's customer pointer
// points at it), through TDocumentoAnticipos both advance lists, and through
// TDocumentoStock its warehouse, seller, carriage VAT, payment method and
// lines; the holding invoice is not owned.
// Threads: one thread at a time; database work on the caller's statement or
// query, never committed here.
#include <cstdint>
#include <memory>
#include <string>

#include "erp/documents/documentoanticipos.h"

class TLineaAlmacen;
class TVtoAnticipoCobro;

class TSalidaAlmacen : public TDocumentoAnticipos<TSalidaAlmacen, TVtoAnticipoCobro> {
 public:
  TSalidaAlmacen();
  ~TSalidaAlmacen() override;

  // ENVIADO_EMAIL of the stored row ('S'/'N' from the flag); rows affected.
  virtual int GuardarEnviadoEmail(TIBSQL& sql);

  // Makes this document a copy of `origen`: its objects, amounts and flags
  // and copies of its lines (pointing at this document); not its advances,
  // invoice data, e-mail flag, validation or signature. Returns *this.
  TSalidaAlmacen& Copiar(const TSalidaAlmacen& origen);
  int GetEstadoCompra() const;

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
};
