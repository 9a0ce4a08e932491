// The stock line's own database operations on its stored row (LINEASALIDA of
// an outgoing document, LINEAENTRADA of an incoming one, named by the
// document's type, series and number and the line's NUM_LIN): the row itself
// with its variant's values, whether it exists, references between lines,
// discounts, quantities, picture and e-invoice data.
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/propiedad.h"
#include "erp/articles/tasa.h"
#include "erp/documents/documentoalmacen.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "foundation/columnas.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/vistapaths.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/stringlist.h"

namespace {

// The document a line belongs to and its side.
struct Lado {
  const TDocumento* doc;
  bool entrada;
  const char* lineas() const { return entrada ? "LINEAENTRADA" : "LINEASALIDA"; }
  const char* es() const { return entrada ? "E" : "S"; }
};

// A stock line's document: the incoming or outgoing one it is linked to;
// a reference line may name its document only through Documento.
Lado LadoDe(const TLineaAlmacen& l) {
  if (l.GetEntradaAlmacen()) return {l.GetEntradaAlmacen(), true};
  if (l.GetSalidaAlmacen()) return {l.GetSalidaAlmacen(), false};
  if (l.Documento) return {l.Documento.get(), dynamic_cast<const TEntradaAlmacen*>(l.Documento.get()) != nullptr};
  throw Exception("La l\xC3\xADnea de almac\xC3\xA9n no pertenece a ning\xC3\xBAn documento");
}

// " WHERE" part naming the line's row, and its values.
const char* const kFila = "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ ";
void EnlazarClave(TIBCustomSQL& s, const TLineaAlmacen& l, const Lado& lado) {
  BindParams(s, {{"NUMERO_", lado.doc->GetNumero()},
                 {"SERIE_", lado.doc->GetSerie()->GetSerie()},
                 {"TIPO_", lado.doc->GetTipo()},
                 {"NUM_LIN", l.NUM_LIN_ART}});
}

// A reference date without a day is none; a period date needs day 1 or later.
bool SinDia(TDateTime f) { return std::trunc(f.Val) == 0; }
bool AntesDelDia1(TDateTime f) { return std::trunc(f.Val) < 1; }
SqlParam FechaRef(std::string_view nombre, TDateTime f) { return SqlNullIf(SinDia(f), nombre, SqlDate{f}); }
SqlParam FechaPeriodo(std::string_view nombre, TDateTime f) { return SqlNullIf(AntesDelDia1(f), nombre, SqlDate{f}); }

// Whether the line has e-invoice data to store: a text, a reference date with
// a day, an order line number, a flag or a period date from day 1.
bool TieneDatosFACe(const TLineaAlmacen& l) {
  const TDateTime fechas[] = {l.FECHA_CONTRATO_EMI, l.FECHA_OPE_EMI, l.FECHA_CONTRATO_REC, l.FECHA_OPE_REC,
                              l.FECHA_EXPEDIENTE};
  bool datos = !l.INFO_ADICIONAL.empty() || !l.REF_CONTRATO_EMI.empty() || !l.REF_OPE_EMI.empty() ||
               !l.REF_CONTRATO_REC.empty() || !l.REF_OPE_REC.empty() || !l.REF_EXPEDIENTE.empty() ||
               l.num_lin_pedido != 0 || l.indicar_sernum_alb || l.indicar_num_alb || l.indicar_ref_alb ||
               !AntesDelDia1(l.PERIOD_INI) || !AntesDelDia1(l.PERIOD_FIN);
  for (TDateTime f : fechas) datos = datos || !SinDia(f);
  return datos;
}

int Incrementar(TIBSQL& sql, const TLineaAlmacen& l, const char* asignacion, const char* param, double cantidad) {
  const Lado lado = LadoDe(l);
  SetSQL(sql, {lado.entrada ? "UPDATE LINEAENTRADA SET " : "UPDATE LINEASALIDA SET ", asignacion, kFila,
               "AND NUM_LIN=:NUM_LIN"});
  EnlazarClave(sql, l, lado);
  BindParams(sql, {{param, cantidad}});
  return ExecSQL(sql);
}

}  // namespace

bool TLineaAlmacen::Cargar(TIBQuery& query) {
  const Lado lado = LadoDe(*this);
  SetSQL(query, {lado.entrada ? "SELECT * FROM LINEAENTRADA WHERE " : "SELECT * FROM LINEASALIDA WHERE ",
                 "TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ ", "AND NUM_LIN=:NUM_LIN"});
  EnlazarClave(query, *this, lado);
  query.Open();
  const bool hay = !query.Eof();
  query.Close();
  return hay;
}

void TLineaAlmacen::GuardarReferencia(TIBSQL& sql, TLineaAlmacen* linea, TLineaAlmacen* otra) {
  if (!linea || !otra) return;
  const Lado esta = LadoDe(*linea), ref = LadoDe(*otra);
  SetSQL(sql, {esta.entrada ? "INSERT INTO REFERENCIASENTRADA (" : "INSERT INTO REFERENCIASSALIDA (",
               "TIPO_REF, SERIE_REF, NUMERO_REF, NUM_LIN_REF, ", "TIPO_, SERIE_, NUMERO_, NUM_LIN, ", "ES, ES_REF", ")",
               "VALUES(", ":TIPO_REF, :SERIE_REF, :NUMERO_REF, :NUM_LIN_REF, ", ":TIPO_, :SERIE_, :NUMERO_, :NUM_LIN, ",
               ":ES, :ES_REF", ")"});
  BindParams(sql, {{"TIPO_REF", ref.doc->GetTipo()},
                   {"SERIE_REF", ref.doc->GetSerie()->GetSerie()},
                   {"NUMERO_REF", ref.doc->GetNumero()},
                   {"NUM_LIN_REF", otra->NUM_LIN_ART},
                   {"TIPO_", esta.doc->GetTipo()},
                   {"SERIE_", esta.doc->GetSerie()->GetSerie()},
                   {"NUMERO_", esta.doc->GetNumero()},
                   {"NUM_LIN", linea->NUM_LIN_ART},
                   {"ES", esta.es()},
                   {"ES_REF", ref.es()}});
  ExecSQL(sql);
}

void TLineaAlmacen::ActualizarReferencias(TIBSQL& sql) {
  if (referencias_.empty()) return;
  const Lado lado = LadoDe(*this);
  SetSQL(sql, {lado.entrada ? "DELETE FROM REFERENCIASENTRADA " : "DELETE FROM REFERENCIASSALIDA ",
               "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN=:NUM_LIN"});
  EnlazarClave(sql, *this, lado);
  ExecSQL(sql);
  for (const auto& ref : referencias_) {
    LineaVinculada = ref.get();
    GuardarReferencia(sql, this, ref.get());
  }
}

// Kept as the suite has always had it: any failure reads as "no row" and
// leaves the values already set.
int TLineaAlmacen::CargarDescuentos(TIBQuery& query) {
  try {
    const Lado lado = LadoDe(*this);
    SetSQL(query, {"SELECT DTO,DTO2,DTO3,DTO4, ", "IMPDTO,IMPDTO2,IMPDTO3,IMPDTO4,IMPORTEDTO, ", "IMPORTETOTAL ",
                   lado.entrada ? "FROM LINEAENTRADA " : "FROM LINEASALIDA ",
                   "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ ", "AND TIPO_=:TIPO_ AND NUM_LIN=:NUM_LIN"});
    EnlazarClave(query, *this, lado);
    query.Open();
    int filas = 0;
    if (!query.Eof()) {
      filas = 1;
      auto v = [&](const char* c) { return query.FieldByName(c).AsFloat(); };
      DTO = v("DTO"), IMPDTO = v("IMPDTO");
      DTO2 = v("DTO2"), IMPDTO2 = v("IMPDTO2");
      DTO3 = v("DTO3"), IMPDTO3 = v("IMPDTO3");
      DTO4 = v("DTO4"), IMPDTO4 = v("IMPDTO4");
      CUANTIADTO = v("IMPORTEDTO");
      IMPORTETOTAL = v("IMPORTETOTAL");
    }
    query.Close();
    return filas;
  } catch (...) {
    return 0;
  }
}

// The stored state follows the stored quantity: 1 once it reaches the
// line's, 2 while some of it is done, 0 for none.
int TLineaAlmacen::IncrementarCantServida(TIBSQL& sql, double cantidad) {
  return Incrementar(sql, *this,
                     "CANT_SERVIDA=CANT_SERVIDA+:CANT_SERVIDA, SERVIDO=IIF(CANT_SERVIDA+:CANT_SERVIDA>=CANTIDAD, 1, "
                     "IIF(CANT_SERVIDA+:CANT_SERVIDA>0, 2, 0))",
                     "CANT_SERVIDA", cantidad);
}

int TLineaAlmacen::IncrementarCantPedida(TIBSQL& sql, double cantidad) {
  return Incrementar(sql, *this,
                     "CANT_PEDIDA=CANT_PEDIDA+:CANT_PEDIDA, PEDIDO=IIF(CANT_PEDIDA+:CANT_PEDIDA>=CANTIDAD, 1, "
                     "IIF(CANT_PEDIDA+:CANT_PEDIDA>0, 2, 0))",
                     "CANT_PEDIDA", cantidad);
}

void TLineaAlmacen::Servir(TLineaAlmacen& copia, double cantidad, TIBSQL& sql) {
  copia.CANT_SERVIDA = cantidad;
  CANT_SERVIDA += cantidad;
  SERVIDO = EstadoDeCantidad(CANT_SERVIDA, CANTIDAD);
  IncrementarCantServida(sql, cantidad);
}

void TLineaAlmacen::Pedir(TLineaAlmacen& copia, double cantidad, TIBSQL& sql) {
  copia.CANT_PEDIDA = cantidad;
  CANT_PEDIDA += cantidad;
  PEDIDO = EstadoDeCantidad(CANT_PEDIDA, CANTIDAD);
  IncrementarCantPedida(sql, cantidad);
}

int TLineaAlmacen::ActualizarCompra(TIBSQL& sql, double cantidad) {
  const Lado lado = LadoDe(*this);
  if (lado.entrada) return 0;
  CANT_COMPRADA = cantidad;
  SetSQL(sql, {"UPDATE LINEASALIDA SET ", "CANT_COMPRADA=:CANT_COMPRADA, COMPRADO=:COMPRADO", kFila,
               "AND NUM_LIN=:NUM_LIN"});
  EnlazarClave(sql, *this, lado);
  BindParams(sql, {{"CANT_COMPRADA", cantidad}, {"COMPRADO", COMPRADO}});
  return ExecSQL(sql);
}

int TLineaAlmacen::CargarImagen(TIBQuery& query) {
  const Lado lado = LadoDe(*this);
  SetSQL(query, {lado.entrada ? "SELECT LSIMG FROM LINEAENTRADA L" : "SELECT LSIMG FROM LINEASALIDA L",
                 "WHERE L.NUMERO_=:NUMERO_ AND L.SERIE_=:SERIE_ ", "AND L.TIPO_=:TIPO_ AND L.NUM_LIN=:NUM_LIN"});
  EnlazarClave(query, *this, lado);
  query.Open();
  const int filas = query.Eof() ? 0 : 1;
  if (filas && !query.FieldByName("LSIMG").IsNull()) {
    std::istringstream datos(query.FieldByName("LSIMG").AsBytes());
    if (std::unique_ptr<TPicture> imagen = CargarImagenDeStream(datos)) GetImagen() = *imagen;
  }
  query.Close();
  return filas;
}

int TLineaAlmacen::GuardarDatosFACe(TIBSQL& sql) {
  const Lado lado = LadoDe(*this);
  if (lado.entrada) return 0;
  SetSQL(sql, {"DELETE FROM FACE_AMP_LIN_FAC WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND "
               "NUM_LIN=:NUM_LIN"});
  EnlazarClave(sql, *this, lado);
  ExecSQL(sql);
  if (!TieneDatosFACe(*this)) return 0;

  SetSQL(sql, {"INSERT INTO FACE_AMP_LIN_FAC (TIPO_, SERIE_, NUMERO_, NUM_LIN, ",
               "REF_CONTRATO_EMI, FECHA_CONTRATO_EMI, REF_OPE_EMI, FECHA_OPE_EMI, ",
               "REF_CONTRATO_REC, FECHA_CONTRATO_REC, REF_OPE_REC, FECHA_OPE_REC, ",
               "REF_EXPEDIENTE, FECHA_EXPEDIENTE, INFO_ADICIONAL, num_lin_pedido, indicar_sernum_alb, "
               "indicar_num_alb, indicar_ref_alb, PERIOD_INI, PERIOD_FIN)",
               "VALUES (:TIPO_, :SERIE_, :NUMERO_, :NUM_LIN, ",
               ":REF_CONTRATO_EMI, :FECHA_CONTRATO_EMI, :REF_OPE_EMI, :FECHA_OPE_EMI, ",
               ":REF_CONTRATO_REC, :FECHA_CONTRATO_REC, :REF_OPE_REC, :FECHA_OPE_REC, ",
               ":REF_EXPEDIENTE, :FECHA_EXPEDIENTE, :INFO_ADICIONAL, :num_lin_pedido, :indicar_sernum_alb, "
               ":indicar_num_alb, :indicar_ref_alb, :PERIOD_INI, :PERIOD_FIN)"});
  EnlazarClave(sql, *this, lado);
  auto texto = [](std::string_view nombre, const std::string& v) { return SqlNullIf(v.empty(), nombre, v); };
  auto indicar = [](std::string_view nombre, uint8_t v) { return SqlNullIf(!v, nombre, "S"); };
  BindParams(sql,
             {texto("REF_CONTRATO_EMI", REF_CONTRATO_EMI), FechaRef("FECHA_CONTRATO_EMI", FECHA_CONTRATO_EMI),
              texto("REF_OPE_EMI", REF_OPE_EMI), FechaRef("FECHA_OPE_EMI", FECHA_OPE_EMI),
              texto("REF_CONTRATO_REC", REF_CONTRATO_REC), FechaRef("FECHA_CONTRATO_REC", FECHA_CONTRATO_REC),
              texto("REF_OPE_REC", REF_OPE_REC), FechaRef("FECHA_OPE_REC", FECHA_OPE_REC),
              texto("REF_EXPEDIENTE", REF_EXPEDIENTE), FechaRef("FECHA_EXPEDIENTE", FECHA_EXPEDIENTE),
              texto("INFO_ADICIONAL", INFO_ADICIONAL), SqlNullIf(num_lin_pedido == 0, "num_lin_pedido", num_lin_pedido),
              indicar("indicar_sernum_alb", indicar_sernum_alb), indicar("indicar_num_alb", indicar_num_alb),
              indicar("indicar_ref_alb", indicar_ref_alb), FechaPeriodo("PERIOD_INI", PERIOD_INI),
              FechaPeriodo("PERIOD_FIN", PERIOD_FIN)});
  return ExecSQL(sql);
}

// ---------------------------------------------------------------- the line's row

namespace {

using ColumnaLinea = TColumnas<TLineaAlmacen>::Columna;

// The columns of a line's row in the table's order: what the loaders read
// (kLeer), the line writes (kGrabar) and Copiar copies (kCopiar: every
// member; the outgoing side's list holds them all). Entries without a member are bound
// by EnlazarAMano; the quantity and the ordered state are read by each
// loader by its document's rules. An incoming line adds its purchase VAT
// code and factor; an outgoing one its redeemed points and the e-invoice data
// its loader reads from the joined FACE_AMP_LIN_FAC row (written by
// GuardarDatosFACe).
std::vector<ColumnaLinea> ColumnasFila(bool entrada) {
  using namespace columnas;
  using L = TLineaAlmacen;
  constexpr unsigned V = kLeer | kGrabar | kCopiar;
  std::vector<ColumnaLinea> c{
      {"TIPO_", {}, kGrabar | kClave},
      {"SERIE_", {}, kGrabar | kClave},
      {"NUMERO_", {}, kGrabar | kClave},
      {"NUM_LIN", &L::NUM_LIN_ART, V | kClave},
      {"ARTICULO_", {}, kGrabar},
      {"CONCEPTO", &L::CONCEPTO, V},
      {"ALMACEN_", {}, kGrabar},
      {"CANTIDAD", &L::CANTIDAD, kGrabar | kCopiar},
      {"CANT_SERVIDA", &L::CANT_SERVIDA, V},
      {"CANT_PEDIDA", &L::CANT_PEDIDA, V},
      {"CANT_COMPRADA", &L::CANT_COMPRADA, V},
      {"PRECIO", &L::PRECIO, V},
      {"PRECIOCOSTE", {}, kGrabar},
      {"DTO", &L::DTO, V},
      {"IMPDTO", &L::IMPDTO, V},
      {"DTO2", &L::DTO2, V},
      {"IMPDTO2", &L::IMPDTO2, V},
      {"DTO3", &L::DTO3, V},
      {"IMPDTO3", &L::IMPDTO3, V},
      {"DTO4", &L::DTO4, V},
      {"IMPDTO4", &L::IMPDTO4, V},
      {"IMPORTEDTO", &L::CUANTIADTO, V},
      {"PORCOMI", &L::PORCOMISION, V},
      {"PORRETENCION", &L::PORRETENCION, V},
      {"IMPRETENCION", &L::IMPRETENCION, V},
      {"BASE", &L::BASE, V},
      {"IVA", &L::IVA, V},
      {"IMPORTEIVA", &L::CUANTIAIVA, V},
      {"RECARGO", &L::PorRecargo, V},
      {"IMPORTERECARGO", &L::RECARGO, V},
      {"IMPORTETOTAL", &L::IMPORTETOTAL, V},
      {"HORA", &L::HORA, V | kHora | kNulo},
      {"SERVIDO", &L::SERVIDO, V},
      {"PEDIDO", &L::PEDIDO, kGrabar | kCopiar},
      {"COMPRADO", &L::COMPRADO, V},
      {"COMENTARIO", &L::COMENTARIO, V},
      {"IMPORTETASAS", &L::IMPORTETASAS, V},
      {"IVA_TASAS", &L::IVA_TASAS, V},
      {"IMPIVA_TASAS", &L::IMPIVA_TASAS, V},
      {"RECARGO_TASAS", &L::RECARGO_TASAS, V},
      {"IMPRECARGO_TASAS", &L::IMPRECARGO_TASAS, V},
      {"TASA_", {}, kGrabar},
      {"DESCRIPCION_TASA", &L::descripcion_tasa, V},
      {"PORCENTAJE_TASA", &L::porcentaje_tasa, V},
      {"IMPORTE_TASA", &L::importe_tasa, V},
      {"CAJAS", &L::CAJAS, V},
      {"BULTOSLIN", &L::BULTOSLIN, V},
      {"TEXTO_AMP", {}, kGrabar},
      {"TARIFA", &L::tarifa, V},
      {"RETO_TIPOPER", &L::RETO_TIPOPER, V},
  };
  if (entrada) {
    c.push_back({"IVA_", {}, kGrabar});
    c.push_back({"FACTORC", {}, kGrabar});
    return c;
  }
  constexpr unsigned F = kLeer | kUnida | kCopiar;
  c.insert(c.end(), {{"TFIDE_PUNTOS_CANJEADOS", &L::TFIDE_PUNTOS_CANJEADOS, V},
                     {"INFO_ADICIONAL", &L::INFO_ADICIONAL, F},
                     {"REF_CONTRATO_EMI", &L::REF_CONTRATO_EMI, F},
                     {"REF_OPE_EMI", &L::REF_OPE_EMI, F},
                     {"REF_CONTRATO_REC", &L::REF_CONTRATO_REC, F},
                     {"REF_OPE_REC", &L::REF_OPE_REC, F},
                     {"REF_EXPEDIENTE", &L::REF_EXPEDIENTE, F},
                     {"FECHA_CONTRATO_EMI", &L::FECHA_CONTRATO_EMI, F},
                     {"FECHA_OPE_EMI", &L::FECHA_OPE_EMI, F},
                     {"FECHA_CONTRATO_REC", &L::FECHA_CONTRATO_REC, F},
                     {"FECHA_OPE_REC", &L::FECHA_OPE_REC, F},
                     {"FECHA_EXPEDIENTE", &L::FECHA_EXPEDIENTE, F},
                     {"NUM_LIN_PEDIDO", &L::num_lin_pedido, F},
                     {"PERIOD_INI", &L::PERIOD_INI, F},
                     {"PERIOD_FIN", &L::PERIOD_FIN, F}});
  return c;
}

// The statements of one side's line rows, built once.
struct TextosFila {
  explicit TextosFila(bool entrada) {
    const TLadoAlmacen& t = entrada ? kLadoEntrada : kLadoSalida;
    const std::string donde = " WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN=:NUM_LIN";
    const TColumnas<TLineaAlmacen>& columnas = TLineaAlmacen::Columnas(entrada);
    alta = columnas.TextoAlta(t.lineas);
    cambio = columnas.TextoCambio(t.lineas);
    borrarValores = std::string("DELETE FROM ") + t.valoresProp + donde;
    valor = std::string("INSERT INTO ") + t.valoresProp +
            " (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, PROPIEDAD_, VALOR_, VALOR_LIN, DESGLOSE_) VALUES (:TIPO_, "
            ":SERIE_, :NUMERO_, :NUM_LIN, :ARTICULO_, :PROPIEDAD_, :VALOR_, :VALOR_LIN, :DESGLOSE_)";
    imagen = std::string("UPDATE ") + t.lineas + " SET LSIMG=:LSIMG" + donde;
  }
  std::string alta, cambio, borrarValores, valor, imagen;
};

const TextosFila& Textos(bool entrada) {
  static const TextosFila salida(false), entradaTextos(true);
  return entrada ? entradaTextos : salida;
}

// The extended text as one value, its lines joined by line feeds.
std::string TextoAmpliado(const TStringList& lineas) {
  std::string texto;
  for (int i = 0; i < lineas.Count(); ++i) texto += (i ? "\n" : "") + lineas[i];
  return texto;
}

// The row's values that no member holds: the key, the article's code and
// cost, the warehouse, the fee, the extended text; an incoming line's
// purchase VAT code and the purchase factor its stock moves by.
void EnlazarAMano(TIBSQL& sql, const TLineaAlmacen& l, const Lado& lado) {
  const TArticulo& a = l.GetArticulo();
  const std::string& almacen = l.GetAlmacen().GetCodigo();
  const std::string texto = TextoAmpliado(l.GetTextoAmpliado());
  BindParams(sql, {{"TIPO_", lado.doc->GetTipo()},
                   {"SERIE_", lado.doc->GetSerie()->GetSerie()},
                   {"NUMERO_", lado.doc->GetNumero()},
                   SqlNullIf(a.GetCodigo().empty(), "ARTICULO_", a.GetCodigo()),
                   SqlNullIf(almacen.empty(), "ALMACEN_", almacen),
                   {"PRECIOCOSTE", a.preciocoste},
                   SqlNullIf(!l.GetTasa(), "TASA_", l.GetTasa() ? l.GetTasa()->Codigo : 0),
                   SqlNullIf(texto.empty(), "TEXTO_AMP", texto)});
  if (!lado.entrada) return;
  const TDesglose* variante = a.GetDesgloses().GetSeleccionado();
  const int32_t iva = a.GetIvaCompra().GetCodigo();
  BindParams(sql, {SqlNullIf(iva == 0, "IVA_", iva), {"FACTORC", variante ? variante->FactorCompra : a.factorcompra}});
}

// The column a document's loader takes the quantity from when it is set (an
// order's ordered quantity, a delivery note's served one) follows the
// quantity, so that the line reads back as it is.
void SeguirCantidad(TLineaAlmacen& l, int32_t tipo) {
  double* cantidad = tipo == 9 ? &l.CANT_PEDIDA : tipo == 10 ? &l.CANT_SERVIDA : nullptr;
  if (cantidad && *cantidad > 0) *cantidad = l.CANTIDAD;
}

// The property values of the selected variant (stored first when new), one
// row each; `borrar` first deletes those the row had.
void GuardarValores(TIBSQL& sql, const TLineaAlmacen& l, const Lado& lado, bool borrar) {
  const TextosFila& textos = Textos(lado.entrada);
  if (borrar) {
    SetSQL(sql, {textos.borrarValores});
    EnlazarClave(sql, l, lado);
    ExecSQL(sql);
  }
  TDesglose* variante = l.GetArticulo().GetDesgloses().GetSeleccionado();
  if (!variante) return;
  if (variante->GetNuevo()) variante->Insertar(sql);
  const int32_t desglose = variante->SinValoresVariables() ? variante->Desglose : 0;
  for (const TValorPropiedad& v : variante->Valores) {
    SetSQL(sql, {textos.valor});
    EnlazarClave(sql, l, lado);
    BindParams(sql, {{"ARTICULO_", l.GetArticulo().GetCodigo()},
                     {"PROPIEDAD_", v.CodigoPropiedad()},
                     {"VALOR_", v.Valor},
                     {"VALOR_LIN", v.Descripcion},
                     {"DESGLOSE_", desglose}});
    ExecSQL(sql);
  }
}

// Writes the row (alta: a new one), then what hangs on it: the variant's
// values, an outgoing line's e-invoice data (a new row without any has none
// to clear) and the picture when the line has one (a picture not loaded stays
// as stored). The rows of the row's statement; an update that finds no row
// writes nothing else.
int GrabarFila(TIBSQL& sql, TLineaAlmacen& l, bool alta) {
  const Lado lado = LadoDe(l);
  SeguirCantidad(l, lado.doc->GetTipo());
  const TextosFila& textos = Textos(lado.entrada);
  SetSQL(sql, {alta ? textos.alta : textos.cambio});
  TLineaAlmacen::Columnas(lado.entrada).Enlazar(sql, l, alta);
  EnlazarAMano(sql, l, lado);
  const int filas = ExecSQL(sql);
  if (filas == 0) return 0;
  GuardarValores(sql, l, lado, !alta);
  if (!lado.entrada && (!alta || TieneDatosFACe(l))) l.GuardarDatosFACe(sql);
  if (!l.GetImagen().Empty()) {
    SetSQL(sql, {textos.imagen});
    EnlazarClave(sql, l, lado);
    sql.ParamByName("LSIMG").SetBlob(l.GetImagen().Bytes());
    ExecSQL(sql);
  }
  return filas;
}

}  // namespace

const TColumnas<TLineaAlmacen>& TLineaAlmacen::Columnas(bool entrada) {
  static const TColumnas<TLineaAlmacen> salida(ColumnasFila(false)), entradaColumnas(ColumnasFila(true));
  return entrada ? entradaColumnas : salida;
}

void TLineaAlmacen::InsertarLinea(TIBSQL& sql) { GrabarFila(sql, *this, true); }

int TLineaAlmacen::ActualizarLinea(TIBSQL& sql) { return GrabarFila(sql, *this, false); }
