#pragma once
// The part of the one request frame (api/frame.h) that runs a mobile app's
// method on its company database (Conexion::Empresa), and what both parts of
// the frame share to record a failure. Only api/frame.cpp and
// api/frame_empresa.cpp include this; methods use api/frame.h.
//
// The guards of a method are its row of api/mobile_textos.cpp
// (mobile::TextosMarco): three nested handlers (the session and the lookup,
// the opening of the database, the user check and the work), each with its
// text, or one handler around opening, check and work. The right it tests
// after the user check is the method's row of api/mobile_derechos.cpp
// (mobile::DerechoDe, by Marco::metodo). The session data
// module is the call's own from its creation to the end of the frame. Nothing
// here keeps state; any thread.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "api/frame.h"

namespace api {

// Runs `trabajo` on the company database as marco.empresa says; `texto` gets
// the failure's text. False when refused or failed.
bool EjecutarEnEmpresa(CallContext& llamada, const Marco& marco, const std::function<void(Trabajo&)>& trabajo,
                       std::string_view detalle, std::string& texto);

// Writes the failure's level-2 line as `fallo` composes it (see Fallo) from
// `texto`, the call's detail and the error's message, and returns the
// caller's text: for Valor and Respuesta texto + detail. With `registrar`
// false the text alone (a failure another line already accounts for).
std::string RegistrarFallo(TSvcContext& svc, Fallo fallo, const char* texto, std::string_view detalle,
                           std::string_view mensaje, bool mensajeEnLog = true, bool registrar = true);
// The same for the failure `e`: the caller's text takes its message, the
// line its cause where it has one (EFalloConCausa).
std::string RegistrarFallo(TSvcContext& svc, Fallo fallo, const char* texto, std::string_view detalle,
                           const std::exception& e, bool mensajeEnLog = true, bool registrar = true);

// The failure is a lost connection to a database: the log says so once per
// outage (platform/db/reachability.h), so the call that failed for it writes
// no line of its own.
bool ConexionPerdida(const std::exception& e);

// Rolls back what the failed work began; a failing rollback is logged only:
// the connection goes back to the pool after the call, which rolls back again.
void Deshacer(TSvcContext& svc, TIBTransaction* tr);

}  // namespace api
