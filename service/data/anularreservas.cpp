// Cancellation of web bookings whose deposit never arrived (timer job).
//
// The job reads its settings afresh on every run, selects the web bookings
// that qualify on a pooled attachment of the hotel database and cancels each
// in a transaction of its own on that attachment, so that one booking that
// cannot be cancelled (it would charge a fee, it does not load, it is locked)
// is logged and the others still go through; it qualifies again next run.
// Each booking is read again, locked, in its own transaction before it is
// cancelled: one paid, changed or cancelled since the selection is left.
// A lost connection ends the run: the outage is logged once, by the data
// module, and the bookings left qualify again next run.
#include <optional>
#include <string>
#include <vector>

#include "channel/wubookv4.h"
#include "foundation/ajustesservicio.h"
#include "foundation/canalreservas.h"
#include "foundation/configalmacen.h"
#include "foundation/serie.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/db/pool.h"
#include "platform/db/statement.h"
#include "platform/inifile.h"
#include "platform/servicelog.h"
#include "service/data/fcorvanasvcdata.h"

namespace {

// Schema versions from this one on keep reservations as TReservaHotel.
constexpr int kVersionReservaHotel = 5;

const char* const kSeccion = "Reservas";

struct AjustesAnulacion {
  std::string motivo;
  bool aumentarDisponibilidad = false;
  bool avisoEmail = false;
};

AjustesAnulacion LeerAjustes(const TIniFile& ini) {
  AjustesAnulacion a;
  a.motivo = LeerAjusteTexto(ini, kSeccion, "MotivoAnulacion");
  a.aumentarDisponibilidad = LeerAjusteBool(ini, kSeccion, "AumentarDispChannel");
  a.avisoEmail = LeerAjusteBool(ini, kSeccion, "AvisoEmailAnulaciones");
  return a;
}

// What a booking must be to be cancelled: the settings the selection reads
// and the schema generation it reads them on.
struct Seleccion {
  bool nueva = true;
  bool sinIntentoPago = false;
  TDateTime fechaMinima;
};

Seleccion LeerSeleccion(const TIniFile& ini, bool nueva) {
  Seleccion s;
  s.nueva = nueva;
  s.sinIntentoPago = LeerAjusteBool(ini, kSeccion, "AnularReservasSinIntentoPago");
  // Missing: today, so that only bookings made from tomorrow on qualify.
  s.fechaMinima = ini.ReadDate(kSeccion, "FechaAnularReservas", Date());
  return s;
}

// The selection of the bookings that qualify, as the query's text with
// FECHAMINIMA bound; `filtro`, when given, is a last line that narrows it
// (its parameters are the caller's to bind).
void PonerSeleccion(TIBQuery& query, const Seleccion& s, const char* filtro = nullptr) {
  if (s.nueva) {
    SetSQL(query, {"SELECT RH.TIPO_,RH.SERIE_,RH.RESERVAHOTEL_ FROM RESERVA_HOTEL RH",
                   "INNER JOIN PROCEDENCIA_RESERVA P ON P.PROCEDENCIA_ = RH.PROCEDENCIA_",
                   "WHERE CAST(FECHARESERVA AS DATE) > :FECHAMINIMA AND RH.TOTAL_DEPOSITO = 0",
                   "AND P.PROCEDENCIA = 'Página Web' AND (ANULADA='N' OR ANULADA IS NULL)",
                   "AND DATEDIFF (MINUTE FROM RH.FECHARESERVA TO CURRENT_TIMESTAMP)>10"});
    if (s.sinIntentoPago) query.SQL.Add("AND (RH.OBS_RESERVAHOTEL IS NULL OR RH.OBS_RESERVAHOTEL='')");
  } else {
    SetSQL(query,
           {"SELECT RESERVA_ FROM RESERVA_CORVANA RH", "INNER JOIN PROCEDENCIA P ON P.PROCEDENCIA_ = RH.PROCEDENCIA_",
            "WHERE CAST(FECHARESERVA AS DATE) > :FECHAMINIMA AND RH.DEPOSITO = 0",
            "AND P.DESCRIPCION = 'Página Web' AND (ANULADA='N' OR ANULADA IS NULL)",
            "AND DATEDIFF (MINUTE FROM RH.FECHARESERVA TO CURRENT_TIMESTAMP)>10"});
    if (s.sinIntentoPago) query.SQL.Add("AND (RH.OBSERVACIONES IS NULL OR RH.OBSERVACIONES='')");
  }
  if (filtro) query.SQL.Add(filtro);
  BindParams(query, {{"FECHAMINIMA", SqlDate{s.fechaMinima}}});
}

struct ClaveReserva {
  int32_t tipo = 0;
  int32_t serie = 0;
  int32_t numero = 0;
};

// The work on one booking: a transaction of its own on the job's attachment,
// started, with a query and a statement on it. Like every call's, it does
// not wait on a booking that someone else is changing: that booking fails
// now and qualifies again next run. Rolled back unless committed.
struct TrabajoReserva {
  explicit TrabajoReserva(TIBDatabase& bd) : tr(bd), query(bd, tr), sql(bd, tr) {
    tr.Params = {"read_committed", "rec_version", "nowait"};
    tr.StartTransaction();
  }
  TIBTransaction tr;
  TIBQuery query;
  TIBSQL sql;
};

// Whether the booking still qualifies, read in its own transaction: its row
// is locked first (the selection joins the origin, which a locking read
// cannot), so that nobody changes it until the cancellation commits, then
// read with the selection's conditions. A booking paid, moved to another
// origin, given remarks or cancelled since the selection gives false; one no
// longer stored raises `ausente`'s text.
bool SigueSinPagar(TrabajoReserva& t, const Seleccion& s, const ClaveReserva& c, const std::string& ausente) {
  if (s.nueva)
    OpenSQL(t.query,
            {"SELECT RESERVAHOTEL_ FROM RESERVA_HOTEL",
             "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_ WITH LOCK"},
            {{"TIPO_", c.tipo}, {"SERIE_", c.serie}, {"RESERVAHOTEL_", c.numero}});
  else
    OpenSQL(t.query, {"SELECT RESERVA_ FROM RESERVA_CORVANA WHERE RESERVA_=:RESERVA_ WITH LOCK"},
            {{"RESERVA_", c.numero}});
  const bool almacenada = !t.query.Eof();
  t.query.Close();
  if (!almacenada) throw Exception(ausente);

  if (s.nueva) {
    PonerSeleccion(t.query, s, "AND RH.TIPO_=:TIPO_ AND RH.SERIE_=:SERIE_ AND RH.RESERVAHOTEL_=:RESERVAHOTEL_");
    BindParams(t.query, {{"TIPO_", c.tipo}, {"SERIE_", c.serie}, {"RESERVAHOTEL_", c.numero}});
  } else {
    PonerSeleccion(t.query, s, "AND RH.RESERVA_=:RESERVA_");
    BindParams(t.query, {{"RESERVA_", c.numero}});
  }
  t.query.Open();
  const bool sigue = !t.query.Eof();
  t.query.Close();
  return sigue;
}

bool ConexionPerdida(const std::exception& e) {
  const auto* ib = dynamic_cast<const EIBError*>(&e);
  return ib && ib->IsConnectionLost();
}

// Runs the cancellation of one booking; its failure is logged as that
// booking's error and goes no further, so that the job goes on. A lost
// connection ends the job's run instead: it reaches the caller, and the
// outage's own line is its only line (what the booking's transaction held
// is gone with it, so the booking qualifies again next run).
template <class F>
void PorReserva(TFCorvanaSvcData& datos, int32_t numero, F&& anular) {
  try {
    anular(LeerAjustes(*datos.IniFile));
  } catch (const std::exception& e) {
    if (ConexionPerdida(e)) throw;
    datos.EscribirLog(kLogError, "Error al anular la reserva " + std::to_string(numero) + ": " + e.what());
  }
}

void LogYaNoCumple(TFCorvanaSvcData& datos, int32_t numero) {
  datos.EscribirLog(
      kLogInfo, "La reserva " + std::to_string(numero) + " ya no cumple las condiciones para anularla: no se anula.");
}

}  // namespace

void TFCorvanaSvcData::AnularReservasNoPagadas() {
  try {
    const Seleccion seleccion = LeerSeleccion(*IniFile, GetVersionBD() >= kVersionReservaHotel);
    auto conexion = AbrirConexionHotel();
    std::vector<ClaveReserva> reservas;
    {
      TIBQuery query(conexion->Database(), conexion->Transaction());
      PonerSeleccion(query, seleccion);
      query.Open();
      // The keys are read first, in the order the database gives them, so
      // that no cursor stays open while the bookings are cancelled.
      for (query.First(); !query.Eof(); query.Next()) {
        if (seleccion.nueva)
          reservas.push_back({query.FieldByName("TIPO_").AsInteger(), query.FieldByName("SERIE_").AsInteger(),
                              query.FieldByName("RESERVAHOTEL_").AsInteger()});
        else reservas.push_back({0, 0, query.FieldByName("RESERVA_").AsInteger()});
      }
      query.Close();
    }
    conexion->Transaction().Commit();
    if (TrasSeleccionarReservasNoPagadas) TrasSeleccionarReservasNoPagadas();

    for (const ClaveReserva& r : reservas) {
      if (seleccion.nueva) AnularReservaNoPagada_V5(conexion->Database(), r.tipo, r.serie, r.numero);
      else AnularReservaNoPagada(conexion->Database(), r.numero);
    }
  } catch (const std::exception& e) {
    // A lost connection is the outage's line alone (platform/db/reachability.h).
    if (ConexionPerdida(e)) return;
    EscribirLog(kLogError, std::string("Ha ocurrido un problema anulando las reservas no pagadas: ") + e.what());
  }
}

void TFCorvanaSvcData::AnularReservaNoPagada(TIBDatabase& bd, int32_t reserva) {
  PorReserva(*this, reserva, [&](const AjustesAnulacion& a) {
    TrabajoReserva t(bd);
    if (!SigueSinPagar(t, LeerSeleccion(*IniFile, false), {0, 0, reserva},
                       "no se encuentra la reserva " + std::to_string(reserva) + ".")) {
      LogYaNoCumple(*this, reserva);
      return;
    }
    ExecSQL(t.sql,
            {"UPDATE RESERVA_CORVANA SET ANULADA = 'S', FECHA_ANULACION = Cast('Now' as date), "
             "MOTIVO_ANULACION = :MOTIVO",
             "WHERE RESERVA_ = :RESERVA_"},
            {{"MOTIVO", a.motivo}, {"RESERVA_", reserva}});
    t.tr.Commit();
    EscribirLog(kLogInfo, "Anulada la reserva " + std::to_string(reserva) + " correctamente: " + a.motivo);
    if (!a.aumentarDisponibilidad) return;

    // The channel is told once the cancellation is committed, so that the
    // free counts it sends see the freed rooms; a failure there leaves the
    // booking cancelled and is logged as such.
    try {
      t.tr.StartTransaction();
      if (const std::optional<int32_t> idHotel = IdHotelChannelV4(t.query))
        AumentarDisponibilidadChannel(t.query, reserva, *idHotel);
      t.tr.Commit();
    } catch (const std::exception& e) {
      EscribirLog(kLogError, "Error tras anular la reserva " + std::to_string(reserva) + ": " + e.what());
    }
  });
}

void TFCorvanaSvcData::AnularReservaNoPagada_V5(TIBDatabase& bd, int32_t tipo, int32_t serie, int32_t numero) {
  PorReserva(*this, numero, [&](const AjustesAnulacion& a) {
    TrabajoReserva t(bd);
    TReservaHotel reserva;
    reserva.SetTipo(tipo);
    reserva.GetSerie()->SetSerie(serie);
    reserva.SetNumero(numero);
    // A booking that cannot be read is never cancelled blind, nor one that
    // was paid or changed after it was selected.
    const std::string ausente = "no se encuentra la " + reserva.GetDescripcion() + ".";
    if (!SigueSinPagar(t, LeerSeleccion(*IniFile, true), {tipo, serie, numero}, ausente)) {
      LogYaNoCumple(*this, numero);
      return;
    }
    if (reserva.Cargar(t.query) == 0) throw Exception(ausente);
    reserva.MOTIVO_ANULACION = a.motivo;
    if (reserva.Anular(t.sql) == 0)
      throw Exception("no se ha podido marcar como anulada la " + reserva.GetDescripcion() + ".");

    TConfigAlmacen* config = GetConfigAlmacen();
    const std::string proveedor = config ? config->GetProveedorChannel() : std::string();
    try {
      auto canal = CrearCanalReservas(proveedor);
      if (!t.tr.InTransaction()) t.tr.StartTransaction();
      if (canal) canal->GuardarLogChannel(t.sql, reserva);
      EnviarEventoReservaWeb(t.query);
    } catch (const std::exception& e) {
      // A lost connection took the uncommitted cancellation with it: the run ends.
      if (ConexionPerdida(e)) throw;
      // The cancellation stands without its channel log rows or event: it is
      // committed below with what the transaction holds.
      EscribirLog(kLogInfo, std::string("Error añadiendo la reserva a la tabla de log: ") + e.what());
    }
    if (t.tr.InTransaction()) t.tr.Commit();

    const std::string textoNumero = std::to_string(numero);
    if (a.aumentarDisponibilidad && config && config->GetChannelManagerActivo()) {
      // A provider without a connection has nothing to be told.
      if (auto canal = CrearCanalReservas(proveedor)) {
        // Told once the cancellation is committed, so that the channel's
        // free counts see the freed nights. The cancellation stands whatever
        // happens here: a failure is this booking's channel error only.
        try {
          t.tr.StartTransaction();
          canal->ActualizarDisponibilidadReserva(t.query, reserva);
          t.tr.Commit();
          EscribirLog(kLogInfo, "Comprobada disponibilidad en Channel Manager.");
        } catch (const std::exception& e) {
          if (t.tr.InTransaction()) t.tr.Rollback();
          EscribirLog(kLogError, "Error tras anular la reserva " + textoNumero + ": " + e.what());
        }
      }
    }
    EscribirLog(kLogInfo, "Anulada la reserva " + textoNumero + " correctamente: " + a.motivo);
    if (a.avisoEmail)
      EnviarEmail("Corv@na Web: Reserva " + textoNumero + " anulada automáticamente",
                  "Se ha anulado la reserva " + std::to_string(serie) + "/" + textoNumero +
                      " automáticamente. Motivo: " + a.motivo);
  });
}
