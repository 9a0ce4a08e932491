/*
 * Runs a TDisplayTPV against one end of a pseudo-terminal and compares the bytes that reach the
 * other end with tables of expected ones. The table tests open the display through OpenDisplay,
 * then ExpectSends makes a call and drains the terminal before going on, so leftover bytes of one
 * row cannot pass for those of the next. Settings and log live in the fixture's data folder: a
 * test with its own commands writes DEC.ini before OpenDisplay, and display.log is expected to be
 * absent unless something failed. The text notation of commands and the table that stores it are
 * checked without a port.
 */
#include "components/displaytpv.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <vector>

#include "components_fixture.h"
#include "platform/inifile.h"

namespace {

// A pseudo-terminal standing in for the serial port: the display writes to
// its device, the test reads what arrives at the other side.
class PoleDisplayTest : public DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    char name[256];
    // openpty writes the slave's path into name and takes no buffer length, so the array has to be
    // ample. When the assertion fails the test body is skipped, but TearDown still runs.
    ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    device_ = name;
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
    DataFolderTest::TearDown();
  }
  // A display on the pseudo-terminal (made after any "DEC.ini" of the test).
  std::unique_ptr<TDisplayTPV> OpenDisplay() {
    auto d = std::make_unique<TDisplayTPV>();
    // InitPort opens the device that Port names, so the assignment has to come first.
    d->Port = device_;
    d->InitPort();
    return d;
  }
  // What the display sent: waits up to a second for the expected count, then
  // a little longer for bytes beyond it.
  std::string Received(size_t expected) {
    std::string got;
    pollfd p{master_, POLLIN, 0};
    // The timeout starts afresh with each chunk, so the 1000 ms limit the gap between chunks and
    // not the total. A row that expects no bytes begins with the 30 ms wait: it costs little time,
    // yet an unexpected byte still shows.
    while (::poll(&p, 1, got.size() < expected ? 1000 : 30) > 0) {
      char buf[256];
      const ssize_t n = ::read(master_, buf, sizeof buf);
      // Without this exit a hung-up terminal would keep poll returning at once and the loop would
      // not end.
      if (n <= 0) break;
      got.append(buf, n);
    }
    return got;
  }

  // Holding slave_ open keeps the master from reporting a hang-up when the display closes its own
  // descriptor.
  int master_ = -1, slave_ = -1;
  std::string device_;
};

// A plain literal converted to bytes ends at its first NUL; an expected sequence that contains one
// needs the constructor with a length.
struct SendCase {
  const char* name;
  std::function<void(TDisplayTPV&)> call;
  std::string bytes;
};

// Takes the reader as a function because Received belongs to the fixture. The expected size is
// passed on so that the reader knows when to change to its short wait.
void ExpectSends(const std::vector<SendCase>& cases, TDisplayTPV& d,
                 const std::function<std::string(size_t)>& received) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call(d);
    EXPECT_EQ(HexBytes(received(c.bytes.size())), HexBytes(c.bytes));
  }
}

}  // namespace

TEST_F(PoleDisplayTest, DefaultCommandsSendTheirBytes) {
  auto d = OpenDisplay();
  // Commands with 0A also depend on the port being in raw mode, since a terminal with its default
  // output settings would deliver 0D 0A. Arguments travel in two ways: Blink takes the backslash
  // notation, so \05 becomes the byte 05, while DisplayTime sends its numbers as bytes, 12 and 30
  // as 0C and 1E.
  const std::vector<SendCase> cases = {
      {"CursorRight", [](auto& x) { x.CursorRight(); }, "\x09"},
      {"CursorLeft", [](auto& x) { x.CursorLeft(); }, "\x08"},
      {"CursorUp", [](auto& x) { x.CursorUp(); }, "\x1F\x0A"},
      {"CursorDown", [](auto& x) { x.CursorDown(); }, "\x0A"},
      {"CursorMostRight", [](auto& x) { x.CursorMostRight(); }, "\x1F\x0D"},
      {"CursorMostLeft", [](auto& x) { x.CursorMostLeft(); }, "\x0D"},
      {"CursorHome", [](auto& x) { x.CursorHome(); }, "\x0B"},
      {"CursorBottom", [](auto& x) { x.CursorBottom(); }, "\x1F\x42"},
      {"CursorPosition", [](auto& x) { x.CursorPosition(0x41, 0x42); }, "\x1F\x24\x41\x42"},
      {"Clear", [](auto& x) { x.Clear(); }, "\x0C"},
      {"ClearCursorLine", [](auto& x) { x.ClearCursorLine(); }, "\x18"},
      {"Blink", [](auto& x) { x.Blink("\\05"); }, "\x1F\x45\x05"},
      {"Initialize", [](auto& x) { x.Initialize(); }, "\x1B\x40"},
      {"SelectOverwriteMode", [](auto& x) { x.SelectOverwriteMode(); }, "\x1F\x01"},
      {"SelectVerticalScrollMode", [](auto& x) { x.SelectVerticalScrollMode(); }, "\x1F\x02"},
      {"SelectHorizontalScrollMode", [](auto& x) { x.SelectHorizontalScrollMode(); }, "\x1F\x03"},
      {"SelfTest", [](auto& x) { x.SelfTest(); }, "\x1F\x40"},
      {"DisplayTime", [](auto& x) { x.DisplayTime(12, 30); }, "\x1F\x54\x0C\x1E"},
      {"DisplayTimeContinuously", [](auto& x) { x.DisplayTimeContinuously(); }, "\x1F\x55"},
  };
  ExpectSends(cases, *d, [this](size_t n) { return Received(n); });
  EXPECT_FALSE(std::filesystem::exists(InFolder("display.log")));
}

TEST_F(PoleDisplayTest, CommandFileChangesOnlyTheCommandsItNames) {
  // Section and key are in lower case on purpose: they must match regardless of case. The empty
  // Clear counts as a value of its own and silences the command, unlike a key that is absent.
  WriteWholeFile(InFolder("DEC.ini"), "[commands]\r\nselectverticalscrollmode=\\1F\\07\r\nClear=\r\n");
  auto d = OpenDisplay();
  const std::vector<SendCase> cases = {
      {"vertical scroll from the file", [](auto& x) { x.SelectVerticalScrollMode(); }, "\x1F\x07"},
      {"horizontal scroll keeps its default", [](auto& x) { x.SelectHorizontalScrollMode(); }, "\x1F\x03"},
      {"an empty Clear sends nothing", [](auto& x) { x.Clear(); }, ""},
      {"a missing key keeps its default", [](auto& x) { x.CursorBottom(); }, "\x1F\x42"},
  };
  ExpectSends(cases, *d, [this](size_t n) { return Received(n); });
  EXPECT_FALSE(std::filesystem::exists(InFolder("display.log")));
}

TEST_F(PoleDisplayTest, ArgumentsAndTheirLimits) {
  auto d = OpenDisplay();
  // Positions are cut to a byte, so 0x103 and 0x202 arrive as 03 and 02, whereas a time or
  // annunciator out of range sends nothing at all. Annunciator numbers go out as decimal digits:
  // column 12 becomes 31 32. Print leaves a backslash as 5C instead of reading it as notation, and
  // puts a question mark for a character the code page lacks.
  const std::vector<SendCase> cases = {
      {"CursorPosition 3,2", [](auto& x) { x.CursorPosition(3, 2); }, "\x1F\x24\x03\x02"},
      {"CursorPosition keeps the low byte", [](auto& x) { x.CursorPosition(0x103, 0x202); }, "\x1F\x24\x03\x02"},
      {"DisplayTime 23:59", [](auto& x) { x.DisplayTime(23, 59); }, "\x1F\x54\x17\x3B"},
      {"DisplayTime 24:00", [](auto& x) { x.DisplayTime(24, 0); }, ""},
      {"DisplayTime 10:60", [](auto& x) { x.DisplayTime(10, 60); }, ""},
      {"annunciator 1,5", [](auto& x) { x.TurnAnunciatorONOFF(1, 5); }, "\x1F\x23\x31\x35"},
      {"annunciator 0,12", [](auto& x) { x.TurnAnunciatorONOFF(0, 12); }, "\x1F\x23\x30\x31\x32"},
      {"annunciator row 2 of 2", [](auto& x) { x.TurnAnunciatorONOFF(2, 0); }, ""},
      {"annunciator column 20 of 20", [](auto& x) { x.TurnAnunciatorONOFF(0, 20); }, ""},
      {"SetMode 1", [](auto& x) { x.SetMode('1'); }, std::string("\x04\x01\x4D\x31\x17")},
      {"SelectCharacterSet", [](auto& x) { x.SelectCharacterSet('2'); }, std::string("\x04\x01\x49\x32\x0F")},
      {"Print in the display's code page", [](auto& x) { x.Print("ñ\\Ü"); }, "\xA4\x5C\x9A"},
      {"Print of what CP850 lacks", [](auto& x) { x.Print("a€b"); }, "a?b"},
      {"mode mask replaced",
       [](auto& x) {
         // The new mask stays with the display, so this row has to come after the SetMode row that
         // expects the default sequence.
         x.SetSetModeMask("<MODE>-<MODE>");
         x.SetMode('Z');
       },
       "Z-Z"},
  };
  ExpectSends(cases, *d, [this](size_t n) { return Received(n); });
}

TEST_F(PoleDisplayTest, FailuresAppendOneLineEachToTheLog) {
  const std::string earlier = "01/01/2020 10:00:00 | antes\r\n";
  WriteWholeFile(InFolder("display.log"), earlier);
  TDisplayTPV d;
  d.Port = Folder() + "/no-such-port";
  d.InitPort();  // returns normally
  EXPECT_FALSE(d.PortOpen());
  d.Clear();

  const std::string log = ReadWholeFile(InFolder("display.log"));
  // Fatal on purpose: the substr further down would throw if the log were shorter than its earlier
  // text.
  ASSERT_EQ(log.substr(0, earlier.size()), earlier);
  // The log is in a single-byte encoding, where E1 is the accented a; the same letter in UTF-8
  // would not match.
  const std::regex lines("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d \\| Error abriendo puerto\r\n"
                         "\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d \\| Error, el puerto no est\xE1 abierto \\| 2\r\n");
  EXPECT_TRUE(std::regex_match(log.substr(earlier.size()), lines)) << log;
}

TEST(PoleDisplayNotation, HexToIntAndCommandBytes) {
  // Reading stops at the first character that is no digit, so 1G gives 1 and G1 gives 0, and after
  // four digits, so 12345 gives 0x1234. The punctuation rows expect the low four bits of the
  // character code: ':' is 3A and gives 10, '?' is 3F and gives 15.
  struct Case {
    const char* text;
    int value;
  } hex[] = {{"1F", 0x1F}, {"af", 0xAF},      {"0A", 0x0A}, {":", 10}, {"?", 15},
             {"*", 10},    {"12345", 0x1234}, {"1G", 1},    {"G1", 0}, {"", 0}};
  for (const auto& c : hex) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TDisplayTPV::HexToInt(c.text), c.value);
  }
  // A backslash takes up to two characters as one byte and the rest is copied: \1FB gives 1F and
  // the letter B, 42. A lone backslash at the end gives 00, and the bad pair G1 is consumed whole
  // and also gives 00. Those two rows state a length because of the NUL.
  struct Bytes {
    const char* text;
    std::string bytes;
  } conv[] = {{"\\1FB", "\x1F\x42"},
              {"\\1B\\40", "\x1B\x40"},
              {"AB", "AB"},
              {"x\\", std::string("x\0", 2)},
              {"\\G1x", std::string("\0x", 2)},
              {"\\1", "\x01"},
              {"\\:0", "\xA0"}};
  for (const auto& c : conv) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HexBytes(TDisplayTPV::ASCIITOHEX(c.text)), HexBytes(c.bytes));
  }
}

TEST_F(DataFolderTest, CommandTableWritesEveryKeyInItsOrder) {
  TESCCommands table;
  table.WriteIniFile();  // no settings file: nothing happens
  table.Set(EscCommand::Clear, "\\0D");
  TIniFile ini(InFolder("DEC.ini"));
  table.IniFile = &ini;
  table.WriteIniFile();
  // Values are saved in their notation and not as raw bytes, and horizontal scroll comes before
  // vertical. The file is read while ini is still alive, so the write must already have reached
  // the disk.
  EXPECT_EQ(ReadWholeFile(InFolder("DEC.ini")),
            "[Commands]\r\nCursorRight=\\09\r\nCursorLeft=\\08\r\nCursorUp=\\1F\\0A\r\nCursorDown=\\0A\r\n"
            "CursorMostRight=\\1F\\0D\r\nCursorMostLeft=\\0D\r\nCursorHome=\\0B\r\nCursorBottom=\\1FB\r\n"
            "CursorPosition=\\1F\\24\r\nClear=\\0D\r\nClearCursorLine=\\18\r\nBlink=\\1FE\r\n"
            "Initialize=\\1B\\40\r\nSelectOverwriteMode=\\1F\\01\r\nSelectHorizontalScrollMode=\\1F\\03\r\n"
            "SelectVerticalScrollMode=\\1F\\02\r\nSelfTest=\\1F\\40\r\nDisplayTime=\\1FT\r\n"
            "DisplayTimeContinuously=\\1FU\r\n");
  // A new table starts from the defaults, where Clear is 0C, so \0D can come from nowhere but the
  // file.
  TESCCommands reread;
  reread.IniFile = &ini;
  reread.ReadIniFile();
  EXPECT_EQ(reread.Get(EscCommand::Clear), "\\0D");
}
