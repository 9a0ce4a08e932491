#include "hotel/conjuntohabitaciones.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "foundation/cargarlista.h"
#include "foundation/configalmacen.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/caracteristicahabitacion.h"
#include "hotel/datosguardados.h"
#include "hotel/detallereservahotel.h"
#include "hotel/habitacion.h"
#include "hotel/ocupacion.h"
#include "hotel/ocupacionguardada.h"
#include "hotel/reservahotel.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/nowait.h"

using namespace ocupacion;

namespace {

const char* const kSelectHabitaciones =
    "SELECT * FROM HABITACION H JOIN TIPOHABITACION T ON H.TIPOHABITACION_=T.TIPOHABITACION_ ";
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
  std::string sql = "with recursive D (F) as (select cast(:DESDE as date) from rdb$database "
                    "union all select F + 1 from D where F < cast(:ULTIMO as date)),\n"
                    "T as (select th.TIPOHABITACION_, th.MAXIMO from tipohabitacion th";
  if (conTipo) sql += " where th.tipohabitacion_=:tipohabitacion_";
  sql += "),\n"
         "V as (select drh.HABITACION_, drh.TIPOHABITACION_, drh.FECHAIN_DETALLE I, drh.FECHAOUT_DETALLE O "
         "from DETALLERESERVA_HOTEL drh join reserva_hotel rh on rh.tipo_=drh.tipo_ and rh.serie_=drh.serie_ and "
         "rh.reservahotel_=drh.reservahotel_ where (rh.anulada='N' or rh.anulada is null) and "
         "drh.FECHAIN_DETALLE<=cast(:ULTIMO as date) and drh.FECHAOUT_DETALLE>cast(:DESDE as date)";
  if (conReserva) sql += " and (drh.TIPO_||'.'||drh.serie_||'.'||drh.RESERVAHOTEL_<>:RESERVA_EN_EDICION)";
  sql.append(" ").append(FiltroCupoSQL(cupo, "Rh", "drh")).append("),\n");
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

void ParametrosLibres(TIBQuery& query, TTipoHabitacion* tipo, TDateTime desde, TDateTime hasta, TReservaHotel* reserva,
                      FiltroCupo cupo) {
  if (tipo) query.ParamByName("TIPOHABITACION_").SetString(tipo->TIPOHABITACION_);
  query.ParamByName("F1").SetDate(desde);
  query.ParamByName("F2").SetDate(hasta);
  if (reserva) {
    query.ParamByName("RESERVA_ACTUAL").SetString(SerieNumero(*reserva));
    if (cupo == FiltroCupo::CupoConOrigen)
      query.ParamByName("RESERVA_ORIGEN_").SetString(SerieNumero(*reserva->ReservaOrigen));
  }
}

// Phase 2's rows: one per room and characteristic, with the room's type and
// state; `condiciones` (CondicionesLibres, or "" for every room with a
// type) between the joins and the order, which keeps a room's rows together
// and its characteristics in code order.
void SetSQLFilasLibres(TIBQuery& query, const std::string& condiciones) {
  SetSQL(query, {"SELECT H.*, T.*, EH.*, CAR.* ",
                 "FROM HABITACION H JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_ ",
                 "LEFT OUTER JOIN ESTADO_HABITACION EH ON EH.ESTADOHABITACION_=H.ESTADOHABITACION_ ",
                 "LEFT OUTER JOIN HABITACION_CARACTERISTICAS HCAR ON HCAR.HABITACION_=H.HABITACION_ ",
                 "LEFT OUTER JOIN CARACTERISTICA_HABITACION CAR ON CAR.CARACTERISTICA_=HCAR.CARACTERISTICA_ ",
                 condiciones, " ORDER BY H.HABITACION_ ASC, HCAR.CARACTERISTICA_ ASC"});
}

// Builds a room per row of the open query and adds to it the characteristics
// of the rows of the same room that follow; a row without a characteristic
// (NULL or blank) makes its room alone. Closes the query.
void LeerFilasLibres(TIBQuery& query, std::vector<std::unique_ptr<THabitacion>>& habitaciones) {
  query.First();
  while (!query.Eof()) {
    habitaciones.push_back(std::make_unique<THabitacion>());
    THabitacion& h = *habitaciones.back();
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
}

// Each room's type with its supplements, all types in one statement on a
// second query of the same database and transaction.
void CargarSuplementosDeLosTipos(TIBQuery& query, const std::vector<std::unique_ptr<THabitacion>>& habitaciones) {
  TIBQuery suplementos(query.Database(), query.Transaction());
  std::vector<TTipoHabitacion*> tipos;
  for (const auto& h : habitaciones) tipos.push_back(h->TipoHabitacion.get());
  TTipoHabitacion::CargarSuplementosDe(suplementos, tipos);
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

// Takes the nights from `primera` of the stay, whose units are `porNoche`,
// into `resultado` (the tightest night so far); false, with `resultado` 0,
// as soon as a night has none. The reservation's own lines count from
// memory, since their stored rows are left out.
bool TomarNoches(const std::vector<TDateTime>& noches, size_t primera, const std::vector<int>& porNoche,
                 TTipoHabitacion* tipo, TDetalleReservaHotel* linea, int& resultado) {
  TReservaHotel* reserva = linea ? linea->Reserva : nullptr;
  for (size_t i = 0; i < porNoche.size(); ++i) {
    const TDateTime f = noches[primera + i];
    int unidades = porNoche[i];
    if (unidades > 0 && reserva) {
      for (const auto& otra : reserva->Detalles) {
        if (!EsOtraLinea(*otra, *linea)) continue;
        if (otra->FECHAIN_DETALLE <= f && otra->FECHAOUT_DETALLE > f &&
            (!tipo || otra->TipoHabitacion->TIPOHABITACION_ == tipo->TIPOHABITACION_))
          --unidades;
      }
    }
    if (unidades < 1) {
      resultado = 0;
      return false;
    }
    if (resultado == 0 || resultado > unidades) resultado = unidades;
  }
  return true;
}

// The units of the tightest night of [desde, hasta) read from the database,
// 0 as soon as a night has none (or there is no night).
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
    if (!TomarNoches(noches, primera, porNoche, tipo, linea, resultado)) return 0;
  }
  return resultado;
}

// ---- the same from what is kept of the database ----

// What is kept of q's database, when it answers a stay from `desde`; else
// empty (a database without the change counter, or an earlier arrival).
struct Guardado {
  std::shared_ptr<TDatosGuardados> datos;
  std::shared_ptr<const TOcupacionGuardada> ocupacion;
  explicit operator bool() const { return ocupacion != nullptr; }
};
Guardado OcupacionGuardada(TIBQuery& q, TDateTime desde) {
  Guardado g{DatosGuardados(q, Date()), nullptr};
  if (!g.datos) return g;
  const int primera = g.datos->Dia() - kNochesGuardadasAtras;
  if (std::trunc(desde.Val) < primera) {
    BeforeWaiting();  // the tables are read, as far back as the stay asks
    return g;
  }
  static const TablasVigiladas tablas =
      Tablas({"TIPOHABITACION", "HABITACION", "DETALLERESERVA_HOTEL", "RESERVA_HOTEL", "BLOQUEO_HABITACION"});
  // A booking written renews the lines of the days it wrote.
  g.ocupacion = g.datos->Parte<TOcupacionGuardada>(
      "ocupacion", tablas, TablasConDias(), q,
      [primera](TIBQuery& query) {
        auto ocupacion = std::make_shared<TOcupacionGuardada>();
        ocupacion->Cargar(query, primera);
        return std::shared_ptr<const TOcupacionGuardada>(std::move(ocupacion));
      },
      [](TIBQuery& query, const TOcupacionGuardada& anterior, const DiasTocados& dias) {
        auto ocupacion = std::make_shared<TOcupacionGuardada>();
        ocupacion->Renovar(query, anterior, dias.desde, dias.hasta);
        return std::shared_ptr<const TOcupacionGuardada>(std::move(ocupacion));
      });
  return g;
}

// The stays a line being edited leaves out, as the statements' parameters
// name them.
TOcupacionGuardada::Filtro FiltroGuardado(TReservaHotel* reserva, FiltroCupo cupo) {
  TOcupacionGuardada::Filtro f;
  if (!reserva) return f;
  f.conReserva = true;
  f.tipo = reserva->GetTipo();
  f.serie = reserva->GetSerie()->GetSerie();
  f.numero = reserva->GetNumero();
  using Cupo = TOcupacionGuardada::Filtro::Cupo;
  switch (cupo) {
    case FiltroCupo::ForzarCupo: f.cupo = Cupo::ForzarCupo; break;
    case FiltroCupo::CupoSinCheckIn: f.cupo = Cupo::CupoSinCheckIn; break;
    case FiltroCupo::CupoConOrigen:
      f.cupo = Cupo::CupoConOrigen;
      f.serieOrigen = reserva->ReservaOrigen->GetSerie()->GetSerie();
      f.numeroOrigen = reserva->ReservaOrigen->GetNumero();
      break;
    case FiltroCupo::Ninguno: break;
  }
  return f;
}

int UnidadesGuardadas(const TOcupacionGuardada& ocupacion, TTipoHabitacion* tipo, TDateTime desde, TDateTime hasta,
                      TDetalleReservaHotel* linea, FiltroCupo cupo, bool ignorarBloqueos) {
  const std::vector<TDateTime> noches = Noches(desde, hasta);
  if (noches.empty()) return 0;
  const std::vector<int> porNoche = ocupacion.UnidadesPorNoche(
      tipo ? &tipo->TIPOHABITACION_ : nullptr, int(std::trunc(noches.front().Val)), int(noches.size()),
      FiltroGuardado(linea ? linea->Reserva : nullptr, cupo), ignorarBloqueos);
  int resultado = 0;
  TomarNoches(noches, 0, porNoche, tipo, linea, resultado);
  return resultado;
}

// The rooms of the database's search (phase 2 without its conditions): every
// room with a type, one per row and characteristic of the statement, as the
// search builds them, with their types' supplements; kept with the
// occupancy, so that the free ones are copied from here.
struct HabitacionesGuardadas {
  std::vector<std::unique_ptr<THabitacion>> habitaciones;  // in code order
  std::map<std::string, std::vector<size_t>> porCodigo;    // by the code as stored
};

// Phase 2 from what is kept: copies of the kept rooms that are free, in
// code order, appended to `destino`.
void CopiarLibresGuardadas(TIBQuery& query, const Guardado& guardado, TTipoHabitacion* tipo, TDateTime desde,
                           TDateTime hasta, const TOcupacionGuardada::Filtro& filtro, bool ignorarBloqueos,
                           bool soloWeb, std::vector<std::unique_ptr<THabitacion>>& destino) {
  const std::vector<int> libres =
      guardado.ocupacion->Libres(tipo ? &tipo->TIPOHABITACION_ : nullptr, int(std::trunc(desde.Val)),
                                 int(std::trunc(hasta.Val)), filtro, ignorarBloqueos, soloWeb);
  if (libres.empty()) return;
  static const TablasVigiladas tablas =
      Tablas({"HABITACION", "TIPOHABITACION", "ESTADO_HABITACION", "HABITACION_CARACTERISTICAS",
              "CARACTERISTICA_HABITACION", "TIPOHAB_SUPLEMENTOS", "SUPLEMENTO"});
  const std::shared_ptr<const HabitacionesGuardadas> todas =
      guardado.datos->Parte<HabitacionesGuardadas>("habitaciones", tablas, query, [](TIBQuery& q) {
        auto h = std::make_shared<HabitacionesGuardadas>();
        SetSQLFilasLibres(q, "");
        q.Open();
        LeerFilasLibres(q, h->habitaciones);
        CargarSuplementosDeLosTipos(q, h->habitaciones);
        for (size_t i = 0; i < h->habitaciones.size(); ++i) h->porCodigo[h->habitaciones[i]->HABITACION_].push_back(i);
        return std::shared_ptr<const HabitacionesGuardadas>(std::move(h));
      });
  for (const int libre : libres) {
    const auto it = todas->porCodigo.find(guardado.ocupacion->CodigoHabitacion(libre));
    if (it == todas->porCodigo.end()) continue;
    for (const size_t i : it->second) {
      destino.push_back(std::make_unique<THabitacion>());
      destino.back()->Copiar(*todas->habitaciones[i]);
    }
  }
}

}  // namespace

int TConjuntoHabitaciones::BuscarHabitacion(const std::string& codigo) const {
  return Posicion([&codigo](const THabitacion& h) { return h.HABITACION_ == codigo; });
}

std::vector<THabitacion*> TConjuntoHabitaciones::Todas() const {
  std::vector<THabitacion*> todas;
  for (const auto& h : Elementos) todas.push_back(h.get());
  return todas;
}

int TConjuntoHabitaciones::CargarConCaracteristicas(TIBQuery& query) {
  const int filas = CargarLista(query, Elementos);
  THabitacion::CargarCaracteristicasDe(query, Todas());
  return filas;
}

void TConjuntoHabitaciones::CargarListasDeTipos(TIBQuery& query) {
  std::vector<TTipoHabitacion*> tipos;
  for (const auto& h : Elementos) tipos.push_back(h->TipoHabitacion.get());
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
  SetSQL(query, {std::string(kSelectHabitaciones)
                     .append(kJoinEstado)
                     .append("WHERE (H.FECHABAJA IS NULL OR H.FECHABAJA>:FINI) ORDER BY ")
                     .append(claves)});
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
                                                    TDateTime hasta, TDetalleReservaHotel* linea, bool ignorarBloqueos,
                                                    bool soloWeb) {
  Limpiar();

  // A line outside any reservation has no stored lines to replace.
  TReservaHotel* reserva = linea ? linea->Reserva : nullptr;
  const FiltroCupo cupo = reserva ? ElegirFiltroCupo(*reserva, *linea) : FiltroCupo::Ninguno;
  const Guardado guardado = LeerGuardado ? OcupacionGuardada(query, desde) : Guardado{};

  // Phase 1: sellable units on each night; the tightest night is the answer.
  const int resultado = guardado
                            ? UnidadesGuardadas(*guardado.ocupacion, tipo, desde, hasta, linea, cupo, ignorarBloqueos)
                            : UnidadesDeLaEstancia(query, tipo, desde, hasta, linea, cupo, ignorarBloqueos);
  if (resultado <= 0) return resultado;

  // Phase 2: the physical rooms in order that nothing holds or blocks on any
  // night.
  if (guardado) {
    CopiarLibresGuardadas(query, guardado, tipo, desde, hasta, FiltroGuardado(reserva, cupo), ignorarBloqueos, soloWeb,
                          Elementos);
  } else {
    SetSQLFilasLibres(query, CondicionesLibres(reserva != nullptr, cupo, tipo != nullptr, ignorarBloqueos, soloWeb));
    ParametrosLibres(query, tipo, desde, hasta, reserva, cupo);
    query.Open();
    LeerFilasLibres(query, Elementos);
    CargarSuplementosDeLosTipos(query, Elementos);
  }

  // Rooms that other lines of the same reservation hold in memory, whatever
  // their dates.
  if (reserva) {
    for (const auto& otra : reserva->Detalles) {
      if (!EsOtraLinea(*otra, *linea) || otra->AsignandoHabitacion) continue;
      const std::string codigo = Trim(otra->Habitacion->HABITACION_);
      if (codigo.empty()) continue;
      const int i = BuscarHabitacion(codigo);
      if (i >= 0) Elementos.erase(Elementos.begin() + i);
    }
  }
  return resultado;
}

int TConjuntoHabitaciones::ContarHabitacionesLibres(TIBQuery& query, TTipoHabitacion* tipo, TDateTime desde,
                                                    TDateTime hasta, bool ignorarBloqueos, bool soloWeb) {
  Limpiar();
  if (const Guardado guardado = LeerGuardado ? OcupacionGuardada(query, desde) : Guardado{}) {
    const TOcupacionGuardada& ocupacion = *guardado.ocupacion;
    if (UnidadesGuardadas(ocupacion, tipo, desde, hasta, nullptr, FiltroCupo::Ninguno, ignorarBloqueos) <= 0) return 0;
    return int(ocupacion
                   .Libres(tipo ? &tipo->TIPOHABITACION_ : nullptr, int(std::trunc(desde.Val)),
                           int(std::trunc(hasta.Val)), TOcupacionGuardada::Filtro{}, ignorarBloqueos, soloWeb)
                   .size());
  }
  if (UnidadesDeLaEstancia(query, tipo, desde, hasta, nullptr, FiltroCupo::Ninguno, ignorarBloqueos) <= 0) return 0;
  SetSQL(query, {"SELECT COUNT(*) FROM HABITACION H JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_ ",
                 CondicionesLibres(false, FiltroCupo::Ninguno, tipo != nullptr, ignorarBloqueos, soloWeb)});
  ParametrosLibres(query, tipo, desde, hasta, nullptr, FiltroCupo::Ninguno);
  query.Open();
  const int habitaciones = query.Fields(0).AsInteger();
  query.Close();
  return habitaciones;
}

namespace {

// ContarHabitacionesLibresPorTipo from what is kept: each type's tightest
// night and its free rooms, by the type's code as stored.
std::vector<int> LibresPorTipoGuardadas(const TOcupacionGuardada& ocupacion, const std::vector<std::string>& tipos,
                                        TDateTime desde, TDateTime hasta, bool ignorarBloqueos, bool soloWeb) {
  const std::vector<TDateTime> noches = Noches(desde, hasta);
  const std::vector<std::vector<int>> unidades =
      ocupacion.UnidadesPorTipo(int(std::trunc(noches.front().Val)), int(noches.size()), ignorarBloqueos);
  std::vector<int> habitaciones(size_t(ocupacion.NumTipos()), 0);
  for (const int h : ocupacion.Libres(nullptr, int(std::trunc(desde.Val)), int(std::trunc(hasta.Val)),
                                      TOcupacionGuardada::Filtro{}, ignorarBloqueos, soloWeb))
    ++habitaciones[size_t(ocupacion.TipoDeHabitacion(h))];
  std::vector<int> libres(tipos.size(), 0);
  for (size_t i = 0; i < tipos.size(); ++i)
    for (int t = 0; t < ocupacion.NumTipos(); ++t)
      if (ocupacion.TipoDe(t) == tipos[i] &&
          *std::min_element(unidades[size_t(t)].begin(), unidades[size_t(t)].end()) > 0)
        libres[i] = habitaciones[size_t(t)];
  return libres;
}

}  // namespace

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
  if (const Guardado guardado = LeerGuardado ? OcupacionGuardada(query, desde) : Guardado{})
    return LibresPorTipoGuardadas(*guardado.ocupacion, tipos, desde, hasta, ignorarBloqueos, soloWeb);
  SetSQL(query, {SentenciaLibresPorTipo(ignorarBloqueos, soloWeb)});
  query.ParamByName("DESDE").SetDate(noches.front());
  query.ParamByName("ULTIMO").SetDate(noches.back());
  ParametrosLibres(query, nullptr, desde, hasta, nullptr, FiltroCupo::Ninguno);
  std::map<std::string, int> unidades, habitaciones;
  for (query.Open(); !query.Eof(); query.Next())
    (query.Fields(0).AsString() == "U" ? unidades : habitaciones)[query.Fields(1).AsString()] =
        query.Fields(2).AsInteger();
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
           "AND H.DISPONIBLE IS DISTINCT FROM 'N' ", "AND H.HABITACION_ NOT IN ",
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
