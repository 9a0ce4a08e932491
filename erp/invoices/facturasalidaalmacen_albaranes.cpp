// The sales invoice over its delivery notes: taking notes in, the totals
// from the held copies and marking the notes' rows as invoiced.
#include "customers/cliente.h"
#include "erp/articles/tipoventa.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/redondeo.h"

namespace {

// The flag columns written below take the text S or N, not a boolean.
const char* SiNo(bool v) { return v ? "S" : "N"; }

}  // namespace

// Returns 1 when the note is taken and 0 when it is refused, in which case nothing has changed.
// The first note defines the invoice: its customer, seller, sale type and, unless the caller gives
// one, its series fill the header, and later notes are checked against that. The invoice holds a
// copy; the caller keeps its own note.
int TFacturaSalidaAlmacen::AnadirAlbaran(TSalidaAlmacen* albaran, TIBQuery&, TSerie* serie) {
  if (!albaran || albaran->GetFacturado()) return 0;
  // Null for a note that is not a TAlbaranVenta; its sale type is then neither copied nor
  // compared.
  auto* venta = dynamic_cast<TAlbaranVenta*>(albaran);
  if (albaranes_.empty()) {
    MarcarPorInsertar();
    Serie->SetSerie(serie ? serie->GetSerie() : albaran->GetSerie()->GetSerie());
    SetFechaFactura(Now());
    Vendedor.Asignar(albaran->GetVendedor());
    ClienteDoc.Copiar(albaran->GetClienteSalida());
    NOMCLI = albaran->GetClienteSalida().GetNombre();
    if (venta) tipoVenta_->Copiar(venta->GetTipoVenta());
  } else {
    // A negative ivaPortes_ code accepts whatever the note brings, and each note taken leaves its
    // own code behind. Holding -1, a note with 2 is taken and sets 2; a following one with 3 is
    // refused. A series passed by the caller lifts the check on the note's series.
    const bool admitido =
        albaran->GetClienteSalida().GetCliente() == ClienteDoc.GetCliente() &&
        (ivaPortes_->GetCodigo() < 0 || ivaPortes_->GetCodigo() == albaran->GetIvaPortes().GetCodigo()) &&
        (!venta || tipoVenta_->Igual(venta->GetTipoVenta())) &&
        (serie || albaran->GetSerie()->GetSerie() == Serie->GetSerie());
    if (!admitido) return 0;
  }
  // The copy is filled before EntregarAFactura receives it. It lives on the heap, so moving its
  // pointer into albaranes_ leaves references to it valid.
  auto copia = std::make_unique<TSalidaAlmacen>();
  copia->Copiar(*albaran);
  albaran->EntregarAFactura(*copia, this);
  albaranes_.push_back(std::move(copia));
  ivaPortes_->Copiar(albaran->GetIvaPortes());
  return 1;
}

void TFacturaSalidaAlmacen::CalcularTotales(TIBQuery&) {
  TRedondeoHaciaArriba haciaArriba;
  // Runs before the reset and the loop, so its changes to the held notes count, while anything it
  // puts in the totals cleared below is lost.
  if (OnAntesCalcular) OnAntesCalcular(*this);
  BASE = PORTES = Total = PORDTO = IMPORTEDTO = PorRecFinanciero = ImporteRecFinanciero = SUBTOTAL = 0;
  CUANTIAIVA = CUANTIARECARGO = 0;
  BASE1 = BASE2 = BASE3 = BASEEXENTA = IMPORTEIVA1 = IMPORTEIVA2 = IMPORTEIVA3 = 0;
  RECARGO1 = RECARGO2 = RECARGO3 = 0;
  IMPRETENCION = TOTALTASAS = TOTALIVA_TASAS = TOTALRECARGO_TASAS = 0;
  for (const auto& albaran : albaranes_) {
    double importe = 0, iva = 0, recargo = 0, retencion = 0, tasas = 0;
    for (const auto& linea : albaran->GetLineas()) {
      linea->CalcularImportes();
      importe += Round2(linea->IMPORTETOTAL);
      iva += linea->CUANTIAIVA;
      recargo += linea->RECARGO;
      retencion += linea->IMPRETENCION;
      tasas += linea->IMPORTETASAS;
    }
    // With lines adding up to 100, retencion 5, tasas 2 and PORDTO 10, neto is 103; BASE then gets
    // 103 - 10.30 and, with PORTES of 4, grows by 96.70 in all. The discount is rounded per note,
    // so two notes may differ by a cent from one note with the same lines.
    const double neto = importe + retencion - tasas;
    const double p = albaran->PORDTO;
    SUBTOTAL += neto;
    IMPORTEDTO += Round2(albaran->IMPORTEDTO);
    ImporteRecFinanciero += Round2(albaran->GetImporteRecFinanciero());
    BASE += neto - Round2(neto * p / 100);
    CUANTIAIVA += iva - Round2(iva * p / 100);
    CUANTIARECARGO += recargo - Round2(recargo * p / 100);
    PORTES += Round2(albaran->PORTES);
    BASE += Round2(albaran->PORTES);
    SUBTOTAL -= albaran->IMPORTEDTO;
    CUANTIAIVA += Round2(albaran->IVAPORTES);
    CUANTIARECARGO += Round2(albaran->RECPORTES);
  }
  // The parts are rounded before they are added, so Total matches the figures shown beside it:
  // 96.70 + 18.90 gives 115.60.
  BASE = Redondear(2, BASE);
  CUANTIAIVA = Redondear(2, CUANTIAIVA);
  CUANTIARECARGO = Redondear(2, CUANTIARECARGO);
  ImporteRecFinanciero = Redondear(2, ImporteRecFinanciero);
  Total = BASE + CUANTIAIVA + CUANTIARECARGO + ImporteRecFinanciero;
  CUANTIAIVA = Total - BASE - CUANTIARECARGO - ImporteRecFinanciero;
  CUANTIARECARGO = Total - BASE - CUANTIAIVA - ImporteRecFinanciero;
  if (OnCambio) OnCambio(*this);
}

// Needs the invoice's final series and number, as CargarLineas later finds the notes by these two
// columns. A note is marked collected when either it or the invoice is, so marking does not undo a
// collection already held by the copy. A note whose row is gone adds nothing to the count
// returned.
int TFacturaSalidaAlmacen::MarcarAlbaranesFacturados(TIBSQL& sql) {
  int filas = 0;
  for (const auto& albaran : albaranes_) {
    filas += ExecSQL(sql,
                     {"update SALIDAALMACEN set SERIEFAC_=:SERIEFAC_, NUMEROFAC_=:NUMEROFAC_, FECHAFAC=:FECHAFAC, "
                      "FACTURADO=:FACTURADO, COBRADO=:COBRADO, fecha=:fecha",
                      " where NUMEROSALIDA_=:NUMEROSALIDA_ and SERIE_=:SERIE_ and TIPO_=:TIPO_"},
                     {{"NUMEROSALIDA_", albaran->GetNumero()},
                      {"SERIE_", albaran->GetSerie()->GetSerie()},
                      {"TIPO_", albaran->GetTipo()},
                      {"SERIEFAC_", Serie->GetSerie()},
                      {"NUMEROFAC_", Numero},
                      {"FECHAFAC", SqlTimeStamp{GetFechaFactura()}},
                      {"FACTURADO", "S"},
                      {"COBRADO", SiNo(Cobrado || albaran->GetCobrado())},
                      {"fecha", SqlTimeStamp{albaran->GetFecha()}}});
  }
  return filas;
}
