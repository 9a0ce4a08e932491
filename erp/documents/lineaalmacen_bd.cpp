// The stock line's own database operations on its stored row (LINEASALIDA of
// an outgoing document, LINEAENTRADA of an incoming one, named by the
// document's type, series and number and the line's NUM_LIN): whether it
// exists, references between lines, discounts, quantities, picture and
// e-invoice data.
#include <cmath>
#include <sstream>
#include <string>

#include "erp/documents/entradaalmacen.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "foundation/serie.h"
#include "foundation/vistapaths.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/picture.h"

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
void BindFila(TIBCustomSQL& s, const TLineaAlmacen& l, const Lado& lado) {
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

int Incrementar(TIBSQL& sql, const TLineaAlmacen& l, const char* asignacion, const char* param, double cantidad) {
  const Lado lado = LadoDe(l);
  SetSQL(sql, {lado.entrada ? "UPDATE LINEAENTRADA SET " : "UPDATE LINEASALIDA SET ", asignacion, kFila,
               "AND NUM_LIN=:NUM_LIN"});
  BindFila(sql, l, lado);
  BindParams(sql, {{param, cantidad}});
  return ExecSQL(sql);
}

}  // namespace

bool TLineaAlmacen::Cargar(TIBQuery& query) {
  const Lado lado = LadoDe(*this);
  SetSQL(query, {lado.entrada ? "SELECT * FROM LINEAENTRADA WHERE " : "SELECT * FROM LINEASALIDA WHERE ",
                 "TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ ", "AND NUM_LIN=:NUM_LIN"});
  BindFila(query, *this, lado);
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
  BindFila(sql, *this, lado);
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
                   lado.entrada ? "FROM LINEAENTRADA " : "FROM LINEASALIDA ", "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ ",
                   "AND TIPO_=:TIPO_ AND NUM_LIN=:NUM_LIN"});
    BindFila(query, *this, lado);
    query.Open();
    int filas = 0;
    if (!query.Eof()) {
      filas = 1;
      auto v = [&](const char* c) { return query.FieldByName(c).AsFloat(); };
      SetDto(v("DTO"));
      SetImpDto(v("IMPDTO"));
      SetDto2(v("DTO2"));
      SetImpDto2(v("IMPDTO2"));
      SetDto3(v("DTO3"));
      SetImpDto3(v("IMPDTO3"));
      SetDto4(v("DTO4"));
      SetImpDto4(v("IMPDTO4"));
      SetCuantiaDto(v("IMPORTEDTO"));
      SetImporteTotal(v("IMPORTETOTAL"));
    }
    query.Close();
    return filas;
  } catch (...) {
    return 0;
  }
}

int TLineaAlmacen::IncrementarCantServida(TIBSQL& sql, double cantidad) {
  return Incrementar(sql, *this, "CANT_SERVIDA=CANT_SERVIDA+:CANT_SERVIDA", "CANT_SERVIDA", cantidad);
}

int TLineaAlmacen::IncrementarCantPedida(TIBSQL& sql, double cantidad) {
  return Incrementar(sql, *this, "CANT_PEDIDA=CANT_PEDIDA+:CANT_PEDIDA", "CANT_PEDIDA", cantidad);
}

int TLineaAlmacen::ActualizarCompra(TIBSQL& sql, double cantidad) {
  const Lado lado = LadoDe(*this);
  if (lado.entrada) return 0;
  CANT_COMPRADA = cantidad;
  SetSQL(sql, {"UPDATE LINEASALIDA SET ", "CANT_COMPRADA=:CANT_COMPRADA, COMPRADO=:COMPRADO", kFila,
               "AND NUM_LIN=:NUM_LIN"});
  BindFila(sql, *this, lado);
  BindParams(sql, {{"CANT_COMPRADA", cantidad}, {"COMPRADO", COMPRADO}});
  return ExecSQL(sql);
}

int TLineaAlmacen::CargarImagen(TIBQuery& query) {
  const Lado lado = LadoDe(*this);
  SetSQL(query, {lado.entrada ? "SELECT LSIMG FROM LINEAENTRADA L" : "SELECT LSIMG FROM LINEASALIDA L",
                 "WHERE L.NUMERO_=:NUMERO_ AND L.SERIE_=:SERIE_ ", "AND L.TIPO_=:TIPO_ AND L.NUM_LIN=:NUM_LIN"});
  BindFila(query, *this, lado);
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
  BindFila(sql, *this, lado);
  ExecSQL(sql);

  const TDateTime fechas[] = {FECHA_CONTRATO_EMI, FECHA_OPE_EMI, FECHA_CONTRATO_REC, FECHA_OPE_REC, FECHA_EXPEDIENTE};
  bool datos = !INFO_ADICIONAL.empty() || !REF_CONTRATO_EMI.empty() || !REF_OPE_EMI.empty() ||
               !REF_CONTRATO_REC.empty() || !REF_OPE_REC.empty() || !REF_EXPEDIENTE.empty() ||
               num_lin_pedido != 0 || indicar_sernum_alb || indicar_num_alb || indicar_ref_alb ||
               !AntesDelDia1(PERIOD_INI) || !AntesDelDia1(PERIOD_FIN);
  for (TDateTime f : fechas) datos = datos || !SinDia(f);
  if (!datos) return 0;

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
  BindFila(sql, *this, lado);
  auto texto = [](std::string_view nombre, const std::string& v) { return SqlNullIf(v.empty(), nombre, v); };
  auto indicar = [](std::string_view nombre, uint8_t v) { return SqlNullIf(!v, nombre, "S"); };
  BindParams(sql, {texto("REF_CONTRATO_EMI", REF_CONTRATO_EMI), FechaRef("FECHA_CONTRATO_EMI", FECHA_CONTRATO_EMI),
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
