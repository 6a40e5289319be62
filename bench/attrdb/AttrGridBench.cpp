// The attribute grid on a table of 1,000,000 records by 8 fields, interleaved with SQLite
// (C API) on a database file of the same rows:
//   open  - read the table file, bind it to the grid, fetch the first screen (30 rows);
//           peer: open the database and select the first 30 rows;
//   jump  - the screen at row 999,950; peer: a rowid range;
//   find  - find by attribute, partial text and real greater-than; peer: LIKE and ">".
// Each check compares what both sides answered.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/attrdb/DbGridModel.h"
#include "app/attrdb/FindByAttr.h"
#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"

namespace {

constexpr int32_t kRecords = 1000000;
constexpr int32_t kScreenRows = 30;
constexpr int32_t kJumpRow = 999950;

// Field kinds: text, integer, real, integer, text, real, integer, text.
const int32_t kTypes[8] = {kVltTypeString, kVltTypeInteger, kVltTypeReal, kVltTypeInteger,
                           kVltTypeString, kVltTypeReal,    kVltTypeInteger, kVltTypeString};

std::string TextOf(int32_t r, int f) {
  static const char* words[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel"};
  return std::string(words[(r * 7 + f) % 8]) + "-" + std::to_string((int64_t(r) * 2654435761u) % 100000);
}
int32_t IntOf(int32_t r, int f) { return int32_t((int64_t(r) * (f + 13)) % 100003); }
double RealOf(int32_t r, int f) { return double((int64_t(r) * (f + 31)) % 200000) / 100.0; }

struct Files {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("trh-attrgrid-" + std::to_string(getpid()));
  KwString raz;
  std::string sqlite;
  Files() {
    std::filesystem::create_directories(dir);
    raz = KwUtf8ToUtf16((dir / "table.raz").string());
    sqlite = (dir / "table.sqlite").string();
    VltDb db;
    for (int f = 0; f < 8; ++f) db.AddFieldNamed(kTypes[f], KwUtf8ToUtf16("f" + std::to_string(f)).c_str(), 0, 16);
    db.SetTouchHold(1);
    db.AddRecords(kRecords, -1);
    sqlite3* peer = nullptr;
    sqlite3_open(sqlite.c_str(), &peer);
    sqlite3_exec(peer,
                 "PRAGMA journal_mode=OFF; CREATE TABLE t(f0 TEXT, f1 INTEGER, f2 REAL, f3 INTEGER, f4 TEXT, f5 REAL, "
                 "f6 INTEGER, f7 TEXT); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(peer, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (int32_t r = 1; r <= kRecords; ++r) {
      for (int f = 0; f < 8; ++f) {
        switch (kTypes[f]) {
          case kVltTypeString: {
            const std::string s = TextOf(r, f);
            db.SetValueText(f, r, KwUtf8ToUtf16(s).c_str(), 0);
            sqlite3_bind_text(insert, f + 1, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
            break;
          }
          case kVltTypeInteger:
            db.SetInt(f, r, IntOf(r, f));
            sqlite3_bind_int(insert, f + 1, IntOf(r, f));
            break;
          default:
            db.SetDouble(f, r, RealOf(r, f));
            sqlite3_bind_double(insert, f + 1, RealOf(r, f));
            break;
        }
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(peer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(peer);
    int32_t error = 0;
    db.SaveFileAs(raz, nullptr, 0, &error, nullptr);
  }
  ~Files() { std::filesystem::remove_all(dir); }
};

// A screen as both sides see it: the text of field 0, the integer of field 1, the real of
// field 2, row by row.
struct Screen {
  std::vector<std::string> texts;
  std::vector<int64_t> ints;
  std::vector<double> reals;
  bool operator==(const Screen&) const = default;
};

Screen OurScreen(DbGridModel& grid, int32_t firstRow) {
  Screen s;
  VltDb& db = *grid.GetDb();
  for (int32_t row = firstRow; row < firstRow + kScreenRows && row < grid.RowCount(); ++row) {
    for (int32_t col = 0; col < grid.ColumnCount(); ++col) benchmark::DoNotOptimize(grid.CellText(col, row));
    int32_t record = 0;
    grid.RowToRecord(row, record);
    KwString text;
    db.GetValueText(0, record, text, 1000, false);
    s.texts.push_back(KwUtf16ToUtf8(text));
    s.ints.push_back(db.GetInt(1, record));
    s.reals.push_back(db.GetDouble(2, record));
  }
  return s;
}

Screen PeerScreen(sqlite3* db, const char* sql) {
  Screen s;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
  while (sqlite3_step(select) == SQLITE_ROW) {
    for (int f = 0; f < 8; ++f) benchmark::DoNotOptimize(sqlite3_column_text(select, f));
    s.texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    s.ints.push_back(sqlite3_column_int64(select, 1));
    s.reals.push_back(sqlite3_column_double(select, 2));
  }
  sqlite3_finalize(select);
  return s;
}

std::vector<int32_t> PeerIds(sqlite3* db, const char* sql) {
  std::vector<int32_t> out;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
  while (sqlite3_step(select) == SQLITE_ROW) out.push_back(sqlite3_column_int(select, 0));
  sqlite3_finalize(select);
  return out;
}

struct Session {
  Runtime runtime;
  Session() {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
  }
};

Files& SharedFiles() {
  static Files files;
  return files;
}

// The table file read and bound to a grid, as the table window does when it opens.
struct OpenedGrid {
  VltDb db;
  DbGridModel grid;
  explicit OpenedGrid(const KwString& path) {
    int32_t error = 0;
    db.LoadFile(path, &error, nullptr);
    grid.SetDb(&db);
    grid.BuildColumnList();
  }
};

bench_peer::Check ScreenCheck(const Screen& ours, const Screen& peer, const char* what) {
  const std::string text = std::string(what) + ", " + std::to_string(ours.texts.size()) + " rows";
  return ours == peer && ours.texts.size() == size_t(kScreenRows) ? bench_peer::Passed(text + ", equal")
                                                                   : bench_peer::Failed(text + ", different");
}

void BM_AttrGridOpenVsSqlite(benchmark::State& state) {
  Session session;
  Files& files = SharedFiles();
  Screen ours, peer;
  bench_peer::RunInterleaved(
      state, "open: read, bind, first screen vs SQLite open and select", 5,
      [&] {
        OpenedGrid opened(files.raz);
        ours = OurScreen(opened.grid, 0);
      },
      [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(files.sqlite.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        peer = PeerScreen(db, "SELECT * FROM t ORDER BY rowid LIMIT 30");
        sqlite3_close(db);
      },
      [&] { return ScreenCheck(ours, peer, "first screen"); });
}
BENCHMARK(BM_AttrGridOpenVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AttrGridJumpVsSqlite(benchmark::State& state) {
  Session session;
  Files& files = SharedFiles();
  OpenedGrid opened(files.raz);
  DbGridModel& grid = opened.grid;
  sqlite3* peerDb = nullptr;
  sqlite3_open_v2(files.sqlite.c_str(), &peerDb, SQLITE_OPEN_READONLY, nullptr);
  Screen ours, peer;
  const std::string sql = "SELECT * FROM t WHERE rowid BETWEEN " + std::to_string(kJumpRow + 1) + " AND " +
                          std::to_string(kJumpRow + kScreenRows);
  bench_peer::RunInterleaved(
      state, "jump to row 999,950 vs SQLite rowid range", 21, [&] { ours = OurScreen(grid, kJumpRow); },
      [&] { peer = PeerScreen(peerDb, sql.c_str()); }, [&] { return ScreenCheck(ours, peer, "screen at 999,950"); });
  sqlite3_close(peerDb);
}
BENCHMARK(BM_AttrGridJumpVsSqlite)->Unit(benchmark::kMicrosecond)->Iterations(1);

void RunFind(benchmark::State& state, const char* label, int32_t choice, int32_t comparison, const char16_t* key,
             const char* sql) {
  Session session;
  Files& files = SharedFiles();
  OpenedGrid opened(files.raz);
  FindByAttrLogic find;
  find.table = &opened.db;
  find.BuildFieldMap();
  find.rows[0].fieldChoice = choice;
  find.rows[0].comparison = comparison;
  find.rows[0].key = key;
  sqlite3* peerDb = nullptr;
  sqlite3_open_v2(files.sqlite.c_str(), &peerDb, SQLITE_OPEN_READONLY, nullptr);
  std::vector<int32_t> ours, peer;
  bench_peer::RunInterleaved(
      state, label, 5,
      [&] {
        ours.clear();
        find.RunSearch(ours);
      },
      [&] { peer = PeerIds(peerDb, sql); },
      [&] {
        const std::string what = std::to_string(ours.size()) + " records found";
        return ours == peer && !ours.empty() ? bench_peer::Passed(what + ", the same ids")
                                             : bench_peer::Failed(what + ", SQLite found " + std::to_string(peer.size()));
      });
  sqlite3_close(peerDb);
}

void BM_FindPartialTextVsSqliteLike(benchmark::State& state) {
  RunFind(state, "find partial text vs SQLite LIKE", 1, 0, u"OTEL-12", "SELECT rowid FROM t WHERE f0 LIKE '%otel-12%'");
}
BENCHMARK(BM_FindPartialTextVsSqliteLike)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FindRealGreaterVsSqlite(benchmark::State& state) {
  RunFind(state, "find real greater-than vs SQLite >", 3, 2, u"1500.5", "SELECT rowid FROM t WHERE f2 > 1500.5");
}
BENCHMARK(BM_FindRealGreaterVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
