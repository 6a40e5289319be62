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

// Each record's layout is listed once, in a template that runs with either of these: the writer
// puts each field, the reader takes it back, so the two directions cannot drift apart.

struct FieldWriter {
  KwBinaryWriter w;
  void Caption(const StyleCaption& caption) { WriteCaption(w, caption, kFileCaptionUnits); }
  void I32(int32_t v) { w.WriteI32(v); }
  void U32(uint32_t v) { w.WriteU32(v); }
  void U8(uint8_t v) { w.WriteU8(v); }
  void F32(float v) { w.WriteF32(v); }
  void F64(double v) { w.WriteF64(v); }
  void Scale(const ScaleDispControl& scale) { scale.Write(w); }
  void Zeros(size_t n) { w.WriteZeros(n); }
  // A tail that follows the record: its marker, and a size stored as zero when the tail is absent.
  void Follows(bool present, int) { w.WriteU32(Flag(present)); }
  void I32If(bool present, int32_t v) { I32(present ? v : 0); }
  void U32If(bool present, uint32_t v) { U32(present ? v : 0); }
};

struct FieldReader {
  KwBinaryReader r;
  int follows = 0;  // kStyleFollows* bits of the tails the record announces
  void Caption(StyleCaption& caption) { ReadCaption(r, caption, kFileCaptionUnits); }
  void I32(int32_t& v) { v = r.I32(); }
  void U32(uint32_t& v) { v = r.U32(); }
  void U8(uint8_t& v) { v = r.U8(); }
  void F32(float& v) { v = r.F32(); }
  void F64(double& v) { v = r.F64(); }
  void Scale(ScaleDispControl& scale) { scale.Read(r); }
  void Zeros(size_t n) { r.Skip(n); }
  void Follows(bool, int bit) {
    if (r.U32()) follows |= bit;
  }
  void I32If(bool, int32_t& v) { I32(v); }
  void U32If(bool, uint32_t& v) { U32(v); }
};

template <size_t N, class Style, class Fields>
void WriteFields(const Style& style, std::span<uint8_t, N> record, Fields fields) {
  FieldWriter io;
  fields(io, style);
  Emit(io.w, record);
}

template <size_t N, class Style, class Fields>
int ReadFields(std::span<const uint8_t, N> record, Style& style, Fields fields) {
  style = Style{};
  FieldReader io{KwBinaryReader(record)};
  fields(io, style);
  return io.follows;
}

// ---- line style -------------------------------------------------------------------------

constexpr auto kPenFields = [](auto& io, auto& pen) {
  io.Caption(pen.Caption);
  io.I32(pen.Range0);
  io.I32(pen.Range1);
  io.U32(pen.Style);
  io.I32(pen.Pattern);
  io.U32(pen.Color);
  io.F32(pen.Width);
  io.U8(pen.DashCount);
  io.U8(pen.GdiplusFlag);
  io.U8(pen.AuroraFlag);
  io.U8(pen.Alpha);
  for (auto& dash : pen.DashStyle) io.F32(dash);
  io.I32(pen.Line2D);
  io.Follows(pen.PatternBitmap != nullptr, kStyleFollowsDib);
  io.Scale(pen.Scale);
  io.Follows(pen.VectorPattern != nullptr, kStyleFollowsSymbol);
  io.I32If(pen.VectorPattern != nullptr, pen.VectorPatternSize);
  io.F32(pen.VpatFactor);
  io.U32(pen.VpatBits);
  io.U8(pen.FixSize);
  io.U8(pen.WidthCtrl);
  io.U8(pen.Gamma);
  io.U8(pen.Alpha2);
  io.U32(pen.Color2);
  io.U8(pen.UserStyleFlags);
  io.U8(pen.OverlayOrder);
  io.U8(pen.SideLineMode);
  io.U8(pen.SegmentFlag);
  io.F32(pen.SideLineDistance);
  io.Zeros(4);
};

// ---- fill style -------------------------------------------------------------------------

constexpr auto kBrushFields = [](auto& io, auto& brush) {
  io.Caption(brush.Caption);
  io.I32(brush.Range0);
  io.I32(brush.Range1);
  io.U32(brush.Color);
  io.U32(brush.ColorTP);
  io.U8(brush.Pattern);
  io.U8(brush.SegmentFlag);
  io.U8(brush.AlphaBitmap);
  io.Zeros(1);
  io.U8(brush.Mode);
  io.U8(brush.Alpha2);
  io.U8(brush.Gamma);
  io.U8(brush.GdiplusFlag);
  io.I32(brush.ExBrush);
  io.U32If(brush.PatternImage != nullptr, brush.PatternSize);
  io.F32(brush.Factor);
  io.U8(brush.SizeFix);
  io.U8(brush.Alpha);
  io.U8(brush.AuroraFlag);
  io.U8(brush.WindingFill);
  io.F32(brush.AuroraWidth);
  io.Follows(brush.PatternImage != nullptr, kStyleFollowsDib);
  io.Scale(brush.Scale);
};

// ---- point symbol -----------------------------------------------------------------------

constexpr auto kPatFields = [](auto& io, auto& pat) {
  io.Caption(pat.Caption);
  io.I32(pat.Range0);
  io.I32(pat.Range1);
  io.I32(pat.tpMode);
  io.U32(pat.ColorTP);
  io.F64(pat.Spot.x);
  io.F64(pat.Spot.y);
  io.F32(pat.FactorY);
  io.U8(pat.OverlayOrder);
  io.U8(pat.RealScale);
  io.U8(pat.RotateMode);
  io.Zeros(1);
  io.F32(pat.Factor);
  io.U32If(pat.Image != nullptr, pat.ImageSize);
  io.I32(pat.ExPat);
  io.U8(pat.Alpha);
  io.U8(pat.GdiplusFlag);
  io.U8(pat.ColorOverride);
  io.U8(pat.Spare);
  io.Follows(pat.Image != nullptr, kStyleFollowsDib);
  io.Scale(pat.Scale);
};

}  // namespace

void WriteFileRecord(const ArcPen& pen, std::span<uint8_t, kArcPenFileRecordSize> record) {
  WriteFields(pen, record, kPenFields);
}

int ReadFileRecord(std::span<const uint8_t, kArcPenFileRecordSize> record, ArcPen& pen) {
  return ReadFields(record, pen, kPenFields);
}

void WriteFileRecord(const PolBrush& brush, std::span<uint8_t, kPolBrushFileRecordSize> record) {
  WriteFields(brush, record, kBrushFields);
}

int ReadFileRecord(std::span<const uint8_t, kPolBrushFileRecordSize> record, PolBrush& brush) {
  return ReadFields(record, brush, kBrushFields);
}

void WriteFileRecord(const PntPat& pat, std::span<uint8_t, kPntPatFileRecordSize> record) {
  WriteFields(pat, record, kPatFields);
}

int ReadFileRecord(std::span<const uint8_t, kPntPatFileRecordSize> record, PntPat& pat) {
  return ReadFields(record, pat, kPatFields);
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
