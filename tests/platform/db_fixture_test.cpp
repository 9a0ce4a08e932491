// Schema fixtures: every kind builds, seeds apply, later builds are copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/testdb.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so callers must check the size
// before comparing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Anything but exactly one row comes back as "rows=N", so an unseeded table gives "rows=0" and a
// doubled seed shows up in the failure message.
std::string Version(TestDb& t) {
  auto q = t.Query();
  q->SQL.Add("SELECT V_MAYOR || '.' || V_MENOR || '.' || V_RELEASE || '.' || V_COMPILACION AS V FROM APP_VERSION");
  q->Open();
  return q->RecordCount() == 1 ? q->FieldByName("V").AsString() : "rows=" + std::to_string(q->RecordCount());
}

TEST(Fixture, EveryKindBuildsWithItsSeed) {
  TestDb hotel(schema::Kind::Hotel, true);
  EXPECT_EQ(Version(hotel), "9.0.5.0");
  TestDb v4(schema::Kind::HotelV4, true);
  EXPECT_EQ(Version(v4), "4.0.0.0");
  TestDb bare(schema::Kind::Hotel, false);
  EXPECT_EQ(Version(bare), "rows=0");
  TestDb sistema(schema::Kind::Sistema, false);
  EXPECT_TRUE(sistema.db.Connected());

  auto q = hotel.Query();
  q->SQL.Add("SELECT MON$PAGE_SIZE AS PS, MON$SQL_DIALECT AS D,");
  q->SQL.Add("  (SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE) AS CS FROM MON$DATABASE");
  q->Open();
  EXPECT_EQ(q->FieldByName("PS").AsInteger(), 8192);
  EXPECT_EQ(q->FieldByName("D").AsInteger(), 3);
  // The system column is fixed width and padded with blanks, so only the seven characters of the
  // name are compared.
  EXPECT_EQ(q->FieldByName("CS").AsString().substr(0, 7), "WIN1252");

  auto ev = hotel.Sql();
  ev->SQL.Add("EXECUTE PROCEDURE POST_CUSTOM_EVENT(:E)");
  ev->ParamByName("E").SetString("ping");
  EXPECT_NO_THROW(ev->ExecQuery());
}

TEST(Fixture, LaterBuildsAreCopiesOfOneTemplate) {
  TempDir dir;
  schema::BuildDatabase(schema::Kind::Hotel, dir.File("a.fdb"), true);
  schema::BuildDatabase(schema::Kind::Hotel, dir.File("b.fdb"), true);
  std::string a = ReadAll(dir.File("a.fdb"));
  // Two unreadable files would both read as empty and compare equal; asking for more than one
  // 8192-byte page rules that out.
  ASSERT_GT(a.size(), 8192u);
  EXPECT_TRUE(a == ReadAll(dir.File("b.fdb")));  // a fresh build would differ (creation stamps)
}

TEST(Fixture, TemplateFollowsTheScripts) {
  TempDir schemaDir;
  const char* old = std::getenv("CORVANA_SCHEMA_DIR");
  // Copied before setenv, which may invalidate the pointer getenv returned.
  std::string saved = old ? old : "";
  setenv("CORVANA_SCHEMA_DIR", schemaDir.path.c_str(), 1);
  // The destructor puts the variable back even when an assertion or exception leaves the test
  // early. It tells unset from empty, since saved is "" in both cases.
  struct Restore {
    std::string v;
    bool had;
    ~Restore() {
      if (had) setenv("CORVANA_SCHEMA_DIR", v.c_str(), 1);
      else unsetenv("CORVANA_SCHEMA_DIR");
    }
  } restore{saved, old != nullptr};
  EXPECT_EQ(schema::SchemaDir(), schemaDir.path);

  std::filesystem::create_directories(schemaDir.File("sistema/seed"));
  // Each temporary stream closes at the end of its statement, so the scripts are on disk before
  // the build reads them.
  std::ofstream(schemaDir.File("sistema/010_t.sql")) << "CREATE TABLE T1 (A INTEGER);\n";
  std::ofstream(schemaDir.File("sistema/seed/010_t.sql")) << "INSERT INTO T1 VALUES (7);\n";
  TempDir out;
  // T1 exists only in the script above and the 7 only in its seed, so reading 7 back shows that
  // both came from the new directory.
  schema::BuildDatabase(schema::Kind::Sistema, out.File("s.fdb"), true);
  TIBDatabase db;
  db.DatabaseName = out.File("s.fdb");
  db.Open();
  TIBTransaction tr(db);
  TIBQuery q(db, tr);
  q.SQL.Add("SELECT A FROM T1");
  q.Open();
  EXPECT_EQ(q.FieldByName("A").AsInteger(), 7);
}

}  // namespace
