#pragma once
// Spanish texts for the failures of the network library (libcurl's English
// messages, through platform/http.h), for the desktop programs' windows and
// dialogs: the administrator reads what went wrong in a few words, and the
// caller keeps the library's own message for the log.
//
// Pure functions; any thread.
#include <string>

// "No se puede conectar con el servidor." for "Failed to connect to ... :
// Couldn't connect to server", and so on; a message it does not know gives
// `desconocido`, or the message itself when that is null (a text that may
// not come from the network: an HTTP status line, a file that cannot be saved).
std::string TextoErrorRed(const std::string& detalle,
                          const char* desconocido = "Error de comunicación con el servidor.");

// An HTTP error status as the administrator reads it: "El servidor ha
// rechazado el usuario o la contraseña." for 401, "El servidor ha respondido
// con un error (503)." for another; the status line itself goes to the log.
std::string TextoEstadoHttp(int estado);
