// RoomCloud's booking import: the reservations reply turned into new, changed
// and cancelled hotel bookings, by the rules the imports share
// (channel/importacionchannel.h).
#include <pugixml.hpp>

#include <cctype>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "channel/importacionchannel.h"
#include "channel/roomcloud.h"
#include "channel/roomcloudreservas.h"
#include "erp/articles/articulo.h"
#include "foundation/configalmacen.h"
#include "foundation/geografia.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "foundation/vistapaths.h"
#include "hotel/bloqueoreservas.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/gastoreserva.h"
#include "hotel/huesped.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

void Log(uint8_t nivel, const std::string& texto) { TChannelManager::EscribirLogChannel(nivel, texto); }

// The stamp that opens the lines this import adds to a booking's notes; "nn" is the minutes, since
// "mm" is the month in this format.
std::string Ahora() { return FormatDateTime("dd/mm/yyyy hh:nn:ss", Now()); }

// Blank text counts as empty too, so a field holding just spaces adds nothing to the notes and
// replaces no default.
bool Vacio(const std::string& s) { return Trim(s).empty(); }

// A yyyy-mm-dd date of the reply; EConvertError naming the attribute and the
// text when it is none.
TDateTime Fecha(const std::string& texto, const char* que) {
  TDateTime d = 0;
  if (!LeerFechaRoomCloud(texto, d))
    throw EConvertError(std::string("Fecha no válida en ") + que + ": '" + texto + "'");
  return d;
}

// The same as Fecha for a text that also carries a time. In both, the exception ends the work on
// the booking in hand: Reserva catches it and counts an error, and the next booking is tried.
TDateTime FechaHora(const std::string& texto, const char* que) {
  TDateTime d = 0;
  if (!LeerFechaHoraRoomCloud(texto, d))
    throw EConvertError(std::string("Fecha no válida en ") + que + ": '" + texto + "'");
  return d;
}

// Tells whether a byte can belong to an XML name, to find where an attribute name starts and ends.
// The cast is needed because isalnum is undefined for a negative char, which an accented byte can
// be.
bool CaracterDeNombre(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == ':';
}

// The reply as it is kept on disk: the value of every ccCode attribute (the
// card's security code) removed, everything else byte for byte.
std::string SinCodigoSeguridad(std::string texto) {
  static constexpr std::string_view kNombre = "ccCode";
  size_t pos = 0;
  while ((pos = texto.find(kNombre, pos)) != std::string::npos) {
    const size_t inicio = pos;
    size_t i = pos + kNombre.size();
    // Moved past the name before any test, so every "continue" below resumes the search further on
    // and the loop ends.
    pos = i;
    // A colon before the name is let through, so a prefixed attribute such as x:ccCode is emptied
    // as well. A colon after it, as in ccCode:x, makes it part of a longer name, like any other
    // name character.
    if ((inicio > 0 && CaracterDeNombre(texto[inicio - 1]) && texto[inicio - 1] != ':') ||
        (i < texto.size() && CaracterDeNombre(texto[i])))
      continue;  // part of another name
    while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
    if (i >= texto.size() || texto[i] != '=') continue;
    ++i;
    while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
    // Either quote may delimit the value, and the search for its end looks for the same one, so
    // the other kind can stand inside the value.
    if (i >= texto.size() || (texto[i] != '"' && texto[i] != '\'')) continue;
    const size_t fin = texto.find(texto[i], i + 1);
    if (fin == std::string::npos) continue;
    // Only the text between the quotes goes and the attribute stays, so the kept file has the same
    // structure. With ccCode="123" at the start of the text, i is 7 and fin is 11: three
    // characters are erased from index 8 and ccCode="" is left.
    texto.erase(i + 1, fin - i - 1);
    // After the erase the closing quote is at i + 1, so the search goes on just behind it.
    pos = i + 2;
  }
  return texto;
}

// "12/2025" and "12/25" both give "1225".
std::string Caducidad(const std::string& texto) {
  const std::string mes = texto.substr(0, 2);
  // Seven characters hold the last two digits of the year at index 5, five characters at index 3.
  // A text of three characters or fewer gives just its first two, and an empty one gives an empty
  // result.
  if (texto.size() > 5) return mes + texto.substr(5, 2);
  return mes + (texto.size() > 3 ? texto.substr(3, 2) : std::string());
}

// One call's import: the lists it loads once, the counters, and one booking
// at a time on a transaction of its own.
class ImportacionRoomCloud {
 public:
  // Loads the country and booking state lists once for the whole call, through the read-only
  // transaction. An exception here is not caught by DescargarReservas, so it reaches the caller
  // before any booking is touched.
  ImportacionRoomCloud(TRoomCloud& cm, TIBDatabase& db) : cm_(cm), db_(db), lectura_(db, true) {
    paises_.SetQuery(&lectura_.Query());
    paises_.Cargar();
    estados_.Cargar(lectura_.Query());
  }

  // Sends one booking down its path by its status: 5 and 7 go to Anular, 8 goes to Guardar as a
  // modification, and any other goes to Guardar as a new booking. Exceptions from either path stop
  // here, which is what lets the import go on with the next booking.
  void Reserva(const TRoomCloudReserva& r) {
    const std::string id = r.CrsId();
    const std::string estado = r.Status();
    const bool anulada = estado == "5" || estado == "7";
    // Outside the try on purpose of scope: an exception here is not counted against this booking
    // but ends the import.
    lectura_.Renovar();
    try {
      if (anulada) Anular(r, id);
      else Guardar(r, id, estado == "8");
    } catch (const std::exception& e) {
      // The booking's transaction was rolled back on the way out.
      ++cont_.errores;
      Log(kLogChannelError, anulada ? "Ha habido algún problema anulando la reserva con ID " + id
                                    : "No se ha podido guardar, actualizar o recuperar la reserva con ID " + id);
      Log(kLogChannelError, e.what());
    }
  }

  int32_t Resultado() const { return cont_.Resultado(); }

 private:
  // Looks up the stored booking, writes the reason and a note into it, takes the booking lock and
  // cancels it, all on one transaction. The returns before Commit leave the database as it was. A
  // booking that is not stored, or is already cancelled, counts neither as imported nor as an
  // error.
  void Anular(const TRoomCloudReserva& r, const std::string& id) {
    TTransaccionImportacion t(db_);
    std::unique_ptr<TReservaHotel> reserva = cm_.BuscarReservaChannel(t.Query(), id);
    if (!reserva) {
      Log(kLogChannelError, "La reserva con ID " + id + " anulada en origen no está registrada en Corv@na");
      return;
    }
    // Sent again for a booking already cancelled: nothing changes, its notes
    // get no second line.
    if (reserva->ANULADA) {
      Log(kLogChannelInicio, "La reserva con ID " + id + " ya está anulada en Corv@na: no se anula otra vez");
      return;
    }
    Log(kLogChannelInicio, "Cancelando reserva " + FormatFloat("0000", reserva->GetSerie()->GetSerie()) + "/" +
                               FormatFloat("0000000", reserva->GetNumero()) +
                               " con ID_CHANNEL: " + reserva->ID_RESERVA_CHANNEL);
    const std::string fechaAnulacion = r.CancellationDate();
    reserva->MOTIVO_ANULACION = "Cancelada en origen o rechazada (" + fechaAnulacion + ")";
    const std::string linea = Ahora() + " - Reserva cancelada/rechazada en origen (" + fechaAnulacion + ")";
    // The newest line goes on top of the notes already there.
    reserva->OBS_RESERVAHOTEL = Vacio(reserva->OBS_RESERVAHOTEL) ? linea : linea + "\r\n" + reserva->OBS_RESERVAHOTEL;
    // The series is 0 because the stored booking already has its series and number; Guardar passes
    // a real series just when it inserts.
    BloquearReserva(t.Sql(), TiposDe(*reserva), 0);
    // A refusal comes back as false and not as an exception, so Reserva's handler does not see it
    // and the error has to be counted here. Returning without Commit drops the change.
    if (!AnularReservaChannel(t.Sql(), *reserva)) {
      ++cont_.errores;
      Log(kLogChannelError, "Ha habido algún problema anulando la reserva con ID " + id);
      return;
    }
    t.Commit();
    Log(kLogChannelInicio, "Reserva con ID " + id + " anulada con éxito");
    RegistrarLogChannel(cm_, db_, *reserva,
                        "Se ha producido algún error registrando la cancelación en el LOG de channel manager");
    ++cont_.importadas;
    ComprobarExcesosDisponibilidad(cm_, lectura_.Query(), reserva->FECHAIN, reserva->FECHAOUT, cont_);
  }

  // Fills a booking from the reply, rebuilds its lines and then either rewrites the stored one or
  // inserts a new one. Nothing lasts until Commit, so an exception or an early return leaves no
  // half-stored booking, guests included.
  void Guardar(const TRoomCloudReserva& r, const std::string& id, bool modificada) {
    TTransaccionImportacion t(db_);
    std::unique_ptr<TReservaHotel> reserva;
    if (modificada) reserva = cm_.BuscarReservaChannel(t.Query(), id);
    // A modification of a booking that is not stored starts from an empty one and is inserted
    // further down, which recovers a booking whose first notice was never imported.
    if (!reserva) reserva = std::make_unique<TReservaHotel>();
    TReservaHotel& res = *reserva;

    res.ID_RESERVA_CHANNEL = id;
    res.TITULAR = r.FirstName() + " " + r.LastName();
    res.TELEFONO = r.Telephone();
    res.EMAIL = r.Email();
    res.SetFecha(FechaHora(r.CreationDate(), "creation_date"));
    res.FECHAIN = Fecha(r.Checkin(), "checkin");
    res.FECHAOUT = Fecha(r.Checkout(), "checkout");
    res.OTA_ = r.PortalId();
    // The lines are rebuilt whole from the reply, so those loaded with a stored booking must go
    // first or they would stand beside the new ones.
    res.LimpiarDetalles();
    if (!Lineas(r, id, res, t)) return;
    if (res.Detalles.empty()) return;  // every room cancelled: nothing to store

    // Needs the finished lines, with their prices and charges, so it comes after Lineas.
    res.CalcularTotales(t.Query());
    std::string texto;
    if (modificada) texto = Ahora() + " - Reserva modificada en origen " + r.Dlm();
    const std::string notas = r.Notes();
    if (!Vacio(notas)) {
      if (!Vacio(texto)) texto += "\r\n";
      const size_t idioma = notas.find("\nLANGUAGE");
      if (idioma != std::string::npos) texto += notas.substr(0, idioma);
    }
    if (!Vacio(r.Address()) || !Vacio(r.City()) || !Vacio(r.ZipCode()) || !Vacio(r.Country())) {
      if (!Vacio(texto)) texto += "\r\n";
      texto += "Dirección del cliente: " + r.Address() + " - " + r.City() + " - " + r.ZipCode() + " - " + r.Country();
    }
    const TRoomCloudTarjeta tarjeta = r.Tarjeta();
    const std::string numero = tarjeta.CcNumber();
    // Without a card number in the reply the card fields are not touched, so a modified booking
    // keeps those it was loaded with.
    if (!numero.empty()) {
      res.TIPO_TARJETA = "Tarjeta";
      res.NUMERO_TARJETA = numero.substr(0, 16);
      res.CADUCIDAD_TARJETA = Caducidad(tarjeta.CcExpireDate());
    }

    // A booking loaded from the database has a series and a number above zero; one just created
    // does not. This, and not the status alone, decides between rewriting and inserting.
    const bool almacenada = res.GetSerie()->GetSerie() > 0 && res.GetNumero() > 0;
    if (modificada && almacenada) {
      // The new text goes above the earlier notes, with an empty line between them.
      res.OBS_RESERVAHOTEL = Vacio(res.OBS_RESERVAHOTEL) ? texto : texto + "\r\n\r\n" + res.OBS_RESERVAHOTEL;
      BloquearReserva(t.Sql(), TiposDe(res), 0);
      res.Actualizar(t.Sql());
    } else {
      // The series must be set before the lock, which takes it as an argument.
      res.GetSerie()->SetSerie(SerieVentasChannel(cm_));
      // The lock first, so that a second import of the same booking (here or
      // in another process) sees this one committed before it looks.
      BloquearReserva(t.Sql(), TiposDe(res), res.GetSerie()->GetSerie());
      if (!modificada && AlmacenadaViva(t.Query(), id)) {
        Log(kLogChannelInicio, "La reserva con ID " + id + " ya está registrada en Corv@na: no se guarda otra vez");
        return;
      }
      AsignarCanalVenta(cm_, estados_, res);
      // The creation line is added just when there is other text to head; otherwise the notes stay
      // blank. A recovered modification gets the creation line above its modification line.
      res.OBS_RESERVAHOTEL =
          Vacio(texto) ? texto : Ahora() + " - Alta de reserva en origen " + r.CreationDate() + "\r\n" + texto;
      res.Insertar(t.Sql());
    }
    t.Commit();
    Log(kLogChannelInicio, modificada ? "Reserva con ID " + id + " modificada o recuperada con éxito"
                                      : "Reserva con ID " + id + " guardada con éxito");
    // Runs after Commit, so the channel log speaks of a booking that is really stored. It is given
    // the database and not t, whose work is finished.
    RegistrarLogChannel(cm_, db_, res,
                        "Se ha producido algún error registrando la descarga de esta reserva en el LOG de channel "
                        "manager");
    ++cont_.importadas;
  }

  // The booking's lines from the reply's rooms; false, with the error counted
  // and logged and no line kept, when a room is of no mapped type.
  bool Lineas(const TRoomCloudReserva& r, const std::string& id, TReservaHotel& res, TTransaccionImportacion& t) {
    // Divisor that takes the stay VAT out of RoomCloud's prices: a rate of 10 gives 1.1.
    const double factorIva = cm_.IvaEstancia->GetIva() / 100 + 1;
    TConfigAlmacen* config = GetConfigAlmacenGlobal();
    const std::string regimenDefecto = config ? config->GetRegimenDefecto() : std::string();
    for (const TRoomCloudHabitacion& h : r.Habitaciones()) {
      const std::string estado = h.Status();
      // Tested before the type lookup, so a cancelled room of an unmapped type does not make the
      // whole booking fail.
      if (estado == "5" || estado == "7") continue;
      const int tipo = cm_.BuscarTipoHabitacionChannel(h.Id());
      if (tipo < 0) {
        Log(kLogChannelError, "No se ha podido guardar la reserva " + id + ". La habitación con ID (" + h.Id() +
                                  ") no tiene correspondencia en Corvana.");
        res.LimpiarDetalles();
        ++cont_.errores;
        return false;
      }
      std::string regimen = regimenDefecto;
      const int tarifa = cm_.BuscarTarifaChannel(h.RateId());
      // The hotel's default board holds unless the room's rate is mapped and names a board. Unlike
      // an unmapped room type, an unmapped rate is no error.
      if (tarifa >= 0 && !Vacio(cm_.Tarifas[tarifa]->RegimenChannel().REGIMEN_))
        regimen = cm_.Tarifas[tarifa]->RegimenChannel().REGIMEN_;
      const TDateTime entrada = Fecha(h.Checkin(), "checkin de la habitación");
      const TDateTime salida = Fecha(h.Checkout(), "checkout de la habitación");
      const int cantidad = h.Quantity();
      const std::vector<TRoomCloudPrecioDia> preciosDia = h.PreciosDia();
      std::vector<std::pair<TDateTime, double>> precios;  // the same for every line of the room
      // A day's price covers all the rooms of the entry and includes VAT, while each line needs
      // one room's net price: 220 for 2 rooms at 10 % VAT gives 220 / 2 / 1.1 = 100. A quantity of
      // zero would divide by zero; it gives 0 here and no line below.
      for (const TRoomCloudPrecioDia& p : preciosDia)
        precios.emplace_back(Fecha(p.Day(), "day"), cantidad > 0 ? p.Price() / cantidad / factorIva : 0);

      // One line for each room: an entry with quantity 3 becomes three lines with the same dates,
      // prices and guests.
      for (int n = 0; n < cantidad; ++n) {
        auto linea = std::make_unique<TDetalleReservaHotel>();
        TDetalleReservaHotel& l = *linea;
        l.TipoHabitacion->SetCodigo(cm_.TiposHabitacion[tipo]->TIPOHABITACION_);
        l.Regimen->SetCodigo(Trim(regimen));
        l.FECHAIN_DETALLE = entrada;
        l.FECHAOUT_DETALLE = salida;
        const int noches = l.CalcularDias();
        if (preciosDia.empty()) {
          // A stay of no night has no day to price.
          const double precio = noches > 0 ? h.Price() / noches / factorIva : 0;
          // The departure day is left out, as it has no night to charge: a stay from the 10th to
          // the 13th gets prices for the 10th, 11th and 12th.
          for (TDateTime dia = entrada; dia.Val < salida.Val; dia = dia.Val + 1) PrecioDia(l, dia, precio);
        } else {
          for (const auto& [dia, precio] : precios) PrecioDia(l, dia, precio);
        }
        l.NUMADULTOS = int16_t(h.Adults() + h.ExtraAdults());
        l.NUMNINOS = int16_t(h.Children());
        for (const TRoomCloudSuplemento& s : h.Suplementos()) {
          TGastoReserva& g = Gasto(l, s.Description(), s.Price());
          // The type decides how the charge is multiplied: 0 marks it for the whole stay, 1 takes
          // the persons as units and 2 the stated number. Any other type keeps the units of a
          // reset charge.
          switch (s.Type()) {
            case 0: g.SetTodaEstancia(true); break;
            case 1: g.SetUnidades(int16_t(s.Persons())); break;
            case 2: g.SetUnidades(int16_t(s.Number())); break;
            default: break;
          }
          // Has to follow the units and the whole-stay mark, which the amounts depend on.
          g.CalcularImportes();
        }
        // An offer is stored as a charge with a negative price, so a discount of 20 becomes -20
        // and lowers the total.
        for (const TRoomCloudOferta& o : h.Ofertas())
          Gasto(l, o.Description(), o.AmountBeforeTax() * -1).CalcularImportes();
        for (const TRoomCloudHuesped& g : h.Huespedes()) Huesped(l, g, t);

        res.Detalles.push_back(std::move(linea));
        // The line's number is its position counted from 0, so the third line gets 2. The
        // reference l is still valid here: push_back took over the pointer, and the line itself
        // did not move.
        l.NUMERO_DETALLE_ = int32_t(res.Detalles.size() - 1);
        l.Reserva = &res;
        // Done last, as the assignment is handed just the line and so needs its type, dates and
        // booking set. Finding no room does not reject the booking: the line is stored without one
        // and counted apart from the errors.
        if (cm_.TipoRecepcion == 1 &&
            AsignarHabitacionChannel(cm_, t.Query(), l) == TAsignacionHabitacion::SinHabitacion) {
          ++cont_.sinHabitacion;
          Log(kLogChannelInicio, "No se ha podido asignar habtación. Revise la lista de reservas y asigne manualmente");
        }
      }
    }
    return true;
  }

  // Adds one day's net price to the line. The back pointer stays good because the line lives on
  // the heap and does not move when its owner does.
  static void PrecioDia(TDetalleReservaHotel& l, TDateTime dia, double precio) {
    auto p = std::make_unique<TPrecioDiaEstanciaDetalle>();
    p->DIA = dia;
    p->PRECIO = precio;
    p->Detalle = &l;
    l.PreciosDiaEstancia.push_back(std::move(p));
  }

  // A reset extra charge of the line, article "^SUPLEMENTO" named `nombre`.
  static TGastoReserva& Gasto(TDetalleReservaHotel& l, const std::string& nombre, double precio) {
    auto g = std::make_unique<TGastoReserva>();
    g->Limpiar();
    // The line's charges are keyed by moment and article: each one a second
    // after the previous, all on today, so that none overwrites another.
    g->fecha = g->fecha.Val + double(l.Gastos.size()) / 86400.0;
    g->Articulo->SetCodigo("^SUPLEMENTO");
    g->Articulo->SetNombre(nombre);
    g->precio = precio;
    g->Detalle = &l;
    l.Gastos.push_back(std::move(g));
    // The reference survives later additions to the vector, since the vector holds pointers; the
    // caller uses it to set the units and compute the amounts.
    return *l.Gastos.back();
  }

  void Huesped(TDetalleReservaHotel& l, const TRoomCloudHuesped& g, TTransaccionImportacion& t) {
    auto h = std::make_unique<THuesped>();
    h->NOMBRE = g.FirstName();
    h->APELLIDO1 = g.SecondName();
    h->EMAIL = g.Email();
    h->TLFMOVIL = g.Telephone();
    h->DIRECCION = g.Address();
    h->CPOSTAL = g.Zipcode();
    h->POBLACION = g.City();
    const int32_t pais = paises_.BuscarIso2(g.Country());
    // An unknown country code is no error: the guest just keeps the country a new record starts
    // with.
    if (pais >= 0) h->Pais->Copiar(*paises_.GetElemento(pais));
    // Inserted on the booking's own transaction, so the guest disappears with the booking if a
    // later step fails.
    h->InsertarNuevo(t.Query(), t.Sql());
    h->Detalle = &l;
    l.Huespedes.push_back(std::move(h));
  }

  // The room type of each line, repeats included: two doubles and a single give three entries.
  // Call it once the lines are in place, because the lock works on this list.
  static std::vector<std::string> TiposDe(const TReservaHotel& r) {
    std::vector<std::string> tipos;
    for (const auto& l : r.Detalles) tipos.push_back(l->TipoHabitacion->TIPOHABITACION_);
    return tipos;
  }

  // A booking of this channel id is stored and not cancelled.
  static bool AlmacenadaViva(TIBQuery& query, const std::string& id) {
    // Bookings without an id cannot be told apart by it, so none of them counts as already stored.
    if (id.empty()) return false;
    // NULL needs its own test, because in SQL NULL <> 'S' is not true and a booking never marked
    // either way would be missed. A cancelled booking does not match, so its id can be stored
    // again.
    OpenSQL(query,
            {"SELECT COUNT(*) FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL=:ID_RESERVA_CHANNEL AND "
             "(ANULADA IS NULL OR ANULADA<>'S')"},
            {{"ID_RESERVA_CHANNEL", id}});
    const bool hay = query.Fields(0).AsInteger() > 0;
    query.Close();
    return hay;
  }

  TRoomCloud& cm_;
  TIBDatabase& db_;
  // The lists and the excess checks, read-only: committed data only.
  TTransaccionImportacion lectura_;
  // Given the address of lectura_'s query, so it must be declared after lectura_: members are
  // destroyed in reverse order, and the list goes before the query does.
  TConjuntoPaises paises_;
  TConjuntoEstadosReserva estados_;
  TContadoresImportacion cont_;
};

}  // namespace

// Requests the changed bookings, keeps a copy of the reply, checks it for errors and hands each
// booking to ImportacionRoomCloud. The mutex is held until the return, so two imports in this
// process never overlap, from the request to the last booking.
int TRoomCloud::DescargarReservas(TIBSQL& sql) {
  std::lock_guard<std::recursive_mutex> turno(MutexImportacionChannel());
  Log(kLogChannelInicio, "RoomCloud reservations. Descargando reservas");
  const std::optional<std::string> cuerpo = PedirReservas();
  if (!cuerpo) {
    Log(kLogChannelError, "Se ha producido un error en la descarga de reservas");
    return kImportacionDescargaFallida;
  }
  // Written before the reply is parsed, so that one that cannot be read is on disk as well. The
  // security codes are removed from this copy; the parsing below works on the reply as received.
  const std::string fichero =
      GuardarRespuestaChannel(CarpetaReservasChannel(GetVistaPaths()), SinCodigoSeguridad(*cuerpo));

  // An error element or a reply that does not read is a failed download, with
  // its line; the file stays for a look at it.
  {
    // This parse serves just to find a broken reply or an error element; its tree is freed at the
    // end of the block, before Cargar takes the body again.
    pugi::xml_document doc;
    const pugi::xml_parse_result leido =
        doc.load_buffer(cuerpo->data(), cuerpo->size(), pugi::parse_default, pugi::encoding_utf8);
    if (!leido) {
      Log(kLogChannelError, std::string("RoomCloud reservations. Respuesta que no es XML (") + leido.description() +
                                ", posición " + IntToStr(int(leido.offset)) + ")");
      return kImportacionDescargaFallida;
    }
    // With no Response element this is a null node, whose children are null too, so the error test
    // fails quietly and Existe decides below.
    const pugi::xml_node response = doc.child("Response");
    if (pugi::xml_node error = response.child("error")) {
      Log(kLogChannelError, std::string("RoomCloud reservations. ") + error.attribute("message").as_string());
      return kImportacionDescargaFallida;
    }
  }
  const TRoomCloudRespuesta respuesta = TRoomCloudRespuesta::Cargar(*cuerpo);
  if (!respuesta.Existe()) return 0;  // no Response: nothing to import, the file stays
  const std::vector<TRoomCloudReserva> reservas = respuesta.Reservas();
  if (reservas.empty()) {
    // A reply without bookings leaves nothing worth keeping, so its file is removed.
    EliminarRespuestaChannel(fichero);
    return 0;
  }
  // Built just when there are bookings, so an empty download does not load the lists. The caller's
  // statement serves only to name the database.
  ImportacionRoomCloud importacion(*this, sql.Database());
  for (const TRoomCloudReserva& r : reservas) importacion.Reserva(r);
  return importacion.Resultado();
}
