/*
 * Keeps types, rooms, stays and blocks in memory and answers from them how many units are left
 * each night and which rooms are free. Cargar reads types and rooms first, because stays and
 * blocks refer to them by position; Renovar copies an earlier state and rereads just the stays
 * inside a span of days. Phase 1 counts units by type and phase 2 goes room by room. Both put
 * stays through the quota rules of PasaCupo, but they recognise the booking being edited by
 * different keys.
 */
#include "hotel/ocupacionguardada.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "hotel/datosguardados.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// Stored codes and the codes looked up both go through this, so a map filled without it would
// miss. The result is a view, which is why the maps keep a string copy.
std::string_view Clave(std::string_view codigo) { return ClaveBase(codigo); }

// What TRIM leaves empty.
bool Blanco(std::string_view codigo) { return codigo.find_first_not_of(' ') == codigo.npos; }

// A one-letter column: 0 for NULL.
char Letra(TField& campo) {
  if (campo.IsNull()) return 0;
  const std::string s = campo.AsString();
  // An empty text gives a space, which keeps 0 for NULL alone; PasaCupo reads a 0 in porCupo as
  // not being a quota stay.
  return s.empty() ? ' ' : s[0];
}

// The first night a date covers: a night starts at midnight, and what
// starts later that day covers it no more.
int PrimeraNoche(double fecha) { return int(std::ceil(fecha)); }

// Takes a unit off every night of `unidades` (from `primera`) in
// [primeraNoche, finNoches).
void Restar(int primeraNoche, int finNoches, int primera, std::vector<int>& unidades) {
  // Clips the stay to the span asked for. With primera 100 and 5 nights, a stay over [98, 102)
  // gives desde 100 and hasta 102 and lowers positions 0 and 1; a stay outside the span gives an
  // empty loop.
  const int desde = std::max(primera, primeraNoche);
  const int hasta = std::min(primera + int(unidades.size()), finNoches);
  for (int f = desde; f < hasta; ++f) --unidades[size_t(f - primera)];
}

// The same rule as PrimeraNoche, asked for one night: from 100.5 to 102.0 only night 101 is
// covered, just as rounding up gives [101, 102).
bool Cubre(double entrada, double salida, int noche) { return entrada <= noche && salida > noche; }

}  // namespace

int TOcupacionGuardada::BuscarHabitacion(const std::string& codigo) const {
  const auto it = porCodigo_.find(Clave(codigo));
  return it == porCodigo_.end() ? -1 : it->second;
}

void TOcupacionGuardada::LeerTiposYHabitaciones(TIBQuery& q) {
  // Types by code, needed during this read alone; the member porCodigo_ indexes rooms.
  std::map<std::string, int, std::less<>> porCodigo;
  OpenSQL(q, {"SELECT TIPOHABITACION_, MAXIMO, TIPOVENTAENWEB FROM TIPOHABITACION ORDER BY TIPOHABITACION_"});
  for (; !q.Eof(); q.Next()) {
    Tipo t;
    t.codigo = q.Fields(0).AsString();
    t.maximo = q.Fields(1).AsInteger();
    t.web = Letra(q.Fields(2)) == 'S';
    // The position is taken before push_back, so it is the one the type is about to get. Should
    // two codes give the same key, the first stays.
    porCodigo.emplace(std::string(Clave(t.codigo)), int(tipos_.size()));
    tipos_.push_back(std::move(t));
  }
  q.Close();
  // Rooms whose type does not exist take no part in the search.
  OpenSQL(q,
          {"SELECT H.HABITACION_, H.TIPOHABITACION_, H.FECHABAJA, H.DISPONIBLE, H.HABVENTAENWEB",
           "FROM HABITACION H JOIN TIPOHABITACION T ON T.TIPOHABITACION_=H.TIPOHABITACION_", "ORDER BY H.HABITACION_"});
  for (; !q.Eof(); q.Next()) {
    Habitacion h;
    h.codigo = q.Fields(0).AsString();
    const auto tipo = porCodigo.find(Clave(q.Fields(1).AsString()));
    // The join compares codes by the database's rules and this map by Clave; a room whose type is
    // not found is left out, since h.tipo must be a valid position in tipos_.
    if (tipo == porCodigo.end()) continue;
    h.tipo = tipo->second;
    h.retirada = !q.Fields(2).IsNull();
    // A NULL date reads as 0, so baja has a meaning only together with retirada.
    h.baja = q.Fields(2).AsDateTime().Val;
    h.averiada = Letra(q.Fields(3)) == 'N';
    h.web = Letra(q.Fields(4)) == 'S';
    tipos_[size_t(h.tipo)].habitaciones.push_back(int(habitaciones_.size()));
    porCodigo_.emplace(std::string(Clave(h.codigo)), int(habitaciones_.size()));
    habitaciones_.push_back(std::move(h));
  }
  q.Close();
}

// Appends to estancias_ without clearing it, so the caller must empty or prune the list before and
// run IndexarEstancias after. Without dias it reads the stays that end after desde_; with dias,
// only those of them lying wholly inside the two days.
void TOcupacionGuardada::LeerEstancias(TIBQuery& q, const std::pair<int, int>* dias) {
  std::map<std::string, int, std::less<>> tipos;
  for (size_t i = 0; i < tipos_.size(); ++i) tipos.emplace(std::string(Clave(tipos_[i].codigo)), int(i));
  SetSQL(q,
         {"SELECT D.TIPOHABITACION_, D.HABITACION_, D.FECHAIN_DETALLE, D.FECHAOUT_DETALLE, D.CHECKIN, R.POR_CUPO,",
          "R.TIPO_, R.SERIE_, R.RESERVAHOTEL_, R.SERIE_ORIGEN_, R.RESERVAHOTEL_ORIGEN_",
          "FROM DETALLERESERVA_HOTEL D JOIN RESERVA_HOTEL R ON R.TIPO_=D.TIPO_ AND R.SERIE_=D.SERIE_ AND "
          "R.RESERVAHOTEL_=D.RESERVAHOTEL_",
          "WHERE (R.ANULADA='N' OR R.ANULADA IS NULL) AND D.FECHAOUT_DETALLE>:DESDE AND D.FECHAIN_DETALLE IS NOT NULL",
          dias ? "AND D.FECHAIN_DETALLE>=:PRIMERO AND D.FECHAOUT_DETALLE<=:ULTIMO" : ""});
  BindParams(q, {{"DESDE", SqlDate{TDateTime(desde_)}}});
  // These two parameters exist in the text only when dias is given.
  if (dias) BindParams(q, {{"PRIMERO", SqlDate{TDateTime(dias->first)}}, {"ULTIMO", SqlDate{TDateTime(dias->second)}}});
  q.Open();
  for (; !q.Eof(); q.Next()) {
    Estancia e;
    const auto tipo = tipos.find(Clave(q.Fields(0).AsString()));
    // A stay of an unknown type takes no unit from any type in SumarUnidades, but it still holds
    // its room in the checks made room by room.
    e.tipo = tipo == tipos.end() ? -1 : tipo->second;
    // A line may have a type and no room yet; it still takes a unit in phase 1, which goes by
    // e.tipo.
    if (!q.Fields(1).IsNull()) {
      const std::string habitacion = q.Fields(1).AsString();
      e.conHabitacion = !Blanco(habitacion);
      e.habitacion = BuscarHabitacion(habitacion);
    }
    e.entrada = q.Fields(2).AsDateTime().Val;
    e.salida = q.Fields(3).AsDateTime().Val;
    // Whole nights for Restar: entering at 100.0 and leaving at 103.0 gives [100, 103), so the day
    // of departure is free again. The exact dates stay for the comparisons in Cubre and Libres.
    e.primeraNoche = PrimeraNoche(e.entrada);
    e.finNoches = PrimeraNoche(e.salida);
    e.checkin = Letra(q.Fields(4));
    e.porCupo = Letra(q.Fields(5));
    e.tipoReserva = q.Fields(6).AsInteger();
    e.serie = q.Fields(7).AsInteger();
    e.numero = q.Fields(8).AsInteger();
    e.serieOrigen = q.Fields(9).AsInteger();
    e.numeroOrigen = q.Fields(10).AsInteger();
    estancias_.push_back(e);
  }
  q.Close();
}

void TOcupacionGuardada::IndexarEstancias() {
  // The lists hold positions in estancias_, which shift when Renovar erases stays, so they are
  // rebuilt whole and not added to.
  for (Habitacion& h : habitaciones_) h.estancias.clear();
  for (size_t i = 0; i < estancias_.size(); ++i)
    if (estancias_[i].habitacion >= 0) habitaciones_[size_t(estancias_[i].habitacion)].estancias.push_back(int(i));
}

void TOcupacionGuardada::LeerBloqueos(TIBQuery& q) {
  OpenSQL(q,
          {"SELECT B.HABITACION_, B.FECHA_INI, B.FECHA_FIN FROM BLOQUEO_HABITACION B",
           "WHERE B.FECHA_FIN>:DESDE AND B.FECHA_INI IS NOT NULL AND B.HABITACION_ IS NOT NULL"},
          {{"DESDE", SqlDate{TDateTime(desde_)}}});
  for (; !q.Eof(); q.Next()) {
    // A block of a room that takes no part in the search counts nowhere.
    const int habitacion = BuscarHabitacion(q.Fields(0).AsString());
    if (habitacion < 0) continue;
    // Added without clearing, which works because Cargar has just built the rooms anew. Renovar
    // does not come here and keeps the blocks it copied.
    habitaciones_[size_t(habitacion)].bloqueos.push_back(int(bloqueos_.size()));
    Bloqueo b{habitacion, q.Fields(1).AsDateTime().Val, q.Fields(2).AsDateTime().Val};
    b.primeraNoche = PrimeraNoche(b.ini);
    b.finNoches = PrimeraNoche(b.fin);
    bloqueos_.push_back(b);
  }
  q.Close();
}

void TOcupacionGuardada::Cargar(TIBQuery& q, int desde) {
  // Set before the reads, which use it as their limit. Stays and blocks that end on or before this
  // day are not loaded, so counts for earlier nights would miss them.
  desde_ = desde;
  tipos_.clear();
  habitaciones_.clear();
  estancias_.clear();
  bloqueos_.clear();
  porCodigo_.clear();
  LeerTiposYHabitaciones(q);
  LeerEstancias(q);
  IndexarEstancias();
  LeerBloqueos(q);
}

void TOcupacionGuardada::Renovar(TIBQuery& q, const TOcupacionGuardada& anterior, int primerDia, int ultimoDia) {
  *this = anterior;
  // A line written since has its dates in those days (hotel/datosguardados.h,
  // DiasTocados): the others are as they were.
  const auto escrita = [&](const Estancia& e) { return e.entrada >= primerDia && e.salida <= ultimoDia; };
  // This condition must match the one LeerEstancias adds for dias: if they differed, a stay would
  // be counted twice or lost. For days 100 to 110 a stay from 102 to 105 is erased and read again,
  // while one from 98 to 105 is kept from the copy. A line cancelled since then is erased and does
  // not come back.
  estancias_.erase(std::remove_if(estancias_.begin(), estancias_.end(), escrita), estancias_.end());
  const std::pair<int, int> dias{primerDia, ultimoDia};
  LeerEstancias(q, &dias);
  IndexarEstancias();
}

// ---- which stays count ----

namespace {

// The in-memory counterpart of ocupacion::FiltroCupoSQL, so a change to one needs the same change
// in the other. A NULL origin was read as 0, as coalesce does there. Under ForzarCupo a quota stay
// counts once checked in: 'S' with checkin 'N' is left out.
template <class Estancia, class Filtro>
bool PasaCupo(const Estancia& e, const Filtro& f) {
  using Cupo = typename Filtro::Cupo;
  switch (f.cupo) {
    case Cupo::ForzarCupo: return e.porCupo == 'N' || e.porCupo == 0 || (e.porCupo == 'S' && e.checkin == 'S');
    case Cupo::CupoSinCheckIn: return !(e.serieOrigen == f.serie && e.numeroOrigen == f.numero);
    case Cupo::CupoConOrigen: return !(e.serie == f.serieOrigen && e.numero == f.numeroOrigen);
    case Cupo::Ninguno: break;
  }
  return true;
}

}  // namespace

// Phase 1 leaves out the booking being edited by its type, series and number.
bool TOcupacionGuardada::CuentaEnUnidades(const Estancia& e, const Filtro& f) const {
  // With no booking being edited, the quota rules are skipped as well.
  if (!f.conReserva) return true;
  if (e.tipoReserva == f.tipo && e.serie == f.serie && e.numero == f.numero) return false;
  return PasaCupo(e, f);
}

// Phase 2 leaves it out by its series and number alone.
bool TOcupacionGuardada::CuentaEnLibres(const Estancia& e, const Filtro& f) const {
  if (!f.conReserva) return true;
  if (e.serie == f.serie && e.numero == f.numero) return false;
  return PasaCupo(e, f);
}

// ---- phase 1 ----

std::vector<bool> TOcupacionGuardada::TiposDe(const std::string* tipo) const {
  // No type given selects them all; a code that matches none selects none, which ends in zero
  // units or an empty list of rooms.
  std::vector<bool> tipos(tipos_.size(), tipo == nullptr);
  if (tipo)
    for (size_t i = 0; i < tipos_.size(); ++i) tipos[i] = Clave(tipos_[i].codigo) == Clave(*tipo);
  return tipos;
}

// A type's capacity (MAXIMO when above 0, else its rooms in service that
// night) less its stays and its rooms' blocks.
void TOcupacionGuardada::SumarUnidades(const std::vector<std::vector<int>*>& porTipo, int primera, const Filtro& filtro,
                                       bool ignorarBloqueos) const {
  // Adds to the vectors instead of setting them, because several types may share one. Nothing
  // stops at 0: a MAXIMO of 10 with 3 stays and 1 block leaves 6, and a MAXIMO of 2 with 3 stays
  // leaves -1.
  for (size_t t = 0; t < tipos_.size(); ++t) {
    std::vector<int>* unidades = porTipo[t];
    if (!unidades) continue;
    for (size_t i = 0; i < unidades->size(); ++i) {
      int capacidad = tipos_[t].maximo;
      if (capacidad <= 0) {
        capacidad = 0;
        // Counted night by night, since a room can go out of service in the middle of the span.
        for (int h : tipos_[t].habitaciones) capacidad += habitaciones_[size_t(h)].EnServicioNoche(primera + int(i));
      }
      (*unidades)[i] += capacidad;
    }
  }
  for (const Estancia& e : estancias_)
    if (e.tipo >= 0 && porTipo[size_t(e.tipo)] && CuentaEnUnidades(e, filtro))
      Restar(e.primeraNoche, e.finNoches, primera, *porTipo[size_t(e.tipo)]);
  if (ignorarBloqueos) return;
  for (const Bloqueo& b : bloqueos_)
    if (std::vector<int>* unidades = porTipo[size_t(habitaciones_[size_t(b.habitacion)].tipo)])
      Restar(b.primeraNoche, b.finNoches, primera, *unidades);
}

// A room out of order takes a unit off every night it is in service and no
// stay (of any type) or block holds it.
void TOcupacionGuardada::RestarAveriadas(const std::vector<std::vector<int>*>& porTipo, int primera,
                                         const Filtro& filtro, bool ignorarBloqueos) const {
  for (const Habitacion& h : habitaciones_) {
    std::vector<int>* unidades = porTipo[size_t(h.tipo)];
    if (!h.averiada || !unidades) continue;
    for (size_t i = 0; i < unidades->size(); ++i) {
      const int noche = primera + int(i);
      if (!h.EnServicioNoche(noche)) continue;
      // A counted stay in the room, or a block below, has already cost a unit in SumarUnidades;
      // taking another for the fault would count the room twice.
      const bool ocupada = std::any_of(h.estancias.begin(), h.estancias.end(), [&](int e) {
        const Estancia& estancia = estancias_[size_t(e)];
        return CuentaEnUnidades(estancia, filtro) && Cubre(estancia.entrada, estancia.salida, noche);
      });
      // When blocks are ignored they took no unit before, so they cannot spare the room its own
      // here.
      const bool bloqueada = !ignorarBloqueos && std::any_of(h.bloqueos.begin(), h.bloqueos.end(), [&](int b) {
        return Cubre(bloqueos_[size_t(b)].ini, bloqueos_[size_t(b)].fin, noche);
      });
      if (!ocupada && !bloqueada) --(*unidades)[i];
    }
  }
}

std::vector<int> TOcupacionGuardada::UnidadesPorNoche(const std::string* tipo, int primera, int noches,
                                                      const Filtro& filtro, bool ignorarBloqueos) const {
  // Raised to 0 before the cast, because a negative number would turn into a huge size.
  std::vector<int> unidades(size_t(std::max(noches, 0)), 0);
  const std::vector<bool> tipos = TiposDe(tipo);
  // The chosen types all point at the same vector, so their units add up: 3 left in one type and 2
  // in another give 5 for that night.
  std::vector<std::vector<int>*> porTipo(tipos_.size(), nullptr);
  for (size_t t = 0; t < tipos_.size(); ++t)
    if (tipos[t]) porTipo[t] = &unidades;
  SumarUnidades(porTipo, primera, filtro, ignorarBloqueos);
  RestarAveriadas(porTipo, primera, filtro, ignorarBloqueos);
  return unidades;
}

std::vector<std::vector<int>> TOcupacionGuardada::UnidadesPorTipo(int primera, int noches, bool ignorarBloqueos) const {
  std::vector<std::vector<int>> unidades(tipos_.size(), std::vector<int>(size_t(std::max(noches, 0)), 0));
  std::vector<std::vector<int>*> porTipo;
  // These pointers stay good because unidades is not resized after this. Here each type has its
  // own vector, in the order of tipos_.
  for (auto& u : unidades) porTipo.push_back(&u);
  SumarUnidades(porTipo, primera, Filtro{}, ignorarBloqueos);
  RestarAveriadas(porTipo, primera, Filtro{}, ignorarBloqueos);
  return unidades;
}

// ---- phase 2 ----

std::vector<int> TOcupacionGuardada::Libres(const std::string* tipo, int f1, int f2, const Filtro& filtro,
                                            bool ignorarBloqueos, bool soloWeb) const {
  // Returns positions in habitaciones_, which follow the order by room code of the load, for a
  // stay that enters on f1 and leaves on f2.
  const std::vector<bool> tipos = TiposDe(tipo);
  std::vector<int> libres;
  for (size_t i = 0; i < habitaciones_.size(); ++i) {
    const Habitacion& h = habitaciones_[i];
    // A room withdrawn on day 110 can still take a stay that leaves on 110, but not one that
    // leaves on 111.
    if (!tipos[size_t(h.tipo)] || (h.retirada && !(h.baja >= f2)) || h.averiada) continue;
    // For the web it is enough that either the room or its type is on sale there.
    if (soloWeb && !h.web && !tipos_[size_t(h.tipo)].web) continue;
    const bool ocupada = std::any_of(h.estancias.begin(), h.estancias.end(), [&](int e) {
      const Estancia& estancia = estancias_[size_t(e)];
      // Both comparisons are strict, so stays may follow one another: one from 100 to 103 does not
      // hinder a search from 103 to 105, while one that leaves at 103.5 does.
      return estancia.conHabitacion && estancia.entrada < f2 && estancia.salida > f1 &&
             CuentaEnLibres(estancia, filtro);
    });
    const bool bloqueada = !ignorarBloqueos && std::any_of(h.bloqueos.begin(), h.bloqueos.end(), [&](int b) {
      return bloqueos_[size_t(b)].ini < f2 && bloqueos_[size_t(b)].fin > f1;
    });
    if (!ocupada && !bloqueada) libres.push_back(int(i));
  }
  return libres;
}
