/*
 * Checks that the application's folders are taken from environment variables or defaults, created
 * on disk and given back in a uniform form, and that a picture's format is told from its first
 * bytes. The folder tests point the variables into a temporary directory before building the paths
 * object. The directory is declared first, so the variables are restored before it is removed.
 */
#include "foundation/vistapaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so it needs a text of its own that can be
    // changed.
    std::string tmpl = (fs::temp_directory_path() / "corvana-paths-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With an error code remove_all reports a failure without a filesystem exception, which must
    // not leave a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  // Names must be relative: joining an absolute one would drop the temporary directory.
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Sets (or with nullopt removes) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the change, since setenv may invalidate the pointer getenv
    // gave.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  // Just the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(VistaPaths, FoldersFromTheEnvironmentAreCreatedAndHaveNoClosingSeparator) {
  TempDir dir;
  // The closing separator here and the doubled one in the next variable must both be gone from the
  // paths returned.
  ScopedEnv a("XDG_DATA_HOME", dir / "user/data/");
  ScopedEnv b("CORVANA_COMMON_DATA", dir / "common//data");
  ScopedEnv c("XDG_DOCUMENTS_DIR", dir / "docs");
  ScopedEnv d("CORVANA_COMMON_DOCUMENTS", dir / "srv");
  TVistaPaths paths;
  EXPECT_EQ(paths.GetAppData(), dir / "user/data");
  EXPECT_EQ(paths.GetCommonAppData(), dir / "common/data");
  EXPECT_EQ(paths.GetDocuments(), dir / "docs");
  EXPECT_EQ(paths.GetCommonDocuments(), dir / "srv");
  for (const auto& f : {paths.GetAppData(), paths.GetCommonAppData(), paths.GetDocuments(), paths.GetCommonDocuments()})
    EXPECT_TRUE(fs::is_directory(f)) << f;
  EXPECT_EQ(paths.GetSubcarpeta(), "");
}

TEST(VistaPaths, DefaultsAndFoldersThatCannotBeMade) {
  TempDir dir;
  { std::ofstream(dir / "afile") << "x"; }
  ScopedEnv home("HOME", dir.path.string());
  ScopedEnv a("XDG_DATA_HOME", std::nullopt);
  ScopedEnv b("CORVANA_COMMON_DATA", std::nullopt);
  ScopedEnv c("XDG_DOCUMENTS_DIR", std::nullopt);
  // No directory can be made below a file, and the getter answers that with an empty text.
  ScopedEnv d("CORVANA_COMMON_DOCUMENTS", dir / "afile/below");  // under a plain file
  TVistaPaths paths;
  EXPECT_EQ(paths.GetAppData(), dir / ".local/share");
  EXPECT_EQ(paths.GetDocuments(), dir / "Documents");
  // This default lies outside the temporary directory, so the expected value depends on whether
  // the machine has it.
  EXPECT_EQ(paths.GetCommonAppData(), fs::is_directory("/var/lib") ? "/var/lib" : "");
  EXPECT_EQ(paths.GetCommonDocuments(), "");
}

TEST(VistaPaths, SubFolderIsCreatedUnderBothApplicationDataFolders) {
  TempDir dir;
  ScopedEnv a("XDG_DATA_HOME", dir / "user");
  ScopedEnv b("CORVANA_COMMON_DATA", dir / "common");
  ScopedEnv c("XDG_DOCUMENTS_DIR", dir / "docs");
  ScopedEnv d("CORVANA_COMMON_DOCUMENTS", dir / "cdocs");
  TVistaPaths paths;
  paths.SetSubcarpeta("\\Tavero\\Corvana");
  EXPECT_EQ(paths.GetSubcarpeta(), "\\Tavero\\Corvana");
  // The subfolder keeps its backslashes as set; joining turns them into separators, and the
  // leading one does not make the path absolute. The base folder itself stays without the
  // subfolder.
  const std::string product = PathJoin(paths.GetCommonAppData(), paths.GetSubcarpeta());
  EXPECT_EQ(product, dir / "common/Tavero/Corvana");
  EXPECT_TRUE(fs::is_directory(product));
  EXPECT_TRUE(fs::is_directory(dir / "user/Tavero/Corvana"));
  EXPECT_FALSE(fs::exists(dir / "docs/Tavero")) << "documents get no product folder";

  // Setting it again finds everything in place and changes nothing.
  { std::ofstream(product + "/QEWA.ini") << "[Sistema]\r\n"; }
  // Adding an entry changes a directory's time, so it is taken after the file is written; a later
  // difference can then come only from the second call.
  auto before = fs::last_write_time(product);
  paths.SetSubcarpeta("\\Tavero\\Corvana");
  EXPECT_EQ(fs::last_write_time(product), before);
  EXPECT_TRUE(fs::exists(product + "/QEWA.ini"));
}

TEST(VistaPaths, SharedInstanceIsOne) { EXPECT_EQ(&GetVistaPaths(), &GetVistaPaths()); }

TEST(Picture, LoadingChoosesPngBySignatureAndKeepsTheBytes) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR-data";
  struct Case {
    const char* name;
    std::string bytes;
    TPicture::Format format;
    bool transparent;
  };
  // The three letters after the first byte decide for PNG, so "XPNG" passes, while a text under
  // four bytes is unknown. PNG is the one format here not marked transparent.
  const Case cases[] = {
      {"png", png, TPicture::Format::Png, false},
      {"png letters with a wrong first byte", "XPNG....", TPicture::Format::Png, false},
      {"jpeg", std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF", TPicture::Format::Jpeg, true},
      {"bitmap", "BM" + std::string(60, '\0'), TPicture::Format::Bmp, true},
      {"gif", "GIF89a....", TPicture::Format::Gif, true},
      {"shorter than four bytes", "\x89PN", TPicture::Format::Unknown, true},
      {"unknown", "hello world", TPicture::Format::Unknown, true},
      {"empty", "", TPicture::Format::Unknown, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.bytes);
    in.seekg(0, std::ios::end);  // wherever the stream stands, the whole picture is read
    auto pic = CargarImagenDeStream(in);
    // Unknown and even empty bytes still give a picture object, not null.
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Bytes(), c.bytes);
    EXPECT_EQ(pic->GetFormat(), c.format);
    EXPECT_EQ(pic->Transparent(), c.transparent);
  }
}
