// The payment gateway's methods by booking locator: the first free payment
// method code, a deposit, remarks, the deletion and the cancellation of a web
// booking with rooms (RESERVA_CORVANA, kind letter "R"; provisional bookings
// are not the gateway's). The older tables are reached through the session's
// connection, in a transaction of their own per call; only the deposit has a
// business-object form, on the call's own connection.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "api/booking_frame.h"
#include "api/corvanasvc.h"
#include "api/payment_frame.h"
#include "erp/receivables/vtoanticipo.h"
#include "foundation/configalmacen.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/reservahotel.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/servicelog.h"

namespace {

// The stored booking of the locator, in the older tables: its kind letter and
// its locator from character 10 on.
const char* const kCondicionLocalizador =
    "WHERE SUBSTRING(LOCALIZADOR_ from 1 for 1)=:LOCALIZADOR and SUBSTRING(LOCALIZADOR_ from 10 for 16)=:LOCALIZADOR2";

const char* const kPagoWeb = "PAGO WEB";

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

// The first code from 1 that no payment method carries (codes below 1, which
// the suite never gives, are not read, so they cannot shift the walk).
int32_t PrimerCodigoLibre(TIBCustomSQL& on) {
  return FirstFreeNumber(on, {"SELECT FORMAPAGO_ FROM FORMAPAGO WHERE FORMAPAGO_ >= 1 ORDER BY FORMAPAGO_ ASC;"}, {},
                         2147483647);
}

}  // namespace

// The frame of the locator methods: the access check, the locator, the
// session's connection with a transaction begun here, the statements of
// `cuerpo` (which answers the information line), the commit and the line; any
// failure writes `errorLine` + the booking characters + ": " + the message,
// rolls back what was begun and answers 0. `intentos` above 1 repeats the
// whole transaction after a key or lock conflict.
template <class Cuerpo>
static int EnTransaccionSesion(TCorvanaSvc& svc, TSvcContext& contexto, const char* metodo,
                               const std::string& localizador, const std::string& errorLine, int intentos,
                               Cuerpo&& cuerpo) {
  if (!payment::AccesoPermitido(contexto, metodo, localizador)) return 0;
  TIBTransaction* tr = nullptr;
  try {
    const payment::Localizador l = payment::LeerLocalizador(localizador);
    TConexionCorvanaBD& con = svc.ConexionSesion();
    tr = &con.Transaction();
    for (int intento = 1;; ++intento) {
      try {
        if (!tr->InTransaction()) tr->StartTransaction();
        const std::string info = cuerpo(con, l);
        tr->Commit();
        contexto.EscribirLog(kLogInfo, info);
        return l.reserva;
      } catch (const EIBError& e) {
        if (!e.IsKeyOrLockConflict() || intento >= intentos) throw;
        tr->Rollback();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    }
  } catch (const std::exception& e) {
    contexto.EscribirLog(kLogError, errorLine + payment::NumeroDeLocalizador(localizador) + ": " + e.what());
    if (tr && tr->InTransaction()) {
      try {
        tr->Rollback();
      } catch (const std::exception& r) {
        // The connection goes back to the pool after the call, which rolls back again.
        contexto.EscribirLog(kLogError, std::string("Error deshaciendo la transacción: ") + r.what());
      }
    }
    return 0;
  }
}

int TCorvanaSvc::GetPrimerCodigoLibreFormaPago() {
  if (!payment::AccesoPermitido(contexto_, "GetPrimerCodigoLibreFormaPago", "")) return 0;
  TConexionCorvanaBD& con = ConexionSesion();
  TIBQuery q(con.Database(), con.Transaction());
  const int32_t codigo = PrimerCodigoLibre(q);
  con.Transaction().Commit();
  return codigo;
}

int TCorvanaSvc::AnadirDepositoReservaWeb(const std::string& Localizador, double Importe,
                                          const std::string& Observaciones, bool AnadirObs) {
  const std::string errorLine = "Error al guardar el depósito de la reserva ";
  if (booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older) {
    std::lock_guard lock(DepositosV4());
    return EnTransaccionSesion(
        *this, contexto_, "AnadirDepositoReservaWeb", Localizador, errorLine, 2,
        [&](TConexionCorvanaBD& con, const payment::Localizador& l) {
          TIBQuery q(con.Database(), con.Transaction());
          TIBSQL sql(con.Database(), con.Transaction());
          OpenSQL(q, {"SELECT * FROM FORMAPAGO WHERE FORMAPAGO = :FORMAPAGO"}, {{"FORMAPAGO", kPagoWeb}});
          int32_t codigo = 0;
          std::string cuenta;
          if (q.Eof()) {
            q.Close();
            codigo = PrimerCodigoLibre(q);
            ExecSQL(sql,
                    {"INSERT INTO FORMAPAGO (FORMAPAGO_,FORMAPAGO,NUMEROVTOS,DIA1) VALUES "
                     "(:FORMAPAGO_,:FORMAPAGO,:NUMEROVTOS,:DIA1)"},
                    {{"FORMAPAGO_", codigo}, {"FORMAPAGO", kPagoWeb}, {"NUMEROVTOS", int32_t(1)}, {"DIA1", int32_t(1)}});
          } else {
            codigo = q.FieldByName("FORMAPAGO_").AsInteger();
            cuenta = q.FieldByName("CC").AsString();
            q.Close();
          }
          ExecSQL(sql,
                  {"INSERT INTO DEPOSITO (FECHA,FORMAPAGO_,IMPORTE,CTACON,RESERVA_) ",
                   "VALUES (:FECHA,:FORMAPAGO_,:IMPORTE,:CTACON,:RESERVA_) "},
                  {{"FECHA", SqlTimeStamp{Now()}},
                   {"FORMAPAGO_", codigo},
                   {"IMPORTE", Importe},
                   {"CTACON", cuenta},
                   {"RESERVA_", l.reserva}});
          const std::string obs = "\r\n" + Observaciones;
          const int filas =
              AnadirObs
                  ? ExecSQL(sql,
                            {"UPDATE RESERVA_CORVANA SET OBSERVACIONES = iif(OBSERVACIONES is null,'',OBSERVACIONES) "
                             "|| :OBSERVACIONES",
                             ",DEPOSITO = DEPOSITO + :DEPOSITO", kCondicionLocalizador},
                            {{"OBSERVACIONES", obs}, {"DEPOSITO", Importe}, {"LOCALIZADOR", l.letra},
                             {"LOCALIZADOR2", l.numero}})
                  : ExecSQL(sql, {"UPDATE RESERVA_CORVANA SET DEPOSITO = DEPOSITO + :DEPOSITO", kCondicionLocalizador},
                            {{"DEPOSITO", Importe}, {"LOCALIZADOR", l.letra}, {"LOCALIZADOR2", l.numero}});
          ExigirUnaReserva(filas, Localizador);
          return ConPuntos("Añadido depósito de " + FloatToStr(Importe) + " € a la reserva Nº " + l.numero);
        });
  }

  // Business-object schema: the booking found by the locator's tail takes one
  // more deposit, which its update stores as an advance receivable.
  if (!payment::AccesoPermitido(contexto_, "AnadirDepositoReservaWeb", Localizador)) return 0;
  std::unique_ptr<TConexionLlamada> con;
  try {
    const payment::Localizador l = payment::LeerLocalizador(Localizador);
    con = AbrirConexion();
    TIBQuery& q = con->QueryGeneral;
    // The last 7 (or 11) characters of the stored locator; a stored locator
    // shorter than that is compared whole, and so never matches.
    const char* const cola =
        Localizador.size() == 8
            ? "WHERE SUBSTRING(LOCALIZADOR_ from 1 for 1)=:LOCALIZADOR and SUBSTRING(LOCALIZADOR_ from "
              "maxvalue(char_length(localizador_)-6, 1) for char_length(localizador_))=:LOCALIZADOR2"
            : "WHERE SUBSTRING(LOCALIZADOR_ from 1 for 1)=:LOCALIZADOR and SUBSTRING(LOCALIZADOR_ from "
              "maxvalue(char_length(localizador_)-10, 1) for char_length(localizador_))=:LOCALIZADOR2";
    OpenSQL(q, {"SELECT TIPO_, SERIE_, RESERVAHOTEL_ FROM RESERVA_HOTEL", cola},
            {{"LOCALIZADOR", l.letra}, {"LOCALIZADOR2", l.cola}});
    if (q.Eof()) throw Exception("No se encuentra la reserva con localizador " + Localizador + " en Corv@na.");
    const int32_t tipo = q.FieldByName("TIPO_").AsInteger();
    const int32_t serie = q.FieldByName("SERIE_").AsInteger();
    const int32_t numero = q.FieldByName("RESERVAHOTEL_").AsInteger();
    q.Close();

    auto reserva = std::make_unique<TReservaHotel>();
    reserva->SetTipo(tipo);
    reserva->GetSerie()->SetSerie(serie);
    reserva->SetNumero(numero);
    if (reserva->Cargar(q) == 0)
      throw Exception("No se encuentra la reserva con localizador " + Localizador + " en Corv@na.");

    TConfigAlmacen* config = contexto_.GetConfigAlmacen();
    const int concepto = config ? config->GetConceptoCobro() : 0;
    if (concepto == 0) throw Exception("No se ha configurado concepto de cobro por defecto en configuración.");
    auto deposito = std::make_unique<TVtoAnticipoCobro>();
    deposito->Reserva = reserva.get();
    deposito->Fecha = Now();
    deposito->Importe = Importe;
    deposito->ConceptoCartera = concepto;
    reserva->Depositos.push_back(std::move(deposito));
    // The booking's deposit total is every deposit it holds, this one included.
    double total = 0;
    for (const auto& d : reserva->Depositos) total += d->Importe;
    reserva->SetTotalDeposito(total);
    ExigirUnaReserva(reserva->Actualizar(con->SQL), Localizador);
    con->Transaccion().Commit();
    contexto_.EscribirLog(kLogInfo, ConPuntos("Añadido depósito de " + FloatToStr(Importe) +
                                              " € a la reserva Nº " + std::to_string(numero)));
    return l.reserva;
  } catch (const std::exception& e) {
    contexto_.EscribirLog(kLogError, errorLine + payment::NumeroDeLocalizador(Localizador) + ": " + e.what());
    return 0;  // the call's connection rolls back when it goes
  }
}

int TCorvanaSvc::AnadirObservacionesReservaWeb(const std::string& Localizador, const std::string& Observaciones) {
  return EnTransaccionSesion(
      *this, contexto_, "AnadirObservacionesReservaWeb", Localizador,
      "Error al guardar las observaciones de la reserva ", 1,
      [&](TConexionCorvanaBD& con, const payment::Localizador& l) {
        TIBSQL sql(con.Database(), con.Transaction());
        const std::string obs = "\r\n" + Observaciones;
        ExigirUnaReserva(
            ExecSQL(sql,
                    {"UPDATE RESERVA_CORVANA SET OBSERVACIONES = iif(OBSERVACIONES is null,'',OBSERVACIONES) || "
                     ":OBSERVACIONES",
                     "WHERE SUBSTRING(LOCALIZADOR_ from 1 for 1)= :LOCALIZADOR and SUBSTRING(LOCALIZADOR_ from 10 "
                     "for 16)= :LOCALIZADOR2"},
                    {{"OBSERVACIONES", obs}, {"LOCALIZADOR", l.letra}, {"LOCALIZADOR2", l.numero}}),
            Localizador);
        return "Añadidas observaciones a la reserva Nº " + l.numero + " correctamente.";
      });
}

int TCorvanaSvc::EliminarReservaWeb(const std::string& Localizador) {
  return EnTransaccionSesion(
      *this, contexto_, "EliminarReservaWeb", Localizador, "Error al eliminar la reserva web ", 1,
      [&](TConexionCorvanaBD& con, const payment::Localizador& l) {
        TIBSQL sql(con.Database(), con.Transaction());
        ExecSQL(sql,
                {"DELETE FROM DETALLERESERVA_CORVANA",
                 "WHERE RESERVA_ = (SELECT RESERVA_ FROM RESERVA_CORVANA WHERE SUBSTRING(LOCALIZADOR_ from 1 for "
                 "1)=:LOCALIZADOR and SUBSTRING(LOCALIZADOR_ from 10 for 16)=:LOCALIZADOR2)"},
                {{"LOCALIZADOR", l.letra}, {"LOCALIZADOR2", l.numero}});
        ExigirUnaReserva(ExecSQL(sql, {"DELETE FROM RESERVA_CORVANA", kCondicionLocalizador},
                                 {{"LOCALIZADOR", l.letra}, {"LOCALIZADOR2", l.numero}}),
                         Localizador);
        return "Eliminada la reserva " + l.numero + " correctamente.";
      });
}

int TCorvanaSvc::AnularReservaWeb(const std::string& Localizador, const std::string& motivo) {
  const bool older = booking::CurrentGeneration(contexto_) == booking::SchemaGeneration::Older;
  return EnTransaccionSesion(
      *this, contexto_, "AnularReservaWeb", Localizador, "Error al anular la reserva web ", 1,
      [&](TConexionCorvanaBD& con, const payment::Localizador& l) -> std::string {
        // The business-object schema keeps no web booking this method could cancel.
        if (!older) throw Exception("la anulación por localizador no está disponible en esta base de datos");
        TIBSQL sql(con.Database(), con.Transaction());
        ExigirUnaReserva(
            ExecSQL(sql,
                    {"UPDATE RESERVA_CORVANA ",
                     "SET ANULADA = 'S', FECHA_ANULACION = :FECHA, MOTIVO_ANULACION = :MOTIVO",
                     kCondicionLocalizador},
                    {{"FECHA", SqlTimeStamp{Now()}}, {"MOTIVO", motivo}, {"LOCALIZADOR", l.letra},
                     {"LOCALIZADOR2", l.numero}}),
            Localizador);
        return "Reserva " + l.numero + " anulada correctamente";
      });
}

void RegisterPaymentPasarela(api::ClaseServidor& cls) {
  cls.Method("GetPrimerCodigoLibreFormaPago", &TCorvanaSvc::GetPrimerCodigoLibreFormaPago)
      .Method("AnadirDepositoReservaWeb", &TCorvanaSvc::AnadirDepositoReservaWeb)
      .Method("AnadirObservacionesReservaWeb", &TCorvanaSvc::AnadirObservacionesReservaWeb)
      .Method("EliminarReservaWeb", &TCorvanaSvc::EliminarReservaWeb)
      .Method("AnularReservaWeb", &TCorvanaSvc::AnularReservaWeb);
}
