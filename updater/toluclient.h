#pragma once
// The client of the cloud update service T.O.L.U. over HTTPS: every remote
// method is a GET of <base>/<Method>/<p1>/<p2>... answered with
// {"result":[...]} (the service's REST convention, the return value last).
// The base is the [Server] "URL" of "tolu.ini" (the liveness probe address)
// less its last segment; [Server] "ConnectTimeout" (2000 ms) and
// "CommunicationTimeout" (3000 ms) are the time limits and "FicheroCA" a
// CA file to trust besides the system's. There is no built-in host: without
// the file or its URL the service is unreachable.
//
// Ownership: one per program (the updater's data module); not copyable.
// Threads: user-interface thread only. Remote failures raise EDataSnapError
// with the service's or the transport's message.
#include <functional>
#include <string>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/http.h"

class EDataSnapError : public Exception {
 public:
  using Exception::Exception;
};

class TdmTOLUClient {
 public:
  // rutaIni: the "tolu.ini" to read (normally beside the executable).
  explicit TdmTOLUClient(std::string rutaIni);
  TdmTOLUClient(const TdmTOLUClient&) = delete;
  TdmTOLUClient& operator=(const TdmTOLUClient&) = delete;

  // Reads "tolu.ini" and opens the connection: true. EDataSnapError
  // "Error abriendo conexión remota:\r\n<reason>" when there is no address.
  bool Conectar();
  void Desconectar();
  bool Conectado() const { return conectado_; }

  // Liveness of the service: a GET of the probe address (two tries), asked
  // at most every 15 minutes; the answer is kept in between.
  bool ComprobarServicio();

  std::string GetDatosAPP(const std::string& codigo);
  std::string GetActualizaciones(const std::string& codigo);
  std::string GetActualizaciones2(const std::string& codigo, int cliente);
  int InsertLOG(const std::string& host, const std::string& sistema, const std::string& texto, int numero);

  // Trust and limits of the service, for the downloads and pages it names.
  HttpClientOptions Opciones() const;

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
};
