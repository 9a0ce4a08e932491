// The payment gateway's methods by booking locator (RESERVA_CORVANA, kind
// letter "R"; provisional bookings are not the gateway's). The older tables
// are reached through the session's connection; only the deposit has a
// business-object form, on the call's own connection. Remarks and deletion
// fail on the business-object schema (0, and a line naming the generation).
#include "api/payment_pasarela.h"

#include <mutex>
#include <string>

#include "api/frame.h"
#include "api/generation.h"
#include "api/payment_frame.h"
#include "api/puerta.h"
#include "foundation/configalmacen.h"
#include "foundation/svccontext.h"
#include "hotel/reservahotel.h"
#include "hotel/v4/formapagov4.h"
#include "hotel/v4/reservav4.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/rest/server.h"
#include "platform/servicelog.h"

namespace payment {

namespace {

// A locator method's statement changed `filas` bookings; anything but one
// means the locator names no booking (or several), and the call fails.
void ExigirUnaReserva(int filas, const std::string& localizador) {
  if (filas != 1) throw Exception("No se encuentra la reserva con localizador " + localizador + " en Corv@na.");
}

// Deposits of the older schema run one at a time in this process: the first
// one creates the web payment method, and two doing so at once would take the
// same code. Another program may still take it: that deposit is tried once
// more, after the other has had time to commit.
std::mutex& DepositosV4() {
  static std::mutex mu;
  return mu;
}

std::string ConPuntos(std::string texto) { return StringReplace(texto, ",", ".", true); }

std::string LineaDeposito(double importe, const std::string& reserva) {
  return ConPuntos("Añadido depósito de " + FloatToStr(importe) + " € a la reserva Nº " + reserva);
}

// The locator against LOCALIZADOR_ (the older tables' length, the shorter),
// and the method's other texts, at the door.
void ComprobarTextosLocalizador(const std::string& localizador, std::initializer_list<api::CampoTexto> textos = {}) {
  api::ComprobarTextos({{"Localizador", localizador, 20}});
  api::ComprobarTextos(textos);
}

// A locator method of the older tables: in the frame on the session's
// connection, the booking the locator names gets `cambio` (which answers the
// rows it changed and the information line), then the commit and the line.
// `textos` are checked with the locator before anything is read.
template <class Cambio>
int PorLocalizador(api::CallContext& llamada, const api::Marco& marco, const std::string& localizador,
                   std::initializer_list<api::CampoTexto> textos, Cambio&& cambio) {
  return api::Enmarcar(
      llamada, marco, 0,
      [&](api::Trabajo& t) {
        ComprobarTextosLocalizador(localizador, textos);
        const Localizador l = LeerLocalizador(localizador);
        TIBSQL sql(t.BD(), t.Transaccion());
        std::string info;
        ExigirUnaReserva(cambio(t, sql, TReservaV4::PorLocalizador(l.letra, l.numero), l, info), localizador);
        t.Confirmar();
        t.Svc().EscribirLog(kLogInfo, info);
        return l.reserva;
      },
      api::Detalle(localizador, NumeroDeLocalizador(localizador)));
}

constexpr const char* kErrorDeposito = "Error al guardar el depósito de la reserva ";

// Business-object schema: the booking found by the locator's tail takes one
// more deposit, which its update stores as an advance receivable; in the
// frame of `metodo`.
int DepositoReservaHotel(api::CallContext& llamada, const char* metodo, const std::string& localizador,
                         double importe) {
  const api::Marco marco = api::MarcoValor(metodo, kErrorDeposito, api::Acceso::Pasarela, api::Conexion::Llamada);
  return api::Enmarcar(
      llamada, marco, 0,
      [&](api::Trabajo& t) {
        ComprobarTextosLocalizador(localizador);
        api::ComprobarImporteConSigno("Importe", importe);
        const Localizador l = LeerLocalizador(localizador);
        TIBQuery& q = t.Propia().QueryGeneral;
        TReservaHotel reserva;
        if (!reserva.CargarPorColaLocalizador(q, l.letra, l.cola, localizador.size() != 8) || reserva.Cargar(q) == 0)
          ExigirUnaReserva(0, localizador);
        TConfigAlmacen* config = t.Svc().GetConfigAlmacen();
        reserva.AnadirDeposito(importe, config ? config->GetConceptoCobro() : 0, Now());
        ExigirUnaReserva(reserva.Actualizar(t.Propia().SQL), localizador);
        t.Confirmar();
        t.Svc().EscribirLog(kLogInfo, LineaDeposito(importe, std::to_string(reserva.GetNumero())));
        return l.reserva;
      },
      api::Detalle(localizador, NumeroDeLocalizador(localizador)));
}

}  // namespace

int GetPrimerCodigoLibreFormaPago(api::CallContext& llamada) {
  static constexpr api::Marco kMarco = api::MarcoValor(
      __func__, "Error buscando el primer código libre de forma de pago", api::Acceso::Pasarela, api::Conexion::Sesion);
  return api::Enmarcar(llamada, kMarco, 0, [](api::Trabajo& t) {
    TIBQuery q(t.BD(), t.Transaccion());
    const int32_t codigo = PrimerCodigoLibreFormaPagoV4(q);
    t.Confirmar();
    return codigo;
  });
}

int AnadirDepositoReservaWeb(api::CallContext& llamada, const std::string& Localizador, double Importe,
                             const std::string& Observaciones, bool AnadirObs) {
  if (booking::CurrentGeneration(llamada.Svc()) != booking::SchemaGeneration::Older)
    return DepositoReservaHotel(llamada, __func__, Localizador, Importe);
  static constexpr api::Marco kMarco =
      api::MarcoValor(__func__, kErrorDeposito, api::Acceso::Pasarela, api::Conexion::Sesion, 2);
  std::lock_guard lock(DepositosV4());
  // Appended to OBSERVACIONES after a line break, when they are added at all.
  const std::string_view obs = AnadirObs ? std::string_view(Observaciones) : std::string_view();
  return PorLocalizador(
      llamada, kMarco, Localizador, {{"Observaciones", obs, 1998, true}},
      [&](api::Trabajo& t, TIBSQL& sql, const TReservaV4& reserva, const payment::Localizador& l, std::string& info) {
        api::ComprobarImporteConSigno("Importe", Importe);
        TIBQuery q(t.BD(), t.Transaccion());
        const FormaPagoV4 forma = FormaPagoWebV4(q, sql);
        info = LineaDeposito(Importe, l.numero);
        return reserva.AnadirDeposito(sql, forma.codigo, forma.cuenta, Importe, Now(),
                                      AnadirObs ? &Observaciones : nullptr);
      });
}

int AnadirObservacionesReservaWeb(api::CallContext& llamada, const std::string& Localizador,
                                  const std::string& Observaciones) {
  static constexpr api::Marco kMarco = api::SoloGeneracionAnterior(api::MarcoValor(
      __func__, "Error al guardar las observaciones de la reserva ", api::Acceso::Pasarela, api::Conexion::Sesion));
  // Appended to OBSERVACIONES after a line break.
  return PorLocalizador(
      llamada, kMarco, Localizador, {{"Observaciones", Observaciones, 1998, true}},
      [&](api::Trabajo&, TIBSQL& sql, const TReservaV4& reserva, const payment::Localizador& l, std::string& info) {
        info = "Añadidas observaciones a la reserva Nº " + l.numero + " correctamente.";
        return reserva.AnadirObservaciones(sql, Observaciones);
      });
}

int EliminarReservaWeb(api::CallContext& llamada, const std::string& Localizador) {
  static constexpr api::Marco kMarco = api::SoloGeneracionAnterior(
      api::MarcoValor(__func__, "Error al eliminar la reserva web ", api::Acceso::Pasarela, api::Conexion::Sesion));
  return PorLocalizador(
      llamada, kMarco, Localizador, {},
      [&](api::Trabajo&, TIBSQL& sql, const TReservaV4& reserva, const payment::Localizador& l, std::string& info) {
        info = "Eliminada la reserva " + l.numero + " correctamente.";
        return reserva.Eliminar(sql);
      });
}

int AnularReservaWeb(api::CallContext& llamada, const std::string& Localizador, const std::string& motivo) {
  static constexpr api::Marco kMarco =
      api::MarcoValor(__func__, "Error al anular la reserva web ", api::Acceso::Pasarela, api::Conexion::Sesion);
  const bool older = booking::CurrentGeneration(llamada.Svc()) == booking::SchemaGeneration::Older;
  return PorLocalizador(
      llamada, kMarco, Localizador, {{"motivo", motivo, 2000, true}},
      [&](api::Trabajo&, TIBSQL& sql, const TReservaV4& reserva, const payment::Localizador& l, std::string& info) {
        // The business-object schema keeps no web booking this method could cancel.
        if (!older) throw Exception("la anulación por localizador no está disponible en esta base de datos");
        info = "Reserva " + l.numero + " anulada correctamente";
        return reserva.AnularConMotivo(sql, Now(), motivo);
      });
}

void RegisterPaymentPasarela(api::ClaseServidor& cls) {
  cls.Method(API_METODO(GetPrimerCodigoLibreFormaPago))
      .Method(API_METODO(AnadirDepositoReservaWeb))
      .Method(API_METODO(AnadirObservacionesReservaWeb))
      .Method(API_METODO(EliminarReservaWeb))
      .Method(API_METODO(AnularReservaWeb));
}

}  // namespace payment
