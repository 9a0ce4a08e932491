#pragma once
// What the channel code reads of the service process-wide, for API tests that
// reach a (fake) channel manager: the same settings store and settings file
// as the server's methods, and the channel log, kept in memory.
//
// Use: make one after the ApiServer and keep it for the whole test; it is
// installed as the process-wide context on construction and removed on
// destruction, so one lives at a time. Ownership: it refers to the
// ApiServer, which must outlive it. Threads: the log is written from the
// server's workers and read from the test's thread. The helpers below write
// committed settings rows and are called from the test's thread.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "api_test_server.h"
#include "foundation/svccontext.h"
#include "support/fake_roomcloud.h"

namespace api_test {

class ContextoChannel : public TSvcContext {
 public:
  explicit ContextoChannel(ApiServer& api) : api_(api) { SetSvcContext(this); }
  ~ContextoChannel() override { SetSvcContext(nullptr); }
  ContextoChannel(const ContextoChannel&) = delete;
  ContextoChannel& operator=(const ContextoChannel&) = delete;

  TConfigAlmacen* GetConfigAlmacen() override { return &api_.Config(); }
  TIniFile* GetIniServicio() override { return &api_.Ini(); }
  void EscribirLogChannel(uint8_t nivel, const std::string& texto) noexcept override { escribir_(nivel, texto); }
  std::vector<std::pair<int, std::string>> Lineas() const { return logChannel_.Lines(); }

 private:
  ApiServer& api_;
  rest_test::LogSink logChannel_;
  const std::function<void(int, const std::string&)> escribir_ = logChannel_.Callback();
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
  db.ExecCommitted(
      "INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, "
      "TIPOVENTAENWEB, ID_CHANNELMANAGER) VALUES ('TRI', 'Triple', 3, 3, 0, 'S', '" + idChannel + "')");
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
