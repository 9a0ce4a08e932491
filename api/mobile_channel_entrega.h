#pragma once
// The mobile methods' hand-off of one booking change to the channel manager
// that the call's session names (its ProveedorChannel and connection
// settings), so that the channel's availability follows the hotel's.
//
// Use: after the booking change is committed; the caller sets the session
// module's EnviarDisponibilidadChannel first where it chooses whether freed
// nights go back to the channel.
// Ownership: the manager is made and dropped inside the call; the bookings
// and the module stay the caller's and are only read.
// Transactions: runs in the module's transaction (the frame's) and commits
// it on success (mobile::Confirmar; the availability download stores its
// copy in a transaction of its own); a failure is raised and what it left
// uncommitted is rolled back by the frame.
// Threads: the calling request's thread, with that request's module.

class IModuloDatosSesion;
class TReservaHotel;

namespace mobile {

// Creates the session's channel manager with the module's query and hands it
// `reserva` (`anterior`: the booking as stored before a change, else
// nullptr; `liberar`: the booking gives all its nights back, as on deletion
// or cancellation). Returns false, with nothing done, when the provider
// names no channel manager (TextoProveedorChannelDesconocido says why);
// raises Exception with the channel's own text when the manager cannot be
// set up or the update fails.
bool EntregarReservaAChannel(IModuloDatosSesion& modulo, TReservaHotel& reserva, TReservaHotel* anterior, bool liberar);

}  // namespace mobile
