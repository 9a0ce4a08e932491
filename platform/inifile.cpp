/*
 * Reads and changes INI files while leaving the lines it does not touch as they were. Impl keeps
 * the file as a list of parsed lines and reads it again when its Stamp on disk differs, so getters
 * see changes made by others. Getters and writers take the in-process mutex of the path; writers
 * then go through Modify, which adds the lock file, reloads, applies the change and saves by
 * rename. The typed readers and writers are thin layers over ReadString and WriteString that
 * convert with the Spanish format.
 */
#include "platform/inifile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/stringlist.h"

namespace {

// One line of the file. Key and section lines are parsed; every line keeps its
// text so that untouched lines (comments, spacing) are written back as they were.
struct Line {
  enum Kind { Other, Section, Key } kind = Other;
  std::string text;   // the whole line, UTF-8, without its line break
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed and unquoted
};

std::string Fold(const std::string& s) { return AnsiUpperCase(s); }

// Identical names are settled first, which spares folding both in the usual case.
bool SameName(const std::string& a, const std::string& b) { return a == b || Fold(a) == Fold(b); }

std::string TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// Classifies a trimmed copy and keeps the original text for saving. A '[' line without ']', a line
// starting with ';' or '=', and one without '=' stay Other. "  Size = 'a=b' " gives the name Size
// and the value a=b, since only the first '=' separates and one matching pair of quotes is
// removed.
Line ParseLine(std::string text) {
  Line l;
  std::string t = TrimBlanks(text);
  if (!t.empty() && t[0] == '[') {
    size_t close = t.find(']');
    if (close != std::string::npos) {
      l.kind = Line::Section;
      l.name = TrimBlanks(std::string_view(t).substr(1, close - 1));
    }
  } else if (!t.empty() && t[0] != ';') {
    size_t eq = t.find('=');
    if (eq != std::string::npos && eq > 0) {
      l.kind = Line::Key;
      l.name = TrimBlanks(std::string_view(t).substr(0, eq));
      std::string v = TrimBlanks(std::string_view(t).substr(eq + 1));
      // At least two characters are needed, so a value that is a single quote character is kept
      // rather than treated as an opening and closing pair.
      if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
      l.value = std::move(v);
    }
  }
  l.text = std::move(text);
  return l;
}

// Bytes on disk to UTF-8: Windows-1252 as the files are written, but a file
// saved as UTF-8 by an editor (with or without a byte-order mark) is read as such.
std::string DecodeFile(const std::string& bytes) {
  // The mark is dropped here and Serialize does not put it back; a file read as UTF-8 is written
  // as Windows-1252 at its next save.
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  if (ascii) return bytes;
  // Accented Windows-1252 text seldom forms valid UTF-8 sequences, so UTF-8 is tried first and the
  // code page is the fallback.
  if (IsValidUtf8(bytes)) return bytes;
  return Cp1252ToUtf8(bytes);
}

std::vector<Line> ParseText(const std::string& text) {
  std::vector<Line> lines;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    std::string line = text.substr(start, i - start);
    // CR LF counts as one break, a lone CR or LF as one too. A break at the very end adds no empty
    // line, so loading and saving again does not make the file grow.
    if (i < n) i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    lines.push_back(ParseLine(std::move(line)));
  }
  return lines;
}

std::string Serialize(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& l : lines) {
    out += l.text;
    // Every line gets CR LF, the last one too, whatever breaks the file had before.
    out += "\r\n";
  }
  return Utf8ToCp1252(out);
}

// Identity of the file as last seen. A save by rename brings a new inode, so the replacement is
// noticed even if size and time are equal. The default value stands for a missing file.
struct Stamp {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};
  bool operator==(const Stamp& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

// Any failure of stat, not just a missing file, gives exists = false.
Stamp StampOf(const std::string& path) {
  Stamp s;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
  }
  return s;
}

[[noreturn]] void WriteError(const std::string& path, const std::string& why) {
  throw EIniFileException("Unable to write to " + path + (why.empty() ? "" : ": " + why));
}

// One in-process mutex per file, so that threads of this program never
// interleave their changes; flock on a side file does the same across programs.
std::mutex& PathMutex(const std::string& path) {
  static std::mutex guard;
  static std::map<std::string, std::unique_ptr<std::mutex>> mutexes;
  // guard protects only the map. Entries are not erased, so the returned reference, which TIniFile
  // keeps as a pointer, stays valid.
  std::lock_guard<std::mutex> lock(guard);
  auto& m = mutexes[path];
  if (!m) m = std::make_unique<std::mutex>();
  return *m;
}

// Exclusive lock held for the lifetime of the object, waiting while another holder has it. It is
// taken on path + ".lock" because SaveAtomically replaces the file itself, and a lock on the old
// inode would not stop anyone opening the new one. The lock file is left in place afterwards.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) WriteError(path, std::string("cannot create the lock file: ") + std::strerror(errno));
    // A signal can interrupt the wait, in which case it is tried again. On a real failure the
    // descriptor is closed here, because the destructor does not run for an object whose
    // constructor throws; errno is saved before close can change it.
    while (::flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        int e = errno;
        ::close(fd_);
        WriteError(path, std::string("cannot lock: ") + std::strerror(e));
      }
    }
  }
  ~FileLock() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

// write may take only part of the data, so it goes on from done until nothing is left. False
// leaves errno set for the caller's message.
bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t w = ::write(fd, data.data() + done, data.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(w);
  }
  return true;
}

// Temporary file in the same folder, flushed, then renamed over the file: a
// reader sees the old or the new file, never half of one.
void SaveAtomically(const std::string& path, const std::string& bytes) {
  std::filesystem::path p(path);
  std::string dir = p.parent_path().empty() ? "." : p.parent_path().string();
  // rename replaces a file in one step only within a file system, hence the same folder:
  // "/data/app.ini" gets a name like "/data/.app.ini.XXXXXX" with the X's replaced.
  std::string tmpl = dir + "/." + p.filename().string() + ".XXXXXX";
  // mkostemp writes the chosen name into its argument, so it needs a writable, zero-terminated
  // buffer.
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) WriteError(path, std::strerror(errno));
  const std::string tmp(name.data());
  // Keep the permissions of the file being replaced; a new file gets the usual ones.
  struct stat st;
  mode_t mode;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0666
    // & ~022 = 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  // mkostemp creates the file with 0600, so the mode is set explicitly. fsync comes before the
  // rename; otherwise a crash could leave the new name pointing at data not yet on disk.
  bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Kept before close, which may overwrite errno.
  int err = errno;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    if (ok) err = errno;
    ::unlink(tmp.c_str());
    WriteError(path, std::strerror(err));
  }
  // Flushing the folder makes the rename itself last through a crash. A failure is ignored, as the
  // new file is already in place.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// On false, out may hold part of the file; Refresh then ignores it.
bool ReadFileBytes(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  char buf[65536];
  while (true) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (r == 0) break;
    out.append(buf, size_t(r));
  }
  ::close(fd);
  return true;
}

// Rejects characters that would make the written line parse differently: line breaks, plus ']' for
// sections and '=' for keys. strchr also finds the terminating zero, so a zero byte in the name is
// refused too.
void CheckName(const std::string& path, const std::string& s, const char* forbidden) {
  for (char c : s)
    if (c == '\r' || c == '\n' || std::strchr(forbidden, c))
      WriteError(path, "invalid character in a section or key name");
}

}  // namespace

// The loaded file and its stamp. The methods do no locking against other threads themselves: the
// caller must hold *mutex, which is borrowed from PathMutex and shared by every TIniFile on the
// same path.
struct TIniFile::Impl {
  std::string path;
  std::mutex* mutex = nullptr;
  std::vector<Line> lines;
  Stamp stamp;
  bool loaded = false;

  // Re-reads the file when it changed on disk since the last look. A missing
  // or unreadable file reads as empty.
  void Refresh() {
    // Taken before reading: if the file changes in between, the stored stamp is already out of
    // date and the next call reads again.
    Stamp now = StampOf(path);
    if (loaded && now == stamp) return;
    std::string bytes;
    if (now.exists && ReadFileBytes(path, bytes)) lines = ParseText(DecodeFile(bytes));
    else lines.clear();
    stamp = now;
    loaded = true;
  }

  // Index of the first section line with this name, or -1.
  int FindSection(const std::string& section) const {
    // With several sections of the same name the first one wins, so FindKey and WriteString do not
    // look into the later ones.
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].kind == Line::Section && SameName(lines[i].name, section)) return int(i);
    return -1;
  }

  // One past the last line of the section that starts at `s`.
  size_t SectionEnd(int s) const {
    size_t i = size_t(s) + 1;
    while (i < lines.size() && lines[i].kind != Line::Section) ++i;
    return i;
  }

  // The pointer leads into lines and is good only until they are reloaded or changed, so callers
  // finish with it while holding the mutex.
  const Line* FindKey(const std::string& section, const std::string& key) const {
    int s = FindSection(section);
    if (s < 0) return nullptr;
    for (size_t i = size_t(s) + 1, e = SectionEnd(s); i < e; ++i)
      if (lines[i].kind == Line::Key && SameName(lines[i].name, key)) return &lines[i];
    return nullptr;
  }

  // Runs change on fresh lines under both locks, the mutex first and then the lock file. change
  // returns false when nothing needs saving, and the file is then left alone.
  template <class F>
  void Modify(F change) {
    FileLock lock(path);
    loaded = false;  // start from what is on disk now, under the lock
    Refresh();
    if (!change()) return;
    SaveAtomically(path, Serialize(lines));
    // Recording the stamp of our own save spares the next reader a needless reload.
    stamp = StampOf(path);
  }
};

TIniFile::TIniFile(std::string path) : impl_(std::make_unique<Impl>()) {
  std::error_code ec;
  // An absolute, normalized path keeps working after a change of the current folder, and
  // "conf/../a.ini" and "a.ini" end up with the same mutex. If it cannot be resolved the path is
  // used as given. The file itself is not opened here.
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  impl_->path = ec ? path : abs.lexically_normal().string();
  impl_->mutex = &PathMutex(impl_->path);
}

TIniFile::~TIniFile() = default;

const std::string& TIniFile::FileName() const { return impl_->path; }

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  std::lock_guard<std::mutex> lock(*impl_->mutex);
  impl_->Refresh();
  const Line* l = impl_->FindKey(section, key);
  // A key present without a value ("Key=") gives an empty text, not def. The value is copied
  // before the mutex is released.
  return l ? l->value : def;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  // The empty default is not a number, so a missing key, an empty value and unreadable text all
  // end in def.
  return StrToIntDef(ReadString(section, key, ""), def);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // Any nonzero number is true. A word such as "yes" is not a number and gives def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

TDateTime TIniFile::ReadDate(const std::string& section, const std::string& key, TDateTime def) const {
  TDateTime d;
  return TryStrToDate(ReadString(section, key, ""), d, SpanishFormat()) ? d : def;
}

TDateTime TIniFile::ReadDateTime(const std::string& section, const std::string& key, TDateTime def) const {
  TDateTime d;
  return TryStrToDateTime(ReadString(section, key, ""), d, SpanishFormat()) ? d : def;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  return StrToFloatDef(ReadString(section, key, ""), def, SpanishFormat());
}

void TIniFile::ReadSection(const std::string& section, TStringList& keys) const {
  // Cleared before the lookup, so a missing section gives an empty list rather than old contents.
  keys.Clear();
  std::lock_guard<std::mutex> lock(*impl_->mutex);
  impl_->Refresh();
  int s = impl_->FindSection(section);
  if (s < 0) return;
  for (size_t i = size_t(s) + 1, e = impl_->SectionEnd(s); i < e; ++i)
    if (impl_->lines[i].kind == Line::Key) keys.Add(impl_->lines[i].name);
}

void TIniFile::ReadSections(TStringList& sections) const {
  sections.Clear();
  std::lock_guard<std::mutex> lock(*impl_->mutex);
  impl_->Refresh();
  std::vector<std::string> seen;
  for (const Line& l : impl_->lines) {
    if (l.kind != Line::Section) continue;
    // Sections are compared folded but listed as first written: "[Main]" followed by "[MAIN]"
    // gives one entry, "Main".
    std::string f = Fold(l.name);
    bool dup = false;
    for (const std::string& x : seen) dup = dup || x == f;
    if (dup) continue;
    seen.push_back(f);
    sections.Add(l.name);
  }
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& lines) const {
  lines.Clear();
  std::lock_guard<std::mutex> lock(*impl_->mutex);
  impl_->Refresh();
  int s = impl_->FindSection(section);
  if (s < 0) return;
  for (size_t i = size_t(s) + 1, e = impl_->SectionEnd(s); i < e; ++i) {
    const Line& l = impl_->lines[i];
    if (l.kind != Line::Key) continue;
    // Rebuilt from the parsed parts, so blanks around '=' and enclosing quotes in the file do not
    // show up.
    lines.Add(l.name + "=" + l.value);
  }
}

bool TIniFile::SectionExists(const std::string& section) const {
  TStringList keys;
  ReadSection(section, keys);
  // A section header with no keys below it counts as not existing.
  return keys.Count() > 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  std::lock_guard<std::mutex> lock(*impl_->mutex);
  impl_->Refresh();
  return impl_->FindKey(section, key) != nullptr;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // All checks run before any lock is taken, so a refused write leaves the file and the lock file
  // untouched.
  CheckName(impl_->path, section, "]");
  CheckName(impl_->path, key, "=");
  // A key starting with '[' or ';' would be read back as a section or a comment.
  if (key.empty() || TrimBlanks(key).empty() || key[0] == '[' || key[0] == ';')
    WriteError(impl_->path, "invalid key name");
  for (char c : value)
    if (c == '\r' || c == '\n') WriteError(impl_->path, "a value cannot hold a line break");
  // Blanks around a value or enclosing quotes would be lost on reading: quote it.
  std::string stored = value;
  // ParseLine strips one pair of quotes, so one more pair is added: the value "a" including its
  // quotes is stored as ""a"" and comes back unchanged.
  if (!value.empty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t' ||
                         (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])))
    stored = "\"" + value + "\"";
  const std::string text = key + "=" + stored;

  std::lock_guard<std::mutex> lock(*impl_->mutex);
  impl_->Modify([&] {
    auto& lines = impl_->lines;
    int s = impl_->FindSection(section);
    if (s < 0) {
      lines.push_back(ParseLine("[" + section + "]"));
      lines.push_back(ParseLine(text));
      return true;
    }
    size_t e = impl_->SectionEnd(s);
    // Starts at the header, so in a section without keys the new line goes directly below it.
    size_t lastKey = size_t(s);
    for (size_t i = size_t(s) + 1; i < e; ++i) {
      if (lines[i].kind != Line::Key) continue;
      if (SameName(lines[i].name, key)) {
        // Text is compared as well as value: "Key = 1" already holds 1 but is rewritten as
        // "Key=1", while an identical line causes no save.
        if (lines[i].value == value && lines[i].text == text) return false;
        // The new line goes through ParseLine so that name and value match what a reload would
        // give.
        lines[i] = ParseLine(text);
        return true;
      }
      lastKey = i;
    }
    // A new key goes after the section's last key, before trailing blank lines and comments.
    lines.insert(lines.begin() + lastKey + 1, ParseLine(text));
    return true;
  });
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  // Stored as a number because ReadBool goes through ReadInteger.
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteDate(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, DateToStr(value, SpanishFormat()));
}

void TIniFile::WriteDateTime(const std::string& section, const std::string& key, TDateTime value) {
  // At midnight only the date is written; ReadDateTime accepts a date alone, so the value
  // survives.
  WriteString(section, key, DateTimeToStr(value, SpanishFormat()));
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  // Written with a decimal comma, 1.5 as "1,5", the form ReadFloat expects.
  WriteString(section, key, FloatToStr(value, SpanishFormat()));
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  std::lock_guard<std::mutex> lock(*impl_->mutex);
  // Without a file there is nothing to delete, and leaving here avoids creating a lock file for
  // it.
  if (!StampOf(impl_->path).exists) return;
  impl_->Modify([&] {
    int s = impl_->FindSection(section);
    if (s < 0) return false;
    auto& lines = impl_->lines;
    for (size_t i = size_t(s) + 1, e = impl_->SectionEnd(s); i < e; ++i) {
      if (lines[i].kind == Line::Key && SameName(lines[i].name, key)) {
        lines.erase(lines.begin() + i);
        // Returns right after the erase, since e and the later indexes no longer fit. Only the
        // first matching key is removed.
        return true;
      }
    }
    return false;
  });
}

void TIniFile::EraseSection(const std::string& section) {
  std::lock_guard<std::mutex> lock(*impl_->mutex);
  if (!StampOf(impl_->path).exists) return;
  impl_->Modify([&] {
    bool changed = false;
    auto& lines = impl_->lines;
    // Removes every section of that name, searching again each time because erasing shifts the
    // indexes. Each pass drops at least the header line, so the loop ends. Comments between the
    // header and the next section go with it.
    for (int s = impl_->FindSection(section); s >= 0; s = impl_->FindSection(section)) {
      lines.erase(lines.begin() + s, lines.begin() + impl_->SectionEnd(s));
      changed = true;
    }
    return changed;
  });
}
