#pragma once
// What the channel code reads of the service process-wide, for API tests that
// reach a (fake) channel manager: the same settings store and settings file
// as the server's methods, and the channel log, kept in memory.
//
// Use: make one after the ApiServer and keep it for the whole test; it is
// installed as the process-wide context on construction and removed on
// destruction, so one lives at a time. Ownership: it refers to the
// ApiServer, which must outlive it. Threads: the channel log (logChannel)
// is written from the server's workers and read from the test's thread. The
// helpers below write committed settings rows and are called from the
// test's thread.
#include <string>

#include "api_test_server.h"
#include "foundation/svccontext.h"
#include "support/fake_roomcloud.h"
#include "support/fake_svc_context.h"

namespace api_test {

class ContextoChannel : public FakeSvcContext {
 public:
  explicit ContextoChannel(ApiServer& api) {
    config = &api.Config();
    ini = &api.Ini();
    SetSvcContext(this);
  }
};

// Sets a CONFIG option (committed; the next call of the server reads it).
inline void Config(TestDb& db, const std::string& seccion, const std::string& clave, const std::string& valor) {
  db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('" + seccion + "', '" + clave +
          "', '" + valor + "') MATCHING (SECTION, OPTIONNAME)");
  db.tr.Commit();
}

// Room type TRI, three rooms sold on the web, mapped to channel room `idChannel`
// (committed; for a fixture's prepare).
inline void TipoTripleChannel(TestDb& db, const std::string& idChannel) {
  db.ExecCommitted("INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, "
                   "TIPOVENTAENWEB, ID_CHANNELMANAGER) VALUES ('TRI', 'Triple', 3, 3, 0, 'S', '" +
                   idChannel + "')");
  for (const char* hab : {"501", "502", "503"})
    db.ExecCommitted(std::string("INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, "
                                 "DISPONIBLE, HABVENTAENWEB, FECHAALTA) VALUES ('") +
                     hab + "', 'Triple " + hab + "', 'TRI', 'S', 'S', '2020-01-01 00:00:00')");
}

// The hotel sells through the fake RoomCloud (its default account), whose
// certificate the service trusts; whether the channel is active is left as is.
inline void ConectarRoomCloud(ApiServer& api, const testing_support::FakeRoomCloud& rc) {
  Config(api.Db(), "ChannelManager", "ProveedorChannel", "RoomCloud");
  Config(api.Db(), "ChannelManager", "URLChannel", rc.Url());
  Config(api.Db(), "ChannelManager", "IDHotelChannel", "4321");
  Config(api.Db(), "ChannelManager", "PassChannel", "clave-rc");
  api.Ini().WriteString("Server", "FicheroCA", rc.CaFile());
}

}  // namespace api_test
