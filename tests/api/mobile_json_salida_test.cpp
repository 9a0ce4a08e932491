// Business objects to the mobile app's JSON: whole shapes on objects read from
// the seeded hotel database, and the value encodings on objects built in
// memory, in the system's format and in the '.' format some calls name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "api/mobile_json.h"
#include "customers/cliente.h"
#include "erp/receivables/vtoanticipo.h"
#include "foundation/serie.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/nota.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/reservahotel.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "support/seeded_db_test.h"

namespace {

using mobile::JSON;

[[maybe_unused]] TFormatSettings FormatoPunto() {
  TFormatSettings fs = SpanishFormat();
  fs.DecimalSeparator = '.';
  return fs;
}

class MobileJsonSalida : public SeededDbTest {
 protected:
  std::unique_ptr<TReservaHotel> Cargar(int numero) {
    auto r = std::make_unique<TReservaHotel>();
    r->GetSerie()->SetSerie(1);
    r->SetNumero(numero);
    EXPECT_EQ(r->Cargar(*q), 1);
    return r;
  }
};

// Reservation 1001 of the seed (line 0 on room 101 with a note, line 1 of type
// DOB without a room, one deposit of 50) with a customer, a state, a rate, an
// arrival time, a partly-invoiced state and a deposit total that needs rounding.
TEST_F(MobileJsonSalida, WholeBookingReadFromTheDatabase) {
  db.Exec("UPDATE RESERVA_HOTEL SET CLIENTE_=1, ESTADORESERVA_='CONF', TARIFAHOTEL_='STD', "
          "FECHAIN='2027-03-05 14:30:00', FACTURADA=2, TOTAL_DEPOSITO=12.345, DTO_ESTANCIA=12.5, "
          "REFERENCIA='Ref. 7', TOTALBASE=100.1, TOTALIVA=10.01, TOTAL=110.11, CHECKIN='S' "
          "WHERE RESERVAHOTEL_=1001");
  db.Exec("UPDATE DETALLERESERVA_HOTEL SET NUMADULTOS=-1, NUMNINOS=1, FACTURADA='S', DTO_ESTANCIA=7.25 "
          "WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=0");
  auto r = Cargar(1001);

  const JSON reserva = mobile::ReservaAJSON(*r);

  JSON cabecera = reserva;
  cabecera.erase("DETALLES");
  EXPECT_EQ(cabecera.dump(1), R"json({
 "SERIE_": "1",
 "RESERVA_": "1001",
 "REFERENCIA": "Ref. 7",
 "FECHAIN": "05/03/2027 14:30:00",
 "FECHAOUT": "08/03/2027",
 "DTO_ESTANCIA": "12,5",
 "DTO_SUPLEMENTOS": "0",
 "OBSERVACIONES": "",
 "FACTURADA": "2",
 "CHECKIN": "1",
 "CHECKOUT": "0",
 "IDRESERVACHANNEL": "",
 "ID_OTA": "",
 "PORCUPO": "0",
 "FORZARCUPO": "0",
 "TOTAL_DEPOSITO": "12,35",
 "TARIFAHOTEL_": "STD",
 "TIPORESERVA_": "",
 "ESTADORESERVA_": "CONF",
 "TITULAR": "Ana Ruiz",
 "TELEFONO": "",
 "EMAIL": "",
 "CLIENTE": {
  "CLIENTE_": "1",
  "NOMBRE": "Viajes Aurora S.L.",
  "APELLIDO1": "",
  "APELLIDO2": "",
  "TLFFIJO": "915550101",
  "TLFMOVIL": "600100200",
  "EMAILCLIENTE": "reservas@viajesaurora.example",
  "TARIFA_CLIENTE": "",
  "EXENTO_IVA": "N",
  "CON_REGARGO": "N",
  "DTO_SUPLEMENTOS": "0",
  "DTO_ESTANCIA": "3"
 },
 "DEPOSITOS": [
  {
   "FECHADEPOSITO": "15/01/2027",
   "CONCEPTO_": "1",
   "IMPORTE": "50",
   "DESCRIPCION": "Depósito Reserva 0001/0001001"
  }
 ]
})json");
  ASSERT_EQ(reserva.back().size(), 2u);
  ASSERT_EQ(reserva.size(), cabecera.size() + 1) << "DETALLES closes the booking";
  const JSON& linea0 = reserva["DETALLES"][0];
  EXPECT_EQ(linea0.dump(1), R"json({
 "HABITACION_": "101",
 "TIPOHAB_": "DOB",
 "IDCHANNEL": "101",
 "REGIMEN_": "AD",
 "RESERVA_": "1001",
 "SERIE_": "1",
 "CLIENTE_": "1",
 "CHECKIN": "0",
 "CHECKOUT": "0",
 "IDRESERVACHANNEL": "",
 "FACTURADA": "1",
 "PRECIOS_FIJADOS": "1",
 "NOMBRECLIENTE": "Ana Ruiz",
 "NOMCLI": "Viajes Aurora S.L.",
 "APE1CLI": "",
 "APE2CLI": "",
 "TLFFIJOCLI": "915550101",
 "TLFMOVILCLI": "600100200",
 "EMAILCLI": "reservas@viajesaurora.example",
 "FECHAIN": "05/03/2027",
 "FECHAOUT": "08/03/2027",
 "TIPORESERVA": "40",
 "ESTADO": "Confirmada",
 "NUMADULTOS": "65535",
 "NUMNINOS": "1",
 "NUMCOMENSALES": "0",
 "DTO_ESTANCIA": "7,25",
 "DTO_SUPLEMENTOS": "0",
 "TIENE_GASTOS": "0",
 "NOTAS": [
  {
   "FECHA": "05/03/2027",
   "NOTAHABITACION": "Cuna en la habitación",
   "LISTADOGOBERNANTA": "S",
   "TODAESTANCIA": "S",
   "AUTOMATICA": false
  }
 ],
 "SUPLEMENTOSDISP": [
  {
   "SUPLEMENTO_": "CAMA",
   "SUPLEMENTO": "Cama supletoria",
   "MAXCANTIDAD": "1"
  },
  {
   "SUPLEMENTO_": "CUNA",
   "SUPLEMENTO": "Cuna",
   "MAXCANTIDAD": "1"
  }
 ],
 "SUPLEMENTOS": [],
 "DEPOSITOS": [
  {
   "FECHADEPOSITO": "15/01/2027",
   "CONCEPTO_": "1",
   "IMPORTE": "50",
   "DESCRIPCION": "Depósito Reserva 0001/0001001"
  }
 ],
 "PRECIOS_DIA_ESTANCIA_DETALLE": [],
 "PRECIOS_DIA_SUPL_DETALLE": [],
 "HABSRESERVA": "101, Sin asignar (DOB)",
 "COLOR": "65280",
 "COLORTEXTO": "1",
 "BASE": "100,1",
 "IVA": "10,01",
 "IMPORTE_TOTAL": "110,11"
})json");
  // The line without a room: its own values, the booking's everywhere else.
  JSON linea1 = linea0;
  linea1["HABITACION_"] = "";
  linea1["FACTURADA"] = "0";
  linea1["FECHAOUT"] = "07/03/2027";
  linea1["NUMADULTOS"] = "0";
  linea1["NUMNINOS"] = "0";
  linea1["DTO_ESTANCIA"] = "0";
  linea1["NOTAS"] = JSON::array();
  EXPECT_EQ(reserva["DETALLES"][1], linea1);
}

}  // namespace
