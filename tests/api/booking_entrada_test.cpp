// The reader of the booking site's texts: header, customer text, line text
// and line array, with the choices each caller makes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "api/booking_entrada.h"
#include "api/callcontext.h"
#include "platform/errors.h"

namespace {

using namespace booking;

// With its default values the reading accepts an empty customer date but no malformed one, and
// converts a supplement's price only when its flag is set. The tests below change one member at a
// time to get the other callers' readings.
const LecturaEntrada kNueva{};  // the newer booking save's reading

// The fields are name, telephone, booking date, deposit, cancellation deadline, cancellation
// charge and remarks. The charge may be missing altogether, which reads as 0, but once there is
// text for it, its closing "--" is required: "--0--0--12" fails, "--50--7--20,25--" is read.
// Decimals take a comma, and an empty deposit or date is an error, not 0.
TEST(BookingEntrada, HeaderFieldsSixAndSevenFollowTheSeparators) {
  struct Case {
    const char* name;
    std::string text;
    bool fails;
    // The expected values from here on count for readable texts; where the reading fails they are
    // fillers that are not compared.
    double deposito, importeAnulacion;
    int plazo;
    std::string observaciones;
  } cases[] = {
      {"all zero, nothing after the sixth", "Ana--600--2024-05-01--0--0--0--", false, 0, 0, 0, ""},
      {"ends after the fifth: no charge", "Ana--600--2024-05-01--12,5--3--", false, 12.5, 0, 3, ""},
      {"field 6 present", "Ana--600--2024-05-01--50--7--20,25--Late arrival", false, 50, 20.25, 7, "Late arrival"},
      {"remarks keep their --", "Ana--600--2024-05-01--0--0--0--a--b--c", false, 0, 0, 0, "a--b--c"},
      {"field 6 without its --", "Ana--600--2024-05-01--0--0--12", true, 0, 0, 0, ""},
      {"deposit with a point", "Ana--600--2024-05-01--12.5--0--0--", true, 0, 0, 0, ""},
      {"empty deposit", "Ana--600--2024-05-01----0--0--", true, 0, 0, 0, ""},
      {"no booking date", "Ana--600----0--0--0--", true, 0, 0, 0, ""},
      {"one-digit month in the booking date", "Ana--600--2024-5-01--0--0--0--", true, 0, 0, 0, ""},
      {"deadline as a word", "Ana--600--2024-05-01--0--two--0--", true, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refused header must raise the conversion error and gives no partial result, so there is
    // nothing further to compare.
    if (c.fails) {
      EXPECT_THROW(LeerCabecera(c.text, kNueva), EConvertError);
      continue;
    }
    const CabeceraWeb h = LeerCabecera(c.text, kNueva);
    EXPECT_EQ(h.titular, "Ana");
    EXPECT_EQ(h.telefono, "600");
    EXPECT_EQ(h.fechaReserva.Val, EncodeDate(2024, 5, 1).Val);
    EXPECT_DOUBLE_EQ(h.deposito, c.deposito);
    EXPECT_EQ(h.plazoAnulacion, c.plazo);
    EXPECT_DOUBLE_EQ(h.importeAnulacion, c.importeAnulacion);
    // Whatever follows the sixth separator is taken whole, so a customer's own "--" in the remarks
    // does not cut them: "a--b--c" comes back unchanged.
    EXPECT_EQ(h.observaciones, c.observaciones);
  }
}

TEST(BookingEntrada, ChangeHeaderConvertsItsSixFields) {
  // Here the sixth field ends with the text, without a closing "--", a form that the header of a
  // new booking refuses.
  const CabeceraCambio c = LeerCabeceraCambio("Ana--600--2024-05-01--50,5--3--20", kNueva);
  EXPECT_EQ(c.titular, "Ana");
  EXPECT_EQ(c.telefono, "600");
  EXPECT_EQ(c.fecha.Val, EncodeDate(2024, 5, 1).Val);
  EXPECT_DOUBLE_EQ(c.deposito, 50.5);
  EXPECT_EQ(c.entero, 3);
  EXPECT_DOUBLE_EQ(c.importe, 20);
  // After the deposit 50, the four dashes are two separators with nothing between them or after
  // them: the fifth and sixth fields are empty, and both are accepted.
  EXPECT_NO_THROW(LeerCabeceraCambio("Ana--600--2024-05-01--50----", kNueva));
  // The refusals are a day that does not exist, a deposit in words, an empty date and a decimal
  // point. Unlike the last two fields, the date may not be empty.
  for (const char* malo : {"Ana--600--2024-02-30--50--3--20", "Ana--600--2024-05-01--cincuenta--3--20",
                           "Ana--600----50--3--20", "Ana--600--2024-05-01--50--3--2.5"}) {
    SCOPED_TRACE(malo);
    EXPECT_THROW(LeerCabeceraCambio(malo, kNueva), EConvertError);
  }
}

// The 21 customer fields, each followed by "--", with the three dates given.
std::string Cliente(const std::string& expedicion, const std::string& nacimiento, const std::string& caducidad,
                    const std::string& provincia = "8") {
  // The dates and the province go in unchecked, so a test can place an empty or malformed value at
  // fields 3, 8, 12 and 21 while the rest stays readable.
  return "DNI--12345678Z--" + expedicion + "--Ana--Ruiz--Sanz--M--" + nacimiento + "--724--Calle Mayor 1--Bilbao--" +
         provincia + "--16--724--944000000--600000000--48001--ana@example.com--VISA--4111111111111111--" + caducidad +
         "--";
}

TEST(BookingEntrada, CustomerTextReadsItsFieldsInOrder) {
  // The text after the 21st field must be ignored, and the empty issue date must read as 0, the
  // value for no date.
  const ClienteWeb c = LeerCliente(Cliente("", "1980-02-29", "2026-03-31") + "ignored--", kNueva);
  EXPECT_EQ(c.tipoDocumento, "DNI");
  EXPECT_EQ(c.documento, "12345678Z");
  EXPECT_EQ(c.fechaExpedicion.Val, 0);
  EXPECT_EQ(c.nombre, "Ana");
  EXPECT_EQ(c.apellido1, "Ruiz");
  EXPECT_EQ(c.apellido2, "Sanz");
  EXPECT_EQ(c.sexo, "M");
  EXPECT_EQ(c.fechaNacimiento.Val, EncodeDate(1980, 2, 29).Val);
  // The country, province and region codes are converted to integers, while telephones, postal
  // code and card number stay text.
  EXPECT_EQ(c.paisNacimiento, 724);
  EXPECT_EQ(c.direccion, "Calle Mayor 1");
  EXPECT_EQ(c.poblacion, "Bilbao");
  EXPECT_EQ(c.provincia, 8);
  EXPECT_EQ(c.autonomia, 16);
  EXPECT_EQ(c.pais, 724);
  EXPECT_EQ(c.telefonoFijo, "944000000");
  EXPECT_EQ(c.telefonoMovil, "600000000");
  EXPECT_EQ(c.codigoPostal, "48001");
  EXPECT_EQ(c.email, "ana@example.com");
  EXPECT_EQ(c.tipoTarjeta, "VISA");
  EXPECT_EQ(c.numeroTarjeta, "4111111111111111");
  EXPECT_EQ(c.caducidadTarjeta.Val, EncodeDate(2026, 3, 31).Val);
}

TEST(BookingEntrada, CustomerDatesFollowTheCallersRule) {
  LecturaEntrada diez;
  // This rule looks at the length first: a text that is not ten characters long counts as no date,
  // and one that is must convert. So "1980-2-29", with nine characters, gives 0, but "1981-02-29"
  // and "19800229xx" fail. The default rule refuses all three.
  diez.fechasCliente = ReglaFecha::DiezCaracteres;
  struct Case {
    const char* name;
    std::string nacimiento;
    std::optional<double> opcional, diezCaracteres;  // none: the reading fails
  } cases[] = {
      {"yyyy-mm-dd", "1980-02-29", EncodeDate(1980, 2, 29).Val, EncodeDate(1980, 2, 29).Val},
      {"empty", "", 0.0, 0.0},
      {"one-digit month", "1980-2-29", std::nullopt, 0.0},
      {"one-digit day", "1980-02-9", std::nullopt, 0.0},
      {"a day that does not exist", "1981-02-29", std::nullopt, std::nullopt},
      {"ten characters that are no date", "19800229xx", std::nullopt, std::nullopt},
      {"other separators", "1980/02/29", EncodeDate(1980, 2, 29).Val, EncodeDate(1980, 2, 29).Val},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Cliente("", c.nacimiento, "");
    // The condition asks whether a value is expected at all, not whether it is zero: the empty
    // date's 0.0 still takes the comparing branch.
    if (c.opcional) EXPECT_EQ(LeerCliente(text, kNueva).fechaNacimiento.Val, *c.opcional);
    else EXPECT_THROW(LeerCliente(text, kNueva), EConvertError);
    if (c.diezCaracteres) EXPECT_EQ(LeerCliente(text, diez).fechaNacimiento.Val, *c.diezCaracteres);
    else EXPECT_THROW(LeerCliente(text, diez), EConvertError);
  }
  // The province is a number, so a name in its place is refused even when the dates are empty.
  EXPECT_THROW(LeerCliente(Cliente("", "", "", "Bizkaia"), kNueva), EConvertError);
}

TEST(BookingEntrada, ACustomerFieldThatDoesNotConvertIsNamedButNotQuoted) {
  // A "--" in the landline shifts the card number into the expiry date.
  std::string texto = Cliente("", "", "");
  // The extra separator moves all later fields by one: the mobile field gets 000000, the postal
  // code 600000000, the email 48001, the card type the address and the card number VISA. Those are
  // texts and accept anything, so the first field that fails to convert is the expiry date, which
  // now holds the card number.
  texto.replace(texto.find("944000000"), 9, "944--000000");
  texto.replace(texto.find("4111111111111111"), 16, "5500000000000004");
  try {
    LeerCliente(texto, kNueva);
    // Reached only if the shifted text was read without an error, which would otherwise pass
    // unnoticed.
    ADD_FAILURE() << "read";
  } catch (const EConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("caducidad de la tarjeta"), std::string::npos) << e.what();
    // Looking for the first six digits instead of the whole number also catches a message that
    // quotes a shortened value.
    EXPECT_EQ(std::string(e.what()).find("550000"), std::string::npos) << e.what();
  }
}

TEST(BookingEntrada, LabelledCustomerBlock) {
  ClienteWeb soloNombre;
  soloNombre.nombre = "Ana";
  soloNombre.email = "ana@example.com";
  // Empty texts, zero numbers and missing dates are left out together with their labels, and a
  // group of fields with nothing in it leaves no blank line. The two filled fields belong to
  // different groups, hence two lines.
  EXPECT_EQ(BloqueCliente(soloNombre), "Nombre: Ana\r\nEmail: ana@example.com\r\n");
  EXPECT_EQ(BloqueCliente(ClienteWeb{}), "");

  // With all fields filled, the fields of a group are joined by "  ||  " and the groups by CRLF.
  // The card group comes last and has no line end, and dates are written dd/mm/yyyy.
  const ClienteWeb c = LeerCliente(Cliente("2010-01-02", "1980-02-29", "2026-03-31"), kNueva);
  EXPECT_EQ(
      BloqueCliente(c),
      "Nombre: Ana  ||  Primer Apellido: Ruiz  ||  Segundo Apellido: Sanz  ||  Tipo de Documento: DNI  ||  "
      "N\xC3\xBAmero de Documento: 12345678Z  ||  Fecha de Expedici\xC3\xB3n: 02/01/2010  ||  Sexo: M\r\n"
      "Fecha de Nacimiento: 29/02/1980  ||  Nacionalidad: 724\r\n"
      "Direcci\xC3\xB3n: Calle Mayor 1  ||  Poblaci\xC3\xB3n: Bilbao  ||  C\xC3\xB3"
      "digo Postal: 48001  ||  "
      "Provincia: 8  ||  Autonom\xC3\xAD"
      "a: 16  ||  Pa\xC3\xADs: 724\r\n"
      "Tf. Fijo: 944000000  ||  Tf. M\xC3\xB3vil: 600000000  ||  Email: ana@example.com\r\n"
      "Tipo de Tarjeta: VISA  ||  N\xC3\xBAmero de Tarjeta: 4111111111111111  ||  Caducidad de Tarjeta: 31/03/2026");
}

// The order is room type, board, arrival, departure, seven flags, three counts, adults, stay price
// and the supplement prices, which are all empty here.
const char kLinea180[] = "[DOB--AD--2024-05-01--2024-05-03--N--N--N--N--N--N--N--0--0--0--2--180,00--------------]";

TEST(BookingEntrada, ALineItemOfTheTextForm) {
  const auto items = ItemsLineas(kLinea180);
  // Stops the test before items[0] is used if the split found nothing.
  ASSERT_EQ(items.size(), 1u);
  const LineaWeb d = LeerLinea(items[0], kNueva);
  EXPECT_EQ(d.tipoHabitacion, "DOB");
  EXPECT_EQ(d.regimen, "AD");
  EXPECT_EQ(d.fechaEntrada.Val, EncodeDate(2024, 5, 1).Val);
  EXPECT_EQ(d.fechaSalida.Val, EncodeDate(2024, 5, 3).Val);
  for (std::size_t i = 0; i < kSuplementosLinea; ++i) {
    EXPECT_FALSE(d.Marcado(i));
    // A supplement without a price holds no value at all, which keeps it apart from a price of 0.
    EXPECT_FALSE(d.preciosSuplemento[i]);
  }
  EXPECT_EQ(d.adultos, 2);
  ASSERT_TRUE(d.precioEstancia);
  EXPECT_DOUBLE_EQ(*d.precioEstancia, 180);
}

TEST(BookingEntrada, LineItemsTable) {
  LecturaEntrada antigua;
  // The older reading converts a supplement price whether or not its flag is set, so "99,x" under
  // the flag "N" fails there and is skipped by the newer one.
  antigua.preciosSoloConMarca = false;
  struct Case {
    const char* name;
    std::string text;
    // Points at kNueva or at antigua above; both outlive the loop that uses it.
    const LecturaEntrada* lectura;
    bool fails;
    // Left null in the cases that fail, since the loop moves on before calling it.
    std::function<void(const std::vector<LineaWeb>&)> check;
  } cases[] = {
      {"one-digit month: no arrival, no error",
       "[DOB--AD--2024-5-1--2024-05-03--N--N--N--N--N--N--N--0--0--0--2--180,00--------------]", &kNueva, false,
       [](const auto& v) { EXPECT_EQ(v[0].fechaEntrada.Val, 0); }},
      {"a comma between items becomes the second item's skipped first character",
       std::string(kLinea180) + "," + kLinea180, &kNueva, false,
       [](const auto& v) {
         ASSERT_EQ(v.size(), 2u);
         EXPECT_EQ(v[0].tipoHabitacion, "DOB");
         // The first character of an item is dropped without checking that it is a bracket. Here
         // the comma is dropped instead, so the second item's own "[" stays in its room type.
         EXPECT_EQ(v[1].tipoHabitacion, "[DOB");
       }},
      {"older reading converts an unflagged malformed price",
       "[DOB--AD--2024-05-01--2024-05-03--Si--N----x--S--S--S--2--0--0--2--180--22--99,x--------5--11]", &antigua, true,
       nullptr},
      {"flags and supplement prices, newer reading",
       "[DOB--AD--2024-05-01--2024-05-03--Si--N----x--S--S--S--2--0--0--2--180--22--99,x--------5--11]", &kNueva, false,
       [](const auto& v) {
         const LineaWeb& d = v[0];
         // A flag keeps its first character, so "Si" becomes "S", and an empty flag becomes "-".
         // Of these, "S" counts as marked.
         EXPECT_EQ(d.marcas[0], "S");
         EXPECT_EQ(d.marcas[1], "N");
         EXPECT_EQ(d.marcas[2], "-");
         EXPECT_EQ(d.marcas[3], "x");
         EXPECT_TRUE(d.Marcado(0));
         EXPECT_FALSE(d.Marcado(1));
         EXPECT_EQ(d.unidadesNino, 2);
         EXPECT_DOUBLE_EQ(d.preciosSuplemento[0].value_or(-1), 22);
         // Unflagged: never converted, so "99,x" does not fail.
         EXPECT_FALSE(d.preciosSuplemento[1]);
         // This supplement is flagged "S" but its price is empty: that means no price and is not
         // an error.
         EXPECT_FALSE(d.preciosSuplemento[4]);
         // The -1 stands in for a missing price, so its absence shows as a failed comparison
         // instead of an access to an empty optional.
         EXPECT_DOUBLE_EQ(d.preciosSuplemento[5].value_or(-1), 5);
         EXPECT_DOUBLE_EQ(d.preciosSuplemento[kSuplementoNino].value_or(-1), 11);
       }},
      {"older reading converts every price",
       "[DOB--AD--2024-05-01--2024-05-03----------------0--0--0--2--180--22--9,5----------33,3]", &antigua, false,
       [](const auto& v) {
         const LineaWeb& d = v[0];
         // Seven empty flags come back as "-", yet the prices 22, 9,5 and 33,3 are converted
         // below, because this reading does not look at the flags.
         for (const std::string& m : d.marcas) EXPECT_EQ(m, "-");
         EXPECT_DOUBLE_EQ(d.preciosSuplemento[0].value_or(-1), 22);
         EXPECT_DOUBLE_EQ(d.preciosSuplemento[1].value_or(-1), 9.5);
         EXPECT_FALSE(d.preciosSuplemento[2]);
         EXPECT_DOUBLE_EQ(d.preciosSuplemento[kSuplementoNino].value_or(-1), 33.3);
       }},
      {"a child price without its flag is still converted",
       "[DOB--AD--2024-05-01--2024-05-03--N--N--N--N--N--N--N--0--0--0--2--180--------------1,x]", &kNueva, true,
       nullptr},
      {"a stay price with a point", "[DOB--AD--2024-05-01--2024-05-03--N--N--N--N--N--N--N--0--0--0--2--180.5--]",
       &kNueva, true, nullptr},
      {"an empty text holds no item", "", &kNueva, false, [](const auto& v) { EXPECT_TRUE(v.empty()); }},
      {"no closing bracket after a good item", std::string(kLinea180) + "[DOB--AD--2024-05-01", &kNueva, true, nullptr},
      {"no closing bracket at all", std::string(100000, '['), &kNueva, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A text that never closes must end its reading: read on a thread of its
    // own with a time limit.
    auto leer = std::async(std::launch::async, [&] {
      std::vector<LineaWeb> lineas;
      // Splitting and reading both happen on the thread, so an error from either one is kept in
      // the future until get() is called.
      for (const std::string& item : ItemsLineas(c.text)) lineas.push_back(LeerLinea(item, *c.lectura));
      return lineas;
    });
    // An error also makes the future ready, so this check fails only when the reading is still
    // running at the limit. It relies on std::launch::async: a deferred task would not start and
    // would never report ready.
    ASSERT_EQ(leer.wait_for(api::kLimiteLlamada), std::future_status::ready);
    if (c.fails) {
      // get() throws the thread's error again here. It may be called once per future, which is why
      // the two outcomes take separate branches.
      EXPECT_THROW(leer.get(), EConvertError);
      continue;
    }
    c.check(leer.get());
  }
}

TEST(BookingEntrada, LineArrayMembersAndConversions) {
  // Numbers may come as JSON numbers or as text, and text prices use a decimal comma. The
  // departure has a one-digit month and day, which this reader accepts although the line text
  // reads such a date as none. The member OTRO is unknown and must be ignored.
  const std::string texto = R"([{"TIPOHAB_":"DOB","REGIMEN_":"AD","FECHAIN":"2024-05-01","FECHAOUT":"2024-5-3",
      "SUPLEMENTOS":[{"SUPLEMENTO_":"S","CANTIDAD":2,"PRECIO":44},{"SUPLEMENTO_":"N","CANTIDAD":"dos","PRECIO":"5,5"}],
      "GASTOS":[{"ARTICULO_":"PARK","CANTIDAD":"3","PRECIO":"12,10"}],
      "COMENSALES":"x","NUMNINOS":0,"NUMADULTOS":"2","PRECIOESTANCIA":180,"OTRO":true}])";
  const auto lineas = LeerLineasJson(texto);
  ASSERT_EQ(lineas.size(), 1u);
  const LineaJson& d = lineas[0];
  EXPECT_EQ(d.tipoHabitacion, "DOB");
  EXPECT_EQ(d.regimen, "AD");
  EXPECT_EQ(d.fechaEntrada.Val, EncodeDate(2024, 5, 1).Val);
  EXPECT_EQ(d.fechaSalida.Val, EncodeDate(2024, 5, 3).Val);
  ASSERT_EQ(d.suplementos.size(), 2u);
  EXPECT_EQ(d.suplementos[0].codigo, "S");
  EXPECT_EQ(d.suplementos[0].cantidad, 2);
  EXPECT_DOUBLE_EQ(d.suplementos[0].precio, 44);
  EXPECT_EQ(d.suplementos[1].cantidad, 1);  // not an integer
  EXPECT_DOUBLE_EQ(d.suplementos[1].precio, 5.5);
  ASSERT_EQ(d.gastos.size(), 1u);
  EXPECT_EQ(d.gastos[0].articulo, "PARK");
  EXPECT_EQ(d.gastos[0].cantidad, 3);
  EXPECT_DOUBLE_EQ(d.gastos[0].precio, 12.10);
  // A number of diners that is no integer falls back to 1, like the supplement quantity "dos"
  // above. A real 0, as for the children, stays 0.
  EXPECT_EQ(d.comensales, 1);
  EXPECT_EQ(d.ninos, 0);
  EXPECT_EQ(d.adultos, 2);
  EXPECT_DOUBLE_EQ(d.precioEstancia, 180);
}

TEST(BookingEntrada, LineArrayRefusals) {
  // The text stops right before the stay price, so a case can add its own value and closing
  // brackets.
  const std::string bien =
      R"({"TIPOHAB_":"DOB","REGIMEN_":"AD","FECHAIN":"2024-05-01","FECHAOUT":"2024-05-03","SUPLEMENTOS":[],)"
      R"("GASTOS":[],"COMENSALES":0,"NUMNINOS":0,"NUMADULTOS":2,"PRECIOESTANCIA":)";
  // A JSON 180.5 is refused although the text "180,5" is read, so a fraction has to come as text
  // with a comma. GASTOS may be empty but not absent. The bad date is made by replacing the ten
  // characters of the departure. An empty array is valid and simply holds no lines.
  struct Case {
    const char* name;
    std::string text;
    bool fails;
  } cases[] = {
      {"JSON 180", "[" + bien + "180}]", false},
      {"JSON 180.5", "[" + bien + "180.5}]", true},
      {"text 180,5", "[" + bien + "\"180,5\"}]", false},
      {"without GASTOS",
       R"([{"TIPOHAB_":"DOB","REGIMEN_":"AD","FECHAIN":"2024-05-01","FECHAOUT":"2024-05-03","SUPLEMENTOS":[],)"
       R"("COMENSALES":0,"NUMNINOS":0,"NUMADULTOS":2,"PRECIOESTANCIA":180}])",
       true},
      {"a date that is no date",
       "[" + bien.substr(0, bien.find("2024-05-03")) +
           "ma\xC3\xB1"
           "ana" +
           bien.substr(bien.find("2024-05-03") + 10) + "180}]",
       true},
      {"not JSON", "[" + bien + "180}", true},
      {"not an array", bien + "180}", true},
      {"an element that is no object", "[1]", true},
      {"empty array", "[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fails) EXPECT_THROW(LeerLineasJson(c.text), EConvertError);
    else EXPECT_NO_THROW(LeerLineasJson(c.text));
  }
}

TEST(BookingEntrada, LineArrayTextIsCutToAscii) {
  // The literal is split after \x93 because the next letter, "B", is a hex digit and would become
  // part of the escape.
  const auto lineas = LeerLineasJson(
      "[{\"TIPOHAB_\":\"D\xC3\x93"
      "B\",\"REGIMEN_\":\"AD\",\"FECHAIN\":\"2024-05-01\",\"FECHAOUT\":\"2024-05-03\","
      "\"SUPLEMENTOS\":[],\"GASTOS\":[],\"COMENSALES\":0,\"NUMNINOS\":0,\"NUMADULTOS\":2,\"PRECIOESTANCIA\":180}]");
  ASSERT_EQ(lineas.size(), 1u);
  // The accented letter is two bytes in UTF-8 but becomes a single "?", so the replacement goes by
  // character, not by byte.
  EXPECT_EQ(lineas[0].tipoHabitacion, "D?B");
}

}  // namespace
