/*
 * Checks the INI file class against real files in temporary folders, comparing the exact bytes on
 * disk as well as the values read. Callers pass UTF-8, while the file holds Windows-1252 with CRLF
 * line ends. Several objects, threads and processes may use one path at once, so writes must
 * combine with what others saved and reads must notice it. The concurrency test relies on a child
 * routine registered under a name before the tests run.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/stringlist.h"
#include "support/child_process.h"
#include "support/testdb.h"

namespace {

// Binary mode keeps CR and LF as stored, so line ends can be compared exactly. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Truncates and rewrites the file in place, bypassing the INI class. The stream is flushed and
// closed when the function returns, so the bytes are there for the next read.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

TEST(IniFile, ReadsCrLfFilesCaseInsensitively) {
  TempDir dir;
  const std::string path = dir.File("CorvanaSvc.ini");
  WriteBytes(path,
             "; settings\r\n"
             "[Server]\r\n"
             "HttpPort = 8090 \r\n"
             "URL DS=https://x/\r\n"
             "Empty=\r\n"
             "Quoted=\"  spaced  \"\r\n"
             "Hex=0x10\r\n"
             "[No-Ip]\r\n"
             "Usuario=Jos\xE9 Nu\xF1"
             "ez\r\n"  // Windows-1252
             "[server]\r\n"
             "HttpPort=1\r\n");
  TIniFile ini(path);
  // Blanks around the value are dropped: the file holds "8090 " with a trailing space. Quotes, as
  // in the Quoted key, are what preserve outer blanks.
  EXPECT_EQ(ini.ReadString("SERVER", "httpport", "x"), "8090");
  EXPECT_EQ(ini.ReadInteger("Server", "HttpPort", 0), 8090);  // the first section wins
  EXPECT_EQ(ini.ReadString("Server", "URL DS", ""), "https://x/");
  // A key with nothing after = counts as present, so the default is not used.
  EXPECT_EQ(ini.ReadString("Server", "Empty", "def"), "");  // present but empty
  EXPECT_EQ(ini.ReadString("Server", "Missing", "def"), "def");
  EXPECT_EQ(ini.ReadString("Nope", "HttpPort", "def"), "def");
  EXPECT_EQ(ini.ReadString("Server", "Quoted", ""), "  spaced  ");
  EXPECT_EQ(ini.ReadInteger("Server", "Hex", 0), 16);
  EXPECT_EQ(ini.ReadString("No-Ip", "Usuario", ""), "José Nuñez");
  EXPECT_TRUE(ini.ValueExists("server", "empty"));
  EXPECT_FALSE(ini.ValueExists("server", "missing"));
  EXPECT_TRUE(ini.SectionExists("no-ip"));
  EXPECT_FALSE(ini.SectionExists("Reservas"));

  TStringList keys;
  ini.ReadSection("Server", keys);
  // The repeated [server] section adds nothing here, and the section list below names Server once.
  EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"HttpPort", "URL DS", "Empty", "Quoted", "Hex"}));
  // The same list is used for three calls, so each call must replace the old contents and not
  // append to them.
  ini.ReadSections(keys);
  EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"Server", "No-Ip"}));
  ini.ReadSectionValues("no-ip", keys);
  EXPECT_EQ(keys.Lines(), (std::vector<std::string>{"Usuario=José Nuñez"}));
}

TEST(IniFile, TypedReadsFallBackToTheDefaultOnBadText) {
  TempDir dir;
  const std::string path = dir.File("t.ini");
  WriteBytes(path, "[T]\nInt=12\nBad=12a\nB1=1\nB0=0\nB5=5\nBtrue=true\nDate=09/02/2024\nBadDate=31/02/2024\n"
                   "DT=09/02/2024 08:30:00\nF=2,5\nFdot=2.5\n");  // LF-only file
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("T", "Int", -1), 12);
  EXPECT_EQ(ini.ReadInteger("T", "Bad", -1), -1);
  EXPECT_TRUE(ini.ReadBool("T", "B1", false));
  EXPECT_FALSE(ini.ReadBool("T", "B0", true));
  // Any nonzero number checked here counts as true; the word true is not a number, so the caller's
  // default decides, as the next two checks show.
  EXPECT_TRUE(ini.ReadBool("T", "B5", false));
  EXPECT_FALSE(ini.ReadBool("T", "Btrue", false));  // not a number: default
  EXPECT_TRUE(ini.ReadBool("T", "Btrue", true));
  EXPECT_EQ(ini.ReadDate("T", "Date", 0).Val, EncodeDate(2024, 2, 9).Val);
  EXPECT_EQ(ini.ReadDate("T", "BadDate", 7).Val, 7.0);
  EXPECT_EQ(ini.ReadDateTime("T", "DT", 0).Val, EncodeDateTime(2024, 2, 9, 8, 30, 0).Val);
  EXPECT_EQ(ini.ReadFloat("T", "F", 0), 2.5);
  // Floats follow the Spanish comma, so 2.5 with a point is bad text and gives the default.
  EXPECT_EQ(ini.ReadFloat("T", "Fdot", -1), -1);
  EXPECT_EQ(ini.ReadFloat("T", "Missing", 1.5), 1.5);
}

TEST(IniFile, WritesKeepOrderCommentsAndWriteWindows1252WithCrLf) {
  TempDir dir;
  const std::string path = dir.File("w.ini");
  WriteBytes(path, "; top comment\n[A]\nk1=1\n; inside A\n\n[B]\nx = keep  spacing\n");
  TIniFile ini(path);
  // Section a matches the existing [A], so no second section appears. The new key goes right after
  // k1, ahead of the comment that follows it.
  ini.WriteString("a", "K2", "dos");           // new key after the section's last key
  ini.WriteString("A", "k1", "uno");           // changed in place
  ini.WriteString("Nueva", "Clave", "Año €");  // new section at the end
  ini.WriteBool("Nueva", "Flag", true);
  ini.WriteInteger("Nueva", "N", -5);
  ini.WriteDate("Nueva", "D", EncodeDate(2024, 2, 9));
  ini.WriteDateTime("Nueva", "DT", EncodeDateTime(2024, 2, 9, 8, 30, 0));
  ini.WriteFloat("Nueva", "F", 2.5);
  // Quotes are added on writing because reading trims outer blanks; without them the value would
  // come back as x.
  ini.WriteString("Nueva", "Spaces", " x ");
  // The LF input comes back with CRLF on lines that were not edited too, yet the spacing inside "x
  // = keep  spacing" is left alone.
  EXPECT_EQ(ReadBytes(path),
            "; top comment\r\n[A]\r\nk1=uno\r\nK2=dos\r\n; inside A\r\n\r\n[B]\r\nx = keep  spacing\r\n"
            "[Nueva]\r\nClave=A\xF1o \x80\r\nFlag=1\r\nN=-5\r\nD=09/02/2024\r\nDT=09/02/2024 08:30:00\r\nF=2,5\r\n"
            "Spaces=\" x \"\r\n");
  EXPECT_EQ(ini.ReadString("Nueva", "Spaces", ""), " x ");
  EXPECT_EQ(ini.ReadString("Nueva", "Clave", ""), "Año €");
  EXPECT_TRUE(ini.ReadBool("Nueva", "Flag", false));

  ini.DeleteKey("A", "K2");
  ini.EraseSection("nueva");
  // Deleting from a section that does not exist is quietly accepted and leaves the file as it was.
  ini.DeleteKey("Missing", "x");
  EXPECT_EQ(ReadBytes(path), "; top comment\r\n[A]\r\nk1=uno\r\n; inside A\r\n\r\n[B]\r\nx = keep  spacing\r\n");

  // Nothing half-written is left behind in the folder.
  int others = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) {
    std::string name = e.path().filename().string();
    // The lock file may stay beside the INI file; anything else would be a leftover from saving.
    if (name != "w.ini" && name != "w.ini.lock") ++others;
  }
  EXPECT_EQ(others, 0);
}

TEST(IniFile, CreatesTheFileOnFirstWriteAndReportsFailures) {
  TempDir dir;
  TIniFile fresh(dir.File("new.ini"));
  // Reading a file that does not exist gives the default and is not an error; the write that
  // follows creates it.
  EXPECT_EQ(fresh.ReadString("S", "K", "d"), "d");
  fresh.WriteString("S", "K", "v");
  EXPECT_EQ(ReadBytes(dir.File("new.ini")), "[S]\r\nK=v\r\n");

  TIniFile nowhere(dir.File("no/such/folder/x.ini"));
  EXPECT_EQ(nowhere.ReadString("S", "K", "d"), "d");
  EXPECT_THROW(nowhere.WriteString("S", "K", "v"), EIniFileException);
  // These texts would damage the line structure: a line break starts another line, = in a key
  // would move the split between key and value, and ] would close the section header early.
  EXPECT_THROW(fresh.WriteString("S", "K", "two\nlines"), EIniFileException);
  EXPECT_THROW(fresh.WriteString("S", "a=b", "v"), EIniFileException);
  EXPECT_THROW(fresh.WriteString("S]", "k", "v"), EIniFileException);
  EXPECT_EQ(ReadBytes(dir.File("new.ini")), "[S]\r\nK=v\r\n");  // failed writes changed nothing
}

TEST(IniFile, KeepsThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  const std::string path = dir.File("p.ini");
  WriteBytes(path, "[S]\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  // Owner-only access must outlast the save. A replacement file created with default permissions
  // could let other users read the stored value.
  TIniFile(path).WriteString("S", "Password", "ABCD");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFile, SeesChangesSavedByAnotherWriter) {
  TempDir dir;
  const std::string path = dir.File("shared.ini");
  // Both objects are open before the file exists, so a copy cached at construction would miss the
  // later saves.
  TIniFile a(path), b(path);
  a.WriteString("S", "K", "1");
  EXPECT_EQ(b.ReadString("S", "K", ""), "1");
  b.WriteString("S", "K", "22");
  EXPECT_EQ(a.ReadString("S", "K", ""), "22");
  // Each save makes the file one byte longer, so its size changes even if two saves share a
  // timestamp.
  WriteBytes(path, "[S]\r\nK=333\r\n");  // an editor saving in place
  EXPECT_EQ(a.ReadString("S", "K", ""), "333");
}

// Runs in a child process: args holds the path and a number that names its own section, such as
// C1. Each loop step is a separate write, which gives the other writers 25 chances to interleave.
int IniChildWriter(const std::vector<std::string>& args) {
  TIniFile ini(args.at(0));
  for (int i = 0; i < 25; ++i) ini.WriteInteger("C" + args.at(1), std::string("K").append(std::to_string(i)), i);
  return 0;
}
// Constructed during static initialisation, which ties the name to the function so that RunChild
// can ask for it.
testsupport::ChildRegistrar kIniChild("ini-writer", IniChildWriter);

TEST(IniFile, ConcurrentWritersInThreadsAndProcessesLoseNothing) {
  TempDir dir;
  const std::string path = dir.File("busy.ini");
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    // t is captured by value because the loop goes on changing it; path can be captured by
    // reference because the threads are joined before it goes out of scope.
    threads.emplace_back([&, t] {
      // Each thread has its own object, so the writers meet at the file and not in shared memory.
      TIniFile ini(path);
      for (int i = 0; i < 25; ++i)
        ini.WriteInteger(std::string("T").append(std::to_string(t)), std::string("K").append(std::to_string(i)), i);
    });
  }
  // RunChild hands back the child's exit code, so each call gets a thread of its own to let both
  // children overlap with the writers above.
  std::thread child1([&] { EXPECT_EQ(testsupport::RunChild("ini-writer", {path, "1"}), 0); });
  std::thread child2([&] { EXPECT_EQ(testsupport::RunChild("ini-writer", {path, "2"}), 0); });
  for (auto& th : threads) th.join();
  child1.join();
  child2.join();
  TIniFile ini(path);
  // Five writers with 25 keys each should leave 125 keys. If two writers loaded the same old
  // contents, the later save would erase the other's key and a count would fall below 25.
  for (std::string sec : {"T0", "T1", "T2", "C1", "C2"}) {
    TStringList keys;
    ini.ReadSection(sec, keys);
    EXPECT_EQ(keys.Count(), 25) << sec;
    EXPECT_EQ(ini.ReadInteger(sec, "K24", -1), 24) << sec;
  }
}

}  // namespace
