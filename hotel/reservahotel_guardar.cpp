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
#include "erp/articles/vendedor.h"
#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/masters/formapago.h"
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

SqlParam RecortadoONulo(std::string_view nombre, const std::string& texto) {
  return Trim(texto).empty() ? SqlParam(nombre, SqlNull) : SqlParam(nombre, texto);
}

using Cabecera = TColumnas<TReservaHotel>;

// The amounts, stored as single-precision values.
struct Importe {
  const char* nombre;
  double TReservaHotel::*campo;
};
constexpr Importe kImportes[] = {{"Base_Estancia", &TReservaHotel::BASE_ESTANCIA},
                                 {"Base_Gastos", &TReservaHotel::BASE_GASTOS},
                                 {"ImpIva_Estancia", &TReservaHotel::IMPIVA_ESTANCIA},
                                 {"ImpIva_Gastos", &TReservaHotel::IMPIVA_GASTOS},
                                 {"ImpRec_Estancia", &TReservaHotel::IMPREC_ESTANCIA},
                                 {"ImpRec_Gastos", &TReservaHotel::IMPREC_GASTOS},
                                 {"TotalBase", &TReservaHotel::TOTALBASE},
                                 {"TotalIva", &TReservaHotel::TOTALIVA},
                                 {"TotalRecargo", &TReservaHotel::TOTALRECARGO},
                                 {"IMPDTO_ESTANCIA", &TReservaHotel::IMPDTO_ESTANCIA},
                                 {"IMPDTO_GASTOS", &TReservaHotel::IMPDTO_GASTOS},
                                 {"TOTALDTO", &TReservaHotel::TOTALDTO},
                                 {"total_ofertas", &TReservaHotel::TOTAL_OFERTAS}};

// The header's columns that the insertion and the update share, the key
// first. Those without a member (the key, the named objects' codes, the
// amounts, the channel ids, the signature and the time) are bound by
// EnlazarCabecera.
std::vector<Cabecera::Columna> ColumnasCabecera() {
  using namespace columnas;
  using R = TReservaHotel;
  std::vector<Cabecera::Columna> c = {{"tipo_", {}, kGrabar | kClave},
                                      {"serie_", {}, kGrabar | kClave},
                                      {"reservahotel_", {}, kGrabar | kClave},
                                      {"cliente_", {}, kGrabar},
                                      {"titular", &R::TITULAR, kGrabar},
                                      {"telefono", &R::TELEFONO, kGrabar},
                                      {"grupo", &R::GRUPO, kGrabar},
                                      {"fechareserva", {}, kGrabar},
                                      {"fechain", &R::FECHAIN, kGrabar},
                                      {"fechaout", &R::FECHAOUT, kGrabar},
                                      {"ndias", &R::NDIAS, kGrabar},
                                      {"horalimite", {}, kGrabar},
                                      {"tiporeserva_", {}, kGrabar},
                                      {"obs_reservahotel", &R::OBS_RESERVAHOTEL, kGrabar},
                                      {"dto_estancia", &R::DTO_ESTANCIA, kGrabar},
                                      {"dto_suplementos", &R::DTO_SUPLEMENTOS, kGrabar},
                                      {"dto_gastos", &R::DTO_GASTOS, kGrabar},
                                      {"propagarcambios", &R::PROPAGARCAMBIOS, kGrabar},
                                      {"estadoreserva_", {}, kGrabar},
                                      {"procedencia_", {}, kGrabar},
                                      {"anulada", &R::ANULADA, kGrabar},
                                      {"Fecha_Anulacion", &R::FECHA_ANULACION, kGrabar | kNulo},
                                      {"Plazo_Anulacion", &R::PLAZO_ANULACION, kGrabar | kNulo},
                                      {"Importeposible_Anulacion", {}, kGrabar},
                                      {"importefinal_anulacion", {}, kGrabar},
                                      {"motivo_anulacion", &R::MOTIVO_ANULACION, kGrabar | kNulo},
                                      {"email", &R::EMAIL, kGrabar},
                                      {"vendedor_", {}, kGrabar},
                                      {"enviado_email", {}, kGrabar},
                                      {"forzar_cupo", &R::FORZAR_CUPO, kGrabar},
                                      {"ID_RESERVA_CHANNEL", {}, kGrabar},
                                      {"OTA_", {}, kGrabar},
                                      {"ID_RESERVA_OTA", {}, kGrabar},
                                      {"TIPO_TARJETA", &R::TIPO_TARJETA, kGrabar | kNulo},
                                      {"NUMERO_TARJETA", &R::NUMERO_TARJETA, kGrabar | kNulo},
                                      {"CADUCIDAD_TARJETA", &R::CADUCIDAD_TARJETA, kGrabar | kNulo},
                                      {"tipo_origen_", {}, kGrabar},
                                      {"serie_origen_", {}, kGrabar},
                                      {"reservahotel_origen_", {}, kGrabar},
                                      {"referencia", &R::REFERENCIA, kGrabar},
                                      {"por_cupo", &R::POR_CUPO, kGrabar},
                                      {"Total", {}, kGrabar},
                                      {"total_deposito", &R::TOTAL_DEPOSITO, kGrabar},
                                      {"localizador_", &R::LOCALIZADOR_, kGrabar},
                                      {"SA_FIRMA", {}, kGrabar},
                                      {"SA_FECHAFIRMA", {}, kGrabar},
                                      {"numerobono", &R::NUMEROBONO, kGrabar | kNulo},
                                      {"tarifahotel_", {}, kGrabar},
                                      {"SUBCUENTA", {}, kGrabar},
                                      {"formapago_", {}, kGrabar},
                                      {"FechaPago", &R::FechaPago, kGrabar | kNulo},
                                      {"MedioPago", &R::MedioPago, kGrabar},
                                      {"TitularPago", &R::TitularPago, kGrabar},
                                      {"FechaCadTarjetaPago", &R::FechaCadTarjetaPago, kGrabar | kNulo}};
  for (const Importe& i : kImportes) c.push_back({i.nombre, {}, kGrabar});
  return c;
}

// The insertion's columns: the shared ones, the channel manager (none) and
// the check-in flag.
const Cabecera& ColumnasAlta() {
  static const Cabecera tabla = [] {
    std::vector<Cabecera::Columna> c = ColumnasCabecera();
    c.push_back({"CHANNEL_MANAGER_", {}, columnas::kGrabar});
    c.push_back({"checkin", &TReservaHotel::CHECKIN, columnas::kGrabar});
    return Cabecera(std::move(c));
  }();
  return tabla;
}

// The update's columns: the shared ones and the police-register submission.
// The reservation holds no channel-manager value: the update leaves the
// stored CHANNEL_MANAGER_ as it is (the insertion stores NULL).
const Cabecera& ColumnasCambio() {
  static const Cabecera tabla = [] {
    std::vector<Cabecera::Columna> c = ColumnasCabecera();
    for (const auto& mir : TRegistroMir::Columnas().Todas()) c.push_back({mir.nombre, {}, columnas::kGrabar});
    return Cabecera(std::move(c));
  }();
  return tabla;
}

// The header values without a member in the table. Amounts bind as
// single-precision values; an empty code, a code below 1 and blank channel
// ids are NULL.
void EnlazarCabecera(TIBSQL& sql, TReservaHotel& r) {
  const TCliente& cliente = *r.GetCliente();
  const std::string& vendedor = r.Vendedor->GetVendedor();
  auto codigo = [](const char* nombre, const std::string& c) {
    return c.empty() ? SqlParam(nombre, SqlNull) : SqlParam(nombre, c);
  };
  BindParams(
      sql,
      {{"tipo_", r.GetTipo()},
       {"serie_", r.GetSerie()->GetSerie()},
       {"reservahotel_", r.GetNumero()},
       cliente.GetCliente() < 1 ? SqlParam("cliente_", SqlNull) : SqlParam("cliente_", cliente.GetCliente()),
       {"fechareserva", SqlTimeStamp{r.GetFecha()}},
       codigo("tiporeserva_", r.TipoReserva->GetCodigo()),
       codigo("estadoreserva_", r.EstadoReserva->ESTADORESERVA_),
       codigo("procedencia_", r.Procedencia->GetCodigo()),
       r.IMPORTEPOSIBLE_ANULACION == 0 ? SqlParam("Importeposible_Anulacion", SqlNull)
                                       : SqlParam("Importeposible_Anulacion", SqlFloat{r.IMPORTEPOSIBLE_ANULACION}),
       r.IMPORTEFINAL_ANULACION > 0 ? SqlParam("importefinal_anulacion", SqlFloat{r.IMPORTEFINAL_ANULACION})
                                    : SqlParam("importefinal_anulacion", SqlNull),
       codigo("vendedor_", vendedor),
       {"enviado_email", YesNo(r.GetEnviadoEmail() != 0)},
       RecortadoONulo("ID_RESERVA_CHANNEL", r.ID_RESERVA_CHANNEL),
       // Agency codes that do not sort after "0" ("", "0", "-5") name none.
       r.OTA_ > std::string("0") ? SqlParam("OTA_", r.OTA_) : SqlParam("OTA_", SqlNull),
       RecortadoONulo("ID_RESERVA_OTA", r.ID_RESERVA_OTA),
       {"Total", SqlFloat{r.GetTotal()}},
       codigo("tarifahotel_", r.Tarifa->GetCodigo()),
       r.Subcuenta->GetNumero() < 1 ? SqlParam("SUBCUENTA", SqlNull) : SqlParam("SUBCUENTA", r.Subcuenta->GetNumero()),
       r.FormaPago->GetFormaPago() == 0 ? SqlParam("formapago_", SqlNull)
                                        : SqlParam("formapago_", int32_t(r.FormaPago->GetFormaPago()))});
  for (const Importe& i : kImportes) BindParams(sql, {{i.nombre, SqlFloat{r.*i.campo}}});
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

// The header row of RESERVA_HOTEL: its insertion (alta) or its update.
void PrepararCabecera(TIBSQL& sql, TReservaHotel& r, bool alta) {
  (alta ? ColumnasAlta() : ColumnasCambio()).Preparar(sql, "RESERVA_HOTEL", r, alta);
  EnlazarCabecera(sql, r);
}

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
  r.MarcarGuardado();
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
  PrepararCabecera(sql, *this, true);
  BindParams(sql, {{"CHANNEL_MANAGER_", SqlNull}});
  const int filas = ExecSQL(sql);

  GuardarDependientes(sql, *this);
  return filas;
}

int TReservaHotel::Actualizar(TIBSQL& sql) {
  TIBQuery trabajo(sql.Database(), sql.Transaction());
  Validar(*this, trabajo);
  ConceptoParaDepositos(trabajo, *this);

  GenerarLocalizador(*this);
  PrepararCabecera(sql, *this, false);
  TRegistroMir::Columnas().Enlazar(sql, *this, false);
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
  SetSQL(sql,
         {"DELETE FROM DETALLERESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_",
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
          {"DELETE FROM VENCIMIENTO WHERE VENCIMIENTO_ IN (", "SELECT C.VENCIMIENTO_ FROM VTOANTICOBRO C ",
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
