#include "app/attrdb/DbDragBlocks.h"

#include <algorithm>

#include "model/db/VltDb.h"

namespace {

void PutI32(std::vector<uint8_t>& out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

int32_t GetI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

std::vector<uint8_t> MakeCellDataBlock(VltDb& db, int32_t field, int32_t record) {
  VltDbField* f = db.GetField(field);
  if (!f || record < 1 || record > db.GetRecordCount()) return {};
  uint32_t length = 0;
  const void* cell = f->GetCell(record, &length);
  const uint32_t size = f->GetCellDataSize(record);
  if (!cell || size == 0 || size > 0x7FFFFFF0u) return {};
  const std::vector<uint8_t> definition = f->ToBytes();
  std::vector<uint8_t> out;
  out.reserve(8 + definition.size() + size);
  PutI32(out, static_cast<int32_t>(definition.size()));
  PutI32(out, static_cast<int32_t>(size));
  out.insert(out.end(), definition.begin(), definition.end());
  // Text cells hold their characters and terminator, heap cells their length, fixed cells
  // one cell: the data size in each case.
  const auto* bytes = static_cast<const uint8_t*>(cell);
  out.insert(out.end(), bytes, bytes + size);
  return out;
}

std::optional<DbCellBlock> ReadCellDataBlock(const uint8_t* data, size_t size) {
  if (!data || size < 8) return std::nullopt;
  const int32_t f = GetI32(data), c = GetI32(data + 4);
  if (f <= 0 || c < 0) return std::nullopt;
  if (uint64_t(f) + uint64_t(c) > size - 8) return std::nullopt;
  DbCellBlock block;
  block.field = std::make_unique<VltDbField>();
  if (!block.field->FromBytes(data + 8, size_t(f))) return std::nullopt;
  block.cell.assign(data + 8 + f, data + 8 + f + c);
  return block;
}

bool CellPayloadFits(const VltDbField& target, const std::vector<uint8_t>& cell) {
  const int32_t storage = target.GetStorageClass();
  if (storage == 30 || storage == 31) return !cell.empty();
  if (storage == 0) {
    for (size_t i = 0; i + 1 < cell.size(); i += 2)
      if (cell[i] == 0 && cell[i + 1] == 0) return true;
    return false;
  }
  const int32_t need = target.GetCellSize();
  return need > 0 && cell.size() >= size_t(need);
}

std::vector<uint8_t> MakeLongBlock(int32_t value) {
  std::vector<uint8_t> out;
  PutI32(out, value);
  return out;
}

std::vector<uint8_t> MakeLongListBlock(const std::vector<int32_t>& values) {
  std::vector<uint8_t> out;
  PutI32(out, static_cast<int32_t>(values.size()));
  for (int32_t v : values) PutI32(out, v);
  return out;
}

std::optional<int32_t> ReadLongBlock(const uint8_t* data, size_t size) {
  if (!data || size < 4) return std::nullopt;
  return GetI32(data);
}

std::optional<std::vector<int32_t>> ReadLongListBlock(const uint8_t* data, size_t size) {
  if (!data || size < 4) return std::nullopt;
  const int32_t count = GetI32(data);
  if (count < 0 || uint64_t(count) > (size - 4) / 4) return std::nullopt;
  std::vector<int32_t> out(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) out[size_t(i)] = GetI32(data + 4 + 4 * size_t(i));
  return out;
}

std::optional<DbLongArray> ReadLongArrayBlock(const uint8_t* data, size_t size, int32_t rowCount, int32_t fieldCount) {
  if (!data || size < 24 || GetI32(data) != kDbLongArrayMagic) return std::nullopt;
  DbLongArray a;
  const int64_t first = GetI32(data + 4), last = GetI32(data + 8);
  const int64_t firstField = GetI32(data + 12), lastField = GetI32(data + 16);
  const int64_t target = GetI32(data + 20);
  a.firstRow = int32_t(std::max<int64_t>(first, 0));
  a.lastRow = int32_t(std::min<int64_t>(last, int64_t(rowCount) - 1));
  // Source field j lands on target + j - firstField: both must be fields of the table.
  const int64_t shift = target - firstField;
  const int64_t lo = std::max<int64_t>({firstField, 0, -shift});
  const int64_t hi = std::min<int64_t>({lastField, int64_t(fieldCount) - 1, int64_t(fieldCount) - 1 - shift});
  if (lo > hi || a.firstRow > a.lastRow) return a;  // nothing to store
  a.firstField = int32_t(lo);
  a.lastField = int32_t(hi);
  a.firstTarget = int32_t(lo + shift);
  return a;
}
