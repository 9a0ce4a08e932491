#pragma once
// A seeded hotel database with what the channel code reads of the service:
// the hotel's settings store over the test's transaction (CONFIG rows a test
// writes are read at once), a CorvanaSvc.ini of its own and the channel log
// in memory, installed as the process-wide context while the test runs.
// Ownership: all of it is the fixture's and lives as long as the test.
// Threads: the test's own.
#include <string>

#include "channel_context.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/svccontext.h"
#include "platform/inifile.h"
#include "support/seeded_db_test.h"

namespace channel_test {

class ChannelDbTest : public SeededDbTest {
 protected:
  ChannelDbTest() : storage(db.tr), config(dir.File("QEWA.ini"), nullptr, &storage), ini(dir.File("CorvanaSvc.ini")) {
    contexto.config = &config;
    contexto.ini = &ini;
    SetSvcContext(&contexto);
  }
  ~ChannelDbTest() override { SetSvcContext(nullptr); }

  // Sets a [ChannelManager] setting of the hotel, or removes it.
  void Config(const std::string& clave, const std::string& valor) {
    db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('ChannelManager', '" + clave +
            "', '" + valor + "') MATCHING (SECTION, OPTIONNAME)");
  }
  void QuitarConfig(const std::string& clave) {
    db.Exec("DELETE FROM CONFIG WHERE SECTION = 'ChannelManager' AND OPTIONNAME = '" + clave + "'");
  }

  TempDir dir;
  TDBSettingsStorage storage;
  TConfigAlmacen config;
  TIniFile ini;
  FakeSvcContext contexto;
};

}  // namespace channel_test
