/*
 * Switches a Firebird database between full shutdown and online by attaching with a hand-built
 * parameter block; the two public functions differ only in the item and mode byte they hand to the
 * shared helper.
 */
#include "apagado_bd.h"

#include <ibase.h>

#include <string>

#include "platform/db/ibx.h"

namespace {

// Attaches with a parameter block that changes the database's shutdown state, then detaches.
void CambiarEstado(const std::string& fichero, char parametro, char valor) {
  PrepareFirebirdClient();
  std::string dpb(1, char(isc_dpb_version1));
  const std::string usuario = "SYSDBA";
  // Each item is a tag, one length byte and the value, so the name may not exceed 255 bytes.
  dpb += char(isc_dpb_user_name);
  dpb += char(usuario.size());
  dpb += usuario;
  dpb += parametro;
  dpb += char(1);
  dpb += valor;
  if (parametro == char(isc_dpb_shutdown)) {
    dpb += char(isc_dpb_shutdown_delay);
    dpb += char(2);
    dpb += std::string(2, '\0');
  }
  ISC_STATUS_ARRAY st;
  isc_db_handle h = 0;
  if (isc_attach_database(st, 0, fichero.c_str(), &h, short(dpb.size()), dpb.data())) {
    // A full shutdown refuses even the attachment that asked for it, once done.
    if (parametro == char(isc_dpb_shutdown) && st[1] == isc_shutdown) return;
    std::string mensaje = "No se pudo cambiar el estado de " + fichero;
    char linea[512];
    // fb_interpret moves p along the status vector and returns 0 after the last message, which
    // ends the loop.
    for (const ISC_STATUS* p = st; fb_interpret(linea, sizeof linea, &p) > 0;) mensaje += std::string(": ") + linea;
    throw EIBError(mensaje, long(st[1]), 0);
  }
  isc_detach_database(st, &h);
}

}  // namespace

void ApagarBaseDatos(const std::string& fichero) {
  CambiarEstado(fichero, char(isc_dpb_shutdown), char(isc_dpb_shut_full | isc_dpb_shut_force));
}

void EncenderBaseDatos(const std::string& fichero) {
  CambiarEstado(fichero, char(isc_dpb_online), char(isc_dpb_shut_normal));
}
