/*
 * Loads a hotel reservation with its lines, guests, deposits and related records, and works out
 * its dates and totals. Cargar fills one reservation by its key, CargarVarias fills many in
 * batches, and CargarResumenDeDataSet takes just what a list row offers. Both full loads read the
 * header first, since the client comes from it, then deposits and lines, then what hangs from each
 * line. Lines and deposits point back to their reservation, which owns them. A header or line that
 * cannot be read makes a full load throw, so a partial reservation is not taken for a complete
 * one.
 */
#include "hotel/reservahotel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "customers/cliente.h"
#include "customers/subcuenta.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/vtoanticipo.h"
#include "erp/masters/formapago.h"
#include "foundation/cargarlista.h"
#include "foundation/configalmacen.h"
#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "foundation/svccontext.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/huesped.h"
#include "hotel/lotereservas.h"
#include "hotel/procedenciareserva.h"
#include "hotel/ratesupport.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "hotel/tiporeserva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "platform/redondeo.h"

namespace {
// Type given to a new reservation and to an origin whose row has no type; the deposit query and
// the deletion filter by it too.
constexpr int32_t kTipoReservaHotel = 40;

// Halves away from zero, dividing and multiplying by 10^-n: under upward
// rounding this gives the same bits as the suite's other programs.
double RedondearImporte(double valor, int decimales) {
  // With two decimals the step is 0.01: 2.346 becomes 234.6, then 235.1, is cut to 235 and gives
  // 2.35. A negative amount moves the other way, so -2.346 gives -2.35.
  const double paso = std::pow(10.0, -decimales);
  double escalado = valor / paso;
  escalado = valor < 0 ? escalado - 0.5 : escalado + 0.5;
  return std::trunc(escalado) * paso;
}

// The session's own setting wins, then the global warehouse configuration, then 2. A setting that
// is not a number counts as 0 decimals, because atoi returns 0 for it.
int DecimalesTotales(const ISesionDatos* sesion) {
  const std::string deSesion = sesion ? sesion->GetAjusteSesion("NDecimales") : std::string();
  if (!deSesion.empty()) return std::atoi(deSesion.c_str());
  TConfigAlmacen* global = GetConfigAlmacenGlobal();
  return global ? global->GetNDecimales() : 2;
}
}  // namespace

TReservaHotel::TReservaHotel()
    : Subcuenta(std::make_unique<TSubcuenta>()),
      Procedencia(std::make_unique<TProcedenciaReserva>()),
      TipoReserva(std::make_unique<TTipoReserva>()),
      EstadoReserva(std::make_unique<TEstadoReserva>()),
      Vendedor(std::make_unique<TVendedor>()),
      Tarifa(std::make_unique<TTarifaCorvana>()),
      FormaPago(std::make_unique<TFormaPago>()),
      cliente_(std::make_unique<TCliente>()) {
  NombreClase = "TReservaHotel";
  Tipo = kTipoReservaHotel;
  // Cliente is a plain pointer to the client that cliente_ owns, so it must never be deleted
  // through this name.
  Cliente = cliente_.get();
  Subcuenta->SetReserva(this);
  Ficheros = std::make_unique<TConjuntoFicherosDocumento>(this, "FICHERO_RESERVA_HOT");
  const TDateTime ahora = Now();
  Fecha = ahora;
  FECHAIN = ahora;
  // Date-times count in days, so adding 1 makes the default stay one night, leaving at the same
  // time of day.
  FECHAOUT = ahora.Val + 1;
}

// Lines and deposits go first, in the body, while the members they can reach through their Reserva
// pointer are still alive.
TReservaHotel::~TReservaHotel() {
  Cliente = nullptr;
  LimpiarDetalles();
  LimpiarDepositos();
}

int TReservaHotel::LimpiarDepositos() {
  const int n = static_cast<int>(Depositos.size());
  Depositos.clear();
  return n;
}

// Each line computes its own amounts and the reservation adds them up, so the lines must be loaded
// before the call. The accumulators start from zero each time, which lets the method be repeated
// without counting a line twice.
void TReservaHotel::CalcularTotales(TIBQuery& query) {
  {
    // The inner block limits the upward rounding to the calculation. OnAntesCalcular runs within
    // it, while OnCambio is called after it has ended and with the totals complete.
    const TRedondeoHaciaArriba redondeo;
    if (OnAntesCalcular) OnAntesCalcular(*this);
    BASE_ESTANCIA = BASE_GASTOS = 0;
    IMPDTO_ESTANCIA = IMPDTO_GASTOS = 0;
    IMPIVA_ESTANCIA = IMPIVA_GASTOS = 0;
    IMPREC_ESTANCIA = IMPREC_GASTOS = 0;
    TOTAL_OFERTAS = 0;
    const int decimales = DecimalesTotales(DatosSesion);
    for (size_t i = 0; i < Detalles.size(); ++i) {
      TDetalleReservaHotel& linea = *Detalles[i];
      // Lines are renumbered from 0 by their place in the list, so removing the second of three
      // lines turns number 2 into number 1. The number is set before the line calculates.
      linea.NUMERO_DETALLE_ = static_cast<int32_t>(i);
      // An invoiced line keeps the stay and supplement discounts it was
      // billed with; charges may still be added to it.
      if (!linea.FACTURADA) {
        // A line with no discount of its own takes the reservation's and keeps it: with 10 on the
        // reservation, a line at 0 becomes 10 and a line at 5 stays at 5. Since the copied value
        // is no longer 0, a later change on the reservation does not reach that line.
        if (DTO_ESTANCIA != 0 && linea.DTO_ESTANCIA == 0) linea.DTO_ESTANCIA = DTO_ESTANCIA;
        if (DTO_SUPLEMENTOS != 0 && linea.DTO_SUPLEMENTOS == 0) linea.DTO_SUPLEMENTOS = DTO_SUPLEMENTOS;
      }
      if (DTO_GASTOS != 0 && linea.DTO_GASTOS == 0) linea.DTO_GASTOS = DTO_GASTOS;
      linea.CalcularTotales(query);
      // Bases are rounded line by line before adding, so with two decimals two lines of 10.004
      // give 20.00, not the 20.01 that rounding their sum would give. Discounts, taxes and
      // surcharges are added just as the line left them.
      BASE_ESTANCIA += RedondearImporte(linea.BASE_ESTANCIA, decimales);
      BASE_GASTOS += RedondearImporte(linea.BASE_GASTOS, decimales);
      IMPDTO_ESTANCIA += linea.IMPDTO_ESTANCIA;
      IMPDTO_GASTOS += linea.IMPDTO_GASTOS;
      IMPIVA_ESTANCIA += linea.IMPIVA_ESTANCIA;
      IMPIVA_GASTOS += linea.IMPIVA_GASTOS;
      IMPREC_ESTANCIA += linea.IMPREC_ESTANCIA;
      IMPREC_GASTOS += linea.IMPREC_GASTOS;
      TOTAL_OFERTAS += linea.TOTAL_OFERTAS;
    }
    TOTALBASE = BASE_ESTANCIA + BASE_GASTOS;
    TOTALDTO = IMPDTO_ESTANCIA + IMPDTO_GASTOS;
    TOTALIVA = IMPIVA_ESTANCIA + IMPIVA_GASTOS;
    TOTALRECARGO = IMPREC_ESTANCIA + IMPREC_GASTOS;
    // TOTALDTO stays out of this sum; it is kept as information beside the total.
    Total = TOTALBASE + TOTALIVA + TOTALRECARGO;
    // The tax and then the surcharge are taken back out of the total, so each holds what the other
    // two parts leave. This can move their last bits away from the plain sums above.
    TOTALIVA = Total - TOTALBASE - TOTALRECARGO;
    TOTALRECARGO = Total - TOTALBASE - TOTALIVA;
  }
  if (OnCambio) OnCambio(*this);
}

// The result counts header rows alone; whatever the deposit clean-up removes is not added to it.
// The object is marked as saved only when both steps end without an exception.
int TReservaHotel::Eliminar(TIBSQL& sql) {
  const int filas =
      ExecSQL(sql, {"DELETE FROM RESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_"},
              {{"TIPO_", kTipoReservaHotel}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  EliminarDepositosNoUsados(sql);
  MarcarGuardado();
  return filas;
}

namespace {
// A keyed column: present and not NULL.
TField* Clave(TDataSet& ds, const char* columna) {
  TField* f = ds.FindField(columna);
  return f && !f->IsNull() ? f : nullptr;
}

// A master the row names by a keyed column: its code, then the rest of the row.
template <class T>
void LeerMaestro(TDataSet& ds, const char* columna, T& maestro) {
  // An absent or NULL code leaves the master as it was, including a value from an earlier read.
  // The code is set from the named column before the master reads its other fields from the same
  // row.
  if (TField* f = Clave(ds, columna)) {
    maestro.SetCodigo(f->AsString());
    maestro.CargarDeDataSet(ds);
  }
}

void LeerEntero(TDataSet& ds, const char* columna, int16_t& dst) {
  // The reader works with a 32-bit value, so a temporary stands in for the 16-bit field. The field
  // is written only when the read reports a value, and one beyond 16 bits would not survive the
  // cast.
  int32_t v = dst;
  if (ReadIfPresent(ds, columna, v)) dst = static_cast<int16_t>(v);
}

// The payment method (from the row's own columns), the payment and the
// police-register submission: what both header readers take alike.
void LeerPagoYRegistroPolicial(TReservaHotel& r, TDataSet& ds) {
  // The payment method reads itself from the joined columns, and only when the row names one, so a
  // reservation without it does not touch FormaPago.
  if (Clave(ds, "formapago_")) r.FormaPago->CargarDeDataSet(ds);
  if (TField* f = Clave(ds, "FechaPago")) r.FechaPago = f->AsDateTime();
  ReadIfPresent(ds, "MedioPago", r.MedioPago);
  ReadIfPresent(ds, "TitularPago", r.TitularPago);
  if (TField* f = Clave(ds, "FechaCadTarjetaPago")) r.FechaCadTarjetaPago = f->AsDateTime();
  // The reservation derives from TRegistroMir, which is why the shared column table can fill its
  // fields directly.
  TRegistroMir::Columnas().Leer(ds, r);
}
}  // namespace

// Holds the part that the full and the summary reader share, so a column added here reaches both.
// The type, series and number are read first, as error messages name the reservation by its series
// and number.
void TReservaHotel::LeerCabeceraComun(TDataSet& ds) {
  ReadIfPresent(ds, "tipo_", Tipo);
  int32_t serie = 0;
  if (ReadIfPresent(ds, "serie_", serie)) Serie->SetSerie(serie);
  ReadIfPresent(ds, "reservahotel_", Numero);
  ReadIfPresent(ds, "titular", TITULAR);
  LeerMaestro(ds, "estadoreserva_", *EstadoReserva);
  LeerMaestro(ds, "procedencia_", *Procedencia);
  ReadIfPresent(ds, "telefono", TELEFONO);
  ReadIfPresent(ds, "grupo", GRUPO);
  ReadIfPresent(ds, "fechareserva", Fecha);
  ReadIfPresent(ds, "fechain", FECHAIN);
  ReadIfPresent(ds, "fechaout", FECHAOUT);
  LeerEntero(ds, "ndias", NDIAS);
  ReadIfPresent(ds, "horalimite", HORALIMITE);
  ReadIfPresent(ds, "obs_reservahotel", OBS_RESERVAHOTEL);
  ReadYesNoIfPresent(ds, "propagarcambios", PROPAGARCAMBIOS);
  ReadYesNoIfPresent(ds, "forzar_cupo", FORZAR_CUPO);
  ReadYesNoIfPresent(ds, "por_cupo", POR_CUPO);
}

// Reads one header row and nothing else: no query is run, and related records get just what the
// row carries. False means that reading raised an error, already reported, with the fields read up
// to then keeping their new values. It leaves the saved mark to the caller, which sets it when the
// rest has loaded.
bool TReservaHotel::CargarDeDataSet(TDataSet& ds) {
  return EnmarcarLectura(rates::ReportReadError, [&] {
    LeerCabeceraComun(ds);
    // Only the client's number is taken here; the loaders that need the remaining client data read
    // it in a later step.
    if (TField* f = Clave(ds, "cliente_")) Cliente->SetCliente(f->AsInteger());
    ReadIfPresent(ds, "dto_estancia", DTO_ESTANCIA);
    ReadIfPresent(ds, "dto_suplementos", DTO_SUPLEMENTOS);
    ReadIfPresent(ds, "dto_gastos", DTO_GASTOS);
    ReadIfPresent(ds, "numerobono", NUMEROBONO);
    LeerMaestro(ds, "tiporeserva_", *TipoReserva);
    ReadYesNoIfPresent(ds, "anulada", ANULADA);
    ReadIfPresent(ds, "Fecha_Anulacion", FECHA_ANULACION);
    ReadIfPresent(ds, "Plazo_Anulacion", PLAZO_ANULACION);
    ReadIfPresent(ds, "Importeposible_Anulacion", IMPORTEPOSIBLE_ANULACION);
    ReadIfPresent(ds, "importefinal_Anulacion", IMPORTEFINAL_ANULACION);
    ReadIfPresent(ds, "localizador_", LOCALIZADOR_);
    ReadIfPresent(ds, "email", EMAIL);
    if (TField* f = Clave(ds, "vendedor_")) Vendedor->SetVendedor(f->AsString());
    ReadYesNoIfPresent(ds, "enviado_email", EnviadoEmail);
    ReadIfPresent(ds, "motivo_anulacion", MOTIVO_ANULACION);
    ReadIfPresent(ds, "ID_RESERVA_CHANNEL", ID_RESERVA_CHANNEL);
    ReadIfPresent(ds, "OTA_", OTA_);
    ReadIfPresent(ds, "ID_RESERVA_OTA", ID_RESERVA_OTA);
    TField* serieOrigen = ds.FindField("SERIE_ORIGEN_");
    TField* numeroOrigen = ds.FindField("RESERVAHOTEL_ORIGEN_");
    // The origin is touched only when the row has both columns, so a query that leaves them out
    // keeps the one already held. With both present, a NULL in either means that there is no
    // origin.
    if (serieOrigen && numeroOrigen) {
      if (serieOrigen->IsNull() || numeroOrigen->IsNull()) {
        ReservaOrigen.reset();
      } else {
        // Created on demand and not in the constructor, which would otherwise build reservations
        // without end. Just its key is filled: series 3 and number 125 without a type give 40, 3
        // and 125, and the origin's own data is not loaded.
        if (!ReservaOrigen) ReservaOrigen = std::make_unique<TReservaHotel>();
        TField* tipoOrigen = ds.FindField("TIPO_ORIGEN_");
        ReservaOrigen->SetTipo(tipoOrigen && !tipoOrigen->IsNull() ? tipoOrigen->AsInteger() : kTipoReservaHotel);
        ReservaOrigen->GetSerie()->SetSerie(serieOrigen->AsInteger());
        ReservaOrigen->SetNumero(numeroOrigen->AsInteger());
      }
    }
    ReadIfPresent(ds, "TIPO_TARJETA", TIPO_TARJETA);
    ReadIfPresent(ds, "NUMERO_TARJETA", NUMERO_TARJETA);
    ReadIfPresent(ds, "CADUCIDAD_TARJETA", CADUCIDAD_TARJETA);
    ReadIfPresent(ds, "REFERENCIA", REFERENCIA);
    ReadYesNoIfPresent(ds, "CHECKIN", CHECKIN);
    ReadYesNoIfPresent(ds, "CHECKOUT", CHECKOUT);
    // The totals are taken as they were stored, not worked out again, since the lines are not
    // loaded at this point. Each pair joins a column to its field, and a column that the row lacks
    // leaves the field unchanged.
    for (auto [columna, campo] : {std::pair<const char*, double*>{"BASE_ESTANCIA", &BASE_ESTANCIA},
                                  {"IMPDTO_ESTANCIA", &IMPDTO_ESTANCIA},
                                  {"BASE_GASTOS", &BASE_GASTOS},
                                  {"IMPDTO_GASTOS", &IMPDTO_GASTOS},
                                  {"IMPIVA_ESTANCIA", &IMPIVA_ESTANCIA},
                                  {"IMPIVA_GASTOS", &IMPIVA_GASTOS},
                                  {"IMPREC_ESTANCIA", &IMPREC_ESTANCIA},
                                  {"IMPREC_GASTOS", &IMPREC_GASTOS},
                                  {"TOTALBASE", &TOTALBASE},
                                  {"TOTALDTO", &TOTALDTO},
                                  {"TOTALIVA", &TOTALIVA},
                                  {"TOTALRECARGO", &TOTALRECARGO},
                                  {"TOTAL", &Total},
                                  {"TOTAL_OFERTAS", &TOTAL_OFERTAS}})
      ReadIfPresent(ds, columna, *campo);
    ReadIfPresent(ds, "facturada", FACTURADA);
    ReadIfPresent(ds, "presupuestada", PRESUPUESTADA);
    LeerMaestro(ds, "tarifahotel_", *Tarifa);
    ReadIfPresent(ds, "TOTAL_DEPOSITO", TOTAL_DEPOSITO);
    if (TField* f = Clave(ds, "subcuenta")) Subcuenta->SetNumero(f->AsInteger());
    LeerPagoYRegistroPolicial(*this, ds);
    CargarFirma(ds, "SA_FIRMA", "SA_FECHAFIRMA");
  });
}

// Serves list rows, which may come from narrower queries: it leaves out the client, discounts,
// totals, cancellation details and origin. An object filled this way still holds its earlier or
// default values for those, so it is no substitute for Cargar before saving.
bool TReservaHotel::CargarResumenDeDataSet(TDataSet& ds) {
  return EnmarcarLectura(rates::ReportReadError, [&] {
    LeerCabeceraComun(ds);
    ReadYesNoIfPresent(ds, "anulada", ANULADA);
    ReadIfPresent(ds, "localizador_", LOCALIZADOR_);
    ReadIfPresent(ds, "email", EMAIL);
    ReadIfPresent(ds, "numerobono", NUMEROBONO);
    ReadIfPresent(ds, "ID_RESERVA_CHANNEL", ID_RESERVA_CHANNEL);
    ReadIfPresent(ds, "OTA_", OTA_);
    ReadIfPresent(ds, "ID_RESERVA_OTA", ID_RESERVA_OTA);
    ReadIfPresent(ds, "REFERENCIA", REFERENCIA);
    // A list row that joins the lines carries the line's CHECKIN and
    // CHECKOUT under these names: the reservation then shows those of its
    // first line, and its own invoicing state as RES_FACTURADA.
    ReadYesNoIfPresent(ds, "CHECKIN", CHECKIN);
    ReadYesNoIfPresent(ds, "CHECKOUT", CHECKOUT);
    // The plain name is tried only when the row has no RES_FACTURADA, because in a joined row it
    // may belong to the line.
    if (!ReadIfPresent(ds, "res_facturada", FACTURADA)) ReadIfPresent(ds, "facturada", FACTURADA);
    // Only the rate's code is set here, whereas the full reader also fills the rate from the
    // joined columns.
    if (TField* f = Clave(ds, "tarifahotel_")) Tarifa->SetCodigo(f->AsString());
    if (ds.FindField("SA_FIRMA")) CargarFirma(ds, "SA_FIRMA", "SA_FECHAFIRMA");
    LeerPagoYRegistroPolicial(*this, ds);
  });
}

namespace {

// The header row with the columns of its type, origin, state, rate and
// payment method; the header's own columns come first and win.
constexpr std::string_view kCabeceraCompleta[] = {
    "SELECT R.*, TR.*, P.*, ER.*, TH.*, FP.* FROM RESERVA_HOTEL R",
    "LEFT OUTER JOIN TIPO_RESERVA TR ON TR.TIPORESERVA_=R.TIPORESERVA_",
    "LEFT OUTER JOIN PROCEDENCIA_RESERVA P ON P.PROCEDENCIA_=R.PROCEDENCIA_",
    "LEFT OUTER JOIN ESTADO_RESERVA ER ON ER.ESTADORESERVA_=R.ESTADORESERVA_",
    "LEFT OUTER JOIN TARIFA_HOTEL TH ON TH.TARIFAHOTEL_=R.TARIFAHOTEL_",
    "LEFT OUTER JOIN FORMAPAGO FP ON FP.FORMAPAGO_=R.FORMAPAGO_"};

// The deposits' columns and tables: one row per due date; the collection movement is NUMERO 2,
// later movements (settlements) would repeat the deposit.
constexpr std::string_view kDepositos[] = {
    "V.*, C.*, M.CONCEPTO_ AS CON_CARTERA, ",
    "CAST (NULL AS INTEGER) AS TIPO_REF, CAST (NULL AS INTEGER) AS SERIE_REF, "
    "CAST (NULL AS INTEGER) AS NUMDOC_REF, CAST (NULL AS INTEGER) AS FACTURA_REF, ",
    "CAST (NULL AS DOUBLE PRECISION) AS IMPORTE_REF, M.VENDEDOR_ as MOV_VENDEDOR_, ",
    "CLI.NOMBRE, CLI.CTACONANTICIPOS ",
    "FROM VENCIMIENTO V ",
    "JOIN VTOANTICOBRO C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
    "LEFT OUTER JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=V.VENCIMIENTO_ AND M.NUMERO=2",
    "LEFT JOIN CLIENTE CLI ON CLI.CLIENTE_=C.CLIENTE_ "};

// The lines. Outer joins: a line whose room type or board is no longer on
// file is still loaded (an update would otherwise delete it).
constexpr std::string_view kLineas[] = {"SELECT D.*, T.*, H.*, RG.* FROM DETALLERESERVA_HOTEL D ",
                                        "LEFT OUTER JOIN TIPOHABITACION T ON T.TIPOHABITACION_=D.TIPOHABITACION_",
                                        "LEFT OUTER JOIN HABITACION H ON H.HABITACION_=D.HABITACION_",
                                        "LEFT OUTER JOIN REGIMEN RG ON RG.REGIMEN_=D.REGIMEN_"};

// What a deposit row gives besides the due date's own columns.
void LeerDeposito(TDataSet& fila, TVtoAnticipoCobro& deposito, TReservaHotel& reserva) {
  // The concept comes from a left join and can be NULL, in which case the deposit keeps its own.
  // The client's name and account are read with FieldByName, so a query used here must select
  // both, as kDepositos does.
  if (TField* f = Clave(fila, "CON_CARTERA")) deposito.SetConceptoCartera(f->AsInteger());
  if (TField* f = Clave(fila, "CLIENTE_")) {
    deposito.GetCliente().SetCliente(f->AsInteger());
    deposito.GetCliente().SetNombre(fila.FieldByName("NOMBRE").AsString());
    deposito.GetCliente().SetCtaConAnticipos(fila.FieldByName("CTACONANTICIPOS").AsString());
  }
  deposito.Reserva = &reserva;
}

// A line that cannot be read fails the load of its reservation.
[[noreturn]] void LineaIlegible(TReservaHotel& reserva, int fila) {
  throw Exception("No se ha podido leer la línea " + std::to_string(fila) + " de la " + reserva.GetDescripcion() + ".");
}

}  // namespace

// Type, series and number must be set before the call, as they are the key searched for. Returns
// the number of header rows, and 0 when none matches, with the object then left untouched. Any
// failure further on leaves by exception before the object is marked as saved.
int TReservaHotel::Cargar(TIBQuery& query) {
  // Everything is read through queries of our own on the caller's database
  // and transaction: the caller's query (possibly open on a list of
  // reservations it is walking) is left as it was. The header row brings the
  // columns of its type, origin, state, rate and payment method, which read
  // themselves from it; the header's own columns come first and win.
  TIBQuery propia(query.Database(), query.Transaction());
  const auto& c = kCabeceraCompleta;
  OpenSQL(propia,
          {c[0], c[1], c[2], c[3], c[4], c[5],
           "WHERE R.TIPO_=:TIPO_ AND R.SERIE_=:SERIE_ AND R.RESERVAHOTEL_=:RESERVAHOTEL_"},
          {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  const int filas = propia.RecordCount();
  if (filas == 0) {
    propia.Close();
    return 0;
  }
  // A reservation read only in part must never be saved back over the
  // stored one: a reader that reported a failure fails the whole load.
  propia.First();
  const bool cabecera = CargarDeDataSet(propia);
  // Closed before the check and before reuse, as the related records, lines and files run their
  // own statements on this same query.
  propia.Close();
  if (!cabecera) throw Exception("No se ha podido leer la cabecera de la " + GetDescripcion() + ".");
  CargarRelacionados(propia);
  // The subaccount is consulted only when the header named one, and it receives the client number
  // before its own query runs.
  if (Subcuenta->GetNumero() > 0) {
    Subcuenta->GetCliente().SetCliente(Cliente->GetCliente());
    Subcuenta->Consultar(propia);
  }
  CargarDetalles(propia);
  // The lines are already in memory, so one more query is enough for the children of them all, one
  // statement after another.
  TIBQuery hijos(query.Database(), query.Transaction());
  for (const auto& linea : Detalles) {
    linea->CargarComidas(hijos);
    linea->TipoHabitacion->CargarSuplementos(hijos);
    linea->CargarSuplementos(hijos);
    linea->CargarNotas(hijos);
    linea->CargarGastos(hijos);
    linea->CargarPreciosDiaEstancia(hijos);
    linea->CargarPreciosDiaSuplemento(hijos);
    // References are looked up just for lines that have been invoiced or quoted; for the others
    // the query is spared.
    if (linea->FACTURADA || linea->PRESUPUESTADA) linea->CargarReferencias(hijos);
    linea->CargarHuespedes(hijos);
  }
  Ficheros->Cargar(propia);
  // Comes last because the setters and loaders above may have changed the object's state; from
  // here it counts as equal to what is stored.
  MarcarGuardado();
  return filas;
}

namespace {

// What CargarVarias reads of one batch, each step one statement.
void CargarCabecerasDeLote(TIBQuery& query, const TLoteReservas& lote) {
  const auto& c = kCabeceraCompleta;
  SetSQL(query, {c[0], c[1], c[2], c[3], c[4], c[5], "WHERE " + TLoteReservas::Filtro("R")});
  lote.Bind(query);
  cargar_lista::Recorrer(query, [&](TDataSet& fila, int) {
    // A row is matched by its three key columns and handed to each reservation the batch returns
    // for them, so two objects with the same key would both be filled.
    for (TReservaHotel* r : lote.ReservaDe(fila, "TIPO_", "SERIE_", "RESERVAHOTEL_"))
      if (!r->CargarDeDataSet(fila))
        throw Exception("No se ha podido leer la cabecera de la " + r->GetDescripcion() + ".");
  });
}

void CargarClientesDeLote(TIBQuery& query, const TLoteReservas& lote) {
  // The reservation's key travels under LOTE_ names, apart from the columns that C.* brings. A
  // reservation without a client, or whose client is not on file, gives no row and keeps the
  // number read from its header.
  SetSQL(query, {"SELECT R.TIPO_ AS LOTE_TIPO, R.SERIE_ AS LOTE_SERIE, R.RESERVAHOTEL_ AS LOTE_NUMERO, C.*",
                 "FROM RESERVA_HOTEL R JOIN CLIENTE C ON C.CLIENTE_=R.CLIENTE_",
                 "WHERE " + TLoteReservas::Filtro("R") + " AND R.CLIENTE_>0"});
  lote.Bind(query);
  cargar_lista::Recorrer(query, [&](TDataSet& fila, int) {
    for (TReservaHotel* r : lote.ReservaDe(fila, "LOTE_TIPO", "LOTE_SERIE", "LOTE_NUMERO")) {
      TCliente& cliente = *r->GetCliente();
      if (!cliente.CargarFila(fila))
        throw Exception("Consulta - Cliente: no se pudo leer el cliente " + std::to_string(cliente.GetCliente()));
    }
  });
}

void CargarDepositosDeLote(TIBQuery& query, const TLoteReservas& lote) {
  // Emptied for the whole batch beforehand, since a reservation without deposits gives no row that
  // could clear its old list.
  for (TReservaHotel* r : lote.Reservas()) r->LimpiarDepositos();
  const auto& c = kDepositos;
  // The order by NUMERO covers the whole batch, so each reservation receives its deposits in the
  // same order as in CargarDepositos.
  SetSQL(query, {"SELECT C.TIPO_ AS LOTE_TIPO, C.SERIE_ AS LOTE_SERIE, C.NUMEROSALIDA_ AS LOTE_NUMERO,", c[0], c[1],
                 c[2], c[3], c[4], c[5], c[6], c[7],
                 "WHERE " + TLoteReservas::Filtro("C.TIPO_", "C.SERIE_", "C.NUMEROSALIDA_"), "ORDER BY C.NUMERO ASC"});
  lote.Bind(query);
  CargarListasDe<TReservaHotel, TVtoAnticipoCobro>(
      query, &TReservaHotel::Depositos,
      [&](TDataSet& fila) { return lote.ReservaDe(fila, "LOTE_TIPO", "LOTE_SERIE", "LOTE_NUMERO"); },
      [&](TReservaHotel& r) -> OpcionesLista<TVtoAnticipoCobro> {
        // Runs after the deposit has read itself, with the query still on that row, to take the
        // joined columns and set the owner. The deposit's movements are not read here, as
        // CargarDepositos does.
        return {.despues = [&query, &r](TVtoAnticipoCobro& d) { LeerDeposito(query, d, r); }};
      });
}

void CargarLineasDeLote(TIBQuery& query, const TLoteReservas& lote) {
  for (TReservaHotel* r : lote.Reservas()) r->LimpiarDetalles();
  const auto& c = kLineas;
  SetSQL(query, {c[0], c[1], c[2], c[3], "WHERE " + TLoteReservas::Filtro("D"), "ORDER BY D.NUMERO_DETALLE_ ASC"});
  lote.Bind(query);
  CargarListasDe<TReservaHotel, TDetalleReservaHotel>(
      query, &TReservaHotel::Detalles,
      [&](TDataSet& fila) { return lote.ReservaDe(fila, "TIPO_", "SERIE_", "RESERVAHOTEL_"); },
      [](TReservaHotel& r) -> OpcionesLista<TDetalleReservaHotel> {
        // The owner is set before the line reads its row, so the reader can already reach the
        // reservation. An unreadable line throws instead of being skipped.
        return {.antes = [&r](TDetalleReservaHotel& linea) { linea.Reserva = &r; },
                .filaMala = [&r](int) -> bool { LineaIlegible(r, int(r.Detalles.size())); }};
      });
}

}  // namespace

// Runs a fixed set of statements per batch in place of several per reservation. With batches of
// 50, for example, 120 reservations would be taken from positions 0, 50 and 100. The keys must be
// set beforehand, and an empty list does nothing.
void TReservaHotel::CargarVarias(TIBQuery& query, const std::vector<std::unique_ptr<TReservaHotel>>& reservas) {
  std::vector<TTipoHabitacion*> tipos;
  for (size_t desde = 0; desde < reservas.size(); desde += TLoteReservas::kReservas) {
    TLoteReservas lote(reservas, desde);
    CargarCabecerasDeLote(query, lote);
    CargarClientesDeLote(query, lote);
    CargarDepositosDeLote(query, lote);
    CargarLineasDeLote(query, lote);
    // The index needs the lines just loaded, and the children read next are placed through the
    // batch, so these three steps must keep their order.
    lote.IndexarLineas();
    TDetalleReservaHotel::CargarHijosDeLote(query, lote);
    for (TReservaHotel* r : lote.Reservas()) {
      // These pointers stay owned by the lines. They remain valid for the call after the loop
      // because no line is removed in between.
      for (const auto& linea : r->Detalles) tipos.push_back(linea->TipoHabitacion.get());
      r->MarcarGuardado();
    }
  }
  TTipoHabitacion::CargarSuplementosDe(query, tipos);
}

// Reads what the header names only by key. A client number of 0 or an empty seller code means
// none, and no query is run for it. The caller's query is reused for each step, so it must not be
// open on rows still needed.
void TReservaHotel::CargarRelacionados(TIBQuery& query) {
  Serie->Consultar(query);
  if (Cliente->GetCliente() > 0) Cliente->Consultar(query);
  if (!Vendedor->GetVendedor().empty()) Vendedor->Consultar(query);
  CargarDepositos(query);
}

int TReservaHotel::CargarDepositos(TIBQuery& query) {
  LimpiarDepositos();
  // A second query is needed because the first is still walking the deposits when each one loads
  // its movements.
  TIBQuery movimientos(query.Database(), query.Transaction());
  const auto& c = kDepositos;
  return CargarLista(
      query, Depositos,
      {"SELECT", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
       "WHERE C.TIPO_=:TIPO_ AND C.SERIE_=:SERIE_ AND C.NUMEROSALIDA_=:NUMEROSALIDA_", "ORDER BY C.NUMERO ASC"},
      {{"TIPO_", kTipoReservaHotel}, {"SERIE_", Serie->GetSerie()}, {"NUMEROSALIDA_", Numero}},
      {.despues = [&](TVtoAnticipoCobro& deposito) {
        LeerDeposito(query, deposito, *this);
        deposito.CargarMovimientos(movimientos);
      }});
}

void TReservaHotel::LimpiarDetalles() { Detalles.clear(); }

int TReservaHotel::CargarDetalles(TIBQuery& query) {
  LimpiarDetalles();
  const auto& c = kLineas;
  // Joined columns let the room type, room and board fill themselves from the line's row. A line
  // that cannot be read throws from filaMala, so the load never returns a list with a gap.
  return CargarLista(
      query, Detalles,
      {c[0], c[1], c[2], c[3], "WHERE D.TIPO_=:TIPO_ AND D.SERIE_=:SERIE_ AND D.RESERVAHOTEL_=:RESERVAHOTEL_",
       "ORDER BY D.NUMERO_DETALLE_ ASC"},
      {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}},
      {.antes = [this](TDetalleReservaHotel& linea) { linea.Reserva = this; },
       .filaMala = [this](int fila) -> bool { LineaIlegible(*this, fila); }});
}

// Builds lines and guests from a single joined query, for display. The result counts rows, not
// lines: a line with two guests and another with none give 3 rows and 2 lines. Child data such as
// prices, charges and notes is not loaded.
int TReservaHotel::CargarDetallesConHuespedes(TIBQuery& query) {
  LimpiarDetalles();
  // One row per line and guest, a line without guests giving one row. Outer
  // joins: a line whose room type or board is no longer on file is still
  // listed. The room's FECHAALTA comes before the guest's: the guest takes
  // its own from the alias.
  OpenSQL(query,
          {"SELECT D.*, T.*, H.*, RG.*, DRH.*, C.*, C.FECHAALTA AS FECHAALTA_HUESPED FROM DETALLERESERVA_HOTEL D ",
           "LEFT OUTER JOIN TIPOHABITACION T ON T.TIPOHABITACION_=D.TIPOHABITACION_",
           "LEFT OUTER JOIN HABITACION H ON H.HABITACION_=D.HABITACION_",
           "LEFT OUTER JOIN REGIMEN RG ON RG.REGIMEN_=D.REGIMEN_",
           "LEFT OUTER JOIN DETALLERESERVA_HUESPED DRH ON DRH.TIPO_=D.TIPO_ AND DRH.SERIE_=D.SERIE_ AND "
           "DRH.RESERVAHOTEL_=D.RESERVAHOTEL_ AND DRH.NUMERO_DETALLE_=D.NUMERO_DETALLE_",
           "LEFT OUTER JOIN HUESPED C ON C.HUESPED_=DRH.HUESPED_",
           "WHERE D.TIPO_=:TIPO_ AND D.SERIE_=:SERIE_ AND D.RESERVAHOTEL_=:RESERVAHOTEL_",
           "ORDER BY D.NUMERO_DETALLE_ ASC, DRH.HUESPED_ ASC"},
          {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  const int filas = query.RecordCount();
  // Tells whether the current row still belongs to the line being filled. This works only because
  // the query sorts by line number, which keeps the rows of one line together.
  auto mismaLinea = [&](const TDetalleReservaHotel& linea) {
    return query.FieldByName("TIPO_").AsInteger() == Tipo &&
           query.FieldByName("SERIE_").AsInteger() == Serie->GetSerie() &&
           query.FieldByName("RESERVAHOTEL_").AsInteger() == Numero &&
           query.FieldByName("NUMERO_DETALLE_").AsInteger() == linea.NUMERO_DETALLE_;
  };
  query.First();
  while (!query.Eof()) {
    Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    TDetalleReservaHotel& linea = *Detalles.back();
    linea.Reserva = this;
    // A list shows what could be read: the reader has reported its failure.
    linea.CargarDeDataSet(query);
    TField* huesped = Clave(query, "HUESPED_");
    // The outer join gives a NULL guest for a line without any; a code of 0 or less is treated the
    // same way, and the line stays with an empty guest list.
    if (!huesped || huesped->AsInteger() <= 0) {
      query.Next();
      continue;
    }
    // The line's own row is its first guest's; every pass moves on a row,
    // also when a reader could not read the line's number.
    do {
      linea.Huespedes.push_back(std::make_unique<THuesped>());
      THuesped& h = *linea.Huespedes.back();
      h.CargarDeDataSet(query);
      TField* alta = query.FindField("FECHAALTA_HUESPED");
      // Replaces whatever date the guest's reader took from the repeated column name, and sets 0
      // when the guest has none.
      h.FECHAALTA = alta && !alta->IsNull() ? alta->AsDateTime() : TDateTime(0);
      h.Detalle = &linea;
      query.Next();
    } while (!query.Eof() && mismaLinea(linea));
  }
  query.Close();
  return filas;
}

// Widens the stay to cover its lines: lines from day 10 to 12 and from 11 to 15 give entry 10,
// exit 15 and 5 days. Returns whether either date changed. Without lines it returns false and
// leaves the dates and NDIAS alone.
bool TReservaHotel::CalcularFechas() {
  if (Detalles.empty()) return false;
  double entrada = Detalles.front()->FECHAIN_DETALLE.Val;
  double salida = Detalles.front()->FECHAOUT_DETALLE.Val;
  for (const auto& linea : Detalles) {
    entrada = std::min(entrada, linea->FECHAIN_DETALLE.Val);
    salida = std::max(salida, linea->FECHAOUT_DETALLE.Val);
  }
  bool cambiada = false;
  if (FECHAIN.Val != entrada) {
    FECHAIN = entrada;
    cambiada = true;
  }
  if (FECHAOUT.Val != salida) {
    FECHAOUT = salida;
    cambiada = true;
  }
  // Recomputed even when neither date moved, so NDIAS may change while the result is false. Part
  // days are dropped: 2.5 counts as 2.
  NDIAS = static_cast<int16_t>(std::trunc(std::fabs(FECHAOUT.Val - FECHAIN.Val)));
  return cambiada;
}

// Series 3 and number 125 give "Reserva : 0003/0000125"; the load errors use this text to name the
// reservation.
std::string TReservaHotel::GetDescripcion() { return Format("Reserva : %0.4d/%0.7d", Serie->GetSerie(), Numero); }

// The same padded key without the leading word, for callers that hold just the numbers: 3 and 125
// give "0003/0000125".
std::string TextoReserva(int serie, int numero) {
  return RellenarConCeros(std::to_string(serie), 4) + "/" + RellenarConCeros(std::to_string(numero), 7);
}

std::string TextoReserva(const TReservaHotel& reserva) {
  return TextoReserva(reserva.GetSerie()->GetSerie(), reserva.GetNumero());
}
