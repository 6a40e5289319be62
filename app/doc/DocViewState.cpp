#include "app/doc/DocViewState.h"

#include <cstring>

#include "model/base/VltSection.h"
#include "platform/CFile.h"

namespace {

template <class T>
void Put(uint8_t* at, const T& value) {
  std::memcpy(at, &value, sizeof value);
}
template <class T>
T Get(const uint8_t* at) {
  T value{};
  std::memcpy(&value, at, sizeof value);
  return value;
}

void PutPlacement(uint8_t* at, const DocWindowPlacement& p) {
  Put(at, p.length);
  Put(at + 4, p.flags);
  Put(at + 8, p.showCmd);
  Put(at + 12, p.minPosition);
  Put(at + 20, p.maxPosition);
  Put(at + 28, p.normalRect);
}
DocWindowPlacement GetPlacement(const uint8_t* at) {
  DocWindowPlacement p;
  p.length = Get<int32_t>(at);
  p.flags = Get<int32_t>(at + 4);
  p.showCmd = Get<int32_t>(at + 8);
  p.minPosition = Get<POINT>(at + 12);
  p.maxPosition = Get<POINT>(at + 20);
  p.normalRect = Get<RECT>(at + 28);
  return p;
}

void PutEntry(uint8_t* at, const _FILEPTR& e) {
  Put(at, int64_t(e.count));
  Put(at + 8, e.size);
  Put(at + 16, e.offset);
}
_FILEPTR GetEntry(const uint8_t* at) {
  _FILEPTR e;
  const int64_t count = Get<int64_t>(at);
  e.count = count < 0 || count > INT32_MAX ? 0 : int32_t(count);
  e.size = Get<int64_t>(at + 8);
  e.offset = Get<int64_t>(at + 16);
  return e;
}

// Reads a fixed header and checks its size field.
template <size_t N>
bool ReadHeader(CFile& file, std::array<uint8_t, N>& raw) {
  if (file.Read(raw.data(), uint32_t(N)) != N) return false;
  return Get<uint32_t>(raw.data()) == N;
}

// Writes the header and a zeroed offset table, then each child through `writeChild` with
// its table entry filled, then the header and the filled table again; ends after the last
// child. `between` runs after the children, before the rewrite (for the block's sections).
template <class Header, class WriteChild, class Between>
void WriteWithChildren(CFile& file, Header& header, size_t children, WriteChild writeChild, Between between) {
  const int64_t start = int64_t(file.GetPosition());
  std::vector<int64_t> table(children, 0);
  file.Write(header.data(), uint32_t(header.size()));
  if (children) file.Write(table.data(), uint32_t(children * 8));
  for (size_t i = 0; i < children; ++i) {
    table[i] = int64_t(file.GetPosition()) - start;
    writeChild(i);
  }
  between(start);
  const int64_t end = int64_t(file.GetPosition());
  file.Seek(start, CFile::begin);
  file.Write(header.data(), uint32_t(header.size()));
  if (children) file.Write(table.data(), uint32_t(children * 8));
  file.Seek(end, CFile::begin);
}

// Moves to a record at `offset` from `start`; false for an offset outside the file.
bool SeekTo(CFile& file, int64_t start, int64_t offset) {
  const int64_t length = int64_t(file.GetLength());
  if (offset < 0 || start < 0 || offset > length - start) return false;
  file.Seek(start + offset, CFile::begin);
  return true;
}

bool ReadTable(CFile& file, size_t n, std::vector<int64_t>& table) {
  table.assign(n, 0);
  if (n == 0) return true;
  return file.Read(table.data(), uint32_t(n * 8)) == n * 8;
}

}  // namespace

// ---- pane

int32_t ViewPaneState::Write(CFile& file) const {
  std::array<uint8_t, kSize> h = raw;
  Put(h.data(), kSize);
  Put(h.data() + 16, view.cx);
  Put(h.data() + 24, view.cy);
  Put(h.data() + 32, view.width);
  Put(h.data() + 40, view.height);
  Put(h.data() + 48, view.angle);
  Put(h.data() + 56, extent);
  h[92] = scrollBarsHidden;
  Put(h.data() + 128, rotation);
  file.Write(h.data(), kSize);
  return 1;
}

int32_t ViewPaneState::Read(CFile& file) {
  if (!ReadHeader(file, raw)) return 0;
  view = _ROTRECT{Get<double>(&raw[16]), Get<double>(&raw[24]), Get<double>(&raw[32]), Get<double>(&raw[40]),
                  Get<double>(&raw[48])};
  extent = Get<_FRECT>(&raw[56]);
  scrollBarsHidden = raw[92];
  rotation = Get<double>(&raw[128]);
  return 1;
}

// ---- view

int32_t VltViewStateRecord::Write(CFile& file) const {
  if (!valid) return 0;
  const int32_t panesWritten = std::clamp(rows * columns, 1, 4);
  std::array<uint8_t, kSize> h = raw;
  Put(h.data(), kSize);
  Put(h.data() + 80, rows);
  Put(h.data() + 84, columns);
  Put(h.data() + 216, mode);
  WriteWithChildren(file, h, size_t(panesWritten), [&](size_t i) { panes[i].Write(file); }, [](int64_t) {});
  return 1;
}

int32_t VltViewStateRecord::Read(CFile& file) {
  valid = 0;
  const int64_t start = int64_t(file.GetPosition());
  if (!ReadHeader(file, raw)) return 0;
  rows = Get<int32_t>(&raw[80]);
  columns = Get<int32_t>(&raw[84]);
  mode = Get<int32_t>(&raw[216]);
  const int64_t p = int64_t(rows) * columns;
  if (p < 1 || p > 4) return 0;
  std::vector<int64_t> table;
  if (!ReadTable(file, size_t(p), table)) return 0;
  for (size_t i = 0; i < size_t(p); ++i) {
    if (!SeekTo(file, start, table[i]) || !panes[i].Read(file)) return 0;
  }
  valid = 1;
  return 1;
}

// ---- attribute-table windows

int32_t DbViewState::Write(CFile& file) const {
  if (!valid) return 0;
  std::array<uint8_t, kSize> h = raw;
  Put(h.data(), kSize);
  file.Write(h.data(), kSize);
  return 1;
}

int32_t DbViewState::Read(CFile& file) {
  valid = ReadHeader(file, raw) ? 1 : 0;
  return valid;
}

int32_t DbDocState::Write(CFile& file) const {
  std::array<uint8_t, kSize> h = raw;
  Put(h.data(), kSize);
  std::memcpy(h.data() + 16, key.data(), 16);
  Put(h.data() + 32, valueB);
  std::vector<const DbViewState*> kept;
  for (const DbViewState& w : windows)
    if (w.valid) kept.push_back(&w);
  Put(h.data() + 36, int32_t(kept.size()));
  Put(h.data() + 40, valueA);
  WriteWithChildren(file, h, kept.size(), [&](size_t i) { kept[i]->Write(file); }, [](int64_t) {});
  return 1;
}

int32_t DbDocState::Read(CFile& file) {
  valid = 0;
  const int64_t start = int64_t(file.GetPosition());
  if (!ReadHeader(file, raw)) return 0;
  std::memcpy(key.data(), &raw[16], 16);
  valueB = Get<int32_t>(&raw[32]);
  const int32_t count = Get<int32_t>(&raw[36]);
  valueA = Get<int32_t>(&raw[40]);
  if (count < 0 || count > 65536) return 0;
  std::vector<int64_t> table;
  if (!ReadTable(file, size_t(count), table)) return 0;
  windows.assign(size_t(count), DbViewState{});
  for (size_t i = 0; i < size_t(count); ++i) {
    if (SeekTo(file, start, table[i])) windows[i].Read(file);
  }
  std::erase_if(windows, [](const DbViewState& w) { return !w.valid; });
  valid = 1;
  return 1;
}

// ---- block

int32_t DocViewState::Write(CFile& file) const {
  if (!valid) return 0;
  std::array<uint8_t, kSize> h{};
  Put(h.data(), kSize);
  Put(h.data() + 4, version);
  PutPlacement(h.data() + 16, framePlacement);
  Put(h.data() + 60, frameRect);
  Put(h.data() + 76, spareRect);
  h[124] = maximised ? 1 : 0;
  h[125] = minimised ? 1 : 0;
  std::vector<const VltViewStateRecord*> kept;
  for (const VltViewStateRecord& v : views)
    if (v.valid) kept.push_back(&v);
  Put(h.data() + 128, int32_t(kept.size()));
  WriteWithChildren(
      file, h, kept.size(), [&](size_t i) { kept[i]->Write(file); },
      [&](int64_t start) {
        _FILEPTR dbEntry;
        if (!databases.empty()) {
          dbEntry.count = int32_t(databases.size());
          dbEntry.offset = int64_t(file.GetPosition()) - start;
          std::vector<int64_t> table(databases.size(), 0);
          file.Write(table.data(), uint32_t(table.size() * 8));
          for (size_t i = 0; i < databases.size(); ++i) {
            table[i] = int64_t(file.GetPosition()) - start;
            databases[i].Write(file);
          }
          const int64_t end = int64_t(file.GetPosition());
          dbEntry.size = end - start - dbEntry.offset;
          file.Seek(start + dbEntry.offset, CFile::begin);
          file.Write(table.data(), uint32_t(table.size() * 8));
          file.Seek(end, CFile::begin);
        }
        PutEntry(h.data() + 144, dbEntry);
        _FILEPTR pathEntry;
        WriteSectionString(file, pathEntry, projectPath, start, 0);
        PutEntry(h.data() + 168, pathEntry);
      });
  return 1;
}

int32_t DocViewState::Read(CFile& file) {
  *this = DocViewState{};
  const int64_t start = int64_t(file.GetPosition());
  std::array<uint8_t, kSize> h{};
  if (!ReadHeader(file, h)) return 0;
  version = Get<int32_t>(&h[4]);
  framePlacement = GetPlacement(&h[16]);
  frameRect = Get<RECT>(&h[60]);
  spareRect = Get<RECT>(&h[76]);
  maximised = h[124] != 0;
  minimised = h[125] != 0;
  const int32_t viewCount = Get<int32_t>(&h[128]);
  if (viewCount < 0 || viewCount > 4096) return 0;
  std::vector<int64_t> table;
  if (!ReadTable(file, size_t(viewCount), table)) return 0;
  views.assign(size_t(viewCount), VltViewStateRecord{});
  for (size_t i = 0; i < size_t(viewCount); ++i) {
    views[i].valid = 0;  // until it reads
    if (SeekTo(file, start, table[i])) views[i].Read(file);
  }
  std::erase_if(views, [](const VltViewStateRecord& v) { return !v.valid; });
  const _FILEPTR dbEntry = GetEntry(&h[144]);
  if (dbEntry.count > 0 && dbEntry.count <= 65536) {
    if (SeekTo(file, start, dbEntry.offset) && ReadTable(file, size_t(dbEntry.count), table)) {
      for (int64_t at : table) {
        DbDocState db;
        if (SeekTo(file, start, at) && db.Read(file)) databases.push_back(std::move(db));
      }
    }
  }
  const _FILEPTR pathEntry = GetEntry(&h[168]);
  if (pathEntry.count > 0 && SeekTo(file, start, pathEntry.offset))
    ReadSectionString(file, pathEntry, projectPath, start, 0);
  valid = 1;
  return 1;
}
