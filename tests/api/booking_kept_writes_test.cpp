// What is kept of the hotel database while it is written: each kind of
// write (a booking saved and cancelled through the booking site, a night's
// price, a block, a room out of order, the stay VAT setting, an offer) builds anew only
// the kept parts made from the tables it wrote, seen in the statements the
// next search runs; and that search answers as one after every part was
// built anew.
//
// Seeded hotel: customer 1 (NIF B12345678), rate STD with its offers, the
// four DOB rooms 101-104; the stay searched, 5 to 8 April 2027, is free.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "sentencias_ejecutadas.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;

const char* const kLlegada = "2027-04-05";
const char* const kSalida = "2027-04-08";

// A kept part, by a statement only its building runs.
struct Parte {
  const char* nombre;
  const char* sentencia;
};
const Parte kOcupacion{"the occupancy", "R.POR_CUPO"};
const Parte kTarifa{"the rate", "P.PRECIO FROM PRECIODIA_ESTANCIA P"};
const Parte kCalendario{"the calendar", "AS NOCHES"};
const Parte kPartes[] = {kOcupacion, kTarifa, kCalendario};

// One search: its answers, one after another, and the statements it ran.
struct Busqueda {
  std::string respuestas;
  std::vector<std::string> sentencias;
  bool Ejecuto(const Parte& p) const {
    for (const std::string& s : sentencias)
      if (s.find(p.sentencia) != std::string::npos) return true;
    return false;
  }
};

Busqueda Buscar(ApiServer& api) {
  Busqueda b;
  SentenciasEjecutadas::Empezar();
  const std::string tipos =
      ResultText(api.Get(std::string("GetTiposHabitacionConLibresJSON/") + kLlegada + "/" + kSalida));
  b.respuestas = tipos + "\n" + ResultText(api.Get("GetDatosCalendarioJSON")) + "\n";
  const nlohmann::json lista = nlohmann::json::parse(tipos).at("TIPOS_HABITACIONES");
  for (const auto& t : lista) {
    std::string ruta =
        "CalcularPrecioFinalDetalle/" + t.at("TIPOHAB_").get<std::string>() + "/SA/" + kLlegada + "/" + kSalida;
    for (int i = 0; i < 7; ++i) ruta += "/N";
    b.respuestas += ResultText(api.Get(ruta + "/0/0/2/STD/2027-01-01")) + "\n";
  }
  b.sentencias = SentenciasEjecutadas::Terminar();
  return b;
}

// A change to every table that is kept: the counter's row naming none.
void TodoCambia(TestDb& db) {
  db.ExecCommitted("INSERT INTO CALENDARIO_CAMBIOS (CAMBIO_) VALUES (NEXT VALUE FOR SEQ_CALENDARIO_CAMBIOS)");
}

// The web booking of customer 1 for DOB, 5 to 7 April; its locator.
std::string Guardar(ApiServer& api) {
  const std::string cabecera = std::string("Ana Ruiz--600111222--") + kLlegada + "--0--5--20,5--Llegada--";
  const std::string cliente =
      "DNI--B12345678--2015-06-01--Ana--Ruiz--Sanz--M--1980-02-29--724--Calle Mayor 1--Bilbao--48--16--724--"
      "944000000--600000000--48001--ana@example.com--VISA--4111111111111111--2030-03-31--";
  const std::string linea =
      std::string("[DOB--SA--") + kLlegada + "--2027-04-07--N--N--N--N--N--N--N--0--2--0--2--200--------------]";
  return ResultText(
      api.Get("GuardarReserva/" + SegmentoURL(cabecera) + "/" + SegmentoURL(cliente) + "/" + SegmentoURL(linea)));
}

TEST(BookingKeptWrites, AWriteBuildsAnewOnlyThePartsOfItsTablesAndAnswersAsAWholeBuild) {
  ApiServer api(schema::Kind::Hotel);
  api.Ini().WriteString("Pasarela", "IPsPermitidas", "127.0.0.1");
  TestDb& db = api.Db();
  std::string localizador;
  const struct {
    const char* que;
    std::function<void()> escribir;
    std::vector<Parte> anew;
  } casos[] = {
      {"a booking saved",
       [&] {
         localizador = Guardar(api);
         ASSERT_EQ(localizador.size(), 20u) << localizador;
       },
       {kOcupacion, kCalendario}},
      {"the booking cancelled",
       [&] {
         EXPECT_EQ(ResultText(api.Get(std::string("AnularReserva/CONH/0/0/0/") + kLlegada + "/2027-04-07/" +
                                      SegmentoURL(localizador)))
                       .rfind("RESERVA ANULADA--", 0),
                   0u);
       },
       {kOcupacion, kCalendario}},
      {"a night's price",
       [&] { db.ExecCommitted("UPDATE PRECIODIA_ESTANCIA SET PRECIO = PRECIO + 5 WHERE DIA = '2027-04-06'"); },
       {kTarifa, kCalendario}},
      {"a block",
       [&] {
         db.ExecCommitted("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_INI, FECHA_FIN) "
                          "VALUES (900, '102', '2027-04-05', '2027-04-06')");
       },
       {kOcupacion, kCalendario}},
      {"a room out of order",
       [&] { db.ExecCommitted("UPDATE HABITACION SET DISPONIBLE='N' WHERE HABITACION_='103'"); },
       {kOcupacion, kCalendario}},
      {"the stay VAT setting",
       [&] {
         db.ExecCommitted("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) "
                          "VALUES ('Corvana', 'IVAEstancia', '1') MATCHING (SECTION, OPTIONNAME)");
       },
       {kCalendario}},
      {"an offer of the rate",
       [&] { db.ExecCommitted("UPDATE OFERTA_HOTEL SET OFERTAHOTEL = OFERTAHOTEL || '.' WHERE OFERTAHOTEL_ = 1"); },
       {kTarifa}},
  };
  Buscar(api);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    c.escribir();
    const Busqueda tras = Buscar(api);
    for (const Parte& p : kPartes) {
      bool anew = false;
      for (const Parte& a : c.anew) anew = anew || std::string(a.nombre) == p.nombre;
      EXPECT_EQ(tras.Ejecuto(p), anew) << p.nombre << (anew ? " was not built anew" : " was built anew");
    }
    TodoCambia(db);
    const Busqueda entera = Buscar(api);
    for (const Parte& p : kPartes) ASSERT_TRUE(entera.Ejecuto(p)) << p.nombre << " is not what the search reads";
    EXPECT_EQ(tras.respuestas, entera.respuestas);
  }
}

}  // namespace
