/*
 * Keeps a hotel's data in step with an outside channel manager. Inicializar runs first: it loads
 * the connection settings, the sales channels, the mapped room types and rates and the stay VAT,
 * and the lookups work on those lists. After a booking, block or room type changes, the nights
 * taken and freed are gathered, and AplicarCambioDisponibilidad downloads the channel's units,
 * corrects them against the local free count and sends the changed days. The day rows held by
 * TiposHabitacion are the state these steps share, so pointers and indexes into the lists last
 * only until the next load.
 */
#include "channel/channelmanager.h"

#include <algorithm>
#include <exception>

#include "channel/ota.h"
#include "foundation/ajustesservicio.h"
#include "foundation/cargarlista.h"
#include "foundation/configalmacen.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/disponibilidaddia.h"
#include "hotel/habitacion.h"
#include "hotel/procedenciareserva.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

const char* const kErrorActualizacion =
    "Se ha producido algún error en el proceso de actualización de la disponibilidad.\n"
    "Revise el log para más información y actualice manualmente la tabla";

// The channel never sees more than this many days ahead.
constexpr int kDiasMaximos = 730;

// One night of one mapped room type.
struct UnidadDia {
  TDateTime dia;
  TTipoHabitacion* tipo;
};

// An integer setting of the session: its default when the session does not
// hold it, EConvertError naming the key when it holds no number.
int EnteroSesion(const ISesionDatos& sesion, const char* clave, int defecto) {
  const std::string valor = sesion.GetAjusteSesion(clave);
  // An empty text counts as not set, while a text such as 'abc' raises below instead of quietly
  // becoming the default.
  if (valor.empty()) return defecto;
  int n = 0;
  if (!TryStrToInt(valor, n))
    throw EConvertError(std::string("El ajuste de sesión ") + clave + " no es un número: '" + valor + "'");
  return n;
}

// Reached only when there is no session. The reference is to the shared store, which stays with
// its owner.
TConfigAlmacen& ConfigGlobal() {
  TConfigAlmacen* config = GetConfigAlmacenGlobal();
  if (!config) throw Exception("Channel manager: no hay sesión ni almacén de configuración del que leer los ajustes");
  return *config;
}

}  // namespace

long LimiteChannelMs(const TIniFile* ini) {
  // The setting counts seconds, so 30 gives 30000.
  return long(LeerAjustePositivo(ini, "ChannelManager", "TimeoutChannel")) * 1000;
}

TChannelManager::TChannelManager() : IvaEstancia(std::make_unique<TIva>()) {}

// Defined here, where the element types of the lists are complete: the header only
// forward-declares them, and a unique_ptr cannot delete an incomplete type.
TChannelManager::~TChannelManager() = default;

void TChannelManager::EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept {
  // Without a service context the line is dropped.
  if (TSvcContext* ctx = GetSvcContext()) ctx->EscribirLogChannel(nivel, texto);
}

void TChannelManager::LeerParametrosConexion() {
  // The session replaces the global store as a whole: a key missing from it takes the default
  // given here, not the store's value. The default reception type 1 is below 2, so availability is
  // pushed unless the session says otherwise.
  if (DatosSesion) {
    URL = DatosSesion->GetAjusteSesion("URLChannel");
    IdHotel = EnteroSesion(*DatosSesion, "IDHotelChannel", 0);
    Usuario = DatosSesion->GetAjusteSesion("UsrChannel");
    Password = DatosSesion->GetAjusteSesion("PassChannel");
    TipoRecepcion = EnteroSesion(*DatosSesion, "TipoRecepcionChannel", 1);
    return;
  }
  TConfigAlmacen& config = ConfigGlobal();
  URL = config.GetURLChannel();
  IdHotel = config.GetIDHotelChannel();
  Usuario = config.GetUsrChannel();
  Password = config.GetPassChannel();
  TipoRecepcion = config.GetTipoRecepcionChannel();
}

int TChannelManager::Inicializar(TIBQuery& query) {
  // Only this result reaches the caller; the row counts of the loads below are dropped. The loads
  // share one query, so they must run one after another.
  const int resultado = CargarParametros(query);
  CargarOtas(query);
  CargarTiposHabitacion(query);
  CargarTarifas(query);
  const int iva = DatosSesion ? EnteroSesion(*DatosSesion, "IVAEstancia", 10) : ConfigGlobal().GetIVAEstancia();
  // The code must be set before Consultar, which reads the VAT data for it.
  IvaEstancia->SetCodigo(iva);
  IvaEstancia->Consultar(query);
  return resultado;
}

// ---- sales channels ----

int TChannelManager::LimpiarOtas() {
  const int n = int(Otas.size());
  Otas.clear();
  return n;
}

int TChannelManager::CargarOtas(TIBQuery& query) {
  // Emptied before loading, so calling it again replaces the list and does not add to it. The
  // other two loaders do the same.
  LimpiarOtas();
  // Each loaded channel gets a pointer back to this manager. It stays valid because the manager
  // cannot be copied and owns the channels.
  return CargarLista(
      query, Otas,
      {"SELECT * FROM CM_OTA O ", "LEFT OUTER JOIN PROCEDENCIA_RESERVA P ON P.PROCEDENCIA_=O.PROCEDENCIA_ ",
       "LEFT OUTER JOIN ESTADO_RESERVA E ON E.ESTADORESERVA_=O.ESTADORESERVA_ ",
       "LEFT OUTER JOIN VENDEDOR V ON V.VENDEDOR_=O.VENDEDOR_ ",
       "WHERE ACTIVA='S' AND O.PROVEEDOR_CHANNELMANAGER=:PROVEEDOR_CHANNELMANAGER", "ORDER BY ID_OTA_ ASC;"},
      {{"PROVEEDOR_CHANNELMANAGER", CodigoProveedor}},
      {.filaMala = [](int) { return false; },  // logged there; the row is left out
       .despues = [this](TOta& ota) { ota.Owner = this; }});
}

int TChannelManager::BuscarOta(const std::string& idOta) const {
  for (size_t i = 0; i < Otas.size(); ++i)
    if (Otas[i]->id_ota_ == idOta) return int(i);
  return -1;
}

int TChannelManager::BuscarOtaProcedencia(const std::vector<std::unique_ptr<TOta>>& otas,
                                          const std::string& procedencia) const {
  // Works on the list passed in, not on Otas. Each entry must hold its Procedencia object, since
  // the code is read through it directly.
  for (size_t i = 0; i < otas.size(); ++i)
    if (otas[i]->Procedencia->PROCEDENCIA_ == procedencia) return int(i);
  return -1;
}

// ---- mapped room types ----

int TChannelManager::LimpiarTiposHabitacion() {
  const int n = int(TiposHabitacion.size());
  TiposHabitacion.clear();
  return n;
}

int TChannelManager::CargarTiposHabitacion(TIBQuery& query) {
  LimpiarTiposHabitacion();
  return CargarLista(query, TiposHabitacion,
                     {"SELECT * FROM TIPOHABITACION H",
                      "WHERE ID_CHANNELMANAGER<>'' AND ID_CHANNELMANAGER<>'0' AND ID_CHANNELMANAGER IS NOT NULL",
                      "ORDER BY TIPOHABITACION_ ASC;"},
                     {},
                     {.leer = &TTipoHabitacion::CargarFila,
                      // A type read in part would map the channel's rooms wrongly.
                      .filaMala = [](int fila) -> bool {
                        // The row index starts at 0, so the message adds 1: index 0 is reported as
                        // row 1. Raising stops Inicializar, unlike an unreadable sales channel,
                        // which is merely left out.
                        throw Exception("Channel manager: no se ha podido leer el tipo de habitación de la fila " +
                                        std::to_string(fila + 1));
                      }});
}

int TChannelManager::BuscarTipoHabitacionChannel(const std::string& idChannel) const {
  // When two local types carry the same channel id, the first in code order wins, as the list is
  // loaded sorted by code. Both then resolve to that entry and share its day rows.
  for (size_t i = 0; i < TiposHabitacion.size(); ++i)
    if (TiposHabitacion[i]->ID_CHANNELMANAGER == idChannel) return int(i);
  return -1;
}

int TChannelManager::BuscarTipoHabitacion(const std::string& codigo) const {
  for (size_t i = 0; i < TiposHabitacion.size(); ++i)
    if (TiposHabitacion[i]->TIPOHABITACION_ == codigo) return int(i);
  return -1;
}

// ---- mapped rates ----

int TChannelManager::LimpiarTarifas() {
  const int n = int(Tarifas.size());
  Tarifas.clear();
  return n;
}

int TChannelManager::CargarTarifas(TIBQuery& query) {
  LimpiarTarifas();
  return CargarLista(query, Tarifas,
                     {"SELECT * FROM TARIFA_HOTEL T LEFT OUTER JOIN REGIMEN R ON R.REGIMEN_=T.REGIMEN_CHANNEL",
                      "WHERE ID_CHANNELMANAGER<>'' AND ID_CHANNELMANAGER<>'0' AND ID_CHANNELMANAGER IS NOT NULL ",
                      "ORDER BY TARIFAHOTEL_ ASC;"});
}

int TChannelManager::BuscarTarifaChannel(const std::string& idChannel) const {
  for (size_t i = 0; i < Tarifas.size(); ++i)
    if (Tarifas[i]->ID_CHANNELMANAGER == idChannel) return int(i);
  return -1;
}

// ---- local copy of the channel's availability ----

int TChannelManager::EliminarDisponibilidad(TIBSQL& sql, const TTipoHabitacion* tipo) {
  if (!tipo) return ExecSQL(sql, {"DELETE FROM TIPOHAB_DISPONIBILIDAD WHERE UDSVENTA_CHANNEL>0 "});
  return ExecSQL(
      sql, {"DELETE FROM TIPOHAB_DISPONIBILIDAD WHERE UDSVENTA_CHANNEL>0 ", "AND TIPOHABITACION_=:TIPOHABITACION_"},
      {{"TIPOHABITACION_", tipo->TIPOHABITACION_}});
}

int TChannelManager::GuardarDisponibilidad(TIBSQL& sql, const TTipoHabitacion* tipo) {
  // Writes the day rows of one type. Rows of 0 units or fewer are passed over, matching the filter
  // of EliminarDisponibilidad, which leaves the stored rows of 0 units in place.
  auto guardar = [&sql](TTipoHabitacion& t) {
    int filas = 0;
    for (auto& dia : t.Disponibilidad) {
      if (dia->UDSVENTA_CHANNEL <= 0) continue;
      // The row needs its room type before Insertar, as the stored row is keyed to a type code as
      // well as a day.
      dia->TipoHabitacion = &t;
      filas += dia->Insertar(sql);
    }
    return filas;
  };
  if (tipo) {
    // The caller's object may be a separate copy of the room type without day rows. The downloaded
    // rows hang on the list's own entry, so that one is looked up by channel id.
    const int i = BuscarTipoHabitacionChannel(tipo->ID_CHANNELMANAGER);
    if (i < 0)
      throw EListError("Channel manager: el tipo de habitación " + tipo->TIPOHABITACION_ + " (id '" +
                       tipo->ID_CHANNELMANAGER + "') no está entre los tipos del channel");
    return guardar(*TiposHabitacion[i]);
  }
  int filas = 0;
  for (auto& t : TiposHabitacion) filas += guardar(*t);
  return filas;
}

int TChannelManager::GuardarDisponibilidadDescargada(TIBQuery& query, const TTipoHabitacion* tipo) {
  // A transaction of our own: the caller's booking change stays the caller's
  // to commit or roll back, whatever happens to this copy.
  TIBTransaction tr(query.Database());
  // The parameters are set before the transaction starts, so that it starts with them.
  SetServiceWriteParams(tr);
  tr.StartTransaction();
  TIBSQL sql(query.Database(), tr);
  // The old rows go first, otherwise the new ones would be inserted beside them or deleted again.
  // Both steps share one transaction, so other readers never see the copy half replaced.
  EliminarDisponibilidad(sql, tipo);
  const int filas = GuardarDisponibilidad(sql, tipo);
  sql.Close();
  tr.Commit();  // on any error above, the transaction's destructor rolls back
  return filas;
}

// ---- availability after a booking change ----

namespace {

// The nights a change takes and frees and the window [desde, hasta] they lie in.
struct NochesCambio {
  TDateTime desde = 0;
  TDateTime hasta = 0;
  std::vector<UnidadDia> ocupadas;
  std::vector<UnidadDia> liberadas;
};

// The room type of the channel's list that `tipo` maps to; null when none.
TTipoHabitacion* TipoMapeado(TChannelManager& cm, const TTipoHabitacion* tipo) {
  if (!tipo) return nullptr;
  // The caller's type may belong to a booking or block, so it is matched by channel id and swapped
  // for the list's entry, the one that holds the day rows.
  const int i = cm.BuscarTipoHabitacionChannel(tipo->ID_CHANNELMANAGER);
  return i < 0 ? nullptr : cm.TiposHabitacion[i].get();
}

// The nights [entrada, salida) of a mapped type from today on.
void AnadirNoches(TChannelManager& cm, const TTipoHabitacion* tipoOrigen, TDateTime entrada, TDateTime salida,
                  std::vector<UnidadDia>& destino) {
  TTipoHabitacion* tipo = TipoMapeado(cm, tipoOrigen);
  if (!tipo) return;
  const TDateTime hoy = Date();
  // The time of day is cut from the arrival so that each night is a whole number and can be
  // compared exactly. A stay from the 10th to the 12th gives the nights of the 10th and 11th; the
  // departure day is not one.
  for (TDateTime n = entrada.DatePart(); n.Val < salida.Val; n = n.Val + 1)
    if (n.Val >= hoy.Val) destino.push_back({n, tipo});
}

// A booking's nights are those of its lines; a block's those of its room.
void AnadirNoches(TChannelManager& cm, const TReservaHotel& r, std::vector<UnidadDia>& destino) {
  for (const auto& linea : r.Detalles)
    AnadirNoches(cm, linea->TipoHabitacion.get(), linea->FECHAIN_DETALLE, linea->FECHAOUT_DETALLE, destino);
}
void AnadirNoches(TChannelManager& cm, const TBloqueoHabitacion& b, std::vector<UnidadDia>& destino) {
  AnadirNoches(cm, b.Habitacion->TipoHabitacion.get(), b.FECHA_INI, b.FECHA_FIN, destino);
}
// These overloads give bookings and blocks the same shape, so that the NochesDe template can serve
// both.
TDateTime Entrada(const TReservaHotel& r) { return r.FECHAIN; }
TDateTime Salida(const TReservaHotel& r) { return r.FECHAOUT; }
TDateTime Entrada(const TBloqueoHabitacion& b) { return b.FECHA_INI; }
TDateTime Salida(const TBloqueoHabitacion& b) { return b.FECHA_FIN; }

// The nights of `actual` taken (freed when `liberar`) and those of
// `anterior`, as it was, freed; the window spans both.
template <class T>
void NochesDe(TChannelManager& cm, const T& actual, const T* anterior, bool liberar, NochesCambio& c) {
  c.desde = Entrada(actual).DatePart();
  c.hasta = Salida(actual).DatePart();
  AnadirNoches(cm, actual, liberar ? c.liberadas : c.ocupadas);
  if (!anterior) return;
  // The window must cover the old dates too, as the freed nights need the channel's units as well.
  // A stay moved from 10-12 to 15-18 gives the window 10 to 18.
  c.desde = std::min(c.desde.Val, Entrada(*anterior).DatePart().Val);
  c.hasta = std::max(c.hasta.Val, Salida(*anterior).DatePart().Val);
  AnadirNoches(cm, *anterior, c.liberadas);
}

}  // namespace

// Adds nothing to its base. The header can declare this private type without showing the nights,
// while the free functions above fill it through NochesCambio.
struct TChannelManager::CambioDisponibilidad : NochesCambio {};

void TChannelManager::ActualizarDisponibilidadReserva(TIBQuery& query, const TReservaHotel& reserva,
                                                      const TReservaHotel* anterior, bool liberar) {
  if (TipoRecepcion >= 2) return;
  CambioDisponibilidad cambio;
  NochesDe(*this, reserva, anterior, liberar, cambio);
  AplicarCambioDisponibilidad(query, cambio);
}

void TChannelManager::ActualizarDisponibilidadBloqueo(TIBQuery& query, const TBloqueoHabitacion& bloqueo,
                                                      const TBloqueoHabitacion* anterior, bool liberar) {
  if (TipoRecepcion >= 2) return;
  CambioDisponibilidad cambio;
  NochesDe(*this, bloqueo, anterior, liberar, cambio);
  AplicarCambioDisponibilidad(query, cambio);
}

void TChannelManager::ActualizarDisponibilidadTipo(TIBQuery& query, const TTipoHabitacion& tipo,
                                                   const TTipoHabitacion* liberado) {
  if (TipoRecepcion >= 2) return;
  CambioDisponibilidad cambio;
  const TDateTime hoy = Date();
  cambio.desde = hoy;
  // Runs to 31 December of next year: from 10 March 2025 that is 31 December 2026. Even from 1
  // January the span is at most 730 days, so the limit kDiasMaximos never shortens it.
  cambio.hasta = EncodeDate(DecodeDate(hoy).year + 1, 12, 31);
  // Adds every day of the window, the last one included, for the mapped entry of a type. An
  // unmapped type adds nothing.
  auto todos = [&](const TTipoHabitacion* origen, std::vector<UnidadDia>& destino) {
    if (TTipoHabitacion* mapeado = TipoMapeado(*this, origen))
      for (TDateTime d = cambio.desde; d.Val <= cambio.hasta.Val; d = d.Val + 1) destino.push_back({d, mapeado});
  };
  todos(&tipo, cambio.ocupadas);
  if (liberado) todos(liberado, cambio.liberadas);
  AplicarCambioDisponibilidad(query, cambio);
}

void TChannelManager::AplicarCambioDisponibilidad(TIBQuery& query, CambioDisponibilidad& cambio) {
  std::vector<UnidadDia>& ocupadas = cambio.ocupadas;
  std::vector<UnidadDia>& liberadas = cambio.liberadas;
  TDateTime& desde = cambio.desde;
  TDateTime& hasta = cambio.hasta;
  const TDateTime hoy = Date();
  // Leaves before any request to the channel when every night is past or belongs to an unmapped
  // type.
  if (ocupadas.empty() && liberadas.empty()) return;

  try {
    // A stay already under way may have begun before today; only the days from today on are asked
    // for.
    if (desde.Val < hoy.Val) desde = hoy;
    if (hasta.Val < hoy.Val) hasta = hoy;
    if (hasta.Val > hoy.Val + kDiasMaximos) hasta = hoy.Val + kDiasMaximos;

    // This must come before the loops below, which compare with the channel's current units. It
    // refills the day rows but has to keep the room type objects, because the gathered nights
    // point to them.
    if (DescargarDisponibilidad(query, desde, hasta, nullptr) < 0) throw Exception(kErrorActualizacion);

    // Hands the session to the room type before its free count is asked for.
    auto preparar = [this](TTipoHabitacion& tipo) {
      if (DatosSesion) tipo.DatosSesion = DatosSesion;
    };
    for (const UnidadDia& u : ocupadas) {
      // Each taken night cancels at most one freed night of the same type. A stay moved from 10-12
      // to 11-13 frees 10 and 11 and takes 11 and 12: night 11 drops out, 12 stays taken and 10
      // stays freed.
      auto igual = std::find_if(liberadas.begin(), liberadas.end(), [&u](const UnidadDia& l) {
        return l.dia.Val == u.dia.Val && l.tipo->TIPOHABITACION_ == u.tipo->TIPOHABITACION_;
      });
      if (igual != liberadas.end()) {  // released and taken again: no change
        liberadas.erase(igual);
        continue;
      }
      preparar(*u.tipo);
      const int i = u.tipo->BuscarDisponibilidadDia(u.dia);
      if (i < 0) continue;  // the channel does not sell the day
      TDisponibilidadDia& fila = *u.tipo->Disponibilidad[i];
      const int libres = u.tipo->CalcularDisponibilidadDia(query, u.dia);
      // The units are only ever lowered here. With 3 rooms free, 5 units on the channel become 3,
      // while 2 stay 2, so a smaller quota is respected. A night listed twice is harmless, as the
      // second pass finds the units already at the count.
      if (libres < fila.UDSVENTA_CHANNEL) {
        fila.UDSVENTA_CHANNEL = libres;
        fila.MarcarModificado();
      }
    }

    // Governs the freed nights alone; taken nights are lowered whatever the setting, since leaving
    // them would let the channel sell rooms that are gone.
    const bool devolver = !DatosSesion || DatosSesion->GetAjusteSesionBool("EnviarDisponibilidadChannel");
    if (devolver) {
      for (const UnidadDia& u : liberadas) {
        preparar(*u.tipo);
        const int i = u.tipo->BuscarDisponibilidadDia(u.dia);
        const int libres = u.tipo->CalcularDisponibilidadDia(query, u.dia);
        if (i < 0) {
          if (libres > 0) {
            auto fila = std::make_unique<TDisponibilidadDia>();
            fila->DIA = u.dia;
            fila->UDSVENTA_CHANNEL = 1;
            fila->MarcarPorInsertar();
            fila->TipoHabitacion = u.tipo;
            u.tipo->Disponibilidad.push_back(std::move(fila));
          }
          continue;
        }
        TDisponibilidadDia& fila = *u.tipo->Disponibilidad[i];
        // Gives back one unit per freed night, up to the free count. With 5 rooms free, 2 units
        // become 3, and 4 if the night is freed twice. With 3 free, 4 units drop to 3, and equal
        // figures are left alone.
        if (fila.UDSVENTA_CHANNEL < libres) {
          fila.UDSVENTA_CHANNEL += 1;
          fila.MarcarModificado();
        } else if (fila.UDSVENTA_CHANNEL > libres) {
          fila.UDSVENTA_CHANNEL = libres;
          fila.MarcarModificado();
        }
      }
    }

    // Gathers the changed rows of all types into one upload. They are copied because the upload
    // takes a vector of owning pointers, while the originals must stay with their room types.
    std::vector<std::unique_ptr<TDisponibilidadDia>> envio;
    for (auto& tipo : TiposHabitacion)
      for (auto& fila : tipo->Disponibilidad)
        if (fila->GetModificado()) {
          auto copia = std::make_unique<TDisponibilidadDia>();
          copia->Copiar(*fila);
          // Set explicitly because the provider sends the room type with each day.
          copia->TipoHabitacion = tipo.get();
          envio.push_back(std::move(copia));
        }
    // With nothing changed no upload is made. Any result other than 0 is a failure.
    if (!envio.empty() && ActualizarDisponibilidad(envio) != 0) throw Exception(kErrorActualizacion);
  } catch (const std::exception& e) {
    // Puts the general text before the cause, so that the user is told to update by hand whichever
    // step failed.
    throw Exception(std::string(kErrorActualizacion) + ":" + e.what());
  }
}

// ---- bookings ----

std::unique_ptr<TReservaHotel> TChannelManager::BuscarReservaChannel(TIBQuery& query,
                                                                     const std::string& idReservaChannel) {
  // Bookings made here carry an empty channel id: it names none of them.
  if (idReservaChannel.empty()) return nullptr;
  // The iif puts live bookings (0) before cancelled ones (1), and only the first row is used. If
  // one id has a cancelled booking and a later live one, the live one is returned.
  OpenSQL(query,
          {"select * from reserva_hotel where id_reserva_channel=:id_reserva_channel ",
           "order by iif(anulada='S', 1, 0), serie_, reservahotel_"},
          {{"id_reserva_channel", idReservaChannel}});
  if (query.Eof()) {
    query.Close();
    return nullptr;
  }
  auto reserva = std::make_unique<TReservaHotel>();
  // Raises instead of returning null, which would tell the caller that the booking does not exist.
  if (!reserva->CargarDeDataSet(query)) {
    query.Close();
    throw Exception("Channel manager: no se ha podido leer la reserva con ID de channel " + idReservaChannel);
  }
  // Comes after the header has been read, because it reuses the same query and the header row is
  // lost.
  reserva->CargarDetalles(query);
  return reserva;
}

int TChannelManager::GuardarLogChannel(TIBSQL& sql, TReservaHotel& reserva) {
  int filas = 0;
  const std::string anulada = reserva.ANULADA ? "S" : "N";
  // Each line must hold its room type and room objects, as their codes are read directly. A
  // booking without a series is logged with series 0.
  for (auto& linea : reserva.Detalles) {
    SetSQL(sql, {"INSERT INTO LOG_CHANNEL (FECHA, ID_RESERVA_CHANNEL, SERIERESERVA_, NUMERORESERVA_, LOCALIZADOR_, "
                 "FECHA_IN, FECHA_OUT, TIPO_HAB, HABITACION_, ANULADA, OTA_, ID_RESERVA_OTA, id_res_channel_mod) ",
                 "VALUES (:FECHA, :ID_RESERVA_CHANNEL, :SERIERESERVA_, :NUMERORESERVA_, :LOCALIZADOR_, :FECHA_IN, "
                 ":FECHA_OUT, :TIPO_HAB, :HABITACION_, :ANULADA, :OTA_, :ID_RESERVA_OTA, :id_res_channel_mod)"});
    BindParams(sql, {{"FECHA", SqlTimeStamp{Now()}},
                     {"ID_RESERVA_CHANNEL", reserva.ID_RESERVA_CHANNEL},
                     {"SERIERESERVA_", reserva.GetSerie() ? reserva.GetSerie()->GetSerie() : 0},
                     {"NUMERORESERVA_", reserva.GetNumero()},
                     {"LOCALIZADOR_", reserva.LOCALIZADOR_},
                     {"FECHA_IN", SqlDate{linea->FECHAIN_DETALLE}},
                     {"FECHA_OUT", SqlDate{linea->FECHAOUT_DETALLE}},
                     {"TIPO_HAB", linea->TipoHabitacion->TIPOHABITACION_},
                     {"HABITACION_", linea->Habitacion->HABITACION_},
                     {"ANULADA", anulada},
                     {"OTA_", reserva.OTA_},
                     {"ID_RESERVA_OTA", reserva.ID_RESERVA_OTA}});
    // Bound apart from the rest because it is either a text or NULL. A booking with an origin
    // booking logs that one's channel id.
    if (reserva.ReservaOrigen) BindParams(sql, {{"id_res_channel_mod", reserva.ReservaOrigen->ID_RESERVA_CHANNEL}});
    else BindParams(sql, {{"id_res_channel_mod", SqlNull}});
    filas = ExecSQL(sql);
  }
  return filas;
}
