// Dynamic DNS: keeps the No-IP host name of the hotel pointed at the line's
// public address. Timer job of the main thread; the requests themselves are
// the ones the configuration program shares (foundation/datosservicio.h).
#include "foundation/ajustesservicio.h"
#include "foundation/datosservicio.h"
#include "platform/formats.h"
#include "platform/http.h"
#include "platform/inifile.h"
#include "platform/servicelog.h"
#include "service/data/fcorvanasvcdata.h"

void TFCorvanaSvcData::GetIPPublica() {
  try {
    // No reply: the next tick asks again and the address stays as it was.
    if (auto ip = ConsultarIPPublica(*IniFile)) UltimaIPPublica = *ip;
  } catch (...) {
    // The echo page is asked again at the next tick.
  }
}

void TFCorvanaSvcData::ActualizarNoIp() {
  try {
    const std::string anterior = UltimaIPPublica;
    GetIPPublica();
    if (UltimaIPPublica == anterior) return;
  } catch (const std::exception& e) {
    EscribirLog(kLogWarning, std::string("Error actualizando ip. ") + e.what());
    return;
  }

  try {
    const std::string host = LeerAjusteTexto(*IniFile, "No-Ip", "Host");
    const std::string usuario = LeerAjusteTexto(*IniFile, "No-Ip", "Usuario");
    const std::string password = LeerAjusteSecreto(*IniFile, "No-Ip", "Password");
    const HttpResponse resp = PedirActualizacionNoIp(*IniFile, host, usuario, password, UltimaIPPublica);
    if (resp.status == 0) throw Exception(resp.error);
    if (resp.status >= 400) throw Exception(resp.statusLine.empty() ? "HTTP " + IntToStr(resp.status) : resp.statusLine);

    if (resp.status != 200) {
      EscribirLog(kLogWarning, "No se ha podido actualizar la IP. Error: " + resp.body);
      return;
    }
    const TRespuestaNoIp r = LeerRespuestaNoIp(resp.body);
    switch (r.tipo) {
      case TRespuestaNoIp::SinCambio:
        UltimaIPPublica = r.ip;
        EscribirLog(kLogInfo, "Servidor No-ip actualizado. La IP no ha cambiado.");
        break;
      case TRespuestaNoIp::Cambiada:
        UltimaIPPublica = r.ip;
        EscribirLog(kLogInfo, "Servidor No-ip actualizado. La IP ha cambiado a " + UltimaIPPublica);
        break;
      case TRespuestaNoIp::NoActualizada:
        EscribirLog(kLogWarning, "Servidor No-ip no actualizado. Error " + resp.body);
        break;
    }
  } catch (const std::exception& e) {
    EscribirLog(kLogWarning, std::string("Error actualizando ip. ") + e.what());
  }
}
