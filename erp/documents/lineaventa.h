#pragma once
// One line of a sales document (ticket, parked, reserved or temporary
// ticket, point-of-sale invoice): the article sold with its unit, VAT,
// family, subfamily, supplier, selected variant and chosen extras, the
// quantity, price, discount, VAT and surcharge, the seller's commission and
// the restaurant details (set menu or kit the article stands for, offer,
// diner position, serving order, kitchen-order state). Also the root of the
// stock-document line (TLineaAlmacen).
//
// Use: the document creates its lines, fills them, points them at itself
// (Propietario), numbers them (SetNumLin) and stores them one by one with
// Insertar into one of the five line tables; the ticket sends parked lines
// to the kitchen with GuardarLineaComanda.
// Ownership: the line owns its article (which owns the article's unit, VAT,
// family, subfamily and supplier), its seller, its set menu, its kit and its
// offer; the owners and the annulled line are references.
// Threads: one thread at a time. Database work only on the caller's query or
// statement of an open transaction; nothing here commits or catches a
// database error (CargarExtra aside, see there).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/datetime.h"

class TArticulo;
class TDataSet;
class TDocumento;
class TIBQuery;
class TIBSQL;
class TKit;
class TMenuTPV;
class TOferta;
class TVendedor;

class TLineaVenta {
 public:
  TLineaVenta();
  virtual ~TLineaVenta();
  TLineaVenta(const TLineaVenta&) = delete;
  TLineaVenta& operator=(const TLineaVenta&) = delete;

  // The distinct non-empty comments of LINEAVENTA (of the article's family
  // when it has one), sorted; the query stays open on them. Their count.
  virtual int ConsultarComentarios(TIBQuery& query);
  // Writes the line into "LINEAVENTA", "LINEAFACTURA", "LINEAVENTA_TEMP",
  // "LINEAVENTA_APARCADO" or "LINEAVENTA_RESERVADO" (any other name raises,
  // naming it), then its property values, its set-menu dishes and extras and,
  // on a new ticket or invoice, the customer vouchers it sells. Each row
  // written to the line table takes the owner's line counter as NUM_LIN.
  // Returns the line row's count.
  virtual int Insertar(TIBSQL& sql, const std::string& tabla);
  // BASE, CUANTIADTO, CUANTIAIVA, RECARGO and IMPORTETOTAL from quantity,
  // price, discount per unit and the article's VAT, as the owner's customer
  // and till series ask. Nothing without an article code.
  virtual void CalcularImportes();
  // Adds the extra of a row (an article, else a comment, else nothing) to
  // the carrier (the line's article or a dish of its menu). Always 1.
  virtual int CargarExtra(TDataSet& ds, TArticulo& portador);
  // The kitchen-order rows (LINEACOMANDA) of a parked line for one monitor.
  virtual int GuardarLineaComanda(TIBSQL& sql, const std::string& monitor, int32_t idEnvio);

  // The dish rows of the set menu with their extras (0 without a menu).
  int InsertarPartesMenu(TIBSQL& sql, const std::string& tabla);
  // One row per chosen extra of the carrier, referring to its row numLinRef.
  int InsertarExtras(TIBSQL& sql, const std::string& tabla, TArticulo& portador, int32_t numLinRef,
                     const std::string& grupo);
  int GuardarComandaPartesMenu(TIBSQL& sql, const std::string& monitor, int32_t idEnvio);
  // One kitchen row per chosen extra of the carrier; they share the
  // IDLIN_COMANDA of the kitchen row this line wrote last (the carrier's).
  int GuardarComandaExtras(TIBSQL& sql, const std::string& monitor, int32_t idEnvio, TArticulo& portador,
                           int32_t referencia, const std::string& grupo, int32_t posicionMenu);
  // One customer voucher of the line's voucher kit; the articles written.
  int GenerarBono(TIBSQL& sql);
  // COMISION = BASE × PORCOMISION / 100, stored and returned.
  double CalcularComision();

  TArticulo& GetArticulo() const { return *articulo_; }
  TVendedor& GetVendedor() const { return *vendedor_; }

  void SetConcepto(const std::string& v) { CONCEPTO = v; }
  void SetCantidad(double v) { CANTIDAD = v; }
  void SetPrecio(double v) { PRECIO = v; }
  void SetBase(double v) { BASE = v; }
  void SetComentario(const std::string& v) { COMENTARIO = v; }
  void SetImporteTotal(double v) { IMPORTETOTAL = v; }
  void SetDto(double v) { DTO = v; }
  void SetImpDto(double v) { IMPDTO = v; }
  void SetCuantiaDto(double v) { CUANTIADTO = v; }
  void SetHora(TDateTime v) { HORA = v; }
  void SetPorIva(double v) { IVA = v; }
  void SetCuantiaIva(double v) { CUANTIAIVA = v; }
  void SetPorRecargo(double v) { PorRecargo = v; }
  void SetCuantiaRecargo(double v) { RECARGO = v; }
  void SetEnOferta(bool v) { ENOFERTA = v; }
  void SetInvitacion(bool v) { INVITACION = v; }
  void SetUdsComanda(double v) { UDS_COMANDA = v; }
  void SetNumLin(int32_t v) { NUM_LIN_ART = v; }
  void SetPorComision(double v) { PORCOMISION = v; }
  void SetCodBarras(const std::string& v) { CODBARRAS = v; }
  void SetCajas(double v) { CAJAS = v; }
  void SetLinAnulada(bool v) { LIN_ANULADA = v; }
  void SetPuntosCanjeados(int32_t v) { TFIDE_PUNTOS_CANJEADOS = v; }
  void SetArtCargaAuto(bool v) { ARTCARGAUTO = v; }
  void SetCodTarifa(const std::string& v) { CODTARIFA = v; }

  // ---- fields, filled by the setters above or by the document loaders ----
  std::unique_ptr<TMenuTPV> Menu;  // the set menu the article stands for
  bool EsMenu = false;
  bool ParteDeMenu = false;   // PARTEDEMENU
  std::unique_ptr<TKit> Kit;  // a TCombinado, TPack or TBono
  bool EsKit = false;
  std::string CONCEPTO;
  double CANTIDAD = 0;
  double PRECIO = 0;
  double BASE = 0;
  std::string COMENTARIO;
  double IMPORTETOTAL = 0;
  double DTO = 0;         // percentage
  double IMPDTO = 0;      // per unit
  double CUANTIADTO = 0;  // of the line
  TDateTime HORA = 0;
  double IVA = 0;  // VAT percentage
  double CUANTIAIVA = 0;
  double PorRecargo = 0;  // surcharge percentage
  double RECARGO = 0;     // surcharge amount
  bool ENOFERTA = false;
  bool INVITACION = false;
  int32_t BULTOSLIN = 0;
  bool COMANDAIMPRESA = false;
  double UDS_COMANDA = 0;
  bool ACTCOM = false;
  int32_t NUM_LIN_ART = -1;  // position in the document's list; -1 until numbered
  double CAJAS = 0;
  int32_t SERIE_TICKET = 0, NUM_TICKET = 0;  // of the ticket an invoice line came from
  bool TieneTicket = false;
  double RAPEL_GENERADO = 0;
  int32_t RAPEL_CODIGO = 0;
  uint8_t ORDENVIADO = 0;
  bool LIN_ANULADA = false;
  TLineaVenta* LineaAnulada = nullptr;  // not owned; its NUM_LIN_ART is NUM_LIN_ANULADA
  std::string ID_TERMINAL_LIN;
  bool OfertaAplicada = false;
  int32_t TFIDE_PUNTOS_CANJEADOS = 0;
  int32_t CITA_ = 0;  // 0 or less: none
  bool ARTCARGAUTO = false;
  int32_t ESTADO_ART = 0;
  std::string CODTARIFA;
  TDocumento* Propietario = nullptr;         // the sales (or outgoing) document; not owned
  TDocumento* PropietarioEntrada = nullptr;  // the incoming document of a stock line; not owned
  std::unique_ptr<TOferta> Oferta;           // its code is OFERTA_
  double PORCOMISION = 0;
  double COMISION = 0;
  std::string CODBARRAS;

 private:
  std::unique_ptr<TArticulo> articulo_;
  int32_t idLinComanda_ = 0;  // IDLIN_COMANDA of the last kitchen row written; 0 = none yet
  std::unique_ptr<TVendedor> vendedor_;
};
