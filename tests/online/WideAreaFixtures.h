#pragma once
// Test-only writers of the wide-area forms the program reads but never writes: ".wnav"
// files and the older (version 600, 500 and 400) set and slot bodies, laid out field by
// field from their documented layouts. Shared by the tests and the fuzz seeds.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/KwCodePage.h"
#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
#include "model/base/CoordInfoData.h"
#include "model/base/LayerDisp.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "model/layer/VltLayer.h"
#include "online/widearea/VltWvecSlot.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"

namespace widearea_test {

inline std::vector<uint8_t> Bytes(CFile& file) {
  std::vector<uint8_t> out(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!out.empty()) file.Read(out.data(), uint32_t(out.size()));
  return out;
}

// The binary body of a layer named `name`.
inline std::vector<uint8_t> LayerBody(const char16_t* name) {
  VltLayer layer;
  layer.SetName(name);
  KwMemFile file;
  int32_t error = 0;
  layer.WriteBody(file, &error, nullptr);
  return Bytes(file);
}

struct WnavPart {
  std::vector<uint8_t> body;  // a layer body (deflated by the writer when compressed)
  _FRECT box;
  std::array<int32_t, 4> counts{};
  bool badMagic = false;
};

struct WnavLayout {
  uint32_t kind = VltInfoBlock::kKindWLayer;
  uint32_t format = VltInfoBlock::kFormatCurrent;
  int32_t compressed = 0;
  KwString title = u"広域";
  std::vector<WnavPart> parts;
  int64_t displayCount = 0;  // pairs of display records written
  std::array<uint8_t, 5> displayShape{};  // LDShape[0] of the second record of each pair
  int64_t partCountOverride = -1;
};

inline std::vector<uint8_t> MakeWnav(const WnavLayout& layout) {
  KwMemFile file;
  VltInfoBlock info(layout.kind);
  info.SetFormat(layout.format);
  info.Write(&file);
  const int64_t headerAt = int64_t(file.GetPosition());
  std::vector<uint8_t> zeros(1808, 0);
  file.Write(zeros.data(), uint32_t(zeros.size()));
  struct Entry {
    int64_t count = 0, size = 0, offset = 0;
  };
  std::array<Entry, 64> dir{};
  // 0: title.
  {
    KwBinaryWriter w;
    w.WriteString(layout.title);
    dir[0] = {int64_t(layout.title.size()), int64_t(w.Size()), int64_t(file.GetPosition())};
    file.Write(w.Buffer().data(), uint32_t(w.Size()));
  }
  // The part data first, so that their offsets are known.
  std::vector<int64_t> offsets;
  std::vector<int32_t> sizes;
  for (const WnavPart& p : layout.parts) {
    std::vector<uint8_t> data = p.body;
    if (layout.compressed) {
      std::vector<uint8_t> packed(size_t(KwCompressBound(data.size())));
      packed.resize(size_t(KwCompress(packed.data(), data.data(), data.size(), nullptr)));
      data = packed;
    }
    offsets.push_back(int64_t(file.GetPosition()));
    sizes.push_back(int32_t(data.size()));
    if (!data.empty()) file.Write(data.data(), uint32_t(data.size()));
  }
  // 1: part records.
  {
    KwBinaryWriter w;
    for (size_t i = 0; i < layout.parts.size(); ++i) {
      const WnavPart& p = layout.parts[i];
      w.WriteU32(p.badMagic ? 0x12345678u : 0x0219A350u);
      w.WriteI32(sizes[i]);
      w.WriteI32(7);
      w.WriteI64(offsets[i]);
      w.WriteF64(p.box.minx);
      w.WriteF64(p.box.miny);
      w.WriteF64(p.box.maxx);
      w.WriteF64(p.box.maxy);
      for (int32_t c : p.counts) w.WriteI32(c);
      w.WriteZeros(188);
    }
    const int64_t count = layout.partCountOverride >= 0 ? layout.partCountOverride : int64_t(layout.parts.size());
    dir[1] = {count, int64_t(w.Size()), int64_t(file.GetPosition())};
    if (w.Size()) file.Write(w.Buffer().data(), uint32_t(w.Size()));
  }
  // 2: coordinate descriptor.
  {
    KwBinaryWriter w;
    CoordInfoData data;
    data.Type = CoordInfoData::kTypePlane;
    data.Write(w);
    dir[2] = {1, int64_t(w.Size()), int64_t(file.GetPosition())};
    file.Write(w.Buffer().data(), uint32_t(w.Size()));
  }
  // 3: display pairs.
  dir[3] = {layout.displayCount, layout.displayCount * 2 * LayerDisp::kRecordSize, int64_t(file.GetPosition())};
  for (int64_t k = 0; k < layout.displayCount; ++k) {
    LayerDisp first, second;
    first.LDShape[0] = 0x55;
    second.LDShape[0] = k < 5 ? layout.displayShape[size_t(k)] : 0;
    first.Write(file);
    second.Write(file);
  }
  const int64_t end = int64_t(file.GetPosition());
  KwBinaryWriter h;
  h.WriteI32(1808);
  h.WriteI32(layout.compressed);
  h.WriteZeros(264);
  for (const Entry& e : dir) {
    h.WriteI64(e.count);
    h.WriteI64(e.size);
    h.WriteI64(e.offset);
  }
  file.Seek(headerAt, CFile::begin);
  file.Write(h.Buffer().data(), uint32_t(h.Size()));
  file.Seek(end, CFile::begin);
  return Bytes(file);
}

// ---- older slot and set bodies ---------------------------------------------------------------

inline void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
inline void Put64(std::vector<uint8_t>& b, size_t at, int64_t v) {
  for (int i = 0; i < 8; ++i) b[at + size_t(i)] = uint8_t(uint64_t(v) >> (8 * i));
}
inline void Append(std::vector<uint8_t>& b, const std::vector<uint8_t>& more) { b.insert(b.end(), more.begin(), more.end()); }

// A version-600 slot body: records keep their pool offsets into `pool` (raw bytes).
inline std::vector<uint8_t> MakeSlotV600(const KwString& title, const std::vector<_VltLayerInfoSt>& records,
                                         const std::vector<uint8_t>& pool, int32_t wideTexts) {
  std::vector<uint8_t> b(564, 0);
  Put32(b, 0, 564);
  Put32(b, 4, 1);
  Put32(b, 16, wideTexts);
  b[32] = 1;
  auto entry = [&](int k, int32_t size, int32_t count, int64_t offset) {
    Put32(b, 52 + size_t(k) * 16, size);
    Put32(b, 56 + size_t(k) * 16, count);
    Put64(b, 60 + size_t(k) * 16, offset);
  };
  KwBinaryWriter t;
  t.WriteString(title);
  entry(0, int32_t(t.Size()), int32_t(title.size()), int64_t(b.size()));
  Append(b, t.Buffer());
  if (!records.empty()) {
    KwBinaryWriter r;
    for (const _VltLayerInfoSt& info : records) info.Write(r);
    entry(1, int32_t(r.Size()), int32_t(records.size()), int64_t(b.size()));
    Append(b, r.Buffer());
    entry(2, int32_t(pool.size()), 1, int64_t(b.size()));
    Append(b, pool);
  }
  return b;
}

// A version-600 set body around slot bodies.
inline std::vector<uint8_t> MakeSetV600(const std::vector<std::vector<uint8_t>>& slots, int32_t cacheSize,
                                        int32_t version = 600) {
  std::vector<uint8_t> b(544, 0);
  Put32(b, 0, 544);
  Put32(b, 4, version);
  Put32(b, 20, cacheSize);
  Put32(b, 24, int32_t(slots.size()));
  const size_t dirAt = b.size();
  b.resize(b.size() + slots.size() * 16, 0);
  for (size_t i = 0; i < slots.size(); ++i) {
    Put64(b, dirAt + i * 16 + 8, int64_t(b.size()));
    Append(b, slots[i]);
  }
  return b;
}

// An old 1828-byte record.
inline std::vector<uint8_t> OldRecord(int32_t status, const std::string& sjisName, const std::string& sjisPath) {
  std::vector<uint8_t> b(1828, 0);
  Put32(b, 0, status);
  Put32(b, 8, 3);  // arcs
  std::copy(sjisName.begin(), sjisName.end(), b.begin() + 20);
  std::copy(sjisPath.begin(), sjisPath.end(), b.begin() + 276);
  Put32(b, 788, 1);
  return b;
}

// A version-500 set body with one slot (title and records of its own) and records of the
// first slot in the set's table.
inline std::vector<uint8_t> MakeSetV500(const std::vector<std::vector<uint8_t>>& setRecords,
                                        const std::string& sjisTitle, int32_t cacheSize) {
  std::vector<uint8_t> b(VltFileHeader::kSize, 0);
  Put32(b, 0, int32_t(VltFileHeader::kSize));
  Put32(b, 4, VltFileHeader::kLegacyWideLineSlots);
  b[VltFileHeader::kVersionOffset] = 5;
  Put32(b, 8, int32_t(VltFileHeader::Checksum(b.data() + 16, VltFileHeader::kSize - 16)));
  const size_t start = 0;
  const size_t infoAt = b.size();
  b.resize(b.size() + 656, 0);
  Put32(b, infoAt, 656);
  Put32(b, infoAt + 4, 5);
  Put32(b, infoAt + 12, cacheSize);
  // Entry 1: the set's records.
  Put32(b, infoAt + 16 + 8, int32_t(setRecords.size()));
  Put32(b, infoAt + 16 + 12, int32_t(b.size() - start));
  for (const auto& r : setRecords) Append(b, r);
  // The one slot body.
  const size_t slotAt = b.size();
  b.resize(b.size() + 656, 0);
  Put32(b, slotAt, 656);
  Put32(b, slotAt + 4, 1);
  Put32(b, slotAt + 16, int32_t(sjisTitle.size()));
  Put32(b, slotAt + 20, int32_t(b.size() - slotAt));  // from the slot's own start
  b.insert(b.end(), sjisTitle.begin(), sjisTitle.end());
  b[slotAt + 144] = 1;
  // Entry 0: the slot offsets.
  Put32(b, infoAt + 16, 1);
  Put32(b, infoAt + 20, int32_t(b.size()));
  b.resize(b.size() + 4, 0);
  Put32(b, b.size() - 4, int32_t(slotAt));
  return b;
}

}  // namespace widearea_test
