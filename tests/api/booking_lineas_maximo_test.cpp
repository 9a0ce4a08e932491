// The bound on lines per booking over HTTPS, on both schema generations: every
// save and change of a booking with more lines than [Reservas]
// MaxLineasReserva (50 unless set) answers its error text and stores nothing;
// one with as many is stored whole. Lines are one night each on following
// days, so that each finds a room.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "api_test_server.h"
#include "older_bookings_fixture.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;
using namespace older_bookings;

// The older generation's lines: provisional DBL (three rooms in service).
std::string LineasV4(int n) {
  std::vector<Linea> lineas;
  for (int i = 0; i < n; ++i) lineas.push_back(Linea{.campo1 = "DBL", .entra = 10 + i, .sale = 11 + i});
  return Lineas(lineas);
}

// The newer generation's text lines and JSON lines: room type TRI.
std::string LineasV5(int n) {
  std::string t;
  for (int i = 0; i < n; ++i)
    t += "[TRI--AD--" + Dia(10 + i) + "--" + Dia(11 + i) + "--N--N--N--N--N--N--N--0--2--0--2--110--------------]";
  return t;
}
std::string LineasJson(int n) {
  std::string t = "[";
  for (int i = 0; i < n; ++i)
    t += std::string(i ? "," : "") + R"({"TIPOHAB_":"TRI","REGIMEN_":"AD","FECHAIN":")" + Dia(10 + i) +
         R"(","FECHAOUT":")" + Dia(11 + i) +
         R"(","SUPLEMENTOS":[],"GASTOS":[],"COMENSALES":2,"NUMNINOS":0,"NUMADULTOS":2,"PRECIOESTANCIA":"110"})";
  return t + "]";
}

const std::string kCabeceraV4 = "Eva Sol--600111222--2024-05-01--0--7--20--";
const std::string kCabeceraV5 = "Ana Ruiz--600111222--" + Dia(0) + "--0--5--20,5--";
const std::string kCabeceraCambio = "Eva Sol--600111222--2024-05-01--0--3--20";
const std::string kCliente =
    "D--11111111H--2020-01-15--Eva--Sol--Mar--M--1990-05-01--724--Calle 1--Bilbao--48--16--724--944000000--"
    "600000000--48001--eva@example.com--VISA--4111111111111111--2030-12-31--";

// The three or five parameters in the body: the lines are too long for a path.
std::string Cuerpo(std::initializer_list<std::string> parametros) {
  nlohmann::json p = nlohmann::json::array();
  for (const std::string& s : parametros) p.push_back(s);
  return nlohmann::json{{"_parameters", p}}.dump();
}

TEST(BookingLinesBound, MoreLinesThanTheBoundStoreNothingAndAsManyAreStored) {
  struct Caso {
    const char* nombre;
    schema::Kind fixture;
    const char* metodo;
    std::function<std::string(int)> cuerpo;
    const char* error;
    const char* lineasGuardadas;  // SELECT of the lines a call stores
    int maximo = 0;               // [Reservas] MaxLineasReserva; 0 leaves it unset (50)
  };
  const Caso casos[] = {
      {"older save", schema::Kind::HotelV4, "GuardarReserva",
       [](int n) {
         return Cuerpo({kCabeceraV4, kCliente, LineasV4(n)});
       },
       "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA", "SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL"},
      {"older save, bound set to 2", schema::Kind::HotelV4, "GuardarReserva",
       [](int n) {
         return Cuerpo({kCabeceraV4, kCliente, LineasV4(n)});
       },
       "ERROR. NO SE HA PODIDO GUARDAR LA RESERVA", "SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL", 2},
      {"older change", schema::Kind::HotelV4, "ModificarReserva",
       [](int n) {
         return Cuerpo({"1", "P202602050000001", "SINH", kCabeceraCambio, LineasV4(n)});
       },
       "ERROR. NO SE PUDO MODIFICAR LA RESERVA",
       "SELECT COUNT(*) FROM DETALLERESERVA_PROVISIONAL WHERE RESERVAPROV_=1 AND FECHAIN>CURRENT_DATE"},
      {"newer save", schema::Kind::Hotel, "GuardarReserva",
       [](int n) {
         return Cuerpo({kCabeceraV5, kCliente, LineasV5(n)});
       },
       "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA", "SELECT COUNT(*) FROM DETALLERESERVA_HOTEL"},
      {"newer save of JSON lines", schema::Kind::Hotel, "GuardarReservaJSON",
       [](int n) {
         return Cuerpo({kCabeceraV5, kCliente, LineasJson(n)});
       },
       "SE HAN PRODUCIDO ERRORES AL GUARDAR LA RESERVA", "SELECT COUNT(*) FROM DETALLERESERVA_HOTEL"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ApiServer api(c.fixture, [&c](TestDb& db) {
      if (c.fixture == schema::Kind::Hotel) api_test::TipoTriple(db);
    });
    if (c.maximo) api.Ini().WriteInteger("Reservas", "MaxLineasReserva", c.maximo);
    const int maximo = c.maximo ? c.maximo : 50;
    const int antes = std::stoi(FilasConfirmadas(api.Db(), c.lineasGuardadas)[0]);
    EXPECT_EQ(ResultText(api.Post(c.metodo, c.cuerpo(maximo + 1))), c.error);
    EXPECT_EQ(std::stoi(FilasConfirmadas(api.Db(), c.lineasGuardadas)[0]), antes);
    bool registrado = false;
    for (const auto& [nivel, texto] : api.Log().Lines())
      registrado = registrado ||
                   texto.find("La reserva tiene " + std::to_string(maximo + 1) +
                              " l\xC3\xADneas: el m\xC3\xA1ximo es " + std::to_string(maximo)) != std::string::npos;
    EXPECT_TRUE(registrado);

    EXPECT_NE(ResultText(api.Post(c.metodo, c.cuerpo(maximo))), c.error);
    EXPECT_EQ(std::stoi(FilasConfirmadas(api.Db(), c.lineasGuardadas)[0]),
              c.metodo == std::string("ModificarReserva") ? maximo : antes + maximo);
  }
}

}  // namespace
