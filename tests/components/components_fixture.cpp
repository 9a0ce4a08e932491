/*
 * Gives each test a disposable data folder and supplies helpers for files, archives and expected
 * errors. A global environment points CORVANA_COMMON_DATA at a temporary root before the first
 * test runs; DataFolderTest then selects a fresh sub-folder for each test and removes it
 * afterwards. The root itself is removed once the run ends.
 */
#include "components_fixture.h"

#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "components/datafolder.h"
#include "foundation/vistapaths.h"

namespace fs = std::filesystem;

namespace {

std::string MakeTempDir(const char* prefix) {
  std::string tmpl = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// Set before the shared TVistaPaths is first made (it reads the environment once).
class CommonDataEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = MakeTempDir("corvana-components-");
    ::setenv("CORVANA_COMMON_DATA", root_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  std::string root_;
};

// Static initialisation registers it before the tests start; GoogleTest takes ownership, so
// nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CommonDataEnvironment);

}  // namespace

void DataFolderTest::SetUp() {
  static std::atomic<int> counter{0};
  GetVistaPaths().SetSubcarpeta("\\Tavero\\t" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  folder_ = ComponentsDataFolder();
}

void DataFolderTest::TearDown() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

ScratchDir::ScratchDir() : path(MakeTempDir("corvana-scratch-")) {}

ScratchDir::~ScratchDir() {
  // The error_code overload reports a failed removal without throwing, which in a destructor would
  // end the program.
  std::error_code ec;
  fs::remove_all(path, ec);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string HexBytes(const std::string& bytes) {
  std::string out;
  char b[4];
  // Reading as unsigned char keeps bytes from 0x80 up from being sign-extended to eight digits,
  // which b could not hold.
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X", c);
    if (!out.empty()) out += ' ';
    out += b;
  }
  return out;
}

std::string ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

void WriteZip(const std::string& path, const std::map<std::string, std::string>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open failed for " + path);
  for (const auto& [name, content] : entries) {
    // The final 0 leaves the buffer's ownership here: libzip neither copies nor frees it and reads
    // it only in zip_close, so entries must stay unchanged until then.
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    if (zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) throw std::runtime_error("zip_file_add failed");
  }
  if (zip_close(z) != 0) throw std::runtime_error("zip_close failed for " + path);
}
