// Widening of old compound cells. The style records inside a circle cell are converted
// through the readers of the oldest style records (ArcPenV5, PolBrushV5) and then
// laid into the cell at the places the cell texts and the current column read them.
#include "model/db/VltDbOldCells.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "foundation/KwWinApi.h"
#include "model/base/StyleRecordsV5.h"
#include "model/db/VltCellText.h"
#include "platform/KwBinary.h"
#include "platform/KwRecords.h"

namespace {

void Copy(const uint8_t* old, size_t from, uint8_t* cell, size_t to, size_t n) {
  std::memcpy(cell + to, old + from, n);
}

// True (with the new size word written) when the old size word is the expected one.
bool Head(const uint8_t* old, uint32_t oldSize, uint8_t* cell, uint32_t newSize) {
  const bool ok = VltCellU32(old, 0) == oldSize;
  VltPutU32(cell, 0, ok ? newSize : 0);
  return ok;
}

void PutUnits(uint8_t* p, const KwString& text, size_t units) {
  const size_t n = std::min(text.size(), units - 1);
  for (size_t i = 0; i < n; ++i) {
    p[2 * i] = uint8_t(text[i]);
    p[2 * i + 1] = uint8_t(text[i] >> 8);
  }
}

void PutScale(uint8_t* p, const ScaleDispControl& s) {
  VltPutI32(p, 0, s.Ctrl);
  VltPutF32(p, 4, s.MinDenomi);
  VltPutF32(p, 8, s.MaxDenomi);
}

// The line style record of a circle cell (792 bytes).
void PutArcPen(uint8_t* p, const ArcPen& pen) {
  PutUnits(p, pen.CaptionText(), 262);
  VltPutI32(p, 524, pen.Range0);
  VltPutI32(p, 528, pen.Range1);
  VltPutU32(p, 532, pen.Style);
  VltPutI32(p, 536, pen.Pattern);
  VltPutU32(p, 540, pen.Color);
  VltPutF32(p, 544, pen.Width);
  p[548] = pen.DashCount;
  p[549] = pen.GdiplusFlag;
  p[550] = pen.AuroraFlag;
  p[551] = pen.Alpha;
  for (size_t i = 0; i < 12; ++i) VltPutF32(p, uint32_t(552 + 4 * i), pen.DashStyle[i]);
  VltPutI32(p, 600, pen.Line2D);
  PutScale(p + 612, pen.Scale);
}

// The fill style record of a circle cell (716 bytes).
void PutPolBrush(uint8_t* p, const PolBrush& brush) {
  PutUnits(p, brush.CaptionText(), 262);
  VltPutI32(p, 524, brush.Range0);
  VltPutI32(p, 528, brush.Range1);
  VltPutU32(p, 532, brush.Color);
  VltPutU32(p, 536, brush.ColorTP);
  p[540] = brush.Pattern;
  p[544] = brush.Mode;
  p[545] = brush.Alpha2;
  p[546] = brush.Gamma;
  p[547] = brush.GdiplusFlag;
  VltPutI32(p, 548, brush.ExBrush);
  VltPutF32(p, 556, brush.Factor);
  p[560] = brush.SizeFix;
  p[561] = brush.Alpha;
  p[562] = brush.AuroraFlag;
  VltPutF32(p, 564, brush.AuroraWidth);
  PutScale(p + 576, brush.Scale);
}

// The v6 pen part (228 bytes) and brush part (192 bytes): their UTF-16 name of at most 64
// characters and their words at the current record's places. Both open with the name and a
// run of words that keep their order.
void V6PartHead(const uint8_t* old, uint8_t* p, size_t leadingWords) {
  for (size_t i = 0; i < 64 && (old[2 * i] | old[2 * i + 1]); ++i) Copy(old, 2 * i, p, 2 * i, 2);
  for (size_t k = 0; k < leadingWords; ++k) Copy(old, 128 + 4 * k, p, 524 + 4 * k, 4);
}

void V6PenPart(const uint8_t* old, uint8_t* p) {
  V6PartHead(old, p, 5);
  Copy(old, 148, p, 544, 4);
  Copy(old, 152, p, 548, 2);
  Copy(old, 155, p, 551, 1);
  Copy(old, 156, p, 552, 48);
  Copy(old, 204, p, 600, 4);
  Copy(old, 216, p, 612, 12);
}

void V6BrushPart(const uint8_t* old, uint8_t* p) {
  V6PartHead(old, p, 4);
  Copy(old, 144, p, 540, 1);
  Copy(old, 148, p, 544, 4);
  Copy(old, 152, p, 548, 4);
  Copy(old, 160, p, 556, 4);
  Copy(old, 164, p, 560, 3);
  Copy(old, 168, p, 564, 4);
  Copy(old, 180, p, 576, 12);
}

}  // namespace

int32_t VltV6CellSize(int32_t kind) {
  switch (kind) {
    case 1:
    case 12:
    case 15:
      return 4;
    case 3:
    case 4:
    case 16:
      return 8;
    case 5:
      return 1;
    case 11:
      return 108;
    case 13:
      return 40;
    case 17:
      return 1540;
    case 18:
      return 140;
    case 22:
    case 26:
      return 104;
    case 24:
      return 12;
    case 25:
      return 316;
    case 27:
      return 0;
    default:
      return 16;
  }
}

int32_t VltOldCellSize(int32_t kind) {
  switch (kind) {
    case 1:
    case 12:
    case 15:
    case 19:
    case 20:
      return 4;
    case 3:
    case 4:
    case 6:
    case 16:
    case 21:
    case 23:
      return 8;
    case 5:
    case 14:
      return 1;
    case 11:
      return 68;
    case 13:
      return 32;
    case 17:
      return 328;
    case 18:
      return 104;
    case 22:
    case 26:
      return 68;
    case 24:
      return 12;
    case 25:
      return 232;
    case 27:
      return 0;
    default:
      return 16;
  }
}

void OldFontCellToCurrent(const uint8_t* old, uint8_t* cell) {
  std::memset(cell, 0, kVltFontCellSize);
  Head(old, 68, cell, kVltFontCellSize);
  Copy(old, 4, cell, 4, 4);
  LOGFONTA a;
  KwBinaryReader in(std::span<const uint8_t>(old + 8, LOGFONTA::kSize));
  a.Read(in);
  LOGFONTW w;
  KwLogFontFromA(&a, &w);
  KwBinaryWriter out;
  w.Write(out);
  std::memcpy(cell + 16, out.Buffer().data(), std::min<size_t>(out.Buffer().size(), kVltFontCellSize - 16));
}

void OldTextSizeCellToCurrent(const uint8_t* old, uint8_t* cell) {
  std::memset(cell, 0, kVltTextSizeCellSize);
  Head(old, 32, cell, kVltTextSizeCellSize);
  Copy(old, 4, cell, 4, 4);
  Copy(old, 8, cell, 16, 24);
}

void OldArrowCellToCurrent(const uint8_t* old, uint8_t* cell) {
  std::memset(cell, 0, kVltArcArrowCellSize);
  Head(old, 104, cell, kVltArcArrowCellSize);
  for (size_t part = 0; part < 3; ++part) Copy(old, 4 + 28 * part, cell, 4 + 40 * part, 28);
}

void OldTextBoxCellToCurrent(const uint8_t* old, uint8_t* cell) {
  std::memset(cell, 0, kVltTextBoxCellSize);
  Head(old, 68, cell, kVltTextBoxCellSize);
  Copy(old, 4, cell, 4, 24);  // three int32, a float, an int32, a float
  VltPutI32(cell, 28, 1);
  Copy(old, 28, cell, 32, 4);
  Copy(old, 32, cell, 48, 4);
  Copy(old, 36, cell, 64, 12);
  Copy(old, 48, cell, 76, 2);
  Copy(old, 52, cell, 80, 4);
  Copy(old, 56, cell, 84, 1);
}

void OldNoteCellToCurrent(const uint8_t* old, uint8_t* cell) {
  std::memset(cell, 0, kVltTextAttrCellSize);
  Head(old, 232, cell, kVltTextAttrCellSize);
  Copy(old, 8, cell, 8, 4);
  OldFontCellToCurrent(old + 16, cell + 16);
  Copy(old, 84, cell, 124, 4);
  OldTextSizeCellToCurrent(old + 88, cell + 128);
  OldTextBoxCellToCurrent(old + 120, cell + 168);
  Copy(old, 188, cell, 272, 12);
  Copy(old, 200, cell, 284, 8);
  Copy(old, 208, cell, 292, 4);
  Copy(old, 212, cell, 296, 1);
}

void OldCircleCellToCurrent(const uint8_t* old, uint8_t* cell) {
  std::memset(cell, 0, kVltCircleCellSize);
  if (!Head(old, kVltOldCircleCellSize, cell, kVltCircleCellSize)) return;
  ArcPen pen;
  ArcPenV5::Unpack(std::span<const uint8_t, ArcPenV5::kSize>(old + 4, ArcPenV5::kSize)).ToArcPenFull(pen);
  PutArcPen(cell + 4, pen);
  PolBrush brush;
  PolBrushV5::Unpack(std::span<const uint8_t>(old + 168, PolBrushV5::kSize)).ToPolBrush(brush);
  PutPolBrush(cell + 796, brush);
  Copy(old, 296, cell, 1512, 8);
  Copy(old, 304, cell, 1520, 4);
}

void V6CircleCellToCurrent(const uint8_t* old, uint8_t* cell) {
  std::memset(cell, 0, kVltCircleCellSize);
  if (!Head(old, kVltV6CircleCellSize, cell, kVltCircleCellSize)) return;
  V6PenPart(old + 4, cell + 4);
  V6BrushPart(old + 232, cell + 796);
  Copy(old, 424, cell, 1512, 8);
  Copy(old, 432, cell, 1520, 4);
}

void ConvertOldCell(int32_t kind, const uint8_t* old, uint8_t* cell) {
  switch (kind) {
    case 1:
    case 2:
    case 12:
    case 15:
    case 19:
    case 20:
      std::memcpy(cell, old, 4);
      break;
    case 3:
    case 4:
    case 6:
    case 16:
    case 21:
    case 23:
      std::memcpy(cell, old, 8);
      break;
    case 5:
    case 14:
      cell[0] = old[0];
      break;
    case 11:
      OldFontCellToCurrent(old, cell);
      break;
    case 13:
      OldTextSizeCellToCurrent(old, cell);
      break;
    case 17:
      OldCircleCellToCurrent(old, cell);
      break;
    case 18:
      OldArrowCellToCurrent(old, cell);
      break;
    case 22:
    case 26:
      OldTextBoxCellToCurrent(old, cell);
      break;
    case 24:
      std::memcpy(cell, old, 12);
      break;
    case 25:
      OldNoteCellToCurrent(old, cell);
      break;
    default:
      break;  // 7 to 10 keep the cell as allocated; kinds above 26 write nothing
  }
}

void UpgradeOldestCell(int32_t kind, uint8_t* old, uint8_t* rebuilt) {
  if (kind == 18) {
    VltPutI32(old, 32, VltCellI32(old, 32) % 100);
    for (uint32_t part = 4; part <= 60; part += 28)
      if (VltCellI32(old, part) == 0) VltPutF32(old, part + 8, 0.0f);
  } else if (kind == 17) {
    std::memset(rebuilt, 0, kVltOldCircleCellSize);
    Head(old, kVltOldestCircleCellSize, rebuilt, kVltOldCircleCellSize);
    Copy(old, 4, rebuilt, 4, 164);
    Copy(old, 168, rebuilt, 168, 120);
    // The brush part grows by its new words: 0, 1.0, then zeros.
    VltPutI32(rebuilt, 280, 0);
    VltPutF32(rebuilt, 284, 1.0f);
    Copy(old, 288, rebuilt, 296, 8);
    Copy(old, 296, rebuilt, 304, 4);
  }
}
