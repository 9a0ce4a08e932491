#pragma once
// Outgoing stock documents (header SALIDAALMACEN keyed by TIPO_, SERIE_,
// NUMEROSALIDA_; lines LINEASALIDA; Intrastat rows with ES 'S'): sales
// quotations (8), customer orders (9), delivery notes (10) and transfer,
// inventory and manufacturing documents (20-22). This base numbers them,
// keeps their stored lines in step with the line list, gives the served,
// ordered and purchased states over the lines, copies a whole document and
// keeps its customer advances (own and referenced, anticipos.h). Reading and
// writing the header is the subclasses' (TAlbaranVenta and its heirs): here
// those operations do nothing. Plain objects also serve as data holders (an
// invoice's delivery notes, the document of an advance).
//
// Ownership: the document owns its customer (the base's customer pointer
// points at it), warehouse, seller, carriage VAT, payment method, lines and
// both advance lists; the holding invoice is not owned.
// Threads: one thread at a time; database work on the caller's statement or
// query, never committed here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/documento.h"

class TAlmacen;
class TFacturaSalidaAlmacen;
class TFormaPago;
class TIva;
class TLineaAlmacen;
class TVendedor;
class TVtoAnticipoCobro;

class TSalidaAlmacen : public TDocumento {
 public:
  using Lineas = std::vector<std::unique_ptr<TLineaAlmacen>>;
  using Anticipos = std::vector<std::unique_ptr<TVtoAnticipoCobro>>;

  TSalidaAlmacen();
  ~TSalidaAlmacen() override;

  // The header is the subclasses': these do nothing and give 0.
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override;
  // "Albarán de Venta : 0001/0000123".
  std::string GetDescripcion() override;

  // Given their meaning by the delivery note; nothing here.
  virtual int CargarDeDataSet(TDataSet& ds);
  virtual int CargarCabecera(TIBQuery& query);
  virtual int CargarLineas(TIBQuery& query);
  // ENVIADO_EMAIL of the stored row ('S'/'N' from the flag); rows affected.
  virtual int GuardarEnviadoEmail(TIBSQL& sql);
  // Numbers the lines from 0 and gives each the document's warehouse; the
  // lines themselves write nothing. The number of lines.
  virtual int InsertarLineas(TIBSQL& sql);
  // Brings the stored lines in step with the list (documentoalmacen.h); the
  // number of lines.
  virtual int ActualizarLineas(TIBSQL& sql);

  // Makes this document a copy of `origen`: its objects, amounts and flags
  // and copies of its lines (pointing at this document); not its advances,
  // invoice data, e-mail flag, validation or signature. Returns *this.
  TSalidaAlmacen& Copiar(const TSalidaAlmacen& origen);
  // Deletes the lines with the rows keyed by them (EliminarLineasAlmacen);
  // the lines deleted.
  int EliminarLineas(TIBSQL& sql);
  // The lowest free number of the type and series from the type's start in
  // the series; it becomes the document's number.
  int32_t SiguienteNumeroLibre(TIBQuery& query);
  int GetEstadoServido() const;
  int GetEstadoPedido() const;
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
  // Deletes the stored advances, then stores the own ones (with the
  // references) or, when there are none, the references alone.
  void RegrabarAnticipos(TIBSQL& sql);
  int LimpiarAnticipos();
  int LimpiarAnticiposReferenciados();
  Anticipos& GetAnticipos() { return anticipos_; }
  Anticipos& GetAnticiposReferenciados() { return anticiposReferenciados_; }

  // Lines: appended ones belong to this document (owned).
  TLineaAlmacen* AnadirLinea(std::unique_ptr<TLineaAlmacen> linea);
  int32_t GetNumLineas() const { return int32_t(lineas_.size()); }
  TLineaAlmacen& GetLinea(int32_t index) const;
  Lineas& GetLineas() { return lineas_; }

  // The document's own customer (the same object as GetCliente()).
  TCliente& GetClienteSalida() const { return *cliente_; }
  TAlmacen& GetAlmacen() const { return *almacen_; }
  TVendedor& GetVendedor() const { return *vendedor_; }
  TIva& GetIvaPortes() const { return *ivaPortes_; }
  TFormaPago& GetFormaPago() const { return *formaPago_; }
  TFacturaSalidaAlmacen* GetFacturaContenedora() const { return factura_; }
  void SetFacturaContenedora(TFacturaSalidaAlmacen* f) { factura_ = f; }

  void SetNomCliente(const std::string& v) { NOMCLI = v; }
  void SetNumBultos(int32_t v) { NUMBULTOS = v; }
  void SetPorDto(double v) { PORDTO = v; }
  void SetPortes(double v) { PORTES = v; }
  void SetReferencia(const std::string& v) { REFERENCIA = v; }
  void SetSerieFactura(int32_t v) { SERIEFAC_ = v; }
  void SetNumeroFactura(int32_t v) { NUMEROFAC_ = v; }
  void SetFechaFactura(TDateTime v) { FECHAFAC = v; }
  void SetObservaciones(const std::string& v) { OBSERVACIONES = v; }
  void SetImpRetencion(double v) { IMPRETENCION = v; }
  void SetTotalTasas(double v) { TOTALTASAS = v; }
  void SetAnticipo(double v) { ANTICIPO = v; }
  void SetAnticipoTotal(double v) { ANTICIPOTOTAL = v; }
  void SetFinalizado(uint8_t v) { FINALIZADO = v; }
  void SetTotalIvaTasas(double v) { TOTALIVA_TASAS = v; }
  void SetTotalRecargoTasas(double v) { TOTALRECARGO_TASAS = v; }

  // ---- header fields (columns of SALIDAALMACEN) ----
  double TOTALIVA = 0, TOTALRECARGO = 0, IMPORTEDTO = 0;
  std::string NOMCLI;
  int32_t NUMBULTOS = 1;
  double PORDTO = 0, PORTES = 0;
  std::string REFERENCIA;
  double SUBTOTAL = 0, TOTALBASE = 0;
  double IVAPORTES = 0, RECPORTES = 0;
  TDateTime FECHAFAC = 0;
  std::string OBSERVACIONES;
  double PORRETENCION = 0, IMPRETENCION = 0, TOTALTASAS = 0;
  double ANTICIPO = 0, ANTICIPOTOTAL = 0;
  uint8_t FINALIZADO = 0;
  double TOTALIVA_TASAS = 0, TOTALRECARGO_TASAS = 0;
  double BASE1 = 0, BASE2 = 0, BASE3 = 0, BASEEXENTA = 0;
  std::string CodigoVendedor;  // the seller's VENDEDOR_ as loaded
  double IVA1 = 0, IVA2 = 0, IVA3 = 0;
  int32_t NUMLINEAS = 0;  // as read from the row
  double RECARGO1 = 0, RECARGO2 = 0, RECARGO3 = 0;
  int32_t SERIEFAC_ = 0, NUMEROFAC_ = 0;

 private:
  std::unique_ptr<TAlmacen> almacen_;
  std::unique_ptr<TCliente> cliente_;
  std::unique_ptr<TVendedor> vendedor_;
  std::unique_ptr<TIva> ivaPortes_;
  std::unique_ptr<TFormaPago> formaPago_;
  Anticipos anticiposReferenciados_;
  Anticipos anticipos_;
  Lineas lineas_;
  TFacturaSalidaAlmacen* factura_ = nullptr;  // the invoice holding the note; not owned
};
