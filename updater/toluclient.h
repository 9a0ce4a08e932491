#pragma once
// The client of the cloud update service T.O.L.U. over HTTPS: every remote
// method is a GET of <base>/<Method>/<p1>/<p2>... answered with
// {"result":[...]} (the service's REST convention, the return value last).
// The base is the [Server] "URL" of "tolu.ini" (the liveness probe address)
// less its last segment; [Server] "ConnectTimeout" (2000 ms) and
// "CommunicationTimeout" (3000 ms) are the time limits (their sum bounds a
// whole call) and "FicheroCA" a CA file to trust besides the system's. There
// is no built-in host: without the file or its URL the service is
// unreachable. A reply over 64 KiB is refused.
//
// Ownership: one per program (the updater's data module); not copyable.
// Threads: called from the user-interface thread; every request runs on a
// worker while the caller's event loop keeps turning (trabajofondo.h), so
// the caller guards itself against being entered again. Remote failures
// raise EDataSnapError with a Spanish text, the transport's own message in
// its `detalle`.
#include <functional>
#include <string>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/http.h"

class EDataSnapError : public Exception {
 public:
  explicit EDataSnapError(const std::string& mensaje, std::string detalle = {})
      : Exception(mensaje), detalle(std::move(detalle)) {}
  std::string detalle;  // for the log: what the transport or the reply said
};

// "Respuesta no válida del servicio de actualizaciones (<method>)", with what
// was wrong in its detail.
EDataSnapError RespuestaNoValida(const std::string& metodo, const std::string& detalle);

class TdmTOLUClient {
 public:
  // rutaIni: the "tolu.ini" to read (normally beside the executable).
  explicit TdmTOLUClient(std::string rutaIni);
  TdmTOLUClient(const TdmTOLUClient&) = delete;
  TdmTOLUClient& operator=(const TdmTOLUClient&) = delete;

  // Whether "tolu.ini" names the service's address (read now): without it there is nothing to look for.
  bool TieneDireccion() const { return !LeerAjustes().url.empty(); }
  // Reads "tolu.ini" and opens the connection: true. EDataSnapError
  // "Error abriendo conexión remota:\r\n<reason>" when there is no address.
  bool Conectar();
  void Desconectar();
  bool Conectado() const { return conectado_; }

  // Liveness of the service: a GET of the probe address (two tries), asked
  // at most every 15 minutes; the answer is kept in between.
  bool ComprobarServicio();
  // Why the last probe failed: a Spanish text for the window (no address,
  // untrusted certificate, plain http, no answer, an error status) and what
  // the transport or the server said, for the log. Both empty after a success.
  const std::string& MotivoFallo() const { return motivo_; }
  const std::string& DetalleFallo() const { return detalle_; }

  std::string GetDatosAPP(const std::string& codigo);
  std::string GetActualizaciones(const std::string& codigo);
  std::string GetActualizaciones2(const std::string& codigo, int cliente);
  int InsertLOG(const std::string& host, const std::string& sistema, const std::string& texto, int numero);

  // Trust and limits of the service, for the pages it names (the whole
  // request bounded), and for the downloads (no whole limit: they end when
  // nothing arrives for 30 s, or on Cancel).
  HttpClientOptions Opciones() const;
  HttpClientOptions OpcionesDescarga() const;

  // The clock of the 15-minute rule (tests move it).
  std::function<TDateTime()> reloj = Now;

 private:
  struct Ajustes {
    std::string url, caFile;
    long connectTimeoutMs = 2000, communicationTimeoutMs = 3000;
  };
  Ajustes LeerAjustes() const;
  std::string Llamar(const std::string& metodo, const std::vector<std::string>& parametros, bool entero);

  std::string rutaIni_;
  Ajustes ajustes_;
  bool conectado_ = false;
  TDateTime ultimaPrueba_ = 0;
  bool vivo_ = false;
  std::string motivo_, detalle_;
};
