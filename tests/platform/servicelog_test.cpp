/*
 * Checks the service log down to its bytes: fixed-size records built from a time, a level and a
 * UTF-8 text, appended to a file and read back by position. Most tests write through a log object
 * in an inner block and read the file once that block has closed it. A clock passed in as a lambda
 * makes time stamps predictable, and each test that touches files works in its own temporary
 * directory. The last tests append from several threads, then from two processes, and share one
 * checker that looks for torn or lost records.
 */
#include "platform/servicelog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the generated name over the six X characters in place, so the template has to
    // be a modifiable string that outlives the call.
    std::string tmpl = (fs::temp_directory_path() / "corvana-log-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // Taking an error code keeps remove_all from throwing out of the destructor; a failed removal
    // is ignored.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TDateTime Jan15() { return EncodeDateTime(2024, 1, 15, 10, 30, 0); }

}  // namespace

// The layout in numbers: 19 characters of time stamp, a comma and blank, the level, another
// separator, 31 characters of text and a closing separator make 57. Then 441 blanks bring it to
// 498, and CR LF completes the 500 bytes.
TEST(ServiceLog, WorkedExampleByteForByte) {
  TempDir dir;
  const std::string path = dir / "svc.log";
  {
    TLogFile log(path, true, [] { return Jan15(); });
    ASSERT_TRUE(log.IsOpen());
    log.Write(kLogInfo, "Servicio iniciado correctamente");
  }
  const std::string head = "2024/01/15 10:30:00, 0, Servicio iniciado correctamente, ";
  ASSERT_EQ(head.size(), 57u);
  EXPECT_EQ(ReadAll(path), head + std::string(441, ' ') + "\r\n");
}

TEST(ServiceLog, RecordLayoutCases) {
  struct Case {
    const char* name;
    uint8_t level;
    std::string text;
    std::string expectedStart;  // bytes the record starts with (before the padding)
  };
  const std::string stamp = "2024/01/15 10:30:00, ";
  const std::string longText(600, 'x');
  // Literals are split after some hex escapes because an escape takes in every hex digit that
  // follows: "\xB1" directly before a "b" would be read as one longer escape.
  const Case cases[] = {
      {"empty text", 2, "", stamp + "2, , "},
      {"comma kept", 1, "Reserva 12, habitaci\xC3\xB3n 3", stamp + "1, Reserva 12, habitaci\xF3n 3, "},
      {"one CP1252 byte each", 3,
       "a\xC3\xB1"
       "b\xE2\x82\xAC"
       "c",
       stamp + "3, a\xF1"
               "b\x80"
               "c, "},
      {"not in CP1252", 0, "\xE4\xB8\xAD", stamp + "0, ?, "},
      {"long text cut", 0, longText, stamp + "0, " + longText.substr(0, 498 - stamp.size() - 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string rec = BuildLogRecord(Jan15(), c.level, c.text);
    ASSERT_EQ(rec.size(), 500u);
    EXPECT_EQ(rec.substr(498), "\r\n");
    ASSERT_LE(c.expectedStart.size(), 498u);
    EXPECT_EQ(rec.substr(0, c.expectedStart.size()), c.expectedStart);
    // The search starts just after the expected bytes, so the first non-blank must be the CR at
    // 498. For the cut text it starts at 498 itself and finds the CR at once.
    EXPECT_EQ(rec.find_first_not_of(' ', c.expectedStart.size()), 498u) << "padding must be blanks";
  }
}

TEST(ServiceLog, ReaderGivesBackWhatWasWritten) {
  TempDir dir;
  const std::string path = dir / "r.log";
  // Texts that a careless parser would damage: the reader must remove only the record's own
  // closing separator and padding, keeping commas, a final comma and blank, and trailing blanks
  // that belong to the text.
  const std::string texts[] = {"", "uno, dos, tres", "ends with comma blank, ", "trailing blanks   ",
                               "ma\xC3\xB1"
                               "ana 5\xE2\x82\xAC"};
  {
    TLogFile log(path, false, [] { return Jan15(); });
    uint8_t level = 0;
    // Levels count up with the texts, so record i must carry level i, which also proves the order.
    for (const auto& t : texts) log.Write(level++, t);
  }
  auto recs = ReadLogRecords(path, 0, 100);
  ASSERT_EQ(recs.size(), std::size(texts));
  for (size_t i = 0; i < recs.size(); ++i) {
    EXPECT_EQ(recs[i].timeStamp, "2024/01/15 10:30:00");
    EXPECT_EQ(recs[i].level, int(i));
    EXPECT_EQ(recs[i].text, texts[i]);
  }
  // By position, and nothing past the end.
  auto third = ReadLogRecords(path, 2, 1);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].text, texts[2]);
  EXPECT_TRUE(ReadLogRecords(path, 5, 10).empty());
  EXPECT_TRUE(ReadLogRecords(dir / "missing.log", 0, 10).empty());

  // An unfinished record at the end is not returned.
  { std::ofstream(path, std::ios::app | std::ios::binary) << "2024/01/15 10:30:00, 0, half"; }
  EXPECT_EQ(ReadLogRecords(path, 0, 100).size(), std::size(texts));
}

TEST(ServiceLog, CutRecordReadsBackItsKeptText) {
  TempDir dir;
  const std::string path = dir / "cut.log";
  std::string text(700, 'y');
  {
    TLogFile log(path, false, [] { return Jan15(); });
    log.Write(0, text);
  }
  auto recs = ReadLogRecords(path, 0, 1);
  ASSERT_EQ(recs.size(), 1u);
  // The 24 bytes before the text leave 474 of the 700. No closing separator fits, so the reader
  // has to accept a record without one.
  EXPECT_EQ(recs[0].text, std::string(498 - 24, 'y'));
}

TEST(ServiceLog, FilesOfAServiceRunAndTheMonthChosenAtStart) {
  TempDir dir;
  // Started on the last minute of January; the clock then moves into February.
  TDateTime now = EncodeDateTime(2024, 1, 31, 23, 59, 0);
  // The lambda captures the variable by reference, so assigning to it later moves the log's clock.
  // The folder is given with backslashes and must come out as nested directories.
  TServiceLog log((dir.path.string() + "\\Tavero\\Corvana"), now, false, [&now] { return now; });
  const std::string product = (dir.path / "Tavero" / "Corvana").string();
  EXPECT_EQ(log.ServiceLogPath(), product + "/CorvanaSvc_2024-01.log");
  EXPECT_EQ(log.ChannelLogPath(), product + "/LOG/ConChannel.LOG");

  log.EscribirLog(kLogInfo, "antes");
  now = EncodeDateTime(2024, 2, 1, 0, 0, 30);
  log.EscribirLog(kLogError, "despu\xC3\xA9s");
  log.EscribirLogChannel(kLogSuccess, "RoomCloud. Ok");

  // The start time alone picks the file name: the February record carries its own date but still
  // lands in the January file.
  EXPECT_FALSE(fs::exists(product + "/CorvanaSvc_2024-02.log"));
  auto recs = ReadLogRecords(log.ServiceLogPath(), 0, 10);
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[1].timeStamp, "2024/02/01 00:00:30");
  EXPECT_EQ(recs[1].text, "despu\xC3\xA9s");
  auto chan = ReadLogRecords(log.ChannelLogPath(), 0, 10);
  ASSERT_EQ(chan.size(), 1u);
  EXPECT_EQ(chan[0].level, 3);

  struct stat st {};
  ASSERT_EQ(::stat(log.ServiceLogPath().c_str(), &st), 0);
  // The mask 0007 covers read, write and execute for users who are neither owner nor in the group.
  EXPECT_EQ(st.st_mode & 0007, 0u) << "the log is not readable by everyone";
}

TEST(ServiceLog, FileThatCannotOpenMakesWritesSilent) {
  TempDir dir;
  TLogFile log(dir / "no/such/folder/x.log");
  EXPECT_FALSE(log.IsOpen());
  log.Write(kLogError, "lost");  // must neither throw nor crash
  // Opening must not create the absent parent folders either.
  EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(ServiceLog, ProcessWideLogWritesNowhereUntilInstalled) {
  TempDir dir;
  ServiceLog().EscribirLog(kLogInfo, "before install");  // no file, no failure
  EXPECT_EQ(ServiceLog().ServiceLogPath(), "");

  // Taken before the replacement, to show that installing a new log does not invalidate references
  // already handed out. The write through it must not reach the new file, which therefore holds a
  // single record.
  TServiceLog& old = ServiceLog();
  InstallServiceLog(std::make_unique<TServiceLog>(dir.path.string(), Jan15(), false));
  ServiceLog().EscribirLog(kLogWarning, "installed");
  old.EscribirLog(kLogInfo, "a reference to the old log stays usable");
  auto recs = ReadLogRecords(ServiceLog().ServiceLogPath(), 0, 10);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].text, "installed");

  InstallServiceLog(std::make_unique<TServiceLog>());  // leave the process as it was
}

namespace {

// Every record of the file is whole: 500 bytes, CR LF at the end, our text and
// level; returns the texts.
std::vector<std::string> CheckWholeRecords(const std::string& path, size_t expected) {
  const std::string data = ReadAll(path);
  // A lost append shows up as a short file. This check does not stop the test, so the loop below
  // still reports which records are damaged.
  EXPECT_EQ(data.size(), expected * 500);
  std::vector<std::string> texts;
  for (size_t off = 0; off + 500 <= data.size(); off += 500) {
    std::string rec = data.substr(off, 500);
    EXPECT_EQ(rec.substr(498), "\r\n") << "record " << off / 500;
    // The first line feed being at 499 also rules out a piece of another record inside this one.
    EXPECT_EQ(rec.find('\n'), 499u) << "record " << off / 500;
  }
  for (const auto& r : ReadLogRecords(path, 0, int64_t(expected))) {
    EXPECT_EQ(r.level, 1);
    texts.push_back(r.text);
  }
  return texts;
}

}  // namespace

TEST(ServiceLog, ConcurrentThreadsLeaveWholeRecords) {
  TempDir dir;
  const std::string path = dir / "threads.log";
  constexpr int kThreads = 8, kPerThread = 1000;
  {
    // One log object is shared by all the threads, so its Write has to keep simultaneous calls
    // apart.
    TLogFile log(path, false);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&log, t] {
        for (int i = 0; i < kPerThread; ++i)
          log.Write(kLogWarning, "hilo " + std::to_string(t) + ", registro " + std::to_string(i));
      });
    for (auto& th : threads) th.join();
  }
  auto texts = CheckWholeRecords(path, kThreads * kPerThread);
  std::set<std::string> unique(texts.begin(), texts.end());
  // Each text names its thread and number, so 8000 distinct texts mean none was lost or written
  // twice.
  EXPECT_EQ(unique.size(), size_t(kThreads * kPerThread));
  EXPECT_TRUE(unique.count("hilo 7, registro 999"));
}

TEST(ServiceLog, TwoProcessesAppendingLeaveWholeRecords) {
  TempDir dir;
  const std::string path = dir / "procs.log";
  constexpr int kPerProcess = 2000;
  // Called after the fork, so each process opens the file for itself and no lock held in memory
  // can order their writes.
  auto writeAll = [&](const char* who) {
    TLogFile log(path, false);
    for (int i = 0; i < kPerProcess; ++i) log.Write(kLogWarning, std::string(who) + " " + std::to_string(i));
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, which runs no destructors: otherwise its copy of the TempDir
  // would delete the directory while the parent is still using it.
  if (child == 0) {
    writeAll("hijo");
    ::_exit(0);
  }
  writeAll("padre");
  int status = 0;
  // Waiting for the child comes before reading, since its records may still be arriving after the
  // parent has written its last.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  auto texts = CheckWholeRecords(path, 2 * kPerProcess);
  std::set<std::string> unique(texts.begin(), texts.end());
  EXPECT_EQ(unique.size(), size_t(2 * kPerProcess));
  EXPECT_TRUE(unique.count("hijo 1999") && unique.count("padre 0"));
}
