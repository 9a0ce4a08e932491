#pragma once
// Who may call a REST method: the one access check of the families that
// CorvanaSvc.ini limits, run by the request frame (api/frame.h) before any
// work. A limited family has its section in the file: IPsPermitidas
// (addresses and blocks, comma-separated: platform/addresslist.h, against
// the call's client address, behind a trusted proxy the client's it names,
// and against the trusted proxy that named it: a booking site that passes
// each guest's address is let in by its own)
// and Usuario with Password
// (scrambled like the file's other passwords), the Basic credentials a call
// must carry, compared only as the bound of log-in attempts lets them be
// (api/limitecredenciales.h, in this process's memory): 5 wrong pairs from an address
// refuse every pair from there for 15 minutes, unless that address was
// served the right pair before; past 50 from everywhere, one pair a second
// from other addresses is compared. A call that a proxy on this machine whose
// word the transport does not take passed on (one [Server]
// ProxiesDeConfianza leaves out while it names others) has its pair compared
// as from such an address (every caller shares the proxy's). A wrong pair
// compared is logged. Each one
// left empty (or absent) lets every caller through on that count, except
// that while a section sets neither, its methods answer
// only callers on this machine (loopback addresses, and not a request a proxy
// passed on: one with a Forwarded, X-Forwarded-For or X-Real-IP header) and
// refuse the others with an error reply naming the section's keys.
//
// The staff app's calls made before its log-in have their own address list,
// [Mobile] IPsPermitidas (DireccionPersonalPermitida).
//
// While [Web] log-ins, password changes and recoveries come from one of the
// section's addresses itself (the site passes no guest's address, so its
// guests share its bounds), one warning line a day per process says so and
// how to end it.
//
// Nothing here keeps state but the credentials' counts of the process's
// bound and when that line was last written: the settings file is read on
// every call, so a change applies from the next call. Every function may run
// on any thread.
#include <string_view>

#include "api/cuentaintentos.h"

class TSvcContext;

namespace api {

class CallContext;

// Who may call.
enum class Acceso : unsigned char {
  Libre,     // anyone
  Pasarela,  // the payment gateway and billing: [Pasarela]
  Web,       // the booking site's accounts and booking changes: [Web]
};

inline constexpr const char* kIniSectionPasarela = "Pasarela";
inline constexpr const char* kIniSectionWeb = "Web";
inline constexpr const char* kIniSectionMobile = "Mobile";
inline constexpr const char* kIniIpsPermitidas = "IPsPermitidas";
inline constexpr const char* kIniUsuario = "Usuario";
inline constexpr const char* kIniPassword = "Password";

// What the access check decided for a call.
enum class Veredicto : unsigned char {
  Permitido,
  // Refused by what the section sets: the method answers its failure value
  // ([Web]: the error reply, RechazoEsRespuesta).
  Denegado,
  // The section sets neither addresses nor a user and the caller is not on
  // this machine: the error reply TextoSinAjuste, whatever the method.
  SinAjuste,
};

// For a limited family, checks the call's address and credentials against
// the family's section; [Pasarela] first writes the call's information line
// (method, client address and, after a colon, `referencia`, what the call
// names: a locator or booking, never a card or a password; none when blank),
// as a line its caller can cause (TSvcContext::EscribirRechazo, of the kind
// the line less the address: a repeated call is logged once a minute per
// caller, then a count). A refused call gets an error line
// naming the method and the address: the frame then answers as the verdict
// says and touches nothing. A password that does not unscramble refuses every
// call. Open methods pass without a line. `registrar` false writes no line
// (a step of an open method that only some callers get).
Veredicto ComprobarAcceso(CallContext& llamada, Acceso acceso, std::string_view metodo, std::string_view referencia,
                          bool registrar = true);

// [Mobile] IPsPermitidas: whether the staff app's calls made before its
// log-in (the company list, the staff's names) answer the call's address;
// every address while the list names none. A refusal gets the error line
// naming the method and the address, as the sections' refusals do.
bool DireccionPersonalPermitida(CallContext& llamada, std::string_view metodo);

// The error reply's text for a call refused by what the family's section
// sets ("Acceso denegado"; for [Web] naming the section, not the keys to set),
// and whether a refusal is that reply whatever the method's failure value (so
// for [Web]).
const char* TextoAccesoDenegado(Acceso acceso);
bool RechazoEsRespuesta(Acceso acceso);
// The error reply's text for a caller from elsewhere while the family's
// section sets nothing: it names the keys to set.
const char* TextoSinAjuste(Acceso acceso);

// For the service's start: a warning line for each section that names
// neither addresses nor a user, naming the methods that then answer only
// callers on this machine, and for each section that lets this machine in by
// address without a user (behind a proxy that is every caller).
void AvisarSiAccesoAbierto(TSvcContext& contexto);

// For the service's start, when it answers callers outside this machine: a
// warning while [Mobile] IPsPermitidas names nothing, since GetListaBD and
// getEmpleados (the staff's user names and rights) then answer anyone.
void AvisarSiPersonalAbierto(TSvcContext& contexto);

// The clock of the day between two lines of a site that passes no guest's
// address (tests; empty: its own), and that line not yet written.
void SetRelojAvisoSitio(RelojLimite::Fuente reloj);

// Whether `direccion` is a loopback address (127.0.0.0/8, ::1, or 127.x
// mapped into IPv6).
bool DireccionLocal(std::string_view direccion);

// Equal texts, compared in a time that depends only on their lengths.
bool IgualesTiempoConstante(std::string_view a, std::string_view b);

}  // namespace api
