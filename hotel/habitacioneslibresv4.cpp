#include "hotel/habitacioneslibresv4.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

std::vector<std::string> HabitacionesLibresV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2) {
  // A line or block without a room, left in the NOT IN lists, would make the
  // test unknown for every room and close the whole type.
  OpenSQL(q,
          {"SELECT H.HABITACION_ FROM HABITACION H", "WHERE H.TIPOHAB_ = :TIPOHAB_",
           // In service on every night: withdrawn, if at all, on the departure day or later.
           "AND (H.FECHABAJA IS NULL OR H.FECHABAJA>=:F2)", "AND H.HABITACION_ NOT IN",
           "(SELECT D.HABITACION_ FROM RESERVA_CORVANA R JOIN DETALLERESERVA_CORVANA D ON D.RESERVA_=R.RESERVA_",
           " WHERE D.HABITACION_ IS NOT NULL AND D.FECHAIN<:F2 AND D.FECHAOUT>:F1",
           " AND (R.ANULADA='N' OR R.ANULADA IS NULL))", "AND H.HABITACION_ NOT IN",
           "(SELECT B.HABITACION_ FROM BLOQUEO_HABITACION B",
           " WHERE B.HABITACION_ IS NOT NULL AND B.FECHA_INI<:F2 AND B.FECHA_FIN>:F1)",
           "ORDER BY H.TIPOHAB_ ASC, H.HABITACION_ ASC"},
          {{"TIPOHAB_", tipo}, {"F1", SqlDate{f1}}, {"F2", SqlDate{f2}}});
  std::vector<std::string> libres;
  for (; !q.Eof(); q.Next()) libres.push_back(q.FieldByName("HABITACION_").AsString());
  q.Close();
  return libres;
}

int ProvisionalesSinHabitacionV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2) {
  OpenSQL(q,
          {"SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL D",
           "JOIN RESERVA_PROVISIONAL R ON D.RESERVAPROV_=R.RESERVAPROV_",
           "WHERE D.FECHAIN<:F2 AND D.FECHAOUT>:F1 AND D.HABITACION_ IS NULL",
           "AND D.TIPOHAB_ = :TIPOHAB_ AND (R.ANULADA='N' OR R.ANULADA IS NULL)"},
          {{"TIPOHAB_", tipo}, {"F1", SqlDate{f1}}, {"F2", SqlDate{f2}}});
  const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return n;
}

namespace {

// The one integer of a COUNT or SUM (NULL: 0).
int Entero(TIBQuery& q, SqlLines lineas, SqlParams params) {
  OpenSQL(q, lineas, params);
  const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
  q.Close();
  return n;
}

// What overbooking adds to the type's count: with the CONFIG option
// PermitirOverbooking on (its value begins with T or Y, either case), the
// type's MAXIMO less its number of rooms (NULL MAXIMO: 0, so it subtracts);
// otherwise nothing. Both look-ups ignore the case of the type code.
int AjusteOverbookingV4(TIBQuery& q, const std::string& tipo) {
  OpenSQL(q, {"SELECT OPTIONVALUE FROM CONFIG WHERE OPTIONNAME='PermitirOverbooking'", "ORDER BY SECTION"});
  const std::string valor = q.Eof() ? std::string() : q.FieldByName("OPTIONVALUE").AsString();
  q.Close();
  if (valor.empty() || (valor[0] != 'T' && valor[0] != 't' && valor[0] != 'Y' && valor[0] != 'y')) return 0;
  const int habitaciones =
      Entero(q, {"SELECT COUNT(*) FROM HABITACION WHERE UPPER(TIPOHAB_)=UPPER(:TIPOHAB_)"}, {{"TIPOHAB_", tipo}});
  const int maximo =
      Entero(q, {"SELECT SUM(MAXIMO) FROM TIPOHAB WHERE UPPER(TIPOHAB_)=UPPER(:TIPOHAB_)"}, {{"TIPOHAB_", tipo}});
  return maximo - habitaciones;
}

bool EsDeLaWeb(const THabitacionesWebV4& web, const std::string& habitacion) {
  for (const std::string& w : web.habitaciones)
    if (habitacion == w) return true;
  return false;
}

// The rooms of the type that a new line for [f1, f2) may take, as both the
// count and the choice of a room see them: the free rooms in code order, and
// their number less the provisional lines that wait for one, plus what
// overbooking adds.
struct LibresTipoV4 {
  std::vector<std::string> habitaciones;
  int n = 0;
};
LibresTipoV4 LibresTipo(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2) {
  LibresTipoV4 l;
  l.habitaciones = HabitacionesLibresV4(q, tipo, f1, f2);
  l.n = int(l.habitaciones.size()) - ProvisionalesSinHabitacionV4(q, tipo, f1, f2) + AjusteOverbookingV4(q, tipo);
  return l;
}

// The booking being changed gets its own lines of the type back.
int LineasPropiasV4(TIBQuery& q, const std::string& tipo, const std::string& etiqueta, int32_t codigoReserva) {
  if (etiqueta == "SINH")
    return Entero(q,
                  {"SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL D",
                   "JOIN RESERVA_PROVISIONAL R ON D.RESERVAPROV_=R.RESERVAPROV_",
                   "WHERE D.RESERVAPROV_=:RESERVAPROV_ AND D.HABITACION_ IS NULL",
                   "AND D.TIPOHAB_ = :TIPOHAB_ AND (R.ANULADA='N' OR R.ANULADA IS NULL)"},
                  {{"RESERVAPROV_", codigoReserva}, {"TIPOHAB_", tipo}});
  if (etiqueta == "CONH")
    // A line with a room is of the type of its room.
    return Entero(q,
                  {"SELECT COUNT(*) FROM DETALLERESERVA_CORVANA D", "JOIN RESERVA_CORVANA R ON D.RESERVA_=R.RESERVA_",
                   "JOIN HABITACION H ON H.HABITACION_=D.HABITACION_",
                   "WHERE D.RESERVA_=:RESERVA_ AND H.TIPOHAB_ = :TIPOHAB_ AND (R.ANULADA='N' OR R.ANULADA IS NULL)"},
                  {{"RESERVA_", codigoReserva}, {"TIPOHAB_", tipo}});
  return 0;
}

}  // namespace

int ContarHabitacionesLibresWebV4(TIBQuery& q, const THabitacionesWebV4& web, const std::string& tipo, TDateTime f1,
                                  TDateTime f2, bool cambiandoReserva, const std::string& etiqueta,
                                  int32_t codigoReserva) {
  if (f1.DatePart() < Date()) return 0;
  const LibresTipoV4 libres = LibresTipo(q, tipo, f1, f2);
  int n = libres.n;
  if (cambiandoReserva) n += LineasPropiasV4(q, tipo, etiqueta, codigoReserva);
  // When the web assigns rooms it can only give the ones it lists.
  if (n > 0 && web.asignaHabitaciones) {
    int deLaWeb = 0;
    for (const std::string& h : libres.habitaciones) deLaWeb += EsDeLaWeb(web, h) ? 1 : 0;
    if (deLaWeb < n) n = deLaWeb;
  }
  return n;
}

std::string BuscarHabitacionLibreWebV4(TIBQuery& q, const THabitacionesWebV4& web, const std::string& tipo,
                                       TDateTime f1, TDateTime f2) {
  if (f1.DatePart() < Date()) return std::string();
  const LibresTipoV4 libres = LibresTipo(q, tipo, f1, f2);
  if (libres.n <= 0 || libres.habitaciones.empty()) return std::string();
  for (const std::string& h : libres.habitaciones)
    if (EsDeLaWeb(web, h)) return h;
  // None of them is listed for the web: the last free one.
  return libres.habitaciones.back();
}
