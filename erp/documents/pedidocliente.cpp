/*
 * Saves, loads and builds customer orders as an extension of the delivery note. A save takes two
 * steps: the delivery note's own insert or update, then GrabarPedido, which updates the order's
 * columns in the same SALIDAALMACEN row and rewrites the advances. The served and purchased states
 * are worked out between the two steps, because the second one stores them. Loading follows the
 * same order, base first and own columns after. Orders grow from quotations by single line or
 * whole document; an order without lines takes the quotation's header, and one with lines accepts
 * only the same series and customer.
 */
#include "erp/documents/pedidocliente.h"

#include <cmath>
#include <string>

#include "customers/cliente.h"
#include "customers/posiblecliente.h"
#include "customers/subcuenta.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/presupuesto.h"
#include "erp/masters/formapago.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

TPedidoCliente::TPedidoCliente()
    : TAlbaranVenta(9, "TPedidoCliente", "Pedido de Venta"), posible_(std::make_unique<TPosibleCliente>()) {}

// Defined here because the header only forward-declares TPosibleCliente, and destroying the
// unique_ptr needs the complete type.
TPedidoCliente::~TPedidoCliente() = default;

// Turns the exception ComprobarAnticipo refuses with into false, so that Insertar and Actualizar
// can return 0 before they write.
bool TPedidoCliente::AnticipoAdmitido() {
  try {
    ComprobarAnticipo(false);
  } catch (const Exception& e) {
    // A lost connection is no refusal: it goes on to the caller instead of being shown as a
    // message.
    RaiseAgainIfConnectionLost(e);
    MessageBox(e.Message(), "");
    return false;
  }
  return true;
}

// The state comes as a parameter because Actualizar may store another value than the one
// ESTADOPEDIDO keeps in memory.
int TPedidoCliente::GrabarPedido(TIBSQL& sql, int16_t estado) {
  const bool servido = Servido == 1 || Servido == 2;
  const std::string_view cabeza = "UPDATE SALIDAALMACEN SET ";
  const std::string_view valores =
      "POSIBLECLIENTE_=:POSIBLECLIENTE_, SERVIDO=:SERVIDO, FECHAPREVENTREGA=:FECHAPREVENTREGA, "
      "ESTADOPEDIDO=:ESTADOPEDIDO, COMPRADO=:COMPRADO, FINALIZADO=:FINALIZADO";
  const std::string_view clave = "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMEROSALIDA_=:NUMEROSALIDA_";
  // The actual delivery date is named and bound only in this branch. For any other Servido this
  // statement leaves the column as it is stored.
  if (servido) {
    SetSQL(sql, {cabeza, valores, ", FECHAREALENTREGA=:FECHAREALENTREGA", clave});
    BindParams(sql, {{"FECHAREALENTREGA", SqlTimeStamp{FECHAREALENTREGA}}});
  } else {
    SetSQL(sql, {cabeza, valores, clave});
  }
  // Only the whole days count: 0.75 truncates to 0 and is stored as NULL, while 46000.75 is stored
  // with its time.
  const bool prevista = std::trunc(FECHAPREVENTREGA.Val) != 0;
  BindParams(sql, {{"TIPO_", Tipo},
                   {"SERIE_", Serie->GetSerie()},
                   {"NUMEROSALIDA_", Numero},
                   {"SERVIDO", Servido},
                   {"ESTADOPEDIDO", int32_t(estado)},
                   {"COMPRADO", COMPRADO},
                   {"FINALIZADO", FINALIZADO ? "S" : "N"},
                   prevista ? SqlParam("FECHAPREVENTREGA", SqlTimeStamp{FECHAPREVENTREGA})
                            : SqlParam("FECHAPREVENTREGA", SqlNull),
                   {"POSIBLECLIENTE_", posible_->GetCodigo()}});
  // The row count is kept before RegrabarAnticipos uses the same statement, so the result speaks
  // of the header alone.
  const int r = ExecSQL(sql);
  RegrabarAnticipos(sql);
  return r;
}

int TPedidoCliente::Insertar(TIBSQL& sql) {
  if (!AnticipoAdmitido()) return 0;
  if (TAlbaranVenta::Insertar(sql) == 0) return 0;
  // Both states must be set before GrabarPedido, which binds them and chooses its text by Servido.
  Servido = GetEstadoServido();
  COMPRADO = GetEstadoCompra();
  const int r = GrabarPedido(sql, ESTADOPEDIDO);
  MarcarGuardado();
  Avisar();
  return r;
}

int TPedidoCliente::Actualizar(TIBSQL& sql) {
  if (!AnticipoAdmitido()) return 0;
  // The base update may leave other values in the two dates. They are put back before its result
  // is tested, so a refused update keeps them too.
  const TDateTime prevista = FECHAPREVENTREGA, real = FECHAREALENTREGA;
  const int base = TAlbaranVenta::Actualizar(sql);
  FECHAPREVENTREGA = prevista;
  FECHAREALENTREGA = real;
  if (base == 0) return 0;
  Servido = GetEstadoServido();
  COMPRADO = GetEstadoCompra();
  if (Servido == 1) ESTADOPEDIDO = 1;
  // With Servido 2 and ESTADOPEDIDO 0, the row gets 1 and the member stays 0; with Servido 1 both
  // are 1; with Servido 0 the member is stored unchanged.
  return GrabarPedido(sql, Servido == 1 || Servido == 2 ? 1 : ESTADOPEDIDO);
}

// References and advances go before the header row they belong to. The result counts the header
// only, so it is 0 when no row has this key.
int TPedidoCliente::Eliminar(TIBSQL& sql) {
  MarcarGuardado();
  EliminarReferencias(sql);
  EliminarAnticipos(sql);
  EliminarReferenciasAnticipos(sql);
  return ExecSQL(
      sql, {"DELETE FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = :NUMEROSALIDA_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
      {{"NUMEROSALIDA_", Numero}, {"SERIE_", Serie->GetSerie()}, {"TIPO_", Tipo}});
}

int TPedidoCliente::EliminarReferencias(TIBSQL& sql) { return EliminarReferenciasPedido(sql); }

// A column the data set lacks leaves its member with the value it had. The result is a constant 0,
// not a row count.
int TPedidoCliente::CargarDeDataSet(TIBQuery& ds) {
  TAlbaranVenta::CargarDeDataSet(ds);
  ReadIfPresent(ds, "FECHAPREVENTREGA", FECHAPREVENTREGA);
  ReadIfPresent(ds, "FECHAREALENTREGA", FECHAREALENTREGA);
  ReadIfPresent(ds, "SERVIDO", Servido);
  // The lookups get their own query in the same transaction, because ds still holds the row being
  // read.
  TIBQuery consulta(ds.Database(), ds.Transaction());
  LeerPosible(ds, &consulta);
  LeerCabeceraPropia(ds);
  ReadIfPresent(ds, "ANTICIPO", ANTICIPO);
  ReadIfPresent(ds, "ANTICIPOTOTAL", ANTICIPOTOTAL);
  CargarAnticipos(consulta);
  return 0;
}

void TPedidoCliente::LeerCabeceraPropia(TDataSet& ds) {
  ReadIfPresent(ds, "COMPRADO", COMPRADO);
  int32_t v = 0;
  if (ReadIfPresent(ds, "ESTADOPEDIDO", v)) ESTADOPEDIDO = int16_t(v);
}

int TPedidoCliente::CargarLineas(TIBQuery& query) {
  const int n = TAlbaranVenta::CargarLineas(query);
  // Replaces the COMPRADO read from the row with the state of the lines just loaded.
  COMPRADO = GetEstadoCompra();
  query.Close();
  return n;
}

double TPedidoCliente::CalcularImportePendiente(TIBQuery& query) { return ImportePendiente(query); }

// ---------------------------------------------------------------- building from quotations

int TPedidoCliente::ServirLinea(TLineaAlmacen* origen, TIBQuery& query, double cantidad) {
  if (!origen || origen->PEDIDO == 1) return 0;
  TIBSQL sql(query.Database(), query.Transaction());
  // The cast gives null for a line without a sales document or with one that is no TAlbaranVenta;
  // nothing is taken then.
  auto* d = dynamic_cast<TAlbaranVenta*>(origen->GetSalidaAlmacen());
  if (!d) return 0;
  int r = 0;
  // The first line decides the order's series and customer; from then on a line of another series
  // or customer gives 0 and changes nothing.
  if (GetLineas().empty()) {
    EmpezarDesde(*d, query);
    if (auto* p = dynamic_cast<TPresupuesto*>(d)) posible_->Copiar(p->GetPosibleCliente());
    r = 1;
  } else {
    r = Serie->GetSerie() == d->GetSerie()->GetSerie() && Cliente->GetCliente() == d->GetCliente()->GetCliente() ? 1
                                                                                                                 : 0;
  }
  if (r == 1) PedirLinea(*origen, cantidad, sql);
  return r;
}

int TPedidoCliente::GenerarDesdePresupuesto(TPresupuesto* p, TIBQuery& query) {
  if (!p) return 0;
  // The function passed in tells PedirDocumento whether the order can take this quotation,
  // preparing the header if it has no lines yet.
  const int r = PedirDocumento(*p, query, [&] {
    if (!GetLineas().empty())
      return Serie->GetSerie() == p->GetSerie()->GetSerie() && Cliente->GetCliente() == p->GetCliente()->GetCliente()
                 ? 1
                 : 0;
    // The order is started first and the quotation's terms are copied over it, so that the copied
    // values are the ones that remain.
    EmpezarDesde(*p, query);
    posible_->Copiar(p->GetPosibleCliente());
    GetSubcuenta().Copiar(p->GetSubcuenta());
    PORTES = p->PORTES;
    NUMBULTOS = p->NUMBULTOS;
    GetFormaPago().Copiar(p->GetFormaPago());
    PorRecFinanciero = p->GetPorRecFinanciero();
    return 1;
  });
  const TDateTime entrega = p->FECHAENTREGA;
  // The comparison includes the time, but only the day is kept: 46010.5 seen at 46000.3 gives
  // 46010, and 45990 gives 0, which GrabarPedido stores as NULL.
  FECHAPREVENTREGA = entrega.Val >= Now().Val ? TDateTime(std::trunc(entrega.Val)) : TDateTime(0);
  return r;
}
