// The staff app's rights, over HTTPS on the real server class: a seller's
// masks are the rooms, bookings and customers rights of its profile, the
// values getEmpleados tells the app, and every method with a permission test
// refuses with its own text what they do not grant; the administrator and a
// profile that grants everything work as always.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mobile_test_support.h"

namespace {

using mobile_test::MobileApi;
using mobile_test::Respuesta;

// The seller "rosa" (password "rosa") with the profile ROSA, whose three
// permission rows the test sets; the permission codes exist.
void Vendedora(TestDb& db) {
  for (const char* permiso : {"HABITACION", "RES_HOTEL", "CLIENTE"})
    db.ExecCommitted(std::string("INSERT INTO PERMISO (PERMISO_, NOMBRE) VALUES ('") + permiso + "', '" + permiso +
                     "')");
  db.ExecCommitted("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('ROSA', 'Rosa')");
  db.ExecCommitted("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('77', 'Rosa', 'rosa', "
                   "'rosa', 'ROSA')");
}

void FijarPerfil(TestDb& db, int habitaciones, int reservas, int clientes) {
  db.ExecCommitted("DELETE FROM PERF_PERM WHERE PERFIL_='ROSA'");
  const std::pair<const char*, int> valores[] = {
      {"HABITACION", habitaciones}, {"RES_HOTEL", reservas}, {"CLIENTE", clientes}};
  for (const auto& [permiso, valor] : valores)
    if (valor >= 0)
      db.ExecCommitted(std::string("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('ROSA', '") + permiso +
                       "', " + std::to_string(valor) + ")");
}

enum class Derecho { Habitaciones, Reservas, Clientes };

// Every method with a permission test: which right and bit it asks for and
// its refusal. The permission is tested before the work, so parameters that
// name nothing do.
struct Metodo {
  const char* ruta;
  const char* cuerpo;  // POST body, or nullptr for GET
  Derecho derecho;
  int bit;
  const char* rechazo;
};
const Metodo kMetodos[] = {
    {"EliminarReservaMobile/1/999999", nullptr, Derecho::Reservas, 1, "No tiene permiso para eliminar las reservas"},
    {"AnularReservaMobile/1/999999", nullptr, Derecho::Reservas, 2, "No tiene permiso para anular reservas"},
    {"GetDetallesReservaMobile/1/999999", nullptr, Derecho::Reservas, 2, "No tiene permiso para editar reservas"},
    {"GetListadoGobernanta/2027-03-06", nullptr, Derecho::Reservas, 8, "No tiene permiso para consultar reservas."},
    {"GetRegimenesJSONMobile", nullptr, Derecho::Reservas, 8, "No tiene permiso para consultar los reg\xC3\xADmenes."},
    {"GetDatosTarifaJSONMobile/STD/2027-03-05/2027-03-06", nullptr, Derecho::Reservas, 8,
     "No tiene permiso para consultar las tarifas"},
    {"GetConceptosCarteraJSONMobile", nullptr, Derecho::Reservas, 8,
     "No tiene permiso para consultar los conceptos de cartera."},
    {"GetEstadosReservaJSONMobile", nullptr, Derecho::Reservas, 8,
     "No tiene permiso para consultar los estados de las reservas."},
    {"GetHabitacionesGobernantaJSON", nullptr, Derecho::Habitaciones, 8,
     "No tiene permiso para consultar las habitaciones"},
    {"CambiarDisponibilidad/NOEXISTE/S", nullptr, Derecho::Habitaciones, 2,
     "No tiene permiso para modificar las habitaciones"},
    {"GetHabitacionesDetalleLibres/2027-03-05/2027-03-06/DOB", nullptr, Derecho::Habitaciones, 8,
     "No tiene permiso para consultar las habitaciones."},
    {"GetNotasFecha/2027-03-06", nullptr, Derecho::Habitaciones, 8,
     "No tiene permiso para consultar notas de habitaci\xC3\xB3n"},
    {"GuardarNota", R"({"_parameters":["no es json"]})", Derecho::Habitaciones, 2,
     "No tiene permiso para guardar notas de habitaci\xC3\xB3n"},
    {"EliminarNota/999999", nullptr, Derecho::Habitaciones, 1,
     "No tiene permiso para eliminar notas de habitaci\xC3\xB3n"},
    {"GetBloqueosIntervalo/2027-03-01/2027-03-31", nullptr, Derecho::Habitaciones, 8,
     "No tiene permiso para consultar bloqueos de habitaciones"},
    {"GuardarBloqueo", R"({"_parameters":["no es json"]})", Derecho::Habitaciones, 4,
     "No tiene permiso para guardar bloqueos de habitaciones"},
    {"EliminarBloqueo/999999", nullptr, Derecho::Habitaciones, 1,
     "No tiene permiso para eliminar bloqueos de habitaciones"},
    {"getClientesJSON/Ana", nullptr, Derecho::Clientes, 8, "No tiene permiso para consultar los clientes."},
    {"AltaClienteMobile", R"({"_parameters":["no es json"]})", Derecho::Clientes, 4,
     "No tiene permiso para guardar nuevos clientes."},
};

// What getEmpleados tells the app of the seller: its three rights as numbers.
struct Derechos {
  int habitaciones = -1, reservas = -1, clientes = -1;
  int De(Derecho d) const {
    return d == Derecho::Habitaciones ? habitaciones : d == Derecho::Reservas ? reservas : clientes;
  }
};
Derechos DerechosInformados(MobileApi& m, const std::string& login) {
  const Respuesta r = m.Llamar("getEmpleados/" + api_test::Segment(mobile_test::kEmpresa));
  Derechos d;
  for (const auto& e : r.valor)
    if (e.at("login") == login) {
      d.habitaciones = std::stoi(e.at("phabitaciones").get<std::string>());
      d.reservas = std::stoi(e.at("preservas").get<std::string>());
      d.clientes = std::stoi(e.at("pclientes").get<std::string>());
    }
  return d;
}

Respuesta Llamar(MobileApi& m, const Metodo& metodo) {
  return metodo.cuerpo ? m.Enviar(metodo.ruta, metodo.cuerpo) : m.Llamar(metodo.ruta);
}

TEST(MobileRights, EveryPermissionTestFollowsTheProfileGetEmpleadosReports) {
  MobileApi m(schema::Kind::Hotel, Vendedora, "rosa", "rosa");
  struct Perfil {
    const char* nombre;
    int habitaciones, reservas, clientes;  // -1: no row
  };
  const Perfil perfiles[] = {
      {"no rows", -1, -1, -1},    {"nothing", 0, 0, 0},
      {"consult only", 8, 8, 8},  {"rooms but consult, no bookings, customers create only", 7, 0, 4},
      {"everything", 15, 15, 15},
  };
  for (const Perfil& p : perfiles) {
    SCOPED_TRACE(p.nombre);
    FijarPerfil(m.Db(), p.habitaciones, p.reservas, p.clientes);
    const Derechos informados = DerechosInformados(m, "rosa");
    EXPECT_EQ(informados.habitaciones, std::max(p.habitaciones, 0));
    EXPECT_EQ(informados.reservas, std::max(p.reservas, 0));
    EXPECT_EQ(informados.clientes, std::max(p.clientes, 0));
    for (const Metodo& metodo : kMetodos) {
      SCOPED_TRACE(metodo.ruta);
      const bool concedido = (informados.De(metodo.derecho) & metodo.bit) == metodo.bit;
      const Respuesta r = Llamar(m, metodo);
      if (concedido) EXPECT_EQ(r.error.find("No tiene permiso"), std::string::npos) << r.error;
      else EXPECT_NE(r.error.find(metodo.rechazo), std::string::npos) << r.error;
    }
  }
}

// What the issue saw: a seller whose profile grants no booking or customer
// right read the customer list and cancelled a booking. Now both are refused
// and nothing changes; the administrator, who holds every right, does both.
TEST(MobileRights, WithoutBookingAndCustomerRightsTheListAndTheCancellationAreRefused) {
  MobileApi m(schema::Kind::Hotel, Vendedora, "rosa", "rosa");
  FijarPerfil(m.Db(), 15, 0, 0);
  Respuesta r = m.Llamar("getClientesJSON/%20");
  EXPECT_EQ(r.error, "No tiene permiso para consultar los clientes.");
  EXPECT_TRUE(r.valor.empty()) << r.valor.dump();
  r = m.Llamar("AnularReservaMobile/1/1001");
  EXPECT_EQ(r.valor, false);
  EXPECT_EQ(r.error, "No tiene permiso para anular reservas");
  EXPECT_EQ(m.Db().Valor("SELECT ANULADA FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), "N");
  // The rooms right the profile grants still works.
  r = m.Llamar("GetHabitacionesGobernantaJSON");
  EXPECT_EQ(r.error, "");
  EXPECT_FALSE(r.valor.empty());

  ASSERT_EQ(m.Login("admin", "admin").valor, 0);
  r = m.Llamar("getClientesJSON/%20");
  EXPECT_EQ(r.error, "");
  EXPECT_FALSE(r.valor.empty());
  r = m.Llamar("AnularReservaMobile/1/1001");
  EXPECT_EQ(r.valor, true) << r.error;
  EXPECT_EQ(m.Db().Valor("SELECT ANULADA FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), "S");
}

}  // namespace
