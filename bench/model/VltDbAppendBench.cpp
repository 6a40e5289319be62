// Appending 1,000,000 records of 10 fields (4 integers, 3 reals, 3 texts) to an attribute
// table and reading every value back, interleaved with SQLite inserting the same rows
// into an in-memory table inside one transaction and selecting them back. Each side sums
// what it reads back (integers, reals truncated, each text's first character), and the
// check wants the two sums equal. The rates (records per second, append and read
// together) go to standard output beside the ratio.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "platform/Runtime.h"

namespace {

constexpr int32_t kRecords = 1000000;
constexpr int kTexts = 1000;

struct Texts {
  std::vector<KwString> wide;
  std::vector<std::string> narrow;
  Texts() {
    for (int i = 0; i < kTexts; ++i) {
      std::string s = "地名" + std::to_string(i * 7919 % 100000) + "番地";
      narrow.push_back(s);
      wide.push_back(KwUtf8ToUtf16(s));
    }
  }
};

int64_t RunOurs(const Texts& texts) {
  VltDb db;
  for (int i = 0; i < 4; ++i) db.AddFieldNamed(kVltTypeInteger, u"i", 0, 16);
  for (int i = 0; i < 3; ++i) db.AddFieldNamed(kVltTypeReal, u"r", 0, 16);
  for (int i = 0; i < 3; ++i) db.AddFieldNamed(kVltTypeString, u"t", 0, 16);
  db.SetTouchHold(1);  // a bulk import: no per-record modification stamps
  for (int32_t r = 1; r <= kRecords; ++r) {
    if (!db.AddRecords(1, -1)) return -1;
    for (int i = 0; i < 4; ++i) db.SetInt(i, r, r * (i + 1));
    for (int i = 0; i < 3; ++i) db.SetDouble(4 + i, r, r * 0.5 + i);
    for (int i = 0; i < 3; ++i) db.SetValue(7 + i, r, texts.wide[size_t((r + i) % kTexts)].c_str(), 0);
  }
  int64_t sum = 0;
  for (int32_t r = 1; r <= db.GetCount(0); ++r) {
    for (int i = 0; i < 4; ++i) sum += db.GetInt(i, r, 1);
    for (int i = 0; i < 3; ++i) sum += static_cast<int64_t>(db.GetDouble(4 + i, r, 1));
    for (int i = 0; i < 3; ++i) sum += static_cast<const char16_t*>(db.GetText(7 + i, r, false))[0];
  }
  return sum;
}

// The first character of a UTF-8 text (three bytes at most here: every text is in the BMP).
int64_t FirstCharacter(const unsigned char* s) {
  if (s[0] < 0x80) return s[0];
  if (s[0] < 0xE0) return ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
  return ((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
}

int64_t RunSqlite(const Texts& texts) {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) return -1;
  sqlite3_exec(db,
               "CREATE TABLE t(i0 INTEGER, i1 INTEGER, i2 INTEGER, i3 INTEGER, r0 REAL, r1 REAL, r2 REAL, "
               "t0 TEXT, t1 TEXT, t2 TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
  for (int32_t r = 1; r <= kRecords; ++r) {
    for (int i = 0; i < 4; ++i) sqlite3_bind_int(insert, i + 1, r * (i + 1));
    for (int i = 0; i < 3; ++i) sqlite3_bind_double(insert, 5 + i, r * 0.5 + i);
    for (int i = 0; i < 3; ++i) {
      const std::string& s = texts.narrow[size_t((r + i) % kTexts)];
      sqlite3_bind_text(insert, 8 + i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  int64_t sum = 0;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM t", -1, &select, nullptr);
  while (sqlite3_step(select) == SQLITE_ROW) {
    for (int i = 0; i < 4; ++i) sum += sqlite3_column_int(select, i);
    for (int i = 0; i < 3; ++i) sum += static_cast<int64_t>(sqlite3_column_double(select, 4 + i));
    for (int i = 0; i < 3; ++i) sum += FirstCharacter(sqlite3_column_text(select, 7 + i));
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return sum;
}

void BM_VltDbAppendVsSqlite(benchmark::State& state) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  static const Texts texts;
  int64_t oursSum = 0, peerSum = 0;
  double oursBest = 1e9, peerBest = 1e9;
  bench_peer::RunInterleaved(
      state, "VltDb append+read vs SQLite", 3,
      [&] {
        const auto start = std::chrono::steady_clock::now();
        oursSum = RunOurs(texts);
        oursBest = std::min(oursBest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      },
      [&] {
        const auto start = std::chrono::steady_clock::now();
        peerSum = RunSqlite(texts);
        peerBest = std::min(peerBest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      },
      [&] {
        const std::string what = "sums of the values read back: ours " + std::to_string(oursSum) + ", SQLite " +
                                 std::to_string(peerSum);
        return oursSum == peerSum && oursSum > 0 ? bench_peer::Passed(what) : bench_peer::Failed(what);
      });
  state.counters["ours_records_per_s"] = kRecords / oursBest;
  state.counters["sqlite_records_per_s"] = kRecords / peerBest;
  std::printf("%-34s ours %.0f records/s | SQLite %.0f records/s (1,000,000 records of 10 fields)\n", "rates",
              kRecords / oursBest, kRecords / peerBest);
}
BENCHMARK(BM_VltDbAppendVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
