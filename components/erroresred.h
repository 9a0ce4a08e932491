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
// "Error de comunicación con el servidor.".
std::string TextoErrorRed(const std::string& detalle);
