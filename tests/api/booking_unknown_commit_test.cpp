// A web save whose commit is held past the call's deadline and then answered
// as a lost connection, carried out or not (a fault point of the test
// database, platform/db/ibx_testing.h), in both schema generations: the
// guest is told neither the locator nor the failure but that the booking may
// be stored and must not be made again, naming its locator; the log says so;
// the next save looks it up and logs what it found; and the same booking sent
// again is answered its locator when it was stored, stored once when not.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "api/booking_guardar.h"
#include "api/callcontext.h"
#include "api_test_server.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx_testing.h"
#include "platform/deadline.h"
#include "platform/formats.h"
#include "support/filas.h"

namespace {

using api_test::ApiServer;
using api_test::ResultText;

std::string Dia(int desdeHoy) { return FormatDateTime("yyyy-mm-dd", Date() + desdeHoy); }

// A booking of the site: its header (holder first) and one line of its room type.
struct Reserva {
  std::string cabecera;
  std::string lineas;
};
Reserva Texto(const std::string& titular, const std::string& tipo, int desde) {
  return {titular + "--600111222--" + Dia(0) + "--0--5--20,5--Llegada tarde",
          "[" + tipo + "--AD--" + Dia(desde) + "--" + Dia(desde + 2) + "--N--N--N--N--N--N--N--0--2--0--2--220--" +
              "------------]"};
}

std::string Ruta(const Reserva& r) {
  return "GuardarReserva/" + SegmentoURL(r.cabecera) + "/" + SegmentoURL("") + "/" + SegmentoURL(r.lineas);
}

bool Registrado(const ApiServer& api, int nivel, const std::string& texto) {
  for (const auto& [n, t] : api.Log().Lines())
    if (n == nivel && t.find(texto) != std::string::npos) return true;
  return false;
}

struct Caso {
  const char* nombre;
  schema::Kind kind;
  const char* tipo;    // a room type the fixture sells
  const char* contar;  // the bookings whose holder is '%s', as committed now
  bool guardada;       // the held commit is carried out
};

const char kContarV5[] = "SELECT COUNT(*) FROM RESERVA_HOTEL WHERE TITULAR='%s'";
const char kContarV4[] = "SELECT (SELECT COUNT(*) FROM RESERVA_CORVANA WHERE NOMBRECLIENTE='%s') + "
                         "(SELECT COUNT(*) FROM RESERVA_PROVISIONAL WHERE TITULAR='%s') FROM RDB$DATABASE";

std::string Contar(TestDb& db, const Caso& c, const std::string& titular) {
  std::string sql = c.contar;
  for (std::size_t p; (p = sql.find("%s")) != std::string::npos;) sql.replace(p, 2, titular);
  return FilasConfirmadas(db, sql)[0];
}

TEST(BookingUnknownCommit, IsAnsweredAsUnknownThenLookedUpAndNeverStoredTwice) {
  const Caso casos[] = {
      {"newer, carried out", schema::Kind::Hotel, "TRI", kContarV5, true},
      {"newer, not carried out", schema::Kind::Hotel, "TRI", kContarV5, false},
      {"older, carried out", schema::Kind::HotelV4, "DBL", kContarV4, true},
      {"older, not carried out", schema::Kind::HotelV4, "DBL", kContarV4, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    ApiServer api(c.kind, [&](TestDb& db) {
      if (c.kind == schema::Kind::Hotel) api_test::TipoTriple(db);
    });
    const Reserva irene = Texto("Irene Vidal", c.tipo, 30);

    LoseNextCommitForTesting(api.Db().path, c.guardada);
    std::string respuesta;
    {
      // A call made here, on this thread, under a short deadline that the
      // held commit outlasts.
      const CallDeadline plazo(std::chrono::seconds(2));
      api::CallContext llamada(api.Context(), nullptr, "");
      respuesta = booking::GuardarReserva(llamada, irene.cabecera, "", irene.lineas);
    }
    std::smatch m;
    const std::regex incierta(
        "No se ha podido confirmar si la reserva ([RP][0-9]+) quedó guardada; no la repita: el hotel se lo confirmará");
    if (!std::regex_match(respuesta, m, incierta)) {
      ADD_FAILURE() << respuesta;
      continue;
    }
    const std::string loc = m[1];
    EXPECT_EQ(Contar(api.Db(), c, "Irene Vidal"), c.guardada ? "1" : "0");
    EXPECT_TRUE(Registrado(api, 1, "No se sabe si la reserva " + loc + " quedó guardada"));

    // The database answers again: the next save looks it up.
    const std::string otra = ResultText(api.Get(Ruta(Texto("Luis Gil", c.tipo, 40))));
    EXPECT_EQ(otra.size(), loc.size()) << otra;
    EXPECT_TRUE(Registrado(api, 1,
                           "La reserva " + loc + ", que no se supo si quedó guardada, " +
                               (c.guardada ? "quedó guardada" : "no quedó guardada")));

    // The guest sends it again: one booking whatever the commit did.
    const std::string repetida = ResultText(api.Get(Ruta(irene)));
    if (c.guardada) EXPECT_EQ(repetida, loc);
    else EXPECT_EQ(repetida.size(), loc.size()) << repetida;
    EXPECT_EQ(Contar(api.Db(), c, "Irene Vidal"), "1");
  }
}

}  // namespace
