// What is kept of the hotel database while it is written: each kind of
// write (a booking saved and cancelled through the booking site, a booking's
// line or night or header written by another program, a night's price, a
// block, a room out of order, the stay VAT setting, an offer) builds anew only
// the kept parts made from the tables it wrote, and the calendar's booked
// nights only for the days a booking wrote, seen in the statements the next
// search runs; and that search answers as one after every part was built
// anew.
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

// A kept part, by a statement only its building runs (one with `sentencia`
// and without `sin`).
struct Parte {
  const char* nombre;
  const char* sentencia;
  const char* sin = nullptr;
};
const Parte kOcupacion{"the occupancy", "R.POR_CUPO", "D.FECHAIN_DETALLE>="};
const Parte kOcupacionPorDias{"the occupancy of some days", "D.FECHAIN_DETALLE>="};
const Parte kTarifa{"the rate", "P.PRECIO FROM PRECIODIA_ESTANCIA P"};
const Parte kNoches{"the calendar's booked nights", "DRP.DIA>=?"};
const Parte kNochesPorDias{"the calendar's booked nights of some days", "DRP.DIA BETWEEN"};
const Parte kPreciosWeb{"the calendar's prices", "as PRECIO_MIN"};
const Parte kPartes[] = {kOcupacion, kOcupacionPorDias, kTarifa, kNoches, kNochesPorDias, kPreciosWeb};
const Parte kEnteras[] = {kOcupacion, kTarifa, kNoches, kPreciosWeb};

// One search: its answers, one after another, and the statements it ran.
struct Busqueda {
  std::string respuestas;
  std::vector<std::string> sentencias;
  bool Ejecuto(const Parte& p) const {
    for (const std::string& s : sentencias)
      if (s.find(p.sentencia) != std::string::npos && (!p.sin || s.find(p.sin) == std::string::npos)) return true;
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
       {kOcupacionPorDias, kNochesPorDias}},
      {"the booking cancelled",
       [&] {
         EXPECT_EQ(ResultText(api.Get(std::string("AnularReserva/CONH/0/0/0/") + kLlegada + "/2027-04-07/" +
                                      SegmentoURL(localizador)))
                       .rfind("RESERVA ANULADA--", 0),
                   0u);
       },
       {kOcupacionPorDias, kNochesPorDias}},
      {"the booking restored by another program",
       [&] { db.ExecCommitted("UPDATE RESERVA_HOTEL SET ANULADA = 'N' WHERE LOCALIZADOR_ = '" + localizador + "'"); },
       {kOcupacionPorDias, kNochesPorDias}},
      {"its line moved to another room type by another program",
       [&] {
         db.ExecCommitted("UPDATE DETALLERESERVA_HOTEL SET TIPOHABITACION_ = 'IND' WHERE RESERVAHOTEL_ = "
                          "(SELECT RESERVAHOTEL_ FROM RESERVA_HOTEL WHERE LOCALIZADOR_ = '" +
                          localizador + "')");
       },
       {kOcupacionPorDias, kNochesPorDias}},
      {"a booked night taken away by another program",
       [&] {
         db.ExecCommitted("DELETE FROM DETALLERESERVA_PRECIODIAEST WHERE DIA = '2027-04-06' AND RESERVAHOTEL_ = "
                          "(SELECT RESERVAHOTEL_ FROM RESERVA_HOTEL WHERE LOCALIZADOR_ = '" +
                          localizador + "')");
       },
       {kNochesPorDias}},
      {"a booking without lines yet",
       [&] {
         db.ExecCommitted(
             "INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, ANULADA) VALUES (40, 1, 9001, 'N')");
       },
       {}},
      {"a night's price",
       [&] { db.ExecCommitted("UPDATE PRECIODIA_ESTANCIA SET PRECIO = PRECIO + 5 WHERE DIA = '2027-04-06'"); },
       {kTarifa, kPreciosWeb}},
      {"a block",
       [&] {
         db.ExecCommitted("INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_INI, FECHA_FIN) "
                          "VALUES (900, '102', '2027-04-05', '2027-04-06')");
       },
       {kOcupacion, kNoches}},
      {"a room out of order",
       [&] { db.ExecCommitted("UPDATE HABITACION SET DISPONIBLE='N' WHERE HABITACION_='103'"); },
       {kOcupacion, kNoches, kPreciosWeb}},
      {"the stay VAT setting",
       [&] {
         db.ExecCommitted("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) "
                          "VALUES ('Corvana', 'IVAEstancia', '1') MATCHING (SECTION, OPTIONNAME)");
       },
       {kPreciosWeb}},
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
    for (const Parte& p : kEnteras) ASSERT_TRUE(entera.Ejecuto(p)) << p.nombre << " is not what the search reads";
    EXPECT_EQ(tras.respuestas, entera.respuestas);
  }
}

}  // namespace
