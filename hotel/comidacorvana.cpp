/*
 * Reads a reservation line's meal row for a date from a data set and inserts it under the key of
 * the line in Detalle; reading leaves Detalle alone, so it must be set before Insertar.
 */
#include "hotel/comidacorvana.h"

#include "foundation/dbfields.h"
#include "hotel/clavedetallereserva.h"
#include "hotel/ratesupport.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"

int TComidaCorvana::CargarDeDataSet(TDataSet& ds) {
  return EnmarcarLectura(rates::ReportReadError, [&] {
    fechacomida = ds.FieldByName("fechacomida").AsDateTime();
    // The three counts are cut to 16 bits without a range check: a stored -1 would become 65535.
    desayuno = uint16_t(ds.FieldByName("desayuno").AsInteger());
    comida = uint16_t(ds.FieldByName("comida").AsInteger());
    cena = uint16_t(ds.FieldByName("cena").AsInteger());
    obs_COMIDA = ds.FieldByName("obs_comida").AsString();
    fijado = IsYes(ds.FieldByName("fijado").AsString());
  });
}

int TComidaCorvana::Insertar(TIBSQL& sql) {
  // Any error reaches the caller: a line saved without one of its meal rows
  // would be reported as saved.
  const TClaveDetalleReserva clave = ClaveDetalleReserva(Detalle, "Comida de reserva");
  // The key is already built at this point, so a meal without a line or reservation throws before
  // the statement's text is changed.
  SetSQL(sql, {"INSERT INTO DETALLERESERVA_COMIDA (TIPO_, serie_, reservahotel_, numero_detalle_, fechacomida, "
               "desayuno, comida, cena, obs_COMIDA, fijado) ",
               "VALUES (:TIPO_, :serie_, :reservahotel_, :numero_detalle_, :fechacomida, :desayuno, :comida, "
               ":cena, :obs_COMIDA, :fijado)"});
  // Fills four of the ten parameters; the call below fills the other six, and both must run before
  // ExecSQL.
  EnlazarClaveDetalle(sql, clave);
  BindParams(sql, {{"fechacomida", SqlDate{fechacomida}},
                   {"desayuno", int32_t(desayuno)},
                   {"comida", int32_t(comida)},
                   {"cena", int32_t(cena)},
                   {"obs_COMIDA", obs_COMIDA},
                   {"fijado", YesNo(fijado)}});
  return ExecSQL(sql);
}
