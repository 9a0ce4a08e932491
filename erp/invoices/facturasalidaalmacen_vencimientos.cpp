// The sales invoice's due dates and the advances it applies: storing them
// with the customer's balance, giving the advances back on deletion, and
// loading both.
#include <cstdio>
#include <set>

#include "customers/cliente.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/movimientocartera.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/invoices/vencimientofactura.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

// The invoice's due dates, for the lines below.
constexpr std::string_view kVencimientosFactura =
    "(select V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN VENCIMIENTOCOBRO C ON C.VENCIMIENTO_=V.VENCIMIENTO_ AND "
    "C.FACTURA_=:FACTURA_ AND C.SERIE_=:SERIE_)";

// The advances of a loaded list, as the rows of an advance query give them:
// the document (an order, or a note of type 10, created here) and the
// reference columns.
void CargarAnticiposDeFilas(TIBQuery& query, std::vector<std::unique_ptr<TVtoAnticipoCobro>>& lista,
                            bool siempreDocumento) {
  // Starts at the current row of an open query and closes it at the end, so the caller can open it
  // again at once. Rows are added to the list without clearing it, which lets CargarAnticipos
  // gather several queries in one list.
  for (; !query.Eof(); query.Next()) {
    auto a = std::make_unique<TVtoAnticipoCobro>();
    LeerAnticipoReferido(query, *a, siempreDocumento);
    a->SetTipoRef(query.FieldByName("TIPO_REF").AsInteger());
    a->SetSerieRef(query.FieldByName("SERIE_REF").AsInteger());
    a->SetNumDocRef(query.FieldByName("NUMDOC_REF").AsInteger());
    a->SetImporteRef(query.FieldByName("IMPORTE_REF").AsDouble());
    lista.push_back(std::move(a));
  }
  query.Close();
}

}  // namespace

// Stores the due dates, applies the advances and then posts both sums to the customer in one step.
// With due dates of 121 and advances of 50 the customer gets debe 121 and haber 50. Without
// advances haber stays 0.
int TFacturaSalidaAlmacen::InsertarVencimientos(TIBSQL& sql, bool actualizarCliente) {
  // Checked before anything is written: advances need a due date to be applied against.
  if (ANTICIPOTOTAL != 0 && vencimientos_.empty()) {
    char texto[96];
    std::snprintf(texto, sizeof texto, "La factura %04d/%07d aplica anticipos y no tiene vencimientos",
                  Serie->GetSerie(), Numero);
    throw Exception(texto);
  }
  for (auto& v : vencimientos_) {
    // Due dates that came from CargarVencimientos already point to their invoice and keep the
    // customer they have; only new ones are linked here.
    if (v->Factura) continue;
    v->Factura = this;
    v->GetCliente().Copiar(ClienteDoc);
  }
  int filas = 0;
  double debe = 0, haber = 0;
  // InsertarEnOrden decides the order and the amount of each due date; the callback stores it and
  // adds to debe.
  InsertarEnOrden(ANTICIPOTOTAL != 0, [&](TVencimientoCobro& v, double importe) {
    filas += v.Insertar(sql);
    debe += importe;
  });
  if (ANTICIPOTOTAL != 0) haber = AplicarAnticipos(sql);
  if (actualizarCliente) ClienteDoc.SumarDebeHaber(sql, debe, haber);
  return filas;
}

// Gathers the advances of every held note, saves their references to this invoice and applies
// them, returning the sum for the customer's haber. The first loop only collects and links;
// applying waits until all notes are in, so that an advance shared by several notes can be
// recognised.
double TFacturaSalidaAlmacen::AplicarAnticipos(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  for (const auto& held : albaranes_) {
    // The copies taken by AnadirAlbaran are plain TSalidaAlmacen objects, so each note is loaded
    // again as a TAlbaranVenta to reach its advances.
    auto albaran = std::make_unique<TAlbaranVenta>();
    albaran->SetTipo(10);
    albaran->GetSerie()->SetSerie(held->GetSerie()->GetSerie());
    albaran->SetNumero(held->GetNumero());
    albaran->Cargar(query);
    // Both flags are taken now because the loop below empties the lists.
    const bool propios = !albaran->GetAnticipos().empty();
    const bool referenciados = !albaran->GetAnticiposReferenciados().empty();
    for (auto* lista : {&albaran->GetAnticipos(), &albaran->GetAnticiposReferenciados()}) {
      const bool propio = lista == &albaran->GetAnticipos();
      for (auto& a : *lista) {
        a->SetSerieRef(Serie->GetSerie());
        a->SetFacturaRef(Numero);
        // An advance of the note itself is referred to for its full amount, while a referenced one
        // keeps the part already assigned: an own advance of 50 gives 50, but 30 taken from an
        // order's 80 stays 30.
        if (propio) a->SetImporteRef(a->Importe);
        anticiposAplicados_.push_back(std::move(a));
      }
      // The moves leave null pointers in the list, and the note goes on living in
      // albaranesAnticipos_, so they are removed.
      lista->clear();
    }
    if (propios || referenciados) {
      TIBSQL referencias(sql.Database(), sql.Transaction());
      // GuardarReferenciasAnticipos writes the whole list gathered so far, so the invoice's
      // earlier rows must go first. With one advance from the first note and two from the second,
      // the second round deletes one row and inserts three.
      EliminarReferenciasAnticipos(referencias);
      GuardarReferenciasAnticipos(referencias);
    }
    // An advance holds its document by plain pointer; keeping the note keeps such a pointer valid
    // while the advance is in use.
    albaranesAnticipos_.push_back(std::move(albaran));
  }
  double haber = 0;
  std::set<int32_t> aplicados;
  for (auto& a : anticiposAplicados_)
    if (aplicados.insert(a->Vencimiento).second) AplicarAnticipo(sql, query, *a, 'S', haber);
  return haber;
}

// Undoes InsertarVencimientos: gives back what was used of the advances, reverses the customer's
// balance and deletes the due dates. The delete comes last because the two earlier steps find
// their movements through the due dates' rows.
int TFacturaSalidaAlmacen::EliminarVencimientos(TIBSQL& sql) {
  const SqlParams clave = {{"FACTURA_", Numero}, {"SERIE_", Serie->GetSerie()}};
  const std::string usados = "WHERE M.VENCIMIENTO_ IN " + std::string(kVencimientosFactura) + " AND M.NUMERO > 1";
  TIBQuery query(sql.Database(), sql.Transaction());
  OpenSQL(query, {"SELECT M.VTO_REF, M.NUM_REF, M.HABER from MOVIMIENTOCARTERA M", usados}, clave);
  for (; !query.Eof(); query.Next()) {
    // Returns this movement's HABER to the one it drew from: with USADO 80 and HABER 30, 50 remain
    // used. COALESCE makes a null count as 0 instead of turning the result null.
    ExecSQL(sql,
            {"UPDATE MOVIMIENTOCARTERA SET USADO=COALESCE(USADO,0) - :HABER ",
             "WHERE VENCIMIENTO_=:VTO_REF AND NUMERO=:NUM_REF"},
            {{"HABER", query.FieldByName("HABER").AsDouble()},
             {"VTO_REF", query.FieldByName("VTO_REF").AsInteger()},
             {"NUM_REF", query.FieldByName("NUM_REF").AsInteger()}});
  }
  const std::string todos = "WHERE M.VENCIMIENTO_ IN " + std::string(kVencimientosFactura);
  // A sum over no rows is null in SQL; COALESCE gives 0 for an invoice without movements.
  OpenSQL(query,
          {"SELECT COALESCE(SUM(M.DEBE),0) AS DEBE, COALESCE(SUM(M.HABER),0) AS HABER FROM MOVIMIENTOCARTERA M", todos},
          clave);
  const double debe = query.FieldByName("DEBE").AsDouble(), haber = query.FieldByName("HABER").AsDouble();
  query.Close();
  // The signs are the reverse of those at insertion: sums of 121 and 50 are posted as -121 and
  // -50.
  if (debe != 0 || haber != 0) ClienteDoc.SumarDebeHaber(sql, -debe, -haber);
  const std::string borrar = "delete from VENCIMIENTO where VENCIMIENTO_ IN " + std::string(kVencimientosFactura);
  const int filas = ExecSQL(sql, {borrar}, clave);
  LimpiarVencimientos();
  return filas;
}

// Clears the lists first, so loading twice does not duplicate due dates; this also drops the
// applied advances. Returns the number loaded.
int TFacturaSalidaAlmacen::CargarVencimientos(TIBQuery& query) {
  LimpiarVencimientos();
  OpenSQL(query,
          {"SELECT * FROM VENCIMIENTO V JOIN VENCIMIENTOCOBRO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
           "WHERE C.SERIE_=:SERIE_ AND C.FACTURA_=:FACTURA_", "ORDER BY NUMERO ASC;"},
          {{"SERIE_", Serie->GetSerie()}, {"FACTURA_", Numero}});
  for (; !query.Eof(); query.Next()) {
    auto v = std::make_unique<TVencimientoCobro>();
    v->CargarDeDataSet(query);
    v->GetCliente().SetCliente(query.FieldByName("CLIENTE_").AsInteger());
    // Marks the due date as linked, which makes InsertarVencimientos leave its customer alone.
    v->Factura = this;
    vencimientos_.push_back(std::move(v));
  }
  query.Close();
  return int(vencimientos_.size());
}

// The advances go before the notes because they may point to them. The count returned covers due
// dates and applied advances, not the notes. The advances loaded in anticipos_ are left for
// LimpiarAnticipos.
int TFacturaSalidaAlmacen::LimpiarVencimientos() {
  const int n = int(vencimientos_.size() + anticiposAplicados_.size());
  anticiposAplicados_.clear();
  albaranesAnticipos_.clear();
  vencimientos_.clear();
  return n;
}

// Matches the rows GuardarReferenciasAnticipos writes: this invoice's series and number, with ES
// 'S'. References made to a note are left in place.
void TFacturaSalidaAlmacen::EliminarReferenciasAnticipos(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM REFERENCIASVTO ", "WHERE SERIE_REF=:serie and FACTURA_REF=:doc and ES='S'"},
          {{"serie", Serie->GetSerie()}, {"doc", Numero}});
}

int TFacturaSalidaAlmacen::GuardarReferenciasAnticipos(TIBSQL& sql) {
  int n = 0;
  for (const auto& a : anticiposAplicados_) {
    // A reference for no amount is not stored and not counted.
    if (a->ImporteRef == 0) continue;
    const TSalidaAlmacen* doc = a->Documento;
    ExecSQL(sql,
            {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, ",
             "NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, ", "FACTURA_REF, IMPORTE_REF, ES) ",
             "VALUES (:VENCIMIENTO_, :SERIE_, :NUMERODOC_, :TIPODOC_, ",
             ":TIPO_REF, :SERIE_REF, :NUMDOC_REF, :FACTURA_REF, :IMPORTE_REF, 'S')"},
            {{"VENCIMIENTO_", a->Vencimiento},
             SqlNullIf(!doc, "SERIE_", doc ? doc->GetSerie()->GetSerie() : 0),
             SqlNullIf(!doc, "NUMERODOC_", doc ? doc->GetNumero() : 0),
             SqlNullIf(!doc, "TIPODOC_", doc ? doc->GetTipo() : 0),
             {"TIPO_REF", SqlNull},
             {"SERIE_REF", Serie->GetSerie()},
             {"NUMDOC_REF", SqlNull},
             {"FACTURA_REF", Numero},
             {"IMPORTE_REF", a->ImporteRef}});
    ++n;
  }
  return n;
}

// Fills anticipos_ in two passes: the advances referred to this invoice directly, then those
// referred to each of its type 10 notes. The inner join to movement 2 leaves out an advance that
// lacks it.
void TFacturaSalidaAlmacen::CargarAnticipos(TIBQuery& query) {
  LimpiarAnticipos();
  OpenSQL(query,
          {"SELECT V.*, C.*, R.*, M.CONCEPTO_ AS CON_CARTERA FROM VENCIMIENTO V ",
           "JOIN VTOANTICOBRO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
           " JOIN REFERENCIASVTO R ON R.VENCIMIENTO_=V.VENCIMIENTO_",
           " JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2",
           "WHERE R.SERIE_REF=:SERIE_REF AND R.FACTURA_REF=:FACTURA_REF AND (R.TIPODOC_=10 OR R.TIPODOC_=24 OR "
           "R.TIPODOC_=40)",
           "ORDER BY R.TIPODOC_, R.SERIE_, R.NUMERODOC_ ASC;"},
          {{"SERIE_REF", Serie->GetSerie()}, {"FACTURA_REF", Numero}});
  CargarAnticiposDeFilas(query, anticipos_, false);
  // The notes need their own cursor, as query is opened again for each of them.
  TIBQuery albaranes(query.Database(), query.Transaction());
  OpenSQL(albaranes,
          {"SELECT SERIE_, NUMEROSALIDA_ FROM SALIDAALMACEN ",
           "WHERE TIPO_=10 AND SERIEFAC_=:SERIE_FACTURA AND NUMEROFAC_=:NUMERO_FACTURA",
           "ORDER BY TIPO_, SERIE_, NUMEROSALIDA_ ASC;"},
          {{"SERIE_FACTURA", Serie->GetSerie()}, {"NUMERO_FACTURA", Numero}});
  for (; !albaranes.Eof(); albaranes.Next()) {
    OpenSQL(query,
            {"SELECT V.*, C.*, R.*, M.CONCEPTO_ AS CON_CARTERA FROM VENCIMIENTO V ",
             "JOIN VTOANTICOBRO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
             "JOIN REFERENCIASVTO R ON R.VENCIMIENTO_=V.VENCIMIENTO_",
             "JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2",
             "WHERE R.TIPO_REF=10 AND R.SERIE_REF=:SERIE_REF AND R.NUMDOC_REF=:NUMDOC_REF AND R.TIPODOC_=9",
             "ORDER BY R.TIPODOC_, R.SERIE_, R.NUMERODOC_ ASC;"},
            {{"SERIE_REF", albaranes.FieldByName("SERIE_").AsInteger()},
             {"NUMDOC_REF", albaranes.FieldByName("NUMEROSALIDA_").AsInteger()}});
    CargarAnticiposDeFilas(query, anticipos_, true);
  }
  albaranes.Close();
}
