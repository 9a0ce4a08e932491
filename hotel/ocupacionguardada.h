#pragma once
// The occupancy of a hotel as the free-room search counts it, read once and
// kept in memory (a part of hotel/datosguardados.h): the rooms with their
// type, withdrawal date, out-of-order and web flags; the room types with
// MAXIMO and their web flag; the lines of bookings not cancelled that leave
// after the first kept night, with or without a room, with what the quota
// rules of a line being edited look at; and the blocks that end after it.
// From these it answers both phases of TConjuntoHabitaciones'
// search (hotel/conjuntohabitaciones.h) exactly as its statements do, for any
// stay whose arrival is on or after the first kept night: the sellable units
// of each night (phase 1) and the rooms free on every night (phase 2).
//
// Codes compare as the database compares them: trailing blanks do not count.
// Dates compare as stored (a withdrawal with a time of day included); a
// night is a whole day, covered by what starts on or before it and ends
// after it.
//
// Ownership and lifetime: a plain value, filled by Cargar and not changed
// after it; kept ones are shared read-only. Threads: any, once filled.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/datetime.h"

class TIBQuery;

class TOcupacionGuardada {
 public:
  // Which stays a line being edited leaves out (see ocupacion::FiltroCupo and
  // TConjuntoHabitaciones::BuscarHabitacionesLibres): the stored lines of its
  // own booking, and those the quota rules let go. Without a booking, none.
  struct Filtro {
    enum class Cupo { Ninguno, ForzarCupo, CupoSinCheckIn, CupoConOrigen };
    bool conReserva = false;
    int32_t tipo = 0, serie = 0, numero = 0;  // the booking being edited
    Cupo cupo = Cupo::Ninguno;
    int32_t serieOrigen = 0, numeroOrigen = 0;  // its origin booking (CupoConOrigen)
  };

  // Reads everything from the night `desde` on (a whole day) with q.
  void Cargar(TIBQuery& q, int desde);
  // `anterior` with the lines whose arrival and departure both fall in the
  // days [primerDia, ultimoDia] read again with q, the rest as it had them:
  // what Cargar would read when every line and booking written since
  // `anterior` was read had its dates, before and after, in those days.
  void Renovar(TIBQuery& q, const TOcupacionGuardada& anterior, int primerDia, int ultimoDia);
  // The first night kept: stays arriving from it on are answered.
  int Desde() const { return desde_; }

  // Phase 1: the sellable units of each of the `noches` nights from
  // `primera` (whole days), of the type whose code is `tipo` or, with
  // nullptr, of every type together.
  std::vector<int> UnidadesPorNoche(const std::string* tipo, int primera, int noches, const Filtro& filtro,
                                    bool ignorarBloqueos) const;
  // The same for each type, in type order (TipoDe gives each type's code).
  std::vector<std::vector<int>> UnidadesPorTipo(int primera, int noches, bool ignorarBloqueos) const;

  // Phase 2: the rooms that nothing holds or blocks on any night of
  // [f1, f2) (whole days), in service at f2 and not out of order, of the
  // type `tipo` (all with nullptr), sold on the web when `soloWeb`; as
  // indexes into the rooms, in room-code order.
  std::vector<int> Libres(const std::string* tipo, int f1, int f2, const Filtro& filtro, bool ignorarBloqueos,
                          bool soloWeb) const;

  // The code of a room (as stored) and of its type, by index.
  const std::string& CodigoHabitacion(int habitacion) const { return habitaciones_[size_t(habitacion)].codigo; }
  int TipoDeHabitacion(int habitacion) const { return habitaciones_[size_t(habitacion)].tipo; }
  int NumTipos() const { return int(tipos_.size()); }
  const std::string& TipoDe(int tipo) const { return tipos_[size_t(tipo)].codigo; }

 private:
  struct Tipo {
    std::string codigo;
    int32_t maximo = 0;  // NULL read as 0
    bool web = false;
    std::vector<int> habitaciones;
  };
  struct Habitacion {
    std::string codigo;
    int tipo = -1;
    bool retirada = false;  // FECHABAJA not NULL
    double baja = 0;
    bool averiada = false;  // DISPONIBLE 'N'
    bool web = false;
    std::vector<int> estancias, bloqueos;
    bool EnServicioNoche(int noche) const { return !retirada || baja > noche; }
  };
  struct Estancia {
    int tipo = -1;                        // no type that exists: counts only against its room
    int habitacion = -1;                  // the kept room of the same code, -1 none
    bool conHabitacion = false;           // a room code that is not blank
    double entrada = 0, salida = 0;       // as stored
    int primeraNoche = 0, finNoches = 0;  // the nights covered: [primeraNoche, finNoches)
    char checkin = 0, porCupo = 0;        // 0 for NULL
    int32_t tipoReserva = 0, serie = 0, numero = 0, serieOrigen = 0, numeroOrigen = 0;
  };
  struct Bloqueo {
    int habitacion = -1;
    double ini = 0, fin = 0;  // as stored
    int primeraNoche = 0, finNoches = 0;
  };

  bool CuentaEnUnidades(const Estancia& e, const Filtro& f) const;
  bool CuentaEnLibres(const Estancia& e, const Filtro& f) const;
  std::vector<bool> TiposDe(const std::string* tipo) const;
  // Adds each selected type's capacity less its stays and blocks to the
  // nights of `porTipo` (one list per type, nullptr for a type not counted;
  // several may be the same list).
  void SumarUnidades(const std::vector<std::vector<int>*>& porTipo, int primera, const Filtro& filtro,
                     bool ignorarBloqueos) const;
  void RestarAveriadas(const std::vector<std::vector<int>*>& porTipo, int primera, const Filtro& filtro,
                       bool ignorarBloqueos) const;
  void LeerTiposYHabitaciones(TIBQuery& q);
  // The lines from `desde_` on, or only those whose dates fall in [primerDia,
  // ultimoDia] (with `dias`).
  void LeerEstancias(TIBQuery& q, const std::pair<int, int>* dias = nullptr);
  void IndexarEstancias();
  void LeerBloqueos(TIBQuery& q);
  int BuscarHabitacion(const std::string& codigo) const;

  int desde_ = 0;
  std::vector<Tipo> tipos_;
  std::vector<Habitacion> habitaciones_;  // in code order
  std::vector<Estancia> estancias_;
  std::vector<Bloqueo> bloqueos_;
  std::map<std::string, int, std::less<>> porCodigo_;  // rooms by code without trailing blanks
};
