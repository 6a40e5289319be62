// Saving a project of 100 embedded layers of 10,000 points each to a ".vlt" file and
// opening it again, interleaved with SQLite writing the same points as blobs (one row per
// point, in one transaction) to a database file and reading them back. Both sides go
// through the disk. The check: the points each side reads back from its file, summed in
// the same order, are the points written. The times, the ratio and the peak resident
// memory each step added (the high-water mark reset before the step) go to standard output.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"

namespace {

constexpr int kLayers = 100;
constexpr int32_t kItems = 10000;

std::filesystem::path WorkDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trh-projbench-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror(pattern.c_str());
    std::abort();
  }
  return pattern;
}

_FPOINT PointOf(int layer, int32_t item) {
  return {135.0 + layer * 0.05 + (item % 100) * 0.0004, 34.0 + (item / 100) * 0.0004, double(item % 7)};
}

std::unique_ptr<VltMgr> BuildProject() {
  auto project = std::make_unique<VltMgr>(1);
  project->SetName(u"bench");
  for (int l = 0; l < kLayers; ++l) {
    auto* layer = new VltLayer();
    layer->SetName(KwUtf8ToUtf16("layer" + std::to_string(l)).c_str());
    layer->ReservePnts(kItems);
    for (int32_t i = 1; i <= kItems; ++i) {
      VltPnt& p = layer->Pnts().Items[i];
      p.State = kVltLive;
      p.Pos = PointOf(l, i);
    }
    layer->Pnts().Count = kItems;
    project->AddLayer(layer);
  }
  return project;
}

// Growth of the resident high-water mark over the resident size at the reset, in megabytes
// (Linux): what one step needed beyond what the process already held.
double g_rssAtReset = 0;
double StatusMb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
  return 0;
}
void ResetPeak() {
  malloc_trim(0);  // freed heap back to the system, so the next step starts from its own
  std::ofstream("/proc/self/clear_refs") << "5";
  g_rssAtReset = StatusMb("VmRSS:");
}
double PeakMb() { return std::max(0.0, StatusMb("VmHWM:") - g_rssAtReset); }

bool SqliteSave(const std::string& path) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  sqlite3_exec(db, "CREATE TABLE item(layer INTEGER, id INTEGER, pos BLOB)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO item VALUES(?,?,?)", -1, &insert, nullptr);
  for (int l = 0; l < kLayers; ++l)
    for (int32_t i = 1; i <= kItems; ++i) {
      const _FPOINT p = PointOf(l, i);
      double xyz[3] = {p.x, p.y, p.z};
      sqlite3_bind_int(insert, 1, l);
      sqlite3_bind_int(insert, 2, i);
      sqlite3_bind_blob(insert, 3, xyz, sizeof xyz, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  sqlite3_finalize(insert);
  const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

double SqliteOpen(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return -1;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT layer, id, pos FROM item", -1, &select, nullptr);
  std::vector<std::vector<double>> layers(kLayers);
  double sum = 0;
  while (sqlite3_step(select) == SQLITE_ROW) {
    const int l = sqlite3_column_int(select, 0);
    const auto* xyz = static_cast<const double*>(sqlite3_column_blob(select, 2));
    if (l >= 0 && l < kLayers && xyz) {
      layers[size_t(l)].insert(layers[size_t(l)].end(), xyz, xyz + 3);
      sum += xyz[0];
    }
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return sum;
}

// The x coordinates of every live point, layer by layer and in item order (the order
// SQLite returns its rows in).
double SumOfX(VltMgr& project) {
  double sum = 0;
  for (int32_t l = 0; l < project.GetLayerCount(); ++l) {
    VltLayer* layer = project.GetLayer(l);
    for (int32_t i = 1; layer && i <= layer->Pnts().Count; ++i)
      if (layer->Pnts().Items[i].State == kVltLive) sum += layer->Pnts().Items[i].Pos.x;
  }
  return sum;
}

double ExpectedSumOfX() {
  double sum = 0;
  for (int l = 0; l < kLayers; ++l)
    for (int32_t i = 1; i <= kItems; ++i) sum += PointOf(l, i).x;
  return sum;
}

double OpenOurs(const KwString& path) {
  VltMgr opened(1);
  int32_t code = 0;
  if (!opened.LoadFile(path, &code, nullptr) || opened.GetLayerCount() != kLayers) return -1;
  return SumOfX(opened);
}

bench_peer::Check SameSums(double ours, double peer) {
  const double expected = ExpectedSumOfX();
  char what[160];
  std::snprintf(what, sizeof what, "sum of x read back: ours %.6f, SQLite %.6f, written %.6f", ours, peer, expected);
  return ours == expected && peer == expected ? bench_peer::Passed(what) : bench_peer::Failed(what);
}

// One project, its files and a Runtime for both benchmarks.
struct Shared {
  Shared() {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    dir = WorkDir();
    ourPath = KwUtf8ToUtf16((dir / "bench.vlt").string());
    peerPath = (dir / "bench.sqlite").string();
    project = BuildProject();
  }
  ~Shared() {
    project.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Runtime runtime;
  std::filesystem::path dir;
  KwString ourPath;
  std::string peerPath;
  std::unique_ptr<VltMgr> project;
};

Shared& Data() {
  static Shared shared;
  return shared;
}

void PrintPeaks(const char* label, double ours, double peer) {
  std::printf("%-34s ours +%.1f MB | SQLite +%.1f MB\n", label, ours, peer);
  std::fflush(stdout);
}

void BM_ProjectSaveVsSqlite(benchmark::State& state) {
  Shared& d = Data();
  bool ok = true;
  double oursPeak = 0, peerPeak = 0;
  bench_peer::RunInterleaved(
      state, "project save vs SQLite blobs", 3,
      [&] {
        ResetPeak();
        int32_t error = 0;
        ok &= d.project->SaveFile(d.ourPath, &error, nullptr);
        oursPeak = std::max(oursPeak, PeakMb());
      },
      [&] {
        ResetPeak();
        ok &= SqliteSave(d.peerPath);
        peerPeak = std::max(peerPeak, PeakMb());
      },
      [&] { return SameSums(ok ? OpenOurs(d.ourPath) : -1, SqliteOpen(d.peerPath)); });
  state.counters["ours_peak_mb"] = oursPeak;
  state.counters["peer_peak_mb"] = peerPeak;
  PrintPeaks("save peak resident memory", oursPeak, peerPeak);
  std::printf("%-34s ours %.1f MB | SQLite %.1f MB (100 layers x 10,000 points)\n", "file sizes",
              double(std::filesystem::file_size(d.dir / "bench.vlt")) / 1e6,
              double(std::filesystem::file_size(d.peerPath)) / 1e6);
}
BENCHMARK(BM_ProjectSaveVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ProjectOpenVsSqlite(benchmark::State& state) {
  Shared& d = Data();
  int32_t error = 0;
  bool ok = d.project->SaveFile(d.ourPath, &error, nullptr) && SqliteSave(d.peerPath);
  double oursPeak = 0, peerPeak = 0, oursSum = 0, peerSum = 0;
  bench_peer::RunInterleaved(
      state, "project open vs SQLite blobs", 3,
      [&] {
        ResetPeak();
        oursSum = ok ? OpenOurs(d.ourPath) : -1;
        oursPeak = std::max(oursPeak, PeakMb());
      },
      [&] {
        ResetPeak();
        peerSum = SqliteOpen(d.peerPath);
        peerPeak = std::max(peerPeak, PeakMb());
      },
      [&] { return SameSums(oursSum, peerSum); });
  state.counters["ours_peak_mb"] = oursPeak;
  state.counters["peer_peak_mb"] = peerPeak;
  PrintPeaks("open peak resident memory", oursPeak, peerPeak);
}
BENCHMARK(BM_ProjectOpenVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
