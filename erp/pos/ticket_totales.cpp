// The ticket's totals and discounts.
#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "erp/articles/oferta.h"
#include "erp/documents/lineaventa.h"
#include "erp/pos/caja.h"
#include "erp/pos/lineastpv.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"

// ---------------------------------------------------------------- totals

void TTicket::DescontarYRedondear() {
  const double d = ClienteDoc.DTO;
  PORDTO = d;
  IMPORTEDTO = SUBTOTAL * d / 100;
  for (double* x : {&SUBTOTAL, &CUANTIAIVA, &CUANTIARECARGO}) *x -= *x * d / 100;
  Total = Redondear(2, SUBTOTAL + CUANTIAIVA + CUANTIARECARGO);
  CUANTIAIVA = Redondear(2, CUANTIAIVA);
  CUANTIARECARGO = Redondear(2, CUANTIARECARGO);
  // The parts always add up to the rounded total.
  SUBTOTAL = Total - (CUANTIAIVA + CUANTIARECARGO);
}

namespace {

// BASE, CUANTIAIVA and CUANTIARECARGO: the sums of the lines' amounts, each
// line computing its own first when `calcular`.
void SumarLineas(TTicket& k, bool calcular) {
  k.SUBTOTAL = k.CUANTIAIVA = k.CUANTIARECARGO = 0;
  for (const auto& l : k.GetLineas()) {
    if (!l) continue;
    if (calcular) l->CalcularImportes();
    k.SUBTOTAL += l->BASE;
    k.CUANTIAIVA += l->CUANTIAIVA;
    k.CUANTIARECARGO += l->RECARGO;
  }
}

}  // namespace

void TTicket::CalcularTotales(TIBQuery&) {
  if (OnAntesCalcular) OnAntesCalcular(*this);
  Total = 0;
  SumarLineas(*this, true);
  DescontarYRedondear();
  APAGAR = Total - BONIFICACION;
  if (OnCambio) OnCambio(*this);
}

namespace {

// The line's amounts from its price for a price that may include VAT and
// surcharge. `g` is what the line sells for before taxes are taken out.
void RecalcularLinea(TLineaVenta& l, bool ivaIncluido, bool recargoIncluido, bool exento, bool conRecargo) {
  const TIva& iva = l.GetArticulo().GetIvaVenta();
  l.IMPDTO = l.PRECIO * l.DTO / 100;
  const double g = (l.PRECIO - l.IMPDTO) * l.CANTIDAD;
  l.PorRecargo = 0;
  l.RECARGO = 0;
  if (ivaIncluido || exento) {
    double r = 0;
    if (!exento) r = (iva.GetIva() + (recargoIncluido && conRecargo ? iva.GetRecargo() : 0)) / 100;
    l.BASE = g / (r + 1);
    l.IVA = exento ? 0 : iva.GetIva();
    l.CUANTIAIVA = exento ? 0 : g - l.BASE;
  } else {
    l.IVA = iva.GetIva();
    l.CUANTIAIVA = g * l.IVA / 100;
    l.BASE = g;
  }
  if (!exento && conRecargo) {
    l.PorRecargo = iva.GetRecargo();
    if (!recargoIncluido) {
      l.RECARGO = l.PorRecargo * l.BASE / 100;
    } else if (ivaIncluido) {
      // The base already came out net of both: what is above it is VAT
      // plus surcharge, split by their rates.
      l.RECARGO = l.BASE * l.PorRecargo / 100;
      l.CUANTIAIVA = g - l.BASE - l.RECARGO;
    } else {
      // The price holds the surcharge but not the VAT: the VAT goes on the
      // base net of the surcharge.
      const double b0 = l.BASE;
      l.BASE = b0 / (l.PorRecargo / 100 + 1);
      l.RECARGO = b0 - l.BASE;
      l.CUANTIAIVA = l.BASE * l.IVA / 100;
    }
  }
  l.IMPORTETOTAL = l.CANTIDAD * l.PRECIO - l.CANTIDAD * l.IMPDTO;
}

}  // namespace

void TTicket::RecalcularLineas(bool ivaIncluido, bool recargoIncluido, bool refrescarOfertas, int32_t ofertaArg) {
  CORVANA = 0;
  HABITACION_CORVANA.clear();
  if (refrescarOfertas && (Nuevo || Modificado)) {
    QuitarOfertas();
    AplicarOfertas(ofertaArg, ivaIncluido);
  }
  const bool exento = ClienteDoc.EXENTOIVA != 0;
  const bool conRecargo = ClienteDoc.CONRECARGO != 0 || Turno->GetCaja().GetSerie().GetConRecargo();
  SUBTOTAL = CUANTIAIVA = CUANTIARECARGO = 0;
  for (const auto& l : Lineas) {
    if (!l) continue;
    RecalcularLinea(*l, ivaIncluido, recargoIncluido, exento, conRecargo);
    SUBTOTAL += l->BASE;
    if (!exento) CUANTIAIVA += l->CUANTIAIVA;
    if (conRecargo) CUANTIARECARGO += l->RECARGO;
  }
  DescontarYRedondear();
  APAGAR = Total;
  BONIFICACION = 0;
}

void TTicket::AplicarDescuento() {
  SumarLineas(*this, false);
  DescontarYRedondear();
  APAGAR = Total - BONIFICACION;
  if (OnCambio) OnCambio(*this);
}

int TTicket::QuitarOfertas() {
  int cambiadas = 0;
  for (const auto& linea : Lineas) {
    if (!linea || !(linea->OfertaAplicada || linea->Oferta)) continue;
    linea->Oferta.reset();
    linea->DTO = 0;
    linea->IMPDTO = 0;
    linea->CUANTIADTO = 0;
    linea->CalcularImportes();
    linea->OfertaAplicada = false;
    ++cambiadas;
  }
  return cambiadas;
}
