#pragma once
// The service log and the channel-manager log: plain files of fixed-length
// records that the service and the configuration program both write, and
// that the configuration program reads back by position to show them live.
//
// Record layout (500 bytes): "yyyy/mm/dd hh:nn:ss, <level>, <text>, " padded
// with blanks (or cut) to 498 bytes, then CR LF. The text is stored in
// Windows-1252. Record n starts at byte 500 * n.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"

constexpr int kLogRecordSize = 500;

// Log levels.
enum : uint8_t { kLogInfo = 0, kLogWarning = 1, kLogError = 2, kLogSuccess = 3 };

// The 500 bytes of one record written at `when`.
std::string BuildLogRecord(TDateTime when, uint8_t level, const std::string& utf8Text);

// One file of records, opened once for appending. Writes from any thread or
// process land as whole records: each record is a single write() on an
// O_APPEND descriptor, and writers of this process also take a lock.
class TLogFile {
 public:
  using Clock = std::function<TDateTime()>;

  // syncEachRecord: flush every record to the disk before Write returns, so a
  // reader in another program sees it at once and a crash loses nothing.
  // clock: time source of the stamps (local time when empty).
  explicit TLogFile(const std::string& path, bool syncEachRecord = true, Clock clock = {});
  ~TLogFile();
  TLogFile(const TLogFile&) = delete;
  TLogFile& operator=(const TLogFile&) = delete;

  // Appends one record. Never throws; does nothing when the file did not open.
  void Write(uint8_t level, const std::string& utf8Text) noexcept;

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool sync_;
  Clock clock_;
  std::mutex mutex_;
};

// The two logs of a program run: "CorvanaSvc_yyyy-mm.log" (month of the start)
// in the product folder and "LOG/ConChannel.LOG" under it.
class TServiceLog {
 public:
  // productFolder: the common product folder (backslashes are accepted as
  // separators). start: the program's start; it chooses the monthly file, which
  // then stays the same for the whole run.
  TServiceLog(const std::string& productFolder, TDateTime start, bool syncEachRecord = true,
              TLogFile::Clock clock = {});
  // A log that writes nowhere (before the real one is installed).
  TServiceLog();

  void EscribirLog(uint8_t level, const std::string& utf8Text) noexcept;
  void EscribirLogChannel(uint8_t level, const std::string& utf8Text) noexcept;

  std::string ServiceLogPath() const;  // empty for the log that writes nowhere
  std::string ChannelLogPath() const;
  std::string LogFolder() const { return logFolder_; }

 private:
  std::unique_ptr<TLogFile> service_;
  std::unique_ptr<TLogFile> channel_;
  std::string logFolder_;
};

// "CorvanaSvc_yyyy-mm.log" for the month of `when`.
std::string ServiceLogFileName(TDateTime when);

// The process-wide log. Before InstallServiceLog it is a log that writes
// nowhere, so code running before the data module exists may log freely.
// A replaced log stays alive until the process ends, so a reference taken
// by another thread never dangles.
TServiceLog& ServiceLog();
void InstallServiceLog(std::unique_ptr<TServiceLog> log);

// One record as a reader sees it.
struct LogRecord {
  std::string timeStamp;  // "yyyy/mm/dd hh:nn:ss"
  int level = -1;         // -1 when the field is not a number
  std::string text;       // UTF-8
};

// One record's 500 bytes as a reader sees them (the whole text, commas and all).
LogRecord ParseLogRecord(std::string_view raw);

// Records firstRecord .. firstRecord+maxCount-1 of a log file (fewer at its
// end; an unfinished last record is left out). An unreadable file gives none.
std::vector<LogRecord> ReadLogRecords(const std::string& path, int64_t firstRecord, int64_t maxCount);
