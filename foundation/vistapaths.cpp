/*
 * Settles where data is kept: the constructor resolves four folders once, each from an environment
 * variable or else a default, and they never change after that, so their getters need no lock.
 * Only the product sub-folder can change later, and the mutex guards it alone. A separate function
 * turns a stream's bytes into a picture.
 */
#include "foundation/vistapaths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <vector>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  std::vector<char> buf(16384);
  struct passwd pw {};
  struct passwd* res = nullptr;
  // pw_dir points into buf; returning it as a std::string copies the text before buf is freed.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir) return res->pw_dir;
  return {};
}

// The folder as this system names it, without a closing separator.
std::string CleanFolder(const std::string& path) {
  std::string p = NativePath(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The folder, created with its parents when missing; empty when it is not
// known or cannot be made.
std::string FindFolder(const char* envName, const std::string& fallback) {
  std::string p = Env(envName);
  // The default only stands in for an unset or empty variable: a set path that cannot be made
  // gives an empty result, not the default.
  if (p.empty()) p = fallback;
  if (p.empty()) return {};
  p = CleanFolder(p);
  std::error_code ec;
  fs::create_directories(p, ec);
  return fs::is_directory(p, ec) ? p : std::string();
}

void CreateUnder(const std::string& folder, const std::string& sub) {
  if (folder.empty()) return;
  std::error_code ec;
  fs::create_directories(PathJoin(folder, sub), ec);
}

}  // namespace

TVistaPaths::TVistaPaths() {
  const std::string home = HomeFolder();
  // Without a home the default is empty, not "/.local/share" at the root.
  appData_ = FindFolder("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
  commonAppData_ = FindFolder("CORVANA_COMMON_DATA", "/var/lib");
  documents_ = FindFolder("XDG_DOCUMENTS_DIR", home.empty() ? "" : home + "/Documents");
  commonDocuments_ = FindFolder("CORVANA_COMMON_DOCUMENTS", "/srv");
}

void TVistaPaths::SetSubcarpeta(const std::string& subcarpeta) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    subcarpeta_ = subcarpeta;
  }
  // The disk work runs outside the lock, so readers of the sub-folder do not wait for it.
  CreateUnder(appData_, subcarpeta);
  CreateUnder(commonAppData_, subcarpeta);
}

std::string TVistaPaths::GetSubcarpeta() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return subcarpeta_;
}

TVistaPaths& GetVistaPaths() {
  static TVistaPaths* paths = new TVistaPaths();
  return *paths;
}

std::unique_ptr<TPicture> CargarImagenDeStream(std::istream& stream) {
  auto picture = std::make_unique<TPicture>();
  stream.clear();
  stream.seekg(0, std::ios::beg);
  if (!stream) stream.clear();  // a stream that cannot seek is read from where it stands
  std::string bytes;
  bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  stream.clear();

  // The length test comes first because compare throws when its start, 1, lies past the end, as
  // with an empty stream.
  if (bytes.size() >= 4 && bytes.compare(1, 3, "PNG") == 0) {
    picture->Assign(std::move(bytes), TPicture::Format::Png);
  } else {
    // Detected before the call that moves the bytes away.
    TPicture::Format format = DetectPictureFormat(bytes);
    picture->Assign(std::move(bytes), format);
    picture->SetTransparent(true);
  }
  return picture;
}
