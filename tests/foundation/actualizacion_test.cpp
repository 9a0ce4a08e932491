/*
 * Tests how TActualizacion starts out, loads its fields from a name=value list, names a downloaded
 * file and fetches it over HTTP. The download cases run against a local FakeHttpServer: each
 * starts a server, builds a Download on its URL, calls Descargar, then compares the returned path,
 * the recorded messages and the files left on disk. Download ties the object under test to a
 * temporary folder tree, its own HTTP options and a callback that collects messages, so no case
 * touches the real user folders.
 */
#include "foundation/actualizacion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/vistapaths.h"
#include "platform/errors.h"
#include "platform/http.h"
#include "platform/stringlist.h"
#include "support/fake_http_server.h"

namespace fs = std::filesystem;
using testing_support::FakeHttpRequest;
using testing_support::FakeHttpResponse;
using testing_support::FakeHttpServer;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "corvana-upd-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs the string's own writable buffer; the
    // result is copied into path before tmpl goes.
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With an error_code the removal doesn't throw, which in a destructor would end the process.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A file that cannot be opened reads as an empty string, so a missing download shows up as a
// content mismatch.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Folders of a test: the user's application data under a temporary folder.
std::unique_ptr<TVistaPaths> TestPaths(const TempDir& dir) {
  ::setenv("XDG_DATA_HOME", (dir.path / "user").c_str(), 1);
  ::setenv("CORVANA_COMMON_DATA", (dir.path / "common").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (dir.path / "docs").c_str(), 1);
  ::setenv("CORVANA_COMMON_DOCUMENTS", (dir.path / "cdocs").c_str(), 1);
  // Must be built while the four variables are set: the loop below unsets them, so later tests in
  // the process don't inherit this test's folders.
  auto p = std::make_unique<TVistaPaths>();
  for (const char* v : {"XDG_DATA_HOME", "CORVANA_COMMON_DATA", "XDG_DOCUMENTS_DIR", "CORVANA_COMMON_DOCUMENTS"})
    ::unsetenv(v);
  return p;
}

using Messages = std::vector<std::pair<std::string, int>>;

// An update of version 3.1.0.3 downloading from the fake server.
struct Download {
  // Declared first because the initialisers of paths and folder use it; being destroyed last, it
  // removes the tree after everything that points into it is gone.
  TempDir dir;
  std::unique_ptr<TVistaPaths> paths = TestPaths(dir);
  HttpClientOptions http;
  TActualizacion upd;
  Messages messages;
  fs::path folder = dir.path / "user/Tavero/QXupdates/Corvana";

  // upd keeps pointers to http and paths, and the callback captures this, so a Download has to
  // stay where it was built.
  explicit Download(const std::string& url) {
    http.allowPlainHttp = true;  // the fake server speaks plain HTTP
    http.timeoutMs = 20000;
    upd.clienteHttp = &http;
    upd.carpetas = paths.get();
    upd.etiquetaPrograma = "Corvana";
    upd.urlInstalacion = url;
    upd.major = 3;
    upd.minor = 1;
    upd.release = 0;
    upd.build = 3;
    upd.callbackProgreso = [this](const std::string& m, int kind) { messages.emplace_back(m, kind); };
  }
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    // A folder that doesn't exist gives an empty list instead of an exception, so a failed
    // download passes whether or not the folder was created.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    return names;
  }
};

FakeHttpResponse Serve(const std::string& body) {
  FakeHttpResponse r;
  r.body = body;
  return r;
}

}  // namespace

TEST(Actualizacion, Defaults) {
  TDateTime before = Now();
  TActualizacion a;
  for (const auto* url :
       {&a.urlActualizacion, &a.urlInstruccionesActualizacion, &a.urlInstalacion, &a.urlInstruccionesInstalacion})
    EXPECT_EQ(*url, "0");
  EXPECT_EQ(a.major, 1);
  EXPECT_EQ(a.minor + a.release + a.build, 0);
  EXPECT_GE(a.fecha.Val, before.Val);
  // TDateTime counts in days, so 1.0 / 24 allows one hour.
  EXPECT_LT(a.fecha.Val - before.Val, 1.0 / 24);
  EXPECT_EQ(a.clienteHttp, nullptr);
  EXPECT_EQ(a.programa, nullptr);

  TActualizacion other;
  other.urlInstalacion = "https://x.test/a.exe";
  a.CopiarDe(other);
  EXPECT_EQ(a.urlInstalacion, "0") << "copying keeps the defaults";
}

TEST(Actualizacion, LoadFromList) {
  TStringList list;
  // The date item is quoted because comma text also splits at an unquoted space.
  list.SetCommaText(
      "\"fecha=15/01/2024 10:30:00\",urlActualizacion=https://u.test/upd.exe,"
      "urlInstruccionesActualizacion=https://u.test/upd.html,urlInstalacion=https://u.test/Descargas/Instalador.exe,"
      "urlInstruccionesInstalacion=https://u.test/inst.html,major=3,minor=1,release=0,build=3");
  TActualizacion a;
  a.CargarDeLista(list);
  EXPECT_EQ(a.fecha.Val, EncodeDateTime(2024, 1, 15, 10, 30, 0).Val);
  EXPECT_EQ(a.urlActualizacion, "https://u.test/upd.exe");
  EXPECT_EQ(a.urlInstruccionesActualizacion, "https://u.test/upd.html");
  EXPECT_EQ(a.urlInstalacion, "https://u.test/Descargas/Instalador.exe");
  EXPECT_EQ(a.urlInstruccionesInstalacion, "https://u.test/inst.html");
  // Each part has its own decimal digit, 3000 + 100 + 0 + 3, so two swapped fields would change
  // the sum.
  EXPECT_EQ(a.major * 1000 + a.minor * 100 + a.release * 10 + a.build, 3103);
}

TEST(Actualizacion, LoadStopsAtTheFirstBadValue) {
  // The URLs are read before the numbers and nothing is rolled back: the absent urlActualizacion
  // turns "0" into "", then the absent major throws, and minor=1 is never reached.
  TStringList noMajor{"fecha=15/01/2024 10:30:00", "urlInstalacion=https://u.test/x.exe", "minor=1"};
  TActualizacion a;
  EXPECT_THROW(a.CargarDeLista(noMajor), EConvertError);
  EXPECT_EQ(a.fecha.Val, EncodeDateTime(2024, 1, 15, 10, 30, 0).Val);
  EXPECT_EQ(a.urlInstalacion, "https://u.test/x.exe");
  EXPECT_EQ(a.urlActualizacion, "") << "read before the number, so already replaced";
  EXPECT_EQ(a.major, 1);
  EXPECT_EQ(a.minor, 0) << "fields after the bad one stay as they were";

  // The date is read first, so its wrong format leaves even the URL at its default.
  TStringList badDate{"fecha=2024-01-15", "urlInstalacion=https://u.test/x.exe", "major=3"};
  TActualizacion b;
  EXPECT_THROW(b.CargarDeLista(badDate), EConvertError);
  EXPECT_EQ(b.urlInstalacion, "0");
}

TEST(Actualizacion, FileNameOfADownload) {
  struct Case {
    const char* url;
    const char* name;
  };
  // The version goes before the last extension, after query and fragment are cut. A backslash
  // separates like a slash, percent escapes stay undecoded, and an empty, "." or ".." last part
  // becomes "update".
  const Case cases[] = {
      {"https://u.test/Descargas/Instalador.exe", "Instalador 3.1.0.3.exe"},
      {"https://u.test/Descargas/Instalador.exe?token=abc#top", "Instalador 3.1.0.3.exe"},
      {"https://u.test/a/setup.tar.gz", "setup.tar 3.1.0.3.gz"},
      {"https://u.test/files/README", "README 3.1.0.3"},
      {"https://u.test/a\\b\\win.msi", "win 3.1.0.3.msi"},
      {"https://u.test/Descargas/", "update 3.1.0.3"},
      {"https://u.test", "update 3.1.0.3"},
      {"https://u.test/a/..", "update 3.1.0.3"},
      {"https://u.test/a/.", "update 3.1.0.3"},
      {"https://u.test/x/%2e%2e%2fetc", "%2e%2e%2fetc 3.1.0.3"},
      {"https://u.test/.exe", "update 3.1.0.3.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(NombreFicheroDescarga(c.url, 3, 1, 0, 3), c.name) << c.url;
}

TEST(Actualizacion, DownloadSavesUnderTheProgramsFolder) {
  const std::string payload = "MZ" + std::string(100000, '\x01');
  FakeHttpServer server([&](const FakeHttpRequest& req) {
    // The URL is given with a plain space, so only a request that escapes it as %20 gets the
    // payload; the saved name keeps the space.
    if (req.target != "/Descargas/Instalador%20Corvana.exe") {
      FakeHttpResponse r;
      r.status = 404;
      r.reason = "Not Found";
      return r;
    }
    return Serve(payload);
  });
  Download d(server.Url("/Descargas/Instalador Corvana.exe"));
  // A file of that name from an earlier download is replaced.
  fs::create_directories(d.folder);
  { std::ofstream(d.folder / "Instalador Corvana 3.1.0.3.exe") << "old"; }
  d.paths->SetSubcarpeta("\\Tavero\\Corvana");  // as the program sets it

  std::string path;
  ASSERT_TRUE(d.upd.Descargar(path));
  EXPECT_EQ(path, (d.folder / "Instalador Corvana 3.1.0.3.exe").string());
  EXPECT_EQ(ReadAll(path), payload);
  EXPECT_EQ(d.messages, (Messages{{"Descarga completa", 0}}));
  // A single entry also shows that no partial file is left beside the finished one.
  EXPECT_EQ(d.FilesInFolder(), std::vector<std::string>{"Instalador Corvana 3.1.0.3.exe"});
  EXPECT_TRUE(fs::is_directory(d.dir.path / "user/Tavero/QXupdates/Corvana"));
  // The download is the user's: the shared folders keep their product
  // sub-folder and no empty folder appears under the common data folder.
  EXPECT_EQ(d.paths->GetSubcarpeta(), "\\Tavero\\Corvana");
  EXPECT_FALSE(fs::exists(d.dir.path / "common/Tavero/QXupdates"));
}

TEST(Actualizacion, FailedDownloadIsReportedAndSavesNothing) {
  FakeHttpServer server([](const FakeHttpRequest&) {
    FakeHttpResponse r;
    r.status = 404;
    r.reason = "Not Found";
    r.body = "<html>not here</html>";
    return r;
  });
  Download d(server.Url("/Descargas/Instalador.exe"));
  // A marker value, to show that a failed download doesn't write to the output argument.
  std::string path = "unchanged";
  EXPECT_FALSE(d.upd.Descargar(path));
  EXPECT_EQ(path, "unchanged");
  EXPECT_EQ(d.messages, (Messages{{"Error descargando actualización:", 1}, {"HTTP/1.1 404 Not Found", -1}}));
  EXPECT_TRUE(d.FilesInFolder().empty());
}

TEST(Actualizacion, PlainHttpNeedsTheSetting) {
  FakeHttpServer server([](const FakeHttpRequest&) { return Serve("x"); });
  Download d(server.Url("/Instalador.exe"));
  // Takes effect after construction because upd holds a pointer to these options; the empty
  // request list below shows the refusal comes before anything is sent.
  d.http.allowPlainHttp = false;
  std::string path;
  EXPECT_FALSE(d.upd.Descargar(path));
  ASSERT_EQ(d.messages.size(), 2u);
  EXPECT_EQ(d.messages[0], (std::pair<std::string, int>{"Error descargando actualización:", 1}));
  EXPECT_TRUE(server.Requests().empty());
}

TEST(Actualizacion, CancelledDownloadReportsItAndLeavesNoFile) {
  FakeHttpServer server([](const FakeHttpRequest&) {
    // 4 MiB in pieces of 4096 bytes is 1024 pieces, about 20 seconds at 20 ms each, so the
    // transfer is still running at 300 ms and ending within 5 seconds proves the cancel worked.
    FakeHttpResponse r = Serve(std::string(4 << 20, 'b'));
    r.trickleBytes = 4096;
    r.trickleDelayMs = 20;
    return r;
  });
  Download d(server.Url("/Descargas/Instalador.exe"));
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    d.upd.CerrarConexion();
  });
  std::string path;
  auto start = std::chrono::steady_clock::now();
  bool ok = d.upd.Descargar(path);
  // Joined before any check, since the thread uses d and destroying an unjoined std::thread
  // terminates the process.
  canceller.join();
  EXPECT_FALSE(ok);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(d.messages, (Messages{{"Descarga cancelada", 1}}));
  EXPECT_TRUE(d.FilesInFolder().empty());
}

TEST(Actualizacion, ProgramLabelCannotLeaveTheUpdatesFolder) {
  FakeHttpServer server([](const FakeHttpRequest&) { return Serve("data"); });
  Download d(server.Url("/x/Setup.exe"));
  // Used as it stands, this label would climb out of QXupdates; the expected path has "_" in its
  // place.
  d.upd.etiquetaPrograma = "..";
  std::string path;
  ASSERT_TRUE(d.upd.Descargar(path));
  EXPECT_EQ(path, (d.dir.path / "user/Tavero/QXupdates/_/Setup 3.1.0.3.exe").string());
}
