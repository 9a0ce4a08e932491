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

namespace {

// A refusal that sending the same address again would only repeat (No-IP
// calls such repeats abuse): bad account, blocked account or client, a host
// name that is not the account's or not a full name, a feature the account
// lacks.
bool RechazoDefinitivo(const std::string& cuerpo) {
  const std::string texto = Trim(cuerpo);
  const std::string palabra = texto.substr(0, texto.find_first_of(" \r\n"));
  for (const char* r : {"badauth", "abuse", "nohost", "notfqdn", "badagent", "!donator"})
    if (palabra == r) return true;
  return false;
}

}  // namespace

void TFCorvanaSvcData::ConfirmarIPNoIp(const std::string& ip) {
  ipNoIpConfirmada_ = ip;
  ipNoIpRechazada_.clear();
}

void TFCorvanaSvcData::ActualizarNoIp() {
  try {
    GetIPPublica();
    // Sent when the address is not the one the provider last took, unless
    // the provider refused this very address for good.
    if (UltimaIPPublica == ipNoIpConfirmada_ || UltimaIPPublica == ipNoIpRechazada_) return;
  } catch (const std::exception& e) {
    EscribirLog(kLogWarning, std::string("Error actualizando ip. ") + e.what());
    return;
  }

  // An update the provider did not take (no answer, a server error, "911",
  // an unknown reply) is sent again at the next tick; a refusal for good is
  // not, until the address changes.
  const std::string enviada = UltimaIPPublica;
  bool definitivo = false;
  try {
    const std::string host = LeerAjusteTexto(*IniFile, "No-Ip", "Host");
    const std::string usuario = LeerAjusteTexto(*IniFile, "No-Ip", "Usuario");
    const std::string password = LeerAjusteSecreto(*IniFile, "No-Ip", "Password");
    const HttpResponse resp = PedirActualizacionNoIp(*IniFile, host, usuario, password, UltimaIPPublica);
    if (resp.status == 0) throw Exception(resp.error);
    if (resp.status >= 400) {
      // A request the server refuses (its account or address) fails again
      // the same way; its own failure may not.
      definitivo = resp.status < 500;
      throw Exception(resp.statusLine.empty() ? "HTTP " + IntToStr(resp.status) : resp.statusLine);
    }

    if (resp.status != 200) {
      EscribirLog(kLogWarning, "No se ha podido actualizar la IP. Error: " + resp.body);
      return;
    }
    const TRespuestaNoIp r = LeerRespuestaNoIp(resp.body);
    switch (r.tipo) {
      case TRespuestaNoIp::SinCambio:
        UltimaIPPublica = r.ip;
        ConfirmarIPNoIp(r.ip);
        EscribirLog(kLogInfo, "Servidor No-ip actualizado. La IP no ha cambiado.");
        break;
      case TRespuestaNoIp::Cambiada:
        UltimaIPPublica = r.ip;
        ConfirmarIPNoIp(r.ip);
        EscribirLog(kLogInfo, "Servidor No-ip actualizado. La IP ha cambiado a " + UltimaIPPublica);
        break;
      case TRespuestaNoIp::NoActualizada:
        definitivo = RechazoDefinitivo(resp.body);
        EscribirLog(kLogWarning, "Servidor No-ip no actualizado. Error " + resp.body);
        break;
    }
  } catch (const std::exception& e) {
    EscribirLog(kLogWarning, std::string("Error actualizando ip. ") + e.what());
  }
  if (definitivo) {
    ipNoIpRechazada_ = enviada;
    EscribirLog(kLogWarning, "No se volverá a enviar la IP " + enviada + " a No-ip hasta que cambie.");
  }
}
