/*
 * Does the work purchase and sales invoices share on three owned lists: delivery notes, due dates
 * and advances. Loading collects the keys of the notes, builds one object for each and then lets
 * every note load itself on the same query. For storing, ExigirVencimientos, InsertarEnOrden and
 * AplicarAnticipo share one rule: the last due date is the one that takes the advances, so the
 * order of that list matters. The side's own texts and book come in through ficha_, and the notes'
 * concrete class through NotaDe.
 */
#include "erp/invoices/facturaalmacen.h"

#include <algorithm>
#include <tuple>

#include "erp/documents/albarancompra.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/documentocompra.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/movimientocartera.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/invoices/vencimientofactura.h"
#include "erp/pos/documentocaja.h"
#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

namespace {

// The delivery note (type 10) of each side.
template <class Albaran>
struct NotaDe;
// Resolved at compile time, so CargarAlbaranesDe can make the derived note without knowing its
// side; a side with no specialization does not compile.
template <>
struct NotaDe<TEntradaAlmacen> {
  using Tipo = TAlbaranCompra;
};
template <>
struct NotaDe<TSalidaAlmacen> {
  using Tipo = TAlbaranVenta;
};

}  // namespace

template <class Base, class Albaran, class Vencimiento, class Anticipo>
TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::~TFacturaAlmacen() {
  // The qualified name fixes which version runs: during destruction the derived part is already
  // gone and no override of it can be reached.
  TFacturaAlmacen::LimpiarLineas();
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
void TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::LimpiarLineas() {
  // A full pass resets the back pointers before clear() destroys the first note.
  for (const auto& albaran : albaranes_) albaran->SetFacturaContenedora(nullptr);
  albaranes_.clear();
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
void TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::SetValidado(TIBSQL& sql) {
  // Both sides' statements must use these parameter names, whatever their key columns are called:
  // the purchase text binds :SERIE_ against SERIEFAC_.
  ExecSQL(sql, {ficha_.validado},
          {{"VALIDADO", YesNo(this->Validado)}, {"FACTURA_", this->Numero}, {"SERIE_", this->GetSerie()->GetSerie()}});
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
std::string TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::GetDescripcion() {
  return std::string(ficha_.nombre) + " : " + Clave();
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
int TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::GuardarTicketBaiId(TIBSQL& sql) {
  return this->GuardarTicketBaiIdFactura(sql, ficha_.libro);
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
int TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::LimpiarAnticipos() {
  const int n = int(anticipos_.size());
  anticipos_.clear();
  return n;
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
int TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::CargarAlbaranes(TIBQuery& query) {
  for (const auto& albaran : albaranes_) albaran->Cargar(query);
  return int(albaranes_.size());
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
int TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::CargarAlbaranesDe(TIBQuery& query, SqlLines select,
                                                                             SqlParams clave,
                                                                             const char* columnaNumero) {
  this->LimpiarLineas();
  OpenSQL(query, select, clave);
  // The keys are gathered and the query closed before any note is built, because the notes load
  // themselves on this same query and would take the cursor away from the loop.
  std::vector<std::tuple<int32_t, int32_t, int32_t>> claves;
  for (; !query.Eof(); query.Next())
    claves.emplace_back(query.FieldByName("TIPO_").AsInteger(), query.FieldByName("SERIE_").AsInteger(),
                        query.FieldByName(columnaNumero).AsInteger());
  query.Close();
  for (const auto& [tipo, serie, numero] : claves) {
    // Types other than 10 get the plain Albaran class; both kinds are held through the same
    // pointer type.
    std::unique_ptr<Albaran> albaran =
        tipo == 10 ? std::make_unique<typename NotaDe<Albaran>::Tipo>() : std::make_unique<Albaran>();
    // Link, type, series and number are set before CargarAlbaranes, which hands each note nothing
    // but the query.
    albaran->SetFacturaContenedora(this);
    albaran->SetTipo(tipo);
    albaran->GetSerie()->SetSerie(serie);
    albaran->SetNumero(numero);
    albaranes_.push_back(std::move(albaran));
  }
  CargarAlbaranes(query);
  query.Close();
  return int(claves.size());
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
std::string TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::Clave() const {
  return Format("%0.4d/%0.7d", this->GetSerie()->GetSerie(), this->Numero);
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
bool TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::AlbaranesCobrados() const {
  // An empty list gives true, so an invoice that holds no notes counts as collected.
  return std::all_of(albaranes_.begin(), albaranes_.end(), [](const auto& a) { return a->GetCobrado() != 0; });
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
void TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::ExigirVencimientos(double anticipo) const {
  // InsertarEnOrden with advances and AplicarAnticipo both use vencimientos_.back(), which is
  // undefined on an empty list. Without advances an empty list is accepted.
  if (anticipo != 0 && vencimientos_.empty())
    throw Exception("La factura " + Clave() + " aplica anticipos y no tiene vencimientos");
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
void TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::InsertarEnOrden(
    bool conAnticipos, const std::function<void(Vencimiento&, double)>& insertar) {
  // Here amounts pass unrounded, and those of 0 are handed over too.
  if (!conAnticipos) {
    for (const auto& v : vencimientos_) insertar(*v, v->Importe);
    return;
  }
  // The last amount goes as it stands, even 0. With amounts 100, 0.004 and 50, `insertar` gets 50,
  // then 100, and 0.004 is dropped because it rounds to 0.
  insertar(*vencimientos_.back(), vencimientos_.back()->Importe);
  // Written as i + 1 < size() to stop before the last one, already handed over, without the wrap
  // of size() - 1 on an empty list.
  for (size_t i = 0; i + 1 < vencimientos_.size(); ++i) {
    const double importe = Round2(vencimientos_[i]->Importe);
    if (importe != 0) insertar(*vencimientos_[i], importe);
  }
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
bool TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::QuiereEliminarAlbaranes() const {
  return MessageBox("\xC2\xBF"
                    "Eliminar albar\xC3\xA1n asociado?",
                    "Eliminar factura directa", MsgKind::Confirmation, mbYesNo) == mrYes;
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
void TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::EliminarAlbaranes(TIBSQL& sql, TIBQuery& query) {
  // Replaces albaranes_, so pointers to notes taken earlier are no longer valid. The reloaded
  // notes stay in the list after their deletion, and the purchase invoice's Eliminar walks them
  // once more.
  this->CargarLineas(query);
  for (const auto& albaran : albaranes_) {
    albaran->RevertirStock(sql);
    albaran->Eliminar(sql);
  }
}

template <class Base, class Albaran, class Vencimiento, class Anticipo>
void TFacturaAlmacen<Base, Albaran, Vencimiento, Anticipo>::AplicarAnticipo(TIBSQL& sql, TIBQuery& query, Anticipo& a,
                                                                            char es, double& suma) {
  // Needs at least one due date, which ExigirVencimientos checks when there are advances.
  Vencimiento& ultimo = *vencimientos_.back();
  const int32_t serie = this->GetSerie()->GetSerie();
  a.Consultar(query);
  a.CargarMovimientos(query);
  for (const auto& m : a.Movimientos) {
    // An advance with only its opening movement adds nothing to `suma`.
    if (m->Numero <= 1) continue;
    const double usado = a.CalcularImporteUsado(query, 0, serie, 0, this->Numero, es);
    m->ActualizarUsadoAnticipo(sql, usado);
    ultimo.AplicarAnticipo(query, *m, usado);
    // Added to and never reset here, so one variable can run through several advances; the caller
    // gives it its starting value.
    suma += usado;
  }
}

// The member bodies are visible in this unit only, so another pairing of types needs its own line
// here to link.
template class TFacturaAlmacen<TDocumentoCompra, TEntradaAlmacen, TVencimientoPago, TVtoAnticipoPago>;
template class TFacturaAlmacen<TDocumentoCaja, TSalidaAlmacen, TVencimientoCobro, TVtoAnticipoCobro>;
