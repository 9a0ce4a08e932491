#include "hotel/reservawebv5.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "customers/cliente.h"
#include "customers/clienteweb.h"
#include "customers/cuentasweb.h"
#include "erp/articles/articulo.h"
#include "foundation/codigolibre.h"
#include "foundation/configalmacen.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/gastoreserva.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/procedenciareserva.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/reservaincierta.h"
#include "hotel/reservaweb.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/servicelog.h"

namespace {

const char kProcedenciaWeb[] = "Página Web";

std::string Fecha(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// The customer's ledger account: the first L - n characters of "430" and
// nine "0", then the code (n its digits, L the configured length).
std::string CuentaContable(int32_t codigo, int longitud) {
  const std::string digitos = std::to_string(codigo);
  const int relleno = std::clamp(longitud - int(digitos.size()), 0, 12);
  return std::string("430000000000").substr(0, std::size_t(relleno)) + digitos;
}

// ---- lines --------------------------------------------------------------------

// A line of the reservation with the site's room type (loaded on `query`),
// board, dates and guests, its nights counted and no day price yet.
std::unique_ptr<TDetalleReservaHotel> NuevaLinea(TIBQuery& query, TReservaHotel& reserva, const std::string& tipo,
                                                 const std::string& regimen, TDateTime entrada, TDateTime salida) {
  auto linea = std::make_unique<TDetalleReservaHotel>();
  linea->Reserva = &reserva;
  // The site's prices stay: the stay is never priced again from a rate.
  linea->SetPreciosFijados(true);
  linea->TipoHabitacion->SetCodigo(tipo);
  linea->TipoHabitacion->Consultar(query);
  linea->Regimen->SetCodigo(regimen);
  linea->SetFechaIn(entrada);
  linea->SetFechaOut(salida);
  linea->CalcularDias();
  return linea;
}

void Huespedes(TDetalleReservaHotel& linea, int comensales, int ninos, int adultos) {
  linea.SetComensales(int16_t(comensales));
  linea.SetNumNinos(int16_t(ninos));
  linea.SetNumAdultos(int16_t(adultos));
  linea.LimpiarPreciosDiaEstancia();
  linea.LimpiarPreciosDiaSuplemento();
}

void AnadirSuplemento(TDetalleReservaHotel& linea, const std::string& codigo, int cantidad) {
  auto s = std::make_unique<TSuplemento>();
  s->SetCodigo(codigo);
  s->SetCantidad(cantidad);
  s->DetalleReserva = &linea;
  linea.Suplementos.push_back(std::move(s));
}

// A price the site sends (VAT included, whole stay) as the per-night price
// without VAT; a line whose dates give no night cannot carry one.
double PrecioNoche(const TDetalleReservaHotel& linea, double precio, double porcentajeIva) {
  const int noches = linea.NDIAS_DETALLE;
  if (linea.FECHAIN_DETALLE.Val == 0 || linea.FECHAOUT_DETALLE.Val == 0 || noches < 1)
    throw Exception("La línea de tipo " + linea.TipoHabitacion->TIPOHABITACION_ +
                    " lleva precio pero sus fechas no dan ninguna noche");
  return precio / (porcentajeIva / 100 + 1) / noches;
}

// One stay day price per night; none for a price of 0.
void PreciosDiaEstancia(TDetalleReservaHotel& linea, double precio, double porcentajeIva) {
  if (precio == 0) return;
  const double noche = PrecioNoche(linea, precio, porcentajeIva);
  for (int i = 0; i < linea.NDIAS_DETALLE; ++i) {
    auto p = std::make_unique<TPrecioDiaEstanciaDetalle>();
    p->SetDia(linea.FECHAIN_DETALLE.Val + i);
    p->SetPrecio(noche);
    p->Detalle = &linea;
    linea.PreciosDiaEstancia.push_back(std::move(p));
  }
}

// One day price per night of the line's supplement `codigo`, with its units;
// none for a price of 0 or a supplement the line does not have. With
// precioDeTodas the price is that of all the units together, shared among
// them (so none of 0 units can carry one).
void PreciosDiaSuplemento(TDetalleReservaHotel& linea, const std::string& codigo, double precio, double porcentajeIva,
                          bool precioDeTodas) {
  if (precio == 0) return;
  const int i = linea.BuscarSuplemento(codigo);
  if (i < 0) return;
  const int unidades = linea.Suplementos[std::size_t(i)]->Cantidad;
  double noche = PrecioNoche(linea, precio, porcentajeIva);
  if (precioDeTodas) {
    if (unidades == 0)
      throw Exception("El suplemento " + codigo + " de la línea de tipo " + linea.TipoHabitacion->TIPOHABITACION_ +
                      " lleva precio con 0 unidades");
    noche /= unidades;
  }
  for (int n = 0; n < linea.NDIAS_DETALLE; ++n) {
    auto p = std::make_unique<TPrecioDiaSuplementoDetalle>();
    p->SetDia(linea.FECHAIN_DETALLE.Val + n);
    p->Suplemento().SetCodigo(codigo);
    p->SetCantidadDia(unidades);
    p->SetPrecio(noche);
    p->Detalle = &linea;
    linea.PreciosDiaSuplemento.push_back(std::move(p));
  }
}

// A new customer from the customer text, as the save creates it (its code
// and ledger account are set when it is written).
void LlenarClienteNuevo(TIBQuery& q, TCliente& cliente, const booking::ClienteWeb& c) {
  cliente.SetTipoDocumento(c.tipoDocumento);
  cliente.SetNif(c.documento);
  cliente.SetFechaExpedDoc(c.fechaExpedicion);
  cliente.SetNombrePila(c.nombre);
  cliente.SetNombre(c.nombre + " " + c.apellido1 + " " + c.apellido2);
  cliente.SetApellido1(c.apellido1);
  cliente.SetApellido2(c.apellido2);
  cliente.SetSexo(c.sexo);
  cliente.SetFechaNac(c.fechaNacimiento);
  cliente.PaisNacimiento.SetCodigo(c.paisNacimiento);
  cliente.SetDireccion(c.direccion);
  cliente.SetPoblacion(c.poblacion);
  if (c.pais > 0) {
    cliente.Provincia.SetCodigo(c.provincia);
    cliente.Provincia.GetPais().SetCodigo(c.pais);
    cliente.Provincia.Consultar(q);
  }
  cliente.Pais.SetCodigo(c.pais);
  cliente.Pais.Consultar(q);
  cliente.SetTlfFijo(c.telefonoFijo);
  cliente.SetTlfMovil(c.telefonoMovil);
  cliente.SetCPostal(c.codigoPostal);
  cliente.SetEmail(c.email);
  cliente.SetTipoTjtaCredito(c.tipoTarjeta);
  cliente.SetNumTjtaCredito(c.numeroTarjeta);
  cliente.SetCadTjtaCredito(c.caducidadTarjeta.Val != 0 ? FormatDateTime("mmyy", c.caducidadTarjeta) : "");
}

}  // namespace

AjustesReservaWebV5::AjustesReservaWebV5(TConfigAlmacen* c) {
  if (!c) return;
  clienteGenerico = c->GetClienteReservasHotelWeb();
  estado = c->GetEstadoResHotelWeb();
  serie = c->GetSerieVentas();
  longitudCuenta = c->GetLongCtaConA3();
  channelActivo = c->GetChannelManagerActivo();
  proveedorChannel = c->GetProveedorChannel();
  asignarHabitacion = c->GetAsignarHabReservasHotelWeb();
}

TReservaWebV5::TReservaWebV5(TIBDatabase& bd, TIBTransaction& tr, TSvcContext& svc,
                             std::function<double()> porcentajeIva)
    : bd_(bd),
      tr_(tr),
      svc_(svc),
      porcentajeIva_(std::move(porcentajeIva)),
      q_(std::make_unique<TIBQuery>(bd, tr)),
      qg_(std::make_unique<TIBQuery>(bd, tr)),
      sql_(std::make_unique<TIBSQL>(bd, tr)) {}

TReservaWebV5::~TReservaWebV5() = default;

void TReservaWebV5::Iniciar() {
  if (!tr_.InTransaction()) tr_.StartTransaction();
}

// ---------------------------------------------------------------- origin and customer

namespace {

// The stored web origin, as committed now; false when there is none.
bool ProcedenciaWebGuardada(TIBQuery& q, TProcedenciaReserva& procedencia) {
  OpenSQL(q, {"SELECT * FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA=:PROCEDENCIA"},
          {{"PROCEDENCIA", std::string(kProcedenciaWeb)}});
  const bool hay = !q.Eof();
  if (hay) {
    procedencia.SetCodigo(q.FieldByName("PROCEDENCIA_").AsString());
    procedencia.CargarDeDataSet(q);
  }
  q.Close();
  return hay;
}

// Whether a web origin other than `propia` is committed now.
bool OtraProcedenciaWeb(TIBQuery& q, const std::string& propia) {
  OpenSQL(
      q,
      {"SELECT FIRST 1 PROCEDENCIA_ FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA=:PROCEDENCIA AND PROCEDENCIA_<>:PROPIA"},
      {{"PROCEDENCIA", std::string(kProcedenciaWeb)}, {"PROPIA", propia}});
  const bool hay = !q.Eof();
  q.Close();
  return hay;
}

}  // namespace

void TReservaWebV5::CargarProcedenciaWeb(TProcedenciaReserva& procedencia) {
  // Two first web saves may create the origin at once: the second meets the
  // first's row (its code taken, or its insert not yet committed) and looks
  // again after a short growing pause, a bounded number of times; once the
  // first has committed, it finds that origin. One that committed between
  // this save's look and its choice of a code is found after the insert,
  // which is then undone.
  std::chrono::milliseconds pausa{2};
  for (int intento = 1;; ++intento) {
    if (ProcedenciaWebGuardada(*q_, procedencia)) return;
    // The next code is walked from no code, as on the first look: the
    // code just refused must not lead the walk past it.
    procedencia.SetCodigo(std::string());
    procedencia.SetCodigo(procedencia.SiguienteCodigoLibre(*q_).AsString());
    procedencia.SetDescripcion(kProcedenciaWeb);
    Iniciar();
    try {
      procedencia.Insertar(*sql_);
      if (!OtraProcedenciaWeb(*q_, procedencia.GetCodigo())) {
        tr_.Commit();
        return;
      }
      tr_.Rollback();
      continue;  // the other origin is there to be found
    } catch (const EIBError& e) {
      if (!e.IsKeyOrLockConflict() || intento >= kIntentosCodigoLibre) throw;
      // Whole, as when another origin is found: the engine does not always
      // take a refused insert's row back, and a commit would keep it.
      tr_.Rollback();
    }
    std::this_thread::sleep_for(pausa);
    pausa = std::min(pausa * 2, std::chrono::milliseconds(50));
  }
}

void TReservaWebV5::CargarCliente(TCliente& cliente, const booking::ClienteWeb& datos,
                                  const AjustesReservaWebV5& ajustes) {
  if (ajustes.clienteGenerico > 0) {
    svc_.EscribirLog(kLogInfo, "Usando cliente genérico para reservas web ");
    cliente.SetCliente(ajustes.clienteGenerico);
    return;
  }
  // An empty document number names nobody: such a guest is a new customer.
  if (!datos.documento.empty()) {
    TCuentasWeb cuentas(bd_, tr_, /*older=*/false);
    if (cuentas.CargarPorDocumentoV5(cliente, datos.documento)) {
      svc_.EscribirLog(kLogInfo, "Cliente existente " + Format("%.6d", cliente.CLIENTE_));
      return;
    }
  }
  LlenarClienteNuevo(*q_, cliente, datos);
  // The code is committed before this instance's next new guest looks for one.
  const TTurnoCodigoLibre turno(bd_, kCodigosCliente);
  Iniciar();
  cliente.InsertarNuevo(*q_, *sql_,
                        [&] { cliente.SetCtaContable(CuentaContable(cliente.CLIENTE_, ajustes.longitudCuenta)); });
  tr_.Commit();
  svc_.EscribirLog(kLogInfo, "Nuevo cliente " + Format("%.6d", cliente.CLIENTE_));
}

// ---------------------------------------------------------------- lines

void TReservaWebV5::CerrarLineas(TReservaHotel& reserva, std::vector<LineaNueva> lineas) {
  const bool asignar = AjustesReservaWebV5(svc_.GetConfigAlmacen()).asignarHabitacion;
  // The booking write lock on the lines' room types and the reservation's
  // series, held until the commit; then the reservation's lines go.
  std::vector<std::string> tipos;
  for (const LineaNueva& l : lineas) tipos.push_back(l.tipo);
  BloquearReserva(*sql_, tipos, reserva.GetSerie()->GetSerie());
  reserva.LimpiarDetalles();
  for (LineaNueva& l : lineas) {
    // Free rooms as committed now (the lock keeps other saves of this type
    // out until this booking is committed), counted for this line of the
    // reservation: its lines before this one take their rooms, and its own
    // stored lines, which these replace, free theirs.
    TDetalleReservaHotel& linea = *l.linea;
    linea.Reserva = &reserva;
    TConjuntoHabitaciones libres;
    const int n = libres.BuscarHabitacionesLibres(*qg_, linea.TipoHabitacion.get(), linea.FECHAIN_DETALLE,
                                                  linea.FECHAOUT_DETALLE, &linea, false, true);
    if (n < 1)
      throw Exception("No quedan habitaciones de tipo " + l.tipo + " entre las fechas " + Fecha(linea.FECHAIN_DETALLE) +
                      " y " + Fecha(linea.FECHAOUT_DETALLE));
    if (asignar) linea.AsignarHabitacion(*qg_);
    reserva.Detalles.push_back(std::move(l.linea));
  }
}

// The lines are built, priced and totalled before the lock: what they read
// (room types, boards, articles, VAT, settings) does not depend on other
// saves, and every statement run under the lock makes every save queued
// behind it wait longer.
void TReservaWebV5::GuardarLineas(TReservaHotel& reserva, const std::vector<booking::LineaWeb>& items) {
  if (items.empty()) return;
  std::vector<LineaNueva> nuevas;
  for (const booking::LineaWeb& d : items) {
    auto linea = NuevaLinea(*qg_, reserva, d.tipoHabitacion, d.regimen, d.fechaEntrada, d.fechaSalida);
    for (std::size_t i = 0; i < booking::kSuplementosLinea; ++i)
      if (d.Marcado(i)) AnadirSuplemento(*linea, booking::kCodigosSuplementoLinea[i], 1);
    const int nino = linea->BuscarSuplemento("N");
    if (nino >= 0) linea->Suplementos[std::size_t(nino)]->SetCantidad(d.unidadesNino);
    Huespedes(*linea, d.comensales, d.ninos, d.adultos);
    const double iva = porcentajeIva_();
    if (d.precioEstancia) PreciosDiaEstancia(*linea, *d.precioEstancia, iva);
    // The text's supplement prices are the price of one unit.
    for (std::size_t i = 0; i < booking::kSuplementosLinea; ++i)
      if (d.preciosSuplemento[i])
        PreciosDiaSuplemento(*linea, booking::kCodigosSuplementoLinea[i], *d.preciosSuplemento[i], iva, false);
    linea->CalcularTotales(*qg_);
    nuevas.push_back({d.tipoHabitacion, std::move(linea)});
  }
  CerrarLineas(reserva, std::move(nuevas));
}

void TReservaWebV5::GuardarLineasJson(TReservaHotel& reserva, const std::vector<booking::LineaJson>& lineas) {
  if (lineas.empty()) return;
  std::vector<LineaNueva> nuevas;
  for (const booking::LineaJson& d : lineas) {
    auto linea = NuevaLinea(*qg_, reserva, d.tipoHabitacion, d.regimen, d.fechaEntrada, d.fechaSalida);
    for (const booking::SuplementoJson& s : d.suplementos) AnadirSuplemento(*linea, s.codigo, s.cantidad);
    for (const booking::GastoJson& g : d.gastos) {
      auto gasto = std::make_unique<TGastoReserva>();
      gasto->Detalle = linea.get();
      gasto->Articulo->SetCodigo(g.articulo);
      // A charge of an article the hotel does not have refuses the booking.
      if (!gasto->Articulo->Consultar(*qg_))
        throw Exception("GASTOS.ARTICULO_: art\xC3\xAD"
                        "culo desconocido");
      gasto->fecha = d.fechaEntrada;
      gasto->unidades = int16_t(g.cantidad);
      gasto->precio = Redondear(2, g.precio / (gasto->Articulo->GetIvaVenta().GetIva() / 100 + 1));
      linea->Gastos.push_back(std::move(gasto));
    }
    Huespedes(*linea, d.comensales, d.ninos, d.adultos);
    const double iva = porcentajeIva_();
    PreciosDiaEstancia(*linea, d.precioEstancia, iva);
    // The array's "PRECIO" is the price of all the supplement's units.
    for (const booking::SuplementoJson& s : d.suplementos) PreciosDiaSuplemento(*linea, s.codigo, s.precio, iva, true);
    linea->CalcularTotales(*qg_);
    nuevas.push_back({d.tipoHabitacion, std::move(linea)});
  }
  CerrarLineas(reserva, std::move(nuevas));
}

// ---------------------------------------------------------------- the save

std::string TReservaWebV5::Guardar(TReservaHotel& reserva, const TProcedenciaReserva& procedencia,
                                   const TCliente& cliente, const booking::ClienteWeb& datos,
                                   const booking::CabeceraWeb& cab, const std::vector<booking::LineaWeb>* lineas,
                                   const std::vector<booking::LineaJson>* lineasJson,
                                   const AjustesReservaWebV5& ajustes) {
  reserva.GetSerie()->SetSerie(ajustes.serie);
  reserva.SetTelefono(cab.telefono);
  reserva.SetEmail(datos.email);
  reserva.Procedencia->Copiar(procedencia);
  reserva.SetTotalDeposito(cab.deposito);
  reserva.GetCliente()->Copiar(cliente);
  reserva.SetTitular(Trim(cab.titular).empty() ? cliente.NOMBRE : cab.titular);
  if (ajustes.clienteGenerico > 0) {
    std::string obs = booking::BloqueCliente(datos);
    if (!cab.observaciones.empty()) obs += "\r\n Observaciones de la reserva: " + cab.observaciones;
    reserva.SetObservaciones(obs);
  } else if (!cab.observaciones.empty()) {
    reserva.SetObservaciones("Observaciones de la reserva: " + cab.observaciones);
  }
  if (cab.plazoAnulacion > 0) reserva.SetPlazoAnulacion(cab.plazoAnulacion);
  if (cab.importeAnulacion > 0) reserva.SetImportePosibleAnulacion(cab.importeAnulacion);
  reserva.EstadoReserva->SetCodigo(Trim(ajustes.estado).empty() ? "R" : ajustes.estado);

  // The lines, once built, take the booking write lock before they look for
  // free rooms; it holds until the commit below.
  if (lineasJson) GuardarLineasJson(reserva, *lineasJson);
  if (lineas) GuardarLineas(reserva, *lineas);

  reserva.CalcularFechas();
  reserva.CalcularTotales(*q_);
  Iniciar();
  reserva.Insertar(*sql_);
  Confirmar(reserva, Firma(cab, datos, lineas, lineasJson));
  svc_.EscribirLog(kLogInfo, "Reserva guardada con éxito. Localizador: " + reserva.LOCALIZADOR_);
  return reserva.LOCALIZADOR_;
}

std::string TReservaWebV5::Firma(const booking::CabeceraWeb& cab, const booking::ClienteWeb& datos,
                                 const std::vector<booking::LineaWeb>* lineas,
                                 const std::vector<booking::LineaJson>* lineasJson) {
  if (lineasJson) return FirmaReservaWeb(cab, &datos, *lineasJson);
  return lineas ? FirmaReservaWeb(cab, &datos, *lineas) : FirmaReservaWeb(cab, &datos);
}

void TReservaWebV5::Confirmar(const TReservaHotel& r, const std::string& firma) {
  // Looked for as this save wrote it.
  const int32_t tipo = r.GetTipo();
  const int32_t serie = r.GetSerie()->GetSerie();
  const int32_t numero = r.GetNumero();
  const std::string localizador = r.LOCALIZADOR_;
  const std::string titular = r.TITULAR;
  const int32_t cliente = std::max<int32_t>(r.GetCliente()->CLIENTE_, 0);  // stored NULL when none
  ConfirmarReservaWeb(tr_, svc_, bd_.DatabaseName,
                      {localizador, firma, [=](TIBQuery& q) {
                         OpenSQL(
                             q,
                             {"SELECT COUNT(*) FROM RESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND "
                              "RESERVAHOTEL_=:NUMERO",
                              "AND LOCALIZADOR_=:LOCALIZADOR AND TITULAR=:TITULAR AND COALESCE(CLIENTE_, 0)=:CLIENTE"},
                             {{"TIPO_", tipo},
                              {"SERIE_", serie},
                              {"NUMERO", numero},
                              {"LOCALIZADOR", localizador},
                              {"TITULAR", titular},
                              {"CLIENTE", cliente}});
                         return q.Fields(0).AsInteger() > 0;
                       }});
}

// ---------------------------------------------------------------- changing a booking

bool TReservaWebV5::Modificar(const std::string& localizador, const std::string& titular, const std::string& telefono,
                              double deposito, const std::vector<booking::LineaWeb>& lineas) {
  // The booking write lock on the new lines' room types comes before any
  // look-up; the line builder takes it again with the series.
  std::vector<std::string> tipos;
  for (const booking::LineaWeb& l : lineas) tipos.push_back(l.tipoHabitacion);
  BloquearReserva(*sql_, tipos, 0);

  // Only a stored reservation is changed: a locator that names none changes nothing.
  TReservaHotel reserva;
  reserva.SetLocalizador(localizador);
  if (localizador.empty() || reserva.CargarPorLocalizador(*qg_) == 0 || reserva.Cargar(*qg_) == 0) {
    svc_.EscribirLog(kLogError,
                     "No se pudo modificar la reserva: ninguna reserva tiene el localizador '" + localizador + "'");
    return false;
  }
  reserva.SetTitular(titular);
  reserva.SetTelefono(telefono);
  reserva.SetTotalDeposito(deposito);
  GuardarLineas(reserva, lineas);
  reserva.CalcularFechas();
  reserva.CalcularTotales(*qg_);
  Iniciar();
  reserva.Actualizar(*sql_);
  return true;
}
