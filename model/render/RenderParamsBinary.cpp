// The binary body of a rendering-parameter set, current form: the info block, a 1040-byte
// header with 32 directory entries, then the sections (name, the five style tables with
// their record-offset tables, descriptor, palette window, extra block and the base
// object's sections). Offsets count from the body's first byte, so a body may sit
// anywhere in a larger file. Bodies of older forms go to the older readers.
#include <algorithm>

#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltSection.h"
#include "model/render/RenderParams.h"
#include "model/render/RenderParamsRecords.h"

namespace {

constexpr int32_t kHeaderSize = 1040;
constexpr int32_t kVersion = 7;
constexpr int kDirectoryAt = 16;
constexpr int kEntries = 32;
constexpr int kEntryName = 0, kEntryCoord = 10, kEntryPalette = 11, kEntryExtra = 12, kEntryTexts = 13, kEntryXml = 14,
              kEntryKeys = 15;
constexpr int32_t kExtraSize = 64;
constexpr size_t kOffsetEntrySize = 16;

bool Seek(CFile& file, int64_t position) { return position >= 0 && file.Seek(position, CFile::begin) == position; }

int64_t FileLength(const CFile& file) { return static_cast<int64_t>(file.GetLength()); }

void WriteBuffer(CFile& file, const KwBinaryWriter& w) { VltWriteBuffer(file, w); }

// Reads up to count bytes, zero-filling what does not arrive; the count read.
uint32_t ReadSome(CFile& file, void* buffer, uint32_t count) {
  std::fill_n(static_cast<uint8_t*>(buffer), count, uint8_t(0));
  return file.Read(buffer, count);
}

template <class Record>
using Table = std::vector<StyleEntry<Record>>;

// Writes one style table; fills its directory entry.
template <class Record, class Writer>
void WriteTable(CFile& file, const Table<Record>& table, _FILEPTR& entry, int64_t base, Writer write) {
  const int64_t start = static_cast<int64_t>(file.GetPosition());
  const auto count = static_cast<int32_t>(table.size());
  entry.count = count;
  entry.offset = start - base;
  std::vector<uint8_t> zeros(kOffsetEntrySize * table.size(), 0);
  file.Write(zeros.data(), static_cast<uint32_t>(zeros.size()));
  KwBinaryWriter offsets;
  for (const auto& e : table) {
    const int64_t at = static_cast<int64_t>(file.GetPosition());
    write(file, e.Style);
    offsets.WriteI32(static_cast<int32_t>(static_cast<int64_t>(file.GetPosition()) - at));
    offsets.WriteI32(1);
    offsets.WriteI64(at - base);
  }
  const int64_t end = static_cast<int64_t>(file.GetPosition());
  entry.size = end - start;
  Seek(file, start);
  WriteBuffer(file, offsets);
  Seek(file, end);
}

// Reads one style table through its offset entries. Counts are bounded by what the
// section and the file can hold before any slot is made.
template <class Record, class Reader>
void ReadTable(CFile& file, Table<Record>& table, const _FILEPTR& entry, int64_t base, Reader read) {
  const int32_t count = entry.count;
  if (count <= 0 || !Seek(file, base + entry.offset)) return;
  const int64_t left = FileLength(file) - (base + entry.offset);
  const uint64_t offsetBytes = kOffsetEntrySize * static_cast<uint64_t>(count);
  if (left < 0 || offsetBytes > static_cast<uint64_t>(left)) return;
  std::vector<uint8_t> offsets(static_cast<size_t>(offsetBytes));
  if (!VltReadExact(file, offsets.data(), offsets.size())) return;
  KwBinaryReader r(offsets);
  table.reserve(table.size() + static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    r.I32();
    r.I32();
    const int64_t at = r.I64();
    if (at < 0 || base + at >= FileLength(file) || !Seek(file, base + at)) continue;
    StyleEntry<Record> slot;
    if (read(file, slot.Style)) table.push_back(std::move(slot));
  }
}

}  // namespace

bool RenderParams::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  VltNotifyLevelScope quiet(0);
  return ReadBinary(file, error, progress, -1) != 0;
}

bool RenderParams::WriteBody(CFile& file, int32_t* error, KwProgress* progress) {
  return WriteBinary(file, error, progress, -1) != 0;
}

int RenderParams::WriteBinary(CFile& file, int32_t* error, KwProgress*, int32_t mask) {
  if (!WriteBinaryData(file, error, mask)) return 0;
  VltBase::SetModified(0);
  return 1;
}

int RenderParams::WriteBinaryData(CFile& file, int32_t* error, int32_t mask) const {
  try {
    const int64_t base = static_cast<int64_t>(file.GetPosition());
    VltInfoBlock block(VltInfoBlock::kKindRenderParams);
    if (!block.Write(&file)) throw CFileException();
    const int64_t headerAt = static_cast<int64_t>(file.GetPosition());
    std::vector<uint8_t> zeros(kHeaderSize, 0);
    file.Write(zeros.data(), kHeaderSize);
    std::array<_FILEPTR, kEntries> dir{};

    WriteSectionString(file, dir[kEntryName], GetName(), base, 0);
    if ((mask & kMaskArcPens) && !ArcPens.empty())
      WriteTable(file, ArcPens, dir[1], base, [](CFile& f, const ArcPen& p) { WriteArcPen(f, p); });
    if ((mask & kMaskPolBrushes) && !PolBrushes.empty())
      WriteTable(file, PolBrushes, dir[2], base, [](CFile& f, const PolBrush& b) { WritePolBrush(f, b); });
    const std::pair<const PointTable*, int32_t> points[] = {
        {&PntPats, kMaskPntPats}, {&ArcArrows, kMaskArcArrows}, {&TexBoxes, kMaskTexBoxes}};
    for (int t = 0; t < 3; ++t) {
      if ((mask & points[t].second) && !points[t].first->empty())
        WriteTable(file, *points[t].first, dir[size_t(3 + t)], base,
                   [](CFile& f, const PntPat& p) { WritePointStyle(f, p); });
    }
    if (mask & kMaskCoord) {
      dir[kEntryCoord] = {static_cast<int32_t>(CoordInfoData::kSize), 0, static_cast<int64_t>(CoordInfoData::kSize),
                          static_cast<int64_t>(file.GetPosition()) - base};
      const auto bytes = Data().ToBytes();
      file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    if (mask & kMaskPalette) {
      const int64_t at = static_cast<int64_t>(file.GetPosition());
      KwBinaryWriter w;
      w.WriteI32(static_cast<int32_t>(PaletteIds.size()));
      for (uint32_t id : PaletteIds) w.WriteU32(id);
      w.WriteI32(static_cast<int32_t>(ColumnWidths.size()));
      for (int32_t width : ColumnWidths) w.WriteI32(width);
      Palette.Write(w);
      WriteBuffer(file, w);
      dir[kEntryPalette] = {1, 0, static_cast<int64_t>(file.GetPosition()) - at, at - base};
      KwBinaryWriter extra;
      extra.WriteI32(kExtraSize);
      extra.WriteZeros(12);
      extra.WriteI32(AuxValue2);
      extra.WriteI32(AuxValue1);
      extra.WriteZeros(kExtraSize - 24);
      dir[kEntryExtra] = {kExtraSize, 0, kExtraSize, static_cast<int64_t>(file.GetPosition()) - base};
      WriteBuffer(file, extra);
    }
    WriteNamedTextSection(file, dir[kEntryTexts], base);
    WriteXmlObjectSection(file, dir[kEntryXml], base);
    WriteKeyPairsSection(file, dir[kEntryKeys], base);

    const int64_t end = static_cast<int64_t>(file.GetPosition());
    KwBinaryWriter header;
    header.WriteI32(kHeaderSize);
    header.WriteI32(kVersion);
    header.WriteI32(1);  // every record carries its extension
    header.WriteI32(0);
    for (const _FILEPTR& e : dir) e.Write(header);
    header.WriteZeros(kHeaderSize - kDirectoryAt - kEntries * _FILEPTR::kSize);
    Seek(file, headerAt);
    WriteBuffer(file, header);
    Seek(file, end);
  } catch (const CFileException& e) {
    KwSetLastErrorFromErrno(e.m_lOsError > 0 ? static_cast<int>(e.m_lOsError) : EIO, file.GetFilePath());
    return VltFail(error, kErrWrite);
  }
  if (error) *error = 0;
  return 1;
}

int RenderParams::ReadBinary(CFile& file, int32_t* error, KwProgress* progress, int32_t mask) {
  const int64_t base = static_cast<int64_t>(file.GetPosition());
  VltInfoBlock block;
  int32_t code = 0;
  const bool read = block.Read(&file, &code) != 0;
  if (!read || block.GetKind() != VltInfoBlock::kKindRenderParams || block.GetFormat() < VltInfoBlock::kFormatCurrent) {
    if (read) code = kErrKind;
    if (error) *error = code;
    Seek(file, base);
    const int result = ReadBinaryV6(file, error, progress, mask);
    if (result && error) *error = 0;
    return result;
  }
  uint8_t headerBytes[kHeaderSize];
  if (ReadSome(file, headerBytes, kHeaderSize) != kHeaderSize)
    return VltFail(error, kErrHeaderShort, u"rendering parameters: the header is cut short");
  KwBinaryReader h{std::span<const uint8_t>(headerBytes)};
  const int32_t size = h.I32();
  const int32_t version = h.I32();
  const int32_t recordForm = h.I32();
  h.I32();
  if (size != kHeaderSize || version != kVersion)
    return VltFail(error, kErrHeaderBad, u"rendering parameters: the header's size or version is wrong");
  std::array<_FILEPTR, kEntries> dir{};
  for (_FILEPTR& e : dir) e.Read(h);

  KwString name;
  if (dir[kEntryName].count > 0) ReadSectionString(file, dir[kEntryName], name, base, 0);
  SetName(name.c_str());

  const bool extension = recordForm >= 1;
  if ((mask & kMaskArcPens) && dir[1].count > 0) {
    ReadTable(file, ArcPens, dir[1], base,
              [extension](CFile& f, ArcPen& p) { return extension ? ReadArcPen(f, p) : ReadArcPenCore(f, p); });
    SortArcPens(1);
  }
  if ((mask & kMaskPolBrushes) && dir[2].count > 0) {
    ReadTable(file, PolBrushes, dir[2], base,
              [extension](CFile& f, PolBrush& b) { return extension ? ReadPolBrush(f, b) : ReadPolBrushCore(f, b); });
    SortPolBrushes(1);
  }
  const auto readPoint = [extension](CFile& f, PntPat& p) {
    return extension ? ReadPointStyle(f, p) : ReadPointStyleCore(f, p);
  };
  if ((mask & kMaskPntPats) && dir[3].count > 0) {
    ReadTable(file, PntPats, dir[3], base, readPoint);
    SortPntPats(1);
  }
  if ((mask & kMaskArcArrows) && dir[4].count > 0) {
    ReadTable(file, ArcArrows, dir[4], base, readPoint);
    SortArcArrows(1);
  }
  if ((mask & kMaskTexBoxes) && dir[5].count > 0) {
    ReadTable(file, TexBoxes, dir[5], base, readPoint);
    SortTextBoxes(1);
  }
  if ((mask & kMaskCoord) && dir[kEntryCoord].count > 0 && Seek(file, base + dir[kEntryCoord].offset)) {
    std::array<uint8_t, CoordInfoData::kSize> bytes{};
    if (VltReadExact(file, bytes.data(), bytes.size()) && Data().FromBytes(bytes)) Recalc();
  }
  PaletteIds.clear();
  ColumnWidths.clear();
  if ((mask & kMaskPalette) && dir[kEntryPalette].count > 0)
    ReadPaletteSection(file, base + dir[kEntryPalette].offset, static_cast<int>(PaletteWindowBlock::kSize), false,
                       true);
  if ((mask & kMaskPalette) && dir[kEntryExtra].count > 0) ReadExtraBlock(file, base + dir[kEntryExtra].offset);
  if (dir[kEntryTexts].count > 0) ReadNamedTextSection(file, dir[kEntryTexts], base);
  if (dir[kEntryXml].count > 0) ReadXmlObjectSection(file, dir[kEntryXml], base);
  if (dir[kEntryKeys].count > 0) ReadKeyPairsSection(file, dir[kEntryKeys], base);
  if (error) *error = 0;
  return 1;
}
