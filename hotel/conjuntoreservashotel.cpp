/*
 * Fills a list of hotel reservations from the database, each load emptying the list before it runs
 * its SELECT on the caller's query. Two of the loads give CargarLista a callback that completes
 * every reservation through an auxiliary query, while the interval load walks one joined result
 * itself and folds the rows into reservations, lines and guests. Whichever way a reservation is
 * built, Listada clears its flags as the last step.
 */
#include "hotel/conjuntoreservashotel.h"

#include <string_view>

#include "foundation/cargarlista.h"
#include "foundation/serie.h"
#include "hotel/detallereservahotel.h"
#include "hotel/huesped.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {
// The summary header columns both filtered lists select.
constexpr std::string_view kCabeceraResumen[] = {
    "SELECT R.TIPO_, R.SERIE_, R.RESERVAHOTEL_, R.CLIENTE_, R.TITULAR, R.TELEFONO, R.GRUPO, R.FECHARESERVA, "
    "R.FECHAIN, R.FECHAOUT, R.NDIAS, R.HORALIMITE, ",
    "R.TOTAL_DEPOSITO, R.OBS_RESERVAHOTEL, R.DTO_ESTANCIA, R.DTO_GASTOS, R.DTO_SUPLEMENTOS, R.PROPAGARCAMBIOS, "
    "R.ESTADORESERVA_, R.PROCEDENCIA_, R.TIPORESERVA_, ",
    "R.LOCALIZADOR_, R.EMAIL, R.VENDEDOR_, R.FORZAR_CUPO, R.ENVIADO_EMAIL, R.ID_RESERVA_CHANNEL, "
    "R.CHANNEL_MANAGER_, R.OTA_, R.ID_RESERVA_OTA, R.SERIE_ORIGEN_, ",
    "R.RESERVAHOTEL_ORIGEN_, R.TIPO_TARJETA, R.NUMERO_TARJETA, R.CADUCIDAD_TARJETA, R.TIPO_ORIGEN_, R.REFERENCIA, "
    "R.TOTALBASE, R.TOTALIVA, R.TOTALRECARGO, R.TOTAL, ",
    "R.PORRETENCION, R.IMPRETENCION, R.ANULADA, R.FECHA_ANULACION, R.PLAZO_ANULACION, R.IMPORTEPOSIBLE_ANULACION, "
    "R.IMPORTEFINAL_ANULACION, R.MOTIVO_ANULACION, "};

// Clears both flags: a listed reservation is neither new nor modified.
void Listada(TReservaHotel& r) { r.MarcarGuardado(); }
}  // namespace

TConjuntoReservasHotel::TConjuntoReservasHotel() = default;

// Defined here, where TReservaHotel is a complete type: the header only declares it, and
// destroying the unique_ptrs needs its destructor.
TConjuntoReservasHotel::~TConjuntoReservasHotel() { Limpiar(); }

int TConjuntoReservasHotel::Limpiar() {
  const int n = static_cast<int>(Reservas.size());
  Reservas.clear();
  return n;
}

TReservaHotel* TConjuntoReservasHotel::GetElemento(int32_t index) const {
  // Both ends are checked because the cast below would turn -1 into a huge index. On an empty list
  // even index 0 raises.
  if (index < 0 || index >= GetNumElementos()) throw EListError(Format("List index out of bounds (%d)", index));
  return Reservas[static_cast<size_t>(index)].get();
}

int32_t TConjuntoReservasHotel::GetNumElementos() const { return static_cast<int32_t>(Reservas.size()); }

int TConjuntoReservasHotel::Cargar(TIBQuery& query) {
  Limpiar();
  // The callback runs its statements on this second query, leaving the caller's to the list's own
  // SELECT. Sharing the transaction lets both see the same uncommitted writes.
  TIBQuery auxiliar(query.Database(), query.Transaction());
  return CargarLista(query, Reservas, {"SELECT * FROM RESERVA_HOTEL ORDER BY TIPO_, SERIE_, RESERVAHOTEL_ ASC;"}, {},
                     {.despues = [&auxiliar](TReservaHotel& r) {
                       r.CargarRelacionados(auxiliar);
                       Listada(r);
                     }});
}

int TConjuntoReservasHotel::CargarIntervalo(TIBQuery& query, TDateTime inicio, TDateTime fin) {
  Limpiar();
  const auto& c = kCabeceraResumen;
  // With a period of days 10 to 15, a stay of 8 to 10 is left out (it leaves on the first day), 8
  // to 11 and 15 to 18 are in, and 16 to 18 is out. The outer joins keep lines without a room or
  // guest, but a reservation without lines gives no row. R.FACTURADA is renamed because the line's
  // FACTURADA is selected too and fields are looked up by name.
  OpenSQL(query,
          {c[0],
           c[1],
           c[2],
           c[3],
           c[4],
           "R.POR_CUPO, R.BASE_ESTANCIA, R.BASE_GASTOS, R.IMPIVA_ESTANCIA, R.IMPIVA_GASTOS, R.IMPREC_ESTANCIA, "
           "R.IMPREC_GASTOS, R.IMPDTO_ESTANCIA, ",
           "R.IMPDTO_GASTOS, R.TOTALDTO, R.TOTAL_OFERTAS, R.SA_FIRMA, R.SA_FECHAFIRMA, R.FACTURADA AS RES_FACTURADA, "
           "R.NUMEROBONO, ",
           "ER.ESTADORESERVA_, ER.ESTADORESERVA, ER.COLOR_RESERVA, ER.COLOR_FUENTE_RESERVA, ER.OBS_ESTADORESERVA, "
           "ER.VALORDEFPARA, ",
           "D.NUMERO_DETALLE_, D.TIPOHABITACION_, D.HABITACION_, D.FECHAIN_DETALLE, D.FECHAOUT_DETALLE, "
           "D.NDIAS_DETALLE, D.LOCALMOVIBLE, D.CHECKIN, D.CHECKOUT, D.FACTURADA, ",
           "D.PRESUPUESTADA, D.HAB_OCUPADA, D.PRECIOS_FIJADOS, D.GASTOS_PTES_FAC, ",
           "T.TIPOHABITACION, H.HABITACION, H.PLANTA, ",
           "C.HUESPED_, C.NOMBRE AS NOMBRE_HUESPED, c.apellido1, c.apellido2, ",
           "PR.PROCEDENCIA ",
           "FROM RESERVA_HOTEL R ",
           "LEFT OUTER JOIN ESTADO_RESERVA ER ON ER.ESTADORESERVA_=R.ESTADORESERVA_ ",
           "JOIN DETALLERESERVA_HOTEL D ON D.TIPO_=R.TIPO_ AND D.SERIE_=R.SERIE_ AND D.RESERVAHOTEL_=R.RESERVAHOTEL_ ",
           "JOIN TIPOHABITACION T ON T.TIPOHABITACION_=D.TIPOHABITACION_ ",
           "LEFT OUTER JOIN HABITACION H ON H.HABITACION_=D.HABITACION_ ",
           "LEFT OUTER JOIN DETALLERESERVA_HUESPED DRH ON DRH.TIPO_=D.TIPO_ AND DRH.SERIE_=D.SERIE_ AND "
           "DRH.RESERVAHOTEL_=D.RESERVAHOTEL_ AND DRH.NUMERO_DETALLE_=D.NUMERO_DETALLE_ ",
           "LEFT OUTER JOIN huesped C ON C.huesped_=DRH.huesped_ ",
           "LEFT OUTER JOIN PROCEDENCIA_RESERVA PR ON PR.PROCEDENCIA_=R.PROCEDENCIA_ ",
           "WHERE (R.ANULADA='N' OR R.ANULADA IS NULL) AND ",
           "(((R.FECHAIN<=:FECHAINICIO AND R.FECHAOUT>:FECHAINICIO) OR (R.FECHAIN>=:FECHAINICIO AND "
           "R.FECHAIN<=:FECHAFIN)) ",
           "OR ((D.FECHAIN_DETALLE<=:FECHAINICIO AND D.FECHAOUT_DETALLE>:FECHAINICIO) OR "
           "(D.FECHAIN_DETALLE>=:FECHAINICIO AND D.FECHAIN_DETALLE<=:FECHAFIN))) ",
           "ORDER BY R.TIPO_ ASC, R.serie_ asc, R.reservahotel_ asc, D.NUMERO_DETALLE_ ASC, R.POR_CUPO ASC, "
           "D.CHECKIN DESC, DRH.HUESPED_ ASC;"},
          {{"FECHAINICIO", SqlDate{inicio}}, {"FECHAFIN", SqlDate{fin}}});
  const int filas = query.RecordCount();
  auto entero = [&](const char* columna) { return query.FieldByName(columna).AsInteger(); };
  query.First();
  while (!query.Eof()) {
    Reservas.push_back(std::make_unique<TReservaHotel>());
    // This reference and the pointers to it stay good while the vector grows, since growing moves
    // the unique_ptr and not the reservation.
    TReservaHotel& r = *Reservas.back();
    r.CargarResumenDeDataSet(query);
    // One row per line and guest, grouped by reservation and line. The row
    // a reservation or line starts on is its own, and every pass moves on a
    // row, also when a reader could not read the key it is grouped by.
    auto mismaReserva = [&] {
      // Compares the cursor's current row with the reservation being built, so it may be called
      // only after Eof has been ruled out, as both loop conditions do.
      return entero("SERIE_") == r.GetSerie()->GetSerie() && entero("RESERVAHOTEL_") == r.GetNumero();
    };
    do {
      r.Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
      TDetalleReservaHotel& linea = *r.Detalles.back();
      linea.CargarResumenDeDataSet(query);
      linea.Reserva = &r;
      TField& huesped = query.FieldByName("HUESPED_");
      // The outer join gives a null guest for a line without any; the line is kept with an empty
      // guest list. The row must be passed here because the guest loop is skipped, and `continue`
      // goes on to the loop's condition, so the end of the rows is still tested.
      if (huesped.IsNull() || huesped.AsInteger() <= 0) {
        query.Next();
        continue;
      }
      do {
        linea.Huespedes.push_back(std::make_unique<THuesped>());
        THuesped& h = *linea.Huespedes.back();
        h.SetCodigo(entero("HUESPED_"));
        h.SetNombre(query.FieldByName("NOMBRE_HUESPED").AsString());
        h.SetApellido1(query.FieldByName("APELLIDO1").AsString());
        h.SetApellido2(query.FieldByName("APELLIDO2").AsString());
        h.Detalle = &linea;
        // Moves on before the tests, which therefore look at the following row. A row that fails
        // them is not consumed: the enclosing loop starts its next line, or the outermost one its
        // next reservation, on it.
        query.Next();
      } while (!query.Eof() && mismaReserva() && entero("NUMERO_DETALLE_") == linea.NUMERO_DETALLE_);
    } while (!query.Eof() && mismaReserva());
    Listada(r);
  }
  query.Close();
  return filas;
}

int TConjuntoReservasHotel::CargarCliente(TIBQuery& query, int32_t cliente) {
  Limpiar();
  TIBQuery auxiliar(query.Database(), query.Transaction());
  const auto& c = kCabeceraResumen;
  return CargarLista(
      query, Reservas,
      {c[0], c[1], c[2], c[3], c[4],
       "R.CHECKIN, R.CHECKOUT, R.POR_CUPO, R.BASE_ESTANCIA, R.BASE_GASTOS, R.IMPIVA_ESTANCIA, R.IMPIVA_GASTOS, "
       "R.IMPREC_ESTANCIA, R.IMPREC_GASTOS, R.IMPDTO_ESTANCIA, ",
       "R.IMPDTO_GASTOS, R.TOTALDTO, R.TOTAL_OFERTAS, R.SA_FIRMA, R.SA_FECHAFIRMA, R.FACTURADA, R.NUMEROBONO, ",
       "S.*, ",
       "ER.ESTADORESERVA_, ER.ESTADORESERVA, ER.COLOR_RESERVA, ER.COLOR_FUENTE_RESERVA, ER.OBS_ESTADORESERVA, "
       "ER.VALORDEFPARA ",
       "FROM RESERVA_HOTEL R ", "JOIN SERIE S ON S.SERIE_=R.SERIE_",
       "LEFT OUTER JOIN ESTADO_RESERVA ER ON ER.ESTADORESERVA_=R.ESTADORESERVA_", "WHERE (R.CLIENTE_=:CLIENTE_) ",
       "ORDER BY R.TIPO_, R.SERIE_, R.RESERVAHOTEL_"},
      {{"CLIENTE_", cliente}},
      {.leer = &TReservaHotel::CargarResumenDeDataSet, .despues = [&auxiliar](TReservaHotel& r) {
         // The lines must be loaded first, as the loop below asks for supplements once per line:
         // three reservations of two lines each make six such calls.
         r.CargarDetallesConHuespedes(auxiliar);
         for (const auto& linea : r.Detalles) linea->CargarSuplementos(auxiliar);
         Listada(r);
       }});
}
