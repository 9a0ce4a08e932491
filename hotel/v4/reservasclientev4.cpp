#include "hotel/v4/reservasclientev4.h"

#include <string>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

namespace {

// A header date: a booking without one cannot be listed, and the call fails
// naming the column.
TDateTime FechaCabecera(TIBQuery& q, const char* columna) {
  TField& f = q.FieldByName(columna);
  if (f.IsNull()) throw EConvertError(std::string("La reserva no tiene ") + columna);
  return f.AsDateTime();
}

// One line: the joined row carries the line's columns first, so FECHAIN and
// FECHAOUT are the line's; ANULADA and TIPORESERVA are the booking's.
LineaReservaClienteWeb Linea(TIBQuery& q, bool conHabitacion) {
  LineaReservaClienteWeb l;
  l.estado = 'R';
  if (!q.FieldByName("ANULADA").IsNull() && q.FieldByName("ANULADA").AsString() == "S") {
    l.estado = 'A';
  } else if (conHabitacion) {
    TField& tipo = q.FieldByName("TIPORESERVA");
    if (!tipo.IsNull()) l.estado = tipo.AsString();
  }
  auto texto = [&](const char* c) { return q.FieldByName(c).AsString(); };
  auto entero = [&](const char* c) { return int32_t(q.FieldByName(c).AsInteger()); };
  if (conHabitacion) l.habitacion = texto("HABITACION_");
  else l.tipoHabitacion = texto("TIPOHAB_");
  l.regimen = texto("REGIMEN_");
  l.entrada = q.FieldByName("FECHAIN").AsDateTime();
  l.salida = q.FieldByName("FECHAOUT").AsDateTime();
  l.marcas = {texto("SUPLETORIO"),    texto("USOINDIVIDUAL"), texto("CUNA"), texto("MASCOTA"),
              texto("TERCERHUESPED"), texto("CUARTOHUESPED"), texto("NINO")};
  l.unidadesNino = entero("CANT_SUP_NINO");
  l.comensales = entero("COMENSALES");
  l.ninos = entero("NUMNINOS");
  l.adultos = entero("NUMADULTOS");
  l.precio = q.FieldByName("PRECIO").AsFloat();
  return l;
}

// The bookings of one kind: each header row of `q`, then its lines read on `lineas`.
void Listar(TIBQuery& q, TIBQuery& lineas, bool conHabitacion, std::vector<ReservaClienteWeb>& lista) {
  const char* clave = conHabitacion ? "RESERVA_" : "RESERVAPROV_";
  for (; !q.Eof(); q.Next()) {
    ReservaClienteWeb r;
    const int32_t codigo = q.FieldByName(clave).AsInteger();
    r.tipo = conHabitacion ? "CONH" : "SINH";
    r.numero = std::to_string(codigo);
    r.localizador = q.FieldByName("LOCALIZADOR_").AsString();
    r.titular = q.FieldByName(conHabitacion ? "NOMBRECLIENTE" : "TITULAR").AsString();
    r.telefono = q.FieldByName("TELEFONO").AsString();
    r.fechaReserva = FechaCabecera(q, "FECHARESERVA");
    r.entrada = FechaCabecera(q, "FECHAIN");
    r.salida = FechaCabecera(q, "FECHAOUT");
    r.deposito = q.FieldByName("DEPOSITO").AsFloat();
    r.plazoAnulacion = q.FieldByName("PLAZO_ANULACION").AsString();
    r.importeAnulacion = q.FieldByName("IMPORTE_ANULACION").AsFloat();
    if (conHabitacion)
      OpenSQL(lineas,
              {"SELECT * FROM DETALLERESERVA_CORVANA D JOIN RESERVA_CORVANA R ON D.RESERVA_=R.RESERVA_",
               "WHERE D.RESERVA_=:RESERVA_"},
              {{"RESERVA_", codigo}});
    else
      OpenSQL(lineas,
              {"SELECT * FROM DETALLERESERVA_PROVISIONAL D JOIN RESERVA_PROVISIONAL R ON D.RESERVAPROV_=R.RESERVAPROV_",
               "WHERE D.RESERVAPROV_=:RESERVAPROV_"},
              {{"RESERVAPROV_", codigo}});
    for (; !lineas.Eof(); lineas.Next()) r.lineas.push_back(Linea(lineas, conHabitacion));
    lineas.Close();
    lista.push_back(std::move(r));
  }
  q.Close();
}

}  // namespace

std::vector<ReservaClienteWeb> ReservasClienteWebV4(TIBDatabase& bd, TIBTransaction& tr, int32_t cliente) {
  std::vector<ReservaClienteWeb> lista;
  TIBQuery q(bd, tr);
  TIBQuery lineas(bd, tr);
  // A provisional booking is listed while none of its lines has been given
  // both a booking number and a room.
  OpenSQL(
      q,
      {"SELECT * FROM RESERVA_PROVISIONAL", "WHERE CLIENTE_=:CLIENTE_ AND RESERVAPROV_ NOT IN (",
       "SELECT RESERVAPROV_ FROM DETALLERESERVA_PROVISIONAL WHERE RESERVA_ IS NOT NULL AND HABITACION_ IS NOT NULL)",
       "ORDER BY RESERVAPROV_ ASC;"},
      {{"CLIENTE_", cliente}});
  Listar(q, lineas, false, lista);
  OpenSQL(q, {"SELECT * FROM RESERVA_CORVANA", "WHERE CLIENTE_=:CLIENTE_", "ORDER BY RESERVA_ ASC;"},
          {{"CLIENTE_", cliente}});
  Listar(q, lineas, true, lista);
  return lista;
}
