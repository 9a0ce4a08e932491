// The mobile app's offers for a booking line over HTTPS: which day prices of
// the line the app sends take an offer of their rate, and what the app reads
// when the line cannot be priced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mobile_test_support.h"
#include "older_bookings_fixture.h"

namespace {

using JSON = nlohmann::ordered_json;
using mobile_test::MobileApi;
using mobile_test::Respuesta;
using older_bookings::Dia;
using older_bookings::Strings;

const char kMetodo[] = "AplicarOfertasDetalleReserva";
const std::string kError = "Error aplicando ofertas en el detalle de la reserva: ";
const std::string kIntentando = "Intentando aplicar ofertas del detalle...";

// Rate MOV lists offer 901 (10 % off, booked at least 30 days ahead) and
// offer 902 (half price with no lead time, for customer 1 only).
void Preparar(TestDb& db) {
  db.ExecCommitted("INSERT INTO TARIFA_HOTEL (TARIFAHOTEL_, TARIFAHOTEL) VALUES ('MOV', 'Móvil')");
  const char* columnas =
      "INSERT INTO OFERTA_HOTEL (OFERTAHOTEL_, OFERTAHOTEL, APLICABLE_ESTANCIA, DTO_PORCENTAJE, DTO_IMPORTE, DTO_XY_X, "
      "DTO_XY_Y, ESTANCIA_MINIMA, ESTANCIA_MAXIMA, ANTELACION_RESERVA, APLICABLE_LUNES, APLICABLE_MARTES, "
      "APLICABLE_MIERCOLES, APLICABLE_JUEVES, APLICABLE_VIERNES, APLICABLE_SABADO, APLICABLE_DOMINGO) VALUES ";
  db.ExecCommitted(std::string(columnas) + "(901, 'Anticipada', 'S', 10, 0, 0, 0, 0, 0, 30, 'S', 'S', 'S', 'S', "
                                           "'S', 'S', 'S')");
  db.ExecCommitted(std::string(columnas) + "(902, 'Clientes', 'S', 50, 0, 0, 0, 0, 0, 0, 'S', 'S', 'S', 'S', 'S', "
                                           "'S', 'S')");
  db.ExecCommitted("INSERT INTO OFERTAHOTEL_CLIENTES (OFERTAHOTEL_, CLIENTE_) VALUES (902, 1)");
  for (const char* oferta : {"901", "902"})
    db.ExecCommitted(std::string("INSERT INTO TARIFAHOTEL_OFERTAS (TARIFAHOTEL_, OFERTAHOTEL_) VALUES ('MOV', ") +
                     oferta + ")");
}

// One night of the line as the app sends it.
JSON Noche(int dia, const char* tarifa, const char* oferta, const char* alta, const char* modificado) {
  return {{"DIA", Dia(dia)},           {"PRECIO", "125"}, {"TARIFA_APLICADA", tarifa},
          {"OFERTA_APLICADA", oferta}, {"ALTA", alta},    {"MODIFICADO", modificado}};
}

// A DOB line of five nights from `llegada` (days from today): the first new,
// the second modified, the third neither, the fourth already with offer 902,
// the fifth new but priced from no rate.
JSON Linea(int llegada) {
  JSON noches = JSON::array({Noche(llegada, "MOV", "0", "1", "0"), Noche(llegada + 1, "MOV", "0", "0", "1"),
                             Noche(llegada + 2, "MOV", "0", "0", "0"), Noche(llegada + 3, "MOV", "902", "1", "0"),
                             Noche(llegada + 4, "", "0", "1", "0")});
  return {{"TIPOHAB_", "DOB"},
          {"REGIMEN_", "SA"},
          {"FECHA_ENTRADA", Dia(llegada)},
          {"FECHA_SALIDA", Dia(llegada + 5)},
          {"NUMADULTOS", "2"},
          {"DTO_ESTANCIA", "5"},
          {"SUPLEMENTOS", JSON::array()},
          {"PRECIOS_DIA_ESTANCIA_DETALLE", noches},
          {"PRECIOS_DIA_SUPL_DETALLE", JSON::array()}};
}

// "price" or "price*offer" per night of the reply.
Strings Noches(const JSON& detalle) {
  Strings v;
  for (const JSON& p : detalle.at("PRECIOS_DIA_ESTANCIA_DETALLE")) {
    const std::string oferta = p.at("OFERTA_APLICADA").get<std::string>();
    v.push_back(p.at("PRECIO").get<std::string>() + (oferta == "0" ? "" : "*" + oferta));
  }
  return v;
}

TEST(MobileOfertas, TheMarkedNightsOfARateTakeItsOffersFromTheMomentOfTheCall) {
  MobileApi m(schema::Kind::Hotel, Preparar);
  struct Caso {
    const char* nombre;
    int llegada;
    Strings noches;
  };
  const Caso casos[] = {
      // Only new or modified nights that name a rate and carry no offer.
      {"arrival 40 days ahead: the advance offer applies", 40, {"112,5*901", "112,5*901", "125", "125*902", "125"}},
      // The lead time counts from now; the customers' offer never applies,
      // the line has no customer.
      {"arrival 10 days ahead: no offer applies", 10, {"125", "125", "125", "125*902", "125"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = m.Enviar(kMetodo, Linea(c.llegada).dump());
    EXPECT_EQ(r.error, "");
    ASSERT_TRUE(r.valor.is_object()) << r.valor;
    EXPECT_EQ(Noches(r.valor), c.noches);
    // The line as the booking lines are written, its other values as sent.
    EXPECT_EQ(r.valor.value("TIPOHAB_", ""), "DOB");
    EXPECT_EQ(r.valor.value("FECHAIN", ""), older_bookings::F(c.llegada));
    EXPECT_EQ(r.valor.value("NUMADULTOS", ""), "2");
    EXPECT_EQ(r.valor.value("DTO_ESTANCIA", ""), "5");
    EXPECT_EQ(r.valor.value("RESERVA_", ""), "0");
    EXPECT_EQ(r.valor.value("CLIENTE_", ""), "0");
    EXPECT_EQ(r.valor.at("PRECIOS_DIA_ESTANCIA_DETALLE").at(0).value("TARIFA_APLICADA", ""), "MOV");
  }
  EXPECT_TRUE(m.LogContiene(0, kIntentando));
  // Nothing was written.
  EXPECT_EQ(FilasConfirmadas(m.Db(), "SELECT COUNT(*) FROM DETALLERESERVA_PRECIODIAEST WHERE TARIFA_APLICADA_ = "
                                     "'MOV'"),
            Strings{"0"});
}

TEST(MobileOfertas, ALineThatCannotBePricedAnswersAnEmptyObjectAndTheText) {
  MobileApi m(schema::Kind::Hotel, Preparar);
  JSON sinPrecios = Linea(40);
  sinPrecios.erase("PRECIOS_DIA_ESTANCIA_DETALLE");
  JSON diaMalo = Linea(40);
  diaMalo["PRECIOS_DIA_ESTANCIA_DETALLE"][0]["DIA"] = "2027-13-45";
  struct Caso {
    const char* nombre;
    std::string cuerpo;
    const char* mensaje;  // what the error names after the handler's text
  };
  const Caso casos[] = {
      {"a required list missing", sinPrecios.dump(), "PRECIOS_DIA_ESTANCIA_DETALLE"},
      {"a day that is not a date", diaMalo.dump(), "2027-13-45"},
      {"not an object", "[1,2]", "SUPLEMENTOS"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = m.Enviar(kMetodo, c.cuerpo);
    EXPECT_EQ(r.valor, JSON::object());
    EXPECT_EQ(r.error.rfind(kError, 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.mensaje), std::string::npos) << r.error;
    EXPECT_TRUE(m.LogContiene(2, r.error));
  }
  EXPECT_FALSE(m.LogContiene(0, kIntentando));

  // A password changed since the log-in.
  m.Db().ExecCommitted("UPDATE USR SET PASS = 'otra' WHERE LOGIN = 'admin'");
  const Respuesta r = m.Enviar(kMetodo, Linea(40).dump());
  EXPECT_EQ(r.valor, JSON::object());
  EXPECT_EQ(r.error, kError + "Corvana Mobile. Usuario no válido. Sesión expirada");
  EXPECT_TRUE(m.LogContiene(2, r.error));
  EXPECT_FALSE(m.LogContiene(0, kIntentando));
}

}  // namespace
