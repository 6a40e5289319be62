// Record order of an attribute table: closing gaps after items were dropped, moving a range
// of records into a new order, and sorting by key fields (for a layer's table the layer
// moves its items along, so record n stays the attributes of item n).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <numeric>
#include <vector>

#include "model/db/VltDb.h"
#include "model/db/VltDbRaw.h"

namespace {

// Moves the given rows' raw cells (and record flags) of one column through a block: row
// rows[i] goes to first + i. The rows form a permutation of the range, so every cell-heap
// handle stays owned by exactly one row.
void PermuteColumn(VltDbField& f, int32_t first, const std::vector<int32_t>& rows) {
  const int32_t size = f.GetCellSize();
  if (size <= 0) return;
  std::vector<uint8_t> block(rows.size() * size_t(size));
  std::vector<uint8_t> flags(rows.size());
  const bool withFlags = (f.StoreFlags & 1) != 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::memcpy(&block[i * size_t(size)], f.GetCellSlot(rows[i]), size_t(size));
    if (withFlags) flags[i] = f.GetRecordFlag(rows[i]);
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    std::memcpy(f.GetCellSlot(first + int32_t(i)), &block[i * size_t(size)], size_t(size));
    if (withFlags) f.SetRecordFlag(first + int32_t(i), flags[i]);
  }
}

// True when order[0..count) lists every id of first..first + count - 1 exactly once.
bool IsPermutationOf(const int32_t* order, int32_t first, int32_t count) {
  if (!order) return false;
  std::vector<uint8_t> seen(size_t(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    const int64_t k = int64_t(order[i]) - first;
    if (k < 0 || k >= count || seen[size_t(k)]) return false;
    seen[size_t(k)] = 1;
  }
  return true;
}

// The keys of the sort running now; the comparison reads them from here.
struct SortKeys {
  std::mutex lock;
  VltDb* db = nullptr;
  int32_t fields[20] = {};
  int32_t descending[20] = {};
  int32_t count = 0;
};
SortKeys& TheSortKeys() {
  static SortKeys keys;
  return keys;
}

bool CompareSortKeys(int32_t a, int32_t b) {
  SortKeys& k = TheSortKeys();
  for (int32_t i = 0; i < k.count; ++i) {
    int r = k.db->CompareRecords(a, b, k.fields[i]);
    if (r != 0) return k.descending[i] ? r > 0 : r < 0;
  }
  return a < b;
}

}  // namespace

int VltDb::CompactRecords(const uint8_t* keep, int32_t n) {
  if (!keep || n < 0) return 0;
  if (n > RecordCount && !SetRecordCount(n)) return 0;
  std::vector<int32_t> newId(size_t(RecordCount) + 1, 0);
  int32_t kept = 0;
  for (int32_t r = 1; r <= RecordCount; ++r)
    if (r > n || keep[r] == 1) newId[size_t(r)] = ++kept;
  if (kept == RecordCount) return 1;
  for (auto& fp : Fields) {
    VltDbField& f = *fp;
    const int32_t size = f.GetCellSize();
    if (size <= 0) continue;
    for (int32_t r = 1; r <= RecordCount; ++r) {
      const int32_t to = newId[size_t(r)];
      if (to == 0 || to == r) continue;
      std::memcpy(f.GetCellSlot(to), f.GetCellSlot(r), size_t(size));
      if (f.StoreFlags & 1) f.SetRecordFlag(to, f.GetRecordFlag(r));
    }
    // Rows above the new count are no records: no handle of theirs may alias a kept row.
    for (int32_t r = kept + 1; r <= RecordCount; ++r) {
      std::memset(f.GetCellSlot(r), 0, size_t(size));
      if (f.StoreFlags & 1) f.SetRecordFlag(r, 0);
    }
  }
  for (int32_t r = 1; r <= RecordCount && size_t(r) < ChangeMarks.size(); ++r)
    if (const int32_t to = newId[size_t(r)]; to && to != r) ChangeMarks[size_t(to)] = ChangeMarks[size_t(r)];
  std::vector<int32_t> selection;
  for (int32_t record : Selection)
    if (record >= 1 && record <= RecordCount && newId[size_t(record)]) selection.push_back(newId[size_t(record)]);
    else if (record > RecordCount) selection.push_back(record - (RecordCount - kept));
  Selection = std::move(selection);
  RecordCount = kept;
  SetModified(1);
  return 1;
}

int VltDb::PermuteRecordRange(int32_t first, int32_t last, const int32_t* order) {
  if (first < 0 || last >= AllocRows || last < first) return 0;
  const int32_t count = last - first + 1;
  // A list that is not a permutation of the range would duplicate some rows' cell-heap
  // handles and lose others: refused.
  if (!IsPermutationOf(order, first, count)) return 0;
  std::vector<int32_t> rows(order, order + count);
  std::vector<int32_t> inverse(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) inverse[size_t(order[i] - first)] = i;
  for (int32_t& record : Selection)
    if (record >= first && record <= last) record = first + inverse[size_t(record - first)];
  for (auto& f : Fields) PermuteColumn(*f, first, rows);
  if (IsBulkLinked() && BulkState.size() > size_t(last)) {
    std::vector<std::array<uint8_t, 24>> state = BulkState;
    for (int32_t i = 0; i < count; ++i) state[size_t(first + i)] = BulkState[size_t(order[i])];
    BulkState = std::move(state);
    if (VltDbServices* services = VltDbServicesFind())
      services->Calculator().LiveRecordVec(*this, ViewRows, Selection);
  }
  SetModified(1);
  return 1;
}

int VltDb::PermuteRecords(int32_t first, int32_t last, const int32_t* order) {
  if (first < 0 || last >= AllocRows || last < first) return 0;
  if (OwnerLayer) return 1;
  return PermuteRecordRange(first, last, order);
}

bool VltDb::IsLockedByLink() {
  return LinkLocked != 0 || IsBulkLinked() || (OwnerLayer && OwnerLayer->IsLinkedLayer());
}

int VltDb::CompareRecords(int32_t rowA, int32_t rowB, int32_t field) {
  const VltDbField* f = GetField(field);
  if (!f || !IsValidRow(rowA) || !IsValidRow(rowB)) return 0;
  const int32_t storage = f->GetStorageClass();
  auto order = [](auto p, auto q) { return p < q ? -1 : p > q ? 1 : 0; };
  if (IsVirtualColumn(*f) || IsVirtualLinkField(*f)) {
    switch (storage) {
      case 1:
        return order(GetInt(field, rowA, 1), GetInt(field, rowB, 1));
      case 3:
        return order(GetInt64(field, rowA, 1), GetInt64(field, rowB, 1));
      case 4:
      case 8:
      case 16:
        return order(GetDouble(field, rowA, 1), GetDouble(field, rowB, 1));
      case 0: {
        KwString a, b;
        GetValueText(field, rowA, a, 4096, true);
        GetValueText(field, rowB, b, 4096, true);
        const int r = CompareCells(a.c_str(), b.c_str(), 0);
        return r == -2 ? 0 : r;
      }
      default:
        return 0;
    }
  }
  if (storage == 8) return order(GetDouble(field, rowA), GetDouble(field, rowB));
  if (storage == 30 || storage == 31 || f->GetCellSize() <= 0) return 0;
  const int r = CompareCells(f->GetCell(rowA), f->GetCell(rowB), f->GetValueKind());
  return r == -2 ? 0 : r;
}

int VltDb::SortRecords(const int32_t* keyFields, const int32_t* descending, int32_t keyCount) {
  if (IsLockedByLink()) return 0;
  const int32_t n = RecordCount;
  std::vector<int32_t> order(size_t(std::max(n, 0)));
  std::iota(order.begin(), order.end(), 1);
  {
    SortKeys& k = TheSortKeys();
    std::lock_guard<std::mutex> guard(k.lock);
    k.db = this;
    k.count = std::min(keyCount & 0xFFFFFF, 20);
    for (int32_t i = 0; i < k.count; ++i) {
      k.fields[i] = keyFields ? keyFields[i] : -1;
      k.descending[i] = descending ? descending[i] : 0;
    }
    std::sort(order.begin(), order.end(), CompareSortKeys);
    k.db = nullptr;
  }
  if (n > 0) {
    if (!OwnerLayer) {
      PermuteRecords(1, n, order.data());
    } else if (ItemKind >= 1 && ItemKind <= 4) {
      if (!OwnerLayer->ReorderItemRange(ItemKind, 1, n, order.data())) return 0;
      OwnerLayer->ClearProjectUndo();
      ClearUndo();
    }
  }
  FixupFields(0xffff);
  return 1;
}
