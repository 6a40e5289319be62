// The geocoding table's heading sort (SortTableRecords: a stable sort of the record ids by
// the key, then the records reordered) on 1,000,000 records of a text, an integer and a real
// field, against SQLite (C API) ordering the same rows into a new table. Each round sorts the
// previous round's result the other way round, on both sides, so both start every round from
// the same order. The check compares the key column of both results, row by row.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "app/attrdb/AttrDbLogic.h"
#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"

namespace {

constexpr int32_t kRecords = 1000000;

std::string TextOf(int32_t r) {
  static const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
  return std::string(words[(r * 7) % 8]) + std::to_string((int64_t(r) * 2654435761u) % 1000003);
}
int32_t IntOf(int32_t r) { return int32_t((int64_t(r) * 48271) % 100003); }

struct Tables {
  Runtime runtime;
  VltDb db;
  sqlite3* peer = nullptr;
  Tables() {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    db.AddFieldNamed(kVltTypeString, u"名前", 0, 16);
    db.AddFieldNamed(kVltTypeInteger, u"番号", 0, 1);
    db.AddFieldNamed(kVltTypeReal, u"値", 0, 8);
    db.SetTouchHold(1);
    db.AddRecords(kRecords, -1);
    sqlite3_open(":memory:", &peer);
    sqlite3_exec(peer, "CREATE TABLE cur(f0 TEXT, f1 INTEGER, f2 REAL); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(peer, "INSERT INTO cur VALUES(?,?,?)", -1, &insert, nullptr);
    for (int32_t r = 1; r <= kRecords; ++r) {
      const std::string text = TextOf(r);
      db.SetValueText(0, r, KwUtf8ToUtf16(text).c_str(), 0);
      db.SetInt(1, r, IntOf(r));
      db.SetDouble(2, r, r * 0.5);
      sqlite3_bind_text(insert, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 2, IntOf(r));
      sqlite3_bind_double(insert, 3, r * 0.5);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(peer, "COMMIT", nullptr, nullptr, nullptr);
    db.ClearUndo();
  }
  ~Tables() { sqlite3_close(peer); }
};

void RunSort(benchmark::State& state, const char* label, int32_t field, const char* column) {
  Tables t;
  int32_t oursRound = 0, peerRound = 0;
  bench_peer::RunInterleaved(
      state, label, 6,
      [&] {
        const int32_t direction = oursRound++ % 2;
        SortTableRecords(t.db, &field, &direction, 1);
      },
      [&] {
        const bool down = peerRound++ % 2 != 0;
        const std::string sql = std::string("CREATE TABLE next AS SELECT * FROM cur ORDER BY ") + column +
                                (down ? " DESC" : "") + "; DROP TABLE cur; ALTER TABLE next RENAME TO cur";
        sqlite3_exec(t.peer, sql.c_str(), nullptr, nullptr, nullptr);
      },
      [&] {
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(t.peer, (std::string("SELECT ") + column + " FROM cur ORDER BY rowid").c_str(), -1, &select,
                           nullptr);
        int32_t r = 0, same = 0;
        KwString ours;
        while (sqlite3_step(select) == SQLITE_ROW) {
          ++r;
          ours.clear();
          t.db.GetValueText(field, r, ours, 64, false);
          same += KwUtf16ToUtf8(ours) == reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        }
        sqlite3_finalize(select);
        const std::string what = std::to_string(same) + " of " + std::to_string(r) + " keys in the same place";
        return same == kRecords && r == kRecords ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
}

void BM_SortTableByTextVsSqlite(benchmark::State& state) {
  RunSort(state, "sort 1,000,000 records by a text key vs SQLite ORDER BY into a table", 0, "f0");
}
BENCHMARK(BM_SortTableByTextVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SortTableByIntegerVsSqlite(benchmark::State& state) {
  RunSort(state, "sort 1,000,000 records by an integer key vs SQLite ORDER BY into a table", 1, "f1");
}
BENCHMARK(BM_SortTableByIntegerVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
