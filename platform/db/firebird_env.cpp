// How our programs share database files with the embedded engine.
//
// The service and the desktop program open the same database files in-process
// (a plain path as DatabaseName). Firebird 3's embedded engine runs in
// ServerMode=Super by default, and a Super engine takes an exclusive lock on
// each file it opens, so the second program would fail with "Database already
// opened with engine instance, incompatible with current".
//
// We run the embedded engine in SuperClassic mode instead: every process has
// its own engine and they coordinate through Firebird's shared lock table
// (the files in /tmp/firebird), so several processes can open one file at once.
// The engine reads its configuration from the folder named by the FIREBIRD
// environment variable, looked up when fbclient initialises (the first fbclient
// call). Before that first call we therefore build a private root folder,
//     $TMPDIR/corvana-firebird-<uid>/
//         firebird.conf   (ServerMode = SuperClassic)
//         plugins.conf, plugins/, UDF/, lib/, firebird.msg
//                         (symbolic links into the system's Firebird folder)
//         intl/libfbintl.so (a copy: the engine does not load the character
//                         set module through a symbolic link, and without it
//                         WIN1252 is "not installed"), intl/fbintl.conf (link)
// and point FIREBIRD at it. A FIREBIRD already set by the user is respected.
// Every process that opens our files embedded must use the same mode: our
// programs do; a stock isql-fb (Super) cannot open them while ours are open.
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/db/ibx_internal.h"
#include "platform/db/reachability.h"

namespace ibx_detail {
namespace {

const char* const kConf = "# Written by Corvana: embedded engine shared between processes.\n"
                          "ServerMode = SuperClassic\n"
                          "UdfAccess = None\n";

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FindSystemRoot() {
  const char* fixed[] = {"/usr/lib/firebird/3.0", "/opt/firebird"};
  std::vector<std::string> candidates;
  glob_t g{};
  if (glob("/usr/lib/*/firebird/3.0", 0, nullptr, &g) == 0) {
    for (size_t i = 0; i < g.gl_pathc; ++i) candidates.emplace_back(g.gl_pathv[i]);
  }
  globfree(&g);
  for (const char* f : fixed) candidates.emplace_back(f);
  for (const auto& c : candidates) {
    if (IsDir(c + "/plugins") && access((c + "/firebird.msg").c_str(), R_OK) == 0) return c;
  }
  return {};
}

// Our own folder: created with mode 0700 and accepted only when it is ours.
bool MakePrivateDir(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

bool WriteFileAtomically(const std::string& path, const std::string& content) {
  std::ifstream existing(path, std::ios::binary);
  if (existing) {
    std::string old((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
    if (old == content) return true;
  }
  std::string tmp = path + ".tmp." + std::to_string(getpid());
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << content;
    if (!f.flush()) return false;
  }
  return rename(tmp.c_str(), path.c_str()) == 0;
}

void LinkInto(const std::string& dir, const std::string& systemRoot, const char* name) {
  std::string target = systemRoot + "/" + name;
  if (access(target.c_str(), F_OK) != 0) return;
  std::string link = dir + "/" + name;
  char buf[4096];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
  if (n >= 0 && std::string(buf, size_t(n)) == target) return;
  std::string tmp = link + ".tmp." + std::to_string(getpid());
  unlink(tmp.c_str());
  if (symlink(target.c_str(), tmp.c_str()) == 0) rename(tmp.c_str(), link.c_str());
}

// intl/ must be a real folder holding a real copy of the character set module.
bool CopyIntl(const std::string& dir, const std::string& systemRoot) {
  std::string intl = dir + "/intl";
  struct stat st;
  if (lstat(intl.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(intl.c_str());
  if (mkdir(intl.c_str(), 0700) != 0 && errno != EEXIST) return false;
  LinkInto(intl, systemRoot + "/intl", "fbintl.conf");
  std::string src = systemRoot + "/intl/libfbintl.so";
  std::string dst = intl + "/libfbintl.so";
  struct stat s1, s2;
  if (stat(src.c_str(), &s1) != 0) return false;
  if (stat(dst.c_str(), &s2) == 0 && s2.st_size == s1.st_size && s2.st_mtime == s1.st_mtime) return true;
  std::ifstream in(src, std::ios::binary);
  std::string tmp = dst + ".tmp." + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    if (!out.flush()) return false;
  }
  struct timespec times[2] = {s1.st_atim, s1.st_mtim};
  utimensat(AT_FDCWD, tmp.c_str(), times, 0);
  chmod(tmp.c_str(), 0755);
  return rename(tmp.c_str(), dst.c_str()) == 0;
}

void Setup() {
  const char* user = std::getenv("FIREBIRD");
  if (user && *user) return;
  std::string systemRoot = FindSystemRoot();
  if (systemRoot.empty()) return;  // unusual install: leave the engine's defaults
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp && *tmp) ? tmp : "/tmp";
  std::string dir = base + "/corvana-firebird-" + std::to_string(geteuid());
  if (!MakePrivateDir(dir)) {
    std::string templ = base + "/corvana-firebird-XXXXXX";
    if (!mkdtemp(templ.data())) return;
    dir = templ;
  }
  if (!WriteFileAtomically(dir + "/firebird.conf", kConf)) return;
  for (const char* name : {"plugins.conf", "plugins", "UDF", "lib", "firebird.msg"}) {
    LinkInto(dir, systemRoot, name);
  }
  if (!CopyIntl(dir, systemRoot)) return;
  setenv("FIREBIRD", dir.c_str(), 0);
}

}  // namespace

static std::atomic<bool> g_clientUsed{false};  // the environment was prepared: fbclient was used

void EnsureClientEnvironment() {
  static std::once_flag once;
  std::call_once(once, [] {
    Setup();
    g_clientUsed = true;
  });
}

}  // namespace ibx_detail

void PrepareFirebirdClient() { ibx_detail::EnsureClientEnvironment(); }

namespace {

std::mutex g_antesDeTerminarMu;
std::vector<void (*)()> g_antesDeTerminar;

}  // namespace

void BeforeEndFirebirdClient(void (*f)()) {
  std::lock_guard<std::mutex> lock(g_antesDeTerminarMu);
  if (std::find(g_antesDeTerminar.begin(), g_antesDeTerminar.end(), f) == g_antesDeTerminar.end())
    g_antesDeTerminar.push_back(f);
}

void EndFirebirdClient() noexcept {
  std::vector<void (*)()> antes;
  {
    std::lock_guard<std::mutex> lock(g_antesDeTerminarMu);
    antes.swap(g_antesDeTerminar);
  }
  if (ibx_detail::g_clientUsed)
    for (void (*f)() : antes) f();
  ibx_detail::StopWatchingWaits();
  if (!ibx_detail::g_clientUsed.exchange(false) || InProcessEngineFailed()) return;
  constexpr unsigned kLimitMs = 5000;
  fb_shutdown(kLimitMs, fb_shutrsn_app_stopped);
}
