// The advance payments of stock documents: customer advances of outgoing
// documents (TSalidaAlmacen, VTOANTICOBRO) and supplier advances of incoming
// ones (TEntradaAlmacen, VTOANTIPAGO). Each document keeps its own advances
// and the referenced ones (for a delivery note the advances of the documents
// it was made from, for an order the uses of its own); both sides run the
// same steps, with the tables and texts of their side (Lado below), as the
// members of TDocumentoAnticipos (documentoanticipos.h) made for each side.
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/movimientocartera.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/masters/conceptocartera.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

using Texto = std::vector<const char*>;

// The text's lines as one, joined as the statement joins its lines.
std::string Unido(const Texto& texto) {
  std::string unido;
  for (const char* linea : texto) {
    if (!unido.empty()) unido += '\n';
    unido += linea;
  }
  return unido;
}

// Closes the query or statement and sets the text's lines.
template <class Sentencia>
void Poner(Sentencia& s, const Texto& texto) {
  SetSQL(s, {Unido(texto)});
}

// What differs between the sides.
struct Lado {
  Texto propios;                 // own advances, by :TIPO_, :SERIE_ and the number column
  const char* numero;            // number column of the link table
  Texto referenciados;           // every reference of an advance, restricted by one of these:
  const char* usadosPorEste;     // type 10: the advances this document uses
  const char* usosDeLosPropios;  // type 9: the uses of this document's advances
  Texto eliminar;                // the document's own advances (the subquery left open)
  Texto eliminarUsos;            // the rows where it uses an advance
  Texto eliminarPropias;         // the rows where its advances are used
  Texto insertarReferencia;
  Texto usado;                    // what invoices used of an advance (one column)
  bool exigeDocumentoReferencia;  // references need NUMDOC_REF or FACTURA_REF above 0
  const char* tabla;              // the advances' link table, VTOANTICOBRO or VTOANTIPAGO
};

const Lado kCobro{
    {"SELECT V.*, C.*, M.CONCEPTO_ AS CON_CARTERA, ",
     "CAST (NULL AS INTEGER) AS TIPO_REF, CAST (NULL AS INTEGER) AS SERIE_REF, CAST (NULL AS INTEGER) AS NUMDOC_REF, "
     "CAST (NULL AS INTEGER) AS FACTURA_REF, CAST (NULL AS DOUBLE PRECISION) AS IMPORTE_REF, M.VENDEDOR_ as "
     "MOV_VENDEDOR_",
     "FROM VENCIMIENTO V ", "JOIN VTOANTICOBRO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
     "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2",
     "WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.NUMEROSALIDA_=:NUMEROSALIDA_", "ORDER BY C.NUMERO ASC;"},
    "NUMEROSALIDA_",
    {"SELECT R.*,V.*, VA.*, M.CONCEPTO_ AS CON_CARTERA, M.VENDEDOR_ AS MOV_VENDEDOR_ FROM REFERENCIASVTO R ",
     "JOIN VENCIMIENTO V ON R.VENCIMIENTO_=V.VENCIMIENTO_", "JOIN VTOANTICOBRO VA ON V.VENCIMIENTO_=VA.VENCIMIENTO_ ",
     "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=R.VENCIMIENTO_ AND M.NUMERO=2"},
    "WHERE R.TIPO_REF=:TIPO_REF AND R.SERIE_REF=:SERIE_REF AND R.NUMDOC_REF=:NUMDOC_REF AND ES='S'",
    "WHERE R.TIPODOC_=:TIPODOC_ AND R.SERIE_=:SERIE_ AND R.NUMERODOC_=:NUMERODOC_ AND ES='S'",
    {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (",
     "SELECT V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN VTOANTICOBRO C ON C.VENCIMIENTO_=V.VENCIMIENTO_ ",
     "WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.NUMEROSALIDA_=:NUMEROSALIDA_"},
    {"DELETE FROM REFERENCIASVTO ", "WHERE TIPO_REF=:TIPO AND SERIE_REF=:SERIE AND NUMDOC_REF=:DOC AND ES='S'"},
    {"DELETE FROM REFERENCIASVTO ", "WHERE TIPODOC_=:TIPO AND SERIE_=:SERIE AND NUMERODOC_=:DOC AND ES='S'"},
    {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, ", "NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, ",
     "FACTURA_REF, IMPORTE_REF, ES) ", "VALUES (:VENCIMIENTO_, :SERIE_, :NUMERODOC_, :TIPODOC_, ",
     ":TIPO_REF, :SERIE_REF, :NUMDOC_REF, :FACTURA_REF, :IMPORTE_REF, 'S')"},
    {"SELECT SUM(IMPORTE_REF) AS SUMA FROM REFERENCIASVTO ",
     "WHERE VENCIMIENTO_=:VENCIMIENTO_ AND ES='S' AND (FACTURA_REF IS NOT NULL OR FACTURA_REF>0)"},
    true,
    "VTOANTICOBRO"};

const Lado kPago{
    {"SELECT V.*, C.*, M.CONCEPTO_ AS CON_CARTERA, ",
     "CAST (NULL AS INTEGER) AS TIPO_REF, CAST (NULL AS INTEGER) AS SERIE_REF, CAST (NULL AS INTEGER) AS NUMDOC_REF, "
     "CAST (NULL AS INTEGER) AS FACTURA_REF, CAST (NULL AS DOUBLE PRECISION) AS IMPORTE_REF",
     "FROM VENCIMIENTO V ", "JOIN VTOANTIPAGO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
     "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2",
     "WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.NUMEROENTRADA_=:NUMEROENTRADA_", "ORDER BY C.NUMERO ASC;"},
    "NUMEROENTRADA_",
    {"SELECT R.*,V.*, VA.*, M.CONCEPTO_ AS CON_CARTERA FROM REFERENCIASVTO R ",
     "JOIN VENCIMIENTO V ON R.VENCIMIENTO_=V.VENCIMIENTO_", "JOIN VTOANTIPAGO VA ON V.VENCIMIENTO_=VA.VENCIMIENTO_ ",
     "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=R.VENCIMIENTO_ AND M.NUMERO=2"},
    "WHERE R.TIPO_REF=:TIPO_REF AND R.SERIE_REF=:SERIE_REF AND R.NUMDOC_REF=:NUMDOC_REF AND ES='E'",
    "WHERE R.TIPODOC_=:TIPODOC_ AND R.SERIE_=:SERIE_ AND R.NUMERODOC_=:NUMERODOC_ AND ES='E'",
    {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (",
     "SELECT V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN VTOANTIPAGO C ON C.VENCIMIENTO_=V.VENCIMIENTO_ ",
     "WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.NUMEROENTRADA_=:NUMEROENTRADA_"},
    {"DELETE FROM REFERENCIASVTO ", "WHERE TIPO_REF=:TIPO AND SERIE_REF=:SERIE AND NUMDOC_REF=:DOC AND ES='E'"},
    {"DELETE FROM REFERENCIASVTO ", "WHERE TIPODOC_=:TIPO AND SERIE_=:SERIE AND NUMERODOC_=:DOC AND ES='E'"},
    {"INSERT INTO REFERENCIASVTO (VENCIMIENTO_, SERIE_, ", "NUMERODOC_, TIPODOC_, TIPO_REF, SERIE_REF, NUMDOC_REF, ",
     "FACTURA_REF, IMPORTE_REF, ES) ", "VALUES (:VENCIMIENTO_, :SERIE_, :NUMERODOC_, :TIPODOC_, ",
     ":TIPO_REF, :SERIE_REF, :NUMDOC_REF, :FACTURA_REF, :IMPORTE_REF, 'E')"},
    {"SELECT SUM(IMPORTE_REF) AS IMP_USADO FROM REFERENCIASVTO ",
     "WHERE VENCIMIENTO_=:VENCIMIENTO_ AND ES='E' AND (FACTURA_REF IS NOT NULL OR FACTURA_REF>0)"},
    false,
    "VTOANTIPAGO"};

// The side's pieces by document class.
template <class Doc>
struct Lado_;
template <>
struct Lado_<TSalidaAlmacen> {
  using Mvto = TMvtoCarteraCobro;
  static const Lado& De() { return kCobro; }
  // The holder named by a referenced advance's row: type, series, number and
  // customer.
  static std::unique_ptr<TSalidaAlmacen> Titular(TDataSet& ds) {
    auto d = std::make_unique<TSalidaAlmacen>();
    d->GetClienteSalida().SetCliente(ds.FieldByName("CLIENTE_").AsInteger());
    return d;
  }
  // The document a reference names: the advance's, else its reservation's.
  static const TDocumento* DocumentoDe(const TVtoAnticipoCobro& a) {
    return a.Documento ? static_cast<const TDocumento*>(a.Documento) : a.Reserva;
  }
  static void Vendedor(TMovimientoCartera& m, TVtoAnticipoCobro& a) { m.GetVendedor().Asignar(a.GetVendedor()); }
};
template <>
struct Lado_<TEntradaAlmacen> {
  using Mvto = TMvtoCarteraPago;
  static const Lado& De() { return kPago; }
  static std::unique_ptr<TEntradaAlmacen> Titular(TDataSet& ds) {
    auto d = std::make_unique<TEntradaAlmacen>();
    d->GetProveedor().SetCodigo(ds.FieldByName("PROVEEDOR_").AsString());
    return d;
  }
  static const TDocumento* DocumentoDe(const TVtoAnticipoPago& a) { return a.Documento; }
  // The supplier side's collection movement takes no seller of its own.
  static void Vendedor(TMovimientoCartera&, TVtoAnticipoPago&) {}
};

int32_t SerieDe(const TDocumento& d) { return d.GetSerie()->GetSerie(); }

// Fills one advance from the query's row: its values, its collection
// concept and its movements (on `trabajo`).
template <class Vto>
void LeerAnticipo(TIBQuery& query, TIBQuery& trabajo, Vto& a) {
  a.CargarDeDataSet(query);
  if (!query.FieldByName("CON_CARTERA").IsNull()) a.SetConceptoCartera(query.FieldByName("CON_CARTERA").AsInteger());
  a.CargarMovimientos(trabajo);
}

// The rows where the document uses an advance and those where its advances
// are used; for a save (`guardando`), the latter only when it read them (an
// order), so that a note's save keeps the uses invoices made of its own.
template <class Doc>
void EliminarReferenciasDe(Doc& doc, TIBSQL& sql, bool guardando = false) {
  const Lado& lado = Lado_<Doc>::De();
  const int32_t tipo = doc.GetTipo(), serie = SerieDe(doc), numero = doc.GetNumero();
  for (const Texto* texto : {&lado.eliminarUsos, &lado.eliminarPropias}) {
    if (guardando && texto == &lado.eliminarPropias && tipo != 9) continue;
    Poner(sql, *texto);
    BindParams(sql, {{"TIPO", tipo}, {"SERIE", serie}, {"DOC", numero}});
    ExecSQL(sql);
  }
}

// The document's own advances with their references; for a save
// (`guardando`), none that kAnticipoAjeno keeps.
template <class Doc>
void EliminarDe(Doc& doc, TIBSQL& sql, bool guardando = false) {
  const Lado& lado = Lado_<Doc>::De();
  if (guardando) SetSQL(sql, {Unido(lado.eliminar), "AND NOT " + std::string(kAnticipoAjeno), ")"});
  else SetSQL(sql, {Unido(lado.eliminar), ")"});
  BindParams(sql, {{"TIPO_", doc.GetTipo()}, {"SERIE_", SerieDe(doc)}, {lado.numero, doc.GetNumero()}});
  ExecSQL(sql);
  EliminarReferenciasDe(doc, sql, guardando);
}

// "Anticipo Pedido 0001/0000012": the advance's text by its document.
std::string ConceptoAnticipo(const TDocumento& d) {
  const char* clase = d.GetTipo() == 9 ? "Pedido " : d.GetTipo() == 10 ? "Albar\xC3\xA1n " : "";
  return std::string("Anticipo ") + clase + FormatFloat("0000", SerieDe(d)) + "/" +
         FormatFloat("0000000", d.GetNumero());
}

// The collection (or payment) movement of a stored advance, with what
// invoices have used of it so far.
template <class Doc, class Vto>
void GuardarCobro(TIBSQL& sql, TIBQuery& trabajo, Vto& a) {
  using L = Lado_<Doc>;
  TMovimientoCartera& m = AnadirCobroAnticipo(a, std::make_unique<typename L::Mvto>(), a.ConceptoCartera, trabajo,
                                              [&](TConceptoCartera& concepto) { concepto.Consultar(trabajo); });
  L::Vendedor(m, a);
  Poner(trabajo, L::De().usado);
  BindParams(trabajo, {{"VENCIMIENTO_", a.GetVencimiento()}});
  trabajo.Open();
  m.Usado = trabajo.Fields(0).AsFloat();
  trabajo.Close();
  m.Insertar(sql);
}

template <class Lista>
int Vaciar(Lista& lista) {
  const int n = int(lista.size());
  lista.clear();
  return n;
}

}  // namespace

template <class Doc, class Vto>
TDocumentoAnticipos<Doc, Vto>::TDocumentoAnticipos(const TLadoAlmacen& lado, const char* nombre)
    : TDocumentoStock(lado, nombre) {}

template <class Doc, class Vto>
TDocumentoAnticipos<Doc, Vto>::~TDocumentoAnticipos() {
  LimpiarAnticipos();
  LimpiarAnticiposReferenciados();
}

template <class Doc, class Vto>
int TDocumentoAnticipos<Doc, Vto>::CargarAnticipos(TIBQuery& query) {
  using L = Lado_<Doc>;
  const Lado& lado = L::De();
  LimpiarAnticipos();
  LimpiarAnticiposReferenciados();
  TIBQuery trabajo(query.Database(), query.Transaction());
  const int32_t tipo = GetTipo(), serie = SerieDe(*this), numero = GetNumero();
  int filas = 0;

  Poner(query, lado.propios);
  BindParams(query, {{"TIPO_", tipo}, {"SERIE_", serie}, {lado.numero, numero}});
  for (query.Open(); !query.Eof(); query.Next(), ++filas) {
    auto a = std::make_unique<Vto>();
    LeerAnticipo(query, trabajo, *a);
    a->Documento = static_cast<Doc*>(this);
    anticipos_.push_back(std::move(a));
  }
  query.Close();

  // Other types take no referenced advances.
  if (tipo == 9 || tipo == 10) {
    SetSQL(query, {Unido(lado.referenciados), tipo == 10 ? lado.usadosPorEste : lado.usosDeLosPropios});
    if (tipo == 10) BindParams(query, {{"TIPO_REF", tipo}, {"SERIE_REF", serie}, {"NUMDOC_REF", numero}});
    else BindParams(query, {{"TIPODOC_", tipo}, {"SERIE_", serie}, {"NUMERODOC_", numero}});
    for (query.Open(); !query.Eof(); query.Next(), ++filas) {
      auto a = std::make_unique<Vto>();
      std::unique_ptr<Doc> titular = L::Titular(query);
      titular->SetTipo(query.FieldByName("TIPO_").AsInteger());
      titular->GetSerie()->SetSerie(query.FieldByName("SERIE_").AsInteger());
      titular->SetNumero(query.FieldByName(lado.numero).AsInteger());
      LeerAnticipo(query, trabajo, *a);
      a->SetDocumentoPropio(std::move(titular));
      anticiposReferenciados_.push_back(std::move(a));
    }
    query.Close();
  }
  return filas;
}

template <class Doc, class Vto>
void TDocumentoAnticipos<Doc, Vto>::EliminarAnticipos(TIBSQL& sql) {
  EliminarDe(static_cast<Doc&>(*this), sql);
}

template <class Doc, class Vto>
void TDocumentoAnticipos<Doc, Vto>::EliminarReferenciasAnticipos(TIBSQL& sql) {
  EliminarReferenciasDe(static_cast<Doc&>(*this), sql);
}

template <class Doc, class Vto>
int TDocumentoAnticipos<Doc, Vto>::GuardarReferenciasAnticipos(TIBSQL& sql) {
  using L = Lado_<Doc>;
  const Lado& lado = L::De();
  int filas = 0;
  for (const auto& a : anticiposReferenciados_) {
    if (a->ImporteRef == 0) continue;
    if (lado.exigeDocumentoReferencia && a->NumDocRef <= 0 && a->FacturaRef <= 0) continue;
    const TDocumento* d = L::DocumentoDe(*a);
    Poner(sql, lado.insertarReferencia);
    BindParams(sql, {{"VENCIMIENTO_", a->GetVencimiento()},
                     SqlNullIf(!d, "SERIE_", d ? SerieDe(*d) : 0),
                     SqlNullIf(!d, "NUMERODOC_", d ? d->GetNumero() : 0),
                     SqlNullIf(!d, "TIPODOC_", d ? d->GetTipo() : 0),
                     {"TIPO_REF", a->TipoRef},
                     {"SERIE_REF", a->SerieRef},
                     {"NUMDOC_REF", a->NumDocRef},
                     SqlNullIf(a->FacturaRef <= 0, "FACTURA_REF", a->FacturaRef),
                     {"IMPORTE_REF", a->ImporteRef}});
    filas += ExecSQL(sql);
  }
  return filas;
}

template <class Doc, class Vto>
int TDocumentoAnticipos<Doc, Vto>::GuardarAnticipos(TIBSQL& sql) {
  Doc& doc = static_cast<Doc&>(*this);
  const Lado& lado = Lado_<Doc>::De();
  TIBQuery trabajo(sql.Database(), sql.Transaction());
  std::vector<Vto*> escritos;
  for (const auto& a : anticipos_) {
    // One the clean-up kept (kAnticipoAjeno) stands as stored.
    if (AnticipoDelTitular(trabajo, lado.tabla, lado.numero, doc, a->Vencimiento)) continue;
    if (!a->Documento || a->Documento->GetNumero() == 0) a->Documento = &doc;
    a->Concepto = ConceptoAnticipo(*a->Documento);
    a->Insertar(sql);
    escritos.push_back(a.get());
  }
  GuardarReferenciasAnticipos(sql);
  for (auto* a : escritos)
    if (!a->Movimientos.empty()) GuardarCobro<Doc>(sql, trabajo, *a);
  return int(escritos.size());
}

// A stored document's advances replaced: its own with their references, or
// else the references alone. An advance holding movements the save did not
// write stays as stored.
template <class Doc, class Vto>
void TDocumentoAnticipos<Doc, Vto>::RegrabarAnticipos(TIBSQL& sql) {
  EliminarDe(static_cast<Doc&>(*this), sql, true);
  if (!anticipos_.empty()) GuardarAnticipos(sql);
  else if (!anticiposReferenciados_.empty()) GuardarReferenciasAnticipos(sql);
}

template <class Doc, class Vto>
int TDocumentoAnticipos<Doc, Vto>::LimpiarAnticipos() {
  return Vaciar(anticipos_);
}

template <class Doc, class Vto>
int TDocumentoAnticipos<Doc, Vto>::LimpiarAnticiposReferenciados() {
  return Vaciar(anticiposReferenciados_);
}

template class TDocumentoAnticipos<TSalidaAlmacen, TVtoAnticipoCobro>;
template class TDocumentoAnticipos<TEntradaAlmacen, TVtoAnticipoPago>;
