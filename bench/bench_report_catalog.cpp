// The report catalogue rebuilt over 300 report definitions in 10 categories,
// each with a PNG icon whose resized copy is already in the picture cache,
// against a bare loop that lists the same files and reads their summary
// properties. Prints both and their ratio at the end, with the load average.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "components/compound_writer.h"
#include "components/pngimage.h"
#include "components/qt/reportcatalog.h"
#include "components/reportproperties.h"
#include "foundation/vistapaths.h"
#include "platform/stringlist.h"

namespace fs = std::filesystem;

namespace {

constexpr int kReports = 300;
constexpr int kCategories = 10;

// Mean nanoseconds per iteration, written by each benchmark and read by main after the run. A
// benchmark that is filtered out leaves its zero, and main then prints no ratio. If the library
// calls a benchmark several times while it settles the iteration count, the last call's figure
// stays.
double g_catalogNs = 0, g_bareNs = 0;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The report folder: reports, their icons and the categories document.
struct Folder {
  std::string path;
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "corvana-bench-reports-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the string's writable buffer.
    path = ::mkdtemp(tmpl.data());
    std::string xml = "<RptCategories>";
    for (int c = 0; c < kCategories; ++c) {
      const std::string id = "CAT" + std::to_string(c);
      // Order runs against the ID: CAT0 gets 10 and CAT9 gets 1. The colour stays at eight digits
      // because 10 + c has two digits, so c = 3 gives $00138080.
      xml += "<Category><ID>" + id + "</ID><Description>Categoría " + std::to_string(c) + "</Description><Order>" +
             std::to_string(kCategories - c) + "</Order><Color>$00" + std::to_string(10 + c) +
             "8080</Color></Category>";
    }
    Write(path + "/categorias.xml", xml + "</RptCategories>");
    TPngImage icon(TPngImage::RgbAlpha, 64, 64);
    for (int i = 0; i < kReports; ++i) {
      const std::string name = path + "/informe" + std::to_string(i);
      // The modulo spreads the reports evenly, 30 to a category; report 37 goes to CAT7.
      const std::string summary = BuildSummaryStream(1252, {{2, "Informe " + std::to_string(i)},
                                                            {3, "CAT" + std::to_string(i % kCategories)},
                                                            {6, "Comentario del informe"}});
      // The hex escape ends at the S, which is not a hex digit, so the stream name starts with the
      // single character 5.
      Write(name + ".rpt", BuildCompoundFile({{u"\x05SummaryInformation", summary}}).bytes);
      icon.SaveToFile(name + ".png");
    }
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Built on first use and shared by both benchmarks, so they read the same files; it is deleted at
// static destruction, after main returns.
Folder& TheFolder() {
  static Folder folder;
  return folder;
}

void BM_GetReports(benchmark::State& state) {
  // The widgets and the label are declared before the catalogue that points at them, so they are
  // destroyed after it.
  QWidget cats, reps;
  cats.resize(800, 120);
  reps.resize(800, 600);
  QLabel label;
  TReportCatalog catalog;
  catalog.OwnerPanelCategories = &cats;
  catalog.OwnerPanelReports = &reps;
  catalog.CaptionLabel = &label;
  try {
    catalog.SetReportPath(TheFolder().path);
    catalog.GetReports();  // fills the picture cache
    double totalNs = 0;
    for (auto _ : state) {
      const auto t0 = std::chrono::steady_clock::now();
      catalog.GetReports();
      totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    if (catalog.ReportCount() != kReports) state.SkipWithError("not every report was shown");
    g_catalogNs = totalNs / double(state.iterations());
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_GetReports)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BareListAndProperties(benchmark::State& state) {
  double totalNs = 0;
  size_t read = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // Reset on every pass, so the check after the loop sees one pass and not a running sum.
    read = 0;
    for (const auto& e : fs::directory_iterator(TheFolder().path)) {
      // Skips the icons and categorias.xml, leaving 300 of the 601 files.
      if (e.path().extension() != ".rpt") continue;
      TStringList props;
      ReadSummaryProperties(e.path().string(), props);
      read += size_t(props.Count());
    }
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  // Expects five entries per report, 1500 in all, although Folder passes only three properties for
  // each.
  if (read != size_t(kReports) * 5) state.SkipWithError("not every report was read");
  g_bareNs = totalNs / double(state.iterations());
}
BENCHMARK(BM_BareListAndProperties)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// The environment is set before QApplication is constructed, because Qt picks its platform plugin
// there. The final 0 keeps a platform the caller has already chosen.
int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string tmpl = (fs::temp_directory_path() / "corvana-bench-common-XXXXXX").string();
  const std::string common = ::mkdtemp(tmpl.data());
  ::setenv("CORVANA_COMMON_DATA", common.c_str(), 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double load[3] = {0, 0, 0};
  // getloadavg returns how many samples it got, or -1, so the line is printed only with all three.
  if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  if (g_catalogNs > 0 && g_bareNs > 0)
    std::printf(
        "%d reports: GetReports / bare listing and properties: %.2f / %.2f ms (catalogue %.1fx the bare loop)\n",
        kReports, g_catalogNs / 1e6, g_bareNs / 1e6, g_catalogNs / g_bareNs);
  std::error_code ec;
  fs::remove_all(common, ec);
  return 0;
}
