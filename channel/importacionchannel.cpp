/*
 * Holds the steps a channel booking import shares between providers: keeping the raw reply on
 * disk, filling in a new booking, cancelling a stored one and correcting the channel's units
 * afterwards. Functions that touch a booking write through the caller's statement or query, while
 * the log record opens its own transaction, so a failure there cannot undo the booking.
 * Cancellations free rooms and can leave the channel offering too many, which is why the
 * availability check reads the channel first, compares day by day and sends back just the rows
 * that exceed. The transaction class ties one statement and one query to one transaction and ends
 * them in a fixed order.
 */
#include "channel/importacionchannel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>

#include "channel/channelmanager.h"
#include "channel/ota.h"
#include "erp/articles/vendedor.h"
#include "foundation/configalmacen.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "foundation/vistapaths.h"
#include "hotel/conjuntohabitaciones.h"
#include "hotel/detallereservahotel.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/estadoreserva.h"
#include "hotel/procedenciareserva.h"
#include "hotel/reservahotel.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/paths.h"

namespace {

void Log(uint8_t nivel, const std::string& texto) { TChannelManager::EscribirLogChannel(nivel, texto); }

std::string Fecha(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// Blanks and control characters at either end.
bool SoloBlancos(const std::string& s) {
  // An empty text counts as blank, because all_of holds for no characters. The unsigned cast
  // matters where char is signed: without it the bytes of an accented letter would be negative and
  // pass as blanks.
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace

std::recursive_mutex& MutexImportacionChannel() {
  // A function-local static is built at the first call, and the language makes that first call
  // thread-safe, so no start-up order has to be kept.
  static std::recursive_mutex turno;
  return turno;
}

// ---- counters ----

int32_t TContadoresImportacion::Resultado() const {
  // Negative codes leave before the counters are looked at, so errors counted besides a failed
  // download do not change the result.
  if (importadas < 0) return importadas;
  const bool hay = importadas > 0;
  const bool sin = sinHabitacion > 0;
  const bool err = errores > 0;
  // With 3 imported, 1 without room and no errors the result is 2; with none imported, 1 without
  // room and 2 errors it is 7.
  if (hay) return err ? (sin ? 4 : 3) : (sin ? 2 : 1);
  return err ? (sin ? 7 : 6) : (sin ? 5 : 0);
}

// ---- raw replies ----

std::string CarpetaReservasChannel(const TVistaPaths& rutas) {
  return PathJoin(PathJoin(rutas.GetCommonAppData(), NativePath(rutas.GetSubcarpeta())), "Reservas_Channel");
}

std::string GuardarRespuestaChannel(const std::string& carpeta, const std::string& cuerpo) {
  namespace fs = std::filesystem;
  {
    // Replies may hold guests' data and card numbers: the folder is the
    // service's alone. A folder that cannot be made shows as the file's error.
    std::error_code ec;
    const fs::path ruta(carpeta);
    if (!fs::exists(ruta, ec)) {
      fs::path parcial;
      // Walks the path from its root, so for /a/b/c it tries /a, then /a/b, then /a/b/c. Plain
      // mkdir is used because it sets mode 0700 at creation, leaving no moment in which a new
      // folder is open to others.
      for (const fs::path& parte : ruta) {
        parcial /= parte;
        if (!fs::exists(parcial, ec)) ::mkdir(parcial.c_str(), 0700);
      }
    }
  }
  const std::string base = PathJoin(carpeta, "reservas_" + FormatDateTime("ddmmyyyy_hhnnss", Now()));
  for (int n = 1;; ++n) {
    const std::string fichero = base + (n == 1 ? std::string() : '_' + std::to_string(n)) + ".xml";
    // O_EXCL: a reply never replaces another one written in the same second.
    const int fd = ::open(fichero.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Just a taken name leads to another try. At the thousandth name, or on any other error such
      // as a full disk or a missing folder, the loop ends with an exception.
      if (errno == EEXIST && n < 1000) continue;
      throw Exception("No se ha podido crear el fichero de reservas " + fichero + ": " + std::strerror(errno));
    }
    size_t escrito = 0;
    // write may take fewer bytes than asked, so the loop continues from what has been written. An
    // interrupted call is repeated; a result of zero counts as a failure, since repeating it could
    // loop for ever.
    while (escrito < cuerpo.size()) {
      const ssize_t w = ::write(fd, cuerpo.data() + escrito, cuerpo.size() - escrito);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        // close can overwrite errno, so the cause is kept first for the message.
        const int error = errno;
        ::close(fd);
        throw Exception("No se ha podido escribir el fichero de reservas " + fichero + ": " + std::strerror(error));
      }
      escrito += size_t(w);
    }
    // Some file systems report a failed write only on close, so its result is checked before the
    // path is returned as good.
    if (::close(fd) != 0)
      throw Exception("No se ha podido escribir el fichero de reservas " + fichero + ": " + std::strerror(errno));
    return fichero;
  }
}

void EliminarRespuestaChannel(const std::string& ruta) noexcept {
  if (!ruta.empty()) ::unlink(ruta.c_str());
}

// ---- a new booking ----

int32_t SerieVentasChannel(const TChannelManager& cm) {
  // The session takes precedence, and a value in it that is not a number raises instead of falling
  // back to the global store, which could number the booking in another series.
  if (cm.DatosSesion) {
    const std::string valor = cm.DatosSesion->GetAjusteSesion("SerieVentas");
    int serie = 0;
    if (!TryStrToInt(valor, serie))
      throw EConvertError("El ajuste de sesión SerieVentas no es un número: '" + valor + "'");
    return serie;
  }
  TConfigAlmacen* config = GetConfigAlmacenGlobal();
  if (!config) throw Exception("Channel manager: no hay sesión ni almacén de configuración del que leer la serie");
  return config->GetSerieVentas();
}

void AsignarCanalVenta(const TChannelManager& cm, const TConjuntoEstadosReserva& estados, TReservaHotel& reserva) {
  // A negative index means no sales channel has this id. When one is found its codes are set on
  // the objects the booking already owns; nothing is shared with the manager.
  const int i = cm.BuscarOta(reserva.OTA_);
  if (i >= 0) {
    const TOta& ota = *cm.Otas[i];
    reserva.Procedencia->SetCodigo(ota.Procedencia->GetCodigo());
    reserva.Vendedor->SetVendedor(ota.Vendedor->GetVendedor());
    reserva.EstadoReserva->SetCodigo(ota.EstadoReserva->ESTADORESERVA_);
    return;
  }
  int32_t e = estados.BuscarPorValorDefecto("H");
  if (e < 0) e = estados.BuscarEstado("CHANNEL");
  // Neither state on file: the booking keeps the state it has.
  if (e >= 0) reserva.EstadoReserva->Copiar(*estados.GetElemento(e));
}

TAsignacionHabitacion AsignarHabitacionChannel(const TChannelManager& cm, TIBQuery& query,
                                               TDetalleReservaHotel& linea) {
  Log(kLogChannelInicio, "Asignando número de habitación en Corvana");
  if (SoloBlancos(linea.TipoHabitacion->TIPOHABITACION_)) return TAsignacionHabitacion::SinTipo;
  TConjuntoHabitaciones libres;
  if (cm.DatosSesion) libres.DatosSesion = cm.DatosSesion;
  // The flag makes the free-room count leave this line out of its own booking.
  linea.AsignandoHabitacion = true;
  // The flag has to be cleared on both ways out: a line left marked would go on being missed by
  // later free-room counts. The error itself is passed on unchanged.
  try {
    libres.BuscarHabitacionesLibres(query, linea.TipoHabitacion.get(), linea.FECHAIN_DETALLE, linea.FECHAOUT_DETALLE,
                                    &linea, false, false);
  } catch (...) {
    linea.AsignandoHabitacion = false;
    throw;
  }
  linea.AsignandoHabitacion = false;
  if (libres.GetNumElementos() == 0) return TAsignacionHabitacion::SinHabitacion;
  linea.Habitacion->SetCodigo(libres.GetElemento(0)->HABITACION_);
  return TAsignacionHabitacion::Asignada;
}

// ---- a stored booking ----

bool AnularReservaChannel(TIBSQL& sql, TReservaHotel& reserva) {
  // Runs before any reset, so when no row was updated the check-in data of the lines stays as it
  // was.
  if (reserva.Anular(sql, TReservaHotel::OrigenAnulacion::ChannelManager) == 0) return false;
  const int32_t serie = reserva.GetSerie()->GetSerie();
  const int32_t numero = reserva.GetNumero();
  for (auto& linea : reserva.Detalles) {
    // Lines never checked in have nothing to undo, and those already checked out keep their record
    // of the stay.
    if (!linea->CHECKIN || linea->CHECKOUT) continue;
    linea->CHECKIN = false;
    linea->HAB_OCUPADA = false;
    linea->ActualizarCheckIn(sql);
    // The stored guests of the line, whether or not the object holds them.
    std::vector<int32_t> huespedes;
    {
      // The query shares the statement's transaction, so it reads the same uncommitted state that
      // the cancellation has just written.
      TIBQuery lectura(sql.Database(), sql.Transaction());
      OpenSQL(lectura,
              {"SELECT HUESPED_ FROM DETALLERESERVA_HUESPED WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND "
               "RESERVAHOTEL_=:RESERVAHOTEL_ AND NUMERO_DETALLE_=:NUMERO_DETALLE_ ORDER BY HUESPED_"},
              {{"TIPO_", reserva.GetTipo()},
               {"SERIE_", serie},
               {"RESERVAHOTEL_", numero},
               {"NUMERO_DETALLE_", linea->NUMERO_DETALLE_}});
      // All guest numbers are collected and the cursor is closed before the updates start, so no
      // read is open while the guests' rows change.
      for (; !lectura.Eof(); lectura.Next()) huespedes.push_back(lectura.FieldByName("HUESPED_").AsInteger());
      lectura.Close();
    }
    for (int32_t huesped : huespedes)
      ExecSQL(sql, {"UPDATE HUESPED SET ULT_LIBRO_GC_IMPRESO=NULL, ULT_PARTE_GC_IMPRESO=NULL WHERE HUESPED_=:HUESPED_"},
              {{"HUESPED_", huesped}});
    ExecSQL(sql,
            {"UPDATE DETALLERESERVA_HUESPED SET LIBRO_PARTEGC=NULL, NPARTEGC=NULL WHERE SERIE_=:SERIE_ AND "
             "RESERVAHOTEL_=:RESERVAHOTEL_ AND NUMERO_DETALLE_=:NUMERO_DETALLE_"},
            {{"SERIE_", serie}, {"RESERVAHOTEL_", numero}, {"NUMERO_DETALLE_", linea->NUMERO_DETALLE_}});
  }
  return true;
}

void RegistrarLogChannel(TChannelManager& cm, TIBDatabase& db, TReservaHotel& reserva,
                         const std::string& textoFallo) noexcept {
  try {
    TTransaccionImportacion t(db);
    cm.GuardarLogChannel(t.Sql(), reserva);
    t.Commit();
  } catch (const std::exception& e) {
    // Rolled back by the transaction's end; the booking stays stored.
    Log(kLogChannelInicio, textoFallo + ": " + e.what());
  } catch (...) {
    Log(kLogChannelInicio, textoFallo);
  }
}

void ComprobarExcesosDisponibilidad(TChannelManager& cm, TIBQuery& query, TDateTime desde, TDateTime hasta,
                                    TContadoresImportacion& contadores) {
  const TDateTime hoy = Date();
  // The time of day is dropped so that the comparisons with today are between whole days. A range
  // wholly in the past shrinks to today alone.
  desde = desde.DatePart();
  hasta = hasta.DatePart();
  if (desde.Val < hoy.Val) desde = hoy;
  if (hasta.Val < hoy.Val) hasta = hoy;
  if (cm.DescargarDisponibilidad(query, desde, hasta, nullptr) < 0) {
    ++contadores.errores;
    Log(kLogChannelError,
        "No se han podido comprobar excesos de disponibilidad en el channel manager\nentre las fechas " + Fecha(desde) +
            " y " + Fecha(hasta) + ". Si ha movido reservas en estas fechas debería revisar la tabla");
    return;
  }
  std::vector<std::unique_ptr<TDisponibilidadDia>> envio;
  for (auto& tipo : cm.TiposHabitacion) {
    if (cm.DatosSesion) tipo->DatosSesion = cm.DatosSesion;
    for (auto& fila : tipo->Disponibilidad) {
      // The row sent is a copy, so the rows loaded in the manager keep the units the channel
      // reported.
      auto copia = std::make_unique<TDisponibilidadDia>();
      copia->Copiar(*fila);
      copia->TipoHabitacion = tipo.get();
      // If the channel offers 5 and 3 are free, a row with 3 is sent; if 6 are free, nothing is
      // sent for that day.
      const int libres = tipo->CalcularDisponibilidadDia(query, copia->DIA);
      if (libres < copia->UDSVENTA_CHANNEL) {
        copia->UDSVENTA_CHANNEL = libres;
        envio.push_back(std::move(copia));
      }
    }
  }
  if (envio.empty()) return;
  // This first sort serves to get the earliest and latest day for the log texts, taken before the
  // rows are reordered by room type.
  std::stable_sort(envio.begin(), envio.end(), CompararDisponibilidadPorDia);
  const std::string d1 = Fecha(envio.front()->DIA);
  const std::string d2 = Fecha(envio.back()->DIA);
  // Being stable, this sort groups the rows by room type and keeps the days ascending within each
  // group.
  std::stable_sort(envio.begin(), envio.end(), CompararDisponibilidadPorHabitacion);
  if (cm.ActualizarDisponibilidad(envio) == 0) {
    Log(kLogChannelInicio,
        "Se ha detectado y corregido un exceso de disponibilidad en el channel manager entre las fechas " + d1 + " y " +
            d2);
    return;
  }
  ++contadores.errores;
  Log(kLogChannelError, "Se ha detectado un exceso de disponibilidad en el channel manager entre las fechas " + d1 +
                            " y " + d2 +
                            " que no se ha podido corregir.\nRevise el log para más información y actualice "
                            "manualmente la tabla");
}

// ---- one booking's own transaction ----

TTransaccionImportacion::TTransaccionImportacion(TIBDatabase& db, bool soloLectura)
    : tr_(std::make_unique<TIBTransaction>(db)) {
  // The parameters must be in place before StartTransaction. The statement and the query come last
  // because they are built on the transaction.
  SetServiceWriteParams(*tr_);
  if (soloLectura) tr_->Params.Add("read");
  tr_->StartTransaction();
  sql_ = std::make_unique<TIBSQL>(db, *tr_);
  query_ = std::make_unique<TIBQuery>(db, *tr_);
}

TTransaccionImportacion::~TTransaccionImportacion() {
  // The query and the statement refer to the transaction, so they go first. Deshacer then finds
  // both pointers empty and just rolls back what is still active.
  query_.reset();
  sql_.reset();
  Deshacer();
}

void TTransaccionImportacion::Commit() {
  // Any open cursor is closed here, so rows still to be read must be fetched before calling Commit
  // or Renovar.
  query_->Close();
  sql_->Close();
  tr_->Commit();
}

void TTransaccionImportacion::Renovar() {
  Commit();
  // The same transaction object is started again, so the statement and the query stay bound to it
  // and references to them remain valid.
  tr_->StartTransaction();
}

void TTransaccionImportacion::Deshacer() noexcept {
  try {
    if (query_) query_->Close();
    if (sql_) sql_->Close();
    // After a successful Commit the transaction is no longer active, so the destructor does not
    // roll anything back.
    if (tr_->InTransaction()) tr_->Rollback();
  } catch (...) {
    // A rollback that fails leaves the transaction to the attachment's end.
  }
}

// ---- orders of availability rows ----

bool TCompararDisponibilidadPorDia::operator()(const TDisponibilidadDia& a, const TDisponibilidadDia& b) const {
  return a.DIA.Val < b.DIA.Val;
}

bool TCompararDisponibilidadPorHabitacion::operator()(const TDisponibilidadDia& a, const TDisponibilidadDia& b) const {
  // The ids compare as text, not as numbers: "9" comes before "10". Rows with equal ids are
  // equivalent, which leaves their previous order to the stable sort.
  return a.TipoHabitacion->ID_CHANNELMANAGER > b.TipoHabitacion->ID_CHANNELMANAGER;
}
