// Dynamic DNS: keeps the No-IP host name of the hotel pointed at the line's
// public address. Timer job of the main thread.
#include <cstdio>

#include "platform/formats.h"
#include "platform/http.h"
#include "platform/inifile.h"
#include "platform/scramble.h"
#include "platform/servicelog.h"
#include "service/data/fcorvanasvcdata.h"

namespace {

// Page that answers "... Current IP Address: a.b.c.d</body></html>".
const char* const kURLIPPublicaDefecto = "https://checkip.dyndns.org/";
const char* const kURLActualizacionDefecto = "https://dynupdate.no-ip.com/nic/update";

std::string CodificarURL(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(char(c));
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Trust and plain-HTTP permission of the No-IP requests, from the settings.
void AplicarOpciones(TFCorvanaSvcData& datos, HttpClientOptions& o) {
  o.caFile = datos.FicheroCA();
  o.allowPlainHttp = datos.IniFile->ReadBool("No-Ip", "PermitirHTTP", false);
  o.connectTimeoutMs = 30000;
  o.timeoutMs = 60000;
}

}  // namespace

void TFCorvanaSvcData::GetIPPublica() {
  try {
    HttpRequest req;
    AplicarOpciones(*this, req);
    req.userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    req.headers.emplace_back("Accept", "text/html, */*");
    req.url = IniFile->ReadString("No-Ip", "URLIPPublica", kURLIPPublicaDefecto);
    const HttpResponse resp = HttpFetch(req);
    if (resp.status == 0) return;  // unreachable: the next tick tries again
    if (resp.status != 200) {
      UltimaIPPublica.clear();
      return;
    }
    std::string ip;
    const size_t marca = resp.body.find("Current IP Address: ");
    if (marca != std::string::npos) {
      std::string resto = resp.body.substr(marca + 20);
      const size_t fin = resto.find("</body></html>");
      if (fin != std::string::npos) ip = Trim(resto.substr(0, fin));
    }
    UltimaIPPublica = ip;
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
    EscribirLog(kLogWarning, std::string("Error actualziando ip. ") + e.what());
    return;
  }

  try {
    const std::string host = IniFile->ReadString("No-Ip", "Host", "");
    const std::string usuario = IniFile->ReadString("No-Ip", "Usuario", "");
    const std::string password = UnscrambleString(IniFile->ReadString("No-Ip", "Password", ""), kSettingsScrambleKey,
                                                  kSettingsScrambleC1, kSettingsScrambleC2);

    // The account travels in the Authorization header, never in the URL.
    HttpRequest req;
    AplicarOpciones(*this, req);
    req.url = IniFile->ReadString("No-Ip", "URLActualizacion", kURLActualizacionDefecto) +
              "?hostname=" + CodificarURL(host) + "&myip=" + CodificarURL(UltimaIPPublica);
    req.user = usuario;
    req.password = password;
    const HttpResponse resp = HttpFetch(req);
    if (resp.status == 0) throw Exception(resp.error);
    if (resp.status >= 400) throw Exception(resp.statusLine.empty() ? "HTTP " + IntToStr(resp.status) : resp.statusLine);

    const std::string& respuesta = resp.body;
    if (resp.status == 200) {
      if (respuesta.find("nochg") != std::string::npos) {
        UltimaIPPublica = Trim(StringReplace(respuesta, "nochg ", "", true));
        EscribirLog(kLogInfo, "Servidor No-ip actualizado. La IP no ha cambiado.");
      } else if (respuesta.find("good") != std::string::npos) {
        UltimaIPPublica = Trim(StringReplace(respuesta, "good ", "", true));
        EscribirLog(kLogInfo, "Servidor No-ip actualizado. La IP ha cambiado a " + UltimaIPPublica);
      } else {
        EscribirLog(kLogWarning, "Servidor No-ip no actualizado. Error " + respuesta);
      }
    } else {
      EscribirLog(kLogWarning, "No se ha podido actualizar la IP. Error: " + respuesta);
    }
  } catch (const std::exception& e) {
    EscribirLog(kLogWarning, std::string("Error actualizando ip. ") + e.what());
  }
}
