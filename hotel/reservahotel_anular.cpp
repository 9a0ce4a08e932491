// Operations on a stored reservation that do not rewrite it whole: the
// cancellation with its fee, the look-ups by key, locator and channel id, and
// the move to another series and number.
#include <algorithm>
#include <cmath>

#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/gastoreserva.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {
constexpr int32_t kTipoReservaHotel = 40;

// What a partly invoiced reservation no longer risks: each invoiced line's
// stay (p percent of it, or all of it when p is 0) and p percent of every
// invoiced charge that the point of sale did not bill, on any line.
double ReduccionFacturado(const TReservaHotel& r) {
  const double p = r.Tarifa->PORCENTAJE_CANCELACION;
  double reduccion = 0;
  for (const auto& linea : r.Detalles) {
    if (linea->FACTURADA) reduccion += p == 0 ? linea->TOTAL_ESTANCIA : linea->TOTAL_ESTANCIA * p / 100;
    if (p == 0) continue;
    for (const auto& gasto : linea->Gastos)
      if (gasto->facturado && !gasto->TPV) reduccion += (gasto->importe + gasto->impiva + gasto->imprec) * p / 100;
  }
  return reduccion;
}

// The fee a cancellation at `ahora` would charge, and in `posible` the
// possible fee as the reservation would show it afterwards (a partly
// invoiced one reduces it; the result may be negative and is then stored as
// it is).
double CuotaAnulacion(const TReservaHotel& r, TDateTime ahora, double& posible) {
  posible = r.IMPORTEPOSIBLE_ANULACION;
  if (posible == 0) return 0;
  if (r.PLAZO_ANULACION < 1) return posible;
  // Whole days left before the arrival; an arrival already past is always
  // late.
  const double dias = std::trunc(r.FECHAIN.Val - ahora.Val);
  if (dias >= r.PLAZO_ANULACION) return 0;
  if (r.FACTURADA == 1) return 0;
  if (r.FACTURADA == 2) posible -= ReduccionFacturado(r);
  return posible;
}

// Runs `lineas`, which move rows from a reservation's old series and number
// to `destino`'s, with both keys bound; returns the rows moved.
int MoverClave(TIBSQL& sql, SqlLines lineas, int32_t serieAnterior, int32_t numeroAnterior,
               const TReservaHotel& destino) {
  return ExecSQL(sql, lineas,
                 {{"OLD_RESERVAHOTEL_", numeroAnterior},
                  {"OLD_SERIE_", serieAnterior},
                  {"NEW_RESERVAHOTEL_", destino.GetNumero()},
                  {"NEW_SERIE_", destino.GetSerie()->GetSerie()},
                  {"TIPO_", kTipoReservaHotel}});
}
}  // namespace

int TReservaHotel::Anular(TIBSQL& sql, OrigenAnulacion origen) {
  if (origen == OrigenAnulacion::Hotel) {
    if (!ID_RESERVA_CHANNEL.empty())
      throw Exception("No se pueden cancelar/recuperar reservas procedentes del channel manager!");
    if (!ANULADA && std::any_of(Detalles.begin(), Detalles.end(), [](const auto& linea) { return linea->CHECKIN; }))
      throw Exception("No se pueden cancelar reservas con detalles en estado check-in!");
  }
  // Worked out aside: a refusal, or a failed write, leaves the object as it
  // was, so that asking again gives the same answer.
  const TDateTime ahora = Now();
  double posible = 0;
  const double importe = CuotaAnulacion(*this, ahora, posible);
  if (importe > 0)
    throw Exception("No es posible anular reservas desde Corv@na Mobile que generen gastos de anulación.");

  // The stored row takes the state marked for cancelled bookings; the
  // object's own state is left as it was.
  TConjuntoEstadosReserva estados;
  {
    TIBQuery trabajo(sql.Database(), sql.Transaction());
    estados.Cargar(trabajo);
  }
  const int32_t anulado = estados.BuscarPorValorDefecto("A");
  SetSQL(sql, {"UPDATE RESERVA_HOTEL SET anulada=:anulada, fecha_anulacion=:fecha_anulacion, "
               "importefinal_anulacion=:importefinal_anulacion, ",
               "motivo_anulacion=:motivo_anulacion, estadoreserva_=:estadoreserva_, "
               "obs_reservahotel=:obs_reservahotel ",
               "WHERE tipo_=:tipo_ and serie_=:serie_ and reservahotel_=:reservahotel_"});
  BindParams(sql, {{"tipo_", kTipoReservaHotel},
                   {"serie_", Serie->GetSerie()},
                   {"reservahotel_", Numero},
                   {"anulada", "S"},
                   {"fecha_anulacion", SqlDate{ahora}},
                   {"importefinal_anulacion", SqlFloat{importe}},
                   {"motivo_anulacion", MOTIVO_ANULACION},
                   {"obs_reservahotel", OBS_RESERVAHOTEL}});
  if (anulado < 0) BindParams(sql, {{"estadoreserva_", SqlNull}});
  else BindParams(sql, {{"estadoreserva_", estados.GetElemento(anulado)->ESTADORESERVA_}});
  const int filas = ExecSQL(sql);
  FECHA_ANULACION = ahora;
  IMPORTEPOSIBLE_ANULACION = posible;
  IMPORTEFINAL_ANULACION = importe;
  ANULADA = true;
  return filas;
}

void TReservaHotel::ConsultarAnulada(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT ANULADA FROM RESERVA_HOTEL WHERE TIPO_=40 AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_"},
          {{"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  if (!query.Eof()) {
    TField& f = query.FieldByName("ANULADA");
    ANULADA = !f.IsNull() && f.AsString() == "S";
  }
  query.Close();
}

int TReservaHotel::CargarPorLocalizador(TIBQuery& query) {
  // Ordered, so that a locator that two reservations share always gives the
  // same one: the lowest series, then the lowest number.
  OpenSQL(query,
          {"select distinct r.serie_, r.reservahotel_ ", "from reserva_hotel r ", "where r.localizador_=:localizador_ ",
           "order by r.serie_, r.reservahotel_"},
          {{"localizador_", LOCALIZADOR_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    Serie->SetSerie(query.FieldByName("serie_").AsInteger());
    Numero = query.FieldByName("reservahotel_").AsInteger();
    ConsultarAnulada(query);
  }
  query.Close();
  return filas;
}

bool TReservaHotel::CargarPorIdReservaChannel(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM RESERVA_HOTEL WHERE ID_RESERVA_CHANNEL=:ID_RESERVA_CHANNEL"},
          {{"ID_RESERVA_CHANNEL", ID_RESERVA_CHANNEL}});
  const bool hay = !query.Eof();
  if (hay) {
    Serie->SetSerie(query.FieldByName("SERIE_").AsInteger());
    Numero = query.FieldByName("RESERVAHOTEL_").AsInteger();
    TField& anulada = query.FieldByName("ANULADA");
    ANULADA = !anulada.IsNull() && anulada.AsString() == "S";
  }
  query.Close();
  return hay;
}

int TReservaHotel::ActualizarNumeracion(TIBSQL& sql, int32_t serieAnterior, int32_t numeroAnterior) {
  MarcarGuardado();
  // The lines and their child rows follow the header through the
  // database's cascades. A database error reaches the caller, who rolls the
  // move back.
  const int filas = MoverClave(sql,
                               {"UPDATE RESERVA_HOTEL SET SERIE_=:NEW_SERIE_,RESERVAHOTEL_=:NEW_RESERVAHOTEL_",
                                "WHERE RESERVAHOTEL_=:OLD_RESERVAHOTEL_ AND SERIE_=:OLD_SERIE_ AND TIPO_=:TIPO_"},
                               serieAnterior, numeroAnterior, *this);
  // The deposits go by their key, loaded or not: left under the old one they
  // would be taken as unused by the next reservation given that number.
  MoverDepositos(sql, serieAnterior, numeroAnterior);
  return filas;
}

int TReservaHotel::MoverDepositos(TIBSQL& sql, int32_t serieAnterior, int32_t numeroAnterior) {
  return MoverClave(sql,
                    {"UPDATE VTOANTICOBRO SET SERIE_=:NEW_SERIE_, NUMEROSALIDA_=:NEW_RESERVAHOTEL_",
                     "WHERE NUMEROSALIDA_=:OLD_RESERVAHOTEL_ AND SERIE_=:OLD_SERIE_ AND TIPO_=:TIPO_"},
                    serieAnterior, numeroAnterior, *this);
}

int TReservaHotel::TomarDepositosDe(TIBSQL& sql, const TReservaHotel& origen) {
  const int32_t serieOrigen = origen.Serie->GetSerie();
  const int32_t numeroOrigen = origen.Numero;
  const int filas = MoverDepositos(sql, serieOrigen, numeroOrigen);
  // The stored total follows the money, whatever this reservation's own
  // total is now: it was paid.
  ExecSQL(
      sql,
      {"UPDATE RESERVA_HOTEL SET TOTAL_DEPOSITO=COALESCE(TOTAL_DEPOSITO,0)+COALESCE((SELECT O.TOTAL_DEPOSITO ",
       "FROM RESERVA_HOTEL O WHERE O.TIPO_=:TIPO_ AND O.SERIE_=:SERIE_ORIGEN AND O.RESERVAHOTEL_=:NUMERO_ORIGEN),0)",
       "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_"},
      {{"TIPO_", kTipoReservaHotel},
       {"SERIE_ORIGEN", serieOrigen},
       {"NUMERO_ORIGEN", numeroOrigen},
       {"SERIE_", Serie->GetSerie()},
       {"RESERVAHOTEL_", Numero}});
  ExecSQL(sql,
          {"UPDATE RESERVA_HOTEL SET TOTAL_DEPOSITO=0",
           "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_"},
          {{"TIPO_", kTipoReservaHotel}, {"SERIE_", serieOrigen}, {"RESERVAHOTEL_", numeroOrigen}});
  return filas;
}

// Restoring a cancelled booking and recording a channel's modification have
// no stored form yet: the first reports nothing restored (0), the second
// records nothing.
int TReservaHotel::Recuperar(TIBSQL&) { return 0; }

void TReservaHotel::RegistrarModificacion(TIBSQL&) {}
