// The configuration program's live log list on a month of 200,000 records:
// the list's model made on the file, set on the list and scrolled to its
// end, and the records in view read through it as the list's painting reads
// them (stamp, message, level image), against the same records read bare
// (one pread each at record × 500 on a descriptor opened for the purpose). Prints both, their
// ratio and the load average at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "bare_fbclient.h"
#include "config_app/logmodel.h"
#include "platform/servicelog.h"

namespace {

constexpr int64_t kRegistros = 200000;

double g_listaNs = 0, g_bareNs = 0;
int g_visibles = 0;

struct Log {
  bench::BenchDir dir;
  std::string path = dir.path + "/CorvanaSvc_2024-03.log";
  Log() {
    std::ofstream out(path, std::ios::binary);
    const TDateTime t = EncodeDateTime(2024, 3, 15, 10, 30, 5);
    for (int64_t i = 0; i < kRegistros; ++i)
      out << BuildLogRecord(t, uint8_t(i % 3), "Conexión establecida, cliente " + std::to_string(i));
  }
};

const Log& TheLog() {
  static Log log;
  return log;
}

void BM_LogListScrolledToEnd(benchmark::State& state) {
  const std::string& ruta = TheLog().path;
  QTableView lista;
  lista.verticalHeader()->hide();
  lista.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  lista.resize(788, 400);
  lista.show();
  double totalNs = 0;
  int64_t leidos = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    TModeloLog modelo(ruta);
    lista.setModel(&modelo);
    lista.scrollToBottom();
    const int primera = lista.indexAt(QPoint(0, 0)).row();
    for (int fila = primera; fila >= 0 && fila < modelo.rowCount(); ++fila) {
      leidos += modelo.data(modelo.index(fila, 0), Qt::UserRole).toInt();
      for (int col = 1; col < 3; ++col)
        leidos += modelo.data(modelo.index(fila, col), Qt::DisplayRole).toString().size();
    }
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    g_visibles = primera < 0 ? 0 : modelo.rowCount() - primera;
    lista.setModel(nullptr);
  }
  benchmark::DoNotOptimize(leidos);
  state.SetItemsProcessed(state.iterations());
  g_listaNs = totalNs / double(state.iterations());
}
BENCHMARK(BM_LogListScrolledToEnd)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LogBarePreads(benchmark::State& state) {
  if (g_visibles == 0) {
    state.SkipWithError("run with the list's benchmark first");
    return;
  }
  const std::string& ruta = TheLog().path;
  double totalNs = 0;
  char buf[kLogRecordSize];
  uint64_t suma = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(fd, &st);
    const int64_t n = int64_t(st.st_size) / kLogRecordSize;
    for (int64_t i = std::max<int64_t>(0, n - g_visibles); i < n; ++i) {
      if (::pread(fd, buf, sizeof buf, off_t(i * kLogRecordSize)) == kLogRecordSize) suma += uint8_t(buf[20]);
    }
    ::close(fd);
    totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  }
  benchmark::DoNotOptimize(suma);
  state.SetItemsProcessed(state.iterations());
  g_bareNs = totalNs / double(state.iterations());
}
BENCHMARK(BM_LogBarePreads)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  if (!bench::RunBenchmarks(&argc, argv)) return 1;
  bench::Shutdown();
  bench::PrintLoadAverage();
  if (g_listaNs > 0 && g_bareNs > 0)
    std::printf("%lld records, %d in view: log list to its end / bare preads: %.3f / %.3f ms (list %.1fx bare)\n",
                (long long)kRegistros, g_visibles, g_listaNs / 1e6, g_bareNs / 1e6, g_listaNs / g_bareNs);
  return 0;
}
