/*
 * Saves, loads and builds purchase orders as an extension of the purchase delivery note. A save
 * runs the note's own write, then updates the order's columns in the same ENTRADAALMACEN row and
 * rewrites the advances; a failure after the note's write is shown and raised again. Lines come
 * from a whole source document, from one proposal line or from a sales line. These three ways
 * share TomarCabecera, which starts the header of an order without lines and otherwise admits only
 * the same series and supplier. Each of them notes beforehand whether the order was empty, since
 * only a new order takes the remaining header values.
 */
#include "erp/documents/pedidocompra.h"

#include <cmath>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/posibleproveedor.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/propuestacompra.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/masters/formapago.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

// The prospective supplier exists from construction on, and the methods below use it without a
// null test.
TPedidoCompra::TPedidoCompra()
    : TAlbaranCompra(9, "TPedidoCompra", "Pedido de Compra"),
      posibleProveedor_(std::make_unique<TPosibleProveedor>()) {}

TPedidoCompra::~TPedidoCompra() = default;

// ---- storing ----

int TPedidoCompra::GuardarPedido(TIBSQL& sql, int16_t estado, bool minusculas) {
  // Decides both the text and the parameters: the actual reception date is named in the update and
  // bound further down under this same condition.
  const bool servido = Servido == 1 || Servido == 2;
  const std::string& posible = posibleProveedor_->Codigo;
  // Without a prospective supplier's code the row gets the name of the order's supplier; with one,
  // the prospective supplier's name.
  const std::string& nombre = posible.empty() ? GetProveedor().GetNombre() : posibleProveedor_->Nombre;
  // The insert's text and the update's differ only in the letter case of one
  // column, as the two texts of the suite do.
  SetSQL(sql,
         {"UPDATE ENTRADAALMACEN SET ",
          minusculas ? "POSIBLEPROVEEDOR_=:POSIBLEPROVEEDOR_, ESTADOPEDIDO=:ESTADOPEDIDO, SERVIDO=:SERVIDO, "
                       "FECHAPREVRECEPCION=:FECHAPREVRECEPCION, finalizado=:finalizado, NOMPROVEEDOR=:NOMPROVEEDOR"
                     : "POSIBLEPROVEEDOR_=:POSIBLEPROVEEDOR_, ESTADOPEDIDO=:ESTADOPEDIDO, SERVIDO=:SERVIDO, "
                       "FECHAPREVRECEPCION=:FECHAPREVRECEPCION, FINALIZADO=:FINALIZADO, NOMPROVEEDOR=:NOMPROVEEDOR",
          servido ? ", FECHAREALRECEPCION=:FECHAREALRECEPCION" : "",
          "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMEROENTRADA_=:NUMEROENTRADA_"});
  // An expected reception whose whole part is 0 is stored as NULL; 0.5, for example, counts as not
  // set.
  BindParams(sql, {{"TIPO_", Tipo},
                   {"SERIE_", GetSerie()->GetSerie()},
                   {"NUMEROENTRADA_", Numero},
                   {"SERVIDO", Servido},
                   {"ESTADOPEDIDO", int32_t(estado)},
                   SqlNullIf(int(FECHAPREVRECEPCION.Val) == 0, "FECHAPREVRECEPCION", SqlTimeStamp{FECHAPREVRECEPCION}),
                   {"POSIBLEPROVEEDOR_", posible},
                   {"NOMPROVEEDOR", nombre},
                   {"FINALIZADO", YesNo(FINALIZADO)}});
  if (servido) BindParams(sql, {{"FECHAREALRECEPCION", SqlTimeStamp{FECHAREALRECEPCION}}});
  // Returns the header's rows only. The advances are a separate step that both callers run
  // afterwards.
  return ExecSQL(sql);
}

void TPedidoCompra::GuardarAnticiposPedido(TIBSQL& sql) { RegrabarAnticipos(sql); }

// The flag `comprobar` only reaches the note's insert; the advance test runs whatever its value.
int TPedidoCompra::InsertarConComprobacion(TIBSQL& sql, bool comprobar) {
  if (!AnticipoAdmitido()) return 0;
  // The note's insert shows its own refusals (0) and raises after a write.
  if (TAlbaranCompra::InsertarConComprobacion(sql, comprobar) == 0) return 0;
  int filas = 0;
  try {
    // Must precede GuardarPedido, which binds Servido and decides by it whether the actual
    // reception date is written.
    Servido = GetEstadoServido();
    filas = GuardarPedido(sql, ESTADOPEDIDO, false);
    GuardarAnticiposPedido(sql);
  } catch (const Exception& e) {
    // The note is already written here, so returning 0 would look like a refusal with nothing
    // stored. The exception goes on to let the caller deal with the transaction.
    MostrarFallo("Save", e.Message());
    throw;
  }
  // Reached only when the note, the order's columns and the advances were all written; a listener
  // in OnCambio, which may be unset, therefore hears of complete inserts only.
  MarcarGuardado();
  if (OnCambio) OnCambio(*this);
  return filas;
}

int TPedidoCompra::Actualizar(TIBSQL& sql) {
  if (!AnticipoAdmitido()) return 0;
  // The note's update runs first: its refusal (shown, 0) leaves nothing
  // written; its later failures are shown and raised.
  if (TAlbaranCompra::Actualizar(sql) == 0) return 0;
  try {
    Servido = GetEstadoServido();
    const bool servido = Servido == 1 || Servido == 2;
    // With Servido 2 and ESTADOPEDIDO 0 the row gets 1 while the member stays 0.
    const int filas = GuardarPedido(sql, servido ? int16_t(1) : ESTADOPEDIDO, true);
    // Set after the statement, so a failed update leaves the state in memory as it was.
    if (Servido == 1) ESTADOPEDIDO = 1;
    GuardarAnticiposPedido(sql);
    return filas;
  } catch (const Exception& e) {
    MostrarFallo("Update", e.Message());
    throw;
  }
}

int TPedidoCompra::EliminarReferencias(TIBSQL& sql) { return EliminarReferenciasPedido(sql); }

// ---- loading ----

int TPedidoCompra::CargarDeDataSet(TIBQuery& ds) {
  TAlbaranCompra::CargarDeDataSet(ds);
  // The prospective supplier and the advances are read through a second query, because ds still
  // holds the order's row. The columns are read without testing for their presence, so the data
  // set must contain them all.
  LeerConConsulta(ds, true, [&](TIBQuery& consulta) {
    FECHAPREVRECEPCION = ds.FieldByName("FECHAPREVRECEPCION").AsDateTime();
    FECHAREALRECEPCION = ds.FieldByName("FECHAREALRECEPCION").AsDateTime();
    Servido = ds.FieldByName("SERVIDO").AsInteger();
    ESTADOPEDIDO = int16_t(ds.FieldByName("ESTADOPEDIDO").AsInteger());
    // The code is set first because it is what Consultar looks the prospective supplier up by.
    posibleProveedor_->SetCodigo(ds.FieldByName("POSIBLEPROVEEDOR_").AsString());
    posibleProveedor_->Consultar(consulta);
    ANTICIPO = ds.FieldByName("ANTICIPO").AsFloat();
    ANTICIPOTOTAL = ds.FieldByName("ANTICIPOTOTAL").AsFloat();
    CargarAnticipos(consulta);
    // Only "S" means finished; an empty or different value reads as false.
    FINALIZADO = ds.FieldByName("FINALIZADO").AsString() == "S";
  });
  return 0;
}

int TPedidoCompra::CargarCabecera(TIBQuery& query) {
  const int filas = CargarCabeceraPrevia(query, "ESTADOPEDIDO", ESTADOPEDIDO);
  // Leaves the caller's query closed for its next use; the row count has been taken before.
  query.Close();
  return filas;
}

int TPedidoCompra::CargarLineas(TIBQuery& query) {
  const int filas = TAlbaranCompra::CargarLineas(query);
  query.Close();
  return filas;
}

double TPedidoCompra::CalcularImportePendiente(TIBQuery& query) { return ImportePendiente(query); }

// ---- made from other documents ----

int TPedidoCompra::TomarCabecera(const Origen& origen, TIBQuery& query) {
  // An order with lines keeps its header untouched. The comparison becomes 1 when series and
  // supplier both match and 0 otherwise, which the callers treat as a refusal.
  if (!GetLineas().empty())
    return GetSerie()->GetSerie() == origen.serie && GetProveedor().GetCodigo() == origen.proveedor.GetCodigo();
  // The series must be in place before the number is sought, since order numbers belong to a
  // series.
  EmpezarNuevo(origen.serie, origen.vendedor, origen.almacen, query);
  GetProveedor().Copiar(origen.proveedor);
  NOMPROVEEDOR = origen.proveedor.GetNombre();
  Numero = SiguienteNumeroLibre(query);
  return 1;
}

int TPedidoCompra::GenerarDesdePropuesta(TEntradaAlmacen* origen, TIBQuery& query) {
  if (!origen) return 0;
  const int resultado = PedirDocumento(*origen, query, [&] {
    // TomarCabecera answers 1 for a header just started and also for an existing one that matches,
    // so this flag tells them apart. Without it, each further document would overwrite the
    // discount, carriage and payment terms of the first.
    const bool nuevo = GetLineas().empty();
    const int r = TomarCabecera(
        {origen->GetSerie()->GetSerie(), origen->GetVendedor(), origen->GetProveedor(), origen->GetAlmacen()}, query);
    if (r && nuevo) {
      // Only a proposal carries a prospective supplier; for another kind of entry document the
      // cast is null and the copy is skipped.
      if (auto* propuesta = dynamic_cast<TPropuestaCompra*>(origen))
        posibleProveedor_->Copiar(propuesta->GetPosibleProveedor());
      PORDTO = origen->PORDTO;
      PORTES = origen->PORTES;
      NUMBULTOS = origen->NUMBULTOS;
      GetFormaPago().Copiar(origen->GetFormaPago());
      PorRecFinanciero = origen->GetPorRecFinanciero();
      GetIvaPortes().Copiar(origen->GetIvaPortes());
    }
    return r;
  });
  if (auto* propuesta = dynamic_cast<TPropuestaCompra*>(origen)) {
    const TDateTime recepcion = propuesta->GetFechaRecepcion();
    // A reception still to come is cut to its day: 46010.5 seen at 46000.3 gives 46010. One
    // already past, such as 45990, gives 0, which GuardarPedido stores as NULL. Other source
    // documents leave the date alone.
    FECHAPREVRECEPCION = Now().Val <= recepcion.Val ? TDateTime(std::floor(recepcion.Val)) : TDateTime(0);
  }
  return resultado;
}

int TPedidoCompra::AnadirLineaPropuesta(TLineaAlmacen* linea, TIBQuery& query, double cantidad) {
  // A line whose PEDIDO is 1 is turned away before the order's header is touched.
  if (!linea || linea->PEDIDO == 1) return 0;
  TEntradaAlmacen* origen = linea->GetEntradaAlmacen();
  if (!origen) return 0;
  // Shares the query's transaction, so what PedirLinea writes is committed or rolled back with the
  // caller's work.
  TIBSQL sql(query.Database(), query.Transaction());
  const bool nuevo = GetLineas().empty();
  const int resultado = TomarCabecera(
      {origen->GetSerie()->GetSerie(), origen->GetVendedor(), origen->GetProveedor(), origen->GetAlmacen()}, query);
  if (!resultado) return 0;
  // A single line brings less than a whole document: the prospective supplier and the general
  // discount, but not carriage, packages or payment terms.
  if (nuevo) {
    if (auto* propuesta = dynamic_cast<TPropuestaCompra*>(origen))
      posibleProveedor_->Copiar(propuesta->GetPosibleProveedor());
    PORDTO = origen->PORDTO;
  }
  PedirLinea(*linea, cantidad, sql);
  return 1;
}

int TPedidoCompra::AnadirLineaVenta(TLineaAlmacen* linea, TIBQuery& query, TIBSQL& sql, double cantidad) {
  if (!linea) return 0;
  TSalidaAlmacen* origen = linea->GetSalidaAlmacen();
  if (!origen) return 0;
  // A sales line names a customer, not a supplier, so the order goes to the supplier of the line's
  // article. The record is loaded because its name and payment terms are copied below.
  TProveedor habitual;
  habitual.SetCodigo(linea->GetArticulo().GetProveedor().GetCodigo());
  habitual.Consultar(query);
  const bool nuevo = GetLineas().empty();
  const int resultado =
      TomarCabecera({origen->GetSerie()->GetSerie(), origen->GetVendedor(), habitual, origen->GetAlmacen()}, query);
  if (!resultado) return 0;
  if (nuevo) {
    // The payment terms come from the supplier, who will be paid, and only the carriage VAT from
    // the sales document.
    GetFormaPago().Copiar(habitual.GetFormaPago());
    GetIvaPortes().Copiar(origen->GetIvaPortes());
  }
  TLineaAlmacen& l = TomarLinea(*linea);
  // The order's line starts from the sales line, so its served and ordered states and the four
  // discounts granted to the customer are cleared.
  l.SERVIDO = l.PEDIDO = 0;
  l.DTO = l.IMPDTO = l.DTO2 = l.IMPDTO2 = l.DTO3 = l.IMPDTO3 = l.DTO4 = l.IMPDTO4 = 0;
  // The article's cost replaces the sales price. This and the discounts are settled before the
  // quantity is taken, so that amounts worked out from then on rest on the purchase terms.
  l.PRECIO = l.GetArticulo().preciocoste;
  TomarCantidadLinea(l, cantidad);
  // This marks the sales line, not the order's new one; ActualizarCompra then receives the
  // quantity bought.
  linea->COMPRADO = 1;
  linea->ActualizarCompra(sql, cantidad);
  // Runs once the order has its new line, so that the line is among those whose references are
  // stored.
  GuardarReferenciasLineas(sql);
  return 1;
}
