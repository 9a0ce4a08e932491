// Storing a hotel reservation: insertion (numbered from its series under the
// booking write lock), update, and the dependent rows both write (lines,
// deposits, invoice references, attached files).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "customers/cliente.h"
#include "customers/subcuenta.h"
#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/vendedor.h"
#include "erp/receivables/formapago.h"
#include "erp/receivables/vtoanticipo.h"
#include "foundation/codigolibre.h"
#include "foundation/configalmacen.h"
#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/gastoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/procedenciareserva.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "hotel/tiporeserva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

// Two decimals, halves away from zero.
double RedondearCentimos(double v) { return std::round(v * 100.0) / 100.0; }

// Checks shared by the insertion and the update, in this order, before
// anything is written. The series is read again (with its counters). First
// the deposit total is raised to what the deposits held add up to when it
// is below: a caller that sets a total of its own (the booking site's
// change) never leaves a paid booking looking unpaid.
void Validar(TReservaHotel& r, TIBQuery& trabajo) {
  const double depositos = r.SumaDepositos();
  if (RedondearCentimos(r.TOTAL_DEPOSITO) < RedondearCentimos(depositos)) r.TOTAL_DEPOSITO = depositos;
  if (r.GetSerie()->Consultar(trabajo) == 0) throw Exception("¡La serie indicada no existe!");
  if (!r.GetCliente()->Existe(trabajo) && Trim(r.TITULAR).empty())
    throw Exception("¡Se debe indicar un cliente o titular!");
  for (const auto& linea : r.Detalles) {
    if (linea->Regimen->GetCodigo().empty())
      throw Exception("¡Alguno de los detalles no tiene un régimen válido aplicado!");
    if (r.POR_CUPO && Trim(linea->Habitacion->HABITACION_).empty())
      throw Exception("¡Las reservas por cupo deben tener todas las habitaciones asignadas!");
  }
  const double deposito = RedondearCentimos(r.TOTAL_DEPOSITO);
  if (deposito > 0 && RedondearCentimos(r.GetTotal()) < deposito)
    throw Exception("El depósito no puede superar el total del documento");
}

// "SSSS/NNNNNNN" of the reservation's series and number.
std::string SerieNumero(const TReservaHotel& r) {
  return FormatFloat("0000", r.GetSerie()->GetSerie()) + "/" + FormatFloat("0000000", r.GetNumero());
}

// A blank locator becomes "R" + booking date (yyyymmdd) + series (4 digits)
// + number (7 digits); one the caller gave is kept.
void GenerarLocalizador(TReservaHotel& r) {
  if (!Trim(r.LOCALIZADOR_).empty()) return;
  r.LOCALIZADOR_ = 'R' + FormatDateTime("yyyymmdd", r.GetFecha()) + FormatFloat("0000", r.GetSerie()->GetSerie()) +
                   FormatFloat("0000000", r.GetNumero());
}

// The collection concept of the deposits that name none: the call's session
// setting, else the global settings store's; 0 when neither gives one.
int32_t ConceptoCobroDefecto(const ISesionDatos* sesion) {
  if (sesion) return std::atoi(sesion->GetAjusteSesion("ConceptoCobro").c_str());
  TConfigAlmacen* global = GetConfigAlmacenGlobal();
  return global ? global->GetConceptoCobro() : 0;
}

// A deposit whose due date this reservation holds and that kAnticipoAjeno
// keeps (used by a document, or holding movements the save did not write):
// the clean-up keeps its rows, and it is not written again.
bool DepositoConservado(TIBQuery& trabajo, const TReservaHotel& r, const TVtoAnticipoCobro& deposito) {
  return AnticipoAjeno(trabajo, "VTOANTICOBRO", "NUMEROSALIDA_", r, deposito.Vencimiento);
}

// The default collection concept for the deposits to be written; raises,
// naming the reservation, when one of them needs it and there is none. Runs
// before any write of the save, so a refused save leaves nothing behind.
int32_t ConceptoParaDepositos(TIBQuery& trabajo, TReservaHotel& r) {
  const int32_t defecto = ConceptoCobroDefecto(r.DatosSesion);
  if (defecto >= 1) return defecto;
  for (const auto& deposito : r.Depositos) {
    if (deposito->ConceptoCartera >= 1 || DepositoConservado(trabajo, r, *deposito)) continue;
    throw Exception("No se puede guardar la " + r.GetDescripcion() +
                    ": un depósito no indica concepto de cobro y no hay ninguno configurado por defecto.");
  }
  return defecto;
}

SqlParam TextoONulo(std::string_view nombre, const std::string& texto) {
  return texto.empty() ? SqlParam(nombre, SqlNull) : SqlParam(nombre, texto);
}
SqlParam RecortadoONulo(std::string_view nombre, const std::string& texto) {
  return Trim(texto).empty() ? SqlParam(nombre, SqlNull) : SqlParam(nombre, texto);
}
SqlParam FechaONula(std::string_view nombre, TDateTime fecha) {
  return std::trunc(fecha.Val) < 1 ? SqlParam(nombre, SqlNull) : SqlParam(nombre, SqlDate{fecha});
}

// The header values the INSERT and the UPDATE share (both name them alike).
// Amounts bind as single-precision values, the discounts and the deposit
// total as doubles; an empty code, a code below 1 and a date without a day
// are NULL.
void EnlazarCabecera(TIBSQL& sql, TReservaHotel& r) {
  const TCliente& cliente = *r.GetCliente();
  const std::string& vendedor = r.Vendedor->GetVendedor();
  BindParams(sql, {{"tipo_", r.GetTipo()},
                   {"serie_", r.GetSerie()->GetSerie()},
                   {"reservahotel_", r.GetNumero()},
                   cliente.GetCliente() < 1 ? SqlParam("cliente_", SqlNull) : SqlParam("cliente_", cliente.GetCliente()),
                   {"titular", r.TITULAR},
                   {"telefono", r.TELEFONO},
                   {"grupo", r.GRUPO},
                   {"fechareserva", SqlTimeStamp{r.GetFecha()}},
                   {"fechain", SqlDate{r.FECHAIN}},
                   {"fechaout", SqlDate{r.FECHAOUT}},
                   {"ndias", int32_t(r.NDIAS)},
                   TextoONulo("tiporeserva_", r.TipoReserva->GetCodigo()),
                   {"obs_reservahotel", r.OBS_RESERVAHOTEL},
                   {"dto_estancia", r.DTO_ESTANCIA},
                   {"dto_suplementos", r.DTO_SUPLEMENTOS},
                   {"dto_gastos", r.DTO_GASTOS},
                   {"propagarcambios", YesNo(r.PROPAGARCAMBIOS)},
                   TextoONulo("estadoreserva_", r.EstadoReserva->ESTADORESERVA_),
                   TextoONulo("procedencia_", r.Procedencia->GetCodigo()),
                   {"anulada", YesNo(r.ANULADA)},
                   FechaONula("Fecha_Anulacion", r.FECHA_ANULACION),
                   r.PLAZO_ANULACION == 0 ? SqlParam("Plazo_Anulacion", SqlNull)
                                          : SqlParam("Plazo_Anulacion", r.PLAZO_ANULACION),
                   r.IMPORTEPOSIBLE_ANULACION == 0
                       ? SqlParam("Importeposible_Anulacion", SqlNull)
                       : SqlParam("Importeposible_Anulacion", SqlFloat{r.IMPORTEPOSIBLE_ANULACION}),
                   r.IMPORTEFINAL_ANULACION > 0
                       ? SqlParam("importefinal_anulacion", SqlFloat{r.IMPORTEFINAL_ANULACION})
                       : SqlParam("importefinal_anulacion", SqlNull),
                   TextoONulo("motivo_anulacion", r.MOTIVO_ANULACION),
                   {"email", r.EMAIL},
                   TextoONulo("vendedor_", vendedor),
                   {"enviado_email", YesNo(r.GetEnviadoEmail() != 0)},
                   {"forzar_cupo", YesNo(r.FORZAR_CUPO)},
                   RecortadoONulo("ID_RESERVA_CHANNEL", r.ID_RESERVA_CHANNEL),
                   // Agency codes that do not sort after "0" ("", "0", "-5") name none.
                   r.OTA_ > std::string("0") ? SqlParam("OTA_", r.OTA_) : SqlParam("OTA_", SqlNull),
                   RecortadoONulo("ID_RESERVA_OTA", r.ID_RESERVA_OTA),
                   TextoONulo("TIPO_TARJETA", r.TIPO_TARJETA),
                   TextoONulo("NUMERO_TARJETA", r.NUMERO_TARJETA),
                   TextoONulo("CADUCIDAD_TARJETA", r.CADUCIDAD_TARJETA),
                   {"referencia", r.REFERENCIA},
                   {"por_cupo", YesNo(r.POR_CUPO)},
                   {"base_estancia", SqlFloat{r.BASE_ESTANCIA}},
                   {"base_gastos", SqlFloat{r.BASE_GASTOS}},
                   {"impiva_estancia", SqlFloat{r.IMPIVA_ESTANCIA}},
                   {"impiva_gastos", SqlFloat{r.IMPIVA_GASTOS}},
                   {"imprec_estancia", SqlFloat{r.IMPREC_ESTANCIA}},
                   {"imprec_gastos", SqlFloat{r.IMPREC_GASTOS}},
                   {"totalbase", SqlFloat{r.TOTALBASE}},
                   {"totaliva", SqlFloat{r.TOTALIVA}},
                   {"totalrecargo", SqlFloat{r.TOTALRECARGO}},
                   {"total", SqlFloat{r.GetTotal()}},
                   {"impdto_estancia", SqlFloat{r.IMPDTO_ESTANCIA}},
                   {"impdto_gastos", SqlFloat{r.IMPDTO_GASTOS}},
                   {"totaldto", SqlFloat{r.TOTALDTO}},
                   {"total_ofertas", SqlFloat{r.TOTAL_OFERTAS}},
                   {"total_deposito", r.TOTAL_DEPOSITO},
                   {"localizador_", r.LOCALIZADOR_},
                   TextoONulo("numerobono", r.NUMEROBONO),
                   TextoONulo("tarifahotel_", r.Tarifa->GetCodigo()),
                   r.Subcuenta->GetNumero() < 1 ? SqlParam("SUBCUENTA", SqlNull)
                                                : SqlParam("SUBCUENTA", r.Subcuenta->GetNumero()),
                   r.FormaPago->GetFormaPago() == 0 ? SqlParam("formapago_", SqlNull)
                                                    : SqlParam("formapago_", int32_t(r.FormaPago->GetFormaPago())),
                   FechaONula("FechaPago", r.FechaPago),
                   {"MedioPago", r.MedioPago},
                   {"TitularPago", r.TitularPago},
                   FechaONula("FechaCadTarjetaPago", r.FechaCadTarjetaPago)});
  if (r.ReservaOrigen) {
    BindParams(sql, {{"tipo_origen_", r.ReservaOrigen->GetTipo()},
                     {"serie_origen_", r.ReservaOrigen->GetSerie()->GetSerie()},
                     {"reservahotel_origen_", r.ReservaOrigen->GetNumero()}});
  } else {
    BindParams(sql, {{"tipo_origen_", SqlNull}, {"serie_origen_", SqlNull}, {"reservahotel_origen_", SqlNull}});
  }
  sql.ParamByName("horalimite").SetTime(r.HORALIMITE);
  r.GuardarFirma(sql, "SA_FIRMA", "SA_FECHAFIRMA");
}

const SqlLines kInsertarCabecera = {
    "INSERT INTO RESERVA_HOTEL (tipo_, serie_, reservahotel_, cliente_, titular, telefono, grupo, ",
    "fechareserva,fechain,fechaout,ndias,horalimite,tiporeserva_,obs_reservahotel, dto_estancia, dto_suplementos, ",
    "dto_gastos, propagarcambios, estadoreserva_, procedencia_, anulada, Fecha_Anulacion, Plazo_Anulacion, "
    "Importeposible_Anulacion, ",
    "importefinal_anulacion, motivo_anulacion, email, vendedor_, enviado_email",
    ",forzar_cupo,CHANNEL_MANAGER_,ID_RESERVA_CHANNEL,OTA_,ID_RESERVA_OTA,TIPO_TARJETA,NUMERO_TARJETA, ",
    "CADUCIDAD_TARJETA, tipo_origen_,serie_origen_,reservahotel_origen_, referencia, por_cupo, ",
    "Base_Estancia, Base_Gastos, ImpIva_Estancia, ImpIva_Gastos, ImpRec_Estancia, ImpRec_Gastos, TotalBase, "
    "TotalIva, TotalRecargo, Total, ",
    "IMPDTO_ESTANCIA, IMPDTO_GASTOS, TOTALDTO, total_ofertas, total_deposito, localizador_, SA_FIRMA, "
    "SA_FECHAFIRMA, checkin, numerobono, tarifahotel_ ",
    ", SUBCUENTA",
    ", formapago_, FechaPago, MedioPago, TitularPago, FechaCadTarjetaPago",
    ") values (:tipo_, :serie_, :reservahotel_, :cliente_, :titular, :telefono, :grupo, ",
    ":fechareserva, :fechain, :fechaout, :ndias, :horalimite, :tiporeserva_, :obs_reservahotel, :dto_estancia, "
    ":dto_suplementos, ",
    ":dto_gastos, :propagarcambios, :estadoreserva_, :procedencia_, :anulada, :Fecha_Anulacion, :Plazo_Anulacion, "
    ":Importeposible_Anulacion, ",
    ":importefinal_anulacion, :motivo_anulacion, :email, :vendedor_, :enviado_email",
    ",:forzar_cupo,:CHANNEL_MANAGER_, :ID_RESERVA_CHANNEL, :OTA_, :ID_RESERVA_OTA, :TIPO_TARJETA, :NUMERO_TARJETA, ",
    ":CADUCIDAD_TARJETA, :tipo_origen_,:serie_origen_,:reservahotel_origen_, :referencia, :por_cupo, ",
    ":Base_Estancia, :Base_Gastos, :ImpIva_Estancia, :ImpIva_Gastos,:ImpRec_Estancia, :ImpRec_Gastos, :TotalBase, "
    ":TotalIva, :TotalRecargo, :Total, ",
    ":IMPDTO_ESTANCIA, :IMPDTO_GASTOS, :TOTALDTO, :total_ofertas, :total_deposito, :localizador_, :SA_FIRMA, "
    ":SA_FECHAFIRMA, :checkin, :numerobono, :tarifahotel_ ",
    ", :SUBCUENTA",
    ", :formapago_, :FechaPago, :MedioPago, :TitularPago, :FechaCadTarjetaPago",
    ")"};

// The reservation holds no channel-manager value: the update leaves the
// stored CHANNEL_MANAGER_ as it is (the insertion stores NULL).
const SqlLines kActualizarCabecera = {
    "UPDATE RESERVA_HOTEL SET cliente_=:cliente_, titular=:titular, telefono=:telefono, grupo=:grupo, ",
    "fechareserva=:fechareserva, fechain=:fechain, fechaout=:fechaout, ndias=:ndias, horalimite=:horalimite, ",
    "tiporeserva_=:tiporeserva_, obs_reservahotel=:obs_reservahotel, dto_estancia=:dto_estancia, "
    "dto_suplementos=:dto_suplementos, ",
    "dto_gastos=:dto_gastos, propagarcambios=:propagarcambios, estadoreserva_=:estadoreserva_, "
    "procedencia_=:procedencia_, ",
    "anulada=:anulada, Fecha_Anulacion=:Fecha_Anulacion, Plazo_Anulacion=:Plazo_Anulacion, "
    "Importeposible_Anulacion=:Importeposible_Anulacion, ",
    "Importefinal_Anulacion=:Importefinal_Anulacion, motivo_anulacion=:motivo_anulacion, email=:email, "
    "vendedor_=:vendedor_, enviado_email=:enviado_email",
    ",forzar_cupo=:forzar_cupo, ID_RESERVA_CHANNEL=:ID_RESERVA_CHANNEL, ",
    "OTA_=:OTA_, ID_RESERVA_OTA=:ID_RESERVA_OTA, TIPO_TARJETA=:TIPO_TARJETA, NUMERO_TARJETA=:NUMERO_TARJETA, ",
    "CADUCIDAD_TARJETA=:CADUCIDAD_TARJETA, tipo_origen_=:tipo_origen_, ",
    "serie_origen_=:serie_origen_, reservahotel_origen_=:reservahotel_origen_, referencia=:referencia, "
    "por_cupo=:por_cupo, ",
    "base_estancia=:base_estancia, base_gastos=:Base_Gastos, impiva_estancia=:ImpIva_Estancia,"
    "impiva_gastos=:ImpIva_Gastos, imprec_estancia=:ImpRec_Estancia, ",
    "imprec_gastos=:ImpRec_Gastos,totalbase=:TotalBase, totaliva=:TotalIva, totalrecargo=:TotalRecargo,"
    "total=:Total, ",
    "IMPDTO_ESTANCIA=:IMPDTO_ESTANCIA, IMPDTO_GASTOS=:IMPDTO_GASTOS, TOTALDTO=:TOTALDTO, "
    "total_ofertas=:total_ofertas, total_deposito=:total_deposito, localizador_=:localizador_ ",
    ", SA_FIRMA=:SA_FIRMA, SA_FECHAFIRMA=:SA_FECHAFIRMA, numerobono=:numerobono, TARIFAHOTEL_=:TARIFAHOTEL_ ",
    ", SUBCUENTA=:SUBCUENTA",
    ", FORMAPAGO_=:FORMAPAGO_,  FechaPago=:FechaPago, MedioPago=:MedioPago, TitularPago=:TitularPago, "
    "FechaCadTarjetaPago=:FechaCadTarjetaPago",
    ", LOTE_MIR=:LOTE_MIR, COD_RETORNO_MIR=:COD_RETORNO_MIR, DESC_RETORNO_MIR=:DESC_RETORNO_MIR, "
    "ORDEN_MIR=:ORDEN_MIR, ",
    "COD_PROCESO_MIR=:COD_PROCESO_MIR, DESC_PROCESO_MIR=:DESC_PROCESO_MIR, ",
    "COD_COMUNICACION_MIR=:COD_COMUNICACION_MIR, TIPO_ERROR_PROC_MIR=:TIPO_ERROR_PROC_MIR, "
    "DESC_ERROR_PROC_MIR=:DESC_ERROR_PROC_MIR ",
    "WHERE tipo_=:tipo_ and serie_=:serie_ and reservahotel_=:reservahotel_"};

// After the header row: the lines with their child rows, the deposits, the
// invoice references and the attached files; then the reservation is stored
// (neither new nor modified) and its change is announced.
void GuardarDependientes(TIBSQL& sql, TReservaHotel& r) {
  r.EliminarDetallesSobrantes(sql);
  r.GuardarDetalles(sql);
  r.EliminarDepositosNoUsados(sql);
  if (!r.Depositos.empty()) r.GuardarDepositos(sql);
  r.EliminarReferencias(sql);
  r.GuardarReferencias(sql);
  r.GetFicheros()->Eliminar(sql);
  r.GetFicheros()->Guardar(sql);
  r.SetNuevo(0);
  r.SetModificado(0);
  if (r.OnCambio) r.OnCambio(r);
}

}  // namespace

int TReservaHotel::Insertar(TIBSQL& sql) {
  TIBQuery trabajo(sql.Database(), sql.Transaction());
  Validar(*this, trabajo);

  // Numbering under the booking write lock: saves into the same series (or
  // onto the same room types) wait for each other, so the number and the
  // counter are read after the other save has committed them.
  std::vector<std::string> tipos;
  for (const auto& linea : Detalles) tipos.push_back(linea->TipoHabitacion->TIPOHABITACION_);
  BloquearReserva(sql, tipos, Serie->GetSerie());
  if (Serie->Consultar(trabajo) == 0) throw Exception("¡La serie indicada no existe!");
  const int32_t numero = SiguienteNumero(trabajo);
  ConceptoParaDepositos(trabajo, *this);
  if (numero == std::numeric_limits<int32_t>::max())
    throw Exception("La serie " + std::to_string(Serie->GetSerie()) + " no tiene más números de reserva libres.");
  Serie->ActualizarSiguienteReservaHotel(sql, numero + 1);

  if (REFERENCIA.empty() && POR_CUPO && !CHECKIN) REFERENCIA = "Cupo " + SerieNumero(*this);
  GenerarLocalizador(*this);
  SetSQL(sql, kInsertarCabecera);
  EnlazarCabecera(sql, *this);
  BindParams(sql, {{"CHANNEL_MANAGER_", SqlNull}, {"checkin", YesNo(CHECKIN)}});
  const int filas = ExecSQL(sql);

  GuardarDependientes(sql, *this);
  return filas;
}

int TReservaHotel::Actualizar(TIBSQL& sql) {
  TIBQuery trabajo(sql.Database(), sql.Transaction());
  Validar(*this, trabajo);
  ConceptoParaDepositos(trabajo, *this);

  GenerarLocalizador(*this);
  SetSQL(sql, kActualizarCabecera);
  EnlazarCabecera(sql, *this);
  BindParams(sql, {{"LOTE_MIR", LOTE_MIR},
                   {"COD_RETORNO_MIR", COD_RETORNO_MIR},
                   {"DESC_RETORNO_MIR", DESC_RETORNO_MIR},
                   {"ORDEN_MIR", ORDEN_MIR},
                   {"COD_PROCESO_MIR", COD_PROCESO_MIR},
                   {"DESC_PROCESO_MIR", DESC_PROCESO_MIR},
                   {"COD_COMUNICACION_MIR", COD_COMUNICACION_MIR},
                   {"TIPO_ERROR_PROC_MIR", TIPO_ERROR_PROC_MIR},
                   {"DESC_ERROR_PROC_MIR", DESC_ERROR_PROC_MIR}});
  const int filas = ExecSQL(sql);
  // No stored reservation of this key: writing its lines or deposits would
  // leave rows that belong to nothing (or to a reservation that a
  // concurrent save is about to insert under this number).
  if (filas == 0) return 0;

  GuardarDependientes(sql, *this);
  return filas;
}

int32_t TReservaHotel::SiguienteNumero(TIBQuery& query) {
  const int32_t contador = Serie->GetSigReservaHotel();
  Numero = PrimerCodigoLibre(query,
                           {"SELECT reservahotel_ FROM reserva_hotel WHERE tipo_=:tipo_ AND serie_=:serie_ AND "
                            "reservahotel_>=:reservaIni ORDER BY reservahotel_ ASC"},
                           {{"tipo_", Tipo}, {"serie_", Serie->GetSerie()}, {"reservaIni", contador}},
                           std::numeric_limits<int32_t>::max(), contador);
  return Numero;
}

int TReservaHotel::EliminarDetallesSobrantes(TIBSQL& sql) {
  // A line stands for the stored row it was read or last written under
  // (else for its number): rows no line stands for are deleted. A line that
  // moved to another position keeps its row here; GuardarDetalles moves it.
  std::string lista;
  std::vector<std::string> nombres;
  std::vector<int32_t> numeros;
  for (const auto& linea : Detalles) {
    const int32_t numero = linea->NumeroAlmacenado() >= 0 ? linea->NumeroAlmacenado() : linea->NUMERO_DETALLE_;
    nombres.push_back('N' + std::to_string(nombres.size()));
    numeros.push_back(numero);
    lista += (lista.empty() ? ":" : ", :") + nombres.back();
  }
  SetSQL(sql, {"DELETE FROM DETALLERESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_",
               lista.empty() ? std::string() : "AND NUMERO_DETALLE_ NOT IN (" + lista + ")"});
  BindParams(sql, {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  for (size_t i = 0; i < nombres.size(); ++i) BindParams(sql, {{nombres[i], numeros[i]}});
  ExecSQL(sql);
  return 0;
}

int TReservaHotel::GuardarDetalles(TIBSQL& sql) {
  if (Detalles.empty()) return 0;
  return TDetalleReservaHotel::GuardarDetalles(sql, *this, Detalles);
}

void TReservaHotel::EliminarDepositosNoUsados(TIBSQL& sql) {
  ExecSQL(sql,
          {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (",
           "SELECT C.VENCIMIENTO_ FROM VTOANTICOBRO C ",
           "WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.NUMEROSALIDA_=:NUMEROSALIDA_ AND NOT", kAnticipoAjeno, ")"},
          {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"NUMEROSALIDA_", Numero}});
}

void TReservaHotel::GuardarDepositos(TIBSQL& sql) {
  TIBQuery trabajo(sql.Database(), sql.Transaction());
  const int32_t defecto = ConceptoParaDepositos(trabajo, *this);
  for (const auto& deposito : Depositos) {
    if (DepositoConservado(trabajo, *this, *deposito)) continue;
    deposito->Reserva = this;
    GuardarDepositoReserva(sql, *deposito, defecto);
  }
}

int TReservaHotel::GuardarReferencias(TIBSQL& sql) {
  int filas = 0;
  for (const auto& linea : Detalles) {
    if (linea->FACTURADA || linea->PRESUPUESTADA) filas += linea->GuardarReferencias(sql);
  }
  for (const auto& linea : Detalles) {
    for (const auto& gasto : linea->Gastos) {
      if (gasto->facturado || gasto->presupuestado) filas += gasto->GuardarReferencias(sql);
    }
  }
  return filas;
}

int TReservaHotel::EliminarReferencias(TIBSQL& sql) {
  return ExecSQL(sql,
                 {"DELETE FROM REFERENCIAS_RH RH",
                  "WHERE RH.TIPO_=:TIPO_ AND RH.SERIE_=:SERIE_ AND RH.RESERVAHOTEL_=:RESERVAHOTEL_ "},
                 {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
}
