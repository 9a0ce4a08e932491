// The mobile app's JSON read into business objects, against the seeded hotel
// database: the conversion messages, required and optional keys, values sent
// back as the output side writes them, note texts and links, a whole booking
// with its lines and deposits, and a block's days.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "api/mobile_json.h"
#include "customers/cliente.h"
#include "erp/documents/vtoanticipo.h"
#include "foundation/geografia.h"
#include "foundation/serie.h"
#include "hotel/bloqueohabitacion.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/habitacion.h"
#include "hotel/nota.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "service/session/corvanasvcsessiondata.h"
#include "support/seeded_db_test.h"

namespace {

using mobile::JSON;

// A line of the app's shape with the three lists it must carry.
JSON Linea(JSON extra = JSON::object()) {
  // The defaults give two nights, 1 to 3 April 2027, for type DOB with board AD. Later tests count
  // on these dates and on the board, so changing a default here changes the days and codes they
  // expect.
  JSON l = {{"TIPOHAB_", "DOB"},
            {"REGIMEN_", "AD"},
            {"FECHA_ENTRADA", "2027-04-01"},
            {"FECHA_SALIDA", "2027-04-03"},
            {"SUPLEMENTOS", JSON::array()},
            {"PRECIOS_DIA_ESTANCIA_DETALLE", JSON::array()},
            {"PRECIOS_DIA_SUPL_DETALLE", JSON::array()}};
  // update() replaces whole values by key and does not merge inside them. A list in `extra`
  // therefore takes the place of the empty one, and an `extra` with just FECHA_SALIDA 2027-04-05
  // keeps the arrival of 1 April, which makes four nights instead of two.
  l.update(extra);
  return l;
}

class MobileJsonEntradaTest : public SeededDbTest {
 protected:
  // Both settings differ from the values the tests send, series 1 and board AD, so a result of 3
  // or SA can be told apart as the session's fallback and not something read from the JSON.
  MobileJsonEntradaTest() {
    modulo.SetAjusteSesion("SerieVentas", "3");
    modulo.SetAjusteSesion("RegimenDefecto", "SA");
  }

  // The booking read from `datos`; the message of the error it raised, if any.
  std::string Reserva(const JSON& datos, TReservaHotel& reserva) {
    // An empty result means the read went through, which is why tests assert equality with "".
    // Only EConvertError becomes text; another exception leaves this method and fails the running
    // test. The booking is filled in place, so after an error it still holds what was read before
    // it.
    try {
      mobile::ReservaDesdeJSON(*q, datos, reserva, modulo);
      return {};
    } catch (const EConvertError& e) {
      return e.what();
    }
  }

  // The booking and its lines keep the address of this object (DatosSesion is compared with
  // &modulo below), so it has to outlive them. As a fixture member it does, because the bookings
  // are locals of the test bodies.
  TCorvanaSvcSessionData modulo;
};

// Each case carries one unreadable value, and DETALLES is there as a list so that its absence
// can't be the error raised. The comparison is exact: the message quotes the value as text, so the
// JSON number 1.5 shows as '1.5', null as 'null' and an empty text as ''.
TEST_F(MobileJsonEntradaTest, BadValuesRaiseTheConversionMessagesVerbatim) {
  struct Caso {
    const char* nombre;
    JSON datos;
    std::string mensaje;
  };
  // Brace depth decides the JSON built here. {{"PRECIO", "80 €"}} is one object, and a further
  // pair of braces makes it an array with that object inside, which is what the list keys need.
  // With one level less the key would hold an object and no list.
  const Caso casos[] = {
      {"text number", {{"RESERVA_", "12a"}, {"DETALLES", JSON::array()}}, "'12a' is not a valid integer value"},
      {"JSON real as integer", {{"RESERVA_", 1.5}, {"DETALLES", JSON::array()}}, "'1.5' is not a valid integer value"},
      {"hex is not decimal",
       {{"RESERVA_", "0x10"}, {"DETALLES", JSON::array()}},
       "'0x10' is not a valid integer value"},
      {"beyond 32 bits",
       {{"RESERVA_", "2147483648"}, {"DETALLES", JSON::array()}},
       "'2147483648' is not a valid integer value"},
      {"customer not a number",
       {{"CLIENTE_", "uno"}, {"DETALLES", JSON::array()}},
       "'uno' is not a valid integer value"},
      {"null customer", {{"CLIENTE_", nullptr}, {"DETALLES", JSON::array()}}, "'null' is not a valid integer value"},
      {"real with letters",
       {{"DTO_ESTANCIA", "12,5x"}, {"DETALLES", JSON::array()}},
       "'12,5x' is not a valid floating point value"},
      {"empty real", {{"DEPOSITO", ""}, {"DETALLES", JSON::array()}}, "'' is not a valid floating point value"},
      {"regional date", {{"FECHAIN", "01/04/2027"}, {"DETALLES", JSON::array()}}, "'01/04/2027' is not a valid date"},
      {"no such day", {{"FECHAOUT", "2027-02-30"}, {"DETALLES", JSON::array()}}, "'2027-02-30' is not a valid date"},
      {"two parts", {{"FECHAIN", "2027-04"}, {"DETALLES", JSON::array()}}, "'2027-04' is not a valid date"},
      {"date and time",
       {{"FECHAIN", "2027-04-01 10:00"}, {"DETALLES", JSON::array()}},
       "'2027-04-01 10:00' is not a valid date"},
      {"line adults", {{"DETALLES", {Linea({{"NUMADULTOS", "dos"}})}}}, "'dos' is not a valid integer value"},
      {"line departure", {{"DETALLES", {Linea({{"FECHA_SALIDA", "mañana"}})}}}, "'mañana' is not a valid date"},
      {"day price",
       {{"DETALLES", {Linea({{"PRECIOS_DIA_ESTANCIA_DETALLE", {{{"PRECIO", "80 €"}}}}})}}},
       "'80 €' is not a valid floating point value"},
      {"supplement quantity",
       {{"DETALLES", {Linea({{"SUPLEMENTOS", {{{"CANTIDAD", "-"}}}}})}}},
       "'-' is not a valid integer value"},
      {"deposit amount",
       {{"DEPOSITOS", {{{"FECHA", "2027-03-20"}, {"CONCEPTO_", "1"}, {"IMPORTE", "diez"}}}},
        {"DETALLES", JSON::array()}},
       "'diez' is not a valid floating point value"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TReservaHotel reserva;
    EXPECT_EQ(Reserva(c.datos, reserva), c.mensaje);
  }
}

// Required here means present and of list type: DETALLES is refused both when absent and when it
// is the text "ninguno". DEPOSITOS may be left out, as other tests do, but an object in its place
// is refused, and a deposit that is present needs its date, concept and amount.
TEST_F(MobileJsonEntradaTest, MissingRequiredKeysRaiseAnErrorNamingTheKey) {
  struct Caso {
    const char* clave;
    JSON datos;
  };
  JSON sinSuplementos = Linea();
  sinSuplementos.erase("SUPLEMENTOS");
  JSON sinEstancia = Linea();
  sinEstancia.erase("PRECIOS_DIA_ESTANCIA_DETALLE");
  JSON sinDiasSuplemento = Linea();
  sinDiasSuplemento.erase("PRECIOS_DIA_SUPL_DETALLE");
  const Caso casos[] = {
      {"DETALLES", {{"SERIE_", "1"}}},
      {"DETALLES", {{"DETALLES", "ninguno"}}},
      {"DEPOSITOS", {{"DEPOSITOS", JSON::object({{"FECHA", "2027-03-20"}})}, {"DETALLES", JSON::array()}}},
      {"SUPLEMENTOS", {{"DETALLES", {sinSuplementos}}}},
      {"PRECIOS_DIA_ESTANCIA_DETALLE", {{"DETALLES", {sinEstancia}}}},
      {"PRECIOS_DIA_SUPL_DETALLE", {{"DETALLES", {sinDiasSuplemento}}}},
      {"FECHA", {{"DEPOSITOS", {{{"CONCEPTO_", "1"}, {"IMPORTE", "10"}}}}, {"DETALLES", JSON::array()}}},
      {"CONCEPTO_", {{"DEPOSITOS", {{{"FECHA", "2027-03-20"}, {"IMPORTE", "10"}}}}, {"DETALLES", JSON::array()}}},
      {"IMPORTE", {{"DEPOSITOS", {{{"FECHA", "2027-03-20"}, {"CONCEPTO_", "1"}}}}, {"DETALLES", JSON::array()}}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.clave);
    TReservaHotel reserva;
    const std::string mensaje = Reserva(c.datos, reserva);
    // The quotes are part of the searched text. Without them the key FECHA would also be found in
    // a message about FECHAIN. The rest of the wording is left open, unlike in the conversion
    // test.
    EXPECT_NE(mensaje.find(std::string("'") + c.clave + "'"), std::string::npos) << mensaje;
    EXPECT_TRUE(reserva.Detalles.empty());
    EXPECT_TRUE(reserva.Depositos.empty());
  }

  for (const char* clave : {"NOMBRE", "APE1"}) {
    SCOPED_TRACE(clave);
    JSON datos = {{"NOMBRE", "Ana"}, {"APE1", "Ruiz"}};
    datos.erase(clave);
    TCliente cliente;
    try {
      mobile::ClienteDesdeJSON(*q, datos, cliente);
      // Reached when the call returns without throwing. Without this line a reader that accepted
      // the incomplete customer would let the test pass, since the check sits in the catch block.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + clave + "'"), std::string::npos) << e.what();
    }
  }
}

// Errors do not roll the booking back. The holder is read before the lines, the first line joins
// the list, the second stops at the date "x" and the third is not reached, which leaves one line.
TEST_F(MobileJsonEntradaTest, AFailingLineLeavesTheLinesBeforeItAndDropsItself) {
  TReservaHotel reserva;
  const JSON datos = {{"TITULAR", "Ana"}, {"DETALLES", {Linea(), Linea({{"FECHA_ENTRADA", "x"}}), Linea()}}};
  EXPECT_EQ(Reserva(datos, reserva), "'x' is not a valid date");
  EXPECT_EQ(reserva.TITULAR, "Ana");
  ASSERT_EQ(reserva.Detalles.size(), 1u);
  EXPECT_EQ(reserva.Detalles[0]->NUMERO_DETALLE_, 0);
}

TEST_F(MobileJsonEntradaTest, AbsentOptionalKeysKeepTheFieldsAndANewBookingTakesTheSalesSeries) {
  TReservaHotel reserva;
  // Each field gets a distinct value first, because a field reset by an absent key could otherwise
  // look the same as one that was kept. The series is the one not set here, and it comes out as
  // the session's 3.
  reserva.SetNumero(77);
  reserva.SetTitular("Antes");
  reserva.SetFacturada(2);
  reserva.SetCheckIn(true);
  reserva.SetDtoEstancia(7.5);
  reserva.SetLocalizador("LOC-1");
  reserva.EstadoReserva->SetCodigo("CON");
  reserva.GetCliente()->SetCliente(5);
  ASSERT_EQ(Reserva({{"DETALLES", JSON::array()}}, reserva), "");
  EXPECT_EQ(reserva.GetSerie()->GetSerie(), 3);
  EXPECT_EQ(reserva.GetNumero(), 77);
  EXPECT_EQ(reserva.TITULAR, "Antes");
  EXPECT_EQ(reserva.FACTURADA, 2);
  EXPECT_TRUE(reserva.CHECKIN);
  EXPECT_DOUBLE_EQ(reserva.DTO_ESTANCIA, 7.5);
  EXPECT_EQ(reserva.LOCALIZADOR_, "LOC-1");
  EXPECT_EQ(reserva.EstadoReserva->ESTADORESERVA_, "CON");
  EXPECT_EQ(reserva.GetCliente()->GetCliente(), 5);
  EXPECT_TRUE(reserva.Detalles.empty());

  // A customer code 0 keeps the customer; the series given wins.
  ASSERT_EQ(Reserva({{"SERIE_", "1"}, {"CLIENTE_", "0"}, {"DETALLES", JSON::array()}}, reserva), "");
  EXPECT_EQ(reserva.GetSerie()->GetSerie(), 1);
  EXPECT_EQ(reserva.GetCliente()->GetCliente(), 5);

  // For a block the same rule holds, and its days agree with the dates it already has: 1 to 4 May
  // gives 3, though the JSON names just the room.
  TBloqueoHabitacion bloqueo;
  bloqueo.SetCodigo(9);
  bloqueo.SetObservaciones("obras");
  bloqueo.SetFechaIni(D(2027, 5, 1));
  bloqueo.SetFechaFin(D(2027, 5, 4));
  mobile::BloqueoHabitacionDesdeJSON(*q, {{"HABITACION_", "202"}}, bloqueo);
  EXPECT_EQ(bloqueo.BLOQUEO_, 9);
  EXPECT_EQ(bloqueo.OBS_BLOQUEO, "obras");
  EXPECT_EQ(bloqueo.Habitacion->HABITACION_, "202");
  EXPECT_EQ(bloqueo.NDIAS, 3);
}

TEST_F(MobileJsonEntradaTest, ValuesWrittenByTheOutputSideReadBack) {
  struct Caso {
    const char* nombre;
    JSON valor;
    double dto;     // DTO_ESTANCIA read from `valor`, or -1: not a real
    int checkin;    // CHECKIN of booking and line: 1 set, 0 clear, -1 not tried
    int facturada;  // FACTURADA of the booking, or -1
    int alta;       // ALTA of a day price: 1 set, 0 clear, -1 not tried
  };
  // The targets read the same value differently. A check-in flag takes 1 and lower-case true, as
  // text or as JSON, and "TRUE" leaves it clear. FACTURADA of the booking takes true as 1 but also
  // keeps 2. ALTA takes 1 alone, so "true" does not set it.
  const Caso casos[] = {
      {"point", "12.5", 12.5, -1, -1, -1},
      {"comma", "12,5", 12.5, -1, -1, -1},
      {"JSON number", 12.5, 12.5, -1, -1, -1},
      {"text 1", "1", 1, 1, 1, 1},
      {"number 1", 1, 1, 1, 1, 1},
      {"text true", "true", -1, 1, 1, 0},
      {"literal true", true, -1, 1, 1, 0},
      {"upper case", "TRUE", -1, 0, 0, 0},
      {"text 0", "0", 0, 0, 0, 0},
      {"partly invoiced", "2", 2, 0, 2, 0},
      {"literal false", false, -1, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    if (c.dto >= 0) {
      TReservaHotel reserva;
      ASSERT_EQ(Reserva({{"DTO_ESTANCIA", c.valor}, {"DETALLES", {Linea({{"DTO_SUPLEMENTOS", c.valor}})}}}, reserva),
                "");
      EXPECT_DOUBLE_EQ(reserva.DTO_ESTANCIA, c.dto);
      EXPECT_DOUBLE_EQ(reserva.Detalles[0]->DTO_SUPLEMENTOS, c.dto);
    }
    if (c.checkin >= 0) {
      TReservaHotel reserva;
      // The flag starts at the opposite of the expected value. With "1" it starts clear and with
      // "0" it starts set, so a reader that ignored the key would fail in both directions.
      reserva.SetCheckIn(c.checkin == 0);
      ASSERT_EQ(Reserva({{"CHECKIN", c.valor},
                         {"FACTURADA", c.valor},
                         {"DETALLES", {Linea({{"CHECKIN", c.valor}, {"FACTURADA", c.valor}})}}},
                        reserva),
                "");
      EXPECT_EQ(reserva.CHECKIN, c.checkin == 1);
      EXPECT_EQ(reserva.Detalles[0]->CHECKIN, c.checkin == 1);
      EXPECT_EQ(reserva.FACTURADA, c.facturada);
      // A line is invoiced or not; the partly invoiced state is the booking's.
      EXPECT_EQ(reserva.Detalles[0]->FACTURADA, c.facturada == 1);
    }
    if (c.alta >= 0) {
      // Either mark alone opens the day price to the pricing.
      TPrecioDiaEstanciaDetalle alta;
      mobile::PreciosDiaEstanciaDesdeJSON({{"ALTA", c.valor}}, alta);
      EXPECT_EQ(alta.GetModificado(), c.alta == 1);
      TPrecioDiaEstanciaDetalle modificado;
      mobile::PreciosDiaEstanciaDesdeJSON({{"MODIFICADO", c.valor}}, modificado);
      EXPECT_EQ(modificado.GetModificado(), c.alta == 1);
    }
  }
}

// The keys of `origen` named, as they are.
JSON Copia(const JSON& origen, std::initializer_list<const char*> claves) {
  // at() throws when the key is not in `origen`, so a key the output side stopped writing or
  // renamed ends the test. Reading it with [] from a const object would be undefined behaviour.
  JSON copia = JSON::object();
  for (const char* clave : claves) copia[clave] = origen.at(clave);
  return copia;
}

// What the app copies from a booking it was sent (GetDetallesReservaMobile
// writes in the system's format or with '.') reads back as stored: the partly
// invoiced state, the check-in flags and the decimals.
TEST_F(MobileJsonEntradaTest, ValuesCopiedFromAStoredBookingsObjectKeepIt) {
  // FACTURADA=2 can only survive as a number, since a flag would turn it into 1, and the discounts
  // 12.5 and 2.75 have decimals, so the separator matters on the way out and back.
  db.Exec("UPDATE RESERVA_HOTEL SET FACTURADA=2, CHECKIN='S', DTO_ESTANCIA=12.5, DTO_SUPLEMENTOS=2.75, "
          "FORZAR_CUPO='S' WHERE RESERVAHOTEL_=1001");
  db.Exec("UPDATE DETALLERESERVA_HOTEL SET CHECKIN='S', FACTURADA='S', DTO_ESTANCIA=7.25, NUMNINOS=1 "
          "WHERE RESERVAHOTEL_=1001 AND NUMERO_DETALLE_=0");
  TReservaHotel almacenada;
  almacenada.GetSerie()->SetSerie(1);
  almacenada.SetNumero(1001);
  ASSERT_EQ(almacenada.Cargar(*q), 1);
  TFormatSettings punto = SpanishFormat();
  punto.DecimalSeparator = '.';

  // Both entries need the same pointer type for the braced list to be deduced, and &punto alone
  // would be a pointer to non-const, hence the cast.
  for (const TFormatSettings* fs : {&SpanishFormat(), static_cast<const TFormatSettings*>(&punto)}) {
    SCOPED_TRACE(std::string("separator ") + fs->DecimalSeparator);
    const JSON salida = mobile::ReservaAJSON(almacenada, *fs);
    // The dates are left out because the output writes 05/03/2027, a form the reader refuses, and
    // a line names them FECHAIN and FECHAOUT on output but FECHA_ENTRADA and FECHA_SALIDA on
    // input.
    JSON entrada = Copia(salida, {"SERIE_", "RESERVA_", "DTO_ESTANCIA", "DTO_SUPLEMENTOS", "FACTURADA", "CHECKIN",
                                  "CHECKOUT", "PORCUPO", "FORZARCUPO"});
    entrada["DETALLES"] = JSON::array();
    for (const JSON& linea : salida.at("DETALLES")) {
      JSON l =
          Copia(linea, {"TIPOHAB_", "HABITACION_", "REGIMEN_", "CHECKIN", "CHECKOUT", "FACTURADA", "PRECIOS_FIJADOS",
                        "NUMADULTOS", "NUMNINOS", "DTO_ESTANCIA", "DTO_SUPLEMENTOS", "SUPLEMENTOS"});
      // The reader refuses a line without these two lists, so they are sent empty and the day
      // prices take no part in this comparison.
      l["PRECIOS_DIA_ESTANCIA_DETALLE"] = JSON::array();
      l["PRECIOS_DIA_SUPL_DETALLE"] = JSON::array();
      entrada["DETALLES"].push_back(l);
    }

    TReservaHotel reserva;
    ASSERT_EQ(Reserva(entrada, reserva), "");
    EXPECT_EQ(reserva.GetSerie()->GetSerie(), 1);
    EXPECT_EQ(reserva.GetNumero(), 1001);
    EXPECT_EQ(reserva.FACTURADA, 2);
    EXPECT_TRUE(reserva.CHECKIN);
    EXPECT_FALSE(reserva.CHECKOUT);
    EXPECT_TRUE(reserva.FORZAR_CUPO);
    EXPECT_DOUBLE_EQ(reserva.DTO_ESTANCIA, 12.5);
    EXPECT_DOUBLE_EQ(reserva.DTO_SUPLEMENTOS, 2.75);
    ASSERT_EQ(reserva.Detalles.size(), almacenada.Detalles.size());
    for (size_t i = 0; i < reserva.Detalles.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const TDetalleReservaHotel& leida = *reserva.Detalles[i];
      const TDetalleReservaHotel& guardada = *almacenada.Detalles[i];
      EXPECT_EQ(leida.Habitacion->HABITACION_, guardada.Habitacion->HABITACION_);
      EXPECT_EQ(leida.CHECKIN, guardada.CHECKIN);
      EXPECT_EQ(leida.FACTURADA, guardada.FACTURADA);
      EXPECT_EQ(leida.PRECIOS_FIJADOS, guardada.PRECIOS_FIJADOS);
      EXPECT_EQ(leida.NUMNINOS, guardada.NUMNINOS);
      EXPECT_DOUBLE_EQ(leida.DTO_ESTANCIA, guardada.DTO_ESTANCIA);
      EXPECT_EQ(leida.Suplementos.size(), guardada.Suplementos.size());
    }
    EXPECT_TRUE(reserva.Detalles[0]->CHECKIN);
    EXPECT_TRUE(reserva.Detalles[0]->FACTURADA);
    EXPECT_DOUBLE_EQ(reserva.Detalles[0]->DTO_ESTANCIA, 7.25);
  }
}

// A line feed gets a carriage return in front of it unless it has one already. In
// "\nuno\n\ndos\r\n" the first three line feeds are widened and the closing pair stays, so a text
// already in the stored form is unchanged. A carriage return on its own is left as it is.
TEST_F(MobileJsonEntradaTest, NoteTextsTurnOnlyABareLineFeedIntoCarriageReturnLineFeed) {
  struct Caso {
    const char* texto;
    const char* guardado;
  };
  const Caso casos[] = {
      {"toallas\nsábanas", "toallas\r\nsábanas"},
      {"toallas\r\nsábanas", "toallas\r\nsábanas"},
      {"\nuno\n\ndos\r\n", "\r\nuno\r\n\r\ndos\r\n"},
      {"sin saltos", "sin saltos"},
      {"solo\rCR", "solo\rCR"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto);
    TNota nota;
    mobile::NotaDesdeJSON(*q, {{"NOTAHABITACION", c.texto}}, nota);
    EXPECT_EQ(nota.NOTAHABITACION, c.guardado);
  }
}

// A tie needs three things together: VINCULAR_RESERVA given as true or 1, a room, and a line of a
// booking not cancelled that holds the room on the note's day. When one is lacking the note has no
// line and TODAESTANCIA ends false even though the JSON says true; no error is raised.
TEST_F(MobileJsonEntradaTest, ANoteIsTiedToTheLineHoldingItsRoomOnItsDay) {
  struct Caso {
    const char* nombre;
    JSON datos;
    int reserva;  // booking of the tied line; 0: no line
    bool todaEstancia;
  };
  const Caso casos[] = {
      {"room 101 held by 1001",
       {{"FECHA", "2027-03-06"}, {"HABITACION_", "101"}, {"VINCULAR_RESERVA", "true"}, {"TODAESTANCIA", "true"}},
       1001,
       true},
      {"tie asked with 1",
       {{"FECHA", "2027-03-06"}, {"HABITACION_", "101"}, {"VINCULAR_RESERVA", "1"}, {"TODAESTANCIA", "1"}},
       1001,
       true},
      {"tie not asked",
       {{"FECHA", "2027-03-06"}, {"HABITACION_", "101"}, {"VINCULAR_RESERVA", "false"}, {"TODAESTANCIA", "true"}},
       0,
       false},
      {"no room", {{"FECHA", "2027-03-06"}, {"VINCULAR_RESERVA", "true"}, {"TODAESTANCIA", "true"}}, 0, false},
      {"room free that day",
       {{"FECHA", "2027-03-20"}, {"HABITACION_", "101"}, {"VINCULAR_RESERVA", "true"}, {"TODAESTANCIA", "true"}},
       0,
       false},
      {"cancelled booking's room",
       {{"FECHA", "2027-03-06"}, {"HABITACION_", "102"}, {"VINCULAR_RESERVA", "true"}, {"TODAESTANCIA", "true"}},
       0,
       false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TNota nota;
    nota.Limpiar();
    mobile::NotaDesdeJSON(*q, c.datos, nota);
    EXPECT_EQ(nota.TODAESTANCIA, c.todaEstancia);
    if (c.reserva == 0) {
      EXPECT_EQ(nota.GetLinea(), nullptr);
      continue;
    }
    ASSERT_NE(nota.GetLinea(), nullptr);
    ASSERT_NE(nota.GetLinea()->Reserva, nullptr);
    EXPECT_EQ(nota.GetLinea()->Reserva->GetNumero(), c.reserva);
    EXPECT_EQ(nota.GetLinea()->NUMERO_DETALLE_, 0);
  }

  // Without HABITACION_ the note's room is cleared; its key reads as 0 when
  // it is no number.
  TNota nota;
  // The room is set first so that clearing it can be seen. A note differs here from a block, where
  // an absent key keeps the field.
  nota.Habitacion->SetCodigo("101");
  mobile::NotaDesdeJSON(*q, {{"NOTAHABITACION_", "nueva"}, {"LISTADOGOBERNANTA", "false"}}, nota);
  EXPECT_EQ(nota.Habitacion->HABITACION_, "");
  // The text "nueva" gives 0 without an error, whereas a booking's RESERVA_ of "12a" raises one.
  EXPECT_EQ(nota.NOTAHABITACION_, 0);
  EXPECT_FALSE(nota.LISTADOGOBERNANTA);
}

TEST_F(MobileJsonEntradaTest, ABookingWithLinesSupplementsDayPricesAndDeposits) {
  // The values mix the forms the reader accepts: numbers as text and as JSON numbers, and decimals
  // with a comma (50,25) or a point (20.25). The first line fills the three lists that Linea()
  // leaves empty.
  const JSON datos = {
      {"RESERVA_", "0"},
      {"FECHAIN", "2027-04-01"},
      {"FECHAOUT", "2027-04-03"},
      {"ESTADORESERVA_", "CON"},
      {"REFERENCIA", "REF-9"},
      {"IDRESERVACHANNEL", "CH-1"},
      {"ID_OTA", "OTA-1"},
      {"PORCUPO", "false"},
      {"FORZARCUPO", "true"},
      {"TITULAR", "Ana Ruiz"},
      {"TLFTITULAR", 600000000},
      {"EMAILTITULAR", "ana@example.com"},
      {"CLIENTE_", "1"},
      {"OBSERVACIONES", "Llega tarde"},
      {"DEPOSITO", "50,25"},
      {"DEPOSITOS",
       {{{"FECHA", "2027-03-20"}, {"CONCEPTO_", "1"}, {"IMPORTE", "30"}},
        {{"FECHA", "2027-03-21"}, {"CONCEPTO_", 2}, {"IMPORTE", "20.25"}}}},
      {"TARIFAHOTEL_", "STD"},
      {"DETALLES",
       {Linea({{"HABITACION_", "101"},
               {"NUMADULTOS", "2"},
               {"NUMNINOS", 1},
               {"NUMCOMENSALES", "3"},
               {"PRECIOS_FIJADOS", "true"},
               {"SUPLEMENTOS",
                {{{"SUPLEMENTO_", "CAMA"}, {"SUPLEMENTO", "ignorado"}, {"CANTIDAD", "1"}, {"MAXCANTIDAD", "2"}}}},
               {"PRECIOS_DIA_ESTANCIA_DETALLE",
                {{{"DIA", "2027-04-01"},
                  {"PRECIO", "80,5"},
                  {"TARIFA_APLICADA", "STD"},
                  {"OFERTA_APLICADA", "1"},
                  {"ALTA", "1"}},
                 {{"DIA", "2027-04-02"}, {"PRECIO", "90"}, {"TARIFA_APLICADA", "STD"}, {"OFERTA_APLICADA", "x"}}}},
               {"PRECIOS_DIA_SUPL_DETALLE",
                {{{"DIA", "2027-04-01"},
                  {"PRECIO", "15"},
                  {"CANT", "1"},
                  {"SUPLEMENTO_", "CAMA"},
                  {"TARIFA_APLICADA", "STD"},
                  {"OFERTA_APLICADA", "0"},
                  {"MODIFICADO", "1"}},
                 {{"PRECIO", "15"}, {"SUPLEMENTO_", "CAMA"}}}}}),
        Linea({{"TIPOHAB_", "IND"}, {"NUMERODETALLE", "siete"}, {"FECHA_SALIDA", "2027-04-05"}}),
        Linea({{"NUMERODETALLE", "5"}})}}};

  TReservaHotel reserva;
  ASSERT_EQ(Reserva(datos, reserva), "");
  EXPECT_EQ(reserva.DatosSesion, &modulo);
  EXPECT_EQ(reserva.GetSerie()->GetSerie(), 3);
  EXPECT_EQ(reserva.FECHAIN, D(2027, 4, 1));
  EXPECT_EQ(reserva.FECHAOUT, D(2027, 4, 3));
  EXPECT_EQ(reserva.EstadoReserva->ESTADORESERVA_, "CON");
  EXPECT_EQ(reserva.REFERENCIA, "REF-9");
  EXPECT_EQ(reserva.ID_RESERVA_CHANNEL, "CH-1");
  EXPECT_EQ(reserva.ID_RESERVA_OTA, "OTA-1");
  EXPECT_FALSE(reserva.POR_CUPO);
  EXPECT_TRUE(reserva.FORZAR_CUPO);
  EXPECT_EQ(reserva.TELEFONO, "600000000");
  EXPECT_EQ(reserva.EMAIL, "ana@example.com");
  EXPECT_EQ(reserva.OBS_RESERVAHOTEL, "Llega tarde");
  EXPECT_DOUBLE_EQ(reserva.TOTAL_DEPOSITO, 50.25);
  EXPECT_EQ(reserva.Tarifa->TARIFAHOTEL_, "STD");
  // The customer is looked up.
  EXPECT_EQ(reserva.GetCliente()->GetCliente(), 1);
  // The JSON gives just the customer's code, so a name here can only come from the database.
  EXPECT_FALSE(reserva.GetCliente()->GetNombre().empty());

  ASSERT_EQ(reserva.Depositos.size(), 2u);
  // Deposits and lines point back to the booking object passed in, by address, so it must stay
  // where it is while they are in use.
  EXPECT_EQ(reserva.Depositos[0]->Reserva, &reserva);
  EXPECT_EQ(reserva.Depositos[0]->Fecha, D(2027, 3, 20));
  EXPECT_EQ(reserva.Depositos[0]->ConceptoCartera, 1);
  EXPECT_DOUBLE_EQ(reserva.Depositos[0]->Importe, 30);
  EXPECT_EQ(reserva.Depositos[1]->ConceptoCartera, 2);
  EXPECT_DOUBLE_EQ(reserva.Depositos[1]->Importe, 20.25);

  ASSERT_EQ(reserva.Detalles.size(), 3u);
  const TDetalleReservaHotel& l0 = *reserva.Detalles[0];
  EXPECT_EQ(l0.Reserva, &reserva);
  EXPECT_EQ(l0.DatosSesion, &modulo);
  EXPECT_EQ(l0.NUMERO_DETALLE_, 0);
  EXPECT_EQ(l0.TipoHabitacion->TIPOHABITACION, "Doble");  // looked up
  EXPECT_EQ(l0.Habitacion->HABITACION_, "101");
  EXPECT_EQ(l0.Regimen->REGIMEN_, "AD");
  EXPECT_EQ(l0.FECHAIN_DETALLE, D(2027, 4, 1));
  EXPECT_EQ(l0.FECHAOUT_DETALLE, D(2027, 4, 3));
  EXPECT_EQ(l0.NDIAS_DETALLE, 2);
  EXPECT_EQ(l0.NUMADULTOS, 2);
  EXPECT_EQ(l0.NUMNINOS, 1);
  EXPECT_EQ(l0.COMENSALES, 3);
  EXPECT_TRUE(l0.PRECIOS_FIJADOS);
  ASSERT_EQ(l0.Suplementos.size(), 1u);
  EXPECT_EQ(l0.Suplementos[0]->SUPLEMENTO_, "CAMA");
  EXPECT_EQ(l0.Suplementos[0]->SUPLEMENTO, "");  // the name is neither read nor looked up
  EXPECT_EQ(l0.Suplementos[0]->Cantidad, 1);
  EXPECT_EQ(l0.Suplementos[0]->CantidadMaxima, 2);
  ASSERT_EQ(l0.PreciosDiaEstancia.size(), 2u);
  const TPrecioDiaEstanciaDetalle& e0 = *l0.PreciosDiaEstancia[0];
  EXPECT_EQ(e0.Detalle, &l0);
  EXPECT_EQ(e0.DIA, D(2027, 4, 1));
  EXPECT_DOUBLE_EQ(e0.PRECIO, 80.5);
  EXPECT_EQ(e0.TarifaAplicada().TARIFAHOTEL_, "STD");
  // The code "1" reads as 1; the second day price sends "x", which gives 0 and no error, where a
  // bad PRECIO raises one.
  EXPECT_EQ(e0.OfertaAplicada().OFERTAHOTEL_, 1);
  EXPECT_TRUE(e0.GetNuevo());
  EXPECT_TRUE(e0.GetModificado());
  EXPECT_FALSE(l0.PreciosDiaEstancia[1]->GetModificado());
  EXPECT_EQ(l0.PreciosDiaEstancia[1]->OfertaAplicada().OFERTAHOTEL_, 0);
  ASSERT_EQ(l0.PreciosDiaSuplemento.size(), 2u);
  const TPrecioDiaSuplementoDetalle& s0 = *l0.PreciosDiaSuplemento[0];
  EXPECT_EQ(s0.Detalle, &l0);
  EXPECT_EQ(s0.Suplemento().SUPLEMENTO_, "CAMA");
  EXPECT_EQ(s0.CANTIDAD_DIA, 1);
  EXPECT_TRUE(s0.GetModificado());
  EXPECT_FALSE(l0.PreciosDiaSuplemento[1]->GetModificado());
  // Without DIA and CANT the reset's today and quantity 1 stay.
  EXPECT_EQ(l0.PreciosDiaSuplemento[1]->DIA, Date());
  EXPECT_EQ(l0.PreciosDiaSuplemento[1]->CANTIDAD_DIA, 1);
  // Totals come from the JSON's day prices: 80.5 + 90 for the nights, 15 + 15
  // for the supplement days.
  EXPECT_DOUBLE_EQ(l0.BASE_ESTANCIA, 200.5);

  // Of Linea()'s defaults the second line replaces the type and the departure, so 1 to 5 April
  // gives 4 days and the board remains AD.
  const TDetalleReservaHotel& l1 = *reserva.Detalles[1];
  EXPECT_EQ(l1.NUMERO_DETALLE_, 0);  // a line number that is no number
  EXPECT_EQ(l1.TipoHabitacion->TIPOHABITACION_, "IND");
  EXPECT_EQ(l1.NDIAS_DETALLE, 4);
  EXPECT_EQ(l1.Regimen->REGIMEN_, "AD");
  EXPECT_EQ(reserva.Detalles[2]->NUMERO_DETALLE_, 5);

  // Lines and deposits already held stay; new ones follow them.
  ASSERT_EQ(Reserva({{"DEPOSITOS", {{{"FECHA", "2027-03-22"}, {"CONCEPTO_", "1"}, {"IMPORTE", "1"}}}},
                     {"DETALLES", {Linea()}}},
                    reserva),
            "");
  EXPECT_EQ(reserva.Depositos.size(), 3u);
  ASSERT_EQ(reserva.Detalles.size(), 4u);
  // The number is not the position: the fourth line sends none and gets 0, the same as the first.
  EXPECT_EQ(reserva.Detalles[3]->NUMERO_DETALLE_, 0);
}

TEST_F(MobileJsonEntradaTest, ALineWithoutABoardTakesTheSessionDefault) {
  TReservaHotel reserva;
  JSON linea = Linea();
  linea.erase("REGIMEN_");
  ASSERT_EQ(Reserva({{"DETALLES", {linea}}}, reserva), "");
  EXPECT_EQ(reserva.Detalles[0]->Regimen->REGIMEN_, "SA");
}

// Days are the difference between the two dates, so an equal pair gives 0 and a reversed one also
// gives 0, not -2. From 27 February to 2 March 2027 there are 3, as that February has 28 days. The
// NUMDIAS of 99 sent with each case has no effect.
TEST_F(MobileJsonEntradaTest, ABlockComputesItsDays) {
  struct Caso {
    const char* ini;
    const char* fin;
    int dias;
  };
  const Caso casos[] = {
      {"2027-03-10", "2027-03-12", 2},
      {"2027-03-10", "2027-03-10", 0},
      {"2027-03-12", "2027-03-10", 0},
      {"2027-02-27", "2027-03-02", 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.ini) + " .. " + c.fin);
    TBloqueoHabitacion bloqueo;
    bloqueo.Limpiar();
    mobile::BloqueoHabitacionDesdeJSON(*q,
                                       {{"BLOQUEO_", "-1"},
                                        {"HABITACION_", "202"},
                                        {"FECHAINI", c.ini},
                                        {"FECHAFIN", c.fin},
                                        {"OBS", "x"},
                                        {"NUMDIAS", "99"}},
                                       bloqueo);
    EXPECT_EQ(bloqueo.BLOQUEO_, -1);
    EXPECT_EQ(bloqueo.NDIAS, c.dias);
  }
}

// The province is looked at only after the country was read as a number. With "PT" the country
// keeps 250 and the numeric province "8" is ignored too; with 620 and "Lisboa" the country changes
// and the province stays 3. Neither raises an error.
TEST_F(MobileJsonEntradaTest, ACustomerTakesItsCountryAndProvinceOnlyByNumber) {
  struct Caso {
    const char* nombre;
    JSON extra;
    int pais;
    int provincia;
  };
  const Caso casos[] = {
      {"Portugal, province kept", {{"PAIS", "620"}}, 620, 3},
      {"Spain and Barcelona", {{"PAIS", 724}, {"PROVINCIA", "8"}}, 724, 8},
      {"ISO code keeps both", {{"PAIS", "PT"}, {"PROVINCIA", "8"}}, 250, 3},
      {"province without country", {{"PROVINCIA", "8"}}, 250, 3},
      {"province not a number", {{"PAIS", "620"}, {"PROVINCIA", "Lisboa"}}, 620, 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    TCliente cliente;
    cliente.Pais.SetCodigo(250);
    cliente.Provincia.SetCodigo(3);
    JSON datos = {{"NOMBRE", "Ana"}, {"APE1", "Ruiz"}};
    datos.update(c.extra);
    mobile::ClienteDesdeJSON(*q, datos, cliente);
    EXPECT_EQ(cliente.Pais.GetCodigo(), c.pais);
    EXPECT_EQ(cliente.Provincia.GetCodigo(), c.provincia);
  }

  // Absent keys do not act alike here: without APE2 the second surname stays, but without CADTARJ
  // the card's expiry is cleared.
  TCliente cliente;
  cliente.SetCadTjtaCredito("12/29");
  cliente.SetApellido2("Antes");
  cliente.SetSexo("M");
  mobile::ClienteDesdeJSON(*q,
                           {{"NOMBRE", "Ana"},
                            {"APE1", "Ruiz"},
                            {"FECNAC", "1990-07-15"},
                            {"NUMDOC", "12345678Z"},
                            {"TIPOTARJ", "VISA"},
                            {"SEXO", JSON::object()},
                            {"TLFMOVIL", nullptr}},
                           cliente);
  // An object reads as the empty text, null as "null".
  EXPECT_EQ(cliente.SEXO, "");
  EXPECT_EQ(cliente.TLFMOVIL, "null");
  // The full name is put together from the names sent, so the kept second surname "Antes" is not
  // part of it.
  EXPECT_EQ(cliente.NOMBRE, "Ana Ruiz");
  EXPECT_EQ(cliente.APELLIDO2, "Antes");
  EXPECT_EQ(cliente.CAD_TJTA_CREDITO, "");
  EXPECT_EQ(cliente.FECHA_NAC, D(1990, 7, 15));
  EXPECT_EQ(cliente.NIF, "12345678Z");
  EXPECT_EQ(cliente.TIPO_TJTA_CREDITO, "VISA");

  // The same customer is read again: now APE2 is sent and joins the full name, while the given
  // name stays apart in NOMBREPILA.
  mobile::ClienteDesdeJSON(*q, {{"NOMBRE", "Ana"}, {"APE1", "Ruiz"}, {"APE2", "Gil"}, {"CADTARJ", "01/30"}}, cliente);
  EXPECT_EQ(cliente.NOMBRE, "Ana Ruiz Gil");
  EXPECT_EQ(cliente.NOMBREPILA, "Ana");
  EXPECT_EQ(cliente.CAD_TJTA_CREDITO, "01/30");
}

}  // namespace
