// E-mail notices against a fake SMTP server, and the web-booking event.
#include <gtest/gtest.h>

#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "service_support.h"
#include "support/fake_smtp_server.h"
#include "support/fake_svc_context.h"

using namespace service_test;
using testing_support::FakeSmtpServer;

namespace {

const char* const kAsunto = "Corv@na Web: Reserva 125 anulada automáticamente";
const char* const kCuerpo = "Se ha anulado la reserva 3/125 automáticamente. Motivo: Error en el pago de Corv@na Web.";

struct EmailTest : ::testing::Test {
  Instalacion inst;
  FakeSmtpServer smtp;
  std::unique_ptr<TFCorvanaSvcData> datos;

  void Configurar() { inst.ConfigurarEmail(smtp.Port()); }
  std::vector<LogRecord> Errores() {
    return ConPrefijo(LeerLog(datos->ServiceLogPath()), "Error enviando correo electrónico: ");
  }
};

}  // namespace

TEST_F(EmailTest, SendsTheNoticeWithItsSubjectAndBody) {
  Configurar();
  datos = inst.Arrancar();
  datos->EnviarEmail(kAsunto, kCuerpo);
  EXPECT_TRUE(Errores().empty());
  const auto sesiones = smtp.WaitForSessions(1);
  ASSERT_EQ(sesiones.size(), 1u);
  const auto& s = sesiones[0];
  EXPECT_EQ(s.authUser, "usuario");
  EXPECT_EQ(s.authPassword, "clave smtp");
  EXPECT_EQ(s.mailFrom, "<web@hotel.test>");
  EXPECT_EQ(s.rcptTo, std::vector<std::string>{"<recepcion@hotel.test>"});
  EXPECT_EQ(CabeceraCorreo(s.data, "Subject"), kAsunto);
  EXPECT_EQ(CuerpoCorreo(s.data), kCuerpo);
}

// "Usar autenticación" asks for the LOGIN mechanism; without it the client
// takes the best one the server offers.
TEST_F(EmailTest, AuthenticationSettingPicksTheLoginMechanism) {
  struct Caso {
    const char* valor;  // nullptr: absent
    const char* mecanismo;
  };
  const Caso casos[] = {{nullptr, "PLAIN"}, {"0", "PLAIN"}, {"1", "LOGIN"}};
  size_t total = 0;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor ? c.valor : "absent");
    Configurar();
    if (c.valor) inst.Ajuste("Email", "AutentificacionEmail", c.valor);
    datos = inst.Arrancar();
    datos->EnviarEmail(kAsunto, kCuerpo);
    const auto sesiones = smtp.WaitForSessions(++total);
    ASSERT_EQ(sesiones.size(), total);
    EXPECT_EQ(sesiones.back().authMechanism, c.mecanismo);
    EXPECT_EQ(sesiones.back().authPassword, "clave smtp");
  }
}

TEST_F(EmailTest, IncompleteSettingsGiveOneLineAndNoConnection) {
  inst.Ajuste("Email", "HostSMTPEmail", "127.0.0.1");
  inst.Ajuste("Email", "PuertoSMTPEmail", std::to_string(smtp.Port()));
  datos = inst.Arrancar();
  datos->EnviarEmail(kAsunto, kCuerpo);
  const auto errores = Errores();
  ASSERT_EQ(errores.size(), 1u);
  EXPECT_EQ(errores[0].level, 2);
  EXPECT_EQ(errores[0].text,
            "Error enviando correo electrónico: no se ha configurado correctamente el envío de correos electrónicos.");
  EXPECT_TRUE(smtp.Sessions().empty());
}

TEST_F(EmailTest, FailuresAreLoggedNeverRaised) {
  struct Caso {
    const char* nombre;
    const char* clave;
    const char* valor;
    const char* linea;  // expected text after the prefix; nullptr: any reason
  };
  const Caso casos[] = {
      {"password that does not unscramble", "PassSMTPEmail", "no es hex", "Error decodificando contraseña del e-mail."},
      // Without the explicit permission a server without STARTTLS is refused.
      {"server without TLS", "PermitirSinTLS", "0", nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Configurar();
    inst.Ajuste("Email", c.clave, c.valor);
    datos = inst.Arrancar();
    const size_t antes = Errores().size();  // the cases share one log file
    EXPECT_NO_THROW(datos->EnviarEmail(kAsunto, kCuerpo));
    auto errores = Errores();
    errores.erase(errores.begin(), errores.begin() + long(antes));
    ASSERT_EQ(errores.size(), 1u);
    if (c.linea) {
      EXPECT_EQ(errores[0].text, std::string("Error enviando correo electrónico: ") + c.linea);
    }
    for (const auto& s : smtp.Sessions()) EXPECT_TRUE(s.data.empty());  // nothing delivered
    datos.reset();
  }
}

TEST(WebBookingEvent, PostsTheEventAndCommitsTheCallersTransaction) {
  TestDb db;
  FakeSvcContext ctx;
  TIBQuery q(db.db, db.tr);
  ASSERT_FALSE(db.tr.InTransaction());
  ctx.EnviarEventoReservaWeb(q);
  EXPECT_FALSE(db.tr.InTransaction());

  // The caller's own work in that transaction is committed with the event.
  db.Exec("INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('Web', 'Reserva', '1')");
  ctx.EnviarEventoReservaWeb(q);
  TIBTransaction otra(db.db);
  TIBQuery leer(db.db, otra);
  leer.SQL.Add("SELECT COUNT(*) AS N FROM CONFIG WHERE SECTION = 'Web'");
  leer.Open();
  EXPECT_EQ(leer.FieldByName("N").AsInteger(), 1);
}

TEST(WebBookingEvent, DatabaseWithoutTheProcedureRaisesBeforeTheCommit) {
  TestDb db(schema::Kind::HotelV4);
  FakeSvcContext ctx;
  TIBQuery q(db.db, db.tr);
  EXPECT_THROW(ctx.EnviarEventoReservaWeb(q), EIBError);
  EXPECT_TRUE(db.tr.InTransaction());
}
