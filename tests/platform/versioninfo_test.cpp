/*
 * Checks how a program's version details are found, read and announced. TAppVersionInfo reads
 * nothing until it is enabled; from then on, setting a file name reads the text file named after
 * the program with ".version" added, while an empty name or the running program's own path uses
 * values compiled in. The tests write such files into a temporary directory, set the name and the
 * enabled flag in either order, and look at the getters, the about text and the change
 * notifications.
 */
#include "platform/versioninfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "build_version.h"
#include "platform/errors.h"
#include "platform/notifier.h"

namespace fs = std::filesystem;

namespace {

// A directory of its own for each test, deleted with its contents when the object goes out of
// scope. It is declared before the objects that read from it.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "corvana-ver-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable buffer, not a literal
    // or a temporary.
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With an error code, remove_all reports a failed deletion there instead of throwing from the
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string Write(const std::string& name, const std::string& content) const {
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the path is returned. Binary mode keeps \r\n as written.
    std::ofstream((path / name).string(), std::ios::binary) << content;
    return (path / name).string();
  }
};

// The two version numbers differ in their third and fourth parts (0.3 against 2.0), so a getter
// that reads the wrong one is noticed.
const char* kMainProgramVersion = "; version of the suite's main program\r\n"
                                  "FileVersion=3.1.0.3\r\n"
                                  "ProductVersion=3.1.2.0\r\n"
                                  "CompanyName=Tavero Software\r\n"
                                  "FileDescription=Gesti\xC3\xB3n hotelera\r\n"
                                  "ProductName=Corvana Hotel\r\n"
                                  "LegalCopyright=(c) Tavero\r\n"
                                  "Translation=0c0a04e4\r\n"
                                  "Flags=PreRelease, SpecialBuild\r\n";

// The state expected whenever nothing was read: while disabled, after being disabled again, and
// for files that yield no version information.
void ExpectEmpty(const TAppVersionInfo& vi) {
  EXPECT_FALSE(vi.HasVersionInfo());
  EXPECT_EQ(vi.FileVersionMajor() + vi.FileVersionMinor() + vi.FileVersionRelease() + vi.FileVersionBuild(), 0u);
  EXPECT_EQ(vi.ProductVersionMajor() + vi.ProductVersionBuild(), 0u);
  EXPECT_EQ(vi.FileVersion(), "");
  EXPECT_EQ(vi.ProductName(), "");
  EXPECT_EQ(vi.CompanyName(), "");
  EXPECT_EQ(vi.QueryStringValue("DBVersionCorvana"), "");
  EXPECT_FALSE(vi.IsPreRelease() || vi.IsSpecialBuild() || vi.IsDll());
  EXPECT_EQ(vi.FileDate().Val, 0.0);
  EXPECT_TRUE(vi.Translations().empty());
}

}  // namespace

TEST(VersionInfo, ReadsTheVersionFileBesideAProgram) {
  TempDir dir;
  const std::string exe = dir.Write("Corvana.exe", "MZ");
  dir.Write("Corvana.exe.version", kMainProgramVersion);

  TAppVersionInfo vi;
  EXPECT_EQ(vi.GetLanguageCharsetIndex(), -1);
  // Blanks and tabs around the name are trimmed before it is stored.
  vi.SetFileName("  " + exe + " \t");
  EXPECT_EQ(vi.GetFileName(), exe);
  ExpectEmpty(vi);  // not enabled yet

  vi.SetEnabled(true);
  ASSERT_TRUE(vi.HasVersionInfo());
  EXPECT_EQ(vi.FileVersionMajor(), 3u);
  EXPECT_EQ(vi.FileVersionMinor(), 1u);
  EXPECT_EQ(vi.FileVersionRelease(), 0u);
  EXPECT_EQ(vi.FileVersionBuild(), 3u);
  EXPECT_EQ(vi.ProductVersionRelease(), 2u);
  EXPECT_EQ(vi.FileVersion(), "3.1.0.3");
  EXPECT_EQ(vi.ProductName(), "Corvana Hotel");
  EXPECT_EQ(vi.FileDescription(), "Gesti\xC3\xB3n hotelera");
  EXPECT_EQ(vi.QueryStringValue("companyname"), "Tavero Software");
  EXPECT_EQ(vi.Comments(), "");
  // The file has this in lower case; it is kept in upper case.
  EXPECT_EQ(vi.Translations(), std::vector<std::string>{"0C0A04E4"});
  // Was -1 before reading; the first translation found is now selected.
  EXPECT_EQ(vi.GetLanguageCharsetIndex(), 0);
  EXPECT_TRUE(vi.IsPreRelease());
  EXPECT_TRUE(vi.IsSpecialBuild());
  EXPECT_FALSE(vi.IsDebugBuild());
  EXPECT_FALSE(vi.IsDll());

  // The date comes from the version file, not from the program beside it, and is in local time.
  // The tm fields count years from 1900 and months from 0, hence the two additions.
  struct stat st {};
  ASSERT_EQ(::stat((exe + ".version").c_str(), &st), 0);
  struct tm tm {};
  localtime_r(&st.st_mtime, &tm);
  TDateTime expected = EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  // The unit is days, so 1e-6 is about 0.09 seconds: room for rounding, but not for a whole
  // second.
  EXPECT_NEAR(vi.FileDate().Val, expected.Val, 1e-6);

  // Disabling drops what was read, not just the flag.
  vi.SetEnabled(false);
  ExpectEmpty(vi);
}

TEST(VersionInfo, FilesWithoutVersionInformationGiveNoneAndNoError) {
  TempDir dir;
  const std::string text = dir.Write("readme.txt", "just text\n");
  const std::string withEmptyVersion = dir.Write("tool", "x");
  // A company name alone is not enough: with no version number in the file, the whole file counts
  // as having no information.
  dir.Write("tool.version", "; nothing but a comment\nCompanyName=Tavero\n");
  // A library with a complete version file is not read either.
  const std::string library = dir.Write("Corvana.dll", "MZ");
  dir.Write("Corvana.dll.version", std::string(kMainProgramVersion) + "FileType=Dll\r\n");
  for (const std::string& f : {text, withEmptyVersion, library, (dir.path / "missing.exe").string()}) {
    TAppVersionInfo vi;
    // Enabled first here, so the reading happens inside SetFileName, which is the call that must
    // not throw.
    vi.SetEnabled(true);
    EXPECT_NO_THROW(vi.SetFileName(f));
    ExpectEmpty(vi);
  }
}

TEST(VersionInfo, OwnProgramUsesTheCompiledInValues) {
  TAppVersionInfo vi;
  vi.SetEnabled(true);  // empty file name: the running program
  ASSERT_TRUE(vi.HasVersionInfo());
  EXPECT_EQ(vi.QueryStringValue("DBVersionCorvana"), "9.0.5.0");
  EXPECT_EQ(vi.ProductVersion(), CORVANA_VERSION_TEXT);
  EXPECT_EQ(vi.ProductVersionMajor(), unsigned(CORVANA_VERSION_MAJOR));
  EXPECT_EQ(vi.FileVersionMinor(), unsigned(CORVANA_VERSION_MINOR));

  // The same when the program is named explicitly.
  TAppVersionInfo named;
  // Naming the running program must lead to the compiled-in values, just as the empty name does.
  named.SetFileName(TAppVersionInfo::GetCurrentModuleFileName());
  named.SetEnabled(true);
  EXPECT_EQ(named.QueryStringValue("DBVersionCorvana"), "9.0.5.0");
}

TEST(VersionInfo, AboutBoxText) {
  TempDir dir;
  const std::string small = dir.Write("a", "");
  dir.Write("a.version", "ProductName=Corvana\nFileVersion=3.1.0.3\n");
  const std::string full = dir.Write("b", "");
  dir.Write("b.version", "ProductName=P\nFileVersion=1.2.3.4\nLegalCopyright=C\nLegalTrademarks=T\n"
                         "CompanyName=Co\nFileDescription=D\nComments=X\n");
  struct Case {
    std::string file, about;
  };
  for (const Case& c :
       {Case{small, "Corvana\nVersion: 3.1.0.3"}, Case{full, "P\nVersion: 1.2.3.4\n\nC, T\n\nCo\n\nD\nX"}}) {
    TAppVersionInfo vi;
    vi.SetFileName(c.file);
    vi.SetEnabled(true);
    EXPECT_EQ(vi.GetAboutBoxString(), c.about);

    // Made anew for each case, so exactly one message is expected. The scope is declared after it
    // and so ends first, putting the old notifier back while this one still exists.
    CapturingNotifier shown;
    ScopedNotifier scope(shown);
    vi.ShowAboutBox();
    ASSERT_EQ(shown.Messages().size(), 1u);
    EXPECT_EQ(shown.Messages()[0].text, c.about);
    EXPECT_EQ(shown.Messages()[0].kind, MsgKind::Information);
    EXPECT_EQ(shown.Messages()[0].buttons, mbOK);
  }
}

namespace {
// Counts the calls it receives. When order is set, it also writes to that shared list, which shows
// its place relative to OnChange.
struct CountingObserver : IVersionInfoObserver {
  int changes = 0, removed = 0;
  std::vector<std::string>* order = nullptr;
  void VersionInfoChanged(TAppVersionInfo&) override {
    ++changes;
    if (order) order->push_back("observer");
  }
  void VersionInfoRemoved(TAppVersionInfo&) override { ++removed; }
};
}  // namespace

TEST(VersionInfo, ChangesAreNotified) {
  TempDir dir;
  const std::string exe = dir.Write("p", "");
  dir.Write("p.version", "FileVersion=2.0.0.1\n");
  std::vector<std::string> order;
  // Declared outside the inner block so that they outlive vi, whose destruction still calls the
  // attached observers.
  CountingObserver obs, other;
  obs.order = &order;
  {
    TAppVersionInfo vi;
    vi.OnChange = [&](TAppVersionInfo& sender) { order.push_back("OnChange:" + sender.FileVersion()); };
    vi.Attach(&obs);
    vi.Attach(&obs);  // kept once
    vi.Attach(&other);
    vi.Detach(&other);

    vi.SetFileName(exe);  // change, not read (disabled)
    vi.SetEnabled(true);  // change, read
    vi.SetEnabled(true);  // no change
    // Observers are told before OnChange. The first pair has no version because reading was still
    // off; the second sees the new values already in place. Enabling twice adds nothing.
    EXPECT_EQ(order, (std::vector<std::string>{"observer", "OnChange:", "observer", "OnChange:2.0.0.1"}));
    EXPECT_EQ(other.changes, 0);
  }
  // Attached twice but kept once, so the end of vi is reported a single time; the detached
  // observer hears nothing.
  EXPECT_EQ(obs.removed, 1);
  EXPECT_EQ(other.removed, 0);
}

TEST(VersionInfo, UnreadableVersionFileRaises) {
  // Permission bits do not stop root, so the file would be read and nothing would be raised.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  const std::string exe = dir.Write("p", "");
  const std::string ver = dir.Write("p.version", "FileVersion=1.0.0.0\n");
  ::chmod(ver.c_str(), 0);
  TAppVersionInfo vi;
  vi.SetFileName(exe);
  // A missing version file is quietly accepted, but one that exists and cannot be opened is an
  // error. It appears here because SetFileName reads nothing while disabled.
  EXPECT_THROW(vi.SetEnabled(true), EOSError);
}
