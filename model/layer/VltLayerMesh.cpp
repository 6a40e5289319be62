// Mesh cells: the regular grid over the layer's frame, the ordered cell array with its
// lookup, appending, sorting and packing. Every record of the mesh-cell table follows its
// cell through sorting and packing.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/KwProgress.h"
#include "model/layer/VltLayer.h"

namespace {

bool HasArea(const _FRECT& e) { return e.maxx - e.minx != 0 && e.maxy - e.miny != 0; }

}  // namespace

void VltLayer::SetMeshGrid(int32_t columns, int32_t rows) {
  m_meshCols = columns;
  m_meshRows = rows;
}

VltMeshCell* VltLayer::GetMeshCell(int32_t index) const {
  if (!m_meshCells.Items || index < 1 || index > m_meshCells.Count || index >= m_meshCells.Capacity) return nullptr;
  return &m_meshCells.Items[index];
}

// A grid without columns or rows has no cells: every grid computation refuses it rather
// than dividing by zero.
int VltLayer::MeshCellOfPoint(const _FPOINT& p, int32_t& column, int32_t& row, const _FRECT& extent) const {
  if (m_meshCols <= 0 || m_meshRows <= 0 || !HasArea(extent)) return 0;
  const double w = extent.maxx - extent.minx;
  const double h = extent.maxy - extent.miny;
  const double c = std::floor((p.x - extent.minx) / w * m_meshCols + 1e-9);
  const double r = std::floor((p.y - extent.miny) / h * m_meshRows + 1e-9);
  // Points far outside the frame saturate instead of overflowing the cell numbers.
  column = static_cast<int32_t>(std::clamp(c, double(INT32_MIN), double(INT32_MAX)));
  row = static_cast<int32_t>(std::clamp(r, double(INT32_MIN), double(INT32_MAX)));
  return 1;
}

int VltLayer::MeshCellFromPoint(const _FPOINT& p, int32_t& column, int32_t& row) const {
  _FRECT extent;
  if (!CoordInfo::GetExtent(extent) || !HasArea(extent)) return 0;
  return MeshCellOfPoint(p, column, row, extent);
}

int VltLayer::MeshCellExtent(const VltMeshCell& cell, _FRECT& out) const {
  _FRECT e;
  if (m_meshCols <= 0 || m_meshRows <= 0 || !CoordInfo::GetExtent(e) || !HasArea(e)) return 0;
  const double w = e.maxx - e.minx;
  const double h = e.maxy - e.miny;
  out.minx = e.minx + cell.Column * w / m_meshCols;
  out.maxx = e.minx + (cell.Column + 1) * w / m_meshCols;
  out.miny = e.miny + cell.Row * h / m_meshRows;
  out.maxy = e.miny + (cell.Row + 1) * h / m_meshRows;
  return 1;
}

int VltLayer::MeshCellCenter(const VltMeshCell& cell, _FPOINT& out, const _FRECT& extent) const {
  if (m_meshCols <= 0 || m_meshRows <= 0) return 0;
  out.x = (cell.Column + 0.5) * (extent.maxx - extent.minx) / m_meshCols + extent.minx;
  out.y = (cell.Row + 0.5) * (extent.maxy - extent.miny) / m_meshRows + extent.miny;
  return 1;
}

int32_t VltLayer::FindMeshCell(int32_t column, int32_t row) const {
  const int32_t count = m_meshCells.Count;
  if (count <= 0 || !m_meshCells.Items || column < 0 || row < 0 || column >= m_meshCols || row >= m_meshRows) return -1;
  const VltMeshCell* cells = m_meshCells.Items;
  int32_t m = std::max(1, count / 2);
  int32_t d = count / 2;
  while (d > 1) {
    d /= 2;
    if (cells[m].Row == row) break;
    m = row < cells[m].Row ? m - d : m + d;
    m = std::clamp(m, 1, count);
  }
  if (row < cells[m].Row || (row == cells[m].Row && cells[m].Column > column)) {
    for (int32_t i = m; i >= 1; --i) {
      if (cells[i].Row == row && cells[i].Column == column) return i;
      if (cells[i].Row < row || (cells[i].Row == row && cells[i].Column < column)) return -1;
    }
  } else {
    for (int32_t i = m; i <= count; ++i) {
      if (cells[i].Row == row && cells[i].Column == column) return i;
      if (cells[i].Row > row || (cells[i].Row == row && cells[i].Column > column)) return -1;
    }
  }
  return -1;
}

int32_t VltLayer::AddMeshCell(const VltMeshCell* cell) {
  if (!ReserveMeshCells(1)) return 0;
  const int32_t index = ++m_meshCells.Count;
  if (VltDb* db = GetDb(kVltKindMeshCell)) db->SetRecordCount(index);
  m_meshCells.Items[index] = cell ? *cell : VltMeshCell();
  SetModified(1);
  return index;
}

void VltLayer::SortMeshCells() {
  const int32_t count = m_meshCells.Count;
  if (count <= 0) return;
  VltMeshCell* cells = m_meshCells.Items;
  VltDb* db = GetDb(kVltKindMeshCell);
  constexpr int32_t kSaveRow = -10;
  if (db) db->CopyRecord(kSaveRow, 0, 0);
  auto less = [cells](int32_t i, int32_t j) {
    return cells[i].Row != cells[j].Row ? cells[i].Row < cells[j].Row : cells[i].Column < cells[j].Column;
  };
  // Every swap moves the two records with the cells, through record 0.
  auto swap = [cells, db](int32_t i, int32_t j) {
    std::swap(cells[i], cells[j]);
    if (db) {
      db->CopyRecord(0, i, 0);
      db->CopyRecord(i, j, 0);
      db->CopyRecord(j, 0, 0);
    }
  };
  // Heap sort over 1..count: in place, driven by compare and swap alone.
  auto siftDown = [&](int32_t start, int32_t end) {
    int32_t root = start;
    while (2 * root <= end) {
      int32_t child = 2 * root;
      if (child + 1 <= end && less(child, child + 1)) ++child;
      if (!less(root, child)) return;
      swap(root, child);
      root = child;
    }
  };
  for (int32_t start = count / 2; start >= 1; --start) siftDown(start, count);
  for (int32_t end = count; end > 1; --end) {
    swap(1, end);
    siftDown(1, end - 1);
  }
  if (db) db->CopyRecord(0, kSaveRow, 0);
}

namespace {

// A copy of a table's fields (no records), the least form of table duplication the
// packing needs.
std::unique_ptr<VltDb> DupFields(const VltDb& db) {
  auto copy = std::make_unique<VltDb>();
  copy->SetName(db.GetName().c_str());
  for (int32_t i = 0; i < db.GetFieldCount(); ++i) copy->AddFieldCopy(db.GetField(i));
  return copy;
}

}  // namespace

int32_t VltLayer::PackMeshCells(KwProgress* progress) {
  const int32_t count = m_meshCells.Count;
  if (count <= 0) return 0;
  const VltMeshCell* cells = m_meshCells.Items;
  const uint32_t mask = progress ? progress->GetStepMask(uint64_t(count), 0) : 0;
  std::vector<uint8_t> keep(size_t(count) + 1, 0);
  int32_t kept = 0;
  for (int32_t i = count; i >= 1; --i) {
    if (progress && (uint32_t(i) & mask) == 1 && progress->SetPos(count - i, count)) return 0;
    const bool repeated = i < count && cells[i + 1].Column == cells[i].Column && cells[i + 1].Row == cells[i].Row;
    if (cells[i].Column < 0 || repeated) continue;
    keep[size_t(i)] = 1;
    ++kept;
  }
  const int32_t dropped = count - kept;
  if (dropped == 0 || (progress && progress->IsCancelled())) return 0;

  auto* fresh = static_cast<VltMeshCell*>(std::calloc(size_t(kept) + 5, sizeof(VltMeshCell)));
  if (!fresh) return 0;
  VltDb* oldDb = GetDb(kVltKindMeshCell);
  std::unique_ptr<VltDb> newDb = oldDb ? DupFields(*oldDb) : nullptr;
  if (newDb) newDb->SetRecordCount(kept);
  int32_t next = 0;
  for (int32_t i = 1; i <= count; ++i) {
    if (!keep[size_t(i)]) continue;
    if (progress && (uint32_t(i) & mask) == 1 && progress->SetPos(i, count)) {
      std::free(fresh);
      return 0;
    }
    fresh[++next] = cells[i];
    if (newDb) newDb->CopyRecordFrom(next, i, *oldDb);
  }
  if (newDb) {
    newDb->SetStatus(oldDb->GetStatus());
    SetDb(kVltKindMeshCell, newDb.release(), 3);
  }
  std::free(m_meshCells.Items);
  m_meshCells.Items = fresh;
  m_meshCells.Count = kept;
  m_meshCells.Capacity = kept + 5;
  return dropped;
}
