/*
 * Maps one reservation state to its ESTADO_RESERVA row, and loads and searches the list of all
 * states. The column table drives clearing, reading and most of the binding, while Insertar and
 * Actualizar bring their own SQL and share Grabar, which adds the one value the table leaves out.
 * The object is marked as saved only after the read or write has gone through, so an exception on
 * the way skips that step.
 */
#include "hotel/estadoreserva.h"

#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

TEstadoReserva::TEstadoReserva()
    : TMaestroCodigo(&TEstadoReserva::ESTADORESERVA_, &TEstadoReserva::ESTADORESERVA,
                     {"ESTADO_RESERVA", "ESTADORESERVA_", "Estado Reserva Hotel", "ESTRES"}) {}

TEstadoReserva::~TEstadoReserva() = default;

namespace {

using namespace columnas;

// The ESTADO_RESERVA row; the marker is bound by hand (NULL when blank).
const TColumnas<TEstadoReserva> kColumnas{
    {"ESTADORESERVA_", &TEstadoReserva::ESTADORESERVA_, kFila | kClave | kRequerida},
    {"ESTADORESERVA", &TEstadoReserva::ESTADORESERVA, kFila},
    {"COLOR_RESERVA", &TEstadoReserva::COLOR_RESERVA, kFila, double(16777215)},
    {"COLOR_FUENTE_RESERVA", &TEstadoReserva::COLOR_FUENTE_RESERVA, kFila, 1.0},
    {"VALORDEFPARA", &TEstadoReserva::VALORDEFPARA, kLeer | kCopiar | kLimpiar},
    {"OBS_ESTADORESERVA", &TEstadoReserva::OBS_ESTADORESERVA, kFila},
};

// The row's values, the marker NULL when it holds nothing but blanks and
// control characters; then runs the statement.
int Grabar(TIBSQL& sql, const TEstadoReserva& e, bool alta) {
  // The caller must have set the statement text first, because both binds fill in its parameters.
  kColumnas.Enlazar(sql, e, alta);
  // Trim serves only the test: a marker of two blanks counts as empty, while " A" is passed on
  // with its blank.
  BindParams(sql, {SqlNullIf(Trim(e.VALORDEFPARA).empty(), "VALORDEFPARA", e.VALORDEFPARA)});
  return ExecSQL(sql);
}

}  // namespace

const TColumnasBase* TEstadoReserva::TablaColumnas() const { return &kColumnas; }

void TEstadoReserva::Limpiar() {
  LimpiarColumnas();
  MarcarLimpio();
}

void TEstadoReserva::CargarDeDataSet(TDataSet& ds) {
  CargarColumnas(ds);
  MarcarGuardado();
}

int TEstadoReserva::Insertar(TIBSQL& sql) {
  SetSQL(sql, {"INSERT INTO ESTADO_RESERVA ",
               " (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA, OBS_ESTADORESERVA)",
               " VALUES (:ESTADORESERVA_, :ESTADORESERVA, :COLOR_RESERVA, :COLOR_FUENTE_RESERVA, :VALORDEFPARA, "
               ":OBS_ESTADORESERVA)"});
  const int filas = Grabar(sql, *this, true);
  MarcarGuardado();
  return filas;
}

int TEstadoReserva::Consultar(TIBQuery& query) {
  // The code is the only search key, so the caller sets ESTADORESERVA_ beforehand.
  OpenSQL(query, {"SELECT * ", "FROM ESTADO_RESERVA", "WHERE ESTADORESERVA_=:ESTADORESERVA_"},
          {{"ESTADORESERVA_", ESTADORESERVA_}});
  return CargarFilaConsultada(query);
}

int TEstadoReserva::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM ESTADO_RESERVA WHERE ESTADORESERVA_=:ESTADORESERVA_"},
                            {{"ESTADORESERVA_", ESTADORESERVA_}});
  // Clearing has to come second: the delete binds ESTADORESERVA_, and an object cleared first
  // would look for the empty code. If the delete raises, the object keeps its values.
  Limpiar();
  return filas;
}

int TEstadoReserva::Actualizar(TIBSQL& sql) {
  // The code stands only in the WHERE clause, so this cannot rename a state: with another code in
  // the object, the update addresses another row.
  SetSQL(sql,
         {"UPDATE ESTADO_RESERVA SET ESTADORESERVA=:ESTADORESERVA, COLOR_RESERVA=:COLOR_RESERVA, "
          "COLOR_FUENTE_RESERVA=:COLOR_FUENTE_RESERVA, ",
          "VALORDEFPARA=:VALORDEFPARA, OBS_ESTADORESERVA=:OBS_ESTADORESERVA ", "WHERE ESTADORESERVA_=:ESTADORESERVA_"});
  const int filas = Grabar(sql, *this, false);
  MarcarGuardado();
  return filas;
}

void TEstadoReserva::Copiar(const TEstadoReserva& o) { CopiarColumnas(o); }

int TConjuntoEstadosReserva::Cargar(TIBQuery& query) {
  Limpiar();
  // The sort order decides which state the searches below meet first when two share a marker.
  return CargarLista(query, Elementos, {"SELECT * FROM ESTADO_RESERVA ORDER BY ESTADORESERVA_ ASC;"});
}

int32_t TConjuntoEstadosReserva::BuscarEstado(const std::string& codigo) const {
  return Posicion([&codigo](const TEstadoReserva& e) { return e.ESTADORESERVA_ == codigo; });
}

int32_t TConjuntoEstadosReserva::BuscarPorValorDefecto(const std::string& valor) const {
  return Posicion([&valor](const TEstadoReserva& e) { return e.VALORDEFPARA == valor; });
}
