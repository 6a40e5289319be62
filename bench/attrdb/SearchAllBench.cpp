// The search over all layers on a project of 200 point layers x 5,000 points x 5 text fields,
// interleaved with SQLite (C API) on an in-memory table of the same rows:
//   partial - a partial text ignoring ASCII case; peer: LIKE '%text%' on each field;
//   expression - a whole-value expression; peer: GLOB with the same character classes.
// Both sides list (layer, item, value) for every matching field; the check compares the lists.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "app/attrdb/AllLayersSearch.h"
#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"

namespace {

constexpr int kLayers = 200, kPoints = 5000, kFields = 5;

std::string TextOf(int layer, int32_t r, int f) {
  static const char* words[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel"};
  const int64_t n = (int64_t(layer) * kPoints + r) * (f + 1);
  return std::string(words[(r * 7 + f + layer) % 8]) + "-" + std::to_string((n * 2654435761u) % 100000);
}

using Row = std::tuple<int, int32_t, std::string>;  // layer number, item, value

struct Fixture {
  Runtime runtime;
  std::unique_ptr<VltMgr> project;
  std::vector<uint32_t> layerIds;
  sqlite3* peer = nullptr;
  Fixture() {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    VltProjectStartup(runtime);
    project = std::make_unique<VltMgr>(0);
    sqlite3_open(":memory:", &peer);
    sqlite3_exec(peer, "CREATE TABLE t(layer INTEGER, item INTEGER, f0 TEXT, f1 TEXT, f2 TEXT, f3 TEXT, f4 TEXT); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(peer, "INSERT INTO t VALUES(?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (int l = 0; l < kLayers; ++l) {
      auto* layer = new VltLayer();
      layer->SetName(KwUtf8ToUtf16("layer" + std::to_string(l)).c_str());
      project->AddLayer(layer);
      layerIds.push_back(layer->GetId());
      auto* table = new VltDb();
      for (int f = 0; f < kFields; ++f) table->AddFieldNamed(kVltTypeString, KwUtf8ToUtf16("f" + std::to_string(f)).c_str(), 0, 16);
      layer->SetDb(kVltKindPnt, table, 1);
      for (int32_t r = 0; r < kPoints; ++r) {
        _FPOINT p(r, l, 0);
        layer->AddPnt(1, &p, -999);
      }
      if (table->GetRecordCount() < kPoints) table->AddRecords(kPoints - table->GetRecordCount(), -1);
      for (int32_t r = 1; r <= kPoints; ++r) {
        sqlite3_bind_int(insert, 1, l);
        sqlite3_bind_int(insert, 2, r);
        for (int f = 0; f < kFields; ++f) {
          const std::string s = TextOf(l, r, f);
          table->SetValueText(f, r, KwUtf8ToUtf16(s).c_str(), 0);
          sqlite3_bind_text(insert, f + 3, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
    }
    sqlite3_finalize(insert);
    sqlite3_exec(peer, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~Fixture() { sqlite3_close(peer); }
  int LayerNumber(uint32_t id) const {
    return int(std::find(layerIds.begin(), layerIds.end(), id) - layerIds.begin());
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

std::vector<Row> Ours(Fixture& fx, const char16_t* text) {
  AllLayersSearch search;
  search.Begin(*fx.project, text, 0, false);
  while (search.Step(INT_MAX)) {
  }
  std::vector<Row> rows;
  for (const SearchAllHit& h : search.hits)
    rows.emplace_back(fx.LayerNumber(uint32_t(h.item.LayerId)), h.item.ItemId, KwUtf16ToUtf8(h.value));
  return rows;
}

// One statement per field, as a user would ask for each column; the rows in the search's
// order (layer, item, field).
std::vector<Row> Peer(Fixture& fx, const char* op, const char* pattern) {
  std::vector<std::tuple<int, int32_t, int, std::string>> keyed;
  for (int f = 0; f < kFields; ++f) {
    const std::string sql = "SELECT layer, item, f" + std::to_string(f) + " FROM t WHERE f" + std::to_string(f) + " " +
                            op + " ?";
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(fx.peer, sql.c_str(), -1, &select, nullptr);
    sqlite3_bind_text(select, 1, pattern, -1, SQLITE_STATIC);
    while (sqlite3_step(select) == SQLITE_ROW)
      keyed.emplace_back(sqlite3_column_int(select, 0), sqlite3_column_int(select, 1), f,
                         reinterpret_cast<const char*>(sqlite3_column_text(select, 2)));
    sqlite3_finalize(select);
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<Row> rows;
  for (auto& [l, item, f, value] : keyed) rows.emplace_back(l, item, std::move(value));
  return rows;
}

bench_peer::Check Compare(const std::vector<Row>& ours, const std::vector<Row>& peer) {
  const std::string what = std::to_string(ours.size()) + " hits";
  return ours == peer && !ours.empty() && ours.size() <= AllLayersSearch::kMaxHits
             ? bench_peer::Passed(what + ", equal")
             : bench_peer::Failed(what + " vs " + std::to_string(peer.size()) + ", different");
}

void BM_SearchAllPartialVsSqliteLike(benchmark::State& state) {
  Fixture& fx = Shared();
  std::vector<Row> ours, peer;
  bench_peer::RunInterleaved(
      state, "search all layers, partial text vs SQLite LIKE", 5, [&] { ours = Ours(fx, u"LTA-123"); },
      [&] { peer = Peer(fx, "LIKE", "%LTA-123%"); }, [&] { return Compare(ours, peer); });
}
BENCHMARK(BM_SearchAllPartialVsSqliteLike)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SearchAllExpressionVsSqliteGlob(benchmark::State& state) {
  Fixture& fx = Shared();
  std::vector<Row> ours, peer;
  bench_peer::RunInterleaved(
      state, "search all layers, whole-value expression vs SQLite GLOB", 5,
      [&] { ours = Ours(fx, u"[a-z]lpha-99[0-9][0-9][0-9]"); },
      [&] { peer = Peer(fx, "GLOB", "[a-z]lpha-99[0-9][0-9][0-9]"); }, [&] { return Compare(ours, peer); });
}
BENCHMARK(BM_SearchAllExpressionVsSqliteGlob)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
