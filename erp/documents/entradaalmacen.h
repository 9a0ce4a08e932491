#pragma once
// Incoming stock documents (header ENTRADAALMACEN keyed by TIPO_, SERIE_,
// NUMEROENTRADA_; lines LINEAENTRADA; Intrastat rows with ES 'E'): purchase
// quotations (8), purchase orders (9), goods receipts (10) and transfer,
// inventory and manufacturing documents (20-22). The purchase twin of
// TSalidaAlmacen: numbering, stored lines in step with the line list, served
// and ordered states, copy, supplier advances (anticipos.cpp). Reading and
// writing the header is the subclasses' (TAlbaranCompra and its heirs): here
// those operations do nothing. Plain objects also serve as data holders.
//
// Ownership: the document owns its supplier, warehouse, seller, carriage VAT,
// special-tax VAT, payment method, lines and both advance lists; the holding
// purchase invoice is not owned.
// Threads: one thread at a time; database work on the caller's statement or
// query, never committed here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/documento.h"

class TAlmacen;
class TFacturaEntradaAlmacen;
class TFormaPago;
class TIva;
class TLineaAlmacen;
class TProveedor;
class TVendedor;
class TVtoAnticipoPago;

class TEntradaAlmacen : public TDocumento {
 public:
  using Lineas = std::vector<std::unique_ptr<TLineaAlmacen>>;
  using Anticipos = std::vector<std::unique_ptr<TVtoAnticipoPago>>;

  TEntradaAlmacen();
  ~TEntradaAlmacen() override;

  // The header is the subclasses': these do nothing and give 0.
  int Eliminar(TIBSQL& sql) override;
  int Actualizar(TIBSQL& sql) override;
  int Insertar(TIBSQL& sql) override;
  int Cargar(TIBQuery& query) override;
  void LimpiarLineas() override;
  // "Albarán de Compra : 0002/0000031".
  std::string GetDescripcion() override;

  // Given their meaning by the purchase delivery note; nothing here.
  virtual int CargarDeDataSet(TDataSet& ds);
  virtual int CargarCabecera(TIBQuery& query);
  // Numbers the lines from 0 and gives each the document's warehouse; the
  // lines themselves write nothing. The number of lines.
  virtual int InsertarLineas(TIBSQL& sql);
  // Brings the stored lines in step with the list (documentoalmacen.h); a
  // document without lines keeps its Intrastat rows. The number of lines.
  virtual int ActualizarLineas(TIBSQL& sql);

  // Makes this document a copy of `origen`: its objects, amounts and flags
  // and copies of its lines (pointing at this document); not its remarks,
  // special-tax percentage, advances or invoice data. Returns *this.
  TEntradaAlmacen& Copiar(const TEntradaAlmacen& origen);
  // Deletes the lines with the rows keyed by them (EliminarLineasAlmacen);
  // the lines deleted.
  int EliminarLineas(TIBSQL& sql);
  // The lowest free number of the type and series from the type's start in
  // the series; it becomes the document's number.
  int32_t SiguienteNumeroLibre(TIBQuery& query);
  int GetEstadoServido() const;
  int GetEstadoPedido() const;

  // Supplier advances, as TSalidaAlmacen's customer ones (anticipos.cpp).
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

  TProveedor& GetProveedor() const { return *proveedor_; }
  TAlmacen& GetAlmacen() const { return *almacen_; }
  TVendedor& GetVendedor() const { return *vendedor_; }
  TIva& GetIvaPortes() const { return *ivaPortes_; }
  TIva& GetIvaImpEspecial() const { return *ivaImpEspecial_; }
  TFormaPago& GetFormaPago() const { return *formaPago_; }
  TFacturaEntradaAlmacen* GetFacturaContenedora() const { return factura_; }
  void SetFacturaContenedora(TFacturaEntradaAlmacen* f) { factura_ = f; }
  const std::string& GetNomProveedor() const { return NOMPROVEEDOR; }

  void SetNomProveedor(const std::string& v) { NOMPROVEEDOR = v; }
  void SetNumBultos(int32_t v) { NUMBULTOS = v; }
  void SetPorDto(double v) { PORDTO = v; }
  void SetPortes(double v) { PORTES = v; }
  void SetSerieFactura(int32_t v) { SERIEFAC_ = v; }
  void SetFactura(int32_t v) { FACTURA_ = v; }
  void SetFechaFactura(TDateTime v) { FECHAFAC = v; }
  void SetObservaciones(const std::string& v) { OBSERVACIONES = v; }
  void SetAnticipo(double v) { ANTICIPO = v; }
  void SetAnticipoTotal(double v) { ANTICIPOTOTAL = v; }
  void SetFinalizado(uint8_t v) { FINALIZADO = v; }

  // ---- header fields (columns of ENTRADAALMACEN) ----
  double TOTALIVA = 0, TOTALRECARGO = 0, IMPORTEDTO = 0;
  std::string NOMPROVEEDOR;
  int32_t NUMBULTOS = 1;
  double PORDTO = 0, PORTES = 0;
  std::string REFERENCIA;
  double SUBTOTAL = 0, TOTALBASE = 0;
  double IVAPORTES = 0, RECPORTES = 0;
  TDateTime FECHAFAC = 0;
  std::string OBSERVACIONES;
  double PORRETENCION = 0, IMPRETENCION = 0, TOTALTASAS = 0;
  double PORIMPESPECIAL = 0, TOTALIMPESPECIAL = 0, IMPIVAIMPESPECIAL = 0, RECIMPESPECIAL = 0;
  double ANTICIPO = 0, ANTICIPOTOTAL = 0;
  uint8_t FINALIZADO = 0;
  double TOTALIVA_TASAS = 0, TOTALRECARGO_TASAS = 0;
  double BASE1 = 0, BASE2 = 0, BASE3 = 0, BASEEXENTA = 0;
  std::string CodigoVendedor;  // the seller's VENDEDOR_ as loaded
  double IVA1 = 0, IVA2 = 0, IVA3 = 0;
  int32_t NUMLINEAS = 0;  // as read from the row
  double RECARGO1 = 0, RECARGO2 = 0, RECARGO3 = 0;
  int32_t SERIEFAC_ = 0, FACTURA_ = 0;

 private:
  std::unique_ptr<TAlmacen> almacen_;
  std::unique_ptr<TProveedor> proveedor_;
  std::unique_ptr<TVendedor> vendedor_;
  std::unique_ptr<TIva> ivaPortes_;
  std::unique_ptr<TIva> ivaImpEspecial_;
  std::unique_ptr<TFormaPago> formaPago_;
  Anticipos anticiposReferenciados_;
  Anticipos anticipos_;
  Lineas lineas_;
  TFacturaEntradaAlmacen* factura_ = nullptr;  // the purchase invoice holding it; not owned
};
