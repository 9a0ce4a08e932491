/*
 * Turns the "key=value" text file beside a program into version numbers, flags and a map of texts,
 * and tells listeners when the data may have changed. Enabling the component, or setting a file
 * name while it is enabled, runs ReadVersionInfoFromFile, which clears the old data first and then
 * fills it from the version file or, for the running program without one, from compiled-in values.
 * hasVersionInfo_ is set at the end of a successful read, and text queries stay empty until then.
 * DoChanged comes after the data is in place, so listeners can query the sender at once.
 */
#include "platform/versioninfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "build_version.h"
#include "platform/errors.h"
#include "platform/notifier.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Blanks and control characters (every byte up to ' ') off both ends.
std::string TrimControl(const std::string& s) {
  // The kept range is [b, e). A text of nothing but blanks ends with b == e and gives an empty
  // string.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// "3.1.0.3" -> {3, 1, 0, 3}; missing parts are 0. False when a part is not a
// number of 0..65535 (each part of a file version is a 16-bit number).
bool ParseVersion(const std::string& text, uint32_t out[4]) {
  // Parts are gathered here and copied out on success, so a refused text leaves `out` as the
  // caller had it. "3.1" stops at i = 1 and gives {3, 1, 0, 0}.
  uint32_t parts[4] = {0, 0, 0, 0};
  size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    size_t dot = text.find('.', pos);
    std::string p = text.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos);
    // Five digits at most keep stoul far from overflow; 99999 still passes here and is refused by
    // the range test below. An empty part, as in "3..1" or "3.1.", is refused too.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long v = std::stoul(p);
    if (v > 0xFFFF) return false;
    parts[i] = uint32_t(v);
    if (dot == std::string::npos) {
      std::copy(parts, parts + 4, out);
      return true;
    }
    pos = dot + 1;
  }
  return false;  // more than four parts
}

// Combines the bits of the known words and ignores unknown ones. "Debug, Patched" flushes "debug"
// (0x01) at the comma, an empty word at the blank, which matches nothing, and "patched" (0x04) at
// the end: 0x05.
uint32_t ParseFlags(const std::string& text) {
  static const std::pair<const char*, uint32_t> names[] = {
      {"debug", 0x01}, {"prerelease", 0x02}, {"patched", 0x04}, {"privatebuild", 0x08}, {"specialbuild", 0x20}};
  uint32_t flags = 0;
  std::string word;
  auto flush = [&] {
    std::string w = Lower(TrimControl(word));
    for (const auto& [n, bit] : names)
      if (w == n) flags |= bit;
    word.clear();
  };
  for (char c : text) {
    if (c == ',' || c == ' ' || c == '|' || c == ';') flush();
    else word += c;
  }
  // The last word has no separator after it, so it would be lost without this call.
  flush();
  return flags;
}

// Compares the identity of the files, not their names, so another path or a link to the running
// program counts as well. A file that does not exist sets ec and gives false.
bool IsOwnProgram(const std::string& file) {
  if (file.empty()) return true;
  std::error_code ec;
  return fs::equivalent(file, "/proc/self/exe", ec);
}

}  // namespace

TAppVersionInfo::TAppVersionInfo() = default;

TAppVersionInfo::~TAppVersionInfo() {
  // Copy first: an observer may detach itself while being told.
  auto observers = observers_;
  // OnChange is not fired here; destruction is reported to attached observers alone.
  for (auto* o : observers) o->VersionInfoRemoved(*this);
}

void TAppVersionInfo::SetEnabled(bool value) {
  // Setting the same value neither reads the file again nor tells anyone.
  if (value == enabled_) return;
  enabled_ = value;
  if (enabled_) ReadVersionInfoFromFile();
  else ClearVersionInfoData();
  DoChanged();
}

// Has no test for an equal value, so setting the same name again while enabled rereads the file.
// While disabled the name is just stored, and the read waits for SetEnabled(true).
void TAppVersionInfo::SetFileName(const std::string& value) {
  fileName_ = TrimControl(value);
  if (enabled_) ReadVersionInfoFromFile();
  DoChanged();
}

std::string TAppVersionInfo::QueryStringValue(const std::string& name) const {
  if (!enabled_ || !hasVersionInfo_) return {};
  auto it = strings_.find(Lower(name));
  return it == strings_.end() ? std::string() : it->second;
}

std::string TAppVersionInfo::GetAboutBoxString() const {
  const std::string lb = "\n";
  std::string s;
  if (auto v = ProductName(); !v.empty()) s += v;
  if (auto v = FileVersion(); !v.empty()) s += lb + "Version: " + v;
  if (auto v = LegalCopyright(); !v.empty()) s += lb + lb + v;
  if (auto v = LegalTrademarks(); !v.empty()) s += ", " + v;
  if (auto v = CompanyName(); !v.empty()) s += lb + lb + v;
  if (auto v = FileDescription(); !v.empty()) s += lb + lb + v;
  if (auto v = Comments(); !v.empty()) s += lb + v;
  return s;
}

void TAppVersionInfo::ShowAboutBox() const {
  MessageBox(GetAboutBoxString(), "Información", MsgKind::Information, mbOK);
}

// Observers are not owned: one that is destroyed earlier than this object has to call Detach
// first. They are told in the order of attachment.
void TAppVersionInfo::Attach(IVersionInfoObserver* observer) {
  if (!observer) return;
  if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) observers_.push_back(observer);
}

void TAppVersionInfo::Detach(IVersionInfoObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Follows the system's link to the running executable. A failure gives an empty name, on which
// ReadVersionInfoFromFile stops with the data cleared.
std::string TAppVersionInfo::GetCurrentModuleFileName() {
  std::error_code ec;
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// Resets what a read fills in; enabled_, fileName_ and the observers stay.
void TAppVersionInfo::ClearVersionInfoData() {
  FreeVersionInfoMemory();
  hasVersionInfo_ = false;
  translations_.clear();
  std::fill(fileVersion_, fileVersion_ + 4, 0u);
  std::fill(productVersion_, productVersion_ + 4, 0u);
  fileFlags_ = 0;
  isDll_ = false;
  fileDate_ = TDateTime();
  languageCharsetIndex_ = -1;
}

void TAppVersionInfo::FreeVersionInfoMemory() { strings_.clear(); }

void TAppVersionInfo::ReadVersionInfoFromFile() {
  const std::string file = fileName_.empty() ? GetCurrentModuleFileName() : fileName_;
  ClearVersionInfoData();
  if (file.empty()) return;

  const std::string versionFile = file + ".version";
  struct stat st {};
  // Any failure of stat, or a name that is not a regular file, counts as having no version file.
  if (::stat(versionFile.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (!IsOwnProgram(fileName_)) return;  // nothing describes this file: no information, no error
    const std::string base = fs::path(file).filename().string();
    // Keys must be lower case here, because QueryStringValue lowers the name before it searches. A
    // program "app.bin" gets the internal name "app" and the original file name "app.bin".
    strings_ = {{"fileversion", CORVANA_VERSION_TEXT},
                {"productversion", CORVANA_VERSION_TEXT},
                {"dbversioncorvana", CORVANA_DB_MIN_VERSION},
                {"internalname", fs::path(base).stem().string()},
                {"originalfilename", base}};
    translations_ = {"0C0A04E4"};
    ParseVersion(CORVANA_VERSION_TEXT, fileVersion_);
    ParseVersion(CORVANA_VERSION_TEXT, productVersion_);
    languageCharsetIndex_ = 0;
    hasVersionInfo_ = true;
    return;
  }

  std::ifstream in(versionFile, std::ios::binary);
  if (!in) throw EOSError("Cannot read " + versionFile + ": " + std::strerror(errno));

  std::map<std::string, std::string> entries;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // A UTF-8 byte order mark would otherwise become part of the first key, and that entry would
    // not be found.
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    first = false;
    std::string t = TrimControl(line);
    if (t.empty() || t[0] == ';' || t[0] == '#' || t[0] == '[') continue;
    // The first '=' splits the line, so a value may contain further ones.
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Lower(TrimControl(t.substr(0, eq)));
    if (key.empty() || entries.count(key)) continue;  // the first line of a name counts
    entries[key] = TrimControl(t.substr(eq + 1));
  }
  // getline stops in the same way at the end of the file and on a read error; bad() tells them
  // apart. The entries are still local, so the object stays cleared when this raises.
  if (in.bad()) throw EOSError("Cannot read " + versionFile);

  auto value = [&](const char* key) {
    auto it = entries.find(key);
    return it == entries.end() ? std::string() : it->second;
  };
  const std::string fileVersion = value("fileversion");
  const std::string productVersion = value("productversion");
  if (fileVersion.empty() && productVersion.empty()) return;  // not a version file
  // Only programs are described; a library reads as a file without version
  // information, as it always has for the programs that show these values.
  if (Lower(value("filetype")) == "dll") return;

  // A version text that does not parse leaves its four numbers at the 0 set by the clearing, while
  // the text itself can still be queried.
  ParseVersion(fileVersion, fileVersion_);
  ParseVersion(productVersion, productVersion_);
  fileFlags_ = ParseFlags(value("flags"));

  std::string tr = value("translation");
  size_t pos = 0;
  // After a trailing comma pos equals the size, which substr accepts; the empty item then fails
  // the length test. Items that are not eight hexadecimal digits are dropped.
  while (pos <= tr.size() && !tr.empty()) {
    size_t comma = tr.find(',', pos);
    std::string item = TrimControl(tr.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
    if (item.size() == 8 && item.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
      std::transform(item.begin(), item.end(), item.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      translations_.push_back(item);
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }

  // These entries steer the read and are not texts, so QueryStringValue must not offer them.
  for (const char* k : {"translation", "flags", "filetype"}) entries.erase(k);
  strings_ = std::move(entries);

  struct tm tm {};
  time_t mtime = st.st_mtime;
  // tm_year counts from 1900 and tm_mon from 0. tm_sec may be 60 in a leap second, hence the cap
  // at 59. If the conversion fails, the date keeps its cleared value.
  if (localtime_r(&mtime, &tm))
    fileDate_ =
        EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59));
  languageCharsetIndex_ = 0;
  hasVersionInfo_ = true;
}

// Walks a copy, so an Attach or Detach made inside a notice does not disturb the loop and counts
// from the next round.
void TAppVersionInfo::DoChanged() {
  auto observers = observers_;
  for (auto* o : observers) o->VersionInfoChanged(*this);
  if (OnChange) OnChange(*this);
}
