#pragma once
// One update of a program offered by the update service: its date, the
// addresses of the update and of the full installation with their
// instruction pages, and the version it brings. It downloads its
// installation file on request.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/datetime.h"

class TStringList;
class TVistaPaths;
struct HttpClientOptions;
struct TPrograma;  // the online updater's descriptor of a program (defined by the updater)

class TActualizacion {
 public:
  std::string urlActualizacion = "0";
  std::string urlInstruccionesActualizacion = "0";
  std::string urlInstalacion = "0";  // what Descargar fetches
  std::string urlInstruccionesInstalacion = "0";
  int major = 1;
  int minor = 0;
  int release = 0;
  int build = 0;
  TDateTime fecha;  // the moment of creation until loaded

  // HTTP settings of the download (trust, plain HTTP, time limits); not owned.
  // None: the defaults (HTTPS with the system's CAs).
  const HttpClientOptions* clienteHttp = nullptr;
  // Messages of the download: kind 0 finished, 1 failure or cancellation,
  // -1 the error's own text under such a line.
  std::function<void(const std::string& mensaje, int tipo)> callbackProgreso;
  // Progress of the download: bytes received so far and the expected total
  // (0 while unknown). Runs on the downloading thread, between reads.
  std::function<void(uint64_t bytes, uint64_t total)> callbackDescarga;
  TPrograma* programa = nullptr;  // not owned; set by the updater
  // Label of the program the update belongs to; names the download folder.
  std::string etiquetaPrograma;
  // Folders to download into; none: the process's (GetVistaPaths). Only their user's data folder is used.
  TVistaPaths* carpetas = nullptr;

  TActualizacion();
  TActualizacion(const TActualizacion&) = delete;
  TActualizacion& operator=(const TActualizacion&) = delete;

  // Does nothing: an entry made as a copy keeps its defaults.
  void CopiarDe(const TActualizacion& origen);

  // Reads the name=value lines "fecha" (dd/mm/yyyy hh:nn:ss), the four
  // addresses, "major", "minor", "release" and "build", in that order. A
  // missing or malformed date or number raises EConvertError, leaving the
  // fields read before it set.
  void CargarDeLista(const TStringList& lista);

  // Downloads urlInstalacion into
  //   <user's application data>/Tavero/QXupdates/<label>/<name> <major.minor.release.build><ext>
  // where name and ext come from the last segment of the address' path
  // ("update" when it gives no usable name), made when missing; the folders
  // object keeps its product sub-folder and nothing is made under the common
  // application-data folder. An existing file of that name is replaced. True with the saved file's path in rutaSalida;
  // false after reporting the failure or the cancellation through callbackProgreso.
  bool Descargar(std::string& rutaSalida);

  // Cancels a download in progress (from any thread).
  void CerrarConexion();

 private:
  void Informar(const std::string& mensaje, int tipo) noexcept;
  std::atomic<bool> cancelado_{false};
};

// File name under which a download from `url` is saved for that version:
// "Instalador 3.1.0.3.exe" for .../Descargas/Instalador.exe?x=1.
std::string NombreFicheroDescarga(const std::string& url, int major, int minor, int release, int build);
