/*
 * Turns a network failure into a short Spanish sentence for the user. The library's message is
 * lower-cased and searched for the fragments of a fixed table, row by row, and the first one found
 * decides the text. HTTP statuses take a separate path that needs no table. Nothing is kept
 * between calls.
 */
#include "components/erroresred.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

// A fragment with a capital letter could never match, since the message is lower-cased before the
// search.
struct TErrorRed {
  const char* fragmento;  // in lower case, as the library's message holds it
  const char* texto;
};

// First match wins: a time limit inside a TLS handshake is a time limit.
const TErrorRed kErrores[] = {
    {"request cancelled", "Operación cancelada."},
    {"timed out", "El servidor no ha respondido a tiempo."},
    {"timeout", "El servidor no ha respondido a tiempo."},
    {"stalled", "El servidor no ha respondido a tiempo."},
    {"resolve", "No se encuentra el servidor: revise su nombre."},
    {"couldn't connect", "No se puede conectar con el servidor."},
    {"connection refused", "No se puede conectar con el servidor."},
    {"failed to connect", "No se puede conectar con el servidor."},
    {"login denied", "El servidor ha rechazado el usuario o la contraseña."},
    {"authentication", "El servidor ha rechazado el usuario o la contraseña."},
    {"certificate", "El certificado del servidor no es de confianza."},
    {"ssl", "No se puede establecer una conexión segura con el servidor."},
    {"tls", "No se puede establecer una conexión segura con el servidor."},
    {"plain http is not allowed", "La dirección no es https y la configuración no admite http."},
    {"unsupported address", "La dirección no es válida: solo se admite https."},
    {"invalid smtp server", "El nombre del servidor SMTP no es válido."},
    {"invalid smtp port", "El puerto del servidor SMTP no es válido."},
    {"invalid sender", "La dirección del remitente no es válida."},
    {"invalid recipient", "La dirección del destinatario no es válida."},
    {"no recipient", "Falta la dirección del destinatario."},
    {"rcpt failed", "El servidor ha rechazado la dirección del destinatario."},
    {"mail failed", "El servidor ha rechazado la dirección del remitente."},
    {"recv failure", "Se ha perdido la conexión con el servidor."},
    {"send failure", "Se ha perdido la conexión con el servidor."},
    {"connection reset", "Se ha perdido la conexión con el servidor."},
    {"empty reply", "Se ha perdido la conexión con el servidor."},
    {"partial file", "Se ha perdido la conexión con el servidor."},
    {"transfer closed", "Se ha perdido la conexión con el servidor."},
};

}  // namespace

std::string TextoErrorRed(const std::string& detalle, const char* desconocido) {
  std::string minusculas;
  // The lambda takes unsigned char because tolower is undefined for negative values, which
  // accented bytes become where char is signed.
  std::transform(detalle.begin(), detalle.end(), std::back_inserter(minusculas),
                 [](unsigned char c) { return char(std::tolower(c)); });
  // Row order settles messages that hold several fragments: "SSL connection timeout" contains both
  // "timeout" and "ssl" and is reported as a time limit, and "SSL certificate problem" stops at
  // "certificate". New general fragments belong below the specific ones.
  for (const TErrorRed& e : kErrores)
    if (minusculas.find(e.fragmento) != std::string::npos) return e.texto;
  // An empty message matches no row and ends here too. Null asks for the original text, with its
  // capitals intact.
  return desconocido ? std::string(desconocido) : detalle;
}

std::string TextoEstadoHttp(int estado) {
  // 401 shares its wording with the login rows of the table, so a refused password reads the same
  // over either path.
  if (estado == 401) return "El servidor ha rechazado el usuario o la contraseña.";
  return "El servidor ha respondido con un error (" + std::to_string(estado) + ").";
}
