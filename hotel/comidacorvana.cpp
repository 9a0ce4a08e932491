#include "hotel/comidacorvana.h"

#include "foundation/dbfields.h"
#include "hotel/detallereservahotel.h"
#include "hotel/ratesupport.h"
#include "hotel/reservahotel.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "foundation/serie.h"

int TComidaCorvana::CargarDeDataSet(TDataSet& ds) {
  try {
    fechacomida = ds.FieldByName("fechacomida").AsDateTime();
    desayuno = uint16_t(ds.FieldByName("desayuno").AsInteger());
    comida = uint16_t(ds.FieldByName("comida").AsInteger());
    cena = uint16_t(ds.FieldByName("cena").AsInteger());
    obs_COMIDA = ds.FieldByName("obs_comida").AsString();
    fijado = IsYes(ds.FieldByName("fijado").AsString());
  } catch (const Exception& e) {
    rates::ReportReadError(e);
    return 0;
  }
  return 1;
}

int TComidaCorvana::Insertar(TIBSQL& sql) {
  // Any error reaches the caller: a line saved without one of its meal rows
  // would be reported as saved.
  if (Detalle == nullptr || Detalle->Reserva == nullptr)
    throw Exception("Comida de reserva: la comida no pertenece a ninguna línea de reserva");
  const TReservaHotel& reserva = *Detalle->Reserva;
  const int32_t serie = reserva.GetSerie() ? reserva.GetSerie()->GetSerie() : 0;
  return ExecSQL(sql,
                 {"INSERT INTO DETALLERESERVA_COMIDA (TIPO_, serie_, reservahotel_, numero_detalle_, fechacomida, "
                  "desayuno, comida, cena, obs_COMIDA, fijado) ",
                  "VALUES (:TIPO_, :serie_, :reservahotel_, :numero_detalle_, :fechacomida, :desayuno, :comida, "
                  ":cena, :obs_COMIDA, :fijado)"},
                 {{"TIPO_", reserva.GetTipo()},
                  {"serie_", serie},
                  {"reservahotel_", reserva.GetNumero()},
                  {"numero_detalle_", Detalle->NUMERO_DETALLE_},
                  {"fechacomida", SqlDate{fechacomida}},
                  {"desayuno", int32_t(desayuno)},
                  {"comida", int32_t(comida)},
                  {"cena", int32_t(cena)},
                  {"obs_COMIDA", obs_COMIDA},
                  {"fijado", YesNo(fijado)}});
}
