/*
 * Holds a purchase document in ENTRADAALMACEN: a quotation (type 8), an order (9) or a delivery
 * note (10), with Tipo choosing the rules. Loading reads the header's codes and then looks up the
 * related objects; the lines come from a second query that folds property rows into variants.
 * Storing checks first, numbers if needed, and then writes. CalcularTotales rebuilds the amounts
 * from the lines, and the stock methods rely on the Stock flag to move quantities once.
 * ServirDocumento fills a note from an earlier document, in a fixed order: take lines, split by
 * variant, store references.
 */
#include "erp/documents/albarancompra.h"

#include <cmath>
#include <functional>
#include <stdexcept>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/pack.h"
#include "erp/articles/posibleproveedor.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/stock.h"
#include "erp/articles/tasa.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/pedidocompra.h"
#include "erp/documents/propuestacompra.h"
#include "erp/masters/formapago.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "foundation/formaenvio.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"
#include "platform/redondeo.h"

namespace {

// The service has no application title: its notices carry none.
const std::string kTituloAplicacion;

// A code without its outer blanks and control characters.
std::string Recortado(const std::string& s) {
  // Bytes are compared unsigned, so accented letters, which are above 127, are kept. For a tab, a
  // blank, "A1" and a blank, i stops at 2 and j at 4, leaving "A1"; a text of blanks alone gives
  // an empty one.
  size_t i = 0, j = s.size();
  while (i < j && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  while (j > i && static_cast<unsigned char>(s[j - 1]) <= ' ') --j;
  return s.substr(i, j - i);
}

}  // namespace

// ---- construction, description ----

TAlbaranCompra::TAlbaranCompra() : formaEnvio_(std::make_unique<TFormaEnvio>()) {
  // A plain object is a delivery note; the other constructor builds on this one and then changes
  // type, class and name for the documents that come before a note.
  NombreClase = "TAlbaranCompra";
  Tipo = 10;
}

TAlbaranCompra::TAlbaranCompra(int32_t tipo, const char* clase, const char* nombre) : TAlbaranCompra() {
  HacerPrevio(tipo, clase, nombre);
}

TAlbaranCompra::~TAlbaranCompra() = default;

std::string TAlbaranCompra::NombreMensajes() const {
  switch (Tipo) {
    case 8: return "Presupuesto de Compra";
    case 9: return "Pedido de Compra";
    case 10: return "Albar\xC3\xA1n de Compra";
    default: return std::string();
  }
}

void TAlbaranCompra::MostrarFallo(const std::string& operacion, const std::string& mensaje) {
  // Keeps the bare reason, without the heading added for the notice, for whoever asks later why
  // the document was refused.
  rechazo_ = mensaje;
  MostrarFalloAlmacen(Tipo, operacion + " - " + NombreMensajes() + ": \n\n", mensaje);
}

// ---- the header row ----

// The ENTRADAALMACEN columns in the order of the insert. The update writes
// them all but the key and those of the insert only. The values read by the
// loaders are marked kLeer; the related objects' codes, the supplier's name
// and the signature are bound by hand (EnlazarCabecera).
const TColumnas<TAlbaranCompra>& TAlbaranCompra::Cabecera() {
  using namespace columnas;
  using A = TAlbaranCompra;
  // Marks a plain value that travels both ways. Columns marked kGrabar alone are written from here
  // but read by hand in the loaders.
  constexpr unsigned kValor = kLeer | kGrabar | kRequerida;
  // An entry with {} has no member: its value is bound in EnlazarCabecera or is the constant text
  // given, such as "0". SERVIDO, PEDIDO and FACTURADO are set on insert only, so saving an edited
  // document does not overwrite the served, ordered or invoiced state already in its row.
  static const TColumnas<A> columnas{
      {"NUMEROENTRADA_", &A::Numero, kGrabar | kClave},
      {"SERIE_", {}, kGrabar | kClave},
      {"TIPO_", &A::Tipo, kGrabar | kClave},
      {"PROVEEDOR_", {}, kGrabar},
      {"ALMACEN_", {}, kGrabar},
      {"VENDEDOR_", {}, kGrabar},
      {"NOMVENDEDOR", {}, kGrabar},
      {"FECHA", &A::Fecha, kValor | kHora},
      {"NUMLINEAS", {}, kGrabar},
      {"NOMPROVEEDOR", {}, kGrabar},
      {"PORDTO", &A::PORDTO, kValor},
      {"IMPORTEDTO", &A::IMPORTEDTO, kValor},
      {"PORRECFINANCIERO", &A::PorRecFinanciero, kValor},
      {"IMPORTERECFINANCIERO", &A::ImporteRecFinanciero, kValor},
      {"BASE1", &A::BASE1, kValor},
      {"BASE2", &A::BASE2, kValor},
      {"BASE3", &A::BASE3, kValor},
      {"BASEEXENTA", &A::BASEEXENTA, kValor},
      {"IVA1", &A::IVA1, kValor},
      {"IVA2", &A::IVA2, kValor},
      {"IVA3", &A::IVA3, kValor},
      {"RECARGO1", &A::RECARGO1, kValor},
      {"RECARGO2", &A::RECARGO2, kValor},
      {"RECARGO3", &A::RECARGO3, kValor},
      {"TOTALBASE", &A::TOTALBASE, kValor},
      {"TOTALIVA", &A::TOTALIVA, kValor},
      {"TOTALRECARGO", &A::TOTALRECARGO, kValor},
      {"TOTAL", &A::Total, kValor},
      {"STOCK", &A::Stock, kValor},
      {"REFERENCIA", &A::REFERENCIA, kValor},
      {"FACTURADO", &A::Facturado, kGrabar | kSoloAlta},
      {"NUMBULTOS", &A::NUMBULTOS, kValor},
      {"SUBTOTAL", &A::SUBTOTAL, kValor},
      {"PORTES", &A::PORTES, kValor},
      {"CODIVAPORTES", {}, kGrabar},
      {"PAGADO", &A::Cobrado, kValor},
      {"IVAPORTES", &A::IVAPORTES, kValor},
      {"RECPORTES", &A::RECPORTES, kValor},
      {"SERVIDO", {}, kGrabar | kSoloAlta, {}, "0"},
      {"PEDIDO", {}, kGrabar | kSoloAlta, {}, "0"},
      {"FORMAPAGO_", {}, kGrabar},
      {"IMPIVAIMPESPECIAL", &A::IMPIVAIMPESPECIAL, kValor},
      {"PORIVAIMPESPECIAL", {}, kGrabar},
      {"RECIMPESPECIAL", &A::RECIMPESPECIAL, kValor},
      {"PORIMPESPECIAL", &A::PORIMPESPECIAL, kValor},
      {"TOTALIMPESPECIAL", &A::TOTALIMPESPECIAL, kValor},
      {"OBSERVACIONES", &A::OBSERVACIONES, kValor},
      // Always stored as 0, whatever the document holds.
      {"PORRETENCION", {}, kGrabar, {}, "0"},
      {"IMPRETENCION", &A::IMPRETENCION, kValor},
      {"TOTALTASAS", &A::TOTALTASAS, kValor},
      {"ANTICIPO", &A::ANTICIPO, kGrabar},
      {"CCARTANTICIPO", {}, kGrabar, {}, "NULL"},
      {"ANTICIPOTOTAL", &A::ANTICIPOTOTAL, kGrabar},
      {"FINALIZADO", &A::FINALIZADO, kGrabar},
      {"TOTALIVA_TASAS", &A::TOTALIVA_TASAS, kValor},
      {"TOTALRECARGO_TASAS", &A::TOTALRECARGO_TASAS, kValor},
      {"EA_FIRMA", {}, kGrabar},
      {"EA_FECHAFIRMA", {}, kGrabar},
      {"FORMAENVIO_", {}, kGrabar},
  };
  return columnas;
}

int TAlbaranCompra::GrabarCabecera(TIBSQL& sql, bool alta) {
  // Both texts are made from the column table once, on the first call, and reused by every
  // document.
  static const std::string insertar = Cabecera().TextoAlta("ENTRADAALMACEN");
  static const std::string cambiar = Cabecera().TextoCambio("ENTRADAALMACEN");
  SetSQL(sql, {alta ? insertar : cambiar});
  EnlazarCabecera(sql, alta);
  return ExecSQL(sql);
}

void TAlbaranCompra::EnlazarCabecera(TIBSQL& sql, bool alta) {
  // The flag has to match the statement just set: the insert has parameters, such as FACTURADO,
  // that the update does not.
  Cabecera().Enlazar(sql, *this, alta);
  const std::string& vendedor = GetVendedor().GetVendedor();
  const int32_t formaPago = GetFormaPago().GetFormaPago();
  const std::string& formaEnvio = formaEnvio_->GetCodigo();
  // A missing seller, payment terms or shipping way is stored as NULL; the supplier and warehouse
  // codes go in as they are. NUMLINEAS is the number of lines held now, so the lines must be
  // complete before the header is written.
  BindParams(sql, {{"SERIE_", GetSerie()->GetSerie()},
                   {"PROVEEDOR_", GetProveedor().GetCodigo()},
                   {"ALMACEN_", GetAlmacen().GetCodigo()},
                   SqlNullIf(vendedor.empty(), "VENDEDOR_", vendedor),
                   {"NOMVENDEDOR", GetVendedor().GetNombre()},
                   {"NUMLINEAS", int32_t(GetLineas().size())},
                   {"NOMPROVEEDOR", GetProveedor().GetNombre()},
                   {"CODIVAPORTES", GetIvaPortes().GetCodigo()},
                   SqlNullIf(formaPago == 0, "FORMAPAGO_", formaPago),
                   {"PORIVAIMPESPECIAL", GetIvaImpEspecial().GetCodigo()},
                   SqlNullIf(formaEnvio.empty(), "FORMAENVIO_", formaEnvio)});
  GuardarFirma(sql, "EA_FIRMA", "EA_FECHAFIRMA");
}

// ---- loading ----

int TAlbaranCompra::Cargar(TIBQuery& query) {
  // The joins are outer so that a header without payment terms, shipping way or INTST row is still
  // found. CargarCabeceraDeFila reads the columns of all three from this same row, so a caller
  // with its own query must supply them too.
  OpenSQL(query,
          {"SELECT * FROM entradaalmacen e LEFT OUTER JOIN formapago fp ON e.formapago_=fp.formapago_ ",
           "LEFT OUTER JOIN FORMAENVIO FE ON e.FORMAENVIO_=FE.FORMAENVIO_ ",
           "LEFT OUTER JOIN INTST_DECLARACION INTST ON INTST.ES='E' AND e.TIPO_=INTST.TIPO_ AND "
           "e.SERIE_=INTST.SERIE_ AND e.NUMEROENTRADA_=INTST.NUMERO_ AND INTST.NUM_LIN=0",
           "WHERE e.numeroentrada_ = :NUMEROENTRADA_ AND e.SERIE_ = :SERIE_ AND e.TIPO_ = :TIPO_"},
          {{"NUMEROENTRADA_", Numero}, {"SERIE_", GetSerie()->GetSerie()}, {"TIPO_", Tipo}});
  return TerminarCarga(query, true, [&] {
    query.First();
    CargarDeDataSet(query);
  });
}

void TAlbaranCompra::LeerConConsulta(TIBQuery& fila, bool mostrar, const std::function<void(TIBQuery&)>& leer) {
  // A separate query for the look-ups, in the same transaction, so that the row being read stays
  // current in the first one.
  TIBQuery consulta(fila.Database(), fila.Transaction());
  try {
    leer(consulta);
  } catch (const std::exception& e) {
    // Shown as the suite shows it; raised again so that no half-read
    // document is saved back.
    if (mostrar) ShowMessage("SetDatos - " + NombreMensajes() + ": \n\n" + e.what());
    throw;
  }
}

int TAlbaranCompra::CargarDeDataSet(TIBQuery& ds) {
  // The type is tested as it stands before the row sets it. A failed quotation is not announced
  // here, but the exception reaches the caller for any type.
  LeerConConsulta(ds, Tipo == 9 || Tipo == 10, [&](TIBQuery& consulta) { CargarCabeceraDeFila(ds, consulta); });
  return 0;
}

void TAlbaranCompra::LeerFactura(TDataSet& ds) {
  // A document that is not invoiced returns early, leaving the invoice's series, number and date
  // as they were.
  Facturado = ds.FieldByName("FACTURADO").AsString() == "S";
  if (!Facturado) return;
  // When the document sits inside an invoice, that object gives the key, and the row's invoice
  // columns are not read.
  if (const TDocumento* factura = GetFacturaContenedora()) {
    SERIEFAC_ = factura->GetSerie()->GetSerie();
    FACTURA_ = factura->GetNumero();
    FECHAFAC = factura->GetFecha();
  } else {
    SERIEFAC_ = ds.FieldByName("SERIEFAC_").AsInteger();
    FACTURA_ = ds.FieldByName("FACTURA_").AsInteger();
    FECHAFAC = ds.FieldByName("FECHAFAC").AsDateTime();
  }
}

void TAlbaranCompra::LeerCodigos(TDataSet& ds) {
  // Type and number are read by hand because the column table marks them as key and stored, not as
  // read.
  Tipo = ds.FieldByName("TIPO_").AsInteger();
  Numero = ds.FieldByName("NUMEROENTRADA_").AsInteger();
  Cabecera().Leer(ds, *this);
  NOMPROVEEDOR = ds.FieldByName("NOMPROVEEDOR").AsString();
  NUMLINEAS = ds.FieldByName("NUMLINEAS").AsInteger();
  LeerFactura(ds);
  // From here on the related objects receive just their codes. Looking them up is left to
  // CargarCabeceraDeFila, so the short load in CargarCabecera costs no further queries.
  GetIvaPortes().SetCodigo(ds.FieldByName("CODIVAPORTES").AsInteger());
  GetIvaImpEspecial().SetCodigo(ds.FieldByName("PORIVAIMPESPECIAL").AsInteger());
  GetSerie()->SetSerie(ds.FieldByName("SERIE_").AsInteger());
  GetProveedor().SetCodigo(ds.FieldByName("PROVEEDOR_").AsString());
  GetAlmacen().SetCodigo(ds.FieldByName("ALMACEN_").AsString());
  GetVendedor().SetVendedor(ds.FieldByName("VENDEDOR_").AsString());
  CodigoVendedor = GetVendedor().GetVendedor();
}

void TAlbaranCompra::CargarCabeceraDeFila(TDataSet& ds, TIBQuery& consulta) {
  LeerCodigos(ds);
  // Code 0 stands for no VAT type, so there is nothing to look up; the special tax's VAT below
  // follows the same rule.
  if (GetIvaPortes().GetCodigo() > 0) GetIvaPortes().Consultar(consulta);
  GetSerie()->Consultar(consulta);
  GetProveedor().Consultar(consulta);
  GetAlmacen().Consultar(consulta);
  GetVendedor().Consultar(consulta);
  // Taken from the joined columns of the row, without another query.
  GetFormaPago().CargarDeDataSet(ds);
  if (GetIvaImpEspecial().GetCodigo() > 0) GetIvaImpEspecial().Consultar(consulta);
  // The table only writes the two advance amounts, so they are read here, and for a delivery note
  // alone.
  if (Tipo == 10) {
    ANTICIPO = ds.FieldByName("ANTICIPO").AsFloat();
    ANTICIPOTOTAL = ds.FieldByName("ANTICIPOTOTAL").AsFloat();
    CargarAnticipos(consulta);
  }
  FINALIZADO = ds.FieldByName("FINALIZADO").AsString() == "S";
  // Set after the supplier's look-up above, so that the values joined to this document are the
  // ones that remain.
  TProveedor& proveedor = GetProveedor();
  proveedor.SetIntstCondiciones(ds.FieldByName("CONDICIONES_").AsString());
  proveedor.SetIntstNaturaleza(ds.FieldByName("NATURALEZA_").AsInteger());
  proveedor.SetIntstTransporte(ds.FieldByName("TRANSPORTE_").AsInteger());
  proveedor.SetIntstPuerto(ds.FieldByName("PUERTO_").AsInteger());
  proveedor.SetIntstReg(ds.FieldByName("REG_").AsInteger());
  CargarFirma(ds, "EA_FIRMA", "EA_FECHAFIRMA");
  formaEnvio_->CargarDeDataSet(ds);
}

// Opens the bare header row, without joins, and leaves the query open on it for the caller.
int TAlbaranCompra::AbrirCabecera(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT * FROM entradaalmacen WHERE numeroentrada_ = :NUMEROENTRADA_ AND SERIE_ = :SERIE_ AND TIPO_ = "
           ":TIPO_"},
          {{"NUMEROENTRADA_", Numero}, {"SERIE_", GetSerie()->GetSerie()}, {"TIPO_", Tipo}});
  return query.RecordCount();
}

int TAlbaranCompra::CargarCabecera(TIBQuery& query) {
  AbrirCabecera(query);
  return TerminarCarga(query, false, [&] {
    query.First();
    LeerCodigos(query);
    // These three are written as constants or not at all by the column table, so it does not read
    // them back.
    Servido = query.FieldByName("SERVIDO").AsInteger();
    Pedido = query.FieldByName("PEDIDO").AsInteger();
    PORRETENCION = query.FieldByName("PORRETENCION").AsFloat();
  });
}

int TAlbaranCompra::CargarCabeceraPrevia(TIBQuery& query, const char* columnaEstado, int16_t& estado) {
  // The qualified name runs this class's loader even when a derived class has its own.
  TAlbaranCompra::CargarCabecera(query);
  // Selected again for the two columns the header loader does not read; the query stays open for
  // the caller.
  const int filas = AbrirCabecera(query);
  if (filas > 0) {
    // The prospect is used without a test, so this loader suits only documents that have one.
    // Without a row, `estado` keeps its value.
    GetPosibleProveedorDocumento()->SetCodigo(query.FieldByName("POSIBLEPROVEEDOR_").AsString());
    estado = int16_t(query.FieldByName(columnaEstado).AsInteger());
  }
  return filas;
}

// ---- the lines ----

int TAlbaranCompra::CargarLineas(TIBQuery& query) {
  // Emptied first, so that loading twice does not double the lines.
  LimpiarLineas();
  // A line yields one row per property value: a variant with two properties comes as two rows, and
  // a line without variant as one, thanks to the outer joins. LeerVariante depends on the ORDER
  // BY, which keeps the rows of a line together.
  LeerLineasConArticulo(
      query, kLadoEntrada, {Tipo, GetSerie()->GetSerie(), Numero},
      {"SELECT ROUND(L.CANT_SERVIDA,10) AS CANT_SERVIDA, L.*, V.*,D.FACTOR AS FACTOR_DESG_V,D.FACTORCOMPRA AS "
       "FACTOR_DESG_C, D.PORTASA AS PORTASA_DESG, D.IMPTASA AS IMPTASA_DESG",
       "FROM LINEAENTRADA L JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_",
       "LEFT OUTER JOIN VAL_PROP_LIN_ENT V ON "
       "(L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND "
       "L.ARTICULO_=V.ARTICULO_)",
       "LEFT OUTER JOIN DESGLOSE D ON (V.DESGLOSE_=D.DESGLOSE_ AND L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND "
       "L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=D.ARTICULO_)",
       "WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_ ",
       "ORDER BY L.NUM_LIN ASC, V.PROPIEDAD_ ASC;"},
      ",I.IVA_ AS ARTIVAVENTA_,IC.IVA_ AS ARTIVACOMPRA_",
      [&](TDataSet& fila, TIBQuery& consulta) { LeerLinea(fila, consulta); });
  // Counts rows, not lines: a line whose variant has two properties adds 2.
  const int filas = query.RecordCount();
  // An order's loader leaves the query open for its caller.
  if (Tipo != 9) query.Close();
  // Worked out from the lines just loaded, replacing whatever the header load had set.
  Servido = GetEstadoServido();
  return filas;
}

// The quantity a line of this document's type stands for.
double TAlbaranCompra::CantidadDeFila(TDataSet& ds) const {
  // An order with CANTIDAD 10 and CANT_PEDIDA 12 gives 12; a note with CANTIDAD 10 and
  // CANT_SERVIDA 4 gives 4. When the specific quantity is 0 or less, both fall back to 10.
  const double cantidad = ds.FieldByName("CANTIDAD").AsFloat();
  switch (Tipo) {
    case 8: return cantidad;
    case 9: {
      const double pedida = ds.FieldByName("CANT_PEDIDA").AsFloat();
      return pedida > 0 ? Redondear(10, pedida) : cantidad;
    }
    case 10: {
      const double servida = ds.FieldByName("CANT_SERVIDA").AsFloat();
      return servida > 0 ? servida : cantidad;
    }
    default: return 0;
  }
}

void TAlbaranCompra::LeerArticuloDeFila(TLineaAlmacen& linea, TDataSet& query, TIBQuery& consulta) {
  // Order matters here: the article is filled from the row first, then single values are replaced
  // by those the line was stored with.
  TArticulo& articulo = linea.GetArticulo();
  articulo.SetCodigo(query.FieldByName("ARTICULO_").AsString());
  articulo.CargarDeDataSet(query);
  articulo.GetIvaVenta().SetCodigo(query.FieldByName("ARTIVAVENTA_").AsInteger());
  articulo.GetIvaVenta().Consultar(consulta);
  articulo.GetIvaCompra().SetCodigo(query.FieldByName("ARTIVACOMPRA_").AsInteger());
  articulo.GetIvaCompra().Consultar(consulta);
  // Cleared first, so a NULL fee column leaves the line without a fee. Otherwise the new fee gets
  // its code only, without a look-up.
  linea.SetTasa(nullptr);
  if (!query.FieldByName("tasa_").IsNull()) {
    auto tasa = std::make_unique<TTasa>();
    tasa->SetCodigo(query.FieldByName("tasa_").AsInteger());
    linea.SetTasa(std::move(tasa));
  }
  articulo.GetMagnitud().SetCodigo(query.FieldByName("MAGNITUD_").AsString());
  articulo.GetMagnitud().SetPorCajas(query.FieldByName("PORCAJAS").AsString() == "S");
  // Replaces the article's present purchase VAT, looked up just above, with the code and rates
  // stored in the line. An old document thus keeps its own rates after the article's VAT has
  // changed.
  TIva& iva = articulo.GetIvaCompra();
  iva.SetCodigo(query.FieldByName("IVA_").AsInteger());
  iva.SetIva(query.FieldByName("IVA").AsFloat());
  iva.SetRecargo(query.FieldByName("RECARGO").AsFloat());
  articulo.GetSubFamilia().SetCodigo(query.FieldByName("SUBFAMILIA_").AsString());
  articulo.GetFamilia().SetCodigo(query.FieldByName("FAMILIA_").AsString());
  articulo.GetProveedor().SetCodigo(query.FieldByName("PROVEEDOR_").AsString());
  articulo.SetFactorCompra(query.FieldByName("factorc").AsFloat());
}

// The line's values of its row (the line's column table), then what this
// document reads by its own rules: the quantity by type, the served and
// ordered quantities to 10 decimals, the ordered state, the article's cost.
void TAlbaranCompra::LeerImportesDeFila(TLineaAlmacen& linea, TDataSet& query) {
  // The table comes first because the quantities set below replace some of the values it reads.
  TLineaAlmacen::Columnas(true).Leer(query, linea);
  // Seller and warehouse are taken from the header, which must therefore be loaded before the
  // lines.
  linea.GetVendedor().SetVendedor(GetVendedor().GetVendedor());
  linea.GetAlmacen().Copiar(GetAlmacen());
  linea.CANTIDAD = CantidadDeFila(query);
  linea.CANT_SERVIDA = Redondear(10, linea.CANT_SERVIDA);
  linea.CANT_PEDIDA = Redondear(10, linea.CANT_PEDIDA);
  linea.GetArticulo().SetPrecioCoste(query.FieldByName("PRECIOCOSTE").AsFloat());
  linea.PEDIDO = query.FieldByName("PEDIDO").AsInteger();
}

void TAlbaranCompra::LeerLinea(TDataSet& query, TIBQuery& consulta) {
  GetLineas().push_back(std::make_unique<TLineaAlmacen>());
  TLineaAlmacen& linea = *GetLineas().back();
  // The line points back to this document before its values are read; the document owns the line,
  // not the other way round.
  linea.SetEntradaAlmacen(this);
  LeerArticuloDeFila(linea, query, consulta);
  LeerImportesDeFila(linea, query);
  CargarPackLinea(linea, consulta);
  linea.GetTextoAmpliado().SetText(query.FieldByName("TEXTO_AMP").AsString());
  // Must come before the variant is read: LeerVariante returns at once for an article without
  // properties.
  linea.GetArticulo().CargarPropiedades(consulta);
  // Last, because it moves the query forward; the line's other columns have to be read by then.
  LeerVariante(linea, query, consulta);
}

// The variant of a line: its value rows, one per property, follow the line's
// row; they are folded into one variant and the query is left on the last.
void TAlbaranCompra::LeerVariante(TLineaAlmacen& linea, TDataSet& query, TIBQuery& consulta) {
  TArticulo& articulo = linea.GetArticulo();
  if (articulo.Propiedades.Vacio()) return;
  // Neither a variant code nor a property means that the line was stored without a variant. The
  // query has not moved yet.
  if (query.FieldByName("DESGLOSE_").AsInteger() <= 0 && Recortado(query.FieldByName("PROPIEDAD_").AsString()).empty())
    return;
  auto variante = std::make_unique<TDesglose>();
  variante->SetDesglose(query.FieldByName("DESGLOSE_").AsInteger());
  variante->SetFactorCompra(query.FieldByName("FACTORC").AsFloat());
  variante->SetFactor(query.FieldByName("FACTOR_DESG_V").AsFloat());
  variante->SetPorTasa(query.FieldByName("PORTASA_DESG").AsFloat());
  variante->SetImpTasa(query.FieldByName("IMPTASA_DESG").AsFloat());
  const int32_t numLin = query.FieldByName("NUM_LIN").AsInteger();
  while (!query.Eof() && query.FieldByName("NUM_LIN").AsInteger() == numLin) {
    TValorPropiedad& valor = variante->Valores.emplace_back();
    TPropiedad nombrada;
    nombrada.SetCodigo(query.FieldByName("PROPIEDAD_").AsString());
    const int32_t i = articulo.Propiedades.BuscarPropiedad(nombrada);
    // A property the article no longer has keeps its code alone, and its value is still added to
    // the variant.
    if (i >= 0) {
      const TPropiedad& conocida = *articulo.Propiedades.GetPropiedad(i);
      nombrada.SetNombre(conocida.Nombre);
      nombrada.SetDescripcion(conocida.Descripcion);
      nombrada.SetValoresVariables(conocida.ValoresVariables);
    }
    valor.NombrarPropiedad(nombrada);
    valor.SetValor(query.FieldByName("VALOR_").AsString());
    valor.SetDescripcion(query.FieldByName("VALOR_LIN").AsString());
    query.Next();
  }
  // The variant is given away here and cannot be used afterwards.
  SeleccionarVariante(articulo, std::move(variante), consulta);
  // The loop stopped on the next line's row: back to the variant's last row,
  // which the caller's Next leaves.
  if (!query.Eof()) query.Prior();
}

// Whether two variants hold the same values, position by position (trimmed);
// a different number of values never matches.
static bool MismosValores(const TDesglose& a, const TDesglose& b) {
  // Tested first because the loop indexes both lists by the size of the first.
  if (a.Valores.size() != b.Valores.size()) return false;
  for (size_t i = 0; i < a.Valores.size(); ++i)
    if (a.Valores[i].Distinto(b.Valores[i])) return false;
  return true;
}

void TAlbaranCompra::SeleccionarVariante(TArticulo& articulo, std::unique_ptr<TDesglose> variante, TIBQuery& consulta) {
  TConjuntoDesgloses& variantes = articulo.GetDesgloses();
  for (int i = 0; i < variantes.GetNumElementos(); ++i) {
    // A known variant is just marked as selected; the one built from the rows is dropped, together
    // with the factors read for it.
    if (MismosValores(*variantes.GetElemento(i), *variante)) {
      variantes.GetElemento(i)->Seleccionado = true;
      return;
    }
  }
  // No match: the variant read from the line joins the article's set, so that the line can still
  // show what it was stored with.
  variante->Seleccionado = true;
  variante->MarcarLeido();
  variante->Articulo = &articulo;
  // Stock is loaded only for articles that keep it, and before the set takes the variant over,
  // which leaves `variante` empty.
  if (articulo.GetAfectaStock()) variante->CargarStock(consulta);
  variantes.Agregar(std::move(variante));
}

// ---- storing ----

void TAlbaranCompra::ComprobarAnticipo() {
  if (Tipo != 9 && Tipo != 10) return;
  // The comparison stands before the type test so that it also runs for an order: it can refuse
  // the advance by raising. Only a note is marked as paid.
  if (AnticipoCubreTotal(ANTICIPOTOTAL, Total) && Tipo == 10) Cobrado = 1;
}

void TAlbaranCompra::Comprobar(TIBQuery& consulta, bool comprobarProveedor) {
  // The supplier check is passed as a step because it depends on the kind of document and can be
  // left out by the caller.
  ComprobarCabeceraAlmacen(consulta, *GetSerie(), GetFormaPago(), GetAlmacen(), [&] {
    if (comprobarProveedor) ComprobarProveedor(consulta);
  });
}

void TAlbaranCompra::ComprobarProveedor(TIBQuery& consulta) {
  // A document without a prospect needs an existing supplier. One with a prospect needs at least
  // one of the two, and each code given must exist: with an empty supplier and prospect "P7", only
  // "P7" is looked up; with both filled, both are.
  TPosibleProveedor* posible = GetPosibleProveedorDocumento();
  const std::string proveedor = Recortado(GetProveedor().GetCodigo());
  if (!posible) {
    if (!GetProveedor().Existe(consulta))
      throw Exception("\xC2\xA1"
                      "El proveedor indicado no existe!");
    return;
  }
  const std::string codigoPosible = Recortado(posible->Codigo);
  if (proveedor.empty() && codigoPosible.empty())
    throw Exception("\xC2\xA1"
                    "Indique un proveedor/posible proveedor!");
  if (!proveedor.empty() && !GetProveedor().Existe(consulta))
    throw Exception("\xC2\xA1"
                    "El proveedor indicado no existe!");
  if (!codigoPosible.empty() && !posible->Existe(consulta))
    throw Exception("\xC2\xA1"
                    "El posible proveedor indicado no existe!");
}

void TAlbaranCompra::Numerar(TIBQuery& consulta, TIBSQL& sql) {
  // A number already given is kept, so storing again does not renumber. A quotation is not
  // numbered here.
  if (Numero != 0 || (Tipo != 9 && Tipo != 10)) return;
  const int32_t siguiente = SiguienteNumeroLibre(consulta) + 1;
  // The series settles the final number through the statement's transaction; Numero must be set
  // before the header is written, since the insert binds it.
  Numero = NumeroDeSerie(sql, kLadoEntrada, Tipo, *GetSerie(), siguiente, Numero);
}

int TAlbaranCompra::Insertar(TIBSQL& sql) { return InsertarConComprobacion(sql, true); }

int TAlbaranCompra::InsertarConComprobacion(TIBSQL& sql, bool comprobar) {
  // The checks read through a query in the same transaction as the writes, and so see what that
  // transaction has already stored.
  TIBQuery consulta(sql.Database(), sql.Transaction());
  const int filas = GrabarDocumentoAlmacen(
      [&] {
        // Run inside the checking step, so a refused advance is reported like any other failed
        // check, and a note that is paid in full is marked before its header is bound.
        ComprobarAnticipo();
        // A quotation checks its supplier always; an order or a note when asked.
        Comprobar(consulta, comprobar || ComprobacionesSiempre());
      },
      [&] {
        // Belongs to the writing step, not to the checks: the number is sought only when the
        // document is about to be written.
        Numerar(consulta, sql);
        return EscribirAlta(sql);
      },
      [&](const std::string& mensaje) {
        MostrarFallo("Save", mensaje);
        // Tells the holder about the failure too, after the reason has been kept in rechazo_.
        if (OnCambio) OnCambio(*this);
      });
  if (OnCambio) OnCambio(*this);
  return filas;
}

bool TAlbaranCompra::AnticipoAdmitido() {
  try {
    ComprobarAnticipo();
    return true;
  } catch (const Exception& e) {
    // A lost connection is not a refusal of the advance: it goes on to the caller, while other
    // platform exceptions become a notice and false.
    RaiseAgainIfConnectionLost(e);
    MessageBox(e.Message(), kTituloAplicacion, MsgKind::Information, mbOK);
    return false;
  }
}

int TAlbaranCompra::Actualizar(TIBSQL& sql) {
  // A refused advance ends the update before any statement runs; 0 rows tells the caller.
  if (!AnticipoAdmitido()) return 0;
  MarcarGuardado();
  TIBQuery consulta(sql.Database(), sql.Transaction());
  // An update always checks the supplier, unlike InsertarConComprobacion, where the caller can
  // leave that out.
  return GrabarDocumentoAlmacen([&] { Comprobar(consulta, true); }, [&] { return EscribirCambio(sql); },
                                [&](const std::string& mensaje) { MostrarFallo("Update", mensaje); });
}

int TAlbaranCompra::Eliminar(TIBSQL& sql) {
  MarcarGuardado();
  // References, lines and advances go before the header they belong to. Nothing in this method
  // calls RevertirStock, so reverting the stock is a separate step for the caller.
  EliminarReferencias(sql);
  EliminarAnticipos(sql);
  EliminarReferenciasAnticipos(sql);
  return ExecSQL(sql,
                 {"DELETE FROM ENTRADAALMACEN WHERE NUMEROENTRADA_ = :NUMEROENTRADA_ AND SERIE_ = :SERIE_ AND TIPO_ "
                  "= :TIPO_"},
                 {{"NUMEROENTRADA_", Numero}, {"SERIE_", GetSerie()->GetSerie()}, {"TIPO_", Tipo}});
}

int TAlbaranCompra::EliminarReferencias(TIBSQL& sql) {
  // The result counts the references removed; the lines deleted next are not included.
  const int filas = EliminarReferenciasAlmacen(sql, kLadoEntrada, {Tipo, GetSerie()->GetSerie(), Numero});
  EliminarLineas(sql);
  return filas;
}

// ---- totals, discounts ----

// The sums of the lines: each line's amount, VAT and surcharge rounded to 2
// decimals; withholding, fees and their VAT and surcharge as they are.
void TAlbaranCompra::SumarLineas(double& retencion, double& tasas) {
  // Reset first, since the sums are added to the members themselves and the method runs again on
  // each recalculation.
  TOTALBASE = TOTALIVA = TOTALRECARGO = TOTALIVA_TASAS = TOTALRECARGO_TASAS = 0;
  retencion = tasas = 0;
  double bultos = 0;
  // The lines keep the positions they are stored under: the line writers
  // number them when the document is stored.
  for (const auto& l : GetLineas()) {
    TLineaAlmacen& linea = *l;
    // Each line is given the header's warehouse code before its amounts are worked out.
    linea.GetAlmacen().SetCodigo(GetAlmacen().GetCodigo());
    linea.CalcularImportes();
    bultos += linea.BULTOSLIN;
    // Rounding each line before adding makes the total match the sum of the rounded line amounts,
    // which can differ by cents from rounding the sum once.
    TOTALBASE += Round2(linea.IMPORTETOTAL);
    TOTALIVA += Round2(linea.CUANTIAIVA);
    TOTALRECARGO += Round2(linea.RECARGO);
    TOTALIVA_TASAS += linea.IMPIVA_TASAS;
    TOTALRECARGO_TASAS += linea.IMPRECARGO_TASAS;
    retencion += linea.IMPRETENCION;
    tasas += linea.IMPORTETASAS;
  }
  // Packages counted on the lines replace the header's number, cut to a whole one (2.5 gives 2).
  // Without any, the number already in the header stays.
  if (bultos > 0) NUMBULTOS = int32_t(bultos);
}

void TAlbaranCompra::CalcularImpuestosPortes() {
  // Zeroed before the early return, so a supplier of VAT type 2 ends with no tax on freight or
  // special tax, even in a series with surcharge.
  IVAPORTES = RECPORTES = IMPIVAIMPESPECIAL = RECIMPESPECIAL = 0;
  const TProveedor& proveedor = GetProveedor();
  if (proveedor.GetTipoIva() == 2) return;
  // Freight of 50 at 21 % gives 10.50 of VAT; a surcharge rate of 5.2 % would add 2.60 below.
  IVAPORTES = PORTES * GetIvaPortes().GetIva() / 100;
  IMPIVAIMPESPECIAL = TOTALIMPESPECIAL * GetIvaImpEspecial().GetIva() / 100;
  if (proveedor.GetTipoIva() == 3 || GetSerie()->GetConRecargo()) {
    RECPORTES = PORTES * GetIvaPortes().GetRecargo() / 100;
    RECIMPESPECIAL = TOTALIMPESPECIAL * GetIvaImpEspecial().GetRecargo() / 100;
  }
}

void TAlbaranCompra::CalcularTotales(TIBQuery&) {
  // Upward while the totals are computed, whatever a callback raises.
  TRedondeoHaciaArriba redondeo;
  // Called before the sums, so changes the holder makes to the lines or the header still count.
  if (OnAntesCalcular) OnAntesCalcular(*this);
  double retencion = 0, tasas = 0;
  SumarLineas(retencion, tasas);
  const TProveedor& proveedor = GetProveedor();
  // The withholding summed from the lines is added to the base, except for suppliers of
  // withholding type 5.
  if (proveedor.GetTipoRetencion() != 5) TOTALBASE += retencion;
  // Fees leave the base here, so the discount does not touch them; they come back as TOTALTASAS in
  // the sum of the total.
  TOTALBASE -= tasas;
  SUBTOTAL = TOTALBASE;
  // With a base of 100, a 10 % discount, a 2 % financial surcharge and 5 of freight: the discount
  // is 10, SUBTOTAL 90 and the surcharge 1.80. TOTALBASE becomes 90 and then 95 with freight. VAT
  // of 21 falls to 18.90, and 1.05 for the freight makes 19.95, so the total is 95 + 19.95 + 1.80
  // = 116.75.
  IMPORTEDTO = SUBTOTAL * PORDTO / 100;
  SUBTOTAL -= IMPORTEDTO;
  ImporteRecFinanciero = SUBTOTAL * PorRecFinanciero / 100;
  TOTALIMPESPECIAL = SUBTOTAL * PORIMPESPECIAL / 100;
  TOTALBASE -= TOTALBASE * PORDTO / 100;
  TOTALIVA -= TOTALIVA * PORDTO / 100;
  TOTALRECARGO -= TOTALRECARGO * PORDTO / 100;
  // Needs TOTALIMPESPECIAL, computed above, and has to precede the lines that add the freight's
  // VAT and surcharge to the totals.
  CalcularImpuestosPortes();
  IMPRETENCION = retencion;
  TOTALTASAS = tasas;
  // Freight is added after the discount and so is not reduced by it. SUBTOTAL stays without
  // freight.
  TOTALBASE += PORTES;
  TOTALIVA += IVAPORTES;
  TOTALRECARGO += RECPORTES;
  IMPRETENCION -= IMPRETENCION * PORDTO / 100;
  // Here the document carries no VAT: the total is the base plus the financial surcharge, 96.80
  // with the figures above, and the VAT and surcharge totals are set to zero.
  if (proveedor.GetCee() == 'S' || proveedor.GetTipoOper() == "04") {
    Total = TOTALBASE + ImporteRecFinanciero;
    TOTALIVA = TOTALRECARGO = 0;
  } else {
    // The parts are rounded before they are added, so the total agrees with the rounded amounts
    // stored beside it.
    SUBTOTAL = Round2(SUBTOTAL);
    TOTALBASE = Round2(TOTALBASE);
    TOTALIVA = Round2(TOTALIVA);
    TOTALRECARGO = Round2(TOTALRECARGO);
    ImporteRecFinanciero = Round2(ImporteRecFinanciero);
    IMPORTEDTO = Round2(IMPORTEDTO);
    Total = TOTALBASE + TOTALIVA + TOTALRECARGO + ImporteRecFinanciero + TOTALTASAS + TOTALIVA_TASAS +
            TOTALRECARGO_TASAS + TOTALIMPESPECIAL + IMPIVAIMPESPECIAL + RECIMPESPECIAL;
  }
  // The rounding guard lives until the method ends, so the holder's callback still runs with
  // upward rounding.
  if (OnCambio) OnCambio(*this);
}

// ---- stock ----

void TAlbaranCompra::AplicarStock(TIBSQL& sql) {
  // The Stock flag makes this safe to repeat: once applied, a second call moves nothing until
  // RevertirStock has cleared the flag.
  if (!Stock && MueveStock) MoverStock(sql, -1);
}

void TAlbaranCompra::RevertirStock(TIBSQL& sql) {
  if (Stock && MueveStock) MoverStock(sql, +1);
}

void TAlbaranCompra::MoverStock(TIBSQL& sql, double signo) {
  TIBQuery consulta(sql.Database(), sql.Transaction());
  // A document that is not in the database moves nothing, and its Stock flag stays as it was.
  if (!Existe(consulta)) return;
  // Recalculated first, so the movements start from lines with current amounts. A line of 5 is
  // then passed as -5 when applying and as 5 when reverting; articles that keep no stock are
  // skipped.
  CalcularTotales(consulta);
  // `signo` -1 puts the quantities into the warehouse (apply), +1 takes
  // them out again (revert).
  for (const auto& linea : GetLineas())
    if (linea->GetArticulo().GetAfectaStock())
      MoverStockLinea(*linea, GetAlmacen(), consulta, sql, signo * linea->CANTIDAD, signo < 0, kFactoresCompra);
  // Set after the lines have moved: if one of them raises, the flag does not claim a movement that
  // was not finished.
  Stock = signo < 0;
  if (OnCambio) OnCambio(*this);
  GuardarEstadoStock(sql);
}

// ---- taking over an order's or quotation's lines ----

namespace {

const char* const kPreguntaCodigo =
    "El c\xC3\xB3"
    "digo del posible proveedor ya existe en la tabla proveedores. Introduzca un c\xC3\xB3"
    "digo v\xC3\xA1lido:";

// The code input of the prospect that becomes a supplier. A notice carries
// no text back, so the input ends as cancelled whatever the answer: false.
bool PedirOtroCodigo() {
  // The answer is not used; the notice only tells the user why the transfer stops.
  MessageBox(kPreguntaCodigo, kTituloAplicacion, MsgKind::Confirmation, mbOKCancel);
  return false;
}

}  // namespace

int TAlbaranCompra::ServirDocumento(TEntradaAlmacen* origen, TIBQuery& query, TIBSQL& sql) {
  // A missing or fully served source gives 0, and so does a source of another series or supplier
  // once the document has lines.
  if (!origen || origen->GetServido() == 1) return 0;
  if (GetLineas().empty()) {
    EmpezarDesde(*origen, query, sql);
  } else if (GetSerie()->GetSerie() != origen->GetSerie()->GetSerie() ||
             GetProveedor().GetCodigo() != origen->GetProveedor().GetCodigo()) {
    return 0;
  }
  // Splitting adds lines, so the references are stored after it; the split needs the lines taken
  // just before.
  TomarLineasPendientes(*origen, query, sql);
  DesglosarPorVariantes();
  GuardarReferenciasLineas(sql);
  return 1;
}

void TAlbaranCompra::EmpezarDesde(TEntradaAlmacen& origen, TIBQuery& query, TIBSQL& sql) {
  // Comes first because it starts the document anew; the values copied below would otherwise be
  // lost.
  EmpezarNuevo(origen.GetSerie()->GetSerie(), origen.GetVendedor(), origen.GetAlmacen(), query);
  GetProveedor().Copiar(origen.GetProveedor());
  GetFormaPago().Copiar(origen.GetProveedor().GetFormaPago());
  NOMPROVEEDOR = origen.GetProveedor().GetNombre();
  PORDTO = origen.PORDTO;
  PORTES = origen.PORTES;
  PorRecFinanciero = origen.GetPorRecFinanciero();
  NUMBULTOS = origen.NUMBULTOS;
  // The source document's payment terms replace the supplier's usual ones copied above.
  GetFormaPago().Copiar(origen.GetFormaPago());
  GetIvaPortes().Copiar(origen.GetIvaPortes());
  // Numerar acts only on number 0, so a number set here is kept when the note is stored.
  Numero = SiguienteNumeroLibre(query);
  // Only an order brings a shipping way and a prospect here; other sources end with the values
  // above.
  if (auto* pedido = dynamic_cast<TPedidoCompra*>(&origen)) {
    formaEnvio_->Copiar(pedido->GetFormaEnvio());
    TraspasarPosibleProveedor(*pedido, query, sql);
  }
}

// The order's prospect supplier, when it has one, gives the note its
// supplier: the one it became, or a new one made from it.
void TAlbaranCompra::TraspasarPosibleProveedor(TPedidoCompra& pedido, TIBQuery& query, TIBSQL& sql) {
  TPosibleProveedor& posible = pedido.GetPosibleProveedor();
  if (posible.Codigo.empty()) return;
  posible.Consultar(query);
  TProveedor& vinculado = posible.GetProveedor();
  vinculado.Consultar(query);
  // The prospect has already become a supplier: the note takes its code and no second supplier is
  // created.
  if (!vinculado.GetCodigo().empty()) {
    GetProveedor().SetCodigo(vinculado.GetCodigo());
    return;
  }
  TProveedor nuevo;
  nuevo.Limpiar();
  nuevo.CopiarDePosibleProveedor(posible);
  // A separate object for the look-up, so that finding a supplier with this code does not
  // overwrite the new one's data.
  TProveedor sonda;
  for (;;) {
    sonda.SetCodigo(nuevo.GetCodigo());
    // The code is accepted when no supplier has it and it is not blank. As PedirOtroCodigo returns
    // false, a clash raises on the first pass instead of asking again.
    if (sonda.Consultar(query) == 0 && !Recortado(nuevo.GetCodigo()).empty()) break;
    if (!PedirOtroCodigo()) {
      pedido.MarcarModificado();
      // The header taken so far stays; no line is taken.
      throw Exception(kPreguntaCodigo);
    }
  }
  // The supplier is stored before the prospect is updated with its code, so the link points to an
  // existing row.
  nuevo.Insertar(sql);
  vinculado.SetCodigo(nuevo.GetCodigo());
  posible.Actualizar(sql);
  GetProveedor().Copiar(nuevo);
  MessageBox("El posible proveedor " + nuevo.GetNombre() +
                 "\nha sido traspasado a la tabla proveedores \ncon c\xC3\xB3" + "digo '" + nuevo.GetCodigo() + "'",
             kTituloAplicacion, MsgKind::Information, mbOK);
}

void TAlbaranCompra::TomarLineasPendientes(TEntradaAlmacen& origen, TIBQuery& query, TIBSQL& sql) {
  for (const auto& fuente : origen.GetLineas()) {
    TLineaAlmacen& q = *fuente;
    if (q.SERVIDO == 1) continue;
    // Loaded into the source line before it is taken, so that the new line can receive the picture
    // with the rest.
    q.CargarImagen(query);
    TLineaAlmacen& l = TomarLinea(q);
    // Worked out before the source is marked as served. With CANTIDAD 10 and CANT_SERVIDA 4, 6 are
    // pending: the new line gets 6, the source line goes to 10, and its stored served quantity is
    // raised by 6.
    const double pendiente = q.CANTIDAD - q.CANT_SERVIDA;
    q.SERVIDO = 1;
    q.CANT_SERVIDA = q.CANTIDAD;
    TomarCantidadLinea(l, pendiente);
    l.CANT_SERVIDA = pendiente;
    q.IncrementarCantServida(sql, l.CANT_SERVIDA);
  }
}

// Gives a split line the quantity of variant `v` and names it after it.
void TAlbaranCompra::AsignarVariante(TLineaAlmacen& linea, const TDesglose& v) {
  const TArticulo& articulo = linea.GetArticulo();
  // For an article handled in boxes the variant holds boxes: 24 units entered with factor 12 were
  // turned into 2, and 2 x 12 gives the line its 24 units back.
  const double factor = articulo.GetMagnitud().GetPorCajas() ? articulo.factor : 1;
  TomarCantidadLinea(linea, v.Cantidad * factor);
  linea.CANT_SERVIDA = linea.CANTIDAD;
  const std::string descripcion = v.GetDescripcionPropiedades();
  if (!descripcion.empty()) linea.CONCEPTO = articulo.GetNombre() + " " + descripcion;
}

// One line per variant entered with a quantity, for the articles whose
// properties take values as they are entered.
void TAlbaranCompra::DesglosarPorVariantes() {
  bool desglosado = false;
  // The size is read on each pass because lines are inserted on the way; the new ones are marked
  // Desglosada and skipped when reached.
  for (size_t i = 0; i < GetLineas().size(); ++i) {
    // Inserting moves the list's pointers, not the lines themselves, so this reference stays
    // valid.
    TLineaAlmacen& l = *GetLineas()[i];
    TArticulo& articulo = l.GetArticulo();
    TConjuntoDesgloses& variantes = articulo.GetDesgloses();
    if (l.Desglosada || variantes.GetNumElementos() == 0 || !articulo.TieneValoresDinamicos()) continue;
    bool primera = true;
    for (int k = 0; k < variantes.GetNumElementos(); ++k) {
      // A line with a single variant is not marked Desglosada and is visited again when another
      // source is served. convertidas_ therefore remembers each converted variant by address:
      // without it, 24 units with factor 12 would become 2 and then be divided again.
      TDesglose& v = *variantes.GetElemento(k);
      if (v.Cantidad == 0) continue;
      // Boxes are entered as units: converted once per variant.
      if (articulo.GetMagnitud().GetPorCajas() && convertidas_.insert(&v).second) v.Cantidad /= articulo.factor;
      // The first variant with a quantity stays on the existing line; each further one gets a line
      // of its own.
      if (primera) {
        primera = false;
        AsignarVariante(l, v);
        v.Seleccionado = true;
        continue;
      }
      auto otra = std::make_unique<TLineaAlmacen>();
      otra->Copiar(l);
      otra->SetEntradaAlmacen(this);
      TConjuntoDesgloses& suyas = otra->GetArticulo().GetDesgloses();
      suyas.LimpiarSeleccion(false);
      // Position k names the same variant in both sets, because the copied article carries its
      // variants in the same order.
      suyas.GetElemento(k)->Seleccionado = true;
      AsignarVariante(*otra, v);
      otra->LineaVinculada = l.LineaVinculada;
      if (l.LineaVinculada) l.LineaVinculada->LineaVinculada = otra.get();
      otra->Desglosada = 1;
      l.Desglosada = 1;
      // The variant now belongs to the new line. Its quantity here is set to 0 so that it is not
      // taken a second time.
      v.Seleccionado = false;
      v.Cantidad = 0;
      // Inserted right after the original, so variants A, B and C end up in the order A, C, B.
      GetLineas().insert(GetLineas().begin() + std::ptrdiff_t(i + 1), std::move(otra));
      desglosado = true;
    }
  }
  // New lines shift the ones behind them, so the positions are numbered again from 0; without a
  // split they stay as they were.
  if (desglosado)
    for (size_t i = 0; i < GetLineas().size(); ++i) GetLineas()[i]->NUM_LIN_ART = int32_t(i);
}

// ---- the documents a note comes from ----

int TAlbaranCompra::ActualizarServidoPedidos(TIBSQL& sql, std::vector<std::unique_ptr<TEntradaAlmacen>>& pedidos) {
  return GuardarServido(sql, pedidos);
}

// The source documents of type `tipo` that this document's lines come from,
// each appended as a new object made by `nuevo` with its key set; rows read.
// A failure is shown after `aviso`: 0.
int TAlbaranCompra::CargarFuentes(TIBSQL& sql, int32_t tipo,
                                  const std::function<std::unique_ptr<TEntradaAlmacen>()>& nuevo,
                                  std::vector<std::unique_ptr<TEntradaAlmacen>>& lista, const char* aviso) {
  try {
    // Each source is created inside the list, which owns it, and handed out by reference to be
    // filled. After a failure the list keeps those already added.
    return CargarReferenciados(sql, tipo, [&]() -> TDocumentoStock& { return *lista.emplace_back(nuevo()); });
  } catch (const Exception& e) {
    // The caller gets 0 both for a failure and for no sources; only the notice tells them apart.
    ShowMessage(aviso + e.Message());
    return 0;
  }
}

int TAlbaranCompra::CargarDocumentosReferenciados(TIBSQL& sql, std::vector<std::unique_ptr<TEntradaAlmacen>>& lista) {
  // Type 9, the orders; the quotations below are type 8. Each passes its own way of making an
  // object, so the list holds documents of the right class.
  return CargarFuentes(
      sql, 9, [] { return std::make_unique<TPedidoCompra>(); }, lista, "Update - Albar\xC3\xA1n de Compra: \n\n");
}

int TAlbaranCompra::CargarPropuestasReferenciadas(TIBSQL& sql, std::vector<std::unique_ptr<TEntradaAlmacen>>& lista) {
  return CargarFuentes(
      sql, 8, [] { return std::make_unique<TPropuestaCompra>(); }, lista, "Propuestas - Cargar: \n\n");
}
