/*
 * Writes what the three kinds of promotion have in common and turns down a promotion that clashes
 * with another. Insertar and Actualizar go through GrabarOferta, which runs the conflict check,
 * then the OFERTA statement; the time ranges follow. Neither of them touches OFERTADETALLE: the
 * coverage rows change only through EliminarDetalle and InsertarDetalle. The conflict check takes
 * this promotion's coverage from the lists in memory and the others' from their stored rows, so
 * the lists must be filled before saving.
 */
#include "erp/articles/oferta.h"

#include <string_view>

#include "foundation/codigolibre.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

constexpr int32_t kUltimaOferta = 9999;

// Another promotion of its own kind that names `columna`'s element in a
// period that starts before this one's start and ends after it, or starts
// within this one's start and end.
std::string SelectConflicto(std::string_view tabla, std::string_view columna, std::string_view parametro) {
  // The two bounds differ. For a promotion from day 10 to day 20, one from 5 to 10 does not match,
  // because FECHAFIN must be greater than INICIO, while 5 to 11, 10 to 12 and 20 to 25 all match.
  // The join takes the kind along with the code, so coverage rows stored under another kind are
  // not considered.
  return "SELECT O.OFERTA_ FROM " + std::string(tabla) +
         " O JOIN OFERTADETALLE D ON D.OFERTA_=O.OFERTA_ AND D.TIPO_=O.TIPO_ "
         "WHERE O.OFERTA_<>:OFERTA_ AND ((O.FECHAINI<:INICIO AND O.FECHAFIN>:INICIO) OR (O.FECHAINI>=:INICIO AND "
         "O.FECHAINI<=:FIN)) AND D." +
         std::string(columna) + "=:" + std::string(parametro);
}

}  // namespace

// One call to Now() fills both dates, so a new promotion starts and ends at exactly the same
// instant until its validity is set.
TOferta::TOferta() : TObjetoGestion({"OFERTA", "OFERTA_", "Oferta", "OFERTA"}) { Inicio = Fin = Now(); }

TOferta::~TOferta() = default;

// Tipo is not reset, so an emptied object keeps its kind and TextoTipo still gives the same text.
void TOferta::Limpiar() {
  CodigoPromocion.clear();
  AcumulaPorArticulo = true;
  TextoMailing.clear();
  Enviada = false;
  for (bool& d : DiasSemana) d = true;
  LimpiarSubfamilias();
  LimpiarArticulos();
  LimpiarMarcas();
  LimpiarHorarios();
  Codigo = 0;
  Inicio = Fin = Now();
  MarcarLimpio();
}

// The kinds share the key of OFERTA, so a code free in one kind's table may be taken in another;
// the UNION looks at them together. With 1 and 2 in OFERTA_XY and 3 in OFERTA_DTO, the first free
// code is 4.
Variant TOferta::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(PrimerCodigoLibre(query,
                                   {"SELECT OFERTA_XY.oferta_ FROM OFERTA_XY", "UNION", "SELECT OFERTA_VOL.oferta_",
                                    "FROM OFERTA_VOL", "UNION", "SELECT OFERTA_DTO.oferta_", "FROM OFERTA_DTO"},
                                   {}, kUltimaOferta));
}

bool TOferta::ComprobarConflictos(TIBQuery& query) {
  // Pairs each list with its OFERTADETALLE column and the parameter that carries the element's
  // code. The lists are held by reference, so nothing is copied.
  struct Cubierto {
    const std::vector<TElementoOferta>& lista;
    const char* columna;
    const char* parametro;
  } cubiertos[] = {
      {Articulos, "ARTICULO", "ARTICULO_"}, {Marcas, "MARCA_", "MARCA_"}, {SubFamilias, "SUBFAMILIA", "SUBFAMILIA"}};
  for (const Cubierto& c : cubiertos) {
    // An empty list asks nothing, so a promotion that names no element gives no conflict here.
    if (c.lista.empty()) continue;
    // The text depends only on the column, so it is built once per list and run again for each
    // element with another code bound.
    const std::string sql = SelectConflicto("OFERTA_DTO", c.columna, c.parametro) + " UNION " +
                            SelectConflicto("OFERTA_VOL", c.columna, c.parametro) + " UNION " +
                            SelectConflicto("OFERTA_XY", c.columna, c.parametro);
    for (const TElementoOferta& e : c.lista) {
      OpenSQL(query, {sql},
              {{"OFERTA_", Codigo}, {"INICIO", SqlDate{Inicio}}, {"FIN", SqlDate{Fin}}, {c.parametro, e.Codigo}});
      // One row is enough to know the answer; which promotion clashes is not kept.
      const bool conflicto = !query.Eof();
      query.Close();
      if (conflicto) return true;
    }
  }
  return false;
}

namespace {

// The query runs in the statement's own transaction, so the check also sees what that transaction
// has written and not yet committed.
void RechazarConflicto(TOferta& oferta, TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  if (oferta.ComprobarConflictos(query))
    throw Exception("ESTA OFERTA ENTRA EN CONFLICTO CON ALGUNA OTRA.\n"
                    "REVISE CONFIGURACI\xC3\x93N DE ART\xC3\x8D"
                    "CULOS, MARCAS, SUBFAMILIAS Y VALIDEZ!");
}

// The OFERTA row's insert or update (`texto`), refused on a conflict before
// anything is written; the rows written.
int GrabarOferta(TOferta& o, TIBSQL& sql, SqlLines texto) {
  RechazarConflicto(o, sql);
  SetSQL(sql, texto);
  // Insert and update name the same six parameters, which lets one list serve both. An empty
  // promotion code is stored as NULL.
  BindParams(sql, {{"OFERTA_", o.Codigo},
                   {"TIPO_", o.Tipo},
                   SqlNullIf(o.CodigoPromocion.empty(), "CODIGO_PROMOCION", o.CodigoPromocion),
                   {"ACUMULA_POR_ART", YesNo(o.AcumulaPorArticulo)},
                   {"TEXTO_MAILING", o.TextoMailing},
                   {"ENVIADA", YesNo(o.Enviada)}});
  return ExecSQL(sql);
}

// The promotion's rows the delete `texto` names by its code (bound as
// `parametro`); the promotion then counts as stored. The rows deleted.
int BorrarDeLaOferta(TOferta& o, TIBSQL& sql, std::string_view texto, std::string_view parametro) {
  const int filas = ExecSQL(sql, {texto}, {{parametro, o.Codigo}});
  o.MarcarGuardado();
  return filas;
}

}  // namespace

int TOferta::Insertar(TIBSQL& sql) {
  const int filas =
      GrabarOferta(*this, sql,
                   {"INSERT INTO OFERTA (OFERTA_, TIPO_, CODIGO_PROMOCION, ACUMULA_POR_ART, TEXTO_MAILING, "
                    "ENVIADA) ",
                    "VALUES (:OFERTA_, :TIPO_, :CODIGO_PROMOCION, :ACUMULA_POR_ART, :TEXTO_MAILING, "
                    ":ENVIADA)"});
  InsertarHorarios(sql);
  return filas;
}

int TOferta::Actualizar(TIBSQL& sql) {
  const int filas = GrabarOferta(*this, sql,
                                 {"UPDATE OFERTA SET TIPO_=:TIPO_, CODIGO_PROMOCION=:CODIGO_PROMOCION, "
                                  "ACUMULA_POR_ART=:ACUMULA_POR_ART, ",
                                  "TEXTO_MAILING=:TEXTO_MAILING, ENVIADA=:ENVIADA WHERE OFERTA_=:OFERTA_"});
  // The ranges are deleted and written again from memory, so Horarios must hold the full set: with
  // an empty list the update leaves the promotion without any stored range.
  EliminarHorarios(sql);
  InsertarHorarios(sql);
  return filas;
}

int TOferta::Eliminar(TIBSQL& sql) {
  return BorrarDeLaOferta(*this, sql, "DELETE FROM OFERTA WHERE oferta_ = :oferta_", "oferta_");
}

int TOferta::EliminarDetalle(TIBSQL& sql) {
  return BorrarDeLaOferta(*this, sql, "DELETE FROM OFERTADETALLE WHERE OFERTA_ = :OFERTA_", "OFERTA_");
}

// Any kind other than 1 or 2 gives "VOL", including the initial 0.
const char* TOferta::TextoTipo() const { return Tipo == 1 ? "DTO" : Tipo == 2 ? "XY" : "VOL"; }

void TOferta::InsertarDetalle(TIBSQL& sql) {
  const std::string tipo = TextoTipo();
  // A promotion that covers nothing still gets one row, with the three element columns NULL. An
  // equality test never matches NULL, so SelectConflicto does not find that row.
  if (SubFamilias.empty() && Marcas.empty() && Articulos.empty()) {
    ExecSQL(sql,
            {"INSERT INTO OFERTADETALLE (OFERTA_, TIPO, SUBFAMILIA, ARTICULO, MARCA_, TIPO_) VALUES (:OFERTA_, :TIPO, "
             "NULL, NULL, NULL, :TIPO_)"},
            {{"OFERTA_", Codigo}, {"TIPO", tipo}, {"TIPO_", Tipo}});
    return;
  }
  // Which column each list names; the other two stay NULL.
  const struct {
    const std::vector<TElementoOferta>& lista;
    const char* columna;
  } cubiertos[] = {{SubFamilias, "SUBFAMILIA"}, {Marcas, "MARCA_"}, {Articulos, "ARTICULO"}};
  // The column name changes with the list while the parameter is called ELEMENTO throughout, so
  // one set of bindings serves the three lists.
  for (const auto& c : cubiertos)
    for (const TElementoOferta& e : c.lista)
      ExecSQL(sql,
              {"INSERT INTO OFERTADETALLE (OFERTA_, TIPO, " + std::string(c.columna) +
               ", TIPO_, APLICADTO, INCOFER) VALUES (:OFERTA_, :TIPO, :ELEMENTO, :TIPO_, :APLICADTO, :INCOFER)"},
              {{"OFERTA_", Codigo},
               {"TIPO", tipo},
               {"ELEMENTO", e.Codigo},
               {"TIPO_", Tipo},
               {"APLICADTO", int32_t(e.AplicaDto ? 1 : 0)},
               {"INCOFER", e.IncOferta}});
}

// Touches the ENVIADA column alone, without the conflict check or the rewriting of the ranges that
// Actualizar brings.
int TOferta::GuardarEnviada(TIBSQL& sql, bool enviada) {
  return ExecSQL(sql, {"UPDATE OFERTA SET ENVIADA=:ENVIADA", "WHERE OFERTA_=:OFERTA_"},
                 {{"OFERTA_", Codigo}, {"ENVIADA", YesNo(enviada)}});
}

void TOferta::InsertarHorarios(TIBSQL& sql) {
  for (const auto& [desde, hasta] : Horarios)
    ExecSQL(sql, {"INSERT INTO OFERTAHORARIO (OFERTA_, DESDE, HASTA) VALUES (:OFERTA_, :DESDE, :HASTA)"},
            {{"OFERTA_", Codigo}, {"DESDE", SqlTimeStamp{desde}}, {"HASTA", SqlTimeStamp{hasta}}});
}

int TOferta::EliminarHorarios(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM OFERTAHORARIO WHERE OFERTA_ = :OFERTA_"}, {{"OFERTA_", Codigo}});
}
