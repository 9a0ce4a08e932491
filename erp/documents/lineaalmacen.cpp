/*
 * Ties a stock line to its document and copies lines in depth. A line belongs to an outgoing or an
 * incoming document, and setting one side clears the other. Copiar assigns neither the owner
 * pointers nor the reference list itself, so whoever takes the copy has to link it to its new
 * document.
 */
#include "erp/documents/lineaalmacen.h"

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/grupo.h"
#include "erp/articles/kit.h"
#include "erp/articles/menutpv.h"
#include "erp/articles/tasa.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documento.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "foundation/columnas.h"
#include "platform/picture.h"
#include "platform/stringlist.h"

// Warehouse, picture and long text exist from the start, which lets Copiar dereference them
// unchecked. The fee stays null until one is set or copied.
TLineaAlmacen::TLineaAlmacen()
    : almacen_(std::make_unique<TAlmacen>()),
      imagen_(std::make_unique<TPicture>()),
      textoAmpliado_(std::make_unique<TStringList>()) {
  CANTIDAD = 1;
  IVA = 0;
  PorRecargo = 0;
}

TLineaAlmacen::~TLineaAlmacen() {
  entrada_ = nullptr;
  salida_ = nullptr;
  // The lines referred to are unhooked before this one goes.
  LimpiarReferencias();
}

void TLineaAlmacen::CalcularImportes() {}
int TLineaAlmacen::CargarLinea(TIBQuery&, bool) { return 0; }

// The owner is kept twice, in the private pointer and in the public field, and all four change
// together. A null document leaves the line without owner.
void TLineaAlmacen::SetSalidaAlmacen(TSalidaAlmacen* doc) {
  salida_ = doc;
  entrada_ = nullptr;
  Propietario = doc;
  PropietarioEntrada = nullptr;
}

void TLineaAlmacen::SetEntradaAlmacen(TEntradaAlmacen* doc) {
  entrada_ = doc;
  salida_ = nullptr;
  PropietarioEntrada = doc;
  Propietario = nullptr;
}

void TLineaAlmacen::SetTasa(std::unique_ptr<TTasa> tasa) { tasa_ = std::move(tasa); }

// Detaches each referenced line from its documents and then empties the list. The count is taken
// beforehand and includes null entries: three entries with one null give 3.
int TLineaAlmacen::LimpiarReferencias() {
  const int n = int(referencias_.size());
  for (auto& ref : referencias_) {
    if (!ref) continue;
    ref->salida_ = nullptr;
    ref->entrada_ = nullptr;
    ref->Documento.reset();
  }
  referencias_.clear();
  return n;
}

TLineaAlmacen& TLineaAlmacen::Copiar(const TLineaAlmacen& o) {
  // Without this check, copying a line onto itself would lose its set menu, since the reset below
  // would empty the source as well.
  if (&o == this) return *this;
  // The sale-line part: the article with its selected variant and what was
  // chosen with it, the kit and the set menu as copies of their own.
  GetArticulo().Copiar(o.GetArticulo());
  GetArticulo().CopiarEleccion(o.GetArticulo());
  Kit = o.Kit ? o.Kit->Clonar() : nullptr;
  EsKit = o.EsKit;
  Menu.reset();
  if (o.Menu) {
    Menu = std::make_unique<TMenuTPV>();
    Menu->Copiar(*o.Menu);
  }
  EsMenu = o.EsMenu;
  GetVendedor().Asignar(o.GetVendedor());
  ParteDeMenu = o.ParteDeMenu;
  ENOFERTA = o.ENOFERTA;
  INVITACION = o.INVITACION;
  COMANDAIMPRESA = o.COMANDAIMPRESA;
  UDS_COMANDA = o.UDS_COMANDA;
  ACTCOM = o.ACTCOM;
  TLineaVenta::CAJAS = o.TLineaVenta::CAJAS;
  SERIE_TICKET = o.SERIE_TICKET;
  NUM_TICKET = o.NUM_TICKET;
  TieneTicket = o.TieneTicket;
  RAPEL_GENERADO = o.RAPEL_GENERADO;
  RAPEL_CODIGO = o.RAPEL_CODIGO;
  ORDENVIADO = o.ORDENVIADO;
  LIN_ANULADA = o.LIN_ANULADA;
  LineaAnulada = o.LineaAnulada;
  ID_TERMINAL_LIN = o.ID_TERMINAL_LIN;
  OfertaAplicada = o.OfertaAplicada;
  CITA_ = o.CITA_;
  ARTCARGAUTO = o.ARTCARGAUTO;
  ESTADO_ART = o.ESTADO_ART;
  CODTARIFA = o.CODTARIFA;
  COMISION = o.COMISION;
  CODBARRAS = o.CODBARRAS;
  // The stock-line part: the row's columns, then what the row keeps apart.
  Columnas(false).Copiar(*this, o);
  almacen_->Copiar(*o.almacen_);
  indicar_sernum_alb = o.indicar_sernum_alb, indicar_num_alb = o.indicar_num_alb, indicar_ref_alb = o.indicar_ref_alb;
  *imagen_ = *o.imagen_;
  Desglosada = o.Desglosada;
  *textoAmpliado_ = *o.textoAmpliado_;
  // The fee is optional: a source without one removes this line's, and an existing object is
  // reused rather than replaced.
  if (o.tasa_) {
    if (!tasa_) tasa_ = std::make_unique<TTasa>();
    tasa_->Copiar(*o.tasa_);
  } else {
    tasa_.reset();
  }
  return *this;
}
