#include "hotel/habitacioneslibresv4.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

std::vector<std::string> HabitacionesLibresV4(TIBQuery& q, const std::string& tipo, TDateTime f1, TDateTime f2) {
  // A line or block without a room, left in the NOT IN lists, would make the
  // test unknown for every room and close the whole type.
  OpenSQL(q,
          {"SELECT H.HABITACION_ FROM HABITACION H", "WHERE H.TIPOHAB_ = :TIPOHAB_", "AND H.HABITACION_ NOT IN",
           "(SELECT D.HABITACION_ FROM RESERVA_CORVANA R JOIN DETALLERESERVA_CORVANA D ON D.RESERVA_=R.RESERVA_",
           " WHERE D.HABITACION_ IS NOT NULL AND D.FECHAIN<:F2 AND D.FECHAOUT>:F1",
           " AND (R.ANULADA='N' OR R.ANULADA IS NULL))",
           "AND H.HABITACION_ NOT IN",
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
