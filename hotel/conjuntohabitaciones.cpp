#include "hotel/conjuntohabitaciones.h"

#include <algorithm>
#include <map>

#include "foundation/cargarlista.h"
#include "foundation/configalmacen.h"
#include "foundation/svccontext.h"
#include "hotel/caracteristicahabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/habitacion.h"
#include "hotel/ocupacion.h"
#include "hotel/reservahotel.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

using namespace ocupacion;

namespace {

const char* const kSelectHabitaciones = "SELECT * FROM HABITACION H JOIN TIPOHABITACION T ON H.TIPOHABITACION_=T.TIPOHABITACION_ ";
const char* const kJoinEstado = "LEFT OUTER JOIN ESTADO_HABITACION EH ON EH.ESTADOHABITACION_=H.ESTADOHABITACION_ ";

// Phase 1 of the free-room search counts the sellable units of every night
// from :DESDE to :ULTIMO (dates). The stays and blocks that touch the period
// are read once, by plain ranges on the indexed dates, and each is spread
// over its nights (arrival <= night < departure); every night then adds its
// capacity and takes one unit off per stay, block and room out of order
// (DISPONIBLE 'N') that no stay and no block holds. A type's capacity is its
// MAXIMO when above zero, else its rooms not withdrawn by that night.

// The named sets phase 1 reads: D the nights, T the types, V the live stays
// and K the blocks that touch the period.
std::string ConjuntosUnidades(bool conReserva, FiltroCupo cupo, bool conTipo) {
  std::string sql =
      "with recursive D (F) as (select cast(:DESDE as date) from rdb$database "
      "union all select F + 1 from D where F < cast(:ULTIMO as date)),\n"
      "T as (select th.TIPOHABITACION_, th.MAXIMO from tipohabitacion th";
  if (conTipo) sql += " where th.tipohabitacion_=:tipohabitacion_";
  sql += "),\n"
         "V as (select drh.HABITACION_, drh.TIPOHABITACION_, drh.FECHAIN_DETALLE I, drh.FECHAOUT_DETALLE O "
         "from DETALLERESERVA_HOTEL drh join reserva_hotel rh on rh.tipo_=drh.tipo_ and rh.serie_=drh.serie_ and "
         "rh.reservahotel_=drh.reservahotel_ where (rh.anulada='N' or rh.anulada is null) and "
         "drh.FECHAIN_DETALLE<=cast(:ULTIMO as date) and drh.FECHAOUT_DETALLE>cast(:DESDE as date)";
  if (conReserva) sql += " and (drh.TIPO_||'.'||drh.serie_||'.'||drh.RESERVAHOTEL_<>:RESERVA_EN_EDICION)";
  sql += " " + FiltroCupoSQL(cupo, "Rh", "drh") + "),\n";
  sql += "K as (select b.HABITACION_, b.FECHA_INI I, b.FECHA_FIN O from BLOQUEO_HABITACION b "
         "where b.FECHA_INI<=cast(:ULTIMO as date) and b.FECHA_FIN>cast(:DESDE as date))\n";
  return sql;
}

// The rows that take one unit off a night, `columnas` first (the night, and
// the type before it when counted per type). Each stay, block or room is the
// outer stream of its join, so that it is read once and the few nights are
// walked per row.
std::string UnidadesMenos(const std::string& columnas, bool ignorarBloqueos) {
  std::string sql = "union all select " + columnas + ", -1 from V join T on T.TIPOHABITACION_=V.TIPOHABITACION_ " +
                    "left join D on V.I<=D.F and V.O>D.F where D.F is not null\n";
  if (!ignorarBloqueos)
    sql += "union all select " + columnas + ", -1 from K join habitacion h on h.HABITACION_=K.HABITACION_ " +
           "join T on T.TIPOHABITACION_=h.TIPOHABITACION_ left join D on K.I<=D.F and K.O>D.F where D.F is not null\n";
  sql += "union all select " + columnas + ", -1 from habitacion h join T on T.TIPOHABITACION_=h.TIPOHABITACION_ " +
         "left join D on (h.FECHABAJA IS NULL OR h.FECHABAJA>D.F) where D.F is not null and h.DISPONIBLE='N' " +
         "and not exists (select 1 from V where V.HABITACION_=h.HABITACION_ and V.I<=D.F and V.O>D.F)";
  if (!ignorarBloqueos)
    sql += " and not exists (select 1 from K where K.HABITACION_=h.HABITACION_ and K.I<=D.F and K.O>D.F)";
  return sql;
}

// A type's capacity on night D.F.
const char* const kCapacidad =
    "iif(T.MAXIMO>0, T.MAXIMO, (select count(*) from habitacion h where h.TIPOHABITACION_=T.TIPOHABITACION_ "
    "and (h.FECHABAJA IS NULL OR h.FECHABAJA>D.F)))";

// Phase 1 for one type or every type together: one row per night in date
// order, its units in disp_real_dia.
std::string SentenciaUnidades(bool conReserva, FiltroCupo cupo, bool conTipo, bool ignorarBloqueos) {
  return ConjuntosUnidades(conReserva, cupo, conTipo) + "select F, sum(N) as disp_real_dia from (\n" +
         "select D.F, (select sum(" + kCapacidad + ") from T) N from D\n" + UnidadesMenos("D.F", ignorarBloqueos) +
         "\n) group by F order by F";
}

// The nights of a stay: from the arrival a day at a time while before the
// departure, whatever the time of day of either.
std::vector<TDateTime> Noches(TDateTime desde, TDateTime hasta) {
  std::vector<TDateTime> noches;
  for (TDateTime f = desde; f < hasta; f = f.Val + 1) noches.push_back(f);
  return noches;
}

// Nights one statement of phase 1 covers at most (the engine's recursion
// ends at 1,024 levels).
constexpr int kNochesPorSentencia = 1000;

// Phase 2's conditions: the rooms in service at departure, not out of
// order, that no live stay holds and (unless blocks are ignored) no block
// holds on any night of [:F1, :F2); `H` and `T` are the room and its type.
std::string CondicionesLibres(bool conReserva, FiltroCupo cupo, bool conTipo, bool ignorarBloqueos, bool soloWeb) {
  std::string sql =
      "WHERE (H.FECHABAJA IS NULL OR H.FECHABAJA>=:F2) AND H.DISPONIBLE IS DISTINCT FROM 'N' AND NOT EXISTS "
      "(SELECT 1 FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND "
      "R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ "
      "WHERE D.HABITACION_=H.HABITACION_ AND TRIM(D.HABITACION_)<>'' AND D.FECHAIN_DETALLE<:F2 AND "
      "D.FECHAOUT_DETALLE>:F1 AND (R.ANULADA='N' OR R.ANULADA IS NULL) ";
  if (conReserva) sql += " AND (r.SERIE_||'.'||r.RESERVAHOTEL_<>:RESERVA_ACTUAL) ";
  sql += FiltroCupoSQL(cupo, "R", "D") + ")";
  if (conTipo) sql += " AND H.TIPOHABITACION_=:TIPOHABITACION_";
  if (soloWeb) sql += " AND (H.habVENTAENWEB='S' or t.TIPOVentaEnWeb='S')";
  if (!ignorarBloqueos)
    sql += " AND NOT EXISTS (SELECT 1 FROM BLOQUEO_HABITACION B "
           "WHERE B.HABITACION_=H.HABITACION_ AND B.FECHA_INI<:F2 AND B.FECHA_FIN>:F1)";
  return sql;
}

void ParametrosLibres(TIBQuery& query, TTipoHabitacion* tipo, TDateTime desde, TDateTime hasta,
                      TReservaHotel* reserva, FiltroCupo cupo) {
  if (tipo) query.ParamByName("TIPOHABITACION_").SetString(tipo->TIPOHABITACION_);
  query.ParamByName("F1").SetDate(desde);
  query.ParamByName("F2").SetDate(hasta);
  if (reserva) {
    query.ParamByName("RESERVA_ACTUAL").SetString(SerieNumero(*reserva));
    if (cupo == FiltroCupo::CupoConOrigen)
      query.ParamByName("RESERVA_ORIGEN_").SetString(SerieNumero(*reserva->ReservaOrigen));
  }
}

// Phase 1 and the count of phase 2 for every type at once: rows ('U', type,
// units of its tightest night) and ('L', type, free rooms), a type without
// free rooms missing from the second kind.
std::string SentenciaLibresPorTipo(bool ignorarBloqueos, bool soloWeb) {
  return ConjuntosUnidades(false, FiltroCupo::Ninguno, false) +
         "select 'U' CLASE, TIPO, min(N) CANTIDAD from (select TIPO, F, sum(N) N from (\n" +
         "select T.TIPOHABITACION_ TIPO, D.F, " + kCapacidad + " N from T join D on 1=1\n" +
         UnidadesMenos("T.TIPOHABITACION_, D.F", ignorarBloqueos) + "\n) group by TIPO, F) group by TIPO\n" +
         "union all select 'L', H.TIPOHABITACION_, count(*) " +
         "FROM HABITACION H JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_ " +
         CondicionesLibres(false, FiltroCupo::Ninguno, false, ignorarBloqueos, soloWeb) + " group by H.TIPOHABITACION_";
}

// The units of the tightest night of [desde, hasta), 0 as soon as a night
// has none (or there is no night). The reservation's own lines count from
// memory, since their stored rows are left out.
int UnidadesDeLaEstancia(TIBQuery& query, TTipoHabitacion* tipo, TDateTime desde, TDateTime hasta,
                         TDetalleReservaHotel* linea, FiltroCupo cupo, bool ignorarBloqueos) {
  TReservaHotel* reserva = linea ? linea->Reserva : nullptr;
  const std::vector<TDateTime> noches = Noches(desde, hasta);
  int resultado = 0;
  for (size_t primera = 0; primera < noches.size(); primera += kNochesPorSentencia) {
    const size_t ultima = std::min(noches.size(), primera + kNochesPorSentencia) - 1;
    SetSQL(query, {SentenciaUnidades(reserva != nullptr, cupo, tipo != nullptr, ignorarBloqueos)});
    if (reserva) {
      query.ParamByName("RESERVA_EN_EDICION").SetString(TipoSerieNumero(*reserva));
      if (cupo == FiltroCupo::CupoSinCheckIn) query.ParamByName("RESERVA_ACTUAL").SetString(SerieNumero(*reserva));
      if (cupo == FiltroCupo::CupoConOrigen)
        query.ParamByName("RESERVA_ORIGEN_").SetString(SerieNumero(*reserva->ReservaOrigen));
    }
    if (tipo) query.ParamByName("tipohabitacion_").SetString(tipo->TIPOHABITACION_);
    query.ParamByName("DESDE").SetDate(noches[primera]);
    query.ParamByName("ULTIMO").SetDate(noches[ultima]);
    query.Open();
    std::vector<int> porNoche;
    for (query.First(); !query.Eof(); query.Next()) porNoche.push_back(query.FieldByName("disp_real_dia").AsInteger());
    query.Close();
    if (porNoche.size() != ultima - primera + 1) throw EDatabaseError("The free-room search lost a night");

    for (size_t i = primera; i <= ultima; ++i) {
      const TDateTime f = noches[i];
      int unidades = porNoche[i - primera];
      if (unidades > 0 && reserva) {
        for (const auto& otra : reserva->Detalles) {
          if (!EsOtraLinea(*otra, *linea)) continue;
          if (otra->FECHAIN_DETALLE <= f && otra->FECHAOUT_DETALLE > f &&
              (!tipo || otra->TipoHabitacion->TIPOHABITACION_ == tipo->TIPOHABITACION_))
            --unidades;
        }
      }
      if (unidades < 1) return 0;
      if (resultado == 0 || resultado > unidades) resultado = unidades;
    }
  }
  return resultado;
}

}  // namespace

TConjuntoHabitaciones::TConjuntoHabitaciones() = default;

TConjuntoHabitaciones::~TConjuntoHabitaciones() { Limpiar(); }

void TConjuntoHabitaciones::Limpiar() { Habitaciones.clear(); }

THabitacion* TConjuntoHabitaciones::GetElemento(int32_t index) const {
  CheckIndex(index, GetNumElementos());
  return Habitaciones[size_t(index)].get();
}

int32_t TConjuntoHabitaciones::GetNumElementos() const { return int32_t(Habitaciones.size()); }

int TConjuntoHabitaciones::BuscarHabitacion(const std::string& codigo) const {
  for (size_t i = 0; i < Habitaciones.size(); ++i)
    if (Habitaciones[i]->HABITACION_ == codigo) return int(i);
  return -1;
}

std::vector<THabitacion*> TConjuntoHabitaciones::Todas() const {
  std::vector<THabitacion*> todas;
  for (const auto& h : Habitaciones) todas.push_back(h.get());
  return todas;
}

int TConjuntoHabitaciones::CargarConCaracteristicas(TIBQuery& query) {
  const int filas = CargarLista(query, Habitaciones);
  THabitacion::CargarCaracteristicasDe(query, Todas());
  return filas;
}

void TConjuntoHabitaciones::CargarListasDeTipos(TIBQuery& query) {
  std::vector<TTipoHabitacion*> tipos;
  for (const auto& h : Habitaciones) tipos.push_back(h->TipoHabitacion.get());
  TTipoHabitacion::CargarSuplementosDe(query, tipos);
  TTipoHabitacion::CargarCaracteristicasDe(query, tipos);
}

int TConjuntoHabitaciones::Cargar(TIBQuery& query) {
  Limpiar();
  SetSQL(query, {kSelectHabitaciones, kJoinEstado, "ORDER BY H.HABITACION_ ASC"});
  return CargarConCaracteristicas(query);
}

int TConjuntoHabitaciones::CargarVentaWeb(TIBQuery& query) {
  Limpiar();
  SetSQL(query, {kSelectHabitaciones, kJoinEstado, "WHERE (H.habVENTAENWEB='S' or t.TIPOVentaEnWeb='S') ",
                 "ORDER BY H.HABITACION_ ASC"});
  return CargarConCaracteristicas(query);
}

int TConjuntoHabitaciones::CargarOrdenadas(TIBQuery& query, TDateTime fecha, const std::string& orden) {
  Limpiar();
  // The first key comes from a fixed list; any other order text sorts by the
  // room code alone.
  std::string claves;
  if (orden == "TipoHabitacion") claves = "H.TIPOHABITACION_, H.HABITACION_ ASC";
  else if (orden == "Planta") claves = "H.PLANTA, H.HABITACION_ ASC";
  else claves = "H.HABITACION_ ASC";
  SetSQL(query, {std::string(kSelectHabitaciones) + kJoinEstado + "WHERE (H.FECHABAJA IS NULL OR H.FECHABAJA>:FINI) " +
                 "ORDER BY " + claves});
  query.ParamByName("FINI").SetDate(fecha);
  return CargarConCaracteristicas(query);
}

void TConjuntoHabitaciones::CargarPorTipo(TIBQuery& query, const std::string& tipoHabitacion) {
  Limpiar();
  SetSQL(query, {"SELECT *", "FROM HABITACION H JOIN TIPOHABITACION T ON H.TIPOHABITACION_=T.TIPOHABITACION_ ",
                 kJoinEstado, "WHERE H.TIPOHABITACION_=:TIPOHABITACION_", "ORDER BY planta ASC, habitacion_ ASC;"});
  query.ParamByName("TIPOHABITACION_").SetString(tipoHabitacion);
  CargarConCaracteristicas(query);
}

int TConjuntoHabitaciones::BuscarHabitacionesLibresSinTipo(TIBQuery& query, TDateTime desde, TDateTime hasta,
                                                           TDetalleReservaHotel* linea, bool ignorarBloqueos,
                                                           bool soloWeb) {
  return BuscarHabitacionesLibres(query, nullptr, desde, hasta, linea, ignorarBloqueos, soloWeb);
}

int TConjuntoHabitaciones::BuscarHabitacionesLibres(TIBQuery& query, TTipoHabitacion* tipo, TDateTime desde,
                                                    TDateTime hasta, TDetalleReservaHotel* linea,
                                                    bool ignorarBloqueos, bool soloWeb) {
  Limpiar();

  // A line outside any reservation has no stored lines to replace.
  TReservaHotel* reserva = linea ? linea->Reserva : nullptr;
  const FiltroCupo cupo = reserva ? ElegirFiltroCupo(*reserva, *linea) : FiltroCupo::Ninguno;

  // Phase 1: sellable units on each night; the tightest night is the answer.
  const int resultado = UnidadesDeLaEstancia(query, tipo, desde, hasta, linea, cupo, ignorarBloqueos);
  if (resultado <= 0) return resultado;

  // Phase 2: the physical rooms in order that nothing holds or blocks on any
  // night.
  TIBQuery suplementos(query.Database(), query.Transaction());
  SetSQL(query, {"SELECT H.*, T.*, EH.*, CAR.* ",
                 "FROM HABITACION H JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_ ",
                 "LEFT OUTER JOIN ESTADO_HABITACION EH ON EH.ESTADOHABITACION_=H.ESTADOHABITACION_ ",
                 "LEFT OUTER JOIN HABITACION_CARACTERISTICAS HCAR ON HCAR.HABITACION_=H.HABITACION_ ",
                 "LEFT OUTER JOIN CARACTERISTICA_HABITACION CAR ON CAR.CARACTERISTICA_=HCAR.CARACTERISTICA_ ",
                 CondicionesLibres(reserva != nullptr, cupo, tipo != nullptr, ignorarBloqueos, soloWeb),
                 " ORDER BY H.HABITACION_ ASC"});
  ParametrosLibres(query, tipo, desde, hasta, reserva, cupo);
  query.Open();

  // One row per room and characteristic, the rows of a room together.
  query.First();
  while (!query.Eof()) {
    Habitaciones.push_back(std::make_unique<THabitacion>());
    THabitacion& h = *Habitaciones.back();
    h.CargarDeDataSet(query);
    TField& car = query.FieldByName("CARACTERISTICA_");
    if (car.IsNull() || Trim(car.AsString()).empty()) {
      query.Next();
      continue;
    }
    while (!query.Eof() && query.FieldByName("HABITACION_").AsString() == h.HABITACION_) {
      auto c = std::make_unique<TCaracteristicaHabitacion>();
      c->SetCodigo(query.FieldByName("CARACTERISTICA_").AsString());
      c->CargarDeDataSet(query);
      h.Caracteristicas.push_back(std::move(c));
      query.Next();
    }
  }
  query.Close();
  // Each room's type with its supplements, all types in one statement.
  std::vector<TTipoHabitacion*> tipos;
  for (const auto& h : Habitaciones) tipos.push_back(h->TipoHabitacion.get());
  TTipoHabitacion::CargarSuplementosDe(suplementos, tipos);

  // Rooms that other lines of the same reservation hold in memory, whatever
  // their dates.
  if (reserva) {
    for (const auto& otra : reserva->Detalles) {
      if (!EsOtraLinea(*otra, *linea) || otra->AsignandoHabitacion) continue;
      const std::string codigo = Trim(otra->Habitacion->HABITACION_);
      if (codigo.empty()) continue;
      const int i = BuscarHabitacion(codigo);
      if (i >= 0) Habitaciones.erase(Habitaciones.begin() + i);
    }
  }
  return resultado;
}

int TConjuntoHabitaciones::ContarHabitacionesLibres(TIBQuery& query, TTipoHabitacion* tipo, TDateTime desde,
                                                    TDateTime hasta, bool ignorarBloqueos, bool soloWeb) {
  Limpiar();
  if (UnidadesDeLaEstancia(query, tipo, desde, hasta, nullptr, FiltroCupo::Ninguno, ignorarBloqueos) <= 0) return 0;
  SetSQL(query, {"SELECT COUNT(*) FROM HABITACION H JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_ ",
                 CondicionesLibres(false, FiltroCupo::Ninguno, tipo != nullptr, ignorarBloqueos, soloWeb)});
  ParametrosLibres(query, tipo, desde, hasta, nullptr, FiltroCupo::Ninguno);
  query.Open();
  const int habitaciones = query.Fields(0).AsInteger();
  query.Close();
  return habitaciones;
}

std::vector<int> TConjuntoHabitaciones::ContarHabitacionesLibresPorTipo(TIBQuery& query,
                                                                     const std::vector<std::string>& tipos,
                                                                     TDateTime desde, TDateTime hasta,
                                                                     bool ignorarBloqueos, bool soloWeb) {
  Limpiar();
  std::vector<int> libres(tipos.size(), 0);
  const std::vector<TDateTime> noches = Noches(desde, hasta);
  if (noches.empty()) return libres;
  if (noches.size() > size_t(kNochesPorSentencia)) {
    for (size_t i = 0; i < tipos.size(); ++i) {
      TTipoHabitacion tipo;
      tipo.SetCodigo(tipos[i]);
      libres[i] = ContarHabitacionesLibres(query, &tipo, desde, hasta, ignorarBloqueos, soloWeb);
    }
    return libres;
  }
  SetSQL(query, {SentenciaLibresPorTipo(ignorarBloqueos, soloWeb)});
  query.ParamByName("DESDE").SetDate(noches.front());
  query.ParamByName("ULTIMO").SetDate(noches.back());
  ParametrosLibres(query, nullptr, desde, hasta, nullptr, FiltroCupo::Ninguno);
  std::map<std::string, int> unidades, habitaciones;
  for (query.Open(); !query.Eof(); query.Next())
    (query.Fields(0).AsString() == "U" ? unidades : habitaciones)[query.Fields(1).AsString()] = query.Fields(2).AsInteger();
  query.Close();
  for (size_t i = 0; i < tipos.size(); ++i) {
    const auto u = unidades.find(tipos[i]);
    const auto h = habitaciones.find(tipos[i]);
    if (u != unidades.end() && u->second > 0 && h != habitaciones.end()) libres[i] = h->second;
  }
  return libres;
}

// Free units of a room type on one day, for the channel managers; it
// parallels the free-room search above.
int TTipoHabitacion::CalcularDisponibilidadDia(TIBQuery& query, TDateTime dia) {
  OpenSQL(query,
          {"SELECT COUNT(H.HABITACION_) AS TOTALHABITACIONES FROM HABITACION H JOIN TIPOHABITACION T ON "
           "H.TIPOHABITACION_=T.TIPOHABITACION_ ",
           "WHERE H.TIPOHABITACION_=:TIPOHABITACION_ ", "AND (H.FECHABAJA IS NULL OR H.FECHABAJA>:f) ",
           "AND H.DISPONIBLE IS DISTINCT FROM 'N' ",
           "AND H.HABITACION_ NOT IN ",
           "(SELECT DISTINCT COALESCE(D.HABITACION_,'') FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON "
           "R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ ",
           "WHERE (D.FECHAIN_DETALLE<=:F AND D.FECHAOUT_DETALLE>:F) AND (R.ANULADA='N' OR R.ANULADA IS NULL)) ",
           "AND H.HABITACION_ NOT IN ", "(SELECT DISTINCT COALESCE(B.HABITACION_,'') FROM BLOQUEO_HABITACION B ",
           "WHERE (B.FECHA_INI<=:F AND B.FECHA_FIN>:F)) "},
          {{"TIPOHABITACION_", TIPOHABITACION_}, {"F", SqlDate{dia}}});
  int unidades = query.IsEmpty() ? 0 : query.FieldByName("TOTALHABITACIONES").AsInteger();
  query.Close();

  OpenSQL(query,
          {"SELECT COUNT(*) AS NOASIGNADAS FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND "
           "R.SERIE_=D.SERIE_ AND R.RESERVAHOTEL_=D.RESERVAHOTEL_ ",
           "WHERE D.TIPOHABITACION_=:TIPOHABITACION_ AND (D.HABITACION_='' OR D.HABITACION_ IS NULL) AND ",
           "(D.FECHAIN_DETALLE<=:F AND D.FECHAOUT_DETALLE>:F) AND (R.ANULADA='N' OR R.ANULADA IS NULL)"},
          {{"TIPOHABITACION_", TIPOHABITACION_}, {"F", SqlDate{dia}}});
  if (!query.IsEmpty()) unidades -= query.FieldByName("NOASIGNADAS").AsInteger();
  query.Close();

  // A session that allows overbooking decides; otherwise the hotel setting.
  bool overbooking = DatosSesion && DatosSesion->GetAjusteSesionBool("PermitirOverbooking");
  if (!overbooking) {
    TConfigAlmacen* config = GetConfigAlmacenGlobal();
    overbooking = config && config->GetPermitirOverbooking();
  }
  if (overbooking && MAXIMO > 0) {
    TConjuntoHabitaciones habitaciones;
    habitaciones.CargarPorTipo(query, TIPOHABITACION_);
    unidades += MAXIMO - habitaciones.GetNumElementos();
  }
  return unidades;
}
