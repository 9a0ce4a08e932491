#include "hotel/v4/reservawebv4.h"

#include <cmath>
#include <optional>

#include "customers/clienteweb.h"
#include "customers/cuentasweb.h"
#include "foundation/codigolibre.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/reservaincierta.h"
#include "hotel/reservaweb.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

constexpr const char* kSinHabitaciones = "SINH";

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
  const char* titular;  // the header's holder column
};
TablaReservaV4 TablaDe(const std::string& etiqueta) {
  if (etiqueta == kSinHabitaciones)
    return {"RESERVA_PROVISIONAL", "RESERVAPROV_", "DETALLERESERVA_PROVISIONAL", "TITULAR"};
  return {"RESERVA_CORVANA", "RESERVA_", "DETALLERESERVA_CORVANA", "NOMBRECLIENTE"};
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
constexpr const char* kMarcasLinea[booking::kSuplementosLinea] = {"SUPLETORIO",    "USOINDIVIDUAL", "CUNA", "MASCOTA",
                                                                  "TERCERHUESPED", "CUARTOHUESPED", "NINO"};
constexpr const char* kPreciosLinea[booking::kSuplementosLinea] = {
    "PR_SUPLETORIO", "PR_USOIND", "PR_CUNA", "PR_MASCOTA", "PR_3H", "PR_4H", "PR_NINO"};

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

// The holder a booking's header stores: the generic customer's name when
// the settings name one.
std::string TitularGuardado(const booking::CabeceraWeb& cab, const AjustesReservaWebV4& ajustes) {
  return ajustes.clienteGenerico > 0 ? ajustes.nombreGenerico : cab.titular;
}

}  // namespace

TReservaWebV4::TReservaWebV4(TIBDatabase& bd, TIBTransaction& tr, TSvcContext& svc, HabitacionesLibresWebV4 libres)
    : bd_(bd),
      tr_(tr),
      svc_(svc),
      libres_(std::move(libres)),
      q_(std::make_unique<TIBQuery>(bd, tr)),
      sql_(std::make_unique<TIBSQL>(bd, tr)),
      cuentas_(std::make_unique<TCuentasWeb>(bd, tr, /*older=*/true)) {}

TReservaWebV4::~TReservaWebV4() = default;

// ---- Codes ----------------------------------------------------------------------------

int32_t TReservaWebV4::PrimerCodigoLibreReserva(bool conHabitaciones, int32_t desde) {
  // The code comes from the table that will receive the header.
  return PrimerCodigoLibreDesde(
      *q_,
      conHabitaciones ? "SELECT RESERVA_ FROM RESERVA_CORVANA WHERE RESERVA_>=:DESDE ORDER BY RESERVA_ ASC"
                      : "SELECT RESERVAPROV_ FROM RESERVA_PROVISIONAL WHERE RESERVAPROV_>=:DESDE "
                        "ORDER BY RESERVAPROV_ ASC",
      desde);
}

int32_t TReservaWebV4::PrimerCodigoLibreProcedencia(int32_t desde) {
  return PrimerCodigoLibreDesde(
      *q_, "SELECT PROCEDENCIA_ FROM PROCEDENCIA WHERE PROCEDENCIA_>=:DESDE ORDER BY PROCEDENCIA_ ASC", desde);
}

// ---- Look-ups ---------------------------------------------------------------------------

// The type of a room; the text itself when no room has that code (it is then
// counted as a room type).
std::string TReservaWebV4::TipoDeHabitacion(const std::string& habitacion) {
  OpenSQL(*q_, {"SELECT TIPOHAB_ FROM HABITACION WHERE HABITACION_=:HABITACION_"}, {{"HABITACION_", habitacion}});
  const std::string tipo = q_->Eof() ? habitacion : q_->FieldByName("TIPOHAB_").AsString();
  q_->Close();
  return tipo;
}

// Why the room a line names cannot take the line's stay [f1, f2), as a log
// text; empty when it can. It must exist, be in service on every night
// (withdrawn, if at all, on the departure day or later) and be held by no
// line of another booking that is not cancelled nor by a block. Lines written
// earlier in this transaction count. `tipo` gets the room's type.
std::string TReservaWebV4::HabitacionNoDisponible(const std::string& habitacion, TDateTime f1, TDateTime f2,
                                                  std::string& tipo) {
  OpenSQL(*q_,
          {"SELECT H.TIPOHAB_, IIF(H.FECHABAJA IS NULL OR H.FECHABAJA>=:F2, 0, 1) AS DE_BAJA,",
           " (SELECT COUNT(*) FROM DETALLERESERVA_CORVANA D JOIN RESERVA_CORVANA R ON R.RESERVA_=D.RESERVA_",
           "  WHERE D.HABITACION_=H.HABITACION_ AND D.FECHAIN<:F2 AND D.FECHAOUT>:F1",
           "  AND (R.ANULADA='N' OR R.ANULADA IS NULL))", " + (SELECT COUNT(*) FROM BLOQUEO_HABITACION B",
           "  WHERE B.HABITACION_=H.HABITACION_ AND B.FECHA_INI<:F2 AND B.FECHA_FIN>:F1) AS OCUPADA",
           "FROM HABITACION H WHERE H.HABITACION_=:H"},
          {{"H", habitacion}, {"F1", SqlDate{f1}}, {"F2", SqlDate{f2}}});
  const bool existe = !q_->Eof();
  tipo = existe ? q_->FieldByName("TIPOHAB_").AsString() : std::string();
  const bool deBaja = existe && q_->FieldByName("DE_BAJA").AsInteger() != 0;
  const bool ocupada = existe && q_->FieldByName("OCUPADA").AsInteger() > 0;
  q_->Close();
  const std::string fechas = " entre las fechas " + Fecha(f1) + " y " + Fecha(f2);
  if (!existe) return "No existe la habitaci\xC3\xB3n " + habitacion;
  if (deBaja) return "La habitaci\xC3\xB3n " + habitacion + " est\xC3\xA1 de baja" + fechas;
  if (ocupada) return "La habitaci\xC3\xB3n " + habitacion + " no est\xC3\xA1 libre" + fechas;
  return std::string();
}

// The room types whose TIPOHAB rows a save of these lines locks: field 1 of
// each line, or the type of the room it names when lines name rooms.
std::vector<std::string> TReservaWebV4::TiposDeLineas(const std::vector<booking::LineaWeb>& lineas,
                                                      bool nombranHabitacion) {
  std::vector<std::string> tipos;
  for (const booking::LineaWeb& l : lineas)
    tipos.push_back(nombranHabitacion ? TipoDeHabitacion(l.tipoHabitacion) : l.tipoHabitacion);
  return tipos;
}

// Widens the header's stay to cover [entrada, salida): an arrival that is
// empty or later, a departure that is empty or earlier, moves; NDIAS follows.
void TReservaWebV4::AmpliarEstancia(const std::string& etiqueta, int32_t codigo, TDateTime entrada, TDateTime salida) {
  const TablaReservaV4 t = TablaDe(etiqueta);
  const std::string condicion = std::string("WHERE ") + t.clave + "=:CODIGO";
  OpenSQL(*q_, {std::string("SELECT FECHAIN, FECHAOUT FROM ") + t.cabecera, condicion}, {{"CODIGO", codigo}});
  TDateTime fIn = 0, fOut = 0;
  if (!q_->Eof()) {
    fIn = q_->FieldByName("FECHAIN").AsDateTime();
    fOut = q_->FieldByName("FECHAOUT").AsDateTime();
  }
  q_->Close();
  const bool cambiaEntrada = int(fIn.Val) == 0 || fIn.Val > entrada.Val;
  const bool cambiaSalida = int(fOut.Val) == 0 || fOut.Val < salida.Val;
  if (!cambiaEntrada && !cambiaSalida) return;
  if (cambiaEntrada) fIn = entrada;
  if (cambiaSalida) fOut = salida;
  const char* columnas = cambiaEntrada && cambiaSalida ? " SET FECHAIN=:FECHAIN, FECHAOUT=:FECHAOUT, NDIAS=:NDIAS"
                         : cambiaEntrada               ? " SET FECHAIN=:FECHAIN, NDIAS=:NDIAS"
                                                       : " SET FECHAOUT=:FECHAOUT, NDIAS=:NDIAS";
  SetSQL(*sql_, {std::string("UPDATE ") + t.cabecera + columnas, condicion});
  BindParams(*sql_, {{"CODIGO", codigo}, {"NDIAS", int32_t(Dias(fIn, fOut))}});
  if (cambiaEntrada) BindParams(*sql_, {{"FECHAIN", SqlDate{fIn}}});
  if (cambiaSalida) BindParams(*sql_, {{"FECHAOUT", SqlDate{fOut}}});
  ExecSQL(*sql_);
}

// ---- Booking lines -----------------------------------------------------------------

bool TReservaWebV4::GuardarLineas(int32_t codigo, const std::string& etiqueta,
                                  const std::vector<booking::LineaWeb>& lineas, bool asignarHabitaciones) {
  if (lineas.empty()) return false;
  const bool provisional = etiqueta == kSinHabitaciones;
  // A booking with rooms whose rooms the web does not choose names its room
  // in field 1, and is counted over that room's type.
  const bool nombraHabitacion = !provisional && !asignarHabitaciones;
  bool resultado = true;
  int32_t numero = 0;
  for (const booking::LineaWeb& l : lineas) {
    if (!resultado) return false;
    ++numero;
    const int noches = Dias(l.fechaEntrada, l.fechaSalida);
    // Its prices are per night: a line without nights has none.
    if (noches <= 0)
      throw EConvertError("La línea " + std::to_string(numero) + " de la reserva no tiene noches (" +
                          Fecha(l.fechaEntrada) + " - " + Fecha(l.fechaSalida) + ")");

    // A line that names its room needs that room itself, and is then counted
    // over the room's type.
    std::string tipo = l.tipoHabitacion;
    if (nombraHabitacion) {
      const std::string motivo = HabitacionNoDisponible(l.tipoHabitacion, l.fechaEntrada, l.fechaSalida, tipo);
      if (!motivo.empty()) {
        svc_.EscribirLog(0, motivo);
        resultado = false;
        continue;
      }
    }
    // Counted as for a new line, also when a booking is being changed: the
    // change has deleted the booking's old lines, so the booking's lines that
    // a count would give back are the ones written by this call, and giving
    // them back would let two overlapping lines share the last room.
    if (libres_.contar(tipo, l.fechaEntrada, l.fechaSalida) <= 0) {
      svc_.EscribirLog(0, "No quedan habitaciones de tipo " + l.tipoHabitacion + " entre las fechas " +
                              Fecha(l.fechaEntrada) + " y " + Fecha(l.fechaSalida));
      resultado = false;
      continue;
    }

    if (provisional) {
      SetSQL(*sql_, {"INSERT INTO DETALLERESERVA_PROVISIONAL (RESERVAPROV_, NUMERO_, TIPOHAB_, ", kColumnasLinea,
                     " VALUES (:RESERVAPROV_, :NUMERO_, :TIPOHAB_, ", kValoresLinea});
      BindParams(*sql_, {{"RESERVAPROV_", codigo}, {"NUMERO_", numero}, {"TIPOHAB_", l.tipoHabitacion}});
    } else {
      const std::string habitacion =
          asignarHabitaciones ? libres_.buscar(l.tipoHabitacion, l.fechaEntrada, l.fechaSalida) : l.tipoHabitacion;
      SetSQL(*sql_, {"INSERT INTO DETALLERESERVA_CORVANA (RESERVA_, HABITACION_, ", kColumnasLinea,
                     " VALUES (:RESERVA_, :HABITACION_, ", kValoresLinea});
      BindParams(*sql_, {{"RESERVA_", codigo}, {"HABITACION_", habitacion}});
    }
    VincularLinea(*sql_, l, noches);
    ExecSQL(*sql_);
    svc_.EscribirLog(0, "Detalle de reserva guardado");
    AmpliarEstancia(etiqueta, codigo, l.fechaEntrada, l.fechaSalida);
  }
  return resultado;
}

// ---- The save ----------------------------------------------------------------------

int32_t TReservaWebV4::ProcedenciaWeb() {
  int32_t procedencia = 0;
  OpenSQL(*q_, {"SELECT PROCEDENCIA_ FROM PROCEDENCIA WHERE DESCRIPCION='Página Web'"});
  if (!q_->Eof()) procedencia = q_->FieldByName("PROCEDENCIA_").AsInteger();
  q_->Close();
  if (procedencia != 0) return procedencia;
  return InsertarConCodigoLibre(
      *sql_, {"PROCEDENCIA", "PROCEDENCIA_"}, [&](int32_t desde) { return PrimerCodigoLibreProcedencia(desde); },
      [&](int32_t codigo) {
        ExecSQL(*sql_,
                {"INSERT INTO PROCEDENCIA (PROCEDENCIA_, DESCRIPCION, OBSERVACIONES) "
                 "VALUES (:PROCEDENCIA_, :DESCRIPCION, NULL)"},
                {{"PROCEDENCIA_", codigo}, {"DESCRIPCION", "Página Web"}});
      });
}

int32_t TReservaWebV4::ClienteDeReserva(const booking::ClienteWeb& cliente, const AjustesReservaWebV4& ajustes) {
  if (ajustes.clienteGenerico > 0) {
    svc_.EscribirLog(0, "Usando cliente genérico para reservas web ");
    return 0;
  }
  // An empty document number names nobody: it gets a customer of its own.
  int32_t codigo = cliente.documento.empty() ? 0 : cuentas_->PorDocumentoSinMayusculasV4(cliente.documento);
  if (codigo > 0) {
    svc_.EscribirLog(0, "Cliente existente " + Format("%.6d", codigo));
    return codigo;
  }
  codigo = cuentas_->InsertarClienteReservaV4(cliente);
  svc_.EscribirLog(0, "Nuevo cliente " + Format("%.6d", codigo));
  return codigo;
}

int32_t TReservaWebV4::InsertarCabecera(const booking::CabeceraWeb& cab, const booking::ClienteWeb& cliente,
                                        int32_t procedencia, int32_t codigoCliente, const AjustesReservaWebV4& ajustes,
                                        std::string& localizador) {
  const bool generico = ajustes.clienteGenerico > 0;
  const EstadoV4 estado = EstadoReserva(ajustes.estado);
  std::string observaciones;
  if (generico) {
    observaciones = booking::BloqueCliente(cliente);
    if (!cab.observaciones.empty()) observaciones += "\r\n Observaciones de la reserva: " + cab.observaciones;
  } else if (!cab.observaciones.empty()) {
    observaciones = "Observaciones de la reserva: " + cab.observaciones;
  }
  const bool conHabitaciones = ajustes.conHabitaciones;
  const TCodigosEnUso codigos = conHabitaciones ? TCodigosEnUso{"RESERVA_CORVANA", "RESERVA_"}
                                                : TCodigosEnUso{"RESERVA_PROVISIONAL", "RESERVAPROV_"};
  return InsertarConCodigoLibre(
      *sql_, codigos, [&](int32_t desde) { return PrimerCodigoLibreReserva(conHabitaciones, desde); },
      [&](int32_t c) {
        localizador = (conHabitaciones ? 'R' : 'P') + FormatDateTime("yyyymmdd", cab.fechaReserva) + Format("%.7d", c);
        if (conHabitaciones)
          SetSQL(*sql_,
                 {"INSERT INTO RESERVA_CORVANA (RESERVA_, NOMBRECLIENTE, TELEFONO, EMAIL, FECHARESERVA, PROCEDENCIA_, "
                  "DEPOSITO, CLIENTE_, ",
                  "PLAZO_ANULACION, IMPORTE_ANULACION, LOCALIZADOR_, TIPORESERVA, CONFIRMADA, POSIBLE, OBSERVACIONES) ",
                  "VALUES (:RESERVA_, :TITULAR, :TELEFONO, :EMAIL, CURRENT_TIMESTAMP, :PROCEDENCIA, :DEPOSITO, "
                  ":CLIENTE_, :PLAZO_ANULACION, :IMPORTE_ANULACION, :LOCALIZADOR_, ",
                  "'R', :CONFIRMADA, :POSIBLE, :OBSERVACIONES)"});
        else
          SetSQL(*sql_, {"INSERT INTO RESERVA_PROVISIONAL (RESERVAPROV_, TITULAR, TELEFONO, EMAIL, FECHARESERVA, "
                         "PROCEDENCIA_, DEPOSITO, CLIENTE_, ",
                         "PLAZO_ANULACION, IMPORTE_ANULACION, LOCALIZADOR_, CONFIRMADA, POSIBLE, OBSERVACIONES) ",
                         "VALUES (:RESERVA_, :TITULAR, :TELEFONO, :EMAIL, CURRENT_TIMESTAMP, :PROCEDENCIA, :DEPOSITO, "
                         ":CLIENTE_, :PLAZO_ANULACION, :IMPORTE_ANULACION, :LOCALIZADOR_, ",
                         ":CONFIRMADA, :POSIBLE, :OBSERVACIONES)"});
        BindParams(*sql_, {{"RESERVA_", c},
                           {"TITULAR", TitularGuardado(cab, ajustes)},
                           {"TELEFONO", cab.telefono},
                           {"EMAIL", cliente.email},
                           {"PROCEDENCIA", procedencia},
                           {"DEPOSITO", cab.deposito},
                           CodigoONulo("CLIENTE_", generico ? ajustes.clienteGenerico : codigoCliente),
                           cab.plazoAnulacion > 0 ? SqlParam("PLAZO_ANULACION", int32_t(cab.plazoAnulacion))
                                                  : SqlParam("PLAZO_ANULACION", SqlNull),
                           cab.importeAnulacion > 0 ? SqlParam("IMPORTE_ANULACION", cab.importeAnulacion)
                                                    : SqlParam("IMPORTE_ANULACION", SqlNull),
                           {"LOCALIZADOR_", localizador},
                           SqlLetter("CONFIRMADA", estado.confirmada),
                           SqlLetter("POSIBLE", estado.posible),
                           generico || !observaciones.empty() ? SqlParam("OBSERVACIONES", observaciones)
                                                              : SqlParam("OBSERVACIONES", SqlNull)});
        ExecSQL(*sql_);
      });
}

TReservaWebV4::Guardada TReservaWebV4::Guardar(const booking::CabeceraWeb* cabecera, const booking::ClienteWeb* cliente,
                                               const std::vector<booking::LineaWeb>& lineas,
                                               const AjustesReservaWebV4& ajustes) {
  // The booking write lock, before the first look-up: saves of the same
  // room types then count free rooms one after the other.
  if (cabecera) BloquearReservaV4(*sql_, TiposDeLineas(lineas, false));
  const int32_t procedencia = ProcedenciaWeb();
  const booking::ClienteWeb sinCliente;
  const int32_t codigoCliente = cliente ? ClienteDeReserva(*cliente, ajustes) : 0;
  Guardada g;
  if (!cabecera) return g;
  g.codigo =
      InsertarCabecera(*cabecera, cliente ? *cliente : sinCliente, procedencia, codigoCliente, ajustes, g.localizador);
  g.titular = TitularGuardado(*cabecera, ajustes);
  g.telefono = cabecera->telefono;
  g.email = (cliente ? *cliente : sinCliente).email;
  // A line without a free room abandons the whole booking; the writer has
  // logged why.
  g.lineas =
      GuardarLineas(g.codigo, ajustes.conHabitaciones ? "CONH" : kSinHabitaciones, lineas, ajustes.conHabitaciones);
  return g;
}

void TReservaWebV4::Confirmar(const Guardada& g, const std::string& firma) {
  const TablaReservaV4 tabla = TablaDe(g.localizador.starts_with('P') ? kSinHabitaciones : "CONH");
  // The code and the locator of a booking not stored go to the next one:
  // the holder, telephone and e-mail tell this one from it.
  const std::string sql = std::string("SELECT COUNT(*) FROM ") + tabla.cabecera + " WHERE " + tabla.clave +
                          "=:CODIGO AND LOCALIZADOR_=:LOCALIZADOR AND " + tabla.titular +
                          "=:TITULAR AND COALESCE(TELEFONO, '')=:TELEFONO AND COALESCE(EMAIL, '')=:EMAIL";
  const int32_t codigo = g.codigo;
  const std::string localizador = g.localizador, titular = g.titular, telefono = g.telefono, email = g.email;
  ConfirmarReservaWeb(tr_, svc_, bd_.DatabaseName, {localizador, firma, [=](TIBQuery& q) {
                                                      OpenSQL(q, {sql},
                                                              {{"CODIGO", codigo},
                                                               {"LOCALIZADOR", localizador},
                                                               {"TITULAR", titular},
                                                               {"TELEFONO", telefono},
                                                               {"EMAIL", email}});
                                                      return q.Fields(0).AsInteger() > 0;
                                                    }});
}

// ---- The change ----------------------------------------------------------------------

bool TReservaWebV4::Modificar(int32_t codigo, const std::string& localizador, const std::string& tipoRes,
                              const std::string& titular, const std::string& telefono, double deposito,
                              const std::vector<booking::LineaWeb>& lineas) {
  const TablaReservaV4 tabla = TablaDe(tipoRes);
  const bool provisional = tipoRes == kSinHabitaciones;
  BloquearReservaV4(*sql_, TiposDeLineas(lineas, !provisional));

  // Only the booking that carries this locator.
  OpenSQL(*q_,
          {std::string("SELECT ") + tabla.clave + " FROM " + tabla.cabecera,
           std::string("WHERE ") + tabla.clave + "=:CODIGO AND LOCALIZADOR_=:LOCALIZADOR_"},
          {{"CODIGO", codigo}, {"LOCALIZADOR_", localizador}});
  const bool suya = !q_->Eof();
  q_->Close();
  if (!suya) {
    svc_.EscribirLog(
        2, "No se ha modificado la reserva " + std::to_string(codigo) + ": no es la del localizador " + localizador);
    return false;
  }

  // A booking with rooms holds the gateway's deposits (DEPOSITO rows): the
  // total sent never takes it below what they add up to.
  SetSQL(*sql_, {std::string("UPDATE ") + tabla.cabecera + " SET " + tabla.titular + "=:TITULAR, TELEFONO=:TELEFONO, ",
                 provisional ? "DEPOSITO=:DEPOSITO "
                             : "DEPOSITO=MAXVALUE(CAST(:DEPOSITO AS DOUBLE PRECISION), COALESCE((SELECT SUM(D.IMPORTE) "
                               "FROM DEPOSITO D WHERE D.RESERVA_=RESERVA_CORVANA.RESERVA_), 0)) ",
                 std::string("WHERE ") + tabla.clave + "=:CODIGO"});
  BindParams(*sql_, {{"TITULAR", titular}, {"TELEFONO", telefono}, {"DEPOSITO", deposito}, {"CODIGO", codigo}});
  ExecSQL(*sql_);
  ExecSQL(*sql_, {std::string("DELETE FROM ") + tabla.lineas + " WHERE " + tabla.clave + "=:CODIGO"},
          {{"CODIGO", codigo}});
  return GuardarLineas(codigo, tipoRes, lineas, false);
}
