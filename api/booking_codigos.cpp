// Next free codes of the older hotel schema: the first code from 1 (or from a
// given code) up that the table does not use, read afresh on every call, and
// the ledger account of a new customer.
#include "api/booking_codigos.h"

#include <cstdint>
#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "api/booking_entrada.h"
#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

constexpr int32_t kCodigoMaximo = std::numeric_limits<int32_t>::max();

// The walk over the codes from `desde` up. Codes below it (0 and negative
// ones included) are not read: they neither stop the walk at 1 nor push it
// past a free code.
int32_t PrimerCodigoLibre(TIBQuery& q, const char* select, int32_t desde) {
  if (desde < 1) desde = 1;
  return FirstFreeNumber(q, {select}, {{"DESDE", desde}}, kCodigoMaximo, desde);
}

// A date column: NULL for no date.
SqlParam FechaONulo(std::string_view nombre, TDateTime d) {
  return d.Val != 0 ? SqlParam(nombre, SqlDate{d}) : SqlParam(nombre, SqlNull);
}

// A code column: the code when it is 1 or more, else NULL.
SqlParam CodigoONulo(std::string_view nombre, int32_t codigo) {
  return codigo >= 1 ? SqlParam(nombre, codigo) : SqlParam(nombre, SqlNull);
}

}  // namespace

namespace booking {

int32_t InsertarConCodigoLibre(const std::function<int32_t(int32_t desde)>& codigoLibre,
                               const std::function<void(int32_t codigo)>& insertar) {
  int32_t codigo = codigoLibre(1);
  for (int intento = 1;; ++intento) {
    try {
      insertar(codigo);
      return codigo;
    } catch (const EIBError& e) {
      // Another call wrote this code and has not committed yet (or just did).
      if (!e.IsKeyOrLockConflict() || intento >= kIntentosCodigoLibre || codigo == kCodigoMaximo) throw;
    }
    codigo = codigoLibre(codigo + 1);
  }
}

void BindClienteV4(TIBSQL& sql, const ClienteWeb& c) {
  BindParams(sql, {{"DNI", c.documento},
                   {"TIPODOCUMENTO", c.tipoDocumento},
                   FechaONulo("FECHAEXPED", c.fechaExpedicion),
                   {"NOMBRE", c.nombre},
                   {"APELLIDO1", c.apellido1},
                   {"APELLIDO2", c.apellido2},
                   FechaONulo("FECHANAC", c.fechaNacimiento),
                   CodigoONulo("PAIS_NACIMIENTO", c.paisNacimiento),
                   {"DIRECCION", c.direccion},
                   {"POBLACION", c.poblacion},
                   CodigoONulo("PROVINCIA_", c.provincia),
                   CodigoONulo("AUTONOMIA_", c.autonomia),
                   CodigoONulo("PAIS_", c.pais),
                   {"TLFFIJO", c.telefonoFijo},
                   {"TLFMOVIL", c.telefonoMovil},
                   {"CODPOSTAL", c.codigoPostal},
                   {"EMAIL", c.email},
                   {"TTARJETA", c.tipoTarjeta},
                   FechaONulo("CADUCIDADTJ", c.caducidadTarjeta),
                   {"SEXO", c.sexo}});
}

}  // namespace booking

int32_t TCorvanaSvc::GetPrimerCodigoLibreReserva(TConexionLlamada& con, int32_t desde) {
  // The code comes from the table that will receive the header.
  return PrimerCodigoLibre(con.QueryGeneral,
                           booking::AssignsRoomsOlder(contexto_)
                               ? "SELECT RESERVA_ FROM RESERVA_CORVANA WHERE RESERVA_>=:DESDE ORDER BY RESERVA_ ASC"
                               : "SELECT RESERVAPROV_ FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_>=:DESDE "
                                 "ORDER BY RESERVAPROV_ ASC",
                           desde);
}

int32_t TCorvanaSvc::GetPrimerCodigoLibreProcedencia(TConexionLlamada& con, int32_t desde) {
  return PrimerCodigoLibre(con.QueryGeneral,
                           "SELECT PROCEDENCIA_ FROM PROCEDENCIA WHERE PROCEDENCIA_>=:DESDE ORDER BY PROCEDENCIA_ ASC",
                           desde);
}

int32_t TCorvanaSvc::GetPrimerCodigoLibreCliente(TConexionLlamada& con, int32_t desde) {
  return PrimerCodigoLibre(con.QueryGeneral,
                           "SELECT CLIENTE_ FROM CLIENTE WHERE CLIENTE_>=:DESDE ORDER BY CLIENTE_ ASC", desde);
}

std::string TCorvanaSvc::GetCuentaContableCliente(TConexionLlamada& con, int32_t codigo) {
  TIBQuery& q = con.QueryGeneral;
  OpenSQL(q, {"SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME='LONCCC' AND SECTION='CONTABILIDAD'"});
  if (q.Eof()) {
    q.Close();
    return std::string();
  }
  // A value that is no integer raises and ends the caller's save.
  const int longitud = q.FieldByName("OPTIONVALUE").AsInteger();
  q.Close();
  if (longitud <= 0) return std::string();
  const std::string digitos = std::to_string(codigo);
  std::string cuenta = "430";
  const int ceros = longitud - int(digitos.size()) - 3;
  if (ceros > 0) cuenta.append(std::size_t(ceros), '0');
  cuenta += digitos;
  cuenta.resize(std::min(cuenta.size(), std::size_t(longitud)));
  return cuenta;
}
