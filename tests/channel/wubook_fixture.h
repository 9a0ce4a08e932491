#pragma once
// The fixture of the WuBook tests: the seeded hotel database (one per test),
// the fake WuBook service over TLS, the settings that point a TWuBook at it
// (the settings store on the test's transaction and a CorvanaSvc.ini with the
// scrambled token and key and the fake's CA), the test context installed as
// the service's, and the manager initialised on them.
// Ownership: the fixture owns all of it for the length of one test; the
// context is uninstalled when the fixture goes. Threads: the test's own.
#include <memory>
#include <string>

#include "channel/wubook.h"
#include "channel_context.h"
#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/svccontext.h"
#include "platform/inifile.h"
#include "platform/scramble.h"
#include "support/fake_wubook.h"
#include "support/seeded_db_test.h"

namespace channel_test {

inline const testing_support::WuBookAccount kCuentaWuBook;

class WuBookFixture : public SeededDbTest {
 protected:
  WuBookFixture() : storage(db.tr), config(dir.File("QEWA.ini"), nullptr, &storage) {
    contexto.config = &config;
    SetSvcContext(&contexto);
    Config("URLChannel", wb.Url());
    Config("IDHotelChannel", kCuentaWuBook.lcode);
    Config("PassChannel", "clave-del-hotel");
    Config("PassTarjetasChannel", kCuentaWuBook.cardPassword);
    Config("RegimenBBChannel", "AD");
    Config("RegimenHBChannel", "MP");
    Config("RegimenNBChannel", "SA");
    ini = std::make_unique<TIniFile>(dir.File("CorvanaSvc.ini"));
    ini->WriteString("ChannelManager", "TokenWuBook", Secreto(kCuentaWuBook.token));
    ini->WriteString("ChannelManager", "APIKeyWuBook", Secreto("0123456789abcdef0123456789abcdef0123456789abcdef"));
    ini->WriteString("Server", "FicheroCA", wb.CaFile());
    contexto.ini = ini.get();
    cm.Inicializar(*q);
  }
  ~WuBookFixture() override { SetSvcContext(nullptr); }

  static std::string Secreto(const std::string& t) {
    return ScrambleString(t, kSettingsScrambleKey, kSettingsScrambleC1, kSettingsScrambleC2);
  }
  // A setting of the store's section (ChannelManager unless given), on the
  // test's transaction; Inicializar reads it again.
  void Config(const std::string& clave, const std::string& valor, const std::string& seccion = "ChannelManager") {
    db.Exec("UPDATE OR INSERT INTO CONFIG (SECTION, OPTIONNAME, OPTIONVALUE) VALUES ('" + seccion + "', '" + clave +
            "', '" + valor + "') MATCHING (SECTION, OPTIONNAME)");
  }
  bool Logged(int nivel, const std::string& texto) const { return contexto.logChannel.Tiene(nivel, texto); }
  std::string Log() const { return contexto.logChannel.Texto(); }

  testing_support::FakeWuBook wb;
  TempDir dir;
  TDBSettingsStorage storage;
  TConfigAlmacen config;
  std::unique_ptr<TIniFile> ini;
  FakeSvcContext contexto;
  TWuBook cm;
};

}  // namespace channel_test
