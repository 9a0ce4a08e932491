/*
 * Turns the service's log lines into short reasons for a failed start, and finds the lines worth
 * explaining. RegistrosLog gives a position in whole records; taken before a start, it can be
 * handed to PrimerErrorDesde afterwards to see only what that start wrote. UltimoFalloServidorREST
 * needs no such mark and searches backwards from the end. Both return the raw line, which
 * MotivoFalloServicio can then translate.
 */
#include "config_app/motivoservicio.h"

#include <filesystem>
#include <regex>
#include <vector>

#include "platform/servicelog.h"

namespace {

struct TMotivo {
  const char* fragmento;  // as the service's line holds it
  const char* texto;
};

// First match wins. The port's number is put in by the caller.
const TMotivo kMotivos[] = {
    {"Could not load certificate", "no se pueden cargar los certificados del servidor"},
    {"Error cargando los certificados", "no se pueden cargar los certificados del servidor"},
    {"No se puede abrir la base de datos seleccionada", "no se puede abrir la base de datos del hotel"},
    {"No se puede comprobar la versión de la base de datos",
     "no se puede comprobar la versión de la base de datos del hotel"},
    {"La versión mínima compatible", "la base de datos del hotel es más antigua de lo que el servicio admite"},
    {"No se puede abrir la base de datos de sistema", "no se puede abrir la base de datos de sistema"},
    {"Another instance of", "ya hay otro servicio en marcha"},
};

// How many of the newest records a look back for the REST server reads.
constexpr int64_t kRegistrosAtras = 500;

}  // namespace

// The port is tried before the table because its number has to be captured from the line. "in use"
// may stand anywhere in the line and only chooses between the two port messages.
std::string MotivoFalloServicio(const std::string& linea) {
  static const std::regex puerto("Could not listen on port ([0-9]+)");
  std::smatch m;
  if (std::regex_search(linea, m, puerto)) {
    if (linea.find("in use") != std::string::npos)
      return "el puerto " + m[1].str() + " ya está en uso por otro programa";
    return "no se puede abrir el puerto " + m[1].str();
  }
  for (const TMotivo& motivo : kMotivos)
    if (linea.find(motivo.fragmento) != std::string::npos) return motivo.texto;
  return {};
}

int64_t RegistrosLog(const std::string& rutaLog) {
  // With the error code, a file that is missing or cannot be measured counts as 0 records instead
  // of throwing.
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(rutaLog, ec);
  return ec ? 0 : int64_t(bytes / kLogRecordSize);
}

std::optional<std::string> PrimerErrorDesde(const std::string& rutaLog, int64_t desde) {
  // The end is fixed once, so records appended during the search are left for a later call. A
  // start at or past the end, as with an unchanged log, gives no result.
  const int64_t hasta = RegistrosLog(rutaLog);
  if (desde >= hasta) return std::nullopt;
  for (const LogRecord& r : ReadLogRecords(rutaLog, desde, hasta - desde))
    if (r.level == kLogError) return r.text;
  return std::nullopt;
}

std::optional<std::string> UltimoFalloServidorREST(const std::string& rutaLog) {
  const int64_t hasta = RegistrosLog(rutaLog);
  // With 1200 records the search covers 700 to 1199; with 80 it covers them all from 0.
  const int64_t desde = std::max<int64_t>(0, hasta - kRegistrosAtras);
  const std::vector<LogRecord> registros = ReadLogRecords(rutaLog, desde, hasta - desde);
  for (auto r = registros.rbegin(); r != registros.rend(); ++r) {
    // Reading newest first, this line marks the beginning of the latest start. Anything older
    // belongs to an earlier run, whose failure must not be reported as the present one.
    if (r->text.rfind("Iniciando servicio CorvanaSvc", 0) == 0) break;
    if (r->level == kLogError &&
        (r->text.rfind("Error iniciando servicio", 0) == 0 || r->text.rfind("Error cargando los certificados", 0) == 0))
      return r->text;
  }
  return std::nullopt;
}
