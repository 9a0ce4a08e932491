/*
 * Creates databases from folders of SQL scripts, running the scripts once and copying the result
 * afterwards. BuildDatabase asks EnsureTemplate for a template file whose name carries a hash of
 * the scripts, so changed scripts lead to a new template. A mutex guards the map of known
 * templates within the process, and a file lock keeps processes from building the same template
 * together. Templates and targets are written under another name and then renamed, so an
 * unfinished file does not appear under the final name.
 */
#include "schema/fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <tuple>
#include <vector>

#include "platform/db/ibx.h"

#ifndef CORVANA_SCHEMA_DIR
#define CORVANA_SCHEMA_DIR "schema"
#endif

namespace fs = std::filesystem;

namespace schema {
namespace {

// Bump when the way templates are built changes (page size, character set ...).
constexpr const char* kBuilderVersion = "1";

const char* KindFolder(Kind k) {
  switch (k) {
    case Kind::Hotel: return "hotel";
    case Kind::HotelV4: return "hotel_v4";
    case Kind::Sistema: return "sistema";
  }
  // Reached only by a value outside the enumeration.
  return "hotel";
}

struct Script {
  std::string name;  // relative to schema/
  std::string content;
};

// A missing folder gives an empty list, so a kind may have no seed scripts. Subfolders are not
// entered, which keeps "seed" out of a bare build.
std::vector<Script> ReadScripts(const fs::path& dir, const std::string& relPrefix) {
  std::vector<fs::path> files;
  if (fs::is_directory(dir)) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.is_regular_file() && e.path().extension() == ".sql") files.push_back(e.path());
    }
  }
  // Directory order is unspecified, and both the run order and the hash depend on the sequence.
  // Names compare as text: "10_a.sql" runs before "2_a.sql", so numbers need leading zeros.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  std::vector<Script> out;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    if (!in) throw EOSError("Cannot read " + f.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    out.push_back({relPrefix + f.filename().string(), ss.str()});
  }
  return out;
}

// Takes the running value and returns the next, so a list is hashed by chaining calls. Without the
// closing separator "ab", "c" would give the same result as "a", "bc".
uint64_t Fnv1a(uint64_t h, const std::string& s) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  h ^= 0xff;  // separates consecutive strings
  h *= 1099511628211ull;
  return h;
}

std::string CacheDir() {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = (tmp && *tmp) ? tmp : "/tmp";
  fs::path dir = base / ("corvana-schema-cache-" + std::to_string(geteuid()));
  fs::create_directories(dir);
  // Shared temp folder: use it only when it is really ours.
  struct stat st;
  // lstat looks at the entry itself, so a symbolic link is refused even when it leads to a folder.
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    throw EOSError("Schema cache folder is not ours: " + dir.string());
  }
  return dir.string();
}

// Holds an exclusive lock on a file for its lifetime.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the lock
    // beyond this object's life.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw EOSError("Cannot open lock file " + path);
    while (flock(fd_, LOCK_EX) != 0) {
      // A signal may interrupt the wait; that is no failure, so the lock is tried again.
      if (errno != EINTR) {
        ::close(fd_);
        throw EOSError("Cannot lock " + path);
      }
    }
  }
  ~FileLock() {
    // The lock file stays on disk. Deleting it could let one process lock the old file and another
    // a new one of the same name.
    flock(fd_, LOCK_UN);
    ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_ = -1;
};

void RunScripts(const std::string& path, const std::vector<Script>& scripts) {
  TIBDatabase db;
  db.DatabaseName = path;
  // These arguments are not part of the hash; changing them without a new kBuilderVersion would
  // leave old templates in use.
  db.CreateDatabase(8192, "WIN1252");
  for (const auto& s : scripts) {
    try {
      db.ExecuteScript(s.content);
    } catch (const EIBError& e) {
      // Puts the script's name before the message and carries the error codes over, so callers can
      // still test them.
      throw EIBError(s.name + ": " + e.what(), e.IBErrorCode, e.SQLCode);
    } catch (const EDatabaseError& e) {
      throw EDatabaseError(s.name + ": " + e.what());
    }
  }
  db.Close();
}

// Old templates of this kind (scripts since changed) are removed once nobody
// can still be copying them.
void PruneStale(const std::string& dir, const std::string& prefix, const std::string& keep) {
  auto now = fs::file_time_type::clock::now();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    // The prefix ends in "-", so "hotel-bare-" does not match files of "hotel_v4". A file still
    // being built ends in ".building." and a process id, so its extension is not ".fdb" and it is
    // left alone.
    if (name.rfind(prefix, 0) != 0 || name == keep || e.path().extension() != ".fdb") continue;
    auto age = now - e.last_write_time(ec);
    if (!ec && age > std::chrono::hours(1)) fs::remove(e.path(), ec);
  }
}

std::string EnsureTemplate(Kind kind, bool withSeed) {
  fs::path root = SchemaDir();
  std::string folder = KindFolder(kind);
  if (!fs::is_directory(root / folder)) throw EOSError("Schema folder not found: " + (root / folder).string());
  std::vector<Script> scripts = ReadScripts(root / folder, folder + "/");
  // Seed scripts go after the schema scripts, whose tables they fill.
  if (withSeed) {
    auto seed = ReadScripts(root / folder / "seed", folder + "/seed/");
    scripts.insert(scripts.end(), seed.begin(), seed.end());
  }
  uint64_t h = 1469598103934665603ull;
  h = Fnv1a(h, kBuilderVersion);
  for (const auto& s : scripts) {
    // The name counts as well as the content, so renaming a script, which may change the order,
    // also gives a new template.
    h = Fnv1a(h, s.name);
    h = Fnv1a(h, s.content);
  }
  // 16 hexadecimal digits for 64 bits, and the closing zero.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  std::string dir = CacheDir();
  std::string prefix = folder + (withSeed ? "-seed-" : "-bare-");
  std::string name = prefix + hex + ".fdb";
  std::string templ = dir + "/" + name;

  // Taken before the test for the file: a process that waited here finds the finished template and
  // does not build it again. The lock is per template, so processes can build different ones side
  // by side.
  FileLock lock(templ + ".lock");
  if (fs::exists(templ)) return templ;
  std::string building = templ + ".building." + std::to_string(getpid());
  std::error_code ec;
  // Removes what an earlier process with the same id may have left behind.
  fs::remove(building, ec);
  try {
    RunScripts(building, scripts);
  } catch (...) {
    fs::remove(building, ec);
    throw;
  }
  // Both names are in the same folder, so the rename is atomic.
  fs::rename(building, templ);
  PruneStale(dir, prefix, name);
  return templ;
}

}  // namespace

std::string SchemaDir() {
  const char* env = std::getenv("CORVANA_SCHEMA_DIR");
  if (env && *env) return env;
  return CORVANA_SCHEMA_DIR;
}

void BuildDatabase(Kind kind, const std::string& targetPath, bool withSeed) {
  static std::mutex mu;
  static std::map<std::tuple<std::string, int, bool>, std::string> templates;
  std::string templ;
  {
    // Held during the build too, so other threads wait for it. A known template is reused while
    // its file exists, so scripts changed during the run are not noticed.
    std::lock_guard<std::mutex> g(mu);
    // The folder is part of the key because the environment variable may change between calls.
    auto key = std::make_tuple(SchemaDir(), int(kind), withSeed);
    auto it = templates.find(key);
    if (it == templates.end() || !fs::exists(it->second)) {
      templ = EnsureTemplate(kind, withSeed);
      templates[key] = templ;
    } else {
      templ = it->second;
    }
  }
  fs::path target(targetPath);
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  // The copy lies beside the target, so the rename stays within one file system and replaces an
  // existing target in one step.
  std::string tmp = targetPath + ".copy";
  fs::copy_file(templ, tmp, fs::copy_options::overwrite_existing);
  fs::rename(tmp, target);
}

}  // namespace schema
