// Stored forms of a wide-area slot and the older forms of the set: the current slot body
// (692-byte header, sections 0 to 5), the slot's XML element, and the readers of the
// version-600, 500 and 400 bodies. Every count, offset and size read is checked against
// the bytes present (and a cap) before anything is allocated; a body that fails leaves
// the slot or set as it was.
#include <algorithm>
#include <cstring>

#include "foundation/KwCodePage.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwPath.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltFileError.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltSection.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/widearea/VltWaLine.h"
#include "online/widearea/VltWvecSlot.h"
#include "platform/KwFormat.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"

namespace {

constexpr int32_t kSlotHeader = 692, kSlotHeaderV600 = 564, kSlotHeaderV500 = 656;
constexpr int32_t kSetHeaderV600 = 544, kSetInfoV500 = 656, kSetHeaderV400 = 1024;
constexpr int32_t kDirAt = 52, kDirEntries = 16;
constexpr int32_t kDispElement = 576, kDispBlock = 144;
constexpr size_t kOldRecord = 1828;

int64_t RecordCap() { return KwGetCountLimit(kVltWaLimitRecordsKey, kVltWaLimitRecordsDefault); }

// A section of `bytes` at base + offset lies wholly inside the file.
bool Fits(const CFile& file, int64_t base, int64_t offset, uint64_t bytes) {
  const uint64_t length = file.GetLength();
  if (base < 0 || offset < 0) return false;
  const uint64_t at = uint64_t(base) + uint64_t(offset);
  return at <= length && bytes <= length - at;
}

bool ReadAt(CFile& file, int64_t base, int64_t offset, void* buffer, size_t bytes) {
  if (!Fits(file, base, offset, bytes)) return false;
  file.Seek(base + offset, CFile::begin);
  return VltReadExact(file, buffer, bytes);
}

// The slot's display blocks as stored: per block 8 bytes without meaning, the display
// bytes, 4 bytes without meaning.
void WriteDispElement(KwBinaryWriter& w, const std::array<LayerDisp, 4>& disp) {
  for (const LayerDisp& d : disp) {
    w.WriteZeros(8);
    const auto bytes = VltDispBytes(d);
    w.WriteBytes(bytes.data(), bytes.size());
    w.WriteZeros(4);
  }
}

void ReadDispElement(const uint8_t* bytes, std::array<LayerDisp, 4>& disp) {
  for (size_t k = 0; k < 4; ++k) disp[k] = VltDispFromBytes(bytes + k * kDispBlock + 8);
}

// A zero-terminated multibyte text of a fixed field.
KwString FieldText(const uint8_t* bytes, size_t size) {
  const size_t n = size_t(std::find(bytes, bytes + size, uint8_t(0)) - bytes);
  return KwSjisToString(std::string_view(reinterpret_cast<const char*>(bytes), n));
}

}  // namespace

// ---- the current slot body -----------------------------------------------------------------

bool VltWvecSlot::WriteBody(CFile& file, int32_t* error, KwProgress*) {
  const int64_t start = int64_t(file.GetPosition());
  std::array<_FILEPTR, kDirEntries> dir{};
  const int32_t n = GetItemCount();
  try {
    KwBinaryWriter blank;
    blank.WriteI32(kSlotHeader);
    blank.WriteZeros(kSlotHeader - 4);
    VltWriteBuffer(file, blank);
    WriteSectionString(file, dir[0], GetName(), start, 0);
    if (n > 0) {
      KwBinaryWriter records;
      for (const _VltLayerInfoSt& info : m_infos) info.WriteShort(records);
      dir[1] = {n, 0, int64_t(records.Size()), int64_t(file.GetPosition()) - start};
      VltWriteBuffer(file, records);
      std::vector<uint32_t> handles;
      for (const _VltLayerInfoSt& info : m_infos) {
        handles.push_back(uint32_t(info.path));
        handles.push_back(uint32_t(info.name));
      }
      const int64_t at = int64_t(file.GetPosition());
      if (!m_pool.WriteTexts(file, handles.data(), int32_t(handles.size()), nullptr))
        throw CFileException(CFileException::genericException, -1, {});
      dir[2] = {2 * n, 0, int64_t(file.GetPosition()) - at, at - start};
      KwBinaryWriter full;
      for (const _VltLayerInfoSt& info : m_infos) info.Write(full);
      dir[5] = {n, 0, int64_t(full.Size()), int64_t(file.GetPosition()) - start};
      VltWriteBuffer(file, full);
    }
    KwBinaryWriter scale;
    m_scale.Write(scale);
    dir[3] = {1, 0, int64_t(scale.Size()), int64_t(file.GetPosition()) - start};
    VltWriteBuffer(file, scale);
    KwBinaryWriter disp;
    WriteDispElement(disp, m_disp);
    dir[4] = {1, 0, int64_t(disp.Size()), int64_t(file.GetPosition()) - start};
    VltWriteBuffer(file, disp);
    const int64_t end = int64_t(file.GetPosition());

    KwBinaryWriter h;
    h.WriteI32(kSlotHeader);
    h.WriteI32(GetStatus());
    h.WriteI32(NoAttrInq);
    h.WriteI32(m_reserved);
    h.WriteI32(1);
    h.WriteI32(m_drawOption);
    h.WriteZeros(8);
    h.WriteU8(uint8_t(NoTextAlign));
    h.WriteU8(uint8_t(TextInScreen));
    h.WriteU8(uint8_t(LayerSlave));
    h.WriteZeros(17);
    for (const _FILEPTR& e : dir) e.Write(h);
    h.WriteZeros(256);
    file.Seek(start, CFile::begin);
    VltWriteBuffer(file, h);
    file.Seek(end, CFile::begin);
  } catch (const CFileException&) {
    return VltFail(error, kVltErrWriteFailed, u"a wide-area slot could not be written");
  }
  ClearModified();
  if (error) *error = kVltErrNone;
  return true;
}

bool VltWvecSlot::ReadBody(CFile& file, int32_t* error, KwProgress*) {
  const int64_t start = int64_t(file.GetPosition());
  uint8_t header[kSlotHeader];
  const bool whole = VltReadExact(file, header, kSlotHeader);
  KwBinaryReader r(std::span<const uint8_t>(header, kSlotHeader));
  if (!whole || r.I32() != kSlotHeader) {
    file.Seek(start, CFile::begin);
    const bool ok = ReadBodyV600(file, start);
    if (error) *error = ok ? kVltErrNone : kVltErrBroken;
    return ok;
  }
  auto fail = [&](const char16_t* why) { return VltFail(error, kVltErrBroken, why); };
  const int32_t status = r.I32(), noAttrInq = r.I32(), reserved = r.I32();
  r.Skip(4);
  const int32_t drawOption = r.I32();
  r.Skip(8);
  const uint8_t noTextAlign = r.U8(), textInScreen = r.U8(), layerSlave = r.U8();
  r.Skip(17);
  std::array<_FILEPTR, kDirEntries> dir;
  for (_FILEPTR& e : dir) e.Read(r);
  for (_FILEPTR& e : dir)
    if (e.reserved != 0) e.Clear();  // a count beyond 32 bits is no count of this form
  for (const _FILEPTR& e : dir)
    if (e.IsPresent() && (e.size < 0 || !Fits(file, start, e.offset, uint64_t(e.size))))
      return fail(u"a section of a wide-area slot lies outside its body");

  KwString title;
  ReadSectionString(file, dir[0], title, start, 0);

  // Records: the full form of section 5, else section 1 as full or short records.
  std::vector<_VltLayerInfoSt> infos;
  const _FILEPTR* texts = nullptr;
  auto readRecords = [&](const _FILEPTR& e, size_t size, bool shortForm) -> bool {
    const uint64_t bytes = uint64_t(e.count) * size;
    if (e.count < 0 || e.count > RecordCap() || uint64_t(e.size) != bytes || !Fits(file, start, e.offset, bytes))
      return false;
    std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
    if (!ReadAt(file, start, e.offset, buffer.data(), buffer.size())) return false;
    KwBinaryReader in{std::span<const uint8_t>(buffer)};
    infos.assign(size_t(e.count), _VltLayerInfoSt{});
    for (_VltLayerInfoSt& info : infos)
      if (!(shortForm ? info.ReadShort(in) : info.Read(in))) return false;
    return true;
  };
  if (dir[5].count >= 1) {
    if (!readRecords(dir[5], _VltLayerInfoSt::kSize, false)) return fail(u"the records of a wide-area slot are damaged");
    texts = &dir[2];
  } else if (dir[1].count > 0) {
    const bool full = readRecords(dir[1], _VltLayerInfoSt::kSize, false);
    if (!full || infos.empty() || infos[0].coord.Type == 0 || infos[0].coord.Type > 4) {
      if (!readRecords(dir[1], _VltLayerInfoSt::kShortSize, true))
        return fail(u"the records of a wide-area slot are damaged");
    }
    texts = &dir[2];
  }
  VltTextHeap pool;
  if (!infos.empty()) {
    const int32_t n = int32_t(infos.size());
    if (!Fits(file, start, texts->offset, uint64_t(std::max<int64_t>(texts->size, 0))))
      return fail(u"the texts of a wide-area slot lie outside its body");
    pool.Reserve(uint64_t(texts->size) + 256);
    file.Seek(start + texts->offset, CFile::begin);
    std::vector<uint32_t> handles(size_t(2 * n), 0);
    if (pool.ReadTexts(file, handles.data(), 2 * n, nullptr) <= 0)
      return fail(u"the texts of a wide-area slot cannot be read");
    for (int32_t i = 0; i < n; ++i) {
      infos[size_t(i)].path = int32_t(handles[size_t(2 * i)]);
      infos[size_t(i)].name = int32_t(handles[size_t(2 * i + 1)]);
    }
  }
  ScaleDispControl scale = m_scale;
  if (dir[3].count > 0) {
    uint8_t bytes[ScaleDispControl::kSize];
    if (dir[3].size == int64_t(sizeof bytes) && ReadAt(file, start, dir[3].offset, bytes, sizeof bytes)) {
      KwBinaryReader s{std::span<const uint8_t>(bytes)};
      scale.Read(s);
    }
  }
  std::array<LayerDisp, 4> disp = m_disp;
  if (dir[4].count > 0) {
    uint8_t bytes[kDispElement];
    if (dir[4].size == kDispElement && ReadAt(file, start, dir[4].offset, bytes, sizeof bytes))
      ReadDispElement(bytes, disp);
  }
  int64_t end = int64_t(file.GetPosition());
  for (const _FILEPTR& e : dir)
    if (e.IsPresent() && e.offset >= 0 && e.size >= 0) end = std::max(end, start + e.offset + e.size);

  // Everything read: the slot takes it.
  SetStatus(status);
  NoAttrInq = noAttrInq;
  m_reserved = reserved;
  SetName(title.c_str());
  Clear();
  m_infos = std::move(infos);
  m_pool = std::move(pool);
  m_scale = scale;
  m_disp = disp;
  NoTextAlign = noTextAlign;
  TextInScreen = textInScreen;
  LayerSlave = layerSlave;
  m_drawOption = drawOption;
  file.Seek(end, CFile::begin);
  ClearModified();
  if (error) *error = kVltErrNone;
  return true;
}

// ---- the version-600 slot ------------------------------------------------------------------

bool VltWvecSlot::ReadBodyV600(CFile& file, int64_t start) {
  uint8_t header[kSlotHeaderV600];
  const bool whole = VltReadExact(file, header, kSlotHeaderV600);
  KwBinaryReader r(std::span<const uint8_t>(header, kSlotHeaderV600));
  if (!whole || r.I32() != kSlotHeaderV600) {
    file.Seek(start, CFile::begin);
    return ReadBodyV500(file, start);
  }
  const int32_t status = r.I32(), noAttrInq = r.I32(), reserved = r.I32(), wide = r.I32();
  r.Skip(12);
  const uint8_t noTextAlign = r.U8(), textInScreen = r.U8(), layerSlave = r.U8();
  r.Skip(kDirAt - 35);
  std::array<_FILEPTR_S, kDirEntries> dir;
  for (_FILEPTR_S& e : dir) e.Read(r);

  KwString title;
  ReadSectionStringV6(file, dir[0].IsPresent() ? dir[0] : _FILEPTR_S{}, title, start, 0);
  std::vector<_VltLayerInfoSt> infos;
  std::vector<uint8_t> raw;
  if (dir[1].count > 0) {
    const uint64_t bytes = uint64_t(dir[1].count) * _VltLayerInfoSt::kSize;
    if (dir[1].count > RecordCap() || uint64_t(dir[1].size) != bytes || !Fits(file, start, dir[1].offset, bytes) ||
        dir[2].size < 0 || !Fits(file, start, dir[2].offset, uint64_t(dir[2].size)))
      return false;
    std::vector<uint8_t> buffer(static_cast<size_t>(bytes));
    if (!ReadAt(file, start, dir[1].offset, buffer.data(), buffer.size())) return false;
    KwBinaryReader in{std::span<const uint8_t>(buffer)};
    infos.assign(size_t(dir[1].count), _VltLayerInfoSt{});
    for (_VltLayerInfoSt& info : infos)
      if (!info.Read(in)) return false;
    raw.resize(size_t(dir[2].size));
    if (!raw.empty() && !ReadAt(file, start, dir[2].offset, raw.data(), raw.size())) return false;
  }
  ScaleDispControl scale = m_scale;
  uint8_t scaleBytes[ScaleDispControl::kSize];
  if (dir[3].count > 0 && dir[3].size == int32_t(sizeof scaleBytes) &&
      ReadAt(file, start, dir[3].offset, scaleBytes, sizeof scaleBytes)) {
    KwBinaryReader s{std::span<const uint8_t>(scaleBytes)};
    scale.Read(s);
  }
  std::array<LayerDisp, 4> disp = m_disp;
  uint8_t dispBytes[kDispElement];
  if (dir[4].count > 0 && dir[4].size == kDispElement && ReadAt(file, start, dir[4].offset, dispBytes, kDispElement))
    ReadDispElement(dispBytes, disp);

  SetStatus(status);
  NoAttrInq = noAttrInq;
  m_reserved = reserved;
  SetName(title.c_str());
  Clear();
  m_infos = std::move(infos);
  bool rebuilt = false;
  if (!m_infos.empty()) {
    if (wide) {
      m_pool.Reserve(raw.size());
      m_pool.SetUsed(raw.size());
      if (!raw.empty() && m_pool.At(0)) std::memcpy(m_pool.At(0), raw.data(), raw.size());
    } else {
      // Multibyte texts: each record's path and name move to a new UTF-16 pool.
      auto text = [&](int32_t offset) -> KwString {
        if (offset <= 0 || size_t(offset) >= raw.size()) return {};
        return FieldText(raw.data() + offset, raw.size() - size_t(offset));
      };
      std::vector<KwString> texts;
      for (const _VltLayerInfoSt& info : m_infos) {
        texts.push_back(text(info.path));
        texts.push_back(text(info.name));
      }
      ReplaceTexts(texts);
      rebuilt = true;
    }
  }
  m_scale = scale;
  m_disp = disp;
  NoTextAlign = noTextAlign;
  TextInScreen = textInScreen;
  LayerSlave = layerSlave;
  SetModified(rebuilt ? 1 : 0);
  SetFormatVersion(600);
  return true;
}

// ---- the version-500 slot ------------------------------------------------------------------

void VltWvecSlot::ConvertOldRecord(const uint8_t* old, _VltLayerInfoSt& out) {
  out = _VltLayerInfoSt{};
  KwBinaryReader r(std::span<const uint8_t>(old, kOldRecord));
  out.status = r.I32();
  out.nodes = r.I32();
  out.arcs = r.I32();
  out.polygons = r.I32();
  out.points = r.I32();
  out.name = AddString(FieldText(old + 20, 256).c_str());
  out.path = AddString(FieldText(old + 276, 512).c_str());
  KwBinaryReader s(std::span<const uint8_t>(old + 788, ScaleDispControl::kSize));
  out.scale.Read(s);
  for (size_t k = 0; k < 4; ++k) std::copy_n(old + 800 + k * 152, _VltLayerInfoSt::kDispSize, out.disp[k].begin());
  const double z[2] = {0.0, 1.0};
  CoordInfoData::FromLegacy(out.coord, std::span<const uint8_t, CoordInfoData::kLegacySize>(old + 1408, 420), z);
}

bool VltWvecSlot::ReadBodyV500(CFile& file, int64_t start) {
  uint8_t header[kSlotHeaderV500];
  if (!VltReadExact(file, header, kSlotHeaderV500)) return false;
  KwBinaryReader r(std::span<const uint8_t>(header, kSlotHeaderV500));
  if (r.I32() != kSlotHeaderV500) return false;
  const int32_t status = r.I32(), noAttrInq = r.I32();
  r.Skip(4);
  int32_t count[kDirEntries], offset[kDirEntries];
  for (int i = 0; i < kDirEntries; ++i) {
    count[i] = r.I32();
    offset[i] = r.I32();
  }
  KwString title;
  if (count[0] > 0) {
    if (!Fits(file, start, offset[0], uint64_t(count[0]))) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(count[0]));
    if (!ReadAt(file, start, offset[0], bytes.data(), bytes.size())) return false;
    title = FieldText(bytes.data(), bytes.size());
  }
  std::vector<uint8_t> records;
  if (count[1] > 0) {
    const uint64_t bytes = uint64_t(count[1]) * kOldRecord;
    if (count[1] > RecordCap() || !Fits(file, start, offset[1], bytes)) return false;
    records.resize(size_t(bytes));
    if (!ReadAt(file, start, offset[1], records.data(), records.size())) return false;
  }
  ScaleDispControl scale = m_scale;
  if (count[2] > 0) {
    uint8_t bytes[4 + ScaleDispControl::kSize];
    if (!ReadAt(file, start, offset[2], bytes, sizeof bytes)) return false;
    KwBinaryReader s(std::span<const uint8_t>(bytes + 4, ScaleDispControl::kSize));
    scale.Read(s);
  }
  int32_t reserved = m_reserved;
  std::array<LayerDisp, 4> disp = m_disp;
  if (count[3] > 0) {
    uint8_t bytes[4 + 4 * 152];
    if (!ReadAt(file, start, offset[3], bytes, sizeof bytes)) return false;
    reserved = int32_t(KwBinaryReader(std::span<const uint8_t>(bytes, 4)).I32());
    for (size_t k = 0; k < 4; ++k) disp[k] = ConvertOldLayerDisp(bytes + 4 + k * 152);
  }
  SetStatus(status);
  NoAttrInq = noAttrInq;
  SetName(title.c_str());
  if (count[1] > 0) {
    Clear();
    m_infos.assign(size_t(count[1]), _VltLayerInfoSt{});
    for (size_t i = 0; i < m_infos.size(); ++i) ConvertOldRecord(records.data() + i * kOldRecord, m_infos[i]);
  }
  m_scale = scale;
  m_reserved = reserved;
  m_disp = disp;
  NoTextAlign = header[144];
  TextInScreen = header[145];
  LayerSlave = header[146];
  SetFormatVersion(500);
  return true;
}

// ---- the older set forms -------------------------------------------------------------------

bool VltWaLine::ReadBodyV600(CFile& file, int64_t start, int32_t* error, KwProgress* progress) {
  uint8_t header[kSetHeaderV600];
  const bool whole = VltReadExact(file, header, kSetHeaderV600);
  KwBinaryReader r(std::span<const uint8_t>(header, kSetHeaderV600));
  const int32_t size = whole ? r.I32() : 0, version = whole ? r.I32() : 0;
  if (!whole || size != kSetHeaderV600 || version < 6) {
    if (error) *error = kVltErrReadFailed;
    file.Seek(start, CFile::begin);
    int32_t older = 0;
    const bool ok = ReadBodyOld(*this, file, &older, progress);
    if (error) *error = ok ? kVltErrNone : older;
    return ok;
  }
  r.Skip(12);
  const int32_t cacheSize = r.I32();
  const int32_t n = r.I32();
  std::vector<std::unique_ptr<VltWvecSlot>> read;
  if (n > 0) {
    if (n > KwGetCountLimit(kVltWaLimitSlotsKey, kVltWaLimitSlotsDefault) || uint64_t(n) * 16 > VltBytesLeft(file))
      return VltFail(error, kVltErrBroken, u"the wide-area set's slot directory does not fit its body");
    std::vector<uint8_t> dir(size_t(n) * 16);
    if (!VltReadExact(file, dir.data(), dir.size())) return VltFail(error, kVltErrReadFailed);
    for (int32_t i = 0; i < n; ++i) {
      const int64_t offset = KwBinaryReader(std::span<const uint8_t>(dir.data() + size_t(i) * 16 + 8, 8)).I64();
      if (!Fits(file, start, offset, 1))
        return VltFail(error, kVltErrBroken, KwFormat(u"slot %d of the wide-area set lies outside its body", i));
      file.Seek(start + offset, CFile::begin);
      std::unique_ptr<VltWvecSlot> slot = NewSlot();
      const bool ok = i < GetSlotCount() ? slot->ReadBody(file, nullptr, progress) : slot->ReadBodyV600(file, start + offset);
      if (!ok) return VltFail(error, kVltErrBroken, KwFormat(u"slot %d of the wide-area set cannot be read", i));
      read.push_back(std::move(slot));
    }
  }
  TakeReadSlots(read, cacheSize);
  SetFormatVersion(600);
  if (error) *error = kVltErrNone;
  return true;
}

bool VltWaLine::ReadBodyOld(VltWaLine& set, CFile& file, int32_t* error, KwProgress* progress) {
  const int64_t start = int64_t(file.GetPosition());
  VltFileHeader header;
  int32_t check = 0;
  if (!header.ReadFrom(file) || !header.Check(&check, nullptr) ||
      header.GetKind() != VltFileHeader::kLegacyWideLineSlots || header.GetVersion() < 5) {
    if (error) *error = kVltErrOtherKind;
    file.Seek(start, CFile::begin);
    const bool ok = ReadSlotOld(set, file, error, progress);
    if (ok && error) *error = kVltErrNone;
    return ok;
  }
  uint8_t info[kSetInfoV500];
  if (!VltReadExact(file, info, kSetInfoV500)) return VltFail(error, kVltErrReadFailed);
  KwBinaryReader r(std::span<const uint8_t>(info, kSetInfoV500));
  if (r.I32() != kSetInfoV500 || r.I32() >= 6) return VltFail(error, kVltErrBroken);
  r.Skip(4);
  const int32_t cacheSize = r.I32();
  int32_t count[kDirEntries], offset[kDirEntries];
  for (int i = 0; i < kDirEntries; ++i) {
    count[i] = r.I32();
    offset[i] = r.I32();
  }
  // Check the record table and the slot offsets before anything changes.
  std::vector<uint8_t> records;
  if (count[1] > 0) {
    const uint64_t bytes = uint64_t(count[1]) * kOldRecord;
    if (count[1] > RecordCap() || !Fits(file, start, offset[1], bytes)) return VltFail(error, kVltErrBroken);
    records.resize(size_t(bytes));
    if (!ReadAt(file, start, offset[1], records.data(), records.size())) return VltFail(error, kVltErrReadFailed);
  }
  std::vector<int32_t> slotOffsets;
  if (count[0] > 0 && count[0] < 256) {
    slotOffsets.resize(size_t(count[0]));
    std::vector<uint8_t> bytes(slotOffsets.size() * 4);
    if (!ReadAt(file, start, offset[0], bytes.data(), bytes.size())) return VltFail(error, kVltErrBroken);
    KwBinaryReader o{std::span<const uint8_t>(bytes)};
    for (int32_t& v : slotOffsets) v = o.I32();
  }
  set.SetCacheSize(cacheSize);
  if (set.GetSlotCount() == 0) set.AppendSlot(set.NewSlot());
  if (!records.empty()) {
    VltWvecSlot& first = *set.GetSlot(0);
    first.Clear();
    first.m_infos.assign(size_t(count[1]), _VltLayerInfoSt{});
    for (size_t i = 0; i < first.m_infos.size(); ++i)
      first.ConvertOldRecord(records.data() + i * kOldRecord, first.m_infos[i]);
  }
  while (set.GetSlotCount() < int32_t(slotOffsets.size())) set.AppendSlot(set.NewSlot());
  for (size_t j = 0; j < slotOffsets.size(); ++j) {
    VltWvecSlot& slot = *set.GetSlot(int32_t(j));
    if (!Fits(file, start, slotOffsets[j], kSlotHeaderV500)) continue;
    file.Seek(start + slotOffsets[j], CFile::begin);
    if (j > 0) slot.Clear();
    slot.ReadBodyV500(file, start + slotOffsets[j]);
  }
  set.SetFormatVersion(500);
  if (error) *error = kVltErrNone;
  return true;
}

bool VltWaLine::ReadSlotOld(VltWaLine& set, CFile& file, int32_t* error, KwProgress* progress) {
  uint8_t header[kSetHeaderV400];
  if (!VltReadExact(file, header, kSetHeaderV400)) return VltFail(error, kVltErrReadFailed);
  KwBinaryReader r(std::span<const uint8_t>(header, kSetHeaderV400));
  if (r.I32() != kSetHeaderV400 || r.I32() != 1) return VltFail(error, kVltErrBroken);
  const int32_t n = r.I32();
  const int32_t cacheSize = r.I32();
  if (n < 1) return true;
  if (set.GetSlotCount() == 0) set.AppendSlot(set.NewSlot());
  VltWvecSlot& first = *set.GetSlot(0);
  for (int32_t i = 0; i < n; ++i) {
    uint8_t item[16];
    if (!VltReadExact(file, item, sizeof item)) break;
    KwBinaryReader h{std::span<const uint8_t>(item)};
    if (h.I32() != 16) break;
    const int32_t status = h.I32();
    auto layer = std::make_shared<VltLayer>();
    int32_t ignored = 0;
    bool ok = false;
    try {
      ok = layer->ReadNavOldest(file, &ignored, progress, 7) != 0;
    } catch (const CFileException&) {
      ok = false;
    }
    if (!ok) break;
    const int32_t index = first.AddLayer(layer, 0);
    if (index >= 0) first.GetLayerInfo(index)->status = status;
  }
  set.SetCacheSize(cacheSize);
  set.SetFormatVersion(400);
  if (error) *error = kVltErrNone;
  return true;
}

// ---- XML -----------------------------------------------------------------------------------

bool VltWvecSlot::WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress*) {
  const KwString base = GetOwner() ? GetOwner()->GetPathName() : KwString();
  writer.PrintLine(depth, u"<VltWvecSlot>");
  writer.PrintLine(depth + 1, u"<Title>%s</Title>", XmlEscape(GetName()));
  writer.PrintLine(depth + 1, u"<Status>%d</Status>", GetStatus());
  writer.PrintLine(depth + 1,
                   u"<Flags ScaleCtrl=\"%d\" ScaleMinDenomi=\"%s\" ScaleMaxDenomi=\"%s\" NoAttrInq=\"%d\" "
                   u"NoTextAlign=\"%d\" TextInScreen=\"%d\"  LayerSlave=\"%d\"/>",
                   m_scale.Ctrl ? 1 : 0, FormatXmlDouble(m_scale.MinDenomi), FormatXmlDouble(m_scale.MaxDenomi),
                   NoAttrInq & 1, NoTextAlign, TextInScreen, LayerSlave);
  for (const _VltLayerInfoSt& info : m_infos) {
    KwString path = GetString(info.path);
    if (!path.empty() && path[0] != u'@') path = KwMakeFullPath(path, base);
    writer.PrintLine(depth + 1,
                     u"<WvecLayerInfo Status=\"%d\" Path=\"%s\" ScaleCtrl=\"%d\" ScaleMinDenomi=\"%s\" "
                     u"ScaleMaxDenomi=\"%s\" />",
                     info.status, XmlEscapeAttr(path), info.scale.Ctrl, FormatXmlDouble(info.scale.MinDenomi),
                     FormatXmlDouble(info.scale.MaxDenomi));
  }
  writer.PrintLine(depth, u"</VltWvecSlot>");
  return true;
}

int32_t VltWvecSlot::ReadXmlElement(const COXParserElement* element, VltBaseParser* parser) {
  if (!element) return 0;
  const KwString& name = element->GetName();
  auto is = [&](const char16_t* tag) { return XmlNameIs(name, tag); };
  auto attrInt = [&](const char16_t* key, int32_t& out) {
    if (const COXAttribute* a = element->FindAttribute(key)) out = KwXmlGetAttrInt(a);
  };
  auto attrFloat = [&](const char16_t* key, float& out) {
    if (const COXAttribute* a = element->FindAttribute(key)) out = float(KwXmlGetAttrDouble(a));
  };
  if (is(u"VltWvecSlot")) {
    XmlEndObject(parser);
    return 1;
  }
  if (is(u"Title")) {
    SetName(KwXmlGetText(element).c_str());
    return 1;
  }
  if (is(u"Index")) return 1;
  if (is(u"Status")) {
    SetStatus(KwXmlGetTextInt(element));
    return 1;
  }
  if (is(u"Flags")) {
    attrInt(u"ScaleCtrl", m_scale.Ctrl);
    attrFloat(u"ScaleMinDenomi", m_scale.MinDenomi);
    attrFloat(u"ScaleMaxDenomi", m_scale.MaxDenomi);
    attrInt(u"NoAttrInq", NoAttrInq);
    attrInt(u"NoTextAlign", NoTextAlign);
    attrInt(u"TextInScreen", TextInScreen);
    attrInt(u"LayerSlave", LayerSlave);
    return 1;
  }
  if (is(u"WvecLayerInfo")) {
    _VltLayerInfoSt info;
    attrInt(u"Status", info.status);
    attrInt(u"ScaleCtrl", info.scale.Ctrl);
    attrFloat(u"ScaleMinDenomi", info.scale.MinDenomi);
    attrFloat(u"ScaleMaxDenomi", info.scale.MaxDenomi);
    KwString path;
    if (const COXAttribute* a = element->FindAttribute(u"Path")) path = KwXmlGetAttr(a);
    if (parser && !path.empty() && path[0] != u'@') path = parser->ResolvePath(path);
    info.path = AddString(path.c_str());
    AddLayerInfo(info);
    return 1;
  }
  return 0;
}

void VltWvecSlot::XmlEndObject(VltBaseParser*) {
  RefreshLayerInfos();
  ClearModified();
}
