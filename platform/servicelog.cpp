#include "platform/servicelog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/codepage.h"
#include "platform/paths.h"

namespace {

constexpr int kRecordTextSize = kLogRecordSize - 2;  // before CR LF

std::string TimeStamp(TDateTime when) {
  DateParts d = DecodeDate(when);
  TimeParts t = DecodeTime(when);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", d.year, d.month, d.day, t.hour, t.minute, t.second);
  return buf;
}

}  // namespace

std::string BuildLogRecord(TDateTime when, uint8_t level, const std::string& utf8Text) {
  std::string rec = TimeStamp(when);
  rec += ", ";
  rec += std::to_string(unsigned(level));
  rec += ", ";
  rec += Utf8ToCp1252(utf8Text);
  rec += ", ";
  rec.resize(kRecordTextSize, ' ');  // pads with blanks or cuts
  rec += "\r\n";
  return rec;
}

// ---------------------------------------------------------------- TLogFile

TLogFile::TLogFile(const std::string& path, bool syncEachRecord, Clock clock)
    : path_(path), sync_(syncEachRecord), clock_(std::move(clock)) {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
}

TLogFile::~TLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TLogFile::Write(uint8_t level, const std::string& utf8Text) noexcept {
  if (fd_ < 0) return;
  try {
    const std::string rec = BuildLogRecord(clock_ ? clock_() : Now(), level, utf8Text);
    // One write per record: on an O_APPEND descriptor the kernel places it at
    // the end of the file as a whole, also against writers in other programs.
    // A write that fails (full disk) is dropped; retrying the rest of a short
    // write could interleave with another writer, so it is not attempted.
    ssize_t n;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      do {
        n = ::write(fd_, rec.data(), rec.size());
      } while (n < 0 && errno == EINTR);
    }
    // Outside the lock, so that threads flushing at the same time share the disk's work.
    if (n > 0 && sync_) ::fdatasync(fd_);
  } catch (...) {
    // A log line must never break its caller.
  }
}

// ---------------------------------------------------------------- TServiceLog

std::string ServiceLogFileName(TDateTime when) {
  DateParts d = DecodeDate(when);
  char buf[64];
  std::snprintf(buf, sizeof buf, "CorvanaSvc_%04d-%02d.log", d.year, d.month);
  return buf;
}

TServiceLog::TServiceLog() = default;

TServiceLog::TServiceLog(const std::string& productFolder, TDateTime start, bool syncEachRecord,
                         TLogFile::Clock clock) {
  const std::string folder = NativePath(productFolder);
  logFolder_ = PathJoin(folder, "LOG");
  std::error_code ec;
  std::filesystem::create_directories(logFolder_, ec);  // a failure leaves the file that needs it closed
  service_ = std::make_unique<TLogFile>(PathJoin(folder, ServiceLogFileName(start)), syncEachRecord, clock);
  channel_ = std::make_unique<TLogFile>(PathJoin(logFolder_, "ConChannel.LOG"), syncEachRecord, std::move(clock));
}

void TServiceLog::EscribirLog(uint8_t level, const std::string& utf8Text) noexcept {
  if (service_) service_->Write(level, utf8Text);
}

void TServiceLog::EscribirLogChannel(uint8_t level, const std::string& utf8Text) noexcept {
  if (channel_) channel_->Write(level, utf8Text);
}

std::string TServiceLog::ServiceLogPath() const { return service_ ? service_->Path() : std::string(); }
std::string TServiceLog::ChannelLogPath() const { return channel_ ? channel_->Path() : std::string(); }

namespace {

std::atomic<TServiceLog*> g_log{nullptr};
std::mutex g_installMutex;

std::vector<std::unique_ptr<TServiceLog>>& InstalledLogs() {
  static auto* logs = new std::vector<std::unique_ptr<TServiceLog>>();  // never freed: see header
  return *logs;
}

}  // namespace

TServiceLog& ServiceLog() {
  TServiceLog* log = g_log.load(std::memory_order_acquire);
  if (log) return *log;
  std::lock_guard<std::mutex> lock(g_installMutex);
  log = g_log.load(std::memory_order_acquire);
  if (!log) {
    InstalledLogs().push_back(std::make_unique<TServiceLog>());
    log = InstalledLogs().back().get();
    g_log.store(log, std::memory_order_release);
  }
  return *log;
}

void InstallServiceLog(std::unique_ptr<TServiceLog> log) {
  if (!log) return;
  std::lock_guard<std::mutex> lock(g_installMutex);
  InstalledLogs().push_back(std::move(log));
  g_log.store(InstalledLogs().back().get(), std::memory_order_release);
}

// ---------------------------------------------------------------- reader

LogRecord ParseLogRecord(std::string_view raw) {
  LogRecord r;
  std::string body(raw.substr(0, kRecordTextSize));
  size_t first = body.find(", ");
  if (first == std::string::npos) {
    r.timeStamp = body;
    return r;
  }
  r.timeStamp = body.substr(0, first);
  size_t levelStart = first + 2;
  size_t second = body.find(", ", levelStart);
  std::string levelText =
      body.substr(levelStart, second == std::string::npos ? std::string::npos : second - levelStart);
  if (!levelText.empty() && levelText.size() <= 3 && levelText.find_first_not_of("0123456789") == std::string::npos)
    r.level = std::stoi(levelText);
  if (second == std::string::npos) return r;
  size_t textStart = second + 2;
  // The writer ends the text with ", " before the blanks of the padding; with
  // the padding gone the record ends in that comma. A record cut at 498 bytes
  // has no such ending and keeps all it has.
  size_t end = body.find_last_not_of(' ');
  std::string text;
  if (end != std::string::npos && end >= textStart) {
    bool endsWithSeparator = body[end] == ',' && end + 1 < body.size();
    text = body.substr(textStart, end - textStart + (endsWithSeparator ? 0 : 1));
  }
  r.text = Cp1252ToUtf8(text);
  return r;
}

std::vector<LogRecord> ReadLogRecords(const std::string& path, int64_t firstRecord, int64_t maxCount) {
  std::vector<LogRecord> out;
  if (firstRecord < 0 || maxCount <= 0) return out;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  std::string buf(kLogRecordSize, '\0');
  off_t pos = off_t(firstRecord) * kLogRecordSize;
  for (int64_t i = 0; i < maxCount; ++i) {
    size_t got = 0;
    while (got < buf.size()) {
      ssize_t n = ::pread(fd, buf.data() + got, buf.size() - got, pos + off_t(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    if (got < buf.size()) break;
    out.push_back(ParseLogRecord(buf));
    pos += kLogRecordSize;
  }
  ::close(fd);
  return out;
}
