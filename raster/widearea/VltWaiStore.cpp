// The stored bodies of the wide-area raster set and its layers: the current form (700),
// which is written, and the older forms 6, 5 and 1, which are still read. Every count,
// offset and size read from a body is checked against the bytes really in the file before
// it is used, so a damaged body fails (or loses its damaged layer) instead of asking for
// memory it does not describe.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/KwCodePage.h"
#include "foundation/KwLog.h"
#include "model/base/VltSection.h"
#include "platform/KwBinary.h"
#include "raster/widearea/VltWai.h"

namespace {

constexpr uint32_t kSetHeader = 292, kLayerHeader = 684, kLayerHeaderV6 = 556, kLayerHeaderV5 = 444, kHeaderV1 = 1040;
constexpr uint32_t kRecordV6 = 760, kRecordV5 = 1044, kRecordV1 = 984;
// More layers than any set holds; a count above it is damage.
constexpr int32_t kMaxLayers = 100000;

// Bytes from `position` to the end of the file (0 beyond it).
uint64_t LeftFrom(const CFile& file, int64_t position) {
  const uint64_t length = file.GetLength();
  return position < 0 || uint64_t(position) > length ? 0 : length - uint64_t(position);
}

bool ReadAt(CFile& file, int64_t position, void* buffer, size_t n) {
  if (LeftFrom(file, position) < n) return false;
  file.Seek(position, CFile::begin);
  return VltReadExact(file, buffer, n);
}

// A terminated multibyte text of at most `width` bytes as a wide text.
KwString FromMultiByte(const uint8_t* bytes, size_t width) {
  size_t n = 0;
  while (n < width && bytes[n] != 0) ++n;
  if (n == 0) return {};
  std::vector<char16_t> wide(n + 1);
  const int units = KwMultiByteToWide(reinterpret_cast<const char*>(bytes), int(n), wide.data(), int(wide.size()));
  return units > 0 ? KwString(wide.data(), size_t(units)) : KwString();
}

ScaleDispControl ReadScale(KwBinaryReader& r) {
  ScaleDispControl control;
  control.Read(r);
  return control;
}

}  // namespace

// ---- the layer ----------------------------------------------------------------------------

bool VltWaiLayer::WriteBody(CFile& file, int32_t*, KwProgress*) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    _FILEPTR entries[5];
    auto header = [&]() {
      KwBinaryWriter w;
      w.WriteU32(kLayerHeader);
      w.WriteU32(700);
      w.WriteU32(0);
      w.WriteU32(1);
      w.WriteU32(m_color);
      w.WriteU32(m_colorTP);
      w.WriteU8(uint8_t(m_hide));
      w.WriteU8(uint8_t(m_topLevel));
      w.WriteU8(uint8_t(m_noGdiplus));
      w.WriteU8(uint8_t(m_transparent));
      w.WriteU8(m_bitMask.BitMask);
      w.WriteU8(uint8_t(m_blend));
      w.WriteU8(uint8_t(m_alpha));
      w.WriteU8(uint8_t(m_follow));
      m_scale.Write(w);
      for (const _FILEPTR& e : entries) e.Write(w);
      w.WriteZeros(264);
      w.WriteU32(m_transparentEx);
      w.WriteU8(uint8_t(m_grayed));
      w.WriteZeros(251);
      VltWriteBuffer(file, w);
    };
    header();
    WriteSectionString(file, entries[0], GetName(), start, 0);
    if (!m_images.empty()) {
      KwBinaryWriter records;
      std::vector<uint32_t> handles;
      for (const _VltWaiImage& r : m_images) {
        r.WriteStored(records);
        handles.push_back(r.path);
      }
      entries[1].count = GetImageCount();
      entries[1].offset = int64_t(file.GetPosition()) - start;
      entries[1].size = int64_t(records.Size());
      VltWriteBuffer(file, records);
      const int64_t texts = int64_t(file.GetPosition());
      if (!m_pool.WriteTexts(file, handles.data(), int32_t(handles.size()), nullptr)) return false;
      entries[2].count = GetImageCount();
      entries[2].offset = texts - start;
      entries[2].size = int64_t(file.GetPosition()) - texts;
    }
    entries[3].count = 1;
    entries[3].offset = int64_t(file.GetPosition()) - start;
    entries[3].size = BitMaskColors::kBlockSize;
    BitMaskColors::Write(m_bitMask, file);
    if (m_regResoX > 0 && m_regResoY > 0 && m_regResoUnit != 0) {
      KwBinaryWriter w;
      w.WriteF64(m_regResoX);
      w.WriteF64(m_regResoY);
      w.WriteU32(uint32_t(m_regResoUnit));
      w.WriteZeros(36);
      entries[4].count = 1;
      entries[4].offset = int64_t(file.GetPosition()) - start;
      entries[4].size = 56;
      VltWriteBuffer(file, w);
    }
    const int64_t end = int64_t(file.GetPosition());
    file.Seek(start, CFile::begin);
    header();
    file.Seek(end, CFile::begin);
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

bool VltWaiLayer::ReadBody(CFile& file, int32_t*, KwProgress*) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    uint8_t h[kLayerHeader];
    const bool whole = file.Read(h, kLayerHeader) == kLayerHeader;
    KwBinaryReader r(std::span<const uint8_t>(h, whole ? kLayerHeader : 0));
    const uint32_t size = r.U32(), version = r.U32();
    if (!whole || size != kLayerHeader || version < 700) {
      file.Seek(start, CFile::begin);
      return ReadBodyV6(file);
    }
    r.Skip(8);
    m_color = r.U32();
    m_colorTP = r.U32();
    m_hide = r.U8();
    m_topLevel = r.U8();
    m_noGdiplus = r.U8();
    m_transparent = r.U8();
    m_bitMask.BitMask = r.U8();
    m_blend = r.U8();
    m_alpha = r.U8();
    m_follow = r.U8();
    m_scale = ReadScale(r);
    _FILEPTR entries[5];
    for (_FILEPTR& e : entries) e.Read(r);
    r.Skip(264);
    m_transparentEx = r.U32();
    m_grayed = r.U8();

    KwString title;
    ReadSectionString(file, entries[0], title, start, 0);
    SetName(title.c_str());
    RemoveAllImages();
    const int32_t count = entries[1].count;
    if (count > 0) {
      // The records and the texts must lie in the file as the directory says.
      const uint64_t recordBytes = uint64_t(count) * _VltWaiImage::kStoredSize;
      if (entries[1].offset < 0 || LeftFrom(file, start + entries[1].offset) < recordBytes || entries[2].offset < 0 ||
          entries[2].size < 0 || LeftFrom(file, start + entries[2].offset) < uint64_t(entries[2].size))
        return false;
      std::vector<uint8_t> raw(static_cast<size_t>(recordBytes));
      if (!ReadAt(file, start + entries[1].offset, raw.data(), raw.size())) return false;
      m_pool.Reset();
      m_pool.Reserve(uint64_t(entries[2].size) + 256);
      std::vector<uint32_t> handles(size_t(count), 0);
      file.Seek(start + entries[2].offset, CFile::begin);
      m_pool.ReadTexts(file, handles.data(), count, nullptr);
      KwBinaryReader records(raw);
      m_images.resize(size_t(count));
      for (size_t i = 0; i < m_images.size(); ++i) {
        _VltWaiImage& record = m_images[i];
        record.ReadStored(records);
        record.path = handles[i];
        record.dib.reset();
        record.state &= 0xF0;
      }
    }
    if (entries[3].count == 1 && entries[3].offset > 0 && LeftFrom(file, start + entries[3].offset) >= 180) {
      file.Seek(start + entries[3].offset, CFile::begin);
      BitMaskColors::Read(m_bitMask, file, int32_t(entries[3].size));
    }
    m_regResoX = m_regResoY = 0;
    m_regResoUnit = 0;
    if (entries[4].count == 1 && entries[4].size == 56) {
      uint8_t block[56];
      if (ReadAt(file, start + entries[4].offset, block, sizeof(block))) {
        KwBinaryReader b(block);
        m_regResoX = b.F64();
        m_regResoY = b.F64();
        m_regResoUnit = int32_t(b.U32());
      }
    }
    SetFormatVersion(700);
    ClearModified();
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

bool VltWaiLayer::ReadBodyV6(CFile& file) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    uint8_t h[kLayerHeaderV6];
    if (!VltReadExact(file, h, sizeof(h))) return false;
    KwBinaryReader r(h);
    if (r.U32() != kLayerHeaderV6 || r.U32() != 6) return false;
    r.Skip(4);
    const uint32_t wide = r.U32();
    m_color = r.U32();
    m_colorTP = r.U32();
    m_hide = r.U8();
    m_topLevel = r.U8();
    m_noGdiplus = r.U8();
    r.Skip(1);
    m_bitMask.BitMask = r.U8();
    m_blend = r.U8();
    m_alpha = r.U8();
    r.Skip(1);
    m_scale = ReadScale(r);
    _FILEPTR_S entries[4];
    for (_FILEPTR_S& e : entries) e.Read(r);

    KwString title;
    ReadSectionStringV6(file, entries[0], title, start, 0);
    SetName(title.c_str());
    RemoveAllImages();
    const int32_t count = entries[1].count;
    if (count > 0) {
      const uint64_t recordBytes = uint64_t(count) * kRecordV6;
      if (entries[1].offset < 0 || LeftFrom(file, start + entries[1].offset) < recordBytes || entries[2].size < 0 ||
          entries[2].offset < 0 || LeftFrom(file, start + entries[2].offset) < uint64_t(entries[2].size))
        return false;
      std::vector<uint8_t> raw(static_cast<size_t>(recordBytes));
      if (!ReadAt(file, start + entries[1].offset, raw.data(), raw.size())) return false;
      std::vector<uint8_t> pool(static_cast<size_t>(entries[2].size));
      if (!pool.empty() && !ReadAt(file, start + entries[2].offset, pool.data(), pool.size())) return false;
      m_pool.Reset();
      m_pool.Reserve(pool.size() + 256);
      m_pool.SetUsed(std::max<uint64_t>(pool.size(), 4));
      if (!pool.empty() && m_pool.At(0)) std::memcpy(m_pool.At(0), pool.data(), pool.size());
      m_images.resize(size_t(count));
      for (size_t i = 0; i < m_images.size(); ++i) {
        KwBinaryReader one(std::span<const uint8_t>(raw.data() + i * kRecordV6, _VltWaiImage::kStoredSize));
        m_images[i].ReadStored(one);
        m_images[i].state = 0;
      }
      if (wide == 0) {
        // Multibyte texts of an older writer: each path is converted into a new pool of
        // wide texts, and the layer stays marked so that the next save writes them wide.
        KwLogPrint(u"VltStringBuf::SJis->Uni");
        VltTextHeap converted;
        for (_VltWaiImage& record : m_images) {
          KwString text;
          if (record.path < pool.size()) text = FromMultiByte(pool.data() + record.path, pool.size() - record.path);
          record.path = text.empty() ? 0 : converted.AddText(text);
        }
        m_pool = std::move(converted);
      }
    }
    if (entries[3].count == 1 && entries[3].offset > 0 && LeftFrom(file, start + entries[3].offset) >= 180) {
      file.Seek(start + entries[3].offset, CFile::begin);
      BitMaskColors::Read(m_bitMask, file, entries[3].size);
    }
    SetFormatVersion(600);
    ClearModified();
    if (wide == 0 && count > 0) SetModified(1);
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

bool VltWaiLayer::ReadOlder(CFile& file, int32_t version) {
  const int64_t start = int64_t(file.GetPosition());
  const uint32_t headerSize = version == 5 ? kLayerHeaderV5 : kHeaderV1;
  std::vector<uint8_t> h(headerSize);
  if (!VltReadExact(file, h.data(), h.size())) return false;
  KwBinaryReader r(h);
  if (r.U32() != headerSize || r.U32() != uint32_t(version)) return false;
  int32_t count = 0;
  int64_t recordsAt = 0;
  uint32_t recordSize = 0;
  if (version == 5) {
    r.Skip(8);
    m_color = r.U32();
    m_colorTP = r.U32();
    m_hide = r.I32();
    m_topLevel = r.I32();
    m_bitMask.BitMask = r.U8();
    r.Skip(3);
    m_blend = r.I32();
    m_alpha = r.I32();
    r.Skip(4);
    m_scale = ReadScale(r);
    int32_t entries[16][2];
    for (auto& e : entries) {
      e[0] = r.I32();
      e[1] = r.I32();
    }
    // The title: multibyte text of the entry's size.
    if (entries[0][0] > 0 && entries[0][1] > 0 && LeftFrom(file, start + entries[0][1]) >= uint64_t(entries[0][0])) {
      std::vector<uint8_t> title(size_t(std::max(entries[0][0], 256)) + 4, 0);
      ReadAt(file, start + entries[0][1], title.data(), size_t(entries[0][0]));
      SetName(FromMultiByte(title.data(), title.size()).c_str());
    } else {
      SetName(u"");
    }
    count = entries[1][0];
    recordsAt = start + entries[1][1];
    recordSize = kRecordV5;
  } else {
    count = r.I32();
    m_color = r.U32();
    m_hide = r.I32();
    m_bitMask.BitMask = r.U8();
    r.Skip(3);
    m_topLevel = r.I32();
    m_colorTP = r.U32();
    m_scale = ReadScale(r);
    recordsAt = start + headerSize;
    recordSize = kRecordV1;
  }
  m_images.clear();
  // As many whole records as the file holds.
  const uint64_t available = LeftFrom(file, recordsAt) / recordSize;
  const size_t n = size_t(std::clamp<int64_t>(count, 0, int64_t(std::min<uint64_t>(available, INT32_MAX))));
  std::vector<uint8_t> raw(n * recordSize);
  if (n && !ReadAt(file, recordsAt, raw.data(), raw.size())) return false;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = raw.data() + i * recordSize;
    const uint8_t* path = version == 5 ? p : p + 8;
    const size_t pathWidth = version == 5 ? 512 : 260;
    const uint8_t* legacy = version == 5 ? p + 520 : p + 268;
    const uint8_t* header = version == 5 ? p + 940 : p + 688;
    const uint8_t* we = version == 5 ? p + 512 : p + 728;
    _VltWaiImage record;
    const KwString text = FromMultiByte(path, pathWidth);
    record.path = text.empty() ? 0 : AddString(text);
    record.WE = int32_t(uint32_t(we[0]) | uint32_t(we[1]) << 8 | uint32_t(we[2]) << 16 | uint32_t(we[3]) << 24);
    KwBinaryReader hr(std::span<const uint8_t>(header, BITMAPINFOHEADER::kSize));
    record.header.Read(hr);
    CoordInfoData::FromLegacy(record.placement, std::span<const uint8_t, CoordInfoData::kLegacySize>(legacy, 420),
                              nullptr);
    record.GetPlacementScale();
    m_images.push_back(std::move(record));
  }
  file.Seek(recordsAt + int64_t(raw.size()), CFile::begin);
  SortImages(1);
  SetFormatVersion(version == 5 ? 500 : 400);
  ClearModified();
  return true;
}

bool VltWaiLayer::ReadBodyV5(CFile& file) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    if (ReadOlder(file, 5)) return true;
    file.Seek(start, CFile::begin);
    return ReadOlder(file, 1);
  } catch (const CFileException&) {
    return false;
  }
}

bool VltWaiLayer::ReadBodyV1(CFile& file) {
  try {
    return ReadOlder(file, 1);
  } catch (const CFileException&) {
    return false;
  }
}

// ---- the set ------------------------------------------------------------------------------

bool VltWai::WriteBody(CFile& file, int32_t*, KwProgress*) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    const int32_t n = GetLayerCount();
    KwBinaryWriter w;
    w.WriteU32(kSetHeader);
    w.WriteU32(700);
    w.WriteZeros(8);
    w.WriteI32(n);
    w.WriteI32(m_cacheLimit);
    w.WriteZeros(8);
    w.WriteU8(uint8_t(m_drawAll));
    w.WriteZeros(259);
    VltWriteBuffer(file, w);
    if (n == 0) return true;
    std::vector<_FILEPTR> entries(static_cast<size_t>(n));
    auto directory = [&]() {
      KwBinaryWriter d;
      for (const _FILEPTR& e : entries) e.Write(d);
      VltWriteBuffer(file, d);
    };
    directory();
    for (int32_t k = 0; k < n; ++k) {
      _FILEPTR& e = entries[size_t(k)];
      e.offset = int64_t(file.GetPosition()) - start;
      if (!m_layers[size_t(k)]->WriteBody(file, nullptr, nullptr)) return false;
      e.size = int64_t(file.GetPosition()) - start - e.offset;
      e.count = m_layers[size_t(k)]->GetImageCount();
    }
    const int64_t end = int64_t(file.GetPosition());
    file.Seek(start + kSetHeader, CFile::begin);
    directory();
    file.Seek(end, CFile::begin);
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

bool VltWai::ReadBody(CFile& file, int32_t*, KwProgress*) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    uint8_t h[kSetHeader];
    const bool whole = file.Read(h, kSetHeader) == kSetHeader;
    KwBinaryReader r(std::span<const uint8_t>(h, whole ? kSetHeader : 0));
    const uint32_t size = r.U32(), version = r.U32();
    if (!whole || size != kSetHeader || version < 700) {
      file.Seek(start, CFile::begin);
      if (ReadBodyV6(file)) return true;
      file.Seek(start, CFile::begin);
      if (ReadBodyV5(file)) return true;
      file.Seek(start, CFile::begin);
      return ReadBodyV1(file);
    }
    r.Skip(8);
    const int32_t n = r.I32();
    m_cacheLimit = r.I32();
    r.Skip(8);
    m_drawAll = r.U8();
    if (n > 0) {
      if (n > kMaxLayers || LeftFrom(file, start + kSetHeader) < uint64_t(n) * _FILEPTR::kSize) return false;
      std::vector<uint8_t> raw(size_t(n) * _FILEPTR::kSize);
      if (!VltReadExact(file, raw.data(), raw.size())) return false;
      KwBinaryReader d(raw);
      std::vector<_FILEPTR> entries(static_cast<size_t>(n));
      for (_FILEPTR& e : entries) e.Read(d);
      SetLayerCount(std::max(n, GetLayerCount()));
      for (int32_t k = 0; k < n; ++k) {
        const _FILEPTR& e = entries[size_t(k)];
        // A layer whose body is missing or damaged does not stop the others.
        if (e.offset <= 0 || LeftFrom(file, start + e.offset) == 0) continue;
        file.Seek(start + e.offset, CFile::begin);
        m_layers[size_t(k)]->ReadBody(file, nullptr, nullptr);
      }
      SetLayerCount(n);
    }
    SetFormatVersion(700);
    ClearModified();
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

bool VltWai::ReadBodyV6(CFile& file) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    uint8_t h[kSetHeader];
    if (!VltReadExact(file, h, sizeof(h))) return false;
    KwBinaryReader r(h);
    if (r.U32() != kSetHeader || r.U32() != 6) return false;
    r.Skip(8);
    const int32_t n = r.I32();
    const int32_t cache = r.I32();
    r.Skip(8);
    const int32_t drawAll = r.U8();
    if (n < 0 || n > kMaxLayers || LeftFrom(file, start + kSetHeader) < uint64_t(n) * 16) return false;
    std::vector<uint8_t> raw(size_t(n) * 16);
    if (n && !VltReadExact(file, raw.data(), raw.size())) return false;
    for (int32_t k = 0; k < n && k < GetLayerCount(); ++k) {
      KwBinaryReader e(std::span<const uint8_t>(raw.data() + size_t(k) * 16 + 8, 8));
      const int64_t offset = e.I64();
      if (offset <= 0 || LeftFrom(file, start + offset) == 0) continue;
      file.Seek(start + offset, CFile::begin);
      m_layers[size_t(k)]->ReadBodyV6(file);
    }
    m_cacheLimit = cache;
    m_drawAll = drawAll;
    SetFormatVersion(600);
    VltBase::ClearModified();
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

bool VltWai::ReadBodyV5(CFile& file) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    uint8_t h[kHeaderV1];
    if (!VltReadExact(file, h, sizeof(h))) return false;
    KwBinaryReader r(h);
    if (r.U32() != kHeaderV1 || r.U32() != 5) return false;
    const int32_t n = r.I32();
    const int32_t cache = r.I32();
    const int32_t drawAll = r.I32();
    if (n < 0 || n > kMaxLayers || LeftFrom(file, start + kHeaderV1) < uint64_t(n) * 4) return false;
    std::vector<uint8_t> raw(size_t(n) * 4);
    if (n && !VltReadExact(file, raw.data(), raw.size())) return false;
    KwBinaryReader offsets(raw);
    for (int32_t k = 0; k < n; ++k) {
      const int32_t offset = offsets.I32();
      if (k >= GetLayerCount() || offset <= 0 || LeftFrom(file, start + offset) == 0) continue;
      file.Seek(start + offset, CFile::begin);
      m_layers[size_t(k)]->ReadBodyV5(file);
    }
    m_cacheLimit = cache;
    m_drawAll = drawAll;
    SetFormatVersion(500);
    VltBase::ClearModified();
    return true;
  } catch (const CFileException&) {
    return false;
  }
}

bool VltWai::ReadBodyV1(CFile& file) {
  try {
    const int64_t start = int64_t(file.GetPosition());
    uint8_t h[kHeaderV1];
    if (!VltReadExact(file, h, sizeof(h))) return false;
    KwBinaryReader r(h);
    if (r.U32() != kHeaderV1 || r.U32() != 1) return false;
    const int32_t n = r.I32();
    const int32_t cache = r.I32();
    file.Seek(start + kHeaderV1, CFile::begin);
    for (int32_t k = 0; k < n && k < GetLayerCount(); ++k)
      if (!m_layers[size_t(k)]->ReadBodyV1(file)) break;
    m_cacheLimit = cache;
    SetFormatVersion(400);
    VltBase::ClearModified();
    return true;
  } catch (const CFileException&) {
    return false;
  }
}
