#pragma once
// The customer as the booking site hands it over (the customer text of a
// sign-up, a change or a booking, read by api/booking_entrada.h), and the
// block of notes that keeps it on a booking to the generic web customer.
//
// Plain values: nothing is kept or shared; any thread may use them. Texts
// are UTF-8.
#include <string>

#include "platform/datetime.h"

namespace booking {

// The 21 fields of the customer text, in its order.
struct ClienteWeb {
  std::string tipoDocumento;   // 1
  std::string documento;       // 2
  TDateTime fechaExpedicion;   // 3
  std::string nombre;          // 4
  std::string apellido1;       // 5
  std::string apellido2;       // 6
  std::string sexo;            // 7
  TDateTime fechaNacimiento;   // 8
  int paisNacimiento = 0;      // 9
  std::string direccion;       // 10
  std::string poblacion;       // 11
  int provincia = 0;           // 12
  int autonomia = 0;           // 13
  int pais = 0;                // 14
  std::string telefonoFijo;    // 15
  std::string telefonoMovil;   // 16
  std::string codigoPostal;    // 17
  std::string email;           // 18
  std::string tipoTarjeta;     // 19
  std::string numeroTarjeta;   // 20: a card number, never to be logged
  TDateTime caducidadTarjeta;  // 21
};

// The labelled customer block that a booking to the generic web customer
// keeps in its notes, the customer's own data being stored nowhere else:
// five groups ("Nombre: ..." ... "Caducidad de Tarjeta: ..."), the present
// items of a group joined by "  ||  ", each non-empty group of the first four
// closed by CR LF. A text is present when not empty, a date when set
// ("dd/mm/yyyy"), a code when not 0. It holds the card number: a booking's
// notes, never a log line.
std::string BloqueCliente(const ClienteWeb& c);

}  // namespace booking
