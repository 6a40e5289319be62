#include "model/base/StyleFileRecords.h"

#include <algorithm>
#include <cstring>

#include "model/base/VltBase.h"
#include "model/base/VltSection.h"

namespace {

constexpr size_t kFileCaptionUnits = 64;
constexpr size_t kExtensionCaptionUnits = 262;
constexpr size_t kReserveOffset = 524;

// Writes through a little-endian buffer into the fixed record (which it fills exactly).
template <size_t N>
void Emit(const KwBinaryWriter& w, std::span<uint8_t, N> record) {
  std::fill(record.begin(), record.end(), uint8_t(0));
  std::copy_n(w.Buffer().begin(), std::min(N, w.Buffer().size()), record.begin());
}

void WriteCaption(KwBinaryWriter& w, const StyleCaption& caption, size_t units) {
  w.WriteFixedString(CaptionText(caption), units);
}

void ReadCaption(KwBinaryReader& r, StyleCaption& caption, size_t units) {
  KwString text;
  r.ReadFixedString(text, units);
  SetCaptionText(caption, text);
}

uint32_t Flag(bool set) { return set ? 1u : 0u; }

}  // namespace

// ---- line style -------------------------------------------------------------------------

void WriteFileRecord(const ArcPen& pen, std::span<uint8_t, kArcPenFileRecordSize> record) {
  KwBinaryWriter w;
  WriteCaption(w, pen.Caption, kFileCaptionUnits);
  w.WriteI32(pen.Range0);
  w.WriteI32(pen.Range1);
  w.WriteU32(pen.Style);
  w.WriteI32(pen.Pattern);
  w.WriteU32(pen.Color);
  w.WriteF32(pen.Width);
  w.WriteU8(pen.DashCount);
  w.WriteU8(pen.GdiplusFlag);
  w.WriteU8(pen.AuroraFlag);
  w.WriteU8(pen.Alpha);
  for (float dash : pen.DashStyle) w.WriteF32(dash);
  w.WriteI32(pen.Line2D);
  w.WriteU32(Flag(pen.PatternBitmap != nullptr));
  pen.Scale.Write(w);
  w.WriteU32(Flag(pen.VectorPattern != nullptr));
  w.WriteI32(pen.VectorPattern ? pen.VectorPatternSize : 0);
  w.WriteF32(pen.VpatFactor);
  w.WriteU32(pen.VpatBits);
  w.WriteU8(pen.FixSize);
  w.WriteU8(pen.WidthCtrl);
  w.WriteU8(pen.Gamma);
  w.WriteU8(pen.Alpha2);
  w.WriteU32(pen.Color2);
  w.WriteU8(pen.UserStyleFlags);
  w.WriteU8(pen.OverlayOrder);
  w.WriteU8(pen.SideLineMode);
  w.WriteU8(pen.SegmentFlag);
  w.WriteF32(pen.SideLineDistance);
  w.WriteU32(0);
  Emit(w, record);
}

int ReadFileRecord(std::span<const uint8_t, kArcPenFileRecordSize> record, ArcPen& pen) {
  pen = ArcPen{};
  KwBinaryReader r(record);
  ReadCaption(r, pen.Caption, kFileCaptionUnits);
  pen.Range0 = r.I32();
  pen.Range1 = r.I32();
  pen.Style = r.U32();
  pen.Pattern = r.I32();
  pen.Color = r.U32();
  pen.Width = r.F32();
  pen.DashCount = r.U8();
  pen.GdiplusFlag = r.U8();
  pen.AuroraFlag = r.U8();
  pen.Alpha = r.U8();
  for (float& dash : pen.DashStyle) dash = r.F32();
  pen.Line2D = r.I32();
  int flags = r.U32() ? kStyleFollowsDib : 0;
  pen.Scale.Read(r);
  if (r.U32()) flags |= kStyleFollowsSymbol;
  pen.VectorPatternSize = r.I32();
  pen.VpatFactor = r.F32();
  pen.VpatBits = r.U32();
  pen.FixSize = r.U8();
  pen.WidthCtrl = r.U8();
  pen.Gamma = r.U8();
  pen.Alpha2 = r.U8();
  pen.Color2 = r.U32();
  pen.UserStyleFlags = r.U8();
  pen.OverlayOrder = r.U8();
  pen.SideLineMode = r.U8();
  pen.SegmentFlag = r.U8();
  pen.SideLineDistance = r.F32();
  return flags;
}

// ---- fill style -------------------------------------------------------------------------

void WriteFileRecord(const PolBrush& brush, std::span<uint8_t, kPolBrushFileRecordSize> record) {
  KwBinaryWriter w;
  WriteCaption(w, brush.Caption, kFileCaptionUnits);
  w.WriteI32(brush.Range0);
  w.WriteI32(brush.Range1);
  w.WriteU32(brush.Color);
  w.WriteU32(brush.ColorTP);
  w.WriteU8(brush.Pattern);
  w.WriteU8(brush.SegmentFlag);
  w.WriteU8(brush.AlphaBitmap);
  w.WriteU8(0);
  w.WriteU8(brush.Mode);
  w.WriteU8(brush.Alpha2);
  w.WriteU8(brush.Gamma);
  w.WriteU8(brush.GdiplusFlag);
  w.WriteI32(brush.ExBrush);
  w.WriteU32(brush.PatternImage ? brush.PatternSize : 0);
  w.WriteF32(brush.Factor);
  w.WriteU8(brush.SizeFix);
  w.WriteU8(brush.Alpha);
  w.WriteU8(brush.AuroraFlag);
  w.WriteU8(brush.WindingFill);
  w.WriteF32(brush.AuroraWidth);
  w.WriteU32(Flag(brush.PatternImage != nullptr));
  brush.Scale.Write(w);
  Emit(w, record);
}

int ReadFileRecord(std::span<const uint8_t, kPolBrushFileRecordSize> record, PolBrush& brush) {
  brush = PolBrush{};
  KwBinaryReader r(record);
  ReadCaption(r, brush.Caption, kFileCaptionUnits);
  brush.Range0 = r.I32();
  brush.Range1 = r.I32();
  brush.Color = r.U32();
  brush.ColorTP = r.U32();
  brush.Pattern = r.U8();
  brush.SegmentFlag = r.U8();
  brush.AlphaBitmap = r.U8();
  r.U8();
  brush.Mode = r.U8();
  brush.Alpha2 = r.U8();
  brush.Gamma = r.U8();
  brush.GdiplusFlag = r.U8();
  brush.ExBrush = r.I32();
  brush.PatternSize = r.U32();
  brush.Factor = r.F32();
  brush.SizeFix = r.U8();
  brush.Alpha = r.U8();
  brush.AuroraFlag = r.U8();
  brush.WindingFill = r.U8();
  brush.AuroraWidth = r.F32();
  const int flags = r.U32() ? kStyleFollowsDib : 0;
  brush.Scale.Read(r);
  return flags;
}

// ---- point symbol -----------------------------------------------------------------------

void WriteFileRecord(const PntPat& pat, std::span<uint8_t, kPntPatFileRecordSize> record) {
  KwBinaryWriter w;
  WriteCaption(w, pat.Caption, kFileCaptionUnits);
  w.WriteI32(pat.Range0);
  w.WriteI32(pat.Range1);
  w.WriteI32(pat.tpMode);
  w.WriteU32(pat.ColorTP);
  w.WriteF64(pat.Spot.x);
  w.WriteF64(pat.Spot.y);
  w.WriteF32(pat.FactorY);
  w.WriteU8(pat.OverlayOrder);
  w.WriteU8(pat.RealScale);
  w.WriteU8(pat.RotateMode);
  w.WriteU8(0);
  w.WriteF32(pat.Factor);
  w.WriteU32(pat.Image ? pat.ImageSize : 0);
  w.WriteI32(pat.ExPat);
  w.WriteU8(pat.Alpha);
  w.WriteU8(pat.GdiplusFlag);
  w.WriteU8(pat.ColorOverride);
  w.WriteU8(pat.Spare);
  w.WriteU32(Flag(pat.Image != nullptr));
  pat.Scale.Write(w);
  Emit(w, record);
}

int ReadFileRecord(std::span<const uint8_t, kPntPatFileRecordSize> record, PntPat& pat) {
  pat = PntPat{};
  KwBinaryReader r(record);
  ReadCaption(r, pat.Caption, kFileCaptionUnits);
  pat.Range0 = r.I32();
  pat.Range1 = r.I32();
  pat.tpMode = r.I32();
  pat.ColorTP = r.U32();
  pat.Spot.x = r.F64();
  pat.Spot.y = r.F64();
  pat.FactorY = r.F32();
  pat.OverlayOrder = r.U8();
  pat.RealScale = r.U8();
  pat.RotateMode = r.U8();
  r.U8();
  pat.Factor = r.F32();
  pat.ImageSize = r.U32();
  pat.ExPat = r.I32();
  pat.Alpha = r.U8();
  pat.GdiplusFlag = r.U8();
  pat.ColorOverride = r.U8();
  pat.Spare = r.U8();
  const int flags = r.U32() ? kStyleFollowsDib : 0;
  pat.Scale.Read(r);
  return flags;
}

// ---- extension record -------------------------------------------------------------------

template <class Style>
void WriteExtension(const Style& style, std::span<uint8_t, kStyleExtensionSize> record) {
  KwBinaryWriter w;
  WriteCaption(w, style.Caption, kExtensionCaptionUnits);
  w.WriteBytes(style.Reserve.data(), style.Reserve.size());
  Emit(w, record);
}

template <class Style>
void ReadExtension(std::span<const uint8_t, kStyleExtensionSize> record, Style& style) {
  style.Caption.fill(0);
  KwBinaryReader r(record);
  ReadCaption(r, style.Caption, kExtensionCaptionUnits);
  std::copy_n(record.begin() + kReserveOffset, style.Reserve.size(), style.Reserve.begin());
}

template void WriteExtension(const ArcPen&, std::span<uint8_t, kStyleExtensionSize>);
template void WriteExtension(const PolBrush&, std::span<uint8_t, kStyleExtensionSize>);
template void WriteExtension(const PntPat&, std::span<uint8_t, kStyleExtensionSize>);
template void ReadExtension(std::span<const uint8_t, kStyleExtensionSize>, ArcPen&);
template void ReadExtension(std::span<const uint8_t, kStyleExtensionSize>, PolBrush&);
template void ReadExtension(std::span<const uint8_t, kStyleExtensionSize>, PntPat&);

// ---- bit-mask colours -------------------------------------------------------------------

void BitMaskColors::Init(BitMaskColors& record, uint8_t value) {
  record = BitMaskColors{};
  record.BitMask = value;
}

int BitMaskColors::Write(const BitMaskColors& record, CFile& file) {
  KwBinaryWriter w;
  w.WriteI32(kBlockSize);
  w.WriteZeros(12);
  w.WriteU8(record.BitMask);
  w.WriteU8(record.BitMaskC);
  w.WriteZeros(2);
  for (COLORREF c : record.Colors) w.WriteU32(c);
  w.WriteZeros(128);
  VltWriteBuffer(file, w);
  return 1;
}

int BitMaskColors::Read(BitMaskColors& record, CFile& file, int32_t storedSize) {
  if (storedSize != kBlockSize) return 0;
  uint8_t block[kBlockSize];
  if (file.Read(block, kBlockSize) != static_cast<uint32_t>(kBlockSize)) return 0;
  KwBinaryReader r(std::span<const uint8_t>(block, kBlockSize));
  if (r.I32() != kBlockSize) return 0;
  r.Skip(12);
  record.BitMask = r.U8();
  record.BitMaskC = r.U8();
  r.Skip(2);
  for (COLORREF& c : record.Colors) c = r.U32();
  return 1;
}

// ---- credit -----------------------------------------------------------------------------

KwString VltGetCredit(const VltBase* layer) {
  if (!layer) return {};
  KwString credit;
  if (layer->GetNamedText(u"Credit", credit) && !credit.empty()) return credit;
  return layer->GetKey(u"Credit", u"");
}
