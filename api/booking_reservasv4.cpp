// Web bookings of the older hotel schema: the save (booking source, customer,
// header and lines in one transaction), the lines writer that the save and
// the change of a booking share, and the change itself. Plain SQL on the
// older tables, in the call's own transaction, under the booking write lock
// on the lines' TIPOHAB rows, taken before the first look-up and held to the
// commit.
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/booking_codigos.h"
#include "api/booking_entrada.h"
#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "channel/wubookv4.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueoreservas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/inifile.h"

namespace {

constexpr const char* kErrorGuardar = "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA";
constexpr const char* kSinHabitaciones = "SINH";
constexpr const char* kSeccionReservas = "Reservas";

// How the older writers read the texts: a customer date only when it has ten
// characters, and every supplement price that is there, flag or not.
booking::LecturaEntrada LecturaV4() {
  booking::LecturaEntrada l;
  l.fechasCliente = booking::ReglaFecha::DiezCaracteres;
  l.preciosSoloConMarca = false;
  return l;
}

// Whole days from `desde` to `hasta`, the fraction cut off toward zero.
int Dias(TDateTime desde, TDateTime hasta) { return int(std::trunc(hasta.Val - desde.Val)); }

std::string Fecha(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// A code column: the code when it is 1 or more, else NULL.
SqlParam CodigoONulo(std::string_view nombre, int32_t codigo) {
  return codigo >= 1 ? SqlParam(nombre, codigo) : SqlParam(nombre, SqlNull);
}

// The header table of a tag, from this fixed list.
struct TablaReservaV4 {
  const char* cabecera;
  const char* clave;
  const char* lineas;
};
TablaReservaV4 TablaDe(const std::string& etiqueta) {
  if (etiqueta == kSinHabitaciones) return {"RESERVA_PROVISIONAL", "RESERVAPROV_", "DETALLERESERVA_PROVISIONAL"};
  return {"RESERVA_CORVANA", "RESERVA_", "DETALLERESERVA_CORVANA"};
}

// The type of a room; the text itself when no room has that code (it is then
// counted as a room type).
std::string TipoDeHabitacion(TIBQuery& q, const std::string& habitacion) {
  OpenSQL(q, {"SELECT TIPOHAB_ FROM HABITACION WHERE HABITACION_=:HABITACION_"}, {{"HABITACION_", habitacion}});
  const std::string tipo = q.Eof() ? habitacion : q.FieldByName("TIPOHAB_").AsString();
  q.Close();
  return tipo;
}

// Whether a line of another booking that is not cancelled, or a block, holds
// the room for a night of [f1, f2). Lines written earlier in this transaction
// count.
bool HabitacionOcupada(TIBQuery& q, const std::string& habitacion, TDateTime f1, TDateTime f2) {
  OpenSQL(q,
          {"SELECT (SELECT COUNT(*) FROM DETALLERESERVA_CORVANA D JOIN RESERVA_CORVANA R ON R.RESERVA_=D.RESERVA_",
           " WHERE D.HABITACION_=:H AND D.FECHAIN<:F2 AND D.FECHAOUT>:F1 AND (R.ANULADA='N' OR R.ANULADA IS NULL))",
           "+ (SELECT COUNT(*) FROM BLOQUEO_HABITACION B",
           " WHERE B.HABITACION_=:H AND B.FECHA_INI<:F2 AND B.FECHA_FIN>:F1)",
           "FROM RDB$DATABASE"},
          {{"H", habitacion}, {"F1", SqlDate{f1}}, {"F2", SqlDate{f2}}});
  const bool ocupada = q.Fields(0).AsInteger() > 0;
  q.Close();
  return ocupada;
}

// The room types whose TIPOHAB rows a save of these lines locks: field 1 of
// each line, or the type of the room it names when lines name rooms.
std::vector<std::string> TiposDeLineas(TIBQuery& q, const std::string& lineas, bool nombranHabitacion) {
  std::vector<std::string> tipos;
  const booking::LecturaEntrada lectura = LecturaV4();
  for (const std::string& item : booking::ItemsLineas(lineas)) {
    const std::string campo = booking::LeerLinea(item, lectura).tipoHabitacion;
    tipos.push_back(nombranHabitacion ? TipoDeHabitacion(q, campo) : campo);
  }
  return tipos;
}

// Widens the header's stay to cover [entrada, salida): an arrival that is
// empty or later, a departure that is empty or earlier, moves; NDIAS follows.
void AmpliarEstancia(TConexionLlamada& con, const TablaReservaV4& t, int32_t codigo, TDateTime entrada,
                     TDateTime salida) {
  TIBQuery& q = con.QueryGeneral;
  const std::string condicion = std::string("WHERE ") + t.clave + "=:CODIGO";
  OpenSQL(q, {std::string("SELECT FECHAIN, FECHAOUT FROM ") + t.cabecera, condicion}, {{"CODIGO", codigo}});
  TDateTime fIn = 0, fOut = 0;
  if (!q.Eof()) {
    fIn = q.FieldByName("FECHAIN").AsDateTime();
    fOut = q.FieldByName("FECHAOUT").AsDateTime();
  }
  q.Close();
  const bool cambiaEntrada = int(fIn.Val) == 0 || fIn.Val > entrada.Val;
  const bool cambiaSalida = int(fOut.Val) == 0 || fOut.Val < salida.Val;
  if (!cambiaEntrada && !cambiaSalida) return;
  if (cambiaEntrada) fIn = entrada;
  if (cambiaSalida) fOut = salida;
  const char* columnas = cambiaEntrada && cambiaSalida ? " SET FECHAIN=:FECHAIN, FECHAOUT=:FECHAOUT, NDIAS=:NDIAS"
                         : cambiaEntrada               ? " SET FECHAIN=:FECHAIN, NDIAS=:NDIAS"
                                                       : " SET FECHAOUT=:FECHAOUT, NDIAS=:NDIAS";
  SetSQL(con.SQL, {std::string("UPDATE ") + t.cabecera + columnas, condicion});
  BindParams(con.SQL, {{"CODIGO", codigo}, {"NDIAS", int32_t(Dias(fIn, fOut))}});
  if (cambiaEntrada) BindParams(con.SQL, {{"FECHAIN", SqlDate{fIn}}});
  if (cambiaSalida) BindParams(con.SQL, {{"FECHAOUT", SqlDate{fOut}}});
  ExecSQL(con.SQL);
}

// The columns of a line from REGIMEN_ on, and their parameters, as both line
// tables have them.
constexpr const char* kColumnasLinea =
    "REGIMEN_, FECHAIN, FECHAOUT, NDIAS, SUPLETORIO, USOINDIVIDUAL, CUNA, MASCOTA, TERCERHUESPED, CUARTOHUESPED, "
    "COMENSALES, NINO, CANT_SUP_NINO, PRECIO, NUMNINOS, NUMADULTOS, PR_SUPLETORIO, PR_USOIND, PR_CUNA, PR_MASCOTA, "
    "PR_3H, PR_4H, PR_NINO)";
constexpr const char* kValoresLinea =
    ":REGIMEN_, :FECHAIN, :FECHAOUT, :NDIAS, :SUPLETORIO, :USOINDIVIDUAL, :CUNA, :MASCOTA, :TERCERHUESPED, "
    ":CUARTOHUESPED, :COMENSALES, :NINO, :CANT_SUP_NINO, :PRECIO, :NUMNINOS, :NUMADULTOS, :PR_SUPLETORIO, :PR_USOIND, "
    ":PR_CUNA, :PR_MASCOTA, :PR_3H, :PR_4H, :PR_NINO)";
// Flag and price columns of the seven supplements, in the order of the line
// text's fields 5 to 11 and 17 to 23.
constexpr const char* kMarcasLinea[booking::kSuplementosLinea] = {"SUPLETORIO", "USOINDIVIDUAL", "CUNA",
                                                                  "MASCOTA", "TERCERHUESPED", "CUARTOHUESPED",
                                                                  "NINO"};
constexpr const char* kPreciosLinea[booking::kSuplementosLinea] = {"PR_SUPLETORIO", "PR_USOIND", "PR_CUNA",
                                                                   "PR_MASCOTA", "PR_3H", "PR_4H", "PR_NINO"};

// Binds the columns from REGIMEN_ on: prices per night (the site sends them
// for the whole stay); the child supplement's price covers all its units.
void VincularLinea(TIBSQL& sql, const booking::LineaWeb& l, int noches) {
  BindParams(sql, {{"REGIMEN_", l.regimen},
                   {"FECHAIN", SqlDate{l.fechaEntrada}},
                   {"FECHAOUT", SqlDate{l.fechaSalida}},
                   {"NDIAS", int32_t(noches)},
                   {"COMENSALES", std::to_string(l.comensales)},
                   {"CANT_SUP_NINO", int32_t(l.unidadesNino)},
                   {"PRECIO", l.precioEstancia.value_or(0) / noches},
                   {"NUMNINOS", int32_t(l.ninos)},
                   {"NUMADULTOS", int32_t(l.adultos)}});
  for (std::size_t i = 0; i < booking::kSuplementosLinea; ++i) {
    double precio = l.preciosSuplemento[i].value_or(0) / noches;
    if (i == booking::kSuplementoNino) precio = l.unidadesNino >= 1 ? precio / l.unidadesNino : 0;
    BindParams(sql, {{kMarcasLinea[i], l.marcas[i]}, {kPreciosLinea[i], precio}});
  }
}

// [Reservas] EstadoReserva: the letters of CONFIRMADA and POSIBLE (0: NULL).
struct EstadoV4 {
  char confirmada = 0;
  char posible = 0;
};
EstadoV4 EstadoReserva(const std::string& estado) {
  if (estado == "Confirmada") return {'S', 0};
  if (estado == "No Confirmada") return {'N', 0};
  if (estado == "Posible") return {0, 'S'};
  return {};
}

}  // namespace

// ---- Booking lines -----------------------------------------------------------------

bool TCorvanaSvc::GuardarDetallesReservaV4(TConexionLlamada& con, int32_t codigo, const std::string& etiqueta,
                                           const std::string& lineas, bool asignarHabitaciones) {
  if (lineas.empty()) return false;
  const bool provisional = etiqueta == kSinHabitaciones;
  // A booking with rooms whose rooms the web does not choose names its room
  // in field 1, and is counted over that room's type.
  const bool nombraHabitacion = !provisional && !asignarHabitaciones;
  const TablaReservaV4 tabla = TablaDe(etiqueta);
  const booking::LecturaEntrada lectura = LecturaV4();
  TIBQuery& q = con.QueryGeneral;
  bool resultado = true;
  int32_t numero = 0;
  for (const std::string& item : booking::ItemsLineas(lineas)) {
    const booking::LineaWeb l = booking::LeerLinea(item, lectura);
    if (!resultado) return false;
    ++numero;
    const int noches = Dias(l.fechaEntrada, l.fechaSalida);
    // Its prices are per night: a line without nights has none.
    if (noches <= 0)
      throw EConvertError("La línea " + std::to_string(numero) + " de la reserva no tiene noches (" +
                          Fecha(l.fechaEntrada) + " - " + Fecha(l.fechaSalida) + ")");

    // Counted as for a new line, also when a booking is being changed: the
    // change has deleted the booking's old lines, so the booking's lines that
    // a count would give back are the ones written by this call, and giving
    // them back would let two overlapping lines share the last room.
    const std::string tipo = nombraHabitacion ? TipoDeHabitacion(q, l.tipoHabitacion) : l.tipoHabitacion;
    if (ContarHabitacionesLibresV4(con, tipo, l.fechaEntrada, l.fechaSalida, false, std::string(), 0) <= 0) {
      contexto_.EscribirLog(0, "No quedan habitaciones de tipo " + l.tipoHabitacion + " entre las fechas " +
                                   Fecha(l.fechaEntrada) + " y " + Fecha(l.fechaSalida));
      resultado = false;
      continue;
    }
    // A free room of the type is not enough when the line names its room.
    if (nombraHabitacion && HabitacionOcupada(q, l.tipoHabitacion, l.fechaEntrada, l.fechaSalida)) {
      contexto_.EscribirLog(0, "La habitación " + l.tipoHabitacion + " no está libre entre las fechas " +
                                   Fecha(l.fechaEntrada) + " y " + Fecha(l.fechaSalida));
      resultado = false;
      continue;
    }

    if (provisional) {
      SetSQL(con.SQL, {"INSERT INTO DETALLERESERVA_PROVISIONAL (RESERVAPROV_, NUMERO_, TIPOHAB_, ", kColumnasLinea,
                       " VALUES (:RESERVAPROV_, :NUMERO_, :TIPOHAB_, ", kValoresLinea});
      BindParams(con.SQL, {{"RESERVAPROV_", codigo}, {"NUMERO_", numero}, {"TIPOHAB_", l.tipoHabitacion}});
    } else {
      const std::string habitacion = asignarHabitaciones
                                         ? BuscarHabitacionLibreV4(con.Query, l.tipoHabitacion, l.fechaEntrada,
                                                                   l.fechaSalida)
                                         : l.tipoHabitacion;
      SetSQL(con.SQL, {"INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, ", kColumnasLinea,
                       " VALUES (:RESERVA_, :HABITACION_, ", kValoresLinea});
      BindParams(con.SQL, {{"RESERVA_", codigo}, {"HABITACION_", habitacion}});
    }
    VincularLinea(con.SQL, l, noches);
    ExecSQL(con.SQL);
    contexto_.EscribirLog(0, "Detalle de reserva guardado");
    AmpliarEstancia(con, tabla, codigo, l.fechaEntrada, l.fechaSalida);
  }
  return resultado;
}

// ---- The save ----------------------------------------------------------------------

std::string TCorvanaSvc::GuardarReservaV4(const std::string& CabeceraReserva, const std::string& DatosCliente,
                                          const std::string& DetallesReserva) {
  std::unique_ptr<TConexionLlamada> con;
  try {
    con = AbrirConexion();
    TIBQuery& q = con->QueryGeneral;
    const TIniFile* ini = contexto_.GetIniServicio();
    const int32_t clienteGenerico = ini ? ini->ReadInteger(kSeccionReservas, "ClienteGenerico", 0) : 0;
    const std::string nombreGenerico = ini ? ini->ReadString(kSeccionReservas, "NombreClienteGenerico", "") : "";
    const EstadoV4 estado =
        EstadoReserva(ini ? ini->ReadString(kSeccionReservas, "EstadoReserva", "No Confirmada") : "No Confirmada");
    const bool conHabitaciones = booking::AssignsRoomsOlder(contexto_);
    const std::string etiqueta = conHabitaciones ? "CONH" : kSinHabitaciones;
    const booking::LecturaEntrada lectura = LecturaV4();

    // The booking write lock, before the first look-up: saves of the same
    // room types then count free rooms one after the other.
    if (!CabeceraReserva.empty()) BloquearReservaV4(con->SQL, TiposDeLineas(q, DetallesReserva, false));

    // The booking source.
    int32_t procedencia = 0;
    OpenSQL(q, {"SELECT PROCEDENCIA_ FROM PROCEDENCIA WHERE DESCRIPCION='Página Web'"});
    if (!q.Eof()) procedencia = q.FieldByName("PROCEDENCIA_").AsInteger();
    q.Close();
    if (procedencia == 0)
      procedencia = booking::InsertarConCodigoLibre(
          [&](int32_t desde) { return GetPrimerCodigoLibreProcedencia(*con, desde); },
          [&](int32_t codigo) {
            ExecSQL(con->SQL,
                    {"INSERT INTO PROCEDENCIA (PROCEDENCIA_, DESCRIPCION, OBSERVACIONES) VALUES (:PROCEDENCIA_, "
                     ":DESCRIPCION, NULL)"},
                    {{"PROCEDENCIA_", codigo}, {"DESCRIPCION", "Página Web"}});
          });

    // The customer.
    booking::ClienteWeb cliente;
    int32_t codigoCliente = 0;
    if (!DatosCliente.empty()) {
      cliente = booking::LeerCliente(DatosCliente, lectura);
      if (clienteGenerico > 0) {
        contexto_.EscribirLog(0, "Usando cliente genérico para reservas web ");
      } else {
        // An empty document number names nobody: it gets a customer of its own.
        if (!cliente.documento.empty()) {
          OpenSQL(q, {"SELECT CLIENTE_ FROM CLIENTE WHERE UPPER(DNI)=UPPER(:DNI)"}, {{"DNI", cliente.documento}});
          if (!q.Eof()) codigoCliente = q.FieldByName("CLIENTE_").AsInteger();
          q.Close();
        }
        if (codigoCliente > 0) {
          contexto_.EscribirLog(0, "Cliente existente " + Format("%.6d", codigoCliente));
        } else {
          codigoCliente = booking::InsertarConCodigoLibre(
              [&](int32_t desde) { return GetPrimerCodigoLibreCliente(*con, desde); },
              [&](int32_t codigo) {
                const std::string cuenta = GetCuentaContableCliente(*con, codigo);
                SetSQL(con->SQL,
                       {"INSERT INTO CLIENTE (CLIENTE_, DNI, TIPODOCUMENTO, FECHAEXPED, NOMBRE, APELLIDO1, APELLIDO2, "
                        "FECHANAC, PAIS_NACIMIENTO, DIRECCION, POBLACION, PROVINCIA_, AUTONOMIA_, PAIS_, ",
                        "TLFFIJO, TLFMOVIL, CODPOSTAL, EMAIL, TTARJETA, NTARJETA, CADUCIDADTJ, SEXO,CCCLIENTE) VALUES ",
                        "(:CLIENTE_, :DNI, :TIPODOCUMENTO, :FECHAEXPED, :NOMBRE, :APELLIDO1, :APELLIDO2, :FECHANAC, "
                        ":PAIS_NACIMIENTO, :DIRECCION, :POBLACION, :PROVINCIA_, :AUTONOMIA_, :PAIS_, ",
                        ":TLFFIJO, :TLFMOVIL, :CODPOSTAL, :EMAIL, :TTARJETA, :NTARJETA, :CADUCIDADTJ, :SEXO,:CCCLIENTE)"});
                booking::BindClienteV4(con->SQL, cliente);
                BindParams(con->SQL, {{"CLIENTE_", codigo}, {"NTARJETA", cliente.numeroTarjeta}, {"CCCLIENTE", cuenta}});
                ExecSQL(con->SQL);
              });
          contexto_.EscribirLog(0, "Nuevo cliente " + Format("%.6d", codigoCliente));
        }
      }
    }

    // The header and its lines.
    int32_t codigo = 0;
    std::string localizador;
    if (!CabeceraReserva.empty()) {
      const booking::CabeceraWeb cab = booking::LeerCabecera(CabeceraReserva, lectura);
      const bool generico = clienteGenerico > 0;
      std::string observaciones;
      if (generico) {
        observaciones = booking::BloqueCliente(cliente);
        if (!cab.observaciones.empty()) observaciones += "\r\n Observaciones de la reserva: " + cab.observaciones;
      } else if (!cab.observaciones.empty()) {
        observaciones = "Observaciones de la reserva: " + cab.observaciones;
      }
      codigo = booking::InsertarConCodigoLibre(
          [&](int32_t desde) { return GetPrimerCodigoLibreReserva(*con, desde); },
          [&](int32_t c) {
            localizador = (conHabitaciones ? 'R' : 'P') + FormatDateTime("yyyymmdd", cab.fechaReserva) +
                          Format("%.7d", c);
            if (conHabitaciones)
              SetSQL(con->SQL,
                     {"INSERT INTO RESERVA_CORVANA (RESERVA_, NOMBRECLIENTE, TELEFONO, EMAIL, FECHARESERVA, PROCEDENCIA_, "
                      "DEPOSITO, CLIENTE_, ",
                      "PLAZO_ANULACION, IMPORTE_ANULACION, LOCALIZADOR_, TIPORESERVA, CONFIRMADA, POSIBLE, OBSERVACIONES) ",
                      "VALUES (:RESERVA_, :TITULAR, :TELEFONO, :EMAIL, CURRENT_TIMESTAMP, :PROCEDENCIA, :DEPOSITO, "
                      ":CLIENTE_, :PLAZO_ANULACION, :IMPORTE_ANULACION, :LOCALIZADOR_, ",
                      "'R', :CONFIRMADA, :POSIBLE, :OBSERVACIONES)"});
            else
              SetSQL(con->SQL,
                     {"INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_, TITULAR, TELEFONO, EMAIL, FECHARESERVA, "
                      "PROCEDENCIA_, DEPOSITO, CLIENTE_, ",
                      "PLAZO_ANULACION, IMPORTE_ANULACION, LOCALIZADOR_, CONFIRMADA, POSIBLE, OBSERVACIONES) ",
                      "VALUES (:RESERVA_, :TITULAR, :TELEFONO, :EMAIL, CURRENT_TIMESTAMP, :PROCEDENCIA, :DEPOSITO, "
                      ":CLIENTE_, :PLAZO_ANULACION, :IMPORTE_ANULACION, :LOCALIZADOR_, ",
                      ":CONFIRMADA, :POSIBLE, :OBSERVACIONES)"});
            BindParams(con->SQL,
                       {{"RESERVA_", c},
                        {"TITULAR", generico ? nombreGenerico : cab.titular},
                        {"TELEFONO", cab.telefono},
                        {"EMAIL", cliente.email},
                        {"PROCEDENCIA", procedencia},
                        {"DEPOSITO", cab.deposito},
                        CodigoONulo("CLIENTE_", generico ? clienteGenerico : codigoCliente),
                        cab.plazoAnulacion > 0 ? SqlParam("PLAZO_ANULACION", int32_t(cab.plazoAnulacion))
                                               : SqlParam("PLAZO_ANULACION", SqlNull),
                        cab.importeAnulacion > 0 ? SqlParam("IMPORTE_ANULACION", cab.importeAnulacion)
                                                 : SqlParam("IMPORTE_ANULACION", SqlNull),
                        {"LOCALIZADOR_", localizador},
                        SqlLetter("CONFIRMADA", estado.confirmada),
                        SqlLetter("POSIBLE", estado.posible),
                        generico || !observaciones.empty() ? SqlParam("OBSERVACIONES", observaciones)
                                                           : SqlParam("OBSERVACIONES", SqlNull)});
            ExecSQL(con->SQL);
          });

      // A line without a free room abandons the whole booking; the writer
      // has logged why.
      if (!GuardarDetallesReservaV4(*con, codigo, etiqueta, DetallesReserva, conHabitaciones)) {
        con->Transaccion().Rollback();
        return kErrorGuardar;
      }

      // The channel manager, when one takes its availability from here:
      // lowered before the commit, in this transaction, so that its counts
      // see the new lines. Its failure leaves the call and nothing is saved.
      // The sync reads the lines of a booking with rooms by its code: a
      // provisional booking's code names another booking there, so it is
      // not synced (its lines hold no room to count by).
      if (const std::optional<int32_t> idHotel = conHabitaciones ? IdHotelChannelV4(q) : std::nullopt)
        TSincronizacionWuBookV4(LeerConexionWuBookV4(contexto_.GetIniServicio()), contexto_)
            .DisminuirDisponibilidadChannel(q, codigo, *idHotel);
    }

    con->Transaccion().Commit();
    if (codigo <= 0) return kErrorGuardar;
    contexto_.EscribirLog(0, "Reserva guardada con éxito. Localizador: " + localizador);
    return localizador;
  } catch (const Exception& e) {
    if (con && con->Transaccion().InTransaction()) con->Transaccion().Rollback();
    contexto_.EscribirLog(2, std::string("No se ha podido guardar la reserva. Error: ") + e.what());
    return kErrorGuardar;
  }
}

// ---- The change ----------------------------------------------------------------------

bool TCorvanaSvc::ModificarReservaV4(TConexionLlamada& con, int32_t CodReserva, const std::string& localizador,
                                     const std::string& TipoRes, const std::string& titular,
                                     const std::string& telefono, double deposito,
                                     const std::string& DetallesReserva) {
  const TablaReservaV4 tabla = TablaDe(TipoRes);
  const bool provisional = TipoRes == kSinHabitaciones;
  TIBQuery& q = con.QueryGeneral;
  BloquearReservaV4(con.SQL, TiposDeLineas(q, DetallesReserva, !provisional));

  // Only the booking that carries this locator.
  OpenSQL(q, {std::string("SELECT ") + tabla.clave + " FROM " + tabla.cabecera,
              std::string("WHERE ") + tabla.clave + "=:CODIGO AND LOCALIZADOR_=:LOCALIZADOR_"},
          {{"CODIGO", CodReserva}, {"LOCALIZADOR_", localizador}});
  const bool suya = !q.Eof();
  q.Close();
  if (!suya) {
    contexto_.EscribirLog(2, "No se ha modificado la reserva " + std::to_string(CodReserva) +
                                 ": no es la del localizador " + localizador);
    return false;
  }

  SetSQL(con.SQL, {std::string("UPDATE ") + tabla.cabecera + " SET " + (provisional ? "TITULAR" : "NOMBRECLIENTE") +
                       "=:TITULAR, TELEFONO=:TELEFONO, DEPOSITO=:DEPOSITO ",
                   std::string("WHERE ") + tabla.clave + "=:CODIGO"});
  BindParams(con.SQL, {{"TITULAR", titular}, {"TELEFONO", telefono}, {"DEPOSITO", deposito}, {"CODIGO", CodReserva}});
  ExecSQL(con.SQL);
  ExecSQL(con.SQL, {std::string("DELETE FROM ") + tabla.lineas + " WHERE " + tabla.clave + "=:CODIGO"},
          {{"CODIGO", CodReserva}});
  return GuardarDetallesReservaV4(con, CodReserva, TipoRes, DetallesReserva, false);
}
