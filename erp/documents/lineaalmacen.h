#pragma once
// A line of a stock document: sales delivery notes, customer orders and
// quotations (LINEASALIDA), purchase delivery notes, orders and quotations
// (LINEAENTRADA). A sale line with, in addition, its warehouse, three more
// cascaded discounts, withholding, fees, the served, ordered and purchased
// quantities and states, e-invoice data, a billing period, a picture, an
// extended text, the line it was made from and its reference lines.
//
// Use: the document creates the line, adds it to its list, points it at
// itself (SetSalidaAlmacen or SetEntradaAlmacen: exactly one) and numbers it:
// NUM_LIN_ART, the position in the list, is the row's NUM_LIN. The documents
// read the rows (by the column table Columnas) and store each line through
// InsertarLinea or ActualizarLinea; the line's other database operations
// (lineaalmacen_bd.cpp) cover references, discounts, quantities, picture and
// e-invoice data. A set menu or chosen extras of the sale-line part are not
// stored with a stock line (its tables keep no such rows); a pack comes back
// from its article.
// Ownership: the line owns its warehouse, fee, picture, extended text and
// reference lines; a reference line owns its Documento. The document links
// and the linked line are references.
// Threads: one thread at a time; database work on the caller's query or
// statement of an open transaction, never committed here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erp/documents/lineaventa.h"

class TAlmacen;
class TEntradaAlmacen;
class TPicture;
class TSalidaAlmacen;
class TStringList;
class TTasa;
template <class T>
class TColumnas;

class TLineaAlmacen : public TLineaVenta {
 public:
  TLineaAlmacen();
  ~TLineaAlmacen() override;

  // Stock documents compute their line amounts themselves: does nothing.
  void CalcularImportes() override;

  // The columns of the line's row in LINEAENTRADA (entrada) or LINEASALIDA,
  // as the document loaders read them and the line writes them.
  static const TColumnas<TLineaAlmacen>& Columnas(bool entrada);
  // Writes the line's row under its document and NUM_LIN, with the values of
  // its selected variant (a new variant is stored first), an outgoing line's
  // e-invoice data and its picture when it has one. The quantity column the
  // document type reads back (an order's CANT_PEDIDA, a note's CANT_SERVIDA)
  // follows CANTIDAD when set. ActualizarLinea rewrites the stored row the
  // same way and gives its rows: 0, with nothing written, when there is none.
  virtual void InsertarLinea(TIBSQL& sql);
  virtual int ActualizarLinea(TIBSQL& sql);
  // The documents load their lines themselves: does nothing and gives 0.
  virtual int CargarLinea(TIBQuery& query, bool completa);
  // References between this document's line and another's (REFERENCIASSALIDA
  // or REFERENCIASENTRADA, by the side of this line's document).
  virtual void GuardarReferencia(TIBSQL& sql, TLineaAlmacen* linea, TLineaAlmacen* otra);
  virtual void ActualizarReferencias(TIBSQL& sql);
  // Re-reads discounts and amounts of the stored row: rows found, 0 on error.
  virtual int CargarDescuentos(TIBQuery& query);
  // The line's FACE_AMP_LIN_FAC row: rows inserted (0 or 1).
  virtual int GuardarDatosFACe(TIBSQL& sql);

  // Whether the line's row exists.
  bool Cargar(TIBQuery& query);
  // Add `cantidad` to the stored served (ordered) quantity; the stored
  // SERVIDO (PEDIDO) follows it: 1 once it reaches CANTIDAD, 2 while above
  // 0, else 0. The object is left as it was. Rows affected.
  int IncrementarCantServida(TIBSQL& sql, double cantidad);
  int IncrementarCantPedida(TIBSQL& sql, double cantidad);
  // `cantidad` of this line went into `copia`, a line of the delivery note
  // (order) made from it: the copy holds it as served (ordered), this line
  // adds it to its served (ordered) quantity and takes the state that
  // follows, and its row grows the same way.
  void Servir(TLineaAlmacen& copia, double cantidad, TIBSQL& sql);
  void Pedir(TLineaAlmacen& copia, double cantidad, TIBSQL& sql);
  int ActualizarCompra(TIBSQL& sql, double cantidad);
  int CargarImagen(TIBQuery& query);

  // Every value of the source; its warehouse, fee, picture, extended text,
  // kit, set menu and the extras chosen with its article as copies of this
  // line's own; not its document links, linked line or references.
  TLineaAlmacen& Copiar(const TLineaAlmacen& origen);
  // Frees the reference lines with their documents; how many there were.
  int LimpiarReferencias();

  // The document holding the line: outgoing or incoming (nullptr when the
  // line belongs to the other side). Setting one clears the other.
  TSalidaAlmacen* GetSalidaAlmacen() const { return salida_; }
  TEntradaAlmacen* GetEntradaAlmacen() const { return entrada_; }
  void SetSalidaAlmacen(TSalidaAlmacen* doc);
  void SetEntradaAlmacen(TEntradaAlmacen* doc);

  TAlmacen& GetAlmacen() const { return *almacen_; }
  TPicture& GetImagen() const { return *imagen_; }
  TStringList& GetTextoAmpliado() const { return *textoAmpliado_; }
  TTasa* GetTasa() const { return tasa_.get(); }
  // Gives the line a fee object of its own (nullptr: none).
  void SetTasa(std::unique_ptr<TTasa> tasa);
  std::vector<std::unique_ptr<TLineaAlmacen>>& GetReferencias() { return referencias_; }

  // The stock line's own boxes (the sale line's CAJAS is apart).
  void SetCajas(double v) { CAJAS = v; }

  // ---- fields (columns of LINEASALIDA / LINEAENTRADA) ----
  double CANT_SERVIDA = 0;
  double CANT_PEDIDA = 0;
  double CANT_COMPRADA = 0;
  double DTO2 = 0, IMPDTO2 = 0;
  double DTO3 = 0, IMPDTO3 = 0;
  double DTO4 = 0, IMPDTO4 = 0;
  double PORRETENCION = 0, IMPRETENCION = 0;
  double CAJAS = 0;  // hides the sale line's CAJAS, as the stock tables keep their own
  double num_lin_pedido = 0;
  uint8_t indicar_sernum_alb = 0, indicar_num_alb = 0, indicar_ref_alb = 0;
  double IMPORTETASAS = 0;
  double IVA_TASAS = 0, IMPIVA_TASAS = 0;
  double RECARGO_TASAS = 0, IMPRECARGO_TASAS = 0;
  std::string descripcion_tasa;
  double porcentaje_tasa = 0, importe_tasa = 0;
  int32_t Desglosada = 0;  // split into one line per variant entry
  std::string tarifa;
  std::string RETO_TIPOPER;
  TDateTime PERIOD_INI = 0, PERIOD_FIN = 0;
  // The line of another document this one was made from, or made from it;
  // also the working pointer while references are written. Not owned.
  TLineaAlmacen* LineaVinculada = nullptr;
  int32_t SERVIDO = 0, PEDIDO = 0, COMPRADO = 0;
  std::string REF_CONTRATO_EMI;
  TDateTime FECHA_CONTRATO_EMI = 0;
  std::string REF_OPE_EMI;
  TDateTime FECHA_OPE_EMI = 0;
  std::string REF_CONTRATO_REC;
  TDateTime FECHA_CONTRATO_REC = 0;
  std::string REF_OPE_REC;
  TDateTime FECHA_OPE_REC = 0;
  std::string REF_EXPEDIENTE;
  TDateTime FECHA_EXPEDIENTE = 0;
  std::string INFO_ADICIONAL;
  // On a reference line: the document (invoice, note ...) it names by type,
  // series and number; owned.
  std::unique_ptr<TDocumento> Documento;

 private:
  std::unique_ptr<TAlmacen> almacen_;
  std::unique_ptr<TPicture> imagen_;
  std::unique_ptr<TStringList> textoAmpliado_;
  std::unique_ptr<TTasa> tasa_;
  TEntradaAlmacen* entrada_ = nullptr;
  TSalidaAlmacen* salida_ = nullptr;
  std::vector<std::unique_ptr<TLineaAlmacen>> referencias_;
};
