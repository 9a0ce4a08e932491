#pragma once
// The commit of a web booking of either generation, when the server may
// carry it out and lose the attachment before it answers, and the bookings
// whose fate that left unknown.
//
//   ConfirmarReservaWeb(tr, svc, bd.DatabaseName, {localizador, firma, buscar});
//   if (auto loc = ReservaRepetida(svc, bd.DatabaseName, firma)) return *loc;  // before a save stores anything
//
// A commit lost with its connection is answered by looking for the booking
// on a new attachment until the call's deadline (platform/deadline.h):
// found, the save stands; not found, the commit's error stands. When the
// deadline comes first its fate is unknown: the caller is told so with the
// locator the booking would have (EReservaIncierta, whose text the site
// shows), a warning line names it, and the process keeps it. The next save
// on that database looks it up first and logs whether it was stored; a save
// that repeats it (the same guest, stay and rooms: its `firma`) is answered
// that booking's locator when it was stored, the same unknown text while it
// cannot be known, and stores it when it was not.
//
// Ownership: the process keeps what the unknown bookings' look-ups need (the
// values are copied) for kRecuerdoReservaIncierta, or until one is found not
// stored. Threads: any; one mutex guards the list, never held while the
// database is asked.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/errors.h"

class TIBQuery;
class TIBTransaction;
class TSvcContext;
namespace booking {
struct CabeceraWeb;
struct ClienteWeb;
}  // namespace booking

// How long an unknown booking is kept for its look-up and its repeats.
inline constexpr std::chrono::minutes kRecuerdoReservaIncierta{15};

// A save whose booking may be stored or not: its text is the caller's answer.
class EReservaIncierta : public Exception {
 public:
  explicit EReservaIncierta(const std::string& localizador);
  const std::string& Localizador() const { return localizador_; }

 private:
  std::string localizador_;
};

// The booking a commit writes, as it is looked for afterwards.
struct ReservaPorConfirmar {
  std::string localizador;
  std::string firma;  // FirmaReservaWeb of the save's texts
  // Whether the booking is stored as the save wrote it, asked on `q` (a new
  // attachment's); raises the database's error.
  std::function<bool(TIBQuery& q)> guardada;
};

// Commits `tr` (on the database opened by the name `bd`). A commit lost with
// its connection: as above; a bugcheck's, or any other error, leaves at once.
void ConfirmarReservaWeb(TIBTransaction& tr, TSvcContext& svc, const std::string& bd, const ReservaPorConfirmar& r);

// Looks up the unknown bookings of `bd` (once each; one that still cannot be
// known stays) and logs what it finds; then, when `firma` repeats one of
// them, its locator if it was stored, or EReservaIncierta while unknown.
// None when the save is no repeat (or repeats one not stored). Raises a
// look-up's error other than a lost connection.
std::optional<std::string> ReservaRepetida(TSvcContext& svc, const std::string& bd, const std::string& firma);

// What makes a save the same booking again: the guest (holder, telephone,
// document and e-mail) and each line's room type, board, stay and guests.
std::string FirmaReservaWeb(const booking::CabeceraWeb& cab, const booking::ClienteWeb* cliente);
template <class Linea>
std::string FirmaReservaWeb(const booking::CabeceraWeb& cab, const booking::ClienteWeb* cliente,
                            const std::vector<Linea>& lineas) {
  std::string firma = FirmaReservaWeb(cab, cliente);
  for (const Linea& l : lineas) {
    for (const std::string& campo : {l.tipoHabitacion, l.regimen}) firma.append("|").append(campo);
    for (const double numero : {l.fechaEntrada.Val, l.fechaSalida.Val, double(l.adultos), double(l.ninos)})
      firma.append("|").append(std::to_string(numero));
  }
  return firma;
}
