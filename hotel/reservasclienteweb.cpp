/*
 * Builds a customer's booking list for the web from two reads on the caller's database and
 * transaction. The reservation set is loaded first and supplies headers, room lines and the list's
 * order. A second query then fills a map of deposits and cancellation terms keyed by type, series
 * and number, and the final loop joins the two by that key while converting each room line to
 * plain values.
 */
#include "hotel/reservasclienteweb.h"

#include <cstdio>
#include <map>
#include <tuple>

#include "foundation/serie.h"
#include "hotel/conjuntoreservashotel.h"
#include "hotel/detallereservahotel.h"
#include "hotel/habitacion.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// Pads with zeros to a minimum width and never cuts: 12 with 4 digits gives "0012", 12345 gives
// "12345".
std::string Relleno(int32_t v, int digitos) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*d", digitos, v);
  return buf;
}

LineaReservaClienteWeb Linea(const TDetalleReservaHotel& d, bool anulada) {
  LineaReservaClienteWeb l;
  l.tipoHabitacion = d.TipoHabitacion->TIPOHABITACION_;
  l.habitacion = d.Habitacion->HABITACION_;
  l.regimen = d.Regimen->GetCodigo();
  l.entrada = d.FECHAIN_DETALLE;
  l.salida = d.FECHAOUT_DETALLE;
  // The codes' order fixes each flag's position in marcas, which has exactly seven places; an
  // eighth code would write past its end.
  std::size_t i = 0;
  for (const char* codigo : {"S", "I", "C", "M", "3H", "4H", "N"})
    l.marcas[i++] = d.BuscarSuplemento(codigo) >= 0 ? 'S' : 'N';
  const int n = d.BuscarSuplemento("N");
  l.unidadesNino = n >= 0 ? d.Suplementos[std::size_t(n)]->Cantidad : 0;
  l.comensales = d.COMENSALES;
  l.ninos = d.NUMNINOS;
  l.adultos = d.NUMADULTOS;
  l.precio = d.TOTAL;
  // Cancellation belongs to the whole reservation, so all its lines get the same state.
  l.estado = anulada ? 'A' : 'R';
  return l;
}

}  // namespace

std::vector<ReservaClienteWeb> ReservasClienteWebV5(TIBDatabase& bd, TIBTransaction& tr, int32_t cliente) {
  TIBQuery carga(bd, tr);
  TConjuntoReservasHotel reservas;
  reservas.CargarCliente(carga, cliente);
  // The set's summary rows leave the deposit and the cancellation terms
  // out: they come from one more statement over the same reservations.
  struct Condiciones {
    double deposito = 0;
    int32_t plazo = 0;
    double importe = 0;
  };
  std::map<std::tuple<int32_t, int32_t, int32_t>, Condiciones> condiciones;
  TIBQuery q(bd, tr);
  OpenSQL(q,
          {"SELECT TIPO_, SERIE_, RESERVAHOTEL_, TOTAL_DEPOSITO, PLAZO_ANULACION, IMPORTEPOSIBLE_ANULACION",
           "FROM RESERVA_HOTEL WHERE CLIENTE_=:CLIENTE_"},
          {{"CLIENTE_", cliente}});
  for (; !q.Eof(); q.Next())
    condiciones[{q.FieldByName("TIPO_").AsInteger(), q.FieldByName("SERIE_").AsInteger(),
                 q.FieldByName("RESERVAHOTEL_").AsInteger()}] = {q.FieldByName("TOTAL_DEPOSITO").AsFloat(),
                                                                 q.FieldByName("PLAZO_ANULACION").AsInteger(),
                                                                 q.FieldByName("IMPORTEPOSIBLE_ANULACION").AsFloat()};
  q.Close();
  std::vector<ReservaClienteWeb> lista;
  for (const auto& r : reservas.Reservas) {
    const int32_t serie = r->GetSerie()->GetSerie();
    // A reservation without a row in the map gets a zeroed entry here, so its term reads "0".
    const Condiciones c = condiciones[{r->GetTipo(), serie, r->GetNumero()}];
    ReservaClienteWeb w;
    w.tipo = "RHV5";
    // Series 3 and number 152 give "0003/0000152".
    w.numero = Relleno(serie, 4) + "/" + Relleno(r->GetNumero(), 7);
    w.localizador = r->LOCALIZADOR_;
    w.titular = r->TITULAR;
    w.telefono = r->TELEFONO;
    w.fechaReserva = r->GetFecha();
    w.entrada = r->FECHAIN;
    w.salida = r->FECHAOUT;
    w.deposito = c.deposito;
    w.plazoAnulacion = std::to_string(c.plazo);
    w.importeAnulacion = c.importe;
    for (const auto& d : r->Detalles) w.lineas.push_back(Linea(*d, r->ANULADA));
    lista.push_back(std::move(w));
  }
  return lista;
}
