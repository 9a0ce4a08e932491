#include "foundation/actualizacion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "foundation/vistapaths.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/http.h"
#include "platform/paths.h"
#include "platform/stringlist.h"

namespace fs = std::filesystem;

namespace {

// Last segment of the address' path, or "" when there is none worth using.
// The name is only ever used inside our download folder, so anything that
// could lead out of it (separators, "." and "..") or is not printable is refused.
std::string BaseNameOfUrl(const std::string& url) {
  size_t start = 0;
  if (size_t scheme = url.find("://"); scheme != std::string::npos) {
    start = url.find_first_of("/?#", scheme + 3);
    if (start == std::string::npos) return {};
  }
  size_t end = url.find_first_of("?#", start);
  std::string path = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (char& c : path)
    if (c == '\\') c = '/';
  std::string base = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (base.empty() || base == "." || base == "..") return {};
  for (unsigned char c : base)
    if (c < 0x20 || c == 0x7F) return {};
  return base;
}

// Label of the program as one folder name.
std::string FolderLabel(std::string label) {
  for (char& c : label)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  if (label == "." || label == "..") label = "_";
  return label;
}

// Bytes that may not stand in an address are written as %XX; what is there
// already (including %XX sequences) is kept.
std::string UrlEncode(const std::string& url) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c)) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Writes the bytes to a new file in the folder and puts it in the place of
// `target`, so that an interrupted save never leaves half a file under that name.
void SaveReplacing(const std::string& folder, const std::string& target, const std::string& bytes) {
  std::string tmp = PathJoin(folder, ".descarga-XXXXXX");
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw EOSError(SystemError("Cannot create a file in " + folder));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string err = SystemError("Cannot write " + target);
      ::close(fd);
      ::unlink(tmp.c_str());
      throw EOSError(err);
    }
    done += size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    std::string err = SystemError("Cannot write " + target);
    ::unlink(tmp.c_str());
    throw EOSError(err);
  }
  if (::rename(tmp.c_str(), target.c_str()) != 0) {
    std::string err = SystemError("Cannot save " + target);
    ::unlink(tmp.c_str());
    throw EOSError(err);
  }
}

}  // namespace

std::string NombreFicheroDescarga(const std::string& url, int major, int minor, int release, int build) {
  std::string base = BaseNameOfUrl(url);
  std::string stem = base, ext;
  if (size_t dot = base.find_last_of('.'); dot != std::string::npos) {
    stem = base.substr(0, dot);
    ext = base.substr(dot);
  }
  if (stem.empty()) stem = "update";
  return stem + " " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) + "." +
         std::to_string(build) + ext;
}

TActualizacion::TActualizacion() : fecha(Now()) {}

void TActualizacion::CopiarDe(const TActualizacion&) {}

void TActualizacion::CargarDeLista(const TStringList& lista) {
  fecha = StrToDateTime(lista.Values("fecha"), SpanishFormat());
  urlActualizacion = lista.Values("urlActualizacion");
  urlInstruccionesActualizacion = lista.Values("urlInstruccionesActualizacion");
  urlInstalacion = lista.Values("urlInstalacion");
  urlInstruccionesInstalacion = lista.Values("urlInstruccionesInstalacion");
  major = StrToInt(lista.Values("major"));
  minor = StrToInt(lista.Values("minor"));
  release = StrToInt(lista.Values("release"));
  build = StrToInt(lista.Values("build"));
}

void TActualizacion::Informar(const std::string& mensaje, int tipo) noexcept {
  try {
    if (callbackProgreso) callbackProgreso(mensaje, tipo);
  } catch (...) {
    // The display of a message must not change the outcome of the download.
  }
}

bool TActualizacion::Descargar(std::string& rutaSalida) {
  cancelado_.store(false);
  try {
    const TVistaPaths& paths = carpetas ? *carpetas : GetVistaPaths();
    if (paths.GetAppData().empty()) throw Exception("No hay carpeta de datos de aplicación del usuario");
    // Only the user's folder: the shared folders keep their product
    // sub-folder, and nothing is made under the common data folder.
    const std::string subcarpeta = "\\Tavero\\QXupdates\\" + FolderLabel(etiquetaPrograma) + "\\";
    std::string folder = PathJoin(paths.GetAppData(), subcarpeta);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    fs::create_directories(folder);
    const std::string target = PathJoin(folder, NombreFicheroDescarga(urlInstalacion, major, minor, release, build));

    HttpRequest req;
    static_cast<HttpClientOptions&>(req) = clienteHttp ? *clienteHttp : HttpClientOptions{};
    req.url = UrlEncode(urlInstalacion);
    req.cancel = &cancelado_;
    if (callbackDescarga)
      req.progress = [this](uint64_t bytes, uint64_t total) {
        callbackDescarga(bytes, total);
        return !cancelado_.load();
      };
    HttpResponse resp = HttpFetch(req);

    if (cancelado_.load()) {
      Informar("Descarga cancelada", 1);
      return false;
    }
    if (!resp.error.empty()) throw Exception(resp.error);
    if (!resp.Ok()) throw Exception(resp.statusLine.empty() ? "HTTP " + std::to_string(resp.status) : resp.statusLine);

    SaveReplacing(folder, target, resp.body);
    rutaSalida = target;
    Informar("Descarga completa", 0);
    return true;
  } catch (const std::exception& e) {
    Informar("Error descargando actualización:", 1);
    Informar(e.what(), -1);
    return false;
  }
}

void TActualizacion::CerrarConexion() { cancelado_.store(true); }
