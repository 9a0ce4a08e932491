// Booking site: a guest's booking becomes a hotel reservation. The newer
// schema generation stores it through the reservation objects: the booking
// origin "Página Web" and a new customer are committed first, then the
// reservation with its lines, under the booking write lock, in one
// transaction; the database event 'RESERVA_WEB' and, when a channel manager
// is active, the channel's availability follow the commit. A failure before
// the commit stores nothing of the booking and answers the save's error
// text; a failure after it keeps the booking and its locator.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "api/booking_entrada.h"
#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "channel/channelmanager.h"
#include "channel/fabricachannel.h"
#include "customers/cliente.h"
#include "erp/articles/articulo.h"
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
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/servicelog.h"

namespace {

const char kErrorGuardar[] = "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA";
const char kProcedenciaWeb[] = "Página Web";

// How the newer save reads the site's texts.
const booking::LecturaEntrada kLecturaNueva{};

// The settings the save reads on every call (the defaults when the service
// has no settings store).
struct AjustesWeb {
  int clienteGenerico = 0;
  std::string estado = "WEB";
  int serie = 1;
  int longitudCuenta = 10;
  bool channelActivo = false;
  std::string proveedorChannel = "WuBook";
  bool asignarHabitacion = true;

  explicit AjustesWeb(TConfigAlmacen* c) {
    if (!c) return;
    clienteGenerico = c->GetClienteReservasHotelWeb();
    estado = c->GetEstadoResHotelWeb();
    serie = c->GetSerieVentas();
    longitudCuenta = c->GetLongCtaConA3();
    channelActivo = c->GetChannelManagerActivo();
    proveedorChannel = c->GetProveedorChannel();
    asignarHabitacion = c->GetAsignarHabReservasHotelWeb();
  }
};

std::string Fecha(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// The customer's ledger account: the first L - n characters of "430" and
// nine "0", then the code (n its digits, L the configured length).
std::string CuentaContable(int32_t codigo, int longitud) {
  const std::string digitos = std::to_string(codigo);
  const int relleno = std::clamp(longitud - int(digitos.size()), 0, 12);
  return std::string("430000000000").substr(0, std::size_t(relleno)) + digitos;
}

std::string ProveedorDesconocido(const std::string& proveedor) {
  return "Proveedor de Channel Manager desconocido ('" + proveedor + "'): no se ejecutan los pasos del Channel Manager";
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
void PreciosDiaSuplemento(TDetalleReservaHotel& linea, const std::string& codigo, double precio,
                          double porcentajeIva, bool precioDeTodas) {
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

}  // namespace

// ---------------------------------------------------------------- lines

void TCorvanaSvc::CerrarLineaWebV5(TConexionLlamada& con, TReservaHotel& reserva,
                                   std::unique_ptr<TDetalleReservaHotel> linea, const std::string& tipo) {
  linea->CalcularTotales(con.QueryGeneral);
  // Free rooms as committed now (the booking write lock keeps other saves of
  // this type out until this booking is committed), counted for this line of
  // the reservation: its lines built before this one take their rooms, and
  // its own stored lines, which these replace, free theirs.
  linea->Reserva = &reserva;
  TConjuntoHabitaciones libres;
  const int n = libres.BuscarHabitacionesLibres(con.QueryGeneral, linea->TipoHabitacion.get(), linea->FECHAIN_DETALLE,
                                                linea->FECHAOUT_DETALLE, linea.get(), false, true);
  if (n < 1)
    throw Exception("No quedan habitaciones de tipo " + tipo + " entre las fechas " + Fecha(linea->FECHAIN_DETALLE) +
                    " y " + Fecha(linea->FECHAOUT_DETALLE));
  if (AjustesWeb(contexto_.GetConfigAlmacen()).asignarHabitacion) linea->AsignarHabitacion(con.QueryGeneral);
  reserva.Detalles.push_back(std::move(linea));
}

bool TCorvanaSvc::GuardarDetallesReservaV5(TConexionLlamada& con, TReservaHotel& reserva,
                                           const std::string& DetallesReserva) {
  if (DetallesReserva.empty()) return true;
  std::vector<booking::LineaWeb> items;
  std::vector<std::string> tipos;
  for (const std::string& item : booking::ItemsLineas(DetallesReserva)) {
    items.push_back(booking::LeerLinea(item, kLecturaNueva));
    tipos.push_back(items.back().tipoHabitacion);
  }
  BloquearReserva(con.SQL, tipos, reserva.GetSerie()->GetSerie());
  reserva.LimpiarDetalles();
  for (const booking::LineaWeb& d : items) {
    auto linea = NuevaLinea(con.QueryGeneral, reserva, d.tipoHabitacion, d.regimen, d.fechaEntrada, d.fechaSalida);
    for (std::size_t i = 0; i < booking::kSuplementosLinea; ++i)
      if (d.Marcado(i)) AnadirSuplemento(*linea, booking::kCodigosSuplementoLinea[i], 1);
    const int nino = linea->BuscarSuplemento("N");
    if (nino >= 0) linea->Suplementos[std::size_t(nino)]->SetCantidad(d.unidadesNino);
    Huespedes(*linea, d.comensales, d.ninos, d.adultos);
    const double iva = GetPorcentajeIvaEstancia(con);
    if (d.precioEstancia) PreciosDiaEstancia(*linea, *d.precioEstancia, iva);
    // The text's supplement prices are the price of one unit.
    for (std::size_t i = 0; i < booking::kSuplementosLinea; ++i)
      if (d.preciosSuplemento[i])
        PreciosDiaSuplemento(*linea, booking::kCodigosSuplementoLinea[i], *d.preciosSuplemento[i], iva, false);
    CerrarLineaWebV5(con, reserva, std::move(linea), d.tipoHabitacion);
  }
  return true;
}

void TCorvanaSvc::GuardarDetallesReservaJSONV5(TConexionLlamada& con, TReservaHotel& reserva,
                                               const std::vector<booking::LineaJson>& lineas) {
  if (lineas.empty()) return;
  std::vector<std::string> tipos;
  for (const booking::LineaJson& d : lineas) tipos.push_back(d.tipoHabitacion);
  BloquearReserva(con.SQL, tipos, reserva.GetSerie()->GetSerie());
  reserva.LimpiarDetalles();
  for (const booking::LineaJson& d : lineas) {
    auto linea = NuevaLinea(con.QueryGeneral, reserva, d.tipoHabitacion, d.regimen, d.fechaEntrada, d.fechaSalida);
    for (const booking::SuplementoJson& s : d.suplementos) AnadirSuplemento(*linea, s.codigo, s.cantidad);
    for (const booking::GastoJson& g : d.gastos) {
      auto gasto = std::make_unique<TGastoReserva>();
      gasto->Detalle = linea.get();
      gasto->Articulo->SetCodigo(g.articulo);
      gasto->Articulo->Consultar(con.QueryGeneral);
      gasto->fecha = d.fechaEntrada;
      gasto->unidades = int16_t(g.cantidad);
      gasto->precio = Redondear(2, g.precio / (gasto->Articulo->GetIvaVenta().GetIva() / 100 + 1));
      linea->Gastos.push_back(std::move(gasto));
    }
    Huespedes(*linea, d.comensales, d.ninos, d.adultos);
    const double iva = GetPorcentajeIvaEstancia(con);
    PreciosDiaEstancia(*linea, d.precioEstancia, iva);
    // The array's "PRECIO" is the price of all the supplement's units.
    for (const booking::SuplementoJson& s : d.suplementos) PreciosDiaSuplemento(*linea, s.codigo, s.precio, iva, true);
    CerrarLineaWebV5(con, reserva, std::move(linea), d.tipoHabitacion);
  }
}

// ---------------------------------------------------------------- the save

std::string TCorvanaSvc::GuardarReserva(const std::string& CabeceraReserva, const std::string& DatosCliente,
                                        const std::string& DetallesReserva) {
  const std::string cabecera = booking::AnsiLine(CabeceraReserva);
  const std::string cliente = booking::AnsiLine(DatosCliente);
  const std::string detalles = booking::AnsiLine(DetallesReserva);
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older)
    return GuardarReservaV4(cabecera, cliente, detalles);
  return GuardarReservaV5(cabecera, cliente, detalles);
}

std::string TCorvanaSvc::GuardarReservaJSON(const std::string& CabeceraReserva, const std::string& DatosCliente,
                                            const std::string& DetallesReserva) {
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) return "";
  return GuardarReservaJSONV5(booking::AnsiLine(CabeceraReserva), booking::AnsiLine(DatosCliente),
                              booking::AnsiLine(DetallesReserva));
}

std::string TCorvanaSvc::GuardarReservaV5(const std::string& CabeceraReserva, const std::string& DatosCliente,
                                          const std::string& DetallesReserva) {
  return GuardarReservaWebV5(CabeceraReserva, DatosCliente, DetallesReserva, false);
}

std::string TCorvanaSvc::GuardarReservaJSONV5(const std::string& CabeceraReserva, const std::string& DatosCliente,
                                              const std::string& DetallesReserva) {
  return GuardarReservaWebV5(CabeceraReserva, DatosCliente, DetallesReserva, true);
}

namespace {

// The 'Página Web' origin, created and committed the first time.
void CargarProcedenciaWeb(TConexionLlamada& con, TProcedenciaReserva& procedencia) {
  OpenSQL(con.Query, {"SELECT * FROM PROCEDENCIA_RESERVA WHERE PROCEDENCIA=:PROCEDENCIA"},
          {{"PROCEDENCIA", std::string(kProcedenciaWeb)}});
  if (!con.Query.Eof()) {
    procedencia.SetCodigo(con.Query.FieldByName("PROCEDENCIA_").AsString());
    procedencia.CargarDeDataSet(con.Query);
    con.Query.Close();
    return;
  }
  con.Query.Close();
  procedencia.SetCodigo(procedencia.SiguienteCodigoLibre(con.Query).AsString());
  procedencia.SetDescripcion(kProcedenciaWeb);
  if (!con.Transaccion().InTransaction()) con.Transaccion().StartTransaction();
  procedencia.Insertar(con.SQL);
  con.Transaccion().Commit();
}

// A new customer from the customer text, as the save creates it.
void LlenarClienteNuevo(TConexionLlamada& con, TCliente& cliente, const booking::ClienteWeb& c, int longitudCuenta) {
  cliente.SetCliente(cliente.SiguienteCodigoLibreEnRango(con.Query, 1, 999999));
  cliente.SetCtaContable(CuentaContable(cliente.CLIENTE_, longitudCuenta));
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
    cliente.Provincia.Consultar(con.Query);
  }
  cliente.Pais.SetCodigo(c.pais);
  cliente.Pais.Consultar(con.Query);
  cliente.SetTlfFijo(c.telefonoFijo);
  cliente.SetTlfMovil(c.telefonoMovil);
  cliente.SetCPostal(c.codigoPostal);
  cliente.SetEmail(c.email);
  cliente.SetTipoTjtaCredito(c.tipoTarjeta);
  cliente.SetNumTjtaCredito(c.numeroTarjeta);
  cliente.SetCadTjtaCredito(c.caducidadTarjeta.Val != 0 ? FormatDateTime("mmyy", c.caducidadTarjeta) : "");
}

}  // namespace

std::string TCorvanaSvc::GuardarReservaWebV5(const std::string& CabeceraReserva, const std::string& DatosCliente,
                                             const std::string& DetallesReserva, bool json) {
  std::string resultado;
  std::unique_ptr<TConexionLlamada> con;
  TReservaHotel reserva;
  TProcedenciaReserva procedencia;
  TCliente cliente;
  cliente.Limpiar();
  try {
    con = AbrirConexion();
    const AjustesWeb ajustes(contexto_.GetConfigAlmacen());
    CargarProcedenciaWeb(*con, procedencia);

    const bool generico = ajustes.clienteGenerico > 0;
    booking::ClienteWeb datos;
    if (!DatosCliente.empty()) {
      datos = booking::LeerCliente(DatosCliente, kLecturaNueva);
      if (generico) {
        contexto_.EscribirLog(kLogInfo, "Usando cliente genérico para reservas web ");
        cliente.SetCliente(ajustes.clienteGenerico);
      } else {
        // An empty document number names nobody: such a guest is a new customer.
        bool existe = false;
        if (!datos.documento.empty()) {
          OpenSQL(con->Query, {"SELECT * FROM CLIENTE WHERE UPPER(NIF)=UPPER(:NIF)"}, {{"NIF", datos.documento}});
          if (!con->Query.Eof()) {
            existe = true;
            cliente.SetCliente(con->Query.FieldByName("CLIENTE_").AsInteger());
            cliente.CargarDeDataSet(con->Query);
            contexto_.EscribirLog(kLogInfo, "Cliente existente " + Format("%.6d", cliente.CLIENTE_));
          }
          con->Query.Close();
        }
        if (!existe) {
          LlenarClienteNuevo(*con, cliente, datos, ajustes.longitudCuenta);
          if (!con->Transaccion().InTransaction()) con->Transaccion().StartTransaction();
          cliente.Insertar(con->SQL);
          con->Transaccion().Commit();
          contexto_.EscribirLog(kLogInfo, "Nuevo cliente " + Format("%.6d", cliente.CLIENTE_));
        }
      }
    }

    if (!CabeceraReserva.empty()) {
      const booking::CabeceraWeb cab = booking::LeerCabecera(CabeceraReserva, kLecturaNueva);
      reserva.GetSerie()->SetSerie(ajustes.serie);
      reserva.SetTelefono(cab.telefono);
      reserva.SetEmail(datos.email);
      reserva.Procedencia->Copiar(procedencia);
      reserva.SetTotalDeposito(cab.deposito);
      reserva.GetCliente()->Copiar(cliente);
      reserva.SetTitular(Trim(cab.titular).empty() ? cliente.NOMBRE : cab.titular);
      if (generico) {
        std::string obs = booking::BloqueCliente(datos);
        if (!cab.observaciones.empty()) obs += "\r\n Observaciones de la reserva: " + cab.observaciones;
        reserva.SetObservaciones(obs);
      } else if (!cab.observaciones.empty()) {
        reserva.SetObservaciones("Observaciones de la reserva: " + cab.observaciones);
      }
      if (cab.plazoAnulacion > 0) reserva.SetPlazoAnulacion(cab.plazoAnulacion);
      if (cab.importeAnulacion > 0) reserva.SetImportePosibleAnulacion(cab.importeAnulacion);
      reserva.EstadoReserva->SetCodigo(Trim(ajustes.estado).empty() ? "R" : ajustes.estado);

      // The lines take the booking write lock before their first look-up; it
      // holds until the commit below.
      if (json) GuardarDetallesReservaJSONV5(*con, reserva, booking::LeerLineasJson(DetallesReserva));
      else GuardarDetallesReservaV5(*con, reserva, DetallesReserva);

      reserva.CalcularFechas();
      reserva.CalcularTotales(con->Query);
      if (!con->Transaccion().InTransaction()) con->Transaccion().StartTransaction();
      reserva.Insertar(con->SQL);
      con->Transaccion().Commit();
      resultado = reserva.LOCALIZADOR_;
      contexto_.EscribirLog(kLogInfo, "Reserva guardada con éxito. Localizador: " + resultado);
    }
  } catch (const std::exception& e) {
    if (con && con->Transaccion().InTransaction()) con->Transaccion().Rollback();
    contexto_.EscribirLog(kLogError, std::string(kErrorGuardar) + ". Error: " + e.what());
    return kErrorGuardar;
  }
  // Nothing stored: no event to announce, no availability to push.
  if (resultado.empty()) return resultado;
  DespuesDeGuardarReservaWebV5(*con, reserva, json);
  return resultado;
}

void TCorvanaSvc::DespuesDeGuardarReservaWebV5(TConexionLlamada& con, TReservaHotel& reserva, bool json) {
  const AjustesWeb ajustes(contexto_.GetConfigAlmacen());
  try {
    if (json) {
      // The channel log rows are committed with the event below.
      if (std::unique_ptr<TChannelManager> cm = NuevoChannelManager(ajustes.proveedorChannel)) {
        try {
          if (!con.Transaccion().InTransaction()) con.Transaccion().StartTransaction();
          cm->GuardarLogChannel(con.SQL, reserva);
        } catch (const std::exception& e) {
          // The log rows are a record of the booking, not part of it: the save goes on.
          contexto_.EscribirLog(kLogInfo, std::string("Error añadiendo la reserva a la tabla de log: ") + e.what());
        }
      } else {
        contexto_.EscribirLog(kLogError, ProveedorDesconocido(ajustes.proveedorChannel));
      }
    }
    contexto_.EnviarEventoReservaWeb(con.Query);

    if (ajustes.channelActivo) {
      if (!NuevoChannelManager(ajustes.proveedorChannel)) {
        if (!json) contexto_.EscribirLog(kLogError, ProveedorDesconocido(ajustes.proveedorChannel));
        return;
      }
      // The lines as stored.
      reserva.Cargar(con.Query);
      std::unique_ptr<TChannelManager> cm = CrearChannelManager(ajustes.proveedorChannel, con.Query, nullptr);
      if (!cm) return;
      cm->ActualizarDisponibilidadReserva(con.QueryGeneral, &reserva, nullptr, nullptr, nullptr, false, nullptr,
                                          nullptr);
      contexto_.EscribirLog(kLogInfo, "Comprobada disponibilidad en Channel Manager");
    }
  } catch (const std::exception& e) {
    // The booking is committed: the guest keeps its locator; what failed
    // after it is for the hotel to see in the log.
    if (con.Transaccion().InTransaction()) con.Transaccion().Rollback();
    contexto_.EscribirLog(kLogError,
                          "Error tras guardar la reserva " + reserva.LOCALIZADOR_ + ": " + std::string(e.what()));
  }
}

// ---------------------------------------------------------------- changing a booking

bool TCorvanaSvc::ModificarReservaV5(TConexionLlamada& con, const std::string& localizador, const std::string& titular,
                                     const std::string& telefono, double deposito,
                                     const std::string& DetallesReserva) {
  // The booking write lock on the new lines' room types comes before any
  // look-up; the line builder takes it again with the series.
  std::vector<std::string> tipos;
  for (const std::string& item : booking::ItemsLineas(DetallesReserva))
    tipos.push_back(booking::LeerLinea(item, kLecturaNueva).tipoHabitacion);
  BloquearReserva(con.SQL, tipos, 0);

  // Only a stored reservation is changed: a locator that names none changes nothing.
  TReservaHotel reserva;
  reserva.SetLocalizador(localizador);
  if (localizador.empty() || reserva.CargarPorLocalizador(con.QueryGeneral) == 0 ||
      reserva.Cargar(con.QueryGeneral) == 0) {
    contexto_.EscribirLog(kLogError, "No se pudo modificar la reserva: ninguna reserva tiene el localizador '" +
                                         localizador + "'");
    return false;
  }
  reserva.SetTitular(titular);
  reserva.SetTelefono(telefono);
  reserva.SetTotalDeposito(deposito);
  GuardarDetallesReservaV5(con, reserva, DetallesReserva);
  reserva.CalcularFechas();
  reserva.CalcularTotales(con.QueryGeneral);
  if (!con.Transaccion().InTransaction()) con.Transaccion().StartTransaction();
  reserva.Actualizar(con.SQL);
  return true;
}

// ---------------------------------------------------------------- registration

void RegisterBookingGuardar(api::ClaseServidor& cls) {
  cls.Method("GuardarReserva", &TCorvanaSvc::GuardarReserva)
      .Method("GuardarReservaJSON", &TCorvanaSvc::GuardarReservaJSON);
}
