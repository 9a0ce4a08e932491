// Program entry of CorvanaSvcService: creates the global data module, the
// session data module and the service container, in this order, and runs
// the service in the foreground until SIGTERM (under systemd, the unit
// "CorvanaSvcServer"; by hand, Ctrl-C stops it too).
//
// Exit codes: 0 after a stop, 1 after a fatal start-up error (a system
// database that cannot be opened, another instance running ...), 2 when the
// hotel database is too old for this service, 3 when the database engine
// inside the process failed (a bugcheck): the service stops by itself, and
// systemd (Restart=on-failure) starts it again with a working engine.
#include <signal.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "foundation/vistapaths.h"
#include "platform/db/ibx.h"
#include "platform/notifier.h"
#include "platform/paths.h"
#include "platform/servicecontrol.h"
#include "platform/servicelog.h"
#include "service/data/fcorvanasvcdata.h"
#include "service/server/corvanasvcserver.h"
#include "service/session/basesempresa.h"
#include "service/session/corvanasvcsessiondata.h"

namespace {

void Fallo(const std::string& mensaje, bool registrado) {
  std::fprintf(stderr, "CorvanaSvcService: %s\n", mensaje.c_str());
  if (!registrado) ServiceLog().EscribirLog(kLogError, mensaje);
}

}  // namespace

int main() {
  // Before any thread exists, so that only the control thread receives them.
  TCorvanaSvcServer::BloquearSenalesControl();
  ::signal(SIGPIPE, SIG_IGN);

  // Nobody answers message boxes in a service: they become log lines.
  LogNotifier notificador([](int nivel, const std::string& texto) { ServiceLog().EscribirLog(uint8_t(nivel), texto); });
  SetNotifier(&notificador);

  int codigo = 0;
  try {
    TVistaPaths& rutas = GetVistaPaths();
    rutas.SetSubcarpeta(kSubcarpetaProducto);
    ServiceStatePublisher publicador(ServiceRunFolder(PathJoin(rutas.GetCommonAppData(), kSubcarpetaProducto)));

    TFCorvanaSvcData datos;
    if (datos.Terminado()) {
      codigo = datos.CodigoSalida();
      Fallo("the service cannot start; see the log " + datos.ServiceLogPath(), true);
    } else {
      TCorvanaSvcSessionData sesion;
      CorvanaSvcSessionData = &sesion;
      TCorvanaSvcServer servidor(datos);
      servidor.SetPublicador(&publicador);
      codigo = servidor.Run();
      CorvanaSvcSessionData = nullptr;
      CerrarBasesEmpresa();  // the staff app's company attachments, before the hotel database
    }
  } catch (const EArranqueServicio& e) {
    Fallo(e.what(), true);
    codigo = kSalidaErrorArranque;
  } catch (const std::exception& e) {
    Fallo(e.what(), false);
    codigo = kSalidaErrorArranque;
  } catch (...) {
    Fallo("", false);
    codigo = kSalidaErrorArranque;
  }
  SetNotifier(nullptr);
  EndFirebirdClient();
  return codigo;
}
