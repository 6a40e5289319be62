// The classes of a key field as the symbology dialogs collect them: the distinct values of
// an integer field in numeric order and of a text field in the Japanese collation order,
// over 400,000 records, interleaved with SQLite answering SELECT DISTINCT ... ORDER BY on an
// in-memory table of the same rows (the text column ordered by a collation that calls the
// same ICU collator, as a user of SQLite would add one). Both sides start from filled
// tables; the check wants the two ordered lists equal.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "bench/PeerTiming.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "platform/Runtime.h"

namespace {

constexpr int32_t kRecords = 400000;
constexpr int kNumbers = 5003;
constexpr int kNames = 3000;

const char16_t* const kKana[] = {u"あ", u"カ", u"さ", u"タ", u"な", u"ハ", u"ま", u"ヤ", u"ら", u"ワ"};

KwString NameOf(int i) { return KwString(kKana[i % 10]) + kKana[(i / 10) % 10] + KwUtf8ToUtf16(std::to_string(i)); }

struct Lists {
  std::vector<KwString> numbers, names;
  bool operator==(const Lists&) const = default;
};

int CollateUtf16(void*, int na, const void* a, int nb, const void* b) {
  return KwCollateUserLocale(KwStringView(static_cast<const char16_t*>(a), size_t(na) / 2),
                             KwStringView(static_cast<const char16_t*>(b), size_t(nb) / 2));
}

struct Tables {
  VltDb ours;
  sqlite3* peer = nullptr;
  Tables() {
    ours.AddFieldNamed(kVltTypeInteger, u"番号", 0, 1);
    ours.AddFieldNamed(kVltTypeString, u"名称", 0, 16);
    ours.SetTouchHold(1);
    ours.AddRecords(kRecords, -1);
    sqlite3_open(":memory:", &peer);
    sqlite3_create_collation_v2(peer, "USERJA", SQLITE_UTF16, nullptr, CollateUtf16, nullptr);
    sqlite3_exec(peer, "CREATE TABLE t(n INTEGER, s TEXT)", nullptr, nullptr, nullptr);
    sqlite3_exec(peer, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(peer, "INSERT INTO t VALUES(?,?)", -1, &insert, nullptr);
    for (int32_t r = 1; r <= kRecords; ++r) {
      const int n = int((int64_t(r) * 7919) % kNumbers);
      const KwString name = NameOf(int((int64_t(r) * 104729) % kNames));
      ours.SetInt(0, r, n);
      ours.SetValueText(1, r, name.c_str(), 0);
      sqlite3_bind_int(insert, 1, n);
      sqlite3_bind_text16(insert, 2, name.data(), int(name.size() * 2), SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(peer, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~Tables() { sqlite3_close(peer); }
};

Lists RunOurs(Tables& t) {
  Lists out;
  t.ours.GetDistinctValues(0, true, out.numbers, 99999, nullptr);
  t.ours.GetDistinctValues(1, true, out.names, 99999, nullptr);
  return out;
}

std::vector<KwString> Column(sqlite3* db, const char* sql) {
  std::vector<KwString> out;
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &select, nullptr);
  while (sqlite3_step(select) == SQLITE_ROW)
    out.emplace_back(static_cast<const char16_t*>(sqlite3_column_text16(select, 0)),
                     size_t(sqlite3_column_bytes16(select, 0)) / 2);
  sqlite3_finalize(select);
  return out;
}

Lists RunSqlite(Tables& t) {
  Lists out;
  out.numbers = Column(t.peer, "SELECT DISTINCT n FROM t ORDER BY n");
  out.names = Column(t.peer, "SELECT DISTINCT s FROM t ORDER BY s COLLATE USERJA");
  return out;
}

void BM_VltDbDistinctVsSqlite(benchmark::State& state) {
  Runtime runtime;
  KwFoundationStartup(runtime);
  Tables tables;
  Lists ours, peer;
  bench_peer::RunInterleaved(
      state, "distinct classes vs SQLite", 5, [&] { ours = RunOurs(tables); }, [&] { peer = RunSqlite(tables); },
      [&] {
        const std::string what = "ordered lists of " + std::to_string(ours.numbers.size()) + " numbers and " +
                                 std::to_string(ours.names.size()) + " names";
        return ours == peer && ours.numbers.size() == size_t(kNumbers) && ours.names.size() == size_t(kNames)
                   ? bench_peer::Passed(what + ", equal")
                   : bench_peer::Failed(what + ", different from SQLite's");
      });
}
BENCHMARK(BM_VltDbDistinctVsSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
