/*
 * Stores the periods in which a room is blocked and answers whether a room is taken for given
 * dates. A block owns its room object, so reading or copying one takes two steps: its own columns
 * through a shared column table, then the room. Insert and update share one binding routine for
 * everything but the room code. The occupancy check goes from the room's withdrawal date to stored
 * stays, then to lines in memory and last to blocks, and stops at the first hit.
 */
#include "hotel/bloqueohabitacion.h"

#include <cmath>

#include "foundation/cargarlista.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "hotel/detallereservahotel.h"
#include "hotel/habitacion.h"
#include "hotel/ocupacion.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

using namespace ocupacion;

TBloqueoHabitacion::TBloqueoHabitacion()
    : TObjetoGestion({"BLOQUEO_HABITACION", "BLOQUEO_", "Bloqueo Habitación", "BLQHAB"}),
      Habitacion(std::make_unique<THabitacion>()) {}

TBloqueoHabitacion::~TBloqueoHabitacion() = default;

namespace {

// The block's row as it is read (every column required) and copied; the
// statements bind it by hand (the room code has its own rule per statement).
const TColumnas<TBloqueoHabitacion> kColumnasBloqueo = [] {
  using namespace columnas;
  using B = TBloqueoHabitacion;
  constexpr unsigned kCampo = kLeer | kCopiar | kRequerida;
  // HABITACION_ has neither a member nor flags here: the code lives in the Habitacion object,
  // which CargarFila and Copiar handle after the table.
  return TColumnas<B>{
      {"BLOQUEO_", &B::BLOQUEO_, kCampo | kClave},
      {"NDIAS", &B::NDIAS, kCampo},
      {"FECHA_BLOQUEO", &B::FECHA_BLOQUEO, kCampo},
      {"FECHA_INI", &B::FECHA_INI, kCampo},
      {"FECHA_FIN", &B::FECHA_FIN, kCampo},
      {"OBS_BLOQUEO", &B::OBS_BLOQUEO, kCampo},
      {"HABITACION_"},
  };
}();

}  // namespace

void TBloqueoHabitacion::Limpiar() {
  // Read once, so that the three dates agree even when midnight passes during the call.
  const TDateTime hoy = Date();
  BLOQUEO_ = 0;
  FECHA_BLOQUEO = hoy;
  FECHA_INI = hoy;
  // One night by default: the overlap tests ask for FECHA_FIN later than the start, so the end day
  // itself is not blocked.
  FECHA_FIN = hoy.Val + 1;
  OBS_BLOQUEO.clear();
  Habitacion->Limpiar();
  MarcarNuevo();
}

int TBloqueoHabitacion::CargarFila(TDataSet& ds) {
  return EnmarcarLectura<std::exception>([&] {
    kColumnasBloqueo.Leer(ds, *this);
    Habitacion->CargarDeDataSet(ds);
    // Last on purpose: when either read above throws, this is skipped and the block is not marked
    // as read.
    MarcarLeido();
  });
}

void TBloqueoHabitacion::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

// Binds each parameter the insert and the update have in common. The caller must set the SQL text
// first, since the parameters come from it, and must bind HABITACION_ itself before executing.
void TBloqueoHabitacion::EnlazarFila(TIBSQL& sql) const {
  sql.ParamByName("BLOQUEO_").SetInteger(BLOQUEO_);
  BindDate(sql.ParamByName("FECHA_BLOQUEO"), FECHA_BLOQUEO);
  BindDate(sql.ParamByName("FECHA_INI"), FECHA_INI);
  BindDate(sql.ParamByName("FECHA_FIN"), FECHA_FIN);
  sql.ParamByName("NDIAS").SetInteger(NDIAS);
  sql.ParamByName("OBS_BLOQUEO").SetString(OBS_BLOQUEO);
}

int TBloqueoHabitacion::Insertar(TIBSQL& sql) {
  SetSQL(sql,
         {"INSERT INTO BLOQUEO_HABITACION (BLOQUEO_,HABITACION_, FECHA_BLOQUEO,FECHA_INI,FECHA_FIN,NDIAS,OBS_BLOQUEO) ",
          "VALUES (:BLOQUEO_,:HABITACION_,:FECHA_BLOQUEO,:FECHA_INI,:FECHA_FIN,:NDIAS,:OBS_BLOQUEO)"});
  EnlazarFila(sql);
  // A blank room code is stored as NULL, which the room search in AsignarHabitacion leaves out of
  // its list of blocked rooms.
  if (Trim(Habitacion->HABITACION_).empty()) sql.ParamByName("HABITACION_").Clear();
  else sql.ParamByName("HABITACION_").SetString(Habitacion->HABITACION_);
  const int filas = ExecSQL(sql);
  MarcarEliminado();
  return filas;
}

int TBloqueoHabitacion::Actualizar(TIBSQL& sql) {
  SetSQL(sql,
         {"UPDATE BLOQUEO_HABITACION SET HABITACION_=:HABITACION_, FECHA_BLOQUEO=:FECHA_BLOQUEO,FECHA_INI=:FECHA_INI,"
          "FECHA_FIN=:FECHA_FIN,NDIAS=:NDIAS,OBS_BLOQUEO=:OBS_BLOQUEO",
          "WHERE BLOQUEO_=:BLOQUEO_"});
  EnlazarFila(sql);
  sql.ParamByName("HABITACION_").SetString(Habitacion->HABITACION_);
  const int filas = ExecSQL(sql);
  MarcarLeido();
  return filas;
}

int TBloqueoHabitacion::Consultar(TIBQuery& query) {
  // BLOQUEO_ must hold the wanted code beforehand. The outer joins keep a block that has no room,
  // or whose room has no type or state; an inner join would make such a block look missing.
  OpenSQL(
      query,
      {"SELECT * FROM BLOQUEO_HABITACION B ", "LEFT OUTER JOIN HABITACION H ON H.HABITACION_=B.HABITACION_ ",
       "LEFT OUTER JOIN TIPOHABITACION T ON H.TIPOHABITACION_=T.TIPOHABITACION_ ",
       "LEFT OUTER JOIN ESTADO_HABITACION EH ON EH.ESTADOHABITACION_=H.ESTADOHABITACION_ ", "WHERE BLOQUEO_=:BLOQUEO_"},
      {{"BLOQUEO_", BLOQUEO_}});
  return CargarFilaConsultada(query);
}

int TBloqueoHabitacion::Eliminar(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM BLOQUEO_HABITACION WHERE BLOQUEO_=:BLOQUEO_"}, {{"BLOQUEO_", BLOQUEO_}});
}

Variant TBloqueoHabitacion::GetClave() const { return Variant(BLOQUEO_); }

// An empty key becomes 0, the same code that Limpiar sets.
void TBloqueoHabitacion::SetClave(const Variant& clave) { BLOQUEO_ = clave.IsEmpty() ? 0 : clave.AsInteger(); }

std::string TBloqueoHabitacion::GetDescripcion() const { return std::string(); }

std::string TBloqueoHabitacion::GetDescripcionCorta() const { return std::string(); }

void TBloqueoHabitacion::Copiar(const TBloqueoHabitacion& o) {
  kColumnasBloqueo.Copiar(*this, o);
  // Copies the contents into this block's own room object, so the two blocks never share one.
  Habitacion->Copiar(*o.Habitacion);
}

void TBloqueoHabitacion::CalcularDias() {
  // Times of day are dropped first: from the 10th at 23:00 to the 13th at 01:00 counts 3 days, and
  // two times on one day count 0.
  const double dias = FECHA_FIN.DatePart().Val - FECHA_INI.DatePart().Val;
  // NDIAS is 16 bits wide, so 32767 is the largest count it holds; a longer or reversed period
  // gives 0. The finite test is needed because NaN passes both comparisons and would reach the
  // cast.
  if (!std::isfinite(dias) || dias < 0 || dias > 32767) NDIAS = 0;
  else NDIAS = static_cast<int16_t>(dias);
}

// ---- collection ----

int TConjuntoBloqueosHabitaciones::CargarFilas(TIBQuery& query) { return CargarLista(query, Elementos); }

int TConjuntoBloqueosHabitaciones::Cargar(TIBQuery& query) {
  Limpiar();
  // The inner join leaves out blocks without a room, which Consultar can still read one by one.
  SetSQL(query, {"SELECT * FROM BLOQUEO_HABITACION B ", "JOIN HABITACION H ON H.HABITACION_=B.HABITACION_ ",
                 "ORDER BY H.HABITACION_ ASC"});
  return CargarFilas(query);
}

int TConjuntoBloqueosHabitaciones::CargarIntervalo(TIBQuery& query, TDateTime inicio, TDateTime fin) {
  Limpiar();
  // Takes blocks already running on the first day and those starting within the interval, last day
  // included. For the 10th to the 15th, a block from the 5th to the 10th is left out, one from the
  // 5th to the 11th is taken, and so is one starting on the 15th.
  SetSQL(query, {"SELECT * ", "FROM BLOQUEO_HABITACION B ", "JOIN HABITACION H ON H.HABITACION_=B.HABITACION_",
                 "WHERE (B.FECHA_INI<=:FECHAINICIO AND B.FECHA_FIN>:FECHAINICIO) OR "
                 "(B.FECHA_INI>=:FECHAINICIO AND B.FECHA_INI<=:FECHAFIN) ",
                 "ORDER BY B.BLOQUEO_ ASC;"});
  query.ParamByName("FECHAINICIO").SetDate(inicio);
  query.ParamByName("FECHAFIN").SetDate(fin);
  return CargarFilas(query);
}

// ---- the room's occupancy check and its blocks ----

bool THabitacion::EstaOcupada(TIBQuery& query, TDateTime desde, TDateTime hasta, TDetalleReservaHotel* linea,
                              TBloqueoHabitacion* bloqueo) {
  // Out of service from its withdrawal date on.
  if (FECHABAJA.DatePart().Val != 0 && FECHABAJA < hasta) return true;

  // A line without a reservation has no stored stays of its own to leave out.
  TReservaHotel* reserva = linea ? linea->Reserva : nullptr;

  // Held by a stored stay of another (not cancelled) reservation.
  const FiltroCupo cupo = reserva ? ElegirFiltroCupo(*reserva, *linea) : FiltroCupo::Ninguno;
  // Two stays clash only when each starts before the other ends, so a room can be left and taken
  // on the same day: a stay from the 10th to the 12th does not hinder one from the 12th to the
  // 14th, because its end is not later than f1. The reservation's own stored stays are left out
  // here, as its lines are compared in memory below.
  SetSQL(query,
         {"SELECT * ", "FROM DETALLERESERVA_HOTEL D ",
          "JOIN RESERVA_HOTEL R ON D.TIPO_=R.TIPO_ AND D.SERIE_=R.SERIE_ AND D.RESERVAHOTEL_=R.RESERVAHOTEL_ ",
          "WHERE D.HABITACION_ IS NOT NULL AND D.HABITACION_=:HABITACION_ AND (R.ANULADA='N' OR R.ANULADA IS NULL) ",
          "AND D.FECHAIN_DETALLE<:f2 AND D.FECHAOUT_DETALLE>:f1 ",
          reserva ? "AND (R.SERIE_||'.'||R.RESERVAHOTEL_<>:RESERVA_ACTUAL) " : "", FiltroCupoSQL(cupo, "R", "D")});
  query.ParamByName("HABITACION_").SetString(HABITACION_);
  if (reserva) {
    query.ParamByName("RESERVA_ACTUAL").SetString(SerieNumero(*reserva));
    // Bound only for this filter, the one case in which the origin reservation is looked at.
    if (cupo == FiltroCupo::CupoConOrigen)
      query.ParamByName("RESERVA_ORIGEN_").SetString(SerieNumero(*reserva->ReservaOrigen));
  }
  query.ParamByName("f1").SetDate(desde);
  query.ParamByName("f2").SetDate(hasta);
  query.Open();
  if (!query.IsEmpty()) return true;

  // Held by a line of the same reservation (in memory), whatever its dates.
  if (reserva) {
    for (const auto& otra : reserva->Detalles) {
      // A line flagged AsignandoHabitacion does not count, whatever room it holds; a caller that
      // sets the flag keeps that line from clashing with itself.
      if (otra->AsignandoHabitacion) continue;
      const std::string codigo = Trim(otra->Habitacion->HABITACION_);
      if (!codigo.empty() && codigo == HABITACION_) return true;
    }
  }

  // Blocks: only for a block being saved, or for a line that does not
  // override blocks.
  if (!bloqueo && !(linea && !linea->IgnorarBloqueos)) return false;
  // Same overlap rule as for stays. The extra condition leaves out the stored row of the block
  // being checked, which would otherwise clash with itself when saved again.
  SetSQL(query, {"SELECT B.HABITACION_ ",
                 "FROM BLOQUEO_HABITACION B WHERE B.HABITACION_=:HABITACION_ AND B.FECHA_INI<:f2 AND B.FECHA_FIN>:f1",
                 bloqueo ? "AND (B.BLOQUEO_<>:BLOQUEO_)" : ""});
  query.ParamByName("HABITACION_").SetString(HABITACION_);
  query.ParamByName("f1").SetDate(desde);
  query.ParamByName("f2").SetDate(hasta);
  if (bloqueo) query.ParamByName("BLOQUEO_").SetInteger(bloqueo->BLOQUEO_);
  query.Open();
  return !query.IsEmpty();
}

std::vector<std::unique_ptr<TBloqueoHabitacion>> THabitacion::CargarBloqueos(TIBQuery& query, TDateTime desde,
                                                                             TDateTime hasta) {
  std::vector<std::unique_ptr<TBloqueoHabitacion>> bloqueos;
  // The overlap rule of EstaOcupada again: for the 10th to the 15th, a block ending on the 10th or
  // starting on the 15th is not returned. The caller owns the blocks in the result.
  CargarLista(
      query, bloqueos,
      {"SELECT * FROM BLOQUEO_HABITACION B WHERE B.HABITACION_=:HABITACION_ AND B.FECHA_INI<:f2 AND B.FECHA_FIN>:f1"},
      {{"HABITACION_", HABITACION_}, {"f1", SqlDate{desde}}, {"f2", SqlDate{hasta}}},
      {.antes = [&](TBloqueoHabitacion& b) { b.SetCodigo(query.FieldByName("bloqueo_").AsInteger()); }});
  return bloqueos;
}
