// The binary body of a display mode: the info block, a 272-byte header with sixteen
// 16-byte section entries (title, mode block, layer-entry table with the entries, draw
// order), and the per-layer and per-field records. Offsets count from the body's first
// byte (inside a record: from the record's first byte), so a body can sit anywhere in a
// larger file. Bodies of the older forms go to the older readers.
//
// Every count read from a body is bounded by what is left of its section and of the file
// before anything is made for it.
#include <algorithm>
#include <cstring>

#include "foundation/KwCodePage.h"
#include "foundation/KwWinApi.h"
#include "model/base/VltFileError.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltSection.h"
#include "model/render/VltDispMode.h"

namespace {

constexpr int32_t kHeaderSize = 272;
constexpr int kEntries = 16;
constexpr int kEntryTitle = 0, kEntryBlock = 1, kEntryLayers = 2, kEntryOrder = 3;
constexpr int kRecEntriesAt = 64, kRecFieldListsAt = 320, kFieldEntryAt = 16;
constexpr int kRecTitle = 0, kRecBkImage = 5, kRecDisps = 6, kRecMeshName = 7;
constexpr int32_t kOldLayerRecordV5 = 2796, kOldLayerRecordV4 = 2532, kOldFieldRecord = 272, kOldDisplayBlock = 152;
constexpr int32_t kV5HeadSize = 144, kV4HeadSize = 528;

bool Seek(CFile& file, int64_t position) {
  return position >= 0 && position <= static_cast<int64_t>(file.GetLength()) &&
         file.Seek(position, CFile::begin) == position;
}
int64_t Pos(const CFile& file) { return static_cast<int64_t>(file.GetPosition()); }
int64_t Length(const CFile& file) { return static_cast<int64_t>(file.GetLength()); }
int Fail(int32_t* error, int32_t code, KwStringView detail = {}) { return VltFail(error, code, detail); }

// How many items of `itemSize` bytes can really lie at `at`: at most `count`, no more
// than the section's `sectionBytes` (when known) and the bytes left in the file hold.
int32_t Bounded(const CFile& file, int64_t at, int64_t count, int64_t itemSize, int64_t sectionBytes) {
  if (count <= 0 || at < 0) return 0;
  int64_t room = Length(file) - at;
  if (sectionBytes >= 0) room = std::min(room, sectionBytes);
  if (room <= 0) return 0;
  return static_cast<int32_t>(std::min<int64_t>(count, room / itemSize));
}

std::array<_FILEPTR_S, kEntries> ParseEntries(const uint8_t* bytes) {
  std::array<_FILEPTR_S, kEntries> out{};
  KwBinaryReader r{std::span<const uint8_t>(bytes, kEntries * _FILEPTR_S::kSize)};
  for (auto& e : out) e.Read(r);
  return out;
}

void WriteEntries(KwBinaryWriter& w, const _FILEPTR_S* entries, int n) {
  for (int i = 0; i < n; ++i) entries[i].Write(w);
}

// The text of a zero-terminated multibyte field of at most `size` bytes.
KwString MultiByteField(const uint8_t* bytes, size_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), strnlen(reinterpret_cast<const char*>(bytes), size));
  KwString out;
  KwMultiByteToString(out, text.c_str());
  return out;
}

int32_t I32At(const uint8_t* b) {
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
uint16_t U16At(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

ScaleDispControl ScaleAt(const uint8_t* b) {
  ScaleDispControl s;
  KwBinaryReader r{std::span<const uint8_t>(b, ScaleDispControl::kSize)};
  s.Read(r);
  return s;
}

// What one old layer record gives; the V4 reader fills only the strings, image bytes and
// field counts.
struct OldLayer {
  int32_t id = 0;
  std::array<KwString, 5> strings;  // title, node, arc, polygon, point
  std::array<LayerDisp, 8> disps;
  bool hasDisps = false;
  uint8_t imageDisp = 0, imageLevel = 0, status = 0, polFill = 0, noTextAlign = 0, textInScreen = 0;
  std::array<int32_t, 4> fieldCounts{};
  ScaleDispControl scale;
};

LayerDispField ConvertOldField(const uint8_t* b) {
  LayerDispField f;
  f.Name = MultiByteField(b, 256);
  f.DispKeyF = b[256];
  f.DispKeyB = b[257];
  f.RenderKey = b[258];
  f.Type = U16At(b + 260);
  f.Order = U16At(b + 262);
  return f;
}

// Reads the old field records of the four kinds that follow an old layer record; false
// when the file ends inside them.
bool ReadOldFields(CFile& file, const OldLayer& old, std::array<std::vector<LayerDispField>, 4>& fields) {
  for (int k = 0; k < 4; ++k) {
    const int32_t wanted = old.fieldCounts[size_t(k)];
    const int32_t count = Bounded(file, Pos(file), wanted, kOldFieldRecord, -1);
    for (int32_t i = 0; i < count; ++i) {
      uint8_t rec[kOldFieldRecord];
      if (!VltReadExact(file, rec, sizeof rec)) return false;
      fields[size_t(k)].push_back(ConvertOldField(rec));
    }
    if (count < wanted) return false;
  }
  return true;
}

LayerDispMode ConvertOld(const OldLayer& old, std::array<std::vector<LayerDispField>, 4>& fields) {
  LayerDispMode e;
  e.LayerId = old.id;
  e.LayerTitle = old.strings[0];
  for (int s = 0; s < 4; ++s) e.RenderNames[size_t(s)] = old.strings[size_t(s + 1)];
  if (old.hasDisps)
    for (int i = 0; i < 8; ++i) e.Disps[size_t(i)] = old.disps[size_t(i)];
  else
    for (int i = 0; i < 8; ++i) {
      static const uint8_t kZero[kOldDisplayBlock] = {};
      e.Disps[size_t(i)] = ConvertOldLayerDisp(kZero);
    }
  for (int s = 0; s < 4; ++s) e.Fields[size_t(s)] = std::move(fields[size_t(s)]);
  e.BkImage.Disp = old.imageDisp;
  e.BkImage.Level = old.imageLevel;
  e.LayerStatus = old.status;
  e.PolFillLevel = old.polFill;
  e.NoTextAlign = old.noTextAlign;
  e.TextInScreen = old.textInScreen;
  e.Scale = old.scale;
  return e;
}

}  // namespace

// ---- fields ---------------------------------------------------------------------------------

void LayerDispField::Write(CFile& file) const {
  const int64_t start = Pos(file);
  _FILEPTR_S name{};
  auto record = [&] {
    KwBinaryWriter w;
    w.WriteI32(kRecordSize);
    w.WriteI32(Type);
    w.WriteI32(Order);
    w.WriteU8(DispKeyF);
    w.WriteU8(DispKeyB);
    w.WriteU8(RenderKey);
    w.WriteU8(RenderSubKey);
    name.Write(w);
    w.WriteZeros(16);
    VltWriteBuffer(file, w);
  };
  record();
  WriteSectionStringV6(file, name, Name, start, 0);
  const int64_t end = Pos(file);
  Seek(file, start);
  record();
  Seek(file, end);
}

int LayerDispField::Read(CFile& file, int64_t) {
  const int64_t start = Pos(file);
  uint8_t rec[kRecordSize];
  if (!VltReadExact(file, rec, sizeof rec) || I32At(rec) != kRecordSize) return 0;
  Type = I32At(rec + 4);
  Order = I32At(rec + 8);
  DispKeyF = rec[12];
  DispKeyB = rec[13];
  RenderKey = rec[14];
  RenderSubKey = rec[15];
  _FILEPTR_S name{};
  KwBinaryReader r{std::span<const uint8_t>(rec + kFieldEntryAt, _FILEPTR_S::kSize)};
  name.Read(r);
  Name.clear();
  if (name.IsPresent()) {
    ReadSectionStringV6(file, name, Name, start, 0);
  }
  return 1;
}

// ---- per-layer entries ----------------------------------------------------------------------

void LayerDispMode::Write(CFile& file) const {
  const int64_t start = Pos(file);
  std::array<_FILEPTR_S, 16> entries{};
  std::array<_FILEPTR_S, 6> lists{};
  auto record = [&] {
    KwBinaryWriter w;
    w.WriteI32(kRecordSize);
    w.WriteI32(kVersion);
    w.WriteI32(LayerId);
    w.WriteI32(0);
    w.WriteI32(LayerStatus);
    w.WriteZeros(12);
    w.WriteI32(PolFillLevel);
    w.WriteZeros(8);
    w.WriteU8(static_cast<uint8_t>(NoAttrInq));
    w.WriteZeros(5);
    w.WriteU8(static_cast<uint8_t>(NoTextAlign));
    w.WriteU8(static_cast<uint8_t>(TextInScreen));
    Scale.Write(w);
    WriteEntries(w, entries.data(), 16);
    WriteEntries(w, lists.data(), 6);
    w.WriteZeros(256);
    VltWriteBuffer(file, w);
  };
  record();
  WriteSectionStringV6(file, entries[kRecTitle], LayerTitle, start, 0);
  for (int s = 0; s < 4; ++s) WriteSectionStringV6(file, entries[size_t(1 + s)], RenderNames[size_t(s)], start, 0);
  WriteSectionStringV6(file, entries[kRecMeshName], RenderNames[4], start, 0);
  WriteSectionObjectV6(file, entries[kRecBkImage], const_cast<LayerBkImage*>(&BkImage), start, 0);
  const int64_t disps = Pos(file);
  for (const LayerDisp& d : Disps) d.Write(file);
  entries[kRecDisps] = {static_cast<int32_t>(Pos(file) - disps), kDispKindCount, disps - start};
  for (int k = 0; k < kDispKindCount; ++k) {
    if (Fields[size_t(k)].empty()) continue;
    const int64_t at = Pos(file);
    for (const LayerDispField& f : Fields[size_t(k)]) f.Write(file);
    lists[size_t(k)] = {static_cast<int32_t>(Pos(file) - at), static_cast<int32_t>(Fields[size_t(k)].size()),
                        at - start};
  }
  const int64_t end = Pos(file);
  Seek(file, start);
  record();
  Seek(file, end);
}

namespace {

// The common part of the 672- and 640-byte records. `kinds`: item kinds the record holds.
int ReadLayerRecord(LayerDispMode& e, CFile& file, int64_t start, const uint8_t* rec, int64_t size, bool old) {
  e.LayerId = I32At(rec + 8);
  e.LayerStatus = I32At(rec + 16);
  e.PolFillLevel = I32At(rec + 32);
  e.NoAttrInq = rec[44];
  e.NoTextAlign = rec[50];
  e.TextInScreen = rec[51];
  e.Scale = ScaleAt(rec + 52);
  const auto entries = ParseEntries(rec + kRecEntriesAt);
  std::array<_FILEPTR_S, 6> lists{};
  KwBinaryReader r{std::span<const uint8_t>(rec + kRecFieldListsAt, 6 * _FILEPTR_S::kSize)};
  for (auto& l : lists) l.Read(r);

  ReadSectionStringV6(file, entries[kRecTitle], e.LayerTitle, start, 0);
  for (int s = 0; s < 4; ++s) ReadSectionStringV6(file, entries[size_t(1 + s)], e.RenderNames[size_t(s)], start, 0);
  if (!old) ReadSectionStringV6(file, entries[kRecMeshName], e.RenderNames[4], start, 0);
  if (entries[kRecBkImage].IsPresent()) ReadSectionObjectV6(file, entries[kRecBkImage], &e.BkImage, start, 0);

  const int kinds = old ? 4 : kDispKindCount;
  const int32_t dispKinds = std::min(entries[kRecDisps].count, kinds);
  if (dispKinds > 0 && Seek(file, start + entries[kRecDisps].offset)) {
    for (int i = 0; i < dispKinds; ++i) {
      e.Disps[size_t(2 * i)].Read(file);
      e.Disps[size_t(2 * i + 1)].Read(file);
    }
  }
  const int listKinds = old ? 4 : std::max(0, dispKinds);
  // The record's own section bounds its field lists when its size is known.
  const int64_t recordEnd = size > 0 ? start + size : Length(file);
  for (int j = 0; j < listKinds; ++j) {
    auto& fields = e.Fields[size_t(j)];
    fields.clear();
    const _FILEPTR_S& list = lists[size_t(j)];
    if (list.count <= 0 || list.offset < 0) continue;
    const int64_t at = start + list.offset;
    if (!Seek(file, at)) continue;
    const int64_t sectionBytes = std::min<int64_t>(list.size > 0 ? list.size : 0, recordEnd - at);
    const int32_t count = Bounded(file, at, list.count, LayerDispField::kRecordSize, sectionBytes);
    fields.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
      LayerDispField f;
      if (f.Read(file, 0)) fields.push_back(std::move(f));
    }
  }
  return 1;
}

}  // namespace

int LayerDispMode::Read(CFile& file, int64_t size) {
  const int64_t start = Pos(file);
  uint8_t rec[kRecordSize];
  if (!VltReadExact(file, rec, sizeof rec)) {
    // A 640-byte record at the end of the body is shorter than the current one.
    Seek(file, start);
    return ReadOld(file, size);
  }
  if (I32At(rec) != kRecordSize) {
    Seek(file, start);
    return ReadOld(file, size);
  }
  return ReadLayerRecord(*this, file, start, rec, size, false);
}

int LayerDispMode::ReadOld(CFile& file, int64_t size) {
  const int64_t start = Pos(file);
  uint8_t rec[kOldRecordSize];
  if (!VltReadExact(file, rec, sizeof rec) || I32At(rec) != kOldRecordSize) return 0;
  return ReadLayerRecord(*this, file, start, rec, size, true);
}

// ---- the body -------------------------------------------------------------------------------

bool VltDispMode::WriteBody(CFile& file, int32_t* error, KwProgress*) {
  if (!WriteBinary(file, kWriteAll)) return VltFail(error, kVltErrWriteFailed) != 0;
  if (error) *error = 0;
  return true;
}

bool VltDispMode::ReadBody(CFile& file, int32_t* error, KwProgress*) {
  VltNotifyLevelScope quiet(0);
  return ReadBinary(file, error, kWriteAll) != 0;
}

int VltDispMode::WriteBinary(CFile& file, int32_t flags) {
  try {
    const int64_t base = Pos(file);
    VltInfoBlock block(VltInfoBlock::kKindDispMode);
    if (!block.Write(&file)) throw CFileException();
    const int64_t headerAt = Pos(file);
    std::array<_FILEPTR_S, kEntries> dir{};
    auto header = [&] {
      KwBinaryWriter w;
      w.WriteI32(kHeaderSize);
      w.WriteZeros(12);
      WriteEntries(w, dir.data(), kEntries);
      VltWriteBuffer(file, w);
    };
    header();
    WriteSectionStringV6(file, dir[kEntryTitle], GetName(), base, 0);
    dir[kEntryBlock] = {int32_t(DispModeBlock::kSize), int32_t(DispModeBlock::kSize), Pos(file) - base};
    file.Write(m_block.Bytes.data(), uint32_t(DispModeBlock::kSize));
    if ((flags & kWriteLayers) && !m_entries.empty()) {
      const int64_t table = Pos(file);
      const auto n = static_cast<int32_t>(m_entries.size());
      std::vector<_FILEPTR_S> items(m_entries.size());
      std::vector<uint8_t> zeros(items.size() * _FILEPTR_S::kSize, 0);
      file.Write(zeros.data(), uint32_t(zeros.size()));
      for (size_t i = 0; i < m_entries.size(); ++i) {
        const int64_t at = Pos(file);
        m_entries[i].Write(file);
        items[i] = {static_cast<int32_t>(Pos(file) - at), 1, at - base};
      }
      const int64_t end = Pos(file);
      Seek(file, table);
      KwBinaryWriter w;
      WriteEntries(w, items.data(), n);
      VltWriteBuffer(file, w);
      Seek(file, end);
      dir[kEntryLayers] = {static_cast<int32_t>(end - table), n, table - base};
    }
    if ((flags & kWriteDrawOrder) && !m_drawOrder.empty()) {
      const auto n = static_cast<int32_t>(m_drawOrder.size());
      dir[kEntryOrder] = {4 * n, n, Pos(file) - base};
      KwBinaryWriter w;
      for (const auto& d : m_drawOrder) {
        w.WriteU8(d.skip);
        w.WriteU8(d.reserved);
        w.WriteU16(d.code);
      }
      VltWriteBuffer(file, w);
    }
    const int64_t end = Pos(file);
    Seek(file, headerAt);
    header();
    Seek(file, end);
  } catch (const CFileException&) {
    return 0;
  }
  SetModified(0);
  return 1;
}

int VltDispMode::ReadBinary(CFile& file, int32_t* error, int32_t flags) {
  const int64_t base = Pos(file);
  VltInfoBlock block;
  int32_t code = 0;
  if (!block.Read(&file, &code) || block.GetKind() != VltInfoBlock::kKindDispMode ||
      block.GetFormat() < VltInfoBlock::kMinCurrentFormat) {
    // Not this form: the older reader decides, and its failure is answered as this one.
    Seek(file, base);
    if (!ReadBinaryV6(file, nullptr, flags)) return Fail(error, kErrShort);
    if (error) *error = 0;
    return 1;
  }
  return ReadSections(file, base, error, flags);
}

int VltDispMode::ReadBinaryV6(CFile& file, int32_t* error, int32_t flags) {
  const int64_t base = Pos(file);
  VltInfoBlockV6 block;
  int32_t code = 0;
  if (!block.Read(&file, &code) || block.GetKind() != VltInfoBlock::kKindDispMode ||
      block.GetFormat() < VltInfoBlock::kMinOlderFormat) {
    Seek(file, base);
    if (!ReadLegacyBinary(file, nullptr)) return Fail(error, kErrShort);
    if (error) *error = 0;
    return 1;
  }
  return ReadSections(file, base, error, flags);
}

int VltDispMode::ReadSections(CFile& file, int64_t base, int32_t* error, int32_t flags) {
  uint8_t head[kHeaderSize];
  if (!VltReadExact(file, head, sizeof head)) return Fail(error, kErrShort, u"display mode: the header is cut short");
  if (I32At(head) != kHeaderSize) return Fail(error, kErrHeader, u"display mode: the header has the wrong size");
  const auto dir = ParseEntries(head + 16);

  KwString title;
  ReadSectionStringV6(file, dir[kEntryTitle], title, base, 0);
  VltBase::SetName(title.c_str());
  if (dir[kEntryBlock].size == int32_t(DispModeBlock::kSize) && Seek(file, base + dir[kEntryBlock].offset)) {
    std::array<uint8_t, DispModeBlock::kSize> bytes;
    if (VltReadExact(file, bytes.data(), bytes.size())) m_block.Bytes = bytes;
  }

  m_entries.clear();
  const _FILEPTR_S& layers = dir[kEntryLayers];
  if ((flags & kWriteLayers) && layers.count > 0 && Seek(file, base + layers.offset)) {
    const int64_t table = base + layers.offset;
    const int32_t count = Bounded(file, table, layers.count, _FILEPTR_S::kSize, layers.size > 0 ? layers.size : 0);
    std::vector<uint8_t> bytes(size_t(count) * _FILEPTR_S::kSize);
    if (count > 0 && VltReadExact(file, bytes.data(), bytes.size())) {
      KwBinaryReader r(bytes);
      for (int32_t i = 0; i < count; ++i) {
        _FILEPTR_S item{};
        item.Read(r);
        if (item.count <= 0 || item.size <= 0 || !Seek(file, base + item.offset)) continue;
        LayerDispMode entry;
        if (entry.Read(file, item.size)) m_entries.push_back(std::move(entry));
      }
    }
  }

  m_drawOrder.clear();
  const _FILEPTR_S& order = dir[kEntryOrder];
  if ((flags & kWriteDrawOrder) && order.count > 0 && Seek(file, base + order.offset)) {
    const int32_t count = Bounded(file, base + order.offset, order.count, 4, order.size > 0 ? order.size : 0);
    std::vector<uint8_t> bytes(size_t(count) * 4);
    if (count > 0 && VltReadExact(file, bytes.data(), bytes.size())) {
      m_drawOrder.resize(size_t(count));
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t* b = bytes.data() + 4 * i;
        m_drawOrder[size_t(i)] = {b[0], b[1], U16At(b + 2)};
      }
    }
  }
  SetModified(0);
  if (error) *error = 0;
  return 1;
}

int VltDispMode::ReadLegacyBinary(CFile& file, int32_t* error) {
  const int64_t start = Pos(file);
  if (ReadBinaryV5(file, error)) return 1;
  Seek(file, start);
  return ReadBinaryV4(file, error);
}

int VltDispMode::ReadBinaryV5(CFile& file, int32_t* error) {
  const int64_t base = Pos(file);
  VltFileHeader header;
  if (!header.ReadFrom(file)) return Fail(error, kErrShort, u"display mode (version 5): the file header is cut short");
  int32_t checkError = 0;
  if (!header.Check(&checkError, nullptr) || header.GetKind() != VltFileHeader::kLegacyDispMode ||
      header.GetVersion() < 5)
    return Fail(error, kErrOtherKind, u"display mode (version 5): not a display-mode file");
  uint8_t head[kV5HeadSize];
  if (!VltReadExact(file, head, sizeof head))
    return Fail(error, kErrShort, u"display mode (version 5): the header is cut short");
  if (I32At(head) != kV5HeadSize)
    return Fail(error, kErrHeader, u"display mode (version 5): the header has the wrong size");
  auto first = [&](int pair) { return I32At(head + 16 + 8 * pair); };
  auto second = [&](int pair) { return I32At(head + 16 + 8 * pair + 4); };

  const int32_t titleLength = first(0);
  if (titleLength > 0 && Seek(file, base + second(0))) {
    const int32_t length = Bounded(file, base + second(0), titleLength, 1, -1);
    std::vector<uint8_t> text(size_t(std::max(length, 256)) + 4, 0);
    file.Read(text.data(), uint32_t(length));
    VltBase::SetName(MultiByteField(text.data(), text.size()).c_str());
  }
  if (first(1) == int32_t(DispModeBlock::kSize) && Seek(file, base + second(1))) {
    uint8_t old[DispModeBlock::kSize];
    if (VltReadExact(file, old, sizeof old)) {
      m_block.Bytes.fill(0);
      m_block.SetInt(0, I32At(old) == int32_t(DispModeBlock::kSize) ? int32_t(DispModeBlock::kSize) : 0);
      m_block.SetInt(4, 6);
      std::copy(old + 16, old + 26, m_block.Bytes.begin() + 16);
      std::copy(old + 28, old + 35, m_block.Bytes.begin() + 28);
      std::copy(old + 48, old + 96, m_block.Bytes.begin() + 48);
      std::copy(old + 96, old + 264, m_block.Bytes.begin() + 96);
    }
  }
  const int32_t records = first(2);
  if (records > 0) {
    m_entries.clear();
    if (Seek(file, base + second(2))) {
      const int32_t count = Bounded(file, Pos(file), records, kOldLayerRecordV5, -1);
      for (int32_t i = 0; i < count; ++i) {
        uint8_t rec[kOldLayerRecordV5];
        if (!VltReadExact(file, rec, sizeof rec)) break;
        OldLayer old;
        old.id = I32At(rec);
        for (int s = 0; s < 5; ++s) old.strings[size_t(s)] = MultiByteField(rec + 8 + 256 * s, 256);
        for (int k = 0; k < 4; ++k) {
          old.disps[size_t(2 * k)] = ConvertOldLayerDisp(rec + 1288 + 304 * k);
          old.disps[size_t(2 * k + 1)] = ConvertOldLayerDisp(rec + 1288 + 304 * k + kOldDisplayBlock);
        }
        old.hasDisps = true;
        old.imageDisp = rec[2504];
        old.imageLevel = rec[2505];
        old.status = rec[2506];
        for (int k = 0; k < 4; ++k) old.fieldCounts[size_t(k)] = I32At(rec + 2508 + 4 * k);
        old.polFill = rec[2540];
        old.noTextAlign = rec[2541];
        old.textInScreen = rec[2542];
        old.scale = ScaleAt(rec + 2544);
        std::array<std::vector<LayerDispField>, 4> fields;
        const bool whole = ReadOldFields(file, old, fields);
        m_entries.push_back(ConvertOld(old, fields));
        if (!whole) break;
      }
    }
  }
  m_drawOrder.clear();
  SetModified(0);
  SetFormatVersion(500);
  if (error) *error = 0;
  return 1;
}

int VltDispMode::ReadBinaryV4(CFile& file, int32_t*) {
  uint8_t head[kV4HeadSize];
  if (!VltReadExact(file, head, sizeof head) || I32At(head) != kV4HeadSize) return 0;
  m_entries.clear();
  SetName(MultiByteField(head + 8, 256).c_str());
  std::copy(head + 432, head + 440, m_block.Bytes.begin() + 16);
  m_block[24] = head[496];
  m_block[25] = head[497];
  m_block[28] = head[500];
  m_block[29] = head[501];
  m_block[30] = head[502];
  std::copy(head + 448, head + 472, m_block.Bytes.begin() + DispModeBlockAt::GridSpace);
  std::copy(head + 472, head + 496, m_block.Bytes.begin() + DispModeBlockAt::GridSpaceUsed);
  std::copy(head + 264, head + 348, m_block.Bytes.begin() + DispModeBlockAt::Foreground);
  std::copy(head + 348, head + 432, m_block.Bytes.begin() + DispModeBlockAt::Background);
  const int32_t records = Bounded(file, Pos(file), I32At(head + 440), kOldLayerRecordV4, -1);
  for (int32_t i = 0; i < records; ++i) {
    uint8_t rec[kOldLayerRecordV4];
    if (!VltReadExact(file, rec, sizeof rec)) break;
    OldLayer old;
    for (int s = 0; s < 5; ++s) old.strings[size_t(s)] = MultiByteField(rec + 256 * s, 256);
    old.imageDisp = rec[2496];
    old.imageLevel = rec[2497];
    for (int k = 0; k < 4; ++k) old.fieldCounts[size_t(k)] = I32At(rec + 2500 + 4 * k);
    std::array<std::vector<LayerDispField>, 4> fields;
    const bool whole = ReadOldFields(file, old, fields);
    m_entries.push_back(ConvertOld(old, fields));
    if (!whole) break;
  }
  m_drawOrder.clear();
  SetFormatVersion(400);
  return 1;
}
