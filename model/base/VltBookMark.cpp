#include "model/base/VltBookMark.h"

#include <algorithm>
#include <array>

#include "model/base/VltKeptObject.h"

namespace {

// Ids of bookmarks and lists come from one process-wide counter; they are never stored.
std::atomic<int32_t> g_lastId{0};
int32_t NextId() { return ++g_lastId; }

constexpr int32_t kValueCount = 16;  // the value section: 16 doubles, the first in use
// Nesting of lists a reader follows; deeper (or looping) entries are not followed.
constexpr int kMaxListDepth = 64;
constexpr int kMaxListsRead = 100000;

void WriteRotRect(KwBinaryWriter& w, const _ROTRECT& r) {
  w.WriteF64(r.cx);
  w.WriteF64(r.cy);
  w.WriteF64(r.width);
  w.WriteF64(r.height);
  w.WriteF64(r.angle);
}

_ROTRECT ReadRotRect(KwBinaryReader& r) {
  _ROTRECT rect;
  rect.cx = r.F64();
  rect.cy = r.F64();
  rect.width = r.F64();
  rect.height = r.F64();
  rect.angle = r.F64();
  return rect;
}

// Writes an owned sub-object's body at the file's position and fills its entry.
void WriteObject(CFile& file, const std::unique_ptr<VltBase>& object, _FILEPTR_S& entry, int64_t start) {
  entry.Clear();
  if (!object) return;
  const int64_t at = static_cast<int64_t>(file.GetPosition());
  if (!object->WriteBody(file, nullptr, nullptr)) return;
  entry.size = static_cast<int32_t>(static_cast<int64_t>(file.GetPosition()) - at);
  entry.count = 1;
  entry.offset = at - start;
}

// A new sub-object of the class read from its entry; null when absent or unreadable.
std::unique_ptr<VltBase> ReadObject(CFile& file, const _FILEPTR_S& entry, int64_t start, KwStringView className) {
  if (entry.count == 0) return nullptr;
  std::unique_ptr<VltBase> object = VltCreateHandoff(className);
  if (auto* kept = dynamic_cast<VltKeptObject*>(object.get())) kept->ExpectBodySize(entry.size);
  if (start + entry.offset < 0 || file.Seek(start + entry.offset, CFile::begin) < 0) return nullptr;
  try {
    if (!object->ReadBody(file, nullptr, nullptr)) return nullptr;
  } catch (const CFileException&) {
    return nullptr;
  }
  return object;
}

}  // namespace

// ---- bookmark ------------------------------------------------------------------------------

VltBookMark::VltBookMark() : Created(VltNowDate()), m_id(NextId()) {}

VltBookMark::~VltBookMark() = default;

bool VltBookMark::Write(CFile& file) const {
  const int64_t start = static_cast<int64_t>(file.GetPosition());
  std::array<uint8_t, kHeadSize + 16 * kExtraEntries> placeholder{};
  file.Write(placeholder.data(), static_cast<uint32_t>(placeholder.size()));

  _FILEPTR_S nameEntry, dispEntry, text2Entry, printEntry, extras[kExtraEntries];
  WriteSectionStringV6(file, nameEntry, Name, start, 0);
  WriteObject(file, DispMode, dispEntry, start);
  WriteSectionStringV6(file, text2Entry, Text2, start, 0);
  WriteObject(file, PrintInfo, printEntry, start);
  WriteSectionStringV6(file, extras[0], Text3, start, 0);
  std::array<double, kValueCount> values{};
  values[0] = Value;
  KwBinaryWriter valueBytes;
  for (double v : values) valueBytes.WriteF64(v);
  WriteSectionV6(file, extras[1], valueBytes.Buffer().data(), 8, kValueCount, start, 0);
  const int64_t end = static_cast<int64_t>(file.GetPosition());

  KwBinaryWriter w;
  w.WriteI32(kHeadSize);
  w.WriteU8(static_cast<uint8_t>(Flag1));
  w.WriteU8(static_cast<uint8_t>(Flag2));
  w.WriteU8(static_cast<uint8_t>(Flag3));
  w.WriteU8(kExtraEntries);
  w.WriteI32(Setting);
  w.WriteI32(0);
  WriteRotRect(w, Rect);
  w.WriteF64(Created);
  nameEntry.Write(w);
  dispEntry.Write(w);
  text2Entry.Write(w);
  printEntry.Write(w);
  for (const _FILEPTR_S& e : extras) e.Write(w);
  file.Seek(start, CFile::begin);
  VltWriteBuffer(file, w);
  file.Seek(end, CFile::begin);
  return true;
}

bool VltBookMark::Read(CFile& file) {
  const int64_t start = static_cast<int64_t>(file.GetPosition());
  uint8_t head[kHeadSize];
  if (!VltReadExact(file, head, sizeof head)) return false;
  KwBinaryReader r(std::span<const uint8_t>(head, sizeof head));
  if (r.I32() != kHeadSize) return false;
  Flag1 = r.U8();
  Flag2 = r.U8();
  Flag3 = r.U8();
  const int extraCount = r.U8();
  Setting = r.I32();
  r.I32();
  Rect = ReadRotRect(r);
  Created = r.F64();
  _FILEPTR_S nameEntry, dispEntry, text2Entry, printEntry;
  nameEntry.Read(r);
  dispEntry.Read(r);
  text2Entry.Read(r);
  printEntry.Read(r);
  std::vector<_FILEPTR_S> extras(static_cast<size_t>(extraCount));
  for (_FILEPTR_S& e : extras) {
    uint8_t bytes[_FILEPTR_S::kSize];
    if (!VltReadExact(file, bytes, sizeof bytes)) return false;
    KwBinaryReader er(std::span<const uint8_t>(bytes, sizeof bytes));
    e.Read(er);
  }
  ReadSectionStringV6(file, nameEntry, Name, start, 0);
  DispMode = ReadObject(file, dispEntry, start, u"VltDispMode");
  ReadSectionStringV6(file, text2Entry, Text2, start, 0);
  PrintInfo = ReadObject(file, printEntry, start, u"VltPrintInfo");
  Text3.clear();
  Value = 0;
  if (extras.empty()) return true;
  ReadSectionStringV6(file, extras[0], Text3, start, 0);
  if (extras.size() >= 2 && extras[1].count == kValueCount) {
    uint8_t values[8 * kValueCount];
    if (ReadSectionV6(file, extras[1], values, 8, kValueCount, start, 0)) {
      KwBinaryReader vr(std::span<const uint8_t>(values, sizeof values));
      Value = vr.F64();
    }
  }
  return true;
}

// ---- list ----------------------------------------------------------------------------------

struct VltBookMarkList::ReadGuard {
  std::vector<int64_t> path;  // section starts of the lists being read
  int listsRead = 0;
};

VltBookMarkList::VltBookMarkList() : m_id(NextId()) {}

VltBookMarkList::~VltBookMarkList() = default;

int32_t VltBookMarkList::GetCount(bool withSubLists) const {
  int32_t count = static_cast<int32_t>(m_marks.size());
  if (withSubLists)
    for (const auto& list : m_lists) count += list->GetCount(true);
  return count;
}

VltBookMark* VltBookMarkList::Add(std::unique_ptr<VltBookMark> mark) {
  if (!mark) return nullptr;
  m_marks.push_back(std::move(mark));
  return m_marks.back().get();
}

VltBookMarkList* VltBookMarkList::AddList(std::unique_ptr<VltBookMarkList> list) {
  if (!list) return nullptr;
  m_lists.push_back(std::move(list));
  return m_lists.back().get();
}

void VltBookMarkList::WriteSection(CFile& file, _FILEPTR& entry, int64_t base) const {
  // A list that holds bookmarks only in its sub-lists is written too: otherwise they
  // would be lost with the next save.
  if (GetCount(true) <= 0) return;
  const int64_t start = static_cast<int64_t>(file.GetPosition());
  const auto b = static_cast<int32_t>(m_marks.size());
  const auto l = static_cast<int32_t>(m_lists.size());
  entry.count = b + l;
  entry.offset = start - base;
  std::vector<uint8_t> placeholder(static_cast<size_t>(kHeadSize + 4 * b + 24 * l), 0);
  file.Write(placeholder.data(), static_cast<uint32_t>(placeholder.size()));

  std::vector<int32_t> offsets;
  for (const auto& mark : m_marks) {
    offsets.push_back(static_cast<int32_t>(static_cast<int64_t>(file.GetPosition()) - start));
    mark->Write(file);
  }
  std::vector<_FILEPTR> listEntries(m_lists.size());
  for (size_t i = 0; i < m_lists.size(); ++i) m_lists[i]->WriteSection(file, listEntries[i], base);
  _FILEPTR_S nameEntry;
  WriteSectionStringV6(file, nameEntry, m_name, base, 0);
  const int64_t end = static_cast<int64_t>(file.GetPosition());
  entry.size = end - base - entry.offset;

  KwBinaryWriter w;
  w.WriteI32(kHeadSize);
  w.WriteI32(b);
  w.WriteI32(l);
  w.WriteZeros(20);
  nameEntry.Write(w);
  w.WriteZeros(48);
  for (int32_t offset : offsets) w.WriteI32(offset);
  for (const _FILEPTR& e : listEntries) e.Write(w);
  file.Seek(start, CFile::begin);
  VltWriteBuffer(file, w);
  file.Seek(end, CFile::begin);
}

bool VltBookMarkList::ReadSection(CFile& file, const _FILEPTR& entry, int64_t base) {
  if (entry.count <= 0) return false;
  ReadGuard guard;
  return ReadAt(file, entry.offset, base, false, guard);
}

bool VltBookMarkList::ReadSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base) {
  if (entry.count <= 0) return false;
  ReadGuard guard;
  return ReadAt(file, entry.offset, base, true, guard);
}

bool VltBookMarkList::ReadAt(CFile& file, int64_t offset, int64_t base, bool older, ReadGuard& guard) {
  const int64_t start = base + offset;
  // A section that contains itself (or nests without end) is not followed.
  if (start < 0 || guard.path.size() >= kMaxListDepth || ++guard.listsRead > kMaxListsRead ||
      std::find(guard.path.begin(), guard.path.end(), start) != guard.path.end())
    return false;
  if (file.Seek(start, CFile::begin) < 0) return false;
  uint8_t head[kHeadSize];
  if (!VltReadExact(file, head, sizeof head)) return false;
  KwBinaryReader r(std::span<const uint8_t>(head, sizeof head));
  if (r.I32() != kHeadSize) return false;
  const int32_t b = r.I32();
  const int32_t l = r.I32();
  r.Skip(20);
  _FILEPTR_S nameEntry;
  nameEntry.Read(r);
  const uint64_t entrySize = older ? _FILEPTR_S::kSize : _FILEPTR::kSize;
  // The tables must be there before they are allocated.
  if (b < 0 || l < 0 || 4 * static_cast<uint64_t>(b) + entrySize * static_cast<uint64_t>(l) > VltBytesLeft(file))
    return false;
  std::vector<uint8_t> tables(4 * static_cast<size_t>(b) + entrySize * static_cast<size_t>(l));
  if (!tables.empty() && !VltReadExact(file, tables.data(), tables.size())) return false;
  KwBinaryReader t(tables);
  std::vector<int32_t> offsets(static_cast<size_t>(b));
  for (int32_t& o : offsets) o = t.I32();
  std::vector<_FILEPTR> listEntries(static_cast<size_t>(l));
  for (_FILEPTR& e : listEntries) {
    if (older) {
      _FILEPTR_S s;
      s.Read(t);
      e = s.ToFilePtr();
    } else {
      e.Read(t);
    }
  }
  for (int32_t o : offsets) {
    if (file.Seek(start + o, CFile::begin) < 0) continue;
    auto mark = std::make_unique<VltBookMark>();
    if (mark->Read(file)) m_marks.push_back(std::move(mark));
  }
  guard.path.push_back(start);
  for (const _FILEPTR& e : listEntries) {
    if (e.count <= 0) continue;
    auto list = std::make_unique<VltBookMarkList>();
    if (list->ReadAt(file, e.offset, base, older, guard)) m_lists.push_back(std::move(list));
  }
  guard.path.pop_back();
  ReadSectionStringV6(file, nameEntry, m_name, base, 0);
  return true;
}
