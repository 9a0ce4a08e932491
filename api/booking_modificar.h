#pragma once
// Booking site: a customer changes a web booking (holder, telephone, deposit
// and the whole set of lines), a free function of the call registered by
// RegisterBookingModificar.
#include <cstdint>
#include <string>

#include "api/callcontext.h"

namespace booking {

// CabeceraReserva: holder--telephone--date--deposit--integer--number (the
// date, integer and number are only checked). The result is localizador
// when the change was written, and when the header is empty (nothing
// changed); "ERROR. NO SE PUDO MODIFICAR LA RESERVA" when it was refused or
// failed (a failure logged at level 2), with nothing changed. A header that
// does not convert raises EConvertError before anything is read. The older
// generation changes the booking CodReserva of TipoRes's table ("SINH":
// provisional) when it carries the locator; the newer one the reservation
// of the locator.
std::string ModificarReserva(api::CallContext& llamada, int32_t CodReserva, const std::string& localizador,
                             const std::string& TipoRes, const std::string& CabeceraReserva,
                             const std::string& DetallesReserva);

void RegisterBookingModificar(api::ClaseServidor& cls);

}  // namespace booking
