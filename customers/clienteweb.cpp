/*
 * Turns a customer's fields into one labelled text. Each field goes through a local helper that
 * drops absent values and appends the rest to its group, so the order of the calls is the order of
 * the text; the groups are joined at the end.
 */
#include "customers/clienteweb.h"

#include "platform/formats.h"

namespace booking {

std::string BloqueCliente(const ClienteWeb& c) {
  struct Grupo {
    std::string texto;
    void Texto(const char* etiqueta, const std::string& valor) {
      if (valor.empty()) return;
      // The separator depends on what the group already holds, so a skipped item leaves no gap:
      // "Ana", an empty first surname and "Ruiz" give "Nombre: Ana  ||  Segundo Apellido: Ruiz".
      if (!texto.empty()) texto += "  ||  ";
      texto += etiqueta + valor;
    }
    void Fecha(const char* etiqueta, TDateTime valor) {
      if (valor.Val != 0) Texto(etiqueta, FormatDateTime("dd/mm/yyyy", valor));
    }
    void Codigo(const char* etiqueta, int valor) {
      if (valor != 0) Texto(etiqueta, std::to_string(valor));
    }
  };
  Grupo g[5];
  g[0].Texto("Nombre: ", c.nombre);
  g[0].Texto("Primer Apellido: ", c.apellido1);
  g[0].Texto("Segundo Apellido: ", c.apellido2);
  g[0].Texto("Tipo de Documento: ", c.tipoDocumento);
  g[0].Texto("Número de Documento: ", c.documento);
  g[0].Fecha("Fecha de Expedición: ", c.fechaExpedicion);
  g[0].Texto("Sexo: ", c.sexo);
  g[1].Fecha("Fecha de Nacimiento: ", c.fechaNacimiento);
  g[1].Codigo("Nacionalidad: ", c.paisNacimiento);
  g[2].Texto("Dirección: ", c.direccion);
  g[2].Texto("Población: ", c.poblacion);
  g[2].Texto("Código Postal: ", c.codigoPostal);
  g[2].Codigo("Provincia: ", c.provincia);
  g[2].Codigo("Autonomía: ", c.autonomia);
  g[2].Codigo("País: ", c.pais);
  g[3].Texto("Tf. Fijo: ", c.telefonoFijo);
  g[3].Texto("Tf. Móvil: ", c.telefonoMovil);
  g[3].Texto("Email: ", c.email);
  g[4].Texto("Tipo de Tarjeta: ", c.tipoTarjeta);
  g[4].Texto("Número de Tarjeta: ", c.numeroTarjeta);
  g[4].Fecha("Caducidad de Tarjeta: ", c.caducidadTarjeta);
  std::string bloque;
  // The card group stays out of the loop because it takes no CR LF: without card data the block
  // ends in the previous group's line break, and with no data at all it is empty.
  for (int i = 0; i < 4; ++i)
    if (!g[i].texto.empty()) bloque += g[i].texto + "\r\n";
  return bloque + g[4].texto;
}

}  // namespace booking
