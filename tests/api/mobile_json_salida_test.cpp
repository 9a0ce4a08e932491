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
#include "erp/documents/vtoanticipo.h"
#include "erp/masters/conceptocartera.h"
#include "foundation/serie.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/nota.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "support/seeded_db_test.h"

namespace {

using mobile::JSON;

// Works on its own copy of the Spanish format, so the shared settings keep their comma; the
// decimal separator is the one field changed.
TFormatSettings FormatoPunto() {
  TFormatSettings fs = SpanishFormat();
  fs.DecimalSeparator = '.';
  return fs;
}

class MobileJsonSalida : public SeededDbTest {
 protected:
  // EXPECT is used because ASSERT needs a function returning void, so after a failed load the test
  // still runs on with the booking. The object lives on the heap and keeps its address when the
  // pointer is handed over, which lines that point back to their booking depend on.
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
  // TOTAL_DEPOSITO 12.345 must come out as "12,35", but DTO_ESTANCIA is a plain real and keeps its
  // digits. The arrival gets a time that shows in the booking's FECHAIN and not in the lines',
  // which have dates of their own.
  db.Exec("UPDATE RESERVA_HOTEL SET CLIENTE_=1, ESTADORESERVA_='CONF', TARIFAHOTEL_='STD', "
          "FECHAIN='2027-03-05 14:30:00', FACTURADA=2, TOTAL_DEPOSITO=12.345, DTO_ESTANCIA=12.5, "
          "REFERENCIA='Ref. 7', TOTALBASE=100.1, TOTALIVA=10.01, TOTAL=110.11, CHECKIN='S' "
          "WHERE RESERVAHOTEL_=1001");
  // An adult count of -1 is written as 65535, the same 16 bits read unsigned, and the line's flag
  // 'S' becomes "1".
  db.Exec("UPDATE DETALLERESERVA_HOTEL SET NUMADULTOS=-1, NUMNINOS=1, FACTURADA='S', DTO_ESTANCIA=7.25 "
          "WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=0");
  auto r = Cargar(1001);

  const JSON reserva = mobile::ReservaAJSON(*r);

  // The header is compared apart from the lines, which follow below. As text, the comparison also
  // fixes the order of the keys and that the values are strings; dump(1) indents by one space a
  // level.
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
  // back() is the last value of the booking. Two entries there are the two lines, since the
  // deposit list has one, and the header being one key shorter shows that erase() found DETALLES.
  ASSERT_EQ(reserva.back().size(), 2u);
  ASSERT_EQ(reserva.size(), cabecera.size() + 1) << "DETALLES closes the booking";
  const JSON& linea0 = reserva["DETALLES"][0];
  // Many values here are the booking's repeated on the line: number, customer, state, deposits,
  // and BASE, IVA and IMPORTE_TOTAL, which are the totals of the whole booking and not of the
  // line. Adding them up over the two lines would count the booking twice. The dates and the
  // discounts are the line's own.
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
  // Seven keys change and the others must stay equal. IDCHANNEL stays 101 on a line without a
  // room, so it isn't the room number; the room type carries that identifier, as
  // RoomReadFromTheDatabase shows with 103 for SUI.
  linea1["HABITACION_"] = "";
  linea1["FACTURADA"] = "0";
  linea1["FECHAOUT"] = "07/03/2027";
  linea1["NUMADULTOS"] = "0";
  linea1["NUMNINOS"] = "0";
  linea1["DTO_ESTANCIA"] = "0";
  linea1["NOTAS"] = JSON::array();
  EXPECT_EQ(reserva["DETALLES"][1], linea1);
}

// The '.' format a calling method names reaches every nested object; dates
// do not depend on it.
TEST_F(MobileJsonSalida, PointFormatReachesTheNestedObjects) {
  // The booking, its customer, its line and its deposit each get a value with decimals. An object
  // written without the format being passed on to it would show a comma in the second case.
  db.Exec("UPDATE RESERVA_HOTEL SET CLIENTE_=1, TOTAL_DEPOSITO=12.345, DTO_ESTANCIA=12.5, TOTALBASE=100.1, "
          "FECHAIN='2027-03-05 14:30:00' WHERE RESERVAHOTEL_=1001");
  db.Exec("UPDATE CLIENTE SET DTO_ESTANCIA=2.5 WHERE CLIENTE_=1");
  db.Exec("UPDATE DETALLERESERVA_HOTEL SET DTO_SUPLEMENTOS=7.25 WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=0");
  db.Exec("UPDATE VENCIMIENTO SET IMPORTE=50.5 WHERE VENCIMIENTO_=1");
  auto r = Cargar(1001);
  struct Caso {
    const char* nombre;
    TFormatSettings fs;
    std::vector<std::string> esperado;
  };
  // `esperado` follows the order of `visto` below. 50,5 is there twice because the deposit is read
  // once from the booking and once from the line; the date closes the list and is equal in both.
  const Caso casos[] = {
      {"system format",
       SpanishFormat(),
       {"12,35", "12,5", "2,5", "50,5", "7,25", "50,5", "100,1", "05/03/2027 14:30:00"}},
      {"point format",
       FormatoPunto(),
       {"12.35", "12.5", "2.5", "50.5", "7.25", "50.5", "100.1", "05/03/2027 14:30:00"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const JSON j = mobile::ReservaAJSON(*r, c.fs);
    const JSON& linea = j["DETALLES"][0];
    // Turning a JSON value into std::string throws if it is a number, so building this vector also
    // checks that the values were written as text.
    const std::vector<std::string> visto = {j["TOTAL_DEPOSITO"],
                                            j["DTO_ESTANCIA"],
                                            j["CLIENTE"]["DTO_ESTANCIA"],
                                            j["DEPOSITOS"][0]["IMPORTE"],
                                            linea["DTO_SUPLEMENTOS"],
                                            linea["DEPOSITOS"][0]["IMPORTE"],
                                            linea["BASE"],
                                            j["FECHAIN"]};
    EXPECT_EQ(visto, c.esperado);
  }
}

// Amounts are rounded to cents half away from zero before they are written;
// reals keep up to 15 significant digits; neither has a thousands separator.
TEST_F(MobileJsonSalida, AmountsAndReals) {
  struct Caso {
    double valor;
    const char* importeComa;
    const char* importePunto;
    const char* realComa;
  };
  // 0.125 and -0.125 are exact in binary and so true halves: they go to 0,13 and -0,13, where
  // rounding to even would give 0,12. 2.675 is held slightly below its decimal value and must
  // still give 2,68. 0.1 + 0.2 shows the digits past the fifteenth rounded off, and -0.004 becomes
  // "0" without a sign. Whole amounts carry no decimals: 50, not 50,00.
  const Caso casos[] = {
      {12.345, "12,35", "12.35", "12,345"},
      {0.125, "0,13", "0.13", "0,125"},
      {-0.125, "-0,13", "-0.13", "-0,125"},
      {2.675, "2,68", "2.68", "2,675"},
      {50, "50", "50", "50"},
      {1234567.891, "1234567,89", "1234567.89", "1234567,891"},
      {1.0 / 3, "0,33", "0.33", "0,333333333333333"},
      {0.1 + 0.2, "0,3", "0.3", "0,3"},
      {-7, "-7", "-7", "-7"},
      {-0.004, "0", "0", "-0,004"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor);
    TVtoAnticipoCobro deposito;
    deposito.Importe = c.valor;
    EXPECT_EQ(mobile::DepositoAJSON(deposito)["IMPORTE"], c.importeComa);
    EXPECT_EQ(mobile::DepositoAJSON(deposito, FormatoPunto())["IMPORTE"], c.importePunto);
    // The same number goes through both encodings in one booking: TOTAL_DEPOSITO is an amount and
    // is rounded to cents, DTO_ESTANCIA is a real and isn't, so 12.345 gives 12,35 and 12,345.
    TReservaHotel reserva;
    reserva.TOTAL_DEPOSITO = c.valor;
    reserva.DTO_ESTANCIA = c.valor;
    const JSON j = mobile::ReservaAJSON(reserva);
    EXPECT_EQ(j["TOTAL_DEPOSITO"], c.importeComa);
    EXPECT_EQ(j["DTO_ESTANCIA"], c.realComa);
  }
}

// Counts are 16-bit and read unsigned; integers are 32-bit and signed.
TEST_F(MobileJsonSalida, CountsAreUnsigned) {
  struct Caso {
    int16_t cuenta;
    const char* texto;
  };
  // A negative count shows as itself plus 65536: -1 gives 65535 and -32768 gives 32768. From 0 to
  // 32767 both readings agree.
  const Caso casos[] = {{0, "0"}, {2, "2"}, {32767, "32767"}, {-1, "65535"}, {-32768, "32768"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.cuenta);
    TDetalleReservaHotel linea;
    linea.NUMADULTOS = c.cuenta;
    linea.NUMNINOS = c.cuenta;
    linea.COMENSALES = c.cuenta;
    const JSON j = mobile::DetalleReservaAJSON(linea, nullptr);
    EXPECT_EQ(j["NUMADULTOS"], c.texto);
    EXPECT_EQ(j["NUMNINOS"], c.texto);
    EXPECT_EQ(j["NUMCOMENSALES"], c.texto);
    TBloqueoHabitacion bloqueo;
    bloqueo.NDIAS = c.cuenta;
    EXPECT_EQ(mobile::BloqueoHabitacionAJSON(bloqueo)["NUMDIAS"], c.texto);
  }
  TBloqueoHabitacion bloqueo;
  bloqueo.BLOQUEO_ = -5;
  EXPECT_EQ(mobile::BloqueoHabitacionAJSON(bloqueo)["BLOQUEO_"], "-5");
}

// A date-time carries its time only when it is not midnight; a date never does.
TEST_F(MobileJsonSalida, DateTimesShowTheTimeOnlyWhenNotMidnight) {
  struct Caso {
    TDateTime valor;
    const char* fechaHora;
    const char* fecha;
  };
  // One second past midnight is enough to bring the time out, with two digits for each part.
  // Midnight itself can't be told from a date without a time once written.
  const Caso casos[] = {
      {EncodeDate(2027, 3, 10), "10/03/2027", "10/03/2027"},
      {EncodeDateTime(2027, 3, 10, 9, 5, 7), "10/03/2027 09:05:07", "10/03/2027"},
      {EncodeDateTime(2027, 12, 31, 23, 59, 59), "31/12/2027 23:59:59", "31/12/2027"},
      {EncodeDateTime(2027, 3, 10, 0, 0, 1), "10/03/2027 00:00:01", "10/03/2027"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fechaHora);
    TBloqueoHabitacion bloqueo;
    bloqueo.FECHA_INI = c.valor;
    bloqueo.FECHA_FIN = c.valor;
    const JSON j = mobile::BloqueoHabitacionAJSON(bloqueo, FormatoPunto());
    EXPECT_EQ(j["FECHAINI"], c.fechaHora);
    EXPECT_EQ(j["FECHAFIN"], c.fechaHora);
    TNota nota;
    nota.FECHA = c.valor;
    EXPECT_EQ(mobile::NotaAJSON(nota)["FECHA"], c.fechaHora);
    TPrecioDiaEstanciaDetalle precio;
    // DIA is written as a date, so a time held in it is lost, as with 09:05:07 on 10 March.
    precio.DIA = c.valor;
    EXPECT_EQ(mobile::PrecioDiaEstanciaDetalleAJSON(precio)["DIA"], c.fecha);
  }
}

// The rooms of all the booking's lines, in list order; a line without a room
// names the room type held by its room object, else its own room type.
TEST_F(MobileJsonSalida, RoomsOfTheBooking) {
  // Codes for one line: its room, the type held by the room object and the line's own type. The
  // types matter to the text when the room is empty, as "101" is written alone.
  struct Linea {
    const char* habitacion;
    const char* tipoDeLaHabitacion;
    const char* tipoDeLaLinea;
  };
  struct Caso {
    const char* nombre;
    std::vector<Linea> lineas;
    const char* habsReserva;
  };
  // Tracing the fifth case: the first line has no room, its room object says IND and the line says
  // DOB, so IND is taken; the second adds 102 after a comma. With an empty type in the room
  // object, as in the third case, the line's SUI is used.
  const Caso casos[] = {
      {"one room", {{"101", "DOB", "DOB"}}, "101"},
      {"two rooms", {{"101", "DOB", "DOB"}, {"201", "IND", "IND"}}, "101, 201"},
      {"one unassigned", {{"", "", "SUI"}}, "Sin asignar (SUI)"},
      {"assigned then unassigned", {{"101", "DOB", "DOB"}, {"", "", "DOB"}}, "101, Sin asignar (DOB)"},
      {"room object's type first", {{"", "IND", "DOB"}, {"102", "DOB", "DOB"}}, "Sin asignar (IND), 102"},
      {"three lines", {{"101", "DOB", "DOB"}, {"", "", "SUI"}, {"301", "SUI", "SUI"}}, "101, Sin asignar (SUI), 301"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TReservaHotel reserva;
    for (const Linea& l : c.lineas) {
      auto linea = std::make_unique<TDetalleReservaHotel>();
      // The text is built from the booking's list, reached through this pointer, so the line needs
      // both this link and its place in Detalles.
      linea->Reserva = &reserva;
      linea->Habitacion->SetCodigo(l.habitacion);
      linea->Habitacion->TipoHabitacion->SetCodigo(l.tipoDeLaHabitacion);
      linea->TipoHabitacion->SetCodigo(l.tipoDeLaLinea);
      reserva.Detalles.push_back(std::move(linea));
    }
    const JSON j = mobile::ReservaAJSON(reserva);
    ASSERT_EQ(j["DETALLES"].size(), c.lineas.size());
    for (size_t i = 0; i < c.lineas.size(); ++i) {
      EXPECT_EQ(j["DETALLES"][i]["HABITACION_"], c.lineas[i].habitacion);
      EXPECT_EQ(j["DETALLES"][i]["HABSRESERVA"], c.habsReserva);
    }
  }
  // A line outside the booking's list still reads the booking's lines.
  TReservaHotel sinLineas;
  // `suelta` points to a booking whose list is empty. Its own room 101 doesn't appear, since the
  // text comes from the list.
  TDetalleReservaHotel suelta;
  suelta.Reserva = &sinLineas;
  suelta.Habitacion->SetCodigo("101");
  EXPECT_EQ(mobile::DetalleReservaAJSON(suelta, nullptr)["HABSRESERVA"], "");
}

// The booking always carries its deposits; a line only when the booking's
// deposit total is above 0 and it has at least one deposit.
TEST_F(MobileJsonSalida, DepositsOfTheBookingAndOfItsLines) {
  struct Caso {
    double totalDeposito;
    int depositos;
    bool enLinea;
  };
  // The total is tested as stored, before rounding: 0.004 counts as above 0 and the line gets its
  // deposits, though that amount would be written as "0". A negative total counts as none, and a
  // total of 50 without deposits leaves the key out instead of sending an empty list.
  const Caso casos[] = {{0, 0, false}, {0, 1, false}, {50, 0, false}, {50, 1, true}, {0.004, 2, true}, {-5, 1, false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(testing::Message() << c.totalDeposito << " / " << c.depositos);
    TReservaHotel reserva;
    reserva.TOTAL_DEPOSITO = c.totalDeposito;
    for (int i = 0; i < c.depositos; ++i) {
      auto d = std::make_unique<TVtoAnticipoCobro>();
      d->Vencimiento = 10 + i;
      reserva.Depositos.push_back(std::move(d));
    }
    auto linea = std::make_unique<TDetalleReservaHotel>();
    linea->Reserva = &reserva;
    reserva.Detalles.push_back(std::move(linea));
    const JSON j = mobile::ReservaAJSON(reserva);
    ASSERT_TRUE(j.contains("DEPOSITOS"));
    EXPECT_EQ(j["DEPOSITOS"].size(), static_cast<size_t>(c.depositos));
    const JSON& l = j["DETALLES"][0];
    EXPECT_EQ(l.contains("DEPOSITOS"), c.enLinea);
    if (c.enLinea) {
      EXPECT_EQ(l["DEPOSITOS"], j["DEPOSITOS"]);
      // In its place: after the line's supplements, before its day prices.
      auto clave = l.begin();
      while (clave.key() != "DEPOSITOS") ++clave;
      EXPECT_EQ((--clave).key(), "SUPLEMENTOS");
    }
  }
}

// Without a customer (code 0) the booking has no CLIENTE object; its lines
// still carry the code and the texts of the booking's customer object.
TEST_F(MobileJsonSalida, BookingWithoutCustomer) {
  auto r = Cargar(1001);
  // Set in memory on the customer object with code 0, so finding it in the line shows that the
  // texts come from that object without a look-up.
  r->GetCliente()->SetNombre("Sin ficha");
  const JSON j = mobile::ReservaAJSON(*r);
  EXPECT_FALSE(j.contains("CLIENTE"));
  EXPECT_EQ(j["DETALLES"][0]["CLIENTE_"], "0");
  EXPECT_EQ(j["DETALLES"][0]["NOMCLI"], "Sin ficha");
  // No type nor state stored: their codes are written empty.
  EXPECT_EQ(j["TIPORESERVA_"], "");
  EXPECT_EQ(j["ESTADORESERVA_"], "");
}

// The colours come from the state passed in, else from the booking's state;
// the state's name always from the booking's.
TEST_F(MobileJsonSalida, LineColoursFromThePassedState) {
  // The passed state replaces the two colours and not the name: `otro` is named "Channel", yet the
  // line's ESTADO remains "Confirmada".
  TReservaHotel reserva;
  reserva.EstadoReserva->ESTADORESERVA = "Confirmada";
  reserva.EstadoReserva->COLOR_RESERVA = 65280;
  reserva.EstadoReserva->COLOR_FUENTE_RESERVA = 1;
  TDetalleReservaHotel linea;
  linea.Reserva = &reserva;
  TEstadoReserva otro;
  otro.ESTADORESERVA = "Channel";
  otro.COLOR_RESERVA = 16776960;
  // A colour is signed when written, so -1 stays "-1" and isn't widened like the counts.
  otro.COLOR_FUENTE_RESERVA = -1;

  const JSON sin = mobile::DetalleReservaAJSON(linea, nullptr);
  EXPECT_EQ(sin["COLOR"], "65280");
  EXPECT_EQ(sin["COLORTEXTO"], "1");
  const JSON con = mobile::DetalleReservaAJSON(linea, &otro);
  EXPECT_EQ(con["COLOR"], "16776960");
  EXPECT_EQ(con["COLORTEXTO"], "-1");
  EXPECT_EQ(con["ESTADO"], "Confirmada");
}

// A line priced on its own, linked to no booking, reads as one of an empty
// booking.
TEST_F(MobileJsonSalida, LineWithoutBooking) {
  // The line's Reserva is not set here. Its own values are written and the booking's read as those
  // of an empty one: number 0, no rooms, and no DEPOSITOS key because the deposit total isn't
  // above 0.
  TDetalleReservaHotel linea;
  linea.TipoHabitacion->SetCodigo("DOB");
  const JSON j = mobile::DetalleReservaAJSON(linea, nullptr);
  EXPECT_EQ(j["TIPOHAB_"], "DOB");
  EXPECT_EQ(j["RESERVA_"], "0");
  EXPECT_EQ(j["HABSRESERVA"], "");
  EXPECT_FALSE(j.contains("DEPOSITOS"));
}

// Rate STD of the seed, read with its conditions: the offers the rate read
// without their lists are read again whole; only 'C' closes a day.
TEST_F(MobileJsonSalida, RateWithConditionsAndOffersReadAgain) {
  TTarifaCorvana tarifa;
  tarifa.SetCodigo("STD");
  ASSERT_EQ(tarifa.Consultar(*q), 1);
  // Conditions are loaded by a call of their own after Consultar; CONDICIONES_TARIFA in the
  // expected text has the three days it brings.
  tarifa.CargarCondicionesDia(*q);
  ASSERT_EQ(tarifa.Ofertas.size(), 2u);
  // Emptying these lists makes the offers look as if they had been read without them. The expected
  // text still has board AD, types DOB and SUI and supplement CAMA, so TarifaAJSON must fetch them
  // through *q, which is why it takes the database handle while the other writers here don't.
  tarifa.Ofertas[0]->LimpiarRegimenes();
  tarifa.Ofertas[0]->LimpiarTiposHabitacion();
  tarifa.Ofertas[1]->LimpiarSuplementos();
  {
    // The day prices exist in memory alone and are moved into the rate, which shows that they are
    // written as the object holds them and not read again like the offers.
    auto p = std::make_unique<TPrecioDiaEstancia>();
    p->DIA = EncodeDate(2027, 3, 5);
    p->PRECIO = 80.5;
    p->TipoHabitacion().SetCodigo("DOB");
    p->Regimen().SetCodigo("AD");
    tarifa.PreciosDiaEstancia.push_back(std::move(p));
    auto s = std::make_unique<TPrecioDiaSuplemento>();
    s->DIA = EncodeDate(2027, 3, 5);
    s->PRECIO = 20;
    s->TipoHabitacion().SetCodigo("DOB");
    s->Regimen().SetCodigo("AD");
    s->Suplemento().SetCodigo("CAMA");
    tarifa.PreciosDiaSuplemento.push_back(std::move(s));
  }

  // The order of keys and of list items is part of the comparison. Of the three conditions, 31
  // December is closed and written as "1". The price 80.5 shows the '.' format reaching the day
  // prices.
  EXPECT_EQ(mobile::TarifaAJSON(*q, tarifa, FormatoPunto()).dump(),
            R"json({)json"
            R"json("CODIGO":"STD","DESCRIPCION":"Tarifa estándar","REEMBOLSABLE":"S","IMPORTE_DEPOSITO":"0",)json"
            R"json("PORCENTAJE_DEPOSITO":"20","PLAZO_CANCELACION":"2","IMPORTE_CANCELACION":"0",)json"
            R"json("PORCENTAJE_CANCELACION":"50",)json"
            R"json("PRECIOSESTANCIA":[{"PRECIO":"80.5","DIA":"05/03/2027","TIPOHAB":"DOB","REGIMEN_":"AD"}],)json"
            R"json("PRECIOS_SUPLEMENTOS":[{"PRECIO":"20","DIA":"05/03/2027","TIPOHAB":"DOB","REGIMEN_":"AD",)json"
            R"json("SUPLEMENTO_":"CAMA"}],)json"
            R"json("CONDICIONES_TARIFA":[)json"
            R"json({"DIA":"01/04/2027","TIPOHAB_":"DOB","ESTANCIA_MIN":"0","ESTANCIA_MAX":"0","ANTELACION":"7",)json"
            R"json("TARIFA_CERRADA":"0"},)json"
            R"json({"DIA":"14/08/2027","TIPOHAB_":"DOB","ESTANCIA_MIN":"3","ESTANCIA_MAX":"10","ANTELACION":"0",)json"
            R"json("TARIFA_CERRADA":"0"},)json"
            R"json({"DIA":"31/12/2027","TIPOHAB_":"DOB","ESTANCIA_MIN":"0","ESTANCIA_MAX":"0","ANTELACION":"0",)json"
            R"json("TARIFA_CERRADA":"1"}],)json"
            R"json("OFERTAS":[)json"
            R"json({"OFERTA_":"1","APLICABLE_ESTANCIA":"1","DTO_PORCENTAJE":"10","DTO_IMPORTE":"0",)json"
            R"json("DTOXY_VALORX":"0","DTOXY_VALORY":"0","EST_MIN":"0","EST_MAX":"0","ANTELACION":"30",)json"
            R"json("LUNES":"1","MARTES":"1","MIERCOLES":"1","JUEVES":"1","VIERNES":"1","SABADO":"1","DOMINGO":"1",)json"
            R"json("REGIMENES":[{"REGIMEN_":"AD"}],)json"
            R"json("TIPOSHAB":[{"TIPOHABITACION_":"DOB"},{"TIPOHABITACION_":"SUI"}],)json"
            R"json("SUPLEMENTOS":[],"CLIENTES":[]},)json"
            R"json({"OFERTA_":"2","APLICABLE_ESTANCIA":"1","DTO_PORCENTAJE":"0","DTO_IMPORTE":"0",)json"
            R"json("DTOXY_VALORX":"3","DTOXY_VALORY":"2","EST_MIN":"3","EST_MAX":"0","ANTELACION":"0",)json"
            R"json("LUNES":"1","MARTES":"1","MIERCOLES":"1","JUEVES":"1","VIERNES":"1","SABADO":"1","DOMINGO":"1",)json"
            R"json("REGIMENES":[],"TIPOSHAB":[],"SUPLEMENTOS":[{"SUPLEMENTO_":"CAMA"}],"CLIENTES":[]}]})json");
}

// The comparison is exact, so lower-case 'c' and the zero character count as open, and the output
// is "1" or "0", not the stored letter.
TEST_F(MobileJsonSalida, ClosedRateOnlyForC) {
  struct Caso {
    char estado;
    const char* cerrada;
  };
  const Caso casos[] = {{'C', "1"}, {'A', "0"}, {'\0', "0"}, {'c', "0"}, {'S', "0"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.estado));
    TCondicionesDiaTarifa condicion;
    condicion.TARIFA_CERRADA = c.estado;
    EXPECT_EQ(mobile::CondicionesDiaTarifaAJSON(condicion)["TARIFA_CERRADA"], c.cerrada);
  }
}

// Room 301 of the seed (type SUI) as the housekeeping and free-room lists read it.
TEST_F(MobileJsonSalida, RoomReadFromTheDatabase) {
  // MAXIMO is written signed, so -3 stays "-3", where a line's adult count of -1 becomes 65535.
  db.Exec("UPDATE TIPOHABITACION SET MAXIMO=-3 WHERE TIPOHABITACION_='SUI'");
  // DISPONIBLE keeps its letter, "N", and isn't turned into the 0 or 1 used for a booking's flags.
  db.Exec("UPDATE HABITACION SET DISPONIBLE='N' WHERE HABITACION_='301'");
  THabitacion habitacion;
  habitacion.SetCodigo("301");
  ASSERT_EQ(habitacion.Consultar(*q), 1);

  // CARACTERISTICAS appears twice with the same content, inside the room type and at the level of
  // the room, as does the channel identifier 103 under two names.
  EXPECT_EQ(mobile::HabitacionAJSON(habitacion).dump(),
            R"json({)json"
            R"json("HABITACION_":"301","DISPONIBLE":"N","PLANTA":"3","TIPOHAB_":"SUI","TIPOHAB_IDCHANNEL":"103",)json"
            R"json("TIPO_HABITACION":{"TIPOHABITACION_":"SUI","IDCHANNEL":"103","TIPOHABITACION":"Suite",)json"
            R"json("MAXIMO":"-3","CARACTERISTICAS":[{"CARACTERISTICA_":"TER","CARACTERISTICA":"Terraza"},)json"
            R"json({"CARACTERISTICA_":"VMAR","CARACTERISTICA":"Vistas al mar"}]},)json"
            R"json("CARACTERISTICAS":[{"CARACTERISTICA_":"TER","CARACTERISTICA":"Terraza"},)json"
            R"json({"CARACTERISTICA_":"VMAR","CARACTERISTICA":"Vistas al mar"}],)json"
            R"json("SUPLEMENTOSDISP":[{"SUPLEMENTO_":"CAMA","SUPLEMENTO":"Cama supletoria","MAXCANTIDAD":"2"},)json"
            R"json({"SUPLEMENTO_":"MASC","SUPLEMENTO":"Mascota","MAXCANTIDAD":"1"}]})json");
}

// The small shapes, built in memory: keys in order, every value a string but
// the note's AUTOMATICA.
TEST_F(MobileJsonSalida, SmallShapes) {
  TRegimen regimen;
  regimen.SetCodigo("MP");
  regimen.REGIMEN = "Media pensión";
  regimen.DESAYUNO = true;
  regimen.CENA = true;
  TEstadoReserva estado;
  estado.ESTADORESERVA_ = "CONF";
  estado.ESTADORESERVA = "Confirmada";
  estado.OBS_ESTADORESERVA = "Notas";
  estado.VALORDEFPARA = "P";
  TConceptoCarteraCliente concepto;
  concepto.SetConcepto(7);
  concepto.SetDescripcionConcepto("Anticipo");
  TNota nota;
  nota.FECHA = EncodeDateTime(2027, 3, 5, 8, 0, 0);
  nota.NOTAHABITACION = "Llegada tarde";
  nota.LISTADOGOBERNANTA = false;
  nota.TODAESTANCIA = true;
  nota.AUTOMATICA = true;
  TBloqueoHabitacion bloqueo;
  bloqueo.BLOQUEO_ = 3;
  bloqueo.Habitacion->SetCodigo("202");
  bloqueo.FECHA_INI = EncodeDate(2027, 3, 10);
  bloqueo.FECHA_FIN = EncodeDate(2027, 3, 12);
  bloqueo.NDIAS = 2;
  bloqueo.OBS_BLOQUEO = "Pintura";
  TSuplemento suplemento;
  suplemento.SetCodigo("CAMA");
  suplemento.SUPLEMENTO = "Cama supletoria";
  suplemento.Cantidad = 1;
  suplemento.CantidadMaxima = 2;
  TPrecioDiaSuplementoDetalle precio;
  precio.DIA = EncodeDate(2027, 3, 5);
  precio.PRECIO = 20.5;
  precio.CANTIDAD_DIA = 2;
  precio.Suplemento().SetCodigo("CAMA");
  precio.TarifaAplicada().SetCodigo("STD");
  precio.OfertaAplicada().SetCodigo(2);
  // No offer is set on this one, and its code is then written as "0" instead of the key being left
  // out.
  TPrecioDiaEstanciaDetalle estancia;
  estancia.DIA = EncodeDate(2027, 3, 5);
  estancia.PRECIO = 80;
  estancia.TarifaAplicada().SetCodigo("STD");

  struct Caso {
    const char* nombre;
    JSON j;
    const char* texto;
  };
  // The writers run while this table is filled, so the objects above have to be complete by then;
  // a later change to them wouldn't reach the texts.
  const Caso casos[] = {
      {"board", mobile::RegimenAJSON(regimen),
       R"json({"REGIMEN_":"MP","REGIMEN":"Media pensión","DESAYUNO":"S","COMIDA":"N","CENA":"S"})json"},
      {"state", mobile::EstadoReservaAJSON(estado),
       R"json({"ESTADORESERVA_":"CONF","DESCRIPCION":"Confirmada","OBSERVACIONES":"Notas","VALORDEFPARA":"P"})json"},
      {"concept", mobile::ConceptoCarteraAJSON(concepto), R"json({"CONCEPTO_":"7","DESCRIPCION":"Anticipo"})json"},
      {"note", mobile::NotaAJSON(nota),
       R"json({"FECHA":"05/03/2027 08:00:00","NOTAHABITACION":"Llegada tarde","LISTADOGOBERNANTA":"N",)json"
       R"json("TODAESTANCIA":"S","AUTOMATICA":true})json"},
      {"block", mobile::BloqueoHabitacionAJSON(bloqueo),
       R"json({"BLOQUEO_":"3","HABITACION_":"202","FECHAINI":"10/03/2027","FECHAFIN":"12/03/2027",)json"
       R"json("NUMDIAS":"2","OBS":"Pintura"})json"},
      {"line supplement", mobile::SuplementoDetalleAJSON(suplemento),
       R"json({"SUPLEMENTO_":"CAMA","SUPLEMENTO":"Cama supletoria","CANTIDAD":"1","MAXCANTIDAD":"2"})json"},
      {"line supplement day price", mobile::PrecioDiaSuplementoDetalleAJSON(precio),
       R"json({"PRECIO":"20,5","CANT":"2","DIA":"05/03/2027","SUPLEMENTO_":"CAMA","TARIFA_APLICADA":"STD",)json"
       R"json("OFERTA_APLICADA":"2"})json"},
      {"line stay day price without offer", mobile::PrecioDiaEstanciaDetalleAJSON(estancia),
       R"json({"PRECIO":"80","DIA":"05/03/2027","TARIFA_APLICADA":"STD","OFERTA_APLICADA":"0"})json"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // dump() gives compact text, so the comparison covers key order and value types too: yes and
    // no as "S" and "N" for a board or a note, and true without quotes for AUTOMATICA.
    EXPECT_EQ(c.j.dump(), c.texto);
  }
}

}  // namespace
