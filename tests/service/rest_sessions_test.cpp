// REST sessions of the service under load: a booking site that never sends
// its session back starts a session per call, and every one of them stays
// alive for 40 minutes; none may keep a hotel-database attachment once its
// call has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "api/corvanasvc.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
#include "platform/http.h"
#include "platform/rest/server.h"
#include "service/server/corvanasvcserver.h"
#include "service_support.h"

using namespace service_test;

namespace {

// Works on the session's own connection, as the payment methods do; the test
// registers it beside TCorvanaSvc.
class MetodosConexionSesion {
 public:
  explicit MetodosConexionSesion(TSvcContext& contexto) : contexto_(contexto) {}

  // 1 when the session's connection answers within the call.
  int UsarConexionSesion() {
    api::CallContext llamada(contexto_, rest::CurrentSession(), rest::CurrentPeerAddress());
    TConexionCorvanaBD& conexion = llamada.ConexionSesion();
    TIBQuery q(conexion.Database(), conexion.Transaction());
    q.SQL.Add("SELECT COUNT(*) AS N FROM RDB$DATABASE");
    q.Open();
    const int n = q.FieldByName("N").AsInteger();
    q.Close();
    return n;
  }

 private:
  TSvcContext& contexto_;
};

// User attachments to the database other than the one that asks.
int AdjuntosAbiertos(const std::string& ruta, const std::string& clave) {
  TIBDatabase db;
  db.DatabaseName = ruta;
  db.UserName = "SYSDBA";
  db.Password = clave;
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  q.SQL.Add("SELECT COUNT(*) AS N FROM MON$ATTACHMENTS");
  q.SQL.Add("WHERE MON$SYSTEM_FLAG = 0 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
  q.Open();
  const int n = q.FieldByName("N").AsInteger();
  q.Close();
  tr.Commit();
  db.Close();
  return n;
}

}  // namespace

TEST(ServiceSessions, SessionsThatNeverSendTheirPragmaHoldNoAttachmentOnceTheirCallHasEnded) {
  Instalacion inst;
  const std::string hotel = inst.PrepararServidor();
  auto datos = inst.Arrancar();
  TCorvanaSvcServer servidor(*datos);
  TSvcContext& contexto = *datos;
  rest::ServerClass<MetodosConexionSesion> prueba(
      "MetodosConexionSesion", [&contexto] { return std::make_shared<MetodosConexionSesion>(contexto); });
  prueba.Method("UsarConexionSesion", &MetodosConexionSesion::UsarConexionSesion);
  servidor.DSServer1().AddClass(prueba);
  bool iniciado = false;
  servidor.ServiceStart(iniciado);
  ASSERT_TRUE(servidor.DSServer1().Running());
  const int puerto = inst.PuertoPublicado();
  const int antes = AdjuntosAbiertos(hotel, datos->PasswordBD());

  // Even sessions call a method on the per-call pool, odd ones a method on the
  // session's own connection; no request continues a session.
  constexpr int kSesiones = 2000;
  constexpr int kHilos = 8;
  std::atomic<int> fallos{0};
  std::mutex mu;
  std::string primerFallo;
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h) {
    hilos.emplace_back([&, h] {
      for (int i = h; i < kSesiones; i += kHilos) {
        const bool propia = i % 2 != 0;
        HttpRequest r;
        r.url = "https://127.0.0.1:" + std::to_string(puerto) + "/cloud/service/" +
                (propia ? "MetodosConexionSesion/UsarConexionSesion" : "TCorvanaSvc/GetPaises");
        r.caFile = inst.Certificado();
        r.timeoutMs = EsperaLlamadaMs();
        const HttpResponse respuesta = HttpFetch(r);
        if (respuesta.status != 200 || (propia && respuesta.body != "{\"result\":[1]}")) {
          if (fallos++ == 0) {
            std::lock_guard lock(mu);
            primerFallo = std::to_string(respuesta.status) + " " + respuesta.error + respuesta.body;
          }
        }
      }
    });
  }
  for (auto& h : hilos) h.join();
  ASSERT_EQ(fallos, 0) << primerFallo;

  // Two thousand live sessions, and at most the pool's idle attachments left open.
  constexpr int kInactivasDelPool = 16;
  EXPECT_LE(AdjuntosAbiertos(hotel, datos->PasswordBD()) - antes, kInactivasDelPool);

  const auto log = LeerLog(datos->ServiceLogPath());
  // One line a minute for the address, not one per session (and a second
  // should the run take longer than a minute).
  const int lineas = Contar(log, 0, "Conexión establecida: 127.0.0.1");
  EXPECT_GE(lineas, 1);
  EXPECT_LE(lineas, 2);
  EXPECT_EQ(Contar(log, 0, "Abriendo conexión contra base de datos"), kSesiones / 2);
  EXPECT_TRUE(ConPrefijo(log, "Error abriendo conexión").empty());
}
