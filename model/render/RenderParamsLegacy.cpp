// Older binary bodies of rendering parameters, read and never written: the version-6
// form (16-byte directory entries, records back to back), the version-5 form (the
// 496-byte container header, ANSI records) and the 532-byte form of the oldest files.
// Every count and size they hold is checked against what is left in the file before it
// is used; a record that cannot be read ends its table, an image that cannot be read is
// left out. The palette-window section is shared by every form.
#include <algorithm>
#include <cstring>

#include "foundation/KwCodePage.h"
#include "foundation/KwWinApi.h"
#include "graphics/KwDibFile.h"
#include "model/base/VltFileError.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltSection.h"
#include "model/render/RenderParams.h"
#include "model/render/RenderParamsRecords.h"

namespace {

constexpr int32_t kHeaderSizeV6 = 784;
constexpr int32_t kHeaderSizeV5 = 1296;
constexpr int32_t kHeaderSizeV4 = 532;
constexpr int32_t kMaxImageSize = 0x100000;

bool Seek(CFile& file, int64_t position) { return position >= 0 && file.Seek(position, CFile::begin) == position; }

uint64_t Left(const CFile& file) { return VltBytesLeft(file); }

int32_t I32At(const uint8_t* b) {
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

void PutI32(uint8_t* b, int32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

bool ReadI32(CFile& file, int32_t& v) {
  uint8_t b[4];
  if (!VltReadExact(file, b, 4)) return false;
  v = I32At(b);
  return true;
}

// The 256-byte block of the oldest files in the 520-byte layout.
std::array<uint8_t, 520> From256(const uint8_t* old) {
  std::array<uint8_t, 520> b{};
  PutI32(&b[0], 520);
  const std::pair<int, int> moves[] = {{4, 4},     {8, 8},     {12, 12},   {16, 68},   {20, 72},   {24, 132},
                                       {28, 136},  {92, 204},  {96, 208},  {100, 212}, {104, 216}, {108, 220},
                                       {128, 240}, {132, 244}, {136, 248}, {140, 252}, {144, 256}, {148, 140}};
  for (const auto& [from, to] : moves) std::memcpy(&b[size_t(to)], old + from, 4);
  std::memcpy(&b[144], old + 32, LOGFONTA::kSize);
  std::memcpy(&b[224], old + 112, 16);
  return b;
}

// The 520-byte block in the current 552-byte layout (the font face converted).
std::array<uint8_t, PaletteWindowBlock::kSize> From520(const uint8_t* old) {
  std::array<uint8_t, PaletteWindowBlock::kSize> b{};
  std::memcpy(&b[0], old, 144);
  PutI32(&b[0], static_cast<int32_t>(PaletteWindowBlock::kSize));
  KwBinaryReader fontIn(std::span<const uint8_t>(old + 144, LOGFONTA::kSize));
  LOGFONTA fontA;
  fontA.Read(fontIn);
  LOGFONTW fontW;
  KwLogFontFromA(&fontA, &fontW);
  KwBinaryWriter fontOut;
  fontW.Write(fontOut);
  std::memcpy(&b[144], fontOut.Buffer().data(), LOGFONTW::kSize);
  const std::pair<int, int> moves[] = {{204, 236}, {208, 240}, {212, 244}, {216, 248}, {220, 252}, {240, 272},
                                       {244, 276}, {248, 280}, {252, 284}, {256, 288}, {260, 292}};
  for (const auto& [from, to] : moves) std::memcpy(&b[size_t(to)], old + from, 4);
  std::memcpy(&b[256], old + 224, 16);
  std::memcpy(&b[296], old + 264, 3);
  std::memcpy(&b[300], old + 268, 3);
  return b;
}

// An image of an older point record: size raw bytes when 0 < size < 1 MiB and present.
StyleBlob ReadOldPointImage(CFile& file, const PntPatV5& record, bool convertV5) {
  if (record.ExPat() > 0 || !record.HasImage()) return nullptr;
  const int32_t size = record.ImageSize();
  if (size <= 0 || size >= kMaxImageSize || static_cast<uint64_t>(size) > Left(file)) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!VltReadExact(file, bytes.data(), bytes.size())) return nullptr;
  if (convertV5 && bytes.size() >= 4 && I32At(bytes.data()) == 56) return VSymbolFromV5(bytes);
  return std::make_shared<std::vector<uint8_t>>(std::move(bytes));
}

StyleBlob DibBlob(CFile& file) {
  PackedDib dib = DibRead(file);
  return dib.empty() ? nullptr : std::make_shared<std::vector<uint8_t>>(std::move(dib));
}

}  // namespace

// ---- palette window, shared ---------------------------------------------------------------------

void RenderParams::ReadPaletteSection(CFile& file, int64_t offset, int blockSize, bool oldIds, bool strictIds) {
  if (!Seek(file, offset)) return;
  const int total = GetStyleCount();
  int32_t n1 = 0;
  if (ReadI32(file, n1)) {
    if (n1 > 0 && n1 < kMaxPaletteIds && n1 <= total && uint64_t(n1) * 4 <= Left(file)) {
      for (int32_t i = 0; i < n1; ++i) {
        int32_t id = 0;
        if (!ReadI32(file, id)) break;
        PaletteIds.push_back(oldIds ? PaletteId::FromV4(static_cast<uint32_t>(id)) : static_cast<uint32_t>(id));
      }
    } else if (n1 > 0) {
      file.Seek(static_cast<int64_t>(n1) * 4, CFile::current);
    }
    int32_t n2 = 0;
    if (ReadI32(file, n2) && n2 > 0 && n2 < kMaxColumnWidths && uint64_t(n2) * 4 <= Left(file)) {
      for (int32_t i = 0; i < n2; ++i) {
        int32_t width = 0;
        if (!ReadI32(file, width)) break;
        ColumnWidths.push_back(width);
      }
    }
    std::vector<uint8_t> block(static_cast<size_t>(blockSize));
    if (VltReadExact(file, block.data(), block.size()) && I32At(block.data()) == blockSize) {
      if (blockSize == 256) {
        const auto b520 = From256(block.data());
        Palette.Read(From520(b520.data()));
      } else if (blockSize == 520) {
        Palette.Read(From520(block.data()));
      } else {
        Palette.Read(block);
      }
    }
  }
  bool fits = strictIds ? PaletteIdsFitTables() : (!PaletteIds.empty() && GetPaletteIdCount() == total);
  if (fits && !strictIds)
    fits = std::all_of(PaletteIds.begin(), PaletteIds.end(), [](uint32_t id) { return (id & 0xFF000000u) != 0; });
  if (!fits) RebuildPaletteIds(1);
}

void RenderParams::ReadExtraBlock(CFile& file, int64_t offset) {
  uint8_t extra[64];
  if (!Seek(file, offset) || !VltReadExact(file, extra, sizeof extra) || I32At(extra) != 64) return;
  AuxValue2 = I32At(extra + 16);
  AuxValue1 = I32At(extra + 20);
}

// ---- version 6 ---------------------------------------------------------------------------------

int RenderParams::ReadBinaryV6(CFile& file, int32_t* error, KwProgress* progress, int32_t mask) {
  const int64_t base = static_cast<int64_t>(file.GetPosition());
  VltInfoBlockV6 block;
  int32_t code = 0;
  const bool read = block.Read(&file, &code) != 0;
  if (!read || block.GetKind() != VltInfoBlock::kKindRenderParams ||
      block.GetFormat() < VltInfoBlock::kMinOlderFormat) {
    // A code already set by a newer reader stays when this one has none of its own.
    if (read) code = kErrKind;
    if (error && code != 0) *error = code;
    Seek(file, base);
    const int result = ReadLegacyBinary(file, error, progress);
    if (result && error) *error = 0;
    return result;
  }
  uint8_t header[kHeaderSizeV6];
  if (!VltReadExact(file, header, sizeof header))
    return VltFail(error, kErrHeaderShort, u"rendering parameters (version 6): the header is cut short");
  if (I32At(header) != kHeaderSizeV6 || I32At(header + 4) != 6)
    return VltFail(error, kErrHeaderBad, u"rendering parameters (version 6): the header's size or version is wrong");
  std::array<_FILEPTR_S, 32> dir{};
  KwBinaryReader h(std::span<const uint8_t>(header + 16, 32 * _FILEPTR_S::kSize));
  for (_FILEPTR_S& e : dir) e.Read(h);

  KwString name;
  if (dir[0].count > 0) ReadSectionStringV6(file, dir[0], name, base, 0);
  SetName(name.c_str());

  const auto readTable = [&](auto& table, int entry, auto reader) {
    if (dir[size_t(entry)].count <= 0 || !Seek(file, base + dir[size_t(entry)].offset)) return;
    for (int32_t i = 0; i < dir[size_t(entry)].count && Left(file) > 0; ++i) {
      typename std::remove_reference_t<decltype(table)>::value_type slot;
      if (reader(file, slot.Style)) table.push_back(std::move(slot));
    }
  };
  if (mask & kMaskArcPens) readTable(ArcPens, 1, ReadArcPenV6);
  if (mask & kMaskPolBrushes) readTable(PolBrushes, 2, ReadPolBrushV6);
  if (mask & kMaskPntPats) readTable(PntPats, 3, ReadPointStyleV6);
  if (mask & kMaskArcArrows) readTable(ArcArrows, 4, ReadPointStyleV6);
  if (mask & kMaskTexBoxes) readTable(TexBoxes, 5, ReadPointStyleV6);

  if ((mask & kMaskCoord) && dir[10].count > 0 && Seek(file, base + dir[10].offset)) {
    std::array<uint8_t, CoordInfoData::kSize> bytes{};
    if (VltReadExact(file, bytes.data(), bytes.size()) && Data().FromBytes(bytes)) Recalc();
  }
  PaletteIds.clear();
  ColumnWidths.clear();
  if ((mask & kMaskPalette) && dir[11].count > 0)
    ReadPaletteSection(file, base + dir[11].offset, static_cast<int>(PaletteWindowBlock::kSize), false, true);
  if ((mask & kMaskPalette) && dir[12].count > 0) ReadExtraBlock(file, base + dir[12].offset);
  SetFormatVersion(600);
  if (error) *error = 0;
  return 1;
}

// ---- version 5 and the 532-byte form ----------------------------------------------------------

int RenderParams::ReadLegacyBinary(CFile& file, int32_t*, KwProgress*) {
  const int64_t start = static_cast<int64_t>(file.GetPosition());
  if (ReadBinaryV5(file, 1, 1)) return 1;
  Seek(file, start);
  return ReadBinaryV4(file, 1, 1);
}

namespace {

// Reads count ANSI pens; a short record ends the table.
void ReadPensV5(RenderParams& set, CFile& file, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    std::array<uint8_t, ArcPenV5::kSize> bytes;
    if (!VltReadExact(file, bytes.data(), bytes.size())) break;
    const ArcPenV5 record = ArcPenV5::Unpack(bytes);
    ArcPen pen;
    record.ToArcPenFull(pen);
    if (record.HasDib()) pen.PatternBitmap = DibBlob(file);
    set.AddArcPens(&pen, 1, 0);
  }
}

// Brush records of recordSize bytes; with the image marker set a packed DIB follows.
void ReadBrushesV5(RenderParams& set, CFile& file, int32_t count, size_t recordSize, float factor) {
  for (int32_t i = 0; i < count; ++i) {
    std::array<uint8_t, PolBrushV5::kSize> bytes{};
    if (!VltReadExact(file, bytes.data(), recordSize)) break;
    PolBrushV5 record = PolBrushV5::Unpack(std::span<const uint8_t>(bytes.data(), recordSize));
    if (record.HasDib()) {
      const int64_t before = static_cast<int64_t>(file.GetPosition());
      record.image = DibBlob(file);
      if (!record.image) Seek(file, before);
    }
    PolBrush brush;
    record.ToPolBrush(brush);
    brush.Factor = factor;
    set.AddPolBrushes(&brush, 1, 0);
  }
}

void ReadPointsV5(RenderParams& set, CFile& file, int32_t count, bool wide, RenderParams::PointTable& table) {
  for (int32_t i = 0; i < count; ++i) {
    std::array<uint8_t, PntPatV5::kWideSize> bytes{};
    const size_t size = wide ? PntPatV5::kWideSize : PntPatV5::kSize;
    if (!VltReadExact(file, bytes.data(), size)) break;
    PntPatV5 record = PntPatV5::Unpack(std::span<const uint8_t>(bytes.data(), size), wide);
    record.image = ReadOldPointImage(file, record, true);
    PntPat pat;
    record.ToPntPat(pat);
    set.AddStylesToTable(table, &pat, 1, 0);
  }
}

void SortIfMany(RenderParams& set, bool sort) {
  if (!sort) return;
  if (set.GetArcPenCount() > 1) set.SortArcPens(1);
  if (set.GetPolBrushCount() > 1) set.SortPolBrushes(1);
  if (set.GetPntPatCount() > 1) set.SortPntPats(1);
  if (set.GetArcArrowCount() > 1) set.SortArcArrows(1);
  if (set.GetTextBoxCount() > 1) set.SortTextBoxes(1);
}

// The 420-byte older descriptor at the file's position.
void ReadLegacyCoord(RenderParams& set, CFile& file) {
  std::array<uint8_t, CoordInfoData::kLegacySize> legacy{};
  if (!VltReadExact(file, legacy.data(), legacy.size())) return;
  CoordInfoData data;
  CoordInfoData::FromLegacy(data, legacy, nullptr);
  set.SetCoordParam(data);
  set.Recalc();
}

}  // namespace

int RenderParams::ReadBinaryV5(CFile& file, int readName, int sortTables) {
  const int64_t base = static_cast<int64_t>(file.GetPosition());
  VltFileHeader legacy;
  if (!legacy.ReadFrom(file) || !legacy.Check(nullptr, nullptr) || legacy.GetKind() != 10 || legacy.GetVersion() < 5)
    return 0;
  uint8_t header[kHeaderSizeV5];
  if (!VltReadExact(file, header, sizeof header) || I32At(header) != kHeaderSizeV5 || I32At(header + 4) != 5) return 0;
  std::array<std::pair<int32_t, int64_t>, 128> dir{};
  for (size_t i = 0; i < dir.size(); ++i) dir[i] = {I32At(header + 16 + 8 * i), base + I32At(header + 20 + 8 * i)};

  if (readName) {
    KwString name;
    const int32_t length = dir[0].first;
    if (length >= 1 && uint64_t(length) <= file.GetLength() && Seek(file, dir[0].second)) {
      std::vector<uint8_t> bytes(static_cast<size_t>(length), 0);
      const uint32_t got = file.Read(bytes.data(), static_cast<uint32_t>(length));
      bytes.resize(got);
      name = AnsiFieldText(bytes);
    }
    SetName(name.c_str());
  }
  if (dir[1].first > 0 && Seek(file, dir[1].second)) ReadPensV5(*this, file, dir[1].first);
  if (dir[2].first > 0 && Seek(file, dir[2].second)) ReadBrushesV5(*this, file, dir[2].first, PolBrushV5::kSize, 0);
  if (dir[3].first > 0 && Seek(file, dir[3].second)) ReadPointsV5(*this, file, dir[3].first, false, PntPats);
  if (dir[4].first > 0 && Seek(file, dir[4].second)) ReadPointsV5(*this, file, dir[4].first, true, ArcArrows);
  if (dir[5].first > 0 && Seek(file, dir[5].second)) ReadPointsV5(*this, file, dir[5].first, true, TexBoxes);
  SortIfMany(*this, sortTables != 0);
  if (dir[10].first > 0 && Seek(file, dir[10].second)) ReadLegacyCoord(*this, file);
  PaletteIds.clear();
  ColumnWidths.clear();
  if (dir[11].first > 0) ReadPaletteSection(file, dir[11].second, 520, false, false);
  if (dir[12].first > 0) ReadExtraBlock(file, dir[12].second);
  SetFormatVersion(500);
  return 1;
}

int RenderParams::ReadBinaryV4(CFile& file, int readName, int sortTables) {
  uint8_t header[kHeaderSizeV4];
  if (!VltReadExact(file, header, sizeof header) || I32At(header) != kHeaderSizeV4) return 0;
  const int32_t version = I32At(header + 4);
  if (version != 4 && version != 5) return 0;
  if (readName) SetName(AnsiFieldText(std::span<const uint8_t>(header + 8, 256)).c_str());
  const int32_t pens = I32At(header + 264), brushes = I32At(header + 268), points = I32At(header + 272);
  const int32_t coordAt = I32At(header + 276), paletteAt = I32At(header + 280);
  // Positions in this form count from the start of the stream.
  if (version == 5) Seek(file, I32At(header + 340));
  ReadPensV5(*this, file, pens);
  if (sortTables && GetArcPenCount() > 1) SortArcPens(1);
  if (version == 5) {
    Seek(file, I32At(header + 344));
    ReadBrushesV5(*this, file, brushes, PolBrushV5::kSize, 0);
  } else {
    ReadBrushesV5(*this, file, brushes, PolBrushV5::kSizeV4, 1.0f);
  }
  if (sortTables && GetPolBrushCount() > 1) SortPolBrushes(1);
  if (version == 5) Seek(file, I32At(header + 348));
  ReadPointsV5(*this, file, points, false, PntPats);
  if (sortTables && GetPntPatCount() > 1) SortPntPats(1);
  if (coordAt > 0 && Seek(file, coordAt)) ReadLegacyCoord(*this, file);
  PaletteIds.clear();
  ColumnWidths.clear();
  if (paletteAt > 0) ReadPaletteSection(file, paletteAt, 256, true, false);
  SetFormatVersion(400);
  return 1;
}
