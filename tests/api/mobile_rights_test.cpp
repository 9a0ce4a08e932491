// The staff app's rights, over HTTPS on the real server class: every method
// the server registers for the staff app has its row of the rights table
// (api/mobile_derechos.cpp) and asks for that right (or none, before the
// log-in, or only a log-in), a seller's masks are the rooms, bookings and
// customers rights of its profile, the values getEmpleados tells the app,
// and every method refuses with its row's text what they do not grant; the
// seeded receptionist works with what a reception needs; the administrator
// and a profile that grants everything work as always.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "api/corvanasvc.h"
#include "api/mobile_frame.h"
#include "foundation/stringsutils.h"
#include "foundation/usuario.h"
#include "mobile_reservas_fixture.h"
#include "mobile_test_support.h"
#include "platform/errors.h"

namespace {

using mobile_reservas::ReservaApp;
using mobile_test::MobileApi;
using mobile_test::Respuesta;
using Json = nlohmann::ordered_json;

// The seller "rosa" (password "rosa") with the profile ROSA, whose three
// permission rows the test sets. The channel manager is none, so that a
// download the rights let through asks no provider.
void Vendedora(TestDb& db) {
  db.ExecCommitted("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('ROSA', 'Rosa')");
  db.ExecCommitted("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, LOGIN, PASS, PERFIL_) VALUES ('77', 'Rosa', 'rosa', "
                   "'rosa', 'ROSA')");
  db.ExecCommitted("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('ChannelManager', "
                   "'ProveedorChannel', 'Ninguno') MATCHING (SECTION, OPTIONNAME)");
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

// The three rights of a profile (what getEmpleados tells the app), and which
// of them each module a staff method may ask for follows: the rooms' for
// rooms, their blocks and notes; the bookings' for bookings and what a
// booking is made of (boards, rates, states, payment concepts); the
// customers' for customers.
enum class Derecho { Habitaciones, Reservas, Clientes };
Derecho DerechoDelModulo(int modulo) {
  switch (modulo) {
    case TUsuario::ModuloHabitaciones:
    case TUsuario::ModuloBloqueosHabitacion:
    case TUsuario::ModuloNotasHabitacion: return Derecho::Habitaciones;
    case TUsuario::ModuloReservas:
    case TUsuario::ModuloRegimenes:
    case TUsuario::ModuloEstadosReserva:
    case TUsuario::ModuloTarifas:
    case TUsuario::ModuloConceptosCartera: return Derecho::Reservas;
    case TUsuario::ModuloClientes: return Derecho::Clientes;
  }
  ADD_FAILURE() << "module " << modulo << " follows none of the profile's rights here";
  return Derecho::Clientes;
}

const std::string kEmpresa = SegmentoURL(mobile_test::kEmpresa);

// What getEmpleados tells the app of the seller: its three rights as numbers.
struct Derechos {
  int habitaciones = -1, reservas = -1, clientes = -1;
  int De(Derecho d) const {
    return d == Derecho::Habitaciones ? habitaciones : d == Derecho::Reservas ? reservas : clientes;
  }
};
Derechos DerechosInformados(MobileApi& m, const std::string& login) {
  const Respuesta r = m.Llamar("getEmpleados/" + kEmpresa);
  Derechos d;
  for (const auto& e : r.valor)
    if (e.at("login") == login) {
      d.habitaciones = std::stoi(e.at("phabitaciones").get<std::string>());
      d.reservas = std::stoi(e.at("preservas").get<std::string>());
      d.clientes = std::stoi(e.at("pclientes").get<std::string>());
    }
  return d;
}

bool Rechazada(const Respuesta& r) {
  return r.error.find("No tiene permiso") != std::string::npos ||
         r.error.find(mobile::kSesionExpirada) != std::string::npos;
}

// The methods the server registers for the staff app, each with its row of
// the rights the frame reads (mobile::DerechoDe); a method without one is a
// failure that names it.
struct Metodo {
  std::string nombre;
  mobile::DerechoMetodo derecho;
};
std::vector<Metodo> Registrados() {
  api::ClaseServidor cls("TCorvanaSvc", [] { return std::shared_ptr<api::EstadoSesion>(); });
  RegisterMobile(cls);
  std::set<std::string> nombres;
  for (const auto& [nombre, metodo] : cls.Def().methods) nombres.insert(nombre);
  std::vector<Metodo> metodos;
  for (const std::string& nombre : nombres) {
    try {
      metodos.push_back({nombre, mobile::DerechoDe(nombre)});
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  return metodos;
}

// Every registered staff method has its row in the rights the frame reads;
// each is called as a seller of several profiles, and without a log-in: the
// methods before it answer, the others refuse as expired. A method is called
// by its name alone: the parameters left out are zero, an empty text or
// null, which do, since the right is tested before the work.
TEST(MobileRights, EveryPermissionTestFollowsTheProfileGetEmpleadosReports) {
  const std::vector<Metodo> metodos = Registrados();
  ASSERT_FALSE(metodos.empty());

  MobileApi m(schema::Kind::Hotel, Vendedora, "rosa", "rosa");
  struct Perfil {
    const char* nombre;
    int habitaciones, reservas, clientes;  // -1: no row
  };
  const Perfil perfiles[] = {
      {"no rows", -1, -1, -1},    {"nothing", 0, 0, 0},
      {"consult only", 8, 8, 8},  {"rooms but consult, bookings create and modify, customers create only", 7, 6, 4},
      {"everything", 15, 15, 15},
  };
  for (const Perfil& p : perfiles) {
    SCOPED_TRACE(p.nombre);
    FijarPerfil(m.Db(), p.habitaciones, p.reservas, p.clientes);
    const Derechos informados = DerechosInformados(m, "rosa");
    EXPECT_EQ(informados.habitaciones, std::max(p.habitaciones, 0));
    EXPECT_EQ(informados.reservas, std::max(p.reservas, 0));
    EXPECT_EQ(informados.clientes, std::max(p.clientes, 0));
    for (const Metodo& metodo : metodos) {
      SCOPED_TRACE(metodo.nombre);
      const mobile::DerechoMetodo& d = metodo.derecho;
      if (d.sinLogin) continue;  // it would end the seller's session
      const Respuesta r = m.Llamar(metodo.nombre);
      const bool concedido = d.modulo < 0 || (informados.De(DerechoDelModulo(d.modulo)) & d.derecho) == d.derecho;
      if (concedido) EXPECT_FALSE(Rechazada(r)) << r.error;
      else EXPECT_NE(r.error.find(d.rechazo), std::string::npos) << r.error;
    }
  }

  // Without a log-in (a session of its own for each call).
  for (const Metodo& metodo : metodos) {
    SCOPED_TRACE(metodo.nombre);
    const Respuesta r = mobile_test::Resultado(m.Api().GetWith(metodo.nombre, {mobile_test::kBasicMobile}));
    if (metodo.derecho.sinLogin) EXPECT_FALSE(Rechazada(r)) << r.error;
    else EXPECT_NE(r.error.find(mobile::kSesionExpirada), std::string::npos) << r.error;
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

// Booking 1/1001 as stored: holder, lines and rooms, deposits.
std::vector<std::string> Reserva1001(TestDb& db) {
  std::vector<std::string> filas = FilasConfirmadas(db, "SELECT TITULAR FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001");
  for (const std::string& f :
       FilasConfirmadas(db, "SELECT NUMERO_DETALLE_, HABITACION_, FECHAIN_DETALLE, FECHAOUT_DETALLE FROM "
                            "DETALLERESERVA_HOTEL WHERE RESERVAHOTEL_=1001 ORDER BY NUMERO_DETALLE_"))
    filas.push_back(f);
  for (const std::string& f :
       FilasConfirmadas(db, "SELECT V.IMPORTE FROM VTOANTICOBRO A JOIN VENCIMIENTO V ON V.VENCIMIENTO_="
                            "A.VENCIMIENTO_ WHERE A.NUMEROSALIDA_=1001 AND A.TIPO_=40"))
    filas.push_back(f);
  return filas;
}

// Creating a booking asks for the bookings' create right and changing one
// for their modify right, each refused with its own text before anything is
// read or written; the one right does not stand in for the other.
TEST(MobileRights, CreatingABookingAsksForTheCreateRightAndChangingOneForTheModifyRight) {
  MobileApi m(schema::Kind::Hotel, Vendedora, "rosa", "rosa");
  struct Caso {
    const char* nombre;
    int reservas;  // the bookings right; -1: no row
    bool crea, cambia;
  };
  const Caso casos[] = {
      {"no rows", -1, false, false},
      {"consult only", 8, false, false},
      {"create, no modify", 12, true, false},
      {"modify, no create", 10, false, true},
  };
  int n = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    FijarPerfil(m.Db(), 15, c.reservas, 15);
    const std::string titular = "Titular " + std::to_string(++n);

    Respuesta r = m.Enviar("GuardarReservaMobile", ReservaApp(titular, 40, 2).dump());
    EXPECT_EQ(r.valor, c.crea) << r.error;
    EXPECT_EQ(r.error, c.crea ? "" : "No tiene permiso para crear reservas");
    EXPECT_EQ(FilasConfirmadas(m.Db(), "SELECT COUNT(*) FROM RESERVA_HOTEL WHERE TITULAR='" + titular + "'"),
              std::vector<std::string>{c.crea ? "1" : "0"});
    if (!c.crea) {
      EXPECT_TRUE(m.LogContiene(2, "Error guardando reserva: No tiene permiso para crear reservas"));
    }

    const std::vector<std::string> antes = Reserva1001(m.Db());
    Json cambio = ReservaApp(titular + " cambiada", 40, 2);
    cambio["SERIE_"] = "1";
    cambio["RESERVA_"] = "1001";
    r = m.Enviar("ActualizarReservaMobile", cambio.dump());
    EXPECT_EQ(r.valor, c.cambia) << r.error;
    EXPECT_EQ(r.error, c.cambia ? "" : "No tiene permiso para modificar reservas");
    if (c.cambia) {
      EXPECT_EQ(m.Db().Valor("SELECT TITULAR FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"), titular + " cambiada");
    } else {
      EXPECT_EQ(Reserva1001(m.Db()), antes);
      EXPECT_TRUE(m.LogContiene(2, "Error actualizando reserva: No tiene permiso para modificar reservas"));
    }
  }
}

// The seeded receptionist ("recepcion", profile RECEP) consults, creates,
// changes and cancels bookings, consults and registers customers, and keeps
// the rooms' state, blocks and notes; it deletes no booking. The seeded
// profile SINPERM grants none of it.
TEST(MobileRights, TheSeededReceptionistWorksAndTheSeededEmptyProfileDoesNot) {
  MobileApi m(schema::Kind::Hotel, {}, "recepcion", "recepcion");
  Json cambio = ReservaApp("Cambiada en recepción", 40, 2);
  cambio["SERIE_"] = "1";
  cambio["RESERVA_"] = "1001";
  struct Trabajo {
    const char* nombre;
    std::string ruta;
    std::string cuerpo;  // "" for GET
  };
  const Trabajo trabajos[] = {
      {"housekeeping list", "GetListadoGobernanta/2027-03-06", ""},
      {"kitchen list", "GetListadoCocina/2027-03-05/2027-03-08", ""},
      {"occupancy", "GetHabitacionesOcupadasJSON/2027-03-05/2027-03-08", ""},
      {"booking settings", "GetConfiguracionCorvana", ""},
      {"a booking", "GetDetallesReservaMobile/1/1001", ""},
      {"new booking", "GuardarReservaMobile", ReservaApp("Nueva en recepción", 40, 2).dump()},
      {"changed booking", "ActualizarReservaMobile", cambio.dump()},
      {"cancelled booking", "AnularReservaMobile/1/1001", ""},
      {"customers", "getClientesJSON/Ana", ""},
      {"rooms", "GetHabitacionesGobernantaJSON", ""},
      {"a room's state", "CambiarDisponibilidad/101/N", ""},
      {"blocks", "GetBloqueosIntervalo/2027-03-01/2027-03-31", ""},
      {"room notes", "GetNotasFecha/2027-03-06", ""},
  };
  for (const Trabajo& t : trabajos) {
    SCOPED_TRACE(t.nombre);
    const Respuesta r = t.cuerpo.empty() ? m.Llamar(t.ruta) : m.Enviar(t.ruta, t.cuerpo);
    EXPECT_EQ(r.error, "");
  }
  Respuesta r = m.Llamar("EliminarReservaMobile/1/1001");
  EXPECT_EQ(r.error, "No tiene permiso para eliminar las reservas");
  EXPECT_EQ(FilasConfirmadas(m.Db(), "SELECT COUNT(*) FROM RESERVA_HOTEL WHERE RESERVAHOTEL_=1001"),
            std::vector<std::string>{"1"});

  m.Db().ExecCommitted("UPDATE VENDEDOR SET PERFIL_='SINPERM' WHERE LOGIN='recepcion'");
  for (const Trabajo& t : trabajos) {
    SCOPED_TRACE(std::string("SINPERM: ") + t.nombre);
    r = t.cuerpo.empty() ? m.Llamar(t.ruta) : m.Enviar(t.ruta, t.cuerpo);
    EXPECT_NE(r.error.find("No tiene permiso para"), std::string::npos) << r.error;
  }
}

}  // namespace
