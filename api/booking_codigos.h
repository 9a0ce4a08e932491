#pragma once
// Writing a row of the older hotel schema under a code taken from a gap scan
// (bookings, booking sources, customers), and the customer columns that the
// web's writers of an older CLIENTE row share. The scan sees committed rows only,
// so two calls at the same time can take the same code: the table's primary
// key refuses the second insert, and the writer scans again from the code
// above it, a bounded number of times.
//
// Ownership: nothing is kept; the functions given are called during the call
// only. Threads: the caller's, with its connection.
#include <cstdint>
#include <functional>

class TIBSQL;

namespace booking {

struct ClienteWeb;

// How many codes a writer tries before it gives up with the key's error.
inline constexpr int kIntentosCodigoLibre = 20;

// Calls insertar(codigo) with codigo = codigoLibre(1); when the insert is
// refused for a key or lock conflict, tries again with codigoLibre(codigo + 1),
// up to kIntentosCodigoLibre codes. Returns the code written; any other error,
// or the last conflict, leaves the call.
int32_t InsertarConCodigoLibre(const std::function<int32_t(int32_t desde)>& codigoLibre,
                               const std::function<void(int32_t codigo)>& insertar);

// Binds the columns of an older CLIENTE row that the sign-up, the change and
// a web booking's new customer take from the customer text: DNI, TIPODOCUMENTO,
// FECHAEXPED, NOMBRE, APELLIDO1, APELLIDO2, FECHANAC, PAIS_NACIMIENTO,
// DIRECCION, POBLACION, PROVINCIA_, AUTONOMIA_, PAIS_, TLFFIJO, TLFMOVIL,
// CODPOSTAL, EMAIL, TTARJETA, CADUCIDADTJ, SEXO (no date and codes below 1
// as NULL). The code, the card number and the ledger account are the
// caller's to bind.
void BindClienteV4(TIBSQL& sql, const ClienteWeb& c);

}  // namespace booking
