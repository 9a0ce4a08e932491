// The purchase invoice's payable due dates, the supplier advances it applies
// and the supplier's running balance (TFacturaEntradaAlmacen, see the header).
#include <set>
#include <utility>
#include <vector>

#include "erp/articles/proveedor.h"
#include "erp/documents/albarancompra.h"
#include "erp/documents/movimientocartera.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/vencimientofactura.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

int TFacturaEntradaAlmacen::CargarVencimientos(TIBQuery& query) {
  LimpiarVencimientos();
  OpenSQL(query,
          {"SELECT * FROM VENCIMIENTO V JOIN VENCIMIENTOPAGO P ON V.VENCIMIENTO_=P.VENCIMIENTO_",
           "WHERE P.SERIE_=:SERIE_ AND P.FACTURA_=:FACTURA_", "ORDER BY NUMERO ASC;"},
          {{"SERIE_", GetSerie()->GetSerie()}, {"FACTURA_", Numero}});
  int filas = 0;
  for (; !query.Eof(); query.Next(), ++filas) {
    vencimientos_.push_back(std::make_unique<TVencimientoPago>());
    TVencimientoPago& v = *vencimientos_.back();
    v.CargarDeDataSet(query);
    v.Factura = this;
  }
  query.Close();
  return filas;
}

void TFacturaEntradaAlmacen::LimpiarVencimientos() { vencimientos_.clear(); }

int TFacturaEntradaAlmacen::InsertarVencimientos(TIBSQL& sql) {
  aReferenciar_.clear();
  leidos_.clear();
  double debe = 0, haber = 0;
  int filas = 0;
  const bool conAnticipos = GetAnticipoTotal() != 0;
  ExigirVencimientos(GetAnticipoTotal());
  // Every due date stored is this invoice's, owed to its supplier.
  InsertarEnOrden(conAnticipos, [&](TVencimientoPago& v, double importe) {
    v.Factura = this;
    v.GetProveedor().Copiar(*Proveedor);
    filas += v.Insertar(sql);
    haber += importe;
  });
  if (conAnticipos) {
    TIBQuery trabajo(sql.Database(), sql.Transaction());
    AnotarAnticiposDeAlbaranes(sql, trabajo);
    AplicarAnticipos(sql, trabajo, debe);
  }
  Proveedor->SumarDebeHaber(sql, debe, haber);
  return filas;
}

// Reads each held receipt again as a purchase delivery note with its
// advances, and references from this invoice its own advances (whole) and
// those of the orders it served (as much as it used of them).
void TFacturaEntradaAlmacen::AnotarAnticiposDeAlbaranes(TIBSQL& sql, TIBQuery& trabajo) {
  const int32_t serie = GetSerie()->GetSerie();
  auto anotar = [&](TVtoAnticipoPago& a) {
    a.SetSerieRef(serie);
    a.SetFacturaRef(Numero);
    aReferenciar_.push_back(&a);
  };
  for (const auto& albaran : albaranes_) {
    leidos_.push_back(std::make_unique<TAlbaranCompra>());
    TAlbaranCompra& nota = *leidos_.back();
    nota.GetSerie()->SetSerie(albaran->GetSerie()->GetSerie());
    nota.SetNumero(albaran->GetNumero());
    nota.Cargar(trabajo);
    for (const auto& a : nota.GetAnticipos()) {
      a->SetImporteRef(a->GetImporte());
      anotar(*a);
    }
    for (const auto& a : nota.GetAnticiposReferenciados()) anotar(*a);
  }
  EliminarReferenciasAnticipos(sql);
  GuardarReferenciasAnticipos(sql);
}

// Each advance referenced (once, however often it is listed) counts what this
// invoice uses of it as used and settles that much of the last due date.
void TFacturaEntradaAlmacen::AplicarAnticipos(TIBSQL& sql, TIBQuery& trabajo, double& debe) {
  std::set<int32_t> aplicados;
  for (TVtoAnticipoPago* a : aReferenciar_)
    if (aplicados.insert(a->GetVencimiento()).second) AplicarAnticipo(sql, trabajo, *a, 'E', debe);
}

void TFacturaEntradaAlmacen::EliminarReferenciasAnticipos(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM REFERENCIASVTO ", "WHERE SERIE_REF=:serie and FACTURA_REF=:doc and ES='E'"},
          {{"serie", GetSerie()->GetSerie()}, {"doc", Numero}});
}

int TFacturaEntradaAlmacen::GuardarReferenciasAnticipos(TIBSQL& sql) {
  int filas = 0;
  for (const TVtoAnticipoPago* a : aReferenciar_) {
    if (a->ImporteRef == 0) continue;
    const TEntradaAlmacen* d = a->Documento;
    filas += ExecSQL(sql,
                     {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, ",
                      "NUMDOC_REF, FACTURA_REF, IMPORTE_REF, ES) ",
                      "VALUES (:VENCIMIENTO_, :SERIE_, :NUMERODOC_, :TIPODOC_, NULL, :SERIE_REF, NULL, ",
                      ":FACTURA_REF, :IMPORTE_REF, 'E')"},
                     {{"VENCIMIENTO_", a->GetVencimiento()},
                      SqlNullIf(!d, "SERIE_", d ? d->GetSerie()->GetSerie() : 0),
                      SqlNullIf(!d, "NUMERODOC_", d ? d->GetNumero() : 0),
                      SqlNullIf(!d, "TIPODOC_", d ? d->GetTipo() : 0),
                      {"SERIE_REF", GetSerie()->GetSerie()},
                      {"FACTURA_REF", Numero},
                      {"IMPORTE_REF", a->ImporteRef}});
  }
  return filas;
}

namespace {

// The movements after the opening one on the invoice's due dates.
constexpr const char* kMovimientosDeLaFactura =
    "WHERE M.NUMERO > 1 AND M.VENCIMIENTO_ IN (SELECT P.VENCIMIENTO_ FROM VENCIMIENTOPAGO P "
    "WHERE P.FACTURA_=:FACTURA_ AND P.SERIE_=:SERIE_)";

}  // namespace

// What each settling movement took of an advance goes back to that advance's
// movement (one that points at none changes nothing).
void TFacturaEntradaAlmacen::DevolverUsados(TIBSQL& sql, TIBQuery& trabajo) {
  OpenSQL(trabajo, {"SELECT M.VTO_REF, M.NUM_REF, M.DEBE FROM MOVIMIENTOCARTERA M", kMovimientosDeLaFactura},
          {{"FACTURA_", Numero}, {"SERIE_", GetSerie()->GetSerie()}});
  struct Uso {
    int32_t vencimiento, numero;
    double importe;
  };
  std::vector<Uso> usos;
  for (; !trabajo.Eof(); trabajo.Next()) {
    if (trabajo.FieldByName("VTO_REF").IsNull()) continue;
    usos.push_back({trabajo.FieldByName("VTO_REF").AsInteger(), trabajo.FieldByName("NUM_REF").AsInteger(),
                    trabajo.FieldByName("DEBE").AsFloat()});
  }
  trabajo.Close();
  for (const Uso& u : usos)
    ExecSQL(sql,
            {"UPDATE MOVIMIENTOCARTERA SET USADO=COALESCE(USADO,0)-:IMPORTE ",
             "WHERE VENCIMIENTO_=:VTO_REF AND NUMERO=:NUM_REF"},
            {{"IMPORTE", u.importe}, {"VTO_REF", u.vencimiento}, {"NUM_REF", u.numero}});
}

// The due dates' movements come off the balance of the supplier each is owed
// to, as storing them added them (one without a supplier: the invoice's).
void TFacturaEntradaAlmacen::QuitarSaldos(TIBSQL& sql, TIBQuery& trabajo) {
  OpenSQL(trabajo,
          {"SELECT P.PROVEEDOR_, SUM(M.DEBE) AS DEBE, SUM(M.HABER) AS HABER",
           "FROM MOVIMIENTOCARTERA M JOIN VENCIMIENTOPAGO P ON P.VENCIMIENTO_=M.VENCIMIENTO_",
           "WHERE P.FACTURA_=:FACTURA_ AND P.SERIE_=:SERIE_", "GROUP BY P.PROVEEDOR_"},
          {{"FACTURA_", Numero}, {"SERIE_", GetSerie()->GetSerie()}});
  std::vector<std::pair<std::string, std::pair<double, double>>> sumas;
  for (; !trabajo.Eof(); trabajo.Next())
    sumas.push_back({trabajo.FieldByName("PROVEEDOR_").AsString(),
                     {trabajo.FieldByName("DEBE").AsFloat(), trabajo.FieldByName("HABER").AsFloat()}});
  trabajo.Close();
  for (const auto& [codigo, suma] : sumas) {
    if (codigo.empty() || codigo == Proveedor->GetCodigo()) {
      Proveedor->SumarDebeHaber(sql, -suma.first, -suma.second);
    } else {
      TProveedor otro;
      otro.SetCodigo(codigo);
      otro.SumarDebeHaber(sql, -suma.first, -suma.second);
    }
  }
}

int TFacturaEntradaAlmacen::EliminarVencimientos(TIBSQL& sql) {
  TIBQuery trabajo(sql.Database(), sql.Transaction());
  DevolverUsados(sql, trabajo);
  QuitarSaldos(sql, trabajo);
  const int filas =
      ExecSQL(sql,
              {"delete from VENCIMIENTO where VENCIMIENTO_ IN (select V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN "
               "VENCIMIENTOPAGO P ON P.VENCIMIENTO_=V.VENCIMIENTO_ AND P.FACTURA_=:FACTURA_ AND P.SERIE_=:SERIE_)"},
              {{"FACTURA_", Numero}, {"SERIE_", GetSerie()->GetSerie()}});
  LimpiarVencimientos();
  return filas;
}

// ---- the advances a stored invoice applies ----

// Appends the advances of the rows found under `condicion`: each with its
// portfolio concept and, for those held by a receipt (or always, for the
// orders' ones), a plain document naming its holder.
int TFacturaEntradaAlmacen::CargarAnticiposDe(TIBQuery& query, int32_t serie, int32_t numero, bool deAlbaranes) {
  SetSQL(query,
         {"SELECT V.*, C.*, R.*, M.CONCEPTO_ AS CON_CARTERA FROM VENCIMIENTO V ",
          "JOIN VTOANTIPAGO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
          "LEFT OUTER JOIN REFERENCIASVTO R ON R.VENCIMIENTO_=V.VENCIMIENTO_",
          "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2",
          deAlbaranes ? "WHERE R.TIPO_REF=10 AND R.SERIE_REF=:SERIE_REF AND R.NUMDOC_REF=:NUMERO AND R.TIPODOC_=9"
                      : "WHERE R.SERIE_REF=:SERIE_REF AND R.FACTURA_REF=:NUMERO AND R.TIPODOC_=10",
          "ORDER BY R.TIPODOC_, R.SERIE_, R.NUMERODOC_ ASC;"});
  BindParams(query, {{"SERIE_REF", serie}, {"NUMERO", numero}});
  int filas = 0;
  for (query.Open(); !query.Eof(); query.Next(), ++filas) {
    anticipos_.push_back(std::make_unique<TVtoAnticipoPago>());
    LeerAnticipoReferido(query, *anticipos_.back(), deAlbaranes);
  }
  query.Close();
  return filas;
}

void TFacturaEntradaAlmacen::CargarAnticipos(TIBQuery& query) {
  LimpiarAnticipos();
  CargarAnticiposDe(query, GetSerie()->GetSerie(), Numero, false);
  TIBQuery notas(query.Database(), query.Transaction());
  OpenSQL(notas,
          {"SELECT SERIE_, NUMEROENTRADA_ FROM ENTRADAALMACEN ",
           "WHERE TIPO_=10 AND SERIEFAC_=:SERIE_FACTURA AND FACTURA_=:NUMERO_FACTURA",
           "ORDER BY TIPO_, SERIE_, NUMEROENTRADA_ ASC;"},
          {{"SERIE_FACTURA", GetSerie()->GetSerie()}, {"NUMERO_FACTURA", Numero}});
  for (; !notas.Eof(); notas.Next())
    CargarAnticiposDe(query, notas.FieldByName("SERIE_").AsInteger(), notas.FieldByName("NUMEROENTRADA_").AsInteger(),
                      true);
  notas.Close();
}
