#pragma once
// Why the service did not start, or started without its REST server, in a
// few Spanish words of this program's own, read from the service's monthly
// log; the log keeps the service's own line (the library's English text
// included) for whoever needs the detail.
//
// Pure functions over the log file, which they open and close on each call;
// any thread.
#include <cstdint>
#include <optional>
#include <string>

// The reason a service log line gives: "el puerto 8790 ya está en uso por
// otro programa" for "Error iniciando servicio: Could not listen on port
// 8790: Address already in use", "no se puede abrir la base de datos del
// hotel" for "No se puede abrir la base de datos seleccionada: ...", and so
// on; empty for a line it does not know.
std::string MotivoFalloServicio(const std::string& linea);

// Whole records the log holds now (where the next record will start).
int64_t RegistrosLog(const std::string& rutaLog);

// The text of the first error record (level 2) at record `desde` or later.
std::optional<std::string> PrimerErrorDesde(const std::string& rutaLog, int64_t desde);

// The newest line of a failed start of the REST server ("Error iniciando
// servicio: ...", "Error cargando los certificados ...") among the newest
// records, back to the latest "Iniciando servicio CorvanaSvc" line.
std::optional<std::string> UltimoFalloServidorREST(const std::string& rutaLog);
