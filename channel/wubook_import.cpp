// The WuBook booking import: one fetch_new_bookings call, its raw reply kept,
// then two stages. The first reads every booking of the reply and sorts it
// into bookings to cancel, new bookings and stored cancelled bookings sent
// again, dealing at once with what needs no database change (a booking
// already stored, a cancellation of a cancelled one). The second stores each
// booking of the three lists in that order, the cancellations whose booking
// was not stored yet right after the new bookings, each on a transaction of
// its own under the booking write lock, and marks it taken at WuBook after
// its commit. A booking
// that fails (unreadable member, unmapped room, refused insert or cancel) is
// counted, logged, rolled back and left unmarked, so that WuBook sends it
// again; the import goes on with the next one.
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "channel/importacionchannel.h"
#include "channel/wubook.h"
#include "channel/xmlrpc.h"
#include "foundation/geografia.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "foundation/vistapaths.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

const std::string kMetodo = "fetch_new_bookings";

void Log(uint8_t nivel, const std::string& texto) { TChannelManager::EscribirLogChannel(nivel, texto); }

// A day written dd/mm/yyyy (what follows the tenth character, a time, is
// ignored); EConvertError naming the text otherwise.
TDateTime FechaWuBook(const std::string& texto) {
  auto numero = [&](size_t desde, size_t largo) {
    int n = 0;
    const std::string parte = texto.substr(desde, largo);
    const bool digitos = std::all_of(parte.begin(), parte.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (parte.size() != largo || !digitos || !TryStrToInt(parte, n)) return -1;
    return n;
  };
  TDateTime fecha;
  if (texto.size() < 10 || texto[2] != '/' || texto[5] != '/' ||
      !TryEncodeDate(numero(6, 4), numero(3, 2), numero(0, 2), fecha))
    throw EConvertError("'" + texto + "' no es una fecha dd/mm/yyyy");
  return fecha;
}

// A price as WuBook writes it: "." or "," as the decimal separator, read the
// same whatever the process locale; "0" is 0.
double PrecioWuBook(const std::string& texto) {
  if (texto == "0") return 0;
  return StrToFloat(StringReplace(texto, ".", ","), SpanishFormat());
}

// What the import reads of one booking struct; texts start empty and numbers
// at 0. Reading converts every member it uses, so a booking with a member
// that does not read fails whole, before anything is stored.
struct ReservaWuBook {
  std::string codigo;  // reservation_code
  int status = 0;
  std::string motivo;       // status_reason
  std::string ota;          // id_channel in decimal, empty when absent
  std::string modificada;   // first item of modified_reservations
  std::string codigoOta;    // channel_reservation_code
  bool ivaIncluido = true;  // channel_data.vat_included
  int tarifa = 0;           // booked_rate
  std::string recibida;     // date_received_time
  std::string nombre, apellidos, telefono, mail, direccion, ciudad, cp, pais;
  int ninos = 0, adultos = 0;
  std::string horaLlegada, notas, ccInfo;
  std::optional<TXmlRpcValue> habitacionesReservadas;  // booked_rooms
  std::string habitaciones;                            // rooms
};

std::string Texto(const TXmlRpcValue& v) { return v.IsNull() ? std::string() : v.AsString(); }

ReservaWuBook LeerReserva(const TXmlRpcValue& v) {
  ReservaWuBook r;
  for (const TXmlRpcMember& m : v.Members()) {
    const std::string& n = m.Name;
    const TXmlRpcValue& x = m.Value;
    if (n == "reservation_code") r.codigo = x.AsString();
    else if (n == "status") r.status = x.AsInt();
    else if (n == "status_reason") r.motivo = x.AsString();
    else if (n == "id_channel") {
      if (!x.AsString().empty()) r.ota = std::to_string(x.AsInt());
    } else if (n == "modified_reservations") {
      const std::vector<TXmlRpcValue> items = x.Items();
      if (!items.empty()) r.modificada = items.front().AsString();
    } else if (n == "channel_reservation_code") r.codigoOta = x.AsString();
    else if (n == "channel_data") {
      const TXmlRpcValue iva = x.Member("vat_included");
      if (!iva.IsNull()) r.ivaIncluido = iva.AsInt() != 0;
    } else if (n == "booked_rate") r.tarifa = x.AsInt();
    else if (n == "date_received_time") r.recibida = x.AsString();
    else if (n == "customer_name") r.nombre = x.AsString();
    else if (n == "customer_surname") r.apellidos = x.AsString();
    else if (n == "customer_phone") r.telefono = x.AsString();
    else if (n == "customer_mail") r.mail = x.AsString();
    else if (n == "customer_address") r.direccion = x.AsString();
    else if (n == "customer_city") r.ciudad = x.AsString();
    else if (n == "customer_zip") r.cp = x.AsString();
    else if (n == "customer_country") r.pais = x.AsString();
    else if (n == "children") r.ninos = x.AsInt();
    else if (n == "men") r.adultos = x.AsInt();
    else if (n == "arrival_hour") r.horaLlegada = x.AsString();
    else if (n == "customer_notes") r.notas = x.AsString();
    else if (n == "cc_info") r.ccInfo = x.AsString();
    else if (n == "booked_rooms") r.habitacionesReservadas = x;
    else if (n == "rooms") r.habitaciones = x.AsString();
  }
  return r;
}

// Entries of the comma-separated room list; an empty text has none.
size_t EntradasHabitaciones(const std::string& texto) {
  if (texto.empty()) return 0;
  return size_t(std::count(texto.begin(), texto.end(), ',')) + 1;
}

// Appends a notes line: a line break first unless the notes are empty.
void AnadirNota(std::string& notas, const std::string& linea) {
  if (!notas.empty()) notas += "\r\n";
  notas += linea;
}

}  // namespace

// ---- building a new booking from its struct ----

namespace {

class ConstructorReserva {
 public:
  ConstructorReserva(TWuBook& cm, const std::string& respuesta, TConjuntoPaises& paises)
      : cm_(cm), respuesta_(respuesta), paises_(paises) {}

  // The booking with its lines; the lines of unmapped rooms are dropped with
  // a level-2 line (the caller compares the count with the rooms listed).
  std::unique_ptr<TReservaHotel> Construir(TIBQuery& query, const ReservaWuBook& d) {
    auto r = std::make_unique<TReservaHotel>();
    r->ID_RESERVA_CHANNEL = d.codigo;
    r->OTA_ = d.ota;
    r->ID_RESERVA_OTA = d.codigoOta;
    r->SetFecha(FechaWuBook(d.recibida));
    r->TITULAR = d.nombre + " " + d.apellidos;
    std::string telefono = StringReplace(StringReplace(d.telefono, " ", ""), ".", "");
    r->TELEFONO = telefono.substr(0, 15);
    std::string notas;
    AnadirNota(notas, "Teléfonos: " + d.telefono);
    r->EMAIL = d.mail.substr(0, 100);
    AnadirNota(notas, "Mail: " + d.mail);
    if (d.habitacionesReservadas)
      for (const TXmlRpcValue& hab : d.habitacionesReservadas->Items()) AnadirLinea(*r, hab, d);
    if (!d.modificada.empty()) r->ReservaOrigen = cm_.BuscarReservaChannel(query, d.modificada);
    if (d.horaLlegada > "0") AnadirNota(notas, "Hora de llegada aproximada: " + d.horaLlegada);
    if (d.adultos > 0 || d.ninos > 0) {
      std::string linea = "Huéspedes: " + std::to_string(d.adultos) + " adultos";
      if (d.ninos > 0) linea += "  ||  " + std::to_string(d.ninos) + " niños";
      AnadirNota(notas, linea);
    }
    const int32_t i = paises_.BuscarIso2(d.pais);
    const std::string pais = d.pais.empty() || i < 0 ? std::string() : paises_.GetElemento(i)->GetNombre();
    if (!d.direccion.empty() || !d.ciudad.empty() || !d.cp.empty() || !pais.empty())
      AnadirNota(notas, "Dirección: " + d.direccion + " - " + d.ciudad + " - " + d.cp + " - " + pais);
    if (!d.notas.empty()) AnadirNota(notas, "Notas del cliente: " + d.notas);
    r->OBS_RESERVAHOTEL = notas;
    if (d.ccInfo == "1") {
      // The security code and the holder are read but never kept.
      std::string tipo, numero, cvv, titular, caducidad;
      cm_.DescargarTarjetaCredito(d.codigo, tipo, numero, cvv, titular, caducidad);
      r->TIPO_TARJETA = tipo.substr(0, 20);
      r->NUMERO_TARJETA = numero.substr(0, 16);
      r->CADUCIDAD_TARJETA = Copy(caducidad, 1, 2) + Copy(caducidad, 6, 2);
    }
    r->GetSerie()->SetSerie(SerieVentasChannel(cm_));
    if (const int t = cm_.BuscarTarifaChannel(std::to_string(d.tarifa)); t >= 0)
      r->Tarifa->SetCodigo(cm_.Tarifas[size_t(t)]->TARIFAHOTEL_);
    return r;
  }

 private:
  void AnadirLinea(TReservaHotel& r, const TXmlRpcValue& hab, const ReservaWuBook& d) {
    auto linea = std::make_unique<TDetalleReservaHotel>();
    linea->Reserva = &r;
    linea->Regimen->Limpiar();
    linea->LOCALMOVIBLE = true;
    bool tipoEncontrado = false;
    for (const TXmlRpcMember& m : hab.Members()) {
      if (m.Name == "room_id") {
        const std::string id = std::to_string(m.Value.AsInt());
        const int t = cm_.BuscarTipoHabitacionChannel(id);
        if (t < 0) {
          Log(kLogChannelError, "No se ha podido guardar la reserva " + d.codigo + ". Su habitación asociada (" + id +
                                    ") no existe en Corvana.");
          return;  // the line is dropped
        }
        const TTipoHabitacion& tipo = *cm_.TiposHabitacion[size_t(t)];
        tipoEncontrado = true;
        linea->TipoHabitacion->Copiar(tipo);
        if (linea->Regimen->GetCodigo().empty())
          linea->Regimen->SetCodigo(cm_.AsignarRegimen(respuesta_, m.Value.AsInt()));
        if (linea->Regimen->GetCodigo().empty())
          linea->Regimen->SetCodigo(cm_.RegimenLocal(tipo.REGIMEN_CHANNEL).value_or(""));
      } else if (m.Name == "roomdays") {
        Log(kLogChannelInicio, "Asignando precios por día al detalle");
        for (const TXmlRpcValue& noche : m.Value.Items()) AnadirNoche(*linea, noche, d);
      }
    }
    if (!tipoEncontrado) return;
    auto& precios = linea->PreciosDiaEstancia;
    // A line without nights has no dates to take: the booking cannot be stored.
    if (precios.empty())
      throw EConvertError("La habitación " + linea->TipoHabitacion->TIPOHABITACION_ + " de la reserva " + d.codigo +
                          " no trae ninguna noche");
    std::stable_sort(precios.begin(), precios.end(),
                     [](const auto& a, const auto& b) { return a->DIA.Val < b->DIA.Val; });
    linea->FECHAIN_DETALLE = precios.front()->DIA;
    linea->FECHAOUT_DETALLE = precios.back()->DIA.Val + 1;
    linea->CalcularDias();
    linea->NUMERO_DETALLE_ = int32_t(r.Detalles.size());
    r.Detalles.push_back(std::move(linea));
  }

  void AnadirNoche(TDetalleReservaHotel& linea, const TXmlRpcValue& noche, const ReservaWuBook& d) {
    double precio = 0;
    std::optional<TDateTime> dia;
    for (const TXmlRpcMember& m : noche.Members()) {
      if (m.Name == "rate_id") {
        if (const int t = cm_.BuscarTarifaChannel(std::to_string(m.Value.AsInt())); t >= 0)
          linea.Regimen->Copiar(cm_.Tarifas[size_t(t)]->RegimenChannel());
      } else if (m.Name == "price") {
        precio = PrecioWuBook(m.Value.AsString());
        if (d.ivaIncluido) precio /= cm_.IvaEstancia->GetIva() / 100 + 1;
      } else if (m.Name == "day") {
        dia = FechaWuBook(m.Value.AsString());
        // The price read so far in this night is the night's price.
        auto p = std::make_unique<TPrecioDiaEstanciaDetalle>();
        p->DIA = *dia;
        p->PRECIO = precio;
        p->Detalle = &linea;
        linea.PreciosDiaEstancia.push_back(std::move(p));
      }
    }
    if (!dia) throw EConvertError("Una noche de la reserva " + d.codigo + " no trae su día");
  }

  TWuBook& cm_;
  const std::string& respuesta_;
  TConjuntoPaises& paises_;
};

}  // namespace

// ---- the import ----

namespace {

std::vector<std::string> TiposDe(const TReservaHotel& r) {
  std::vector<std::string> tipos;
  for (const auto& l : r.Detalles) tipos.push_back(l->TipoHabitacion->TIPOHABITACION_);
  return tipos;
}

// A booking whose step failed: the error is counted, the step's line and the
// failure's own message logged (level 2) and the transaction rolled back.
void Fallo(TContadoresImportacion& c, const std::string& linea, const std::exception* e, TTransaccionImportacion* t) {
  ++c.errores;
  Log(kLogChannelError, linea);
  if (e) Log(kLogChannelError, e->what());
  if (t) t->Deshacer();
}

class ImportacionWuBook {
 public:
  ImportacionWuBook(TWuBook& cm, TIBDatabase& db, const std::string& respuesta)
      : cm_(cm), db_(db), lectura_(db, true), constructor_(cm, respuesta, paises_) {
    paises_.SetQuery(&lectura_.Query());
    paises_.Cargar();
    estados_.Cargar(lectura_.Query());
  }

  // First stage: one booking struct, sorted into a list or dealt with.
  void Clasificar(const TXmlRpcValue& v) {
    std::string codigo;
    try {
      codigo = Texto(v.Member("reservation_code"));  // for the failure line
      const ReservaWuBook d = LeerReserva(v);
      if (d.status == 5 || d.status == 6) {
        std::unique_ptr<TReservaHotel> r = cm_.BuscarReservaChannel(lectura_.Query(), d.codigo);
        // Not stored yet: its booking may come in this same reply, so it is
        // looked for again once the new bookings are stored.
        if (!r) anularTrasNuevas_.push_back({d.codigo, d.motivo});
        else ParaAnular(std::move(r), d.motivo);
        return;
      }
      if (!Trim(d.codigo).empty() && !Almacenada(lectura_.Query(), d.codigo)) {
        nuevasEnRespuesta_.insert(d.codigo);
        std::unique_ptr<TReservaHotel> r = constructor_.Construir(lectura_.Query(), d);
        if (r->Detalles.size() != EntradasHabitaciones(d.habitaciones)) {
          ++contadores_.errores;
          Log(kLogChannelError,
              "No se ha descargado la reserva " + d.codigo + ". Alguna de las habitaciones no se encuentra en Corvana");
          return;
        }
        nuevas_.push_back(std::move(r));
        return;
      }
      std::unique_ptr<TReservaHotel> r = cm_.BuscarReservaChannel(lectura_.Query(), d.codigo);
      if (!r) {
        // Only a booking without a code gets here: there is nothing to look
        // it up or mark it by.
        ++contadores_.errores;
        Log(kLogChannelError, "No se ha descargado una reserva de WuBook que no trae código de reserva");
        return;
      }
      if (r->ANULADA) {
        recuperar_.push_back(std::move(r));
        return;
      }
      Log(kLogChannelInicio, "La reserva con ID_CHANNEL: " + r->ID_RESERVA_CHANNEL +
                                 " ya se encuentra registrada en Corvana con el número " + TextoReserva(*r));
      cm_.MarcarReservaDescargada(r->ID_RESERVA_CHANNEL);
    } catch (const std::exception& e) {
      // A booking that does not read (a member that is no number or date)
      // fails alone and stays unmarked, so that WuBook sends it again.
      Fallo(contadores_, "No se ha podido leer la reserva " + codigo + " recibida de WuBook", &e, nullptr);
    }
  }

  // Second stage, then the excess check; returns the result code.
  int Almacenar() {
    // The reading transaction is renewed before each booking is stored (see
    // TTransaccionImportacion::Renovar).
    for (auto& r : anular_) {
      lectura_.Renovar();
      Anular(*r);
    }
    for (auto& r : nuevas_) {
      lectura_.Renovar();
      Insertar(*r);
    }
    AnularTrasNuevas();
    for (auto& r : recuperar_) {
      lectura_.Renovar();
      Recuperar(*r);
    }
    lectura_.Renovar();
    if (!anular_.empty() && cm_.TipoRecepcion < 2) {
      TDateTime desde = anular_.front()->FECHAIN, hasta = anular_.front()->FECHAOUT;
      for (const auto& r : anular_) {
        desde = std::min(desde.Val, r->FECHAIN.Val);
        hasta = std::max(hasta.Val, r->FECHAOUT.Val);
      }
      ComprobarExcesosDisponibilidad(cm_, lectura_.Query(), desde.DatePart(), hasta.DatePart(), contadores_);
    }
    return contadores_.Resultado();
  }

 private:
  // A cancellation of a stored booking: one already cancelled changes
  // nothing and is only marked taken; a live one goes to the cancellations.
  // Returns the booking to cancel, or nullptr.
  TReservaHotel* ParaAnular(std::unique_ptr<TReservaHotel> r, const std::string& motivo) {
    if (r->ANULADA) {
      Log(kLogChannelInicio, "La cancelación de la reserva con ID_CHANNEL: " + r->ID_RESERVA_CHANNEL +
                                 " ya se encuentra registrada en Corvana con el número " + TextoReserva(*r));
      cm_.MarcarReservaDescargada(r->ID_RESERVA_CHANNEL);
      return nullptr;
    }
    r->MOTIVO_ANULACION = "Cancelada en origen: " + motivo;
    r->OBS_RESERVAHOTEL += "\n" + r->MOTIVO_ANULACION;
    anular_.push_back(std::move(r));
    return anular_.back().get();
  }

  // The cancellations whose booking was not stored when the reply was read,
  // now that its new bookings are: the booking ends cancelled whatever the
  // order of the two in the reply. One whose booking is still not stored is
  // marked taken with its line, unless that booking came in this reply and
  // failed: then both stay unmarked and come again.
  void AnularTrasNuevas() {
    for (const auto& [codigo, motivo] : anularTrasNuevas_) {
      lectura_.Renovar();
      if (std::unique_ptr<TReservaHotel> r = cm_.BuscarReservaChannel(lectura_.Query(), codigo)) {
        if (TReservaHotel* viva = ParaAnular(std::move(r), motivo)) Anular(*viva);
        continue;
      }
      Log(kLogChannelError,
          "No se ha podido importar la cancelación de la reserva " + codigo + " porque no se ha encontrado en Corv@na");
      if (!nuevasEnRespuesta_.count(codigo)) cm_.MarcarReservaDescargada(codigo);
    }
  }

  static bool Almacenada(TIBQuery& query, const std::string& codigo) {
    TReservaHotel busqueda;
    busqueda.ID_RESERVA_CHANNEL = codigo;
    return busqueda.CargarPorIdReservaChannel(query);
  }

  // Runs `paso` on a transaction of its own and commits it when it is still
  // active. A step that answers false or raises is a failure of the booking:
  // counted, logged with `linea` (and the error's message) and rolled back.
  // Returns whether the step succeeded.
  template <class F>
  bool Paso(const std::string& linea, F paso) {
    TTransaccionImportacion t(db_);
    try {
      if (!paso(t)) {
        Fallo(contadores_, linea, nullptr, &t);
        return false;
      }
      if (t.Transaccion().InTransaction()) t.Commit();
      return true;
    } catch (const std::exception& e) {
      Fallo(contadores_, linea, &e, &t);
      return false;
    }
  }

  void Anular(TReservaHotel& r) {
    Log(kLogChannelInicio, "Anulando reserva " + TextoReserva(r) + " con ID_CHANNEL: " + r.ID_RESERVA_CHANNEL);
    const bool anulada = Paso("Ha habido algún problema anulando la reserva.", [&](TTransaccionImportacion& t) {
      BloquearReserva(t.Sql(), TiposDe(r), r.GetSerie()->GetSerie());
      return AnularReservaChannel(t.Sql(), r);
    });
    if (!anulada) return;
    cm_.MarcarReservaDescargada(r.ID_RESERVA_CHANNEL);
    RegistrarLogChannel(cm_, db_, r,
                        "Se ha producido algún error registrando una cancelación en el LOG de channel manager");
    ++contadores_.importadas;
  }

  void Insertar(TReservaHotel& r) {
    if (Trim(r.ID_RESERVA_CHANNEL).empty()) return;
    r.DatosSesion = cm_.DatosSesion;
    bool omitida = false;
    bool sinHabitacion = false;
    const bool guardada = Paso("Ha habido algún problema guardando la reserva.", [&](TTransaccionImportacion& t) {
      // The lock first: the free rooms counted and the number taken below
      // are then those no other save is changing.
      BloquearReserva(t.Sql(), TiposDe(r), r.GetSerie()->GetSerie());
      // Sent twice in one reply, or stored meanwhile by another program:
      // skipped without a line, as the booking it repeats is stored.
      if (Almacenada(t.Query(), r.ID_RESERVA_CHANNEL)) {
        omitida = true;
        return true;
      }
      if (cm_.TipoRecepcion == 0) {
        sinHabitacion = true;
      } else if (cm_.TipoRecepcion == 1) {
        for (auto& l : r.Detalles)
          if (AsignarHabitacionChannel(cm_, t.Query(), *l) == TAsignacionHabitacion::SinHabitacion)
            sinHabitacion = true;
      }
      r.CalcularFechas();
      if (r.ReservaOrigen) TomarNotasDeOrigen(r);
      AsignarCanalVenta(cm_, estados_, r);
      r.CalcularTotales(t.Query());
      if (r.Insertar(t.Sql()) == 0) return false;
      // The deposits move rather than being copied: the booking replaced
      // keeps none, so what was paid counts once.
      if (r.ReservaOrigen) r.TomarDepositosDe(t.Sql(), *r.ReservaOrigen);
      return true;
    });
    if (!guardada || omitida) return;
    Log(kLogChannelInicio, "Reserva guardada con éxito. Número de reserva en Corvana: " + TextoReserva(r));
    if (sinHabitacion) {
      ++contadores_.sinHabitacion;
      Log(kLogChannelInicio, "No se ha podido asignar habitación. Revise la lista de reservas y asigne manualmente");
    }
    cm_.MarcarReservaDescargada(r.ID_RESERVA_CHANNEL);
    RegistrarLogChannel(cm_, db_, r,
                        "Se ha producido algún error registrando esta descarga en el LOG de channel manager");
    ++contadores_.importadas;
  }

  // A booking that replaces another takes over its notes (and, once
  // stored, its deposits).
  static void TomarNotasDeOrigen(TReservaHotel& r) {
    const TReservaHotel& origen = *r.ReservaOrigen;
    if (!origen.OBS_RESERVAHOTEL.empty())
      r.OBS_RESERVAHOTEL += "\nObservaciones de la reserva original:\n" + origen.OBS_RESERVAHOTEL;
  }

  // Restoring a cancelled booking has no stored form: it always fails and
  // the booking stays cancelled and unmarked.
  void Recuperar(TReservaHotel& r) {
    Log(kLogChannelInicio, "Recuperando reserva " + TextoReserva(r) + " con ID_CHANNEL: " + r.ID_RESERVA_CHANNEL);
    Paso("Ha habido algún problema recuperando la reserva.",
         [&](TTransaccionImportacion& t) { return r.Recuperar(t.Sql()) != 0; });
  }

  TWuBook& cm_;
  TIBDatabase& db_;
  TTransaccionImportacion lectura_;  // the import query's reads, read-only
  TConjuntoPaises paises_;
  TConjuntoEstadosReserva estados_;
  ConstructorReserva constructor_;
  TContadoresImportacion contadores_;
  std::vector<std::unique_ptr<TReservaHotel>> anular_, nuevas_, recuperar_;
  // Cancellations (code, reason) whose booking was not stored yet, and the
  // codes of the reply's new bookings (stored or failed).
  std::vector<std::pair<std::string, std::string>> anularTrasNuevas_;
  std::set<std::string> nuevasEnRespuesta_;
};

}  // namespace

int TWuBook::DescargarReservas(TIBSQL& sql) {
  std::lock_guard<std::recursive_mutex> turno(MutexImportacionChannel());
  Log(kLogChannelInicio, "WuBook. Descargando reservas del channel (fetch_new_bookings)");
  TXmlRpcWriter w(kMetodo);
  w.StringParam(TokenAcceso).StringParam(std::to_string(IdHotel)).IntParam(0).IntParam(0);
  const std::optional<std::string> cuerpo = Enviar(kMetodo, w.Finish());
  if (!cuerpo) {
    Log(kLogChannelError, "Se ha producido un error en la descarga de reservas");
    return kImportacionDescargaFallida;
  }
  const std::string fichero = GuardarRespuestaChannel(CarpetaReservasChannel(GetVistaPaths()), *cuerpo);

  std::vector<TXmlRpcValue> reservas;
  try {
    const TXmlRpcReply reply = TXmlRpcReply::Parse(*cuerpo);
    if (reply.Empty()) return kImportacionRespuestaVacia;
    const std::optional<TXmlRpcStatus> st = reply.HasParams() ? reply.Status() : std::nullopt;
    if (!st) {
      Log(kLogChannelError, "ERROR. Petición XML \"fetch_new_bookings\" mal construida");
      return kImportacionDescargaFallida;
    }
    if (st->Code != 0) {
      Log(kLogChannelError, "Se ha producido un error en la descarga de reservas");
      Log(kLogChannelError, Texto(st->Result));
      return kImportacionDescargaFallida;
    }
    reservas = st->Result.Items();
  } catch (const EXmlRpcShape& e) {
    Log(kLogChannelError, "WuBook " + kMetodo + ": respuesta con forma inesperada (" + e.what() + ")");
    return kImportacionDescargaFallida;
  }
  if (reservas.empty()) {
    EliminarRespuestaChannel(fichero);
    return 0;
  }
  Log(kLogChannelResultado, "Se han recibido " + std::to_string(reservas.size()) + " reservas (" + fichero + ")");

  ImportacionWuBook importacion(*this, sql.Database(), *cuerpo);
  for (const TXmlRpcValue& v : reservas) importacion.Clasificar(v);
  return importacion.Almacenar();
}
