#include "graphics/style/VSymbol.h"

#include <algorithm>
#include <cstring>

namespace {

template <size_t N>
void ReadCaption(KwBinaryReader& r, std::array<char16_t, N>& caption) {
  for (auto& c : caption) c = static_cast<char16_t>(r.U16());
}

template <size_t N>
void WriteCaption(KwBinaryWriter& w, const std::array<char16_t, N>& caption) {
  for (char16_t c : caption) w.WriteU16(c);
}

// The first 15 units of a record caption, zero-terminated in 16.
std::array<char16_t, 16> ShortCaption(const StyleCaption& caption) {
  std::array<char16_t, 16> out{};
  for (size_t i = 0; i < 15 && caption[i]; ++i) out[i] = caption[i];
  return out;
}

void ToRecordCaption(const std::array<char16_t, 16>& in, StyleCaption& caption) {
  caption.fill(0);
  for (size_t i = 0; i < 15 && in[i]; ++i) caption[i] = in[i];
}

constexpr uint8_t kSegmentBit = 0x10;

}  // namespace

// ---- packed DIB

uint64_t PackedDibSize(std::span<const uint8_t> dib) {
  if (dib.size() < 40) return 0;
  KwBinaryReader r(dib);
  BITMAPINFOHEADER h;
  if (!h.Read(r) || h.biSize != 40 || h.biWidth < 0 || h.biHeight < 0 || h.biBitCount == 0 || h.biBitCount > 64)
    return 0;
  uint64_t colors = h.biClrUsed;
  if (colors == 0 && h.biBitCount <= 8) colors = uint64_t{1} << h.biBitCount;
  // The three masks of a bit-field DIB lie where a colour table would.
  if (h.biCompression == 3 && colors < 3) colors = 3;
  const uint64_t stride = ((static_cast<uint64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  return 40 + 4 * colors + stride * static_cast<uint64_t>(h.biHeight);
}

StyleBlob PackedDibClone(std::span<const uint8_t> dib) {
  const uint64_t size = PackedDibSize(dib);
  if (size == 0 || size > dib.size()) return nullptr;
  return std::make_shared<std::vector<uint8_t>>(dib.begin(), dib.begin() + static_cast<ptrdiff_t>(size));
}

// ---- payloads

SegmentPen SegmentPen::FromArcPen(const ArcPen& pen) {
  SegmentPen p;
  p.Caption = ShortCaption(pen.Caption);
  p.Range0 = pen.Range0;
  p.Range1 = pen.Range1;
  p.Style = pen.Style;
  p.Pattern = pen.Pattern;
  p.Color = pen.Color;
  p.Width = pen.Width;
  p.DashCount = pen.DashCount;
  p.GdiplusFlag = static_cast<uint8_t>((pen.GdiplusFlag & ~kSegmentBit) | (pen.SegmentFlag ? kSegmentBit : 0));
  p.AuroraFlag = pen.AuroraFlag;
  p.Alpha = pen.Alpha;
  p.DashStyle = pen.DashStyle;
  return p;
}

void SegmentPen::ToArcPen(ArcPen& out) const {
  out = ArcPen();
  ToRecordCaption(Caption, out.Caption);
  out.Range0 = Range0;
  out.Range1 = Range1;
  out.Style = Style;
  out.Pattern = Pattern;
  out.Color = Color;
  out.Width = Width;
  out.DashCount = DashCount;
  out.GdiplusFlag = static_cast<uint8_t>(GdiplusFlag & ~kSegmentBit);
  out.AuroraFlag = AuroraFlag;
  out.Alpha = Alpha;
  out.DashStyle = DashStyle;
  out.SegmentFlag = (GdiplusFlag & kSegmentBit) ? 1 : 0;
}

SegmentPen SegmentPen::Read(std::span<const uint8_t, kSize> bytes) {
  KwBinaryReader r{std::span<const uint8_t>(bytes)};
  SegmentPen p;
  ReadCaption(r, p.Caption);
  p.Range0 = r.I32();
  p.Range1 = r.I32();
  p.Style = r.U32();
  p.Pattern = r.I32();
  p.Color = r.U32();
  p.Width = r.F32();
  p.DashCount = r.U8();
  p.GdiplusFlag = r.U8();
  p.AuroraFlag = r.U8();
  p.Alpha = r.U8();
  for (float& d : p.DashStyle) d = r.F32();
  return p;
}

void SegmentPen::Write(KwBinaryWriter& w) const {
  WriteCaption(w, Caption);
  w.WriteI32(Range0);
  w.WriteI32(Range1);
  w.WriteU32(Style);
  w.WriteI32(Pattern);
  w.WriteU32(Color);
  w.WriteF32(Width);
  w.WriteU8(DashCount);
  w.WriteU8(GdiplusFlag);
  w.WriteU8(AuroraFlag);
  w.WriteU8(Alpha);
  for (float d : DashStyle) w.WriteF32(d);
}

SegmentBrush SegmentBrush::FromPolBrush(const PolBrush& brush) {
  SegmentBrush b;
  b.Caption = ShortCaption(brush.Caption);
  b.Range0 = brush.Range0;
  b.Range1 = brush.Range1;
  b.Color = brush.Color;
  b.ColorTP = brush.ColorTP;
  b.Pattern = brush.Pattern;
  b.Alpha = brush.Alpha;
  b.Mode = brush.Mode;
  b.Alpha2 = brush.Alpha2;
  b.Gamma = brush.Gamma;
  b.GdiplusFlag = static_cast<uint8_t>((brush.GdiplusFlag & ~kSegmentBit) | (brush.SegmentFlag ? kSegmentBit : 0));
  return b;
}

void SegmentBrush::ToPolBrush(PolBrush& out) const {
  out = PolBrush();
  ToRecordCaption(Caption, out.Caption);
  out.Range0 = Range0;
  out.Range1 = Range1;
  out.Color = Color;
  out.ColorTP = ColorTP;
  out.Pattern = Pattern;
  out.Alpha = Alpha;
  out.Mode = Mode;
  out.Alpha2 = Alpha2;
  out.Gamma = Gamma;
  out.GdiplusFlag = static_cast<uint8_t>(GdiplusFlag & ~kSegmentBit);
  out.SegmentFlag = (GdiplusFlag & kSegmentBit) ? 1 : 0;
}

SegmentBrush SegmentBrush::Read(std::span<const uint8_t, kSize> bytes) {
  KwBinaryReader r{std::span<const uint8_t>(bytes)};
  SegmentBrush b;
  ReadCaption(r, b.Caption);
  b.Range0 = r.I32();
  b.Range1 = r.I32();
  b.Color = r.U32();
  b.ColorTP = r.U32();
  b.Pattern = r.U8();
  b.Alpha = r.U8();
  r.Skip(2);
  b.Mode = r.U8();
  b.Alpha2 = r.U8();
  b.Gamma = r.U8();
  b.GdiplusFlag = r.U8();
  return b;
}

void SegmentBrush::Write(KwBinaryWriter& w) const {
  WriteCaption(w, Caption);
  w.WriteI32(Range0);
  w.WriteI32(Range1);
  w.WriteU32(Color);
  w.WriteU32(ColorTP);
  w.WriteU8(Pattern);
  w.WriteU8(Alpha);
  w.WriteZeros(2);
  w.WriteU8(Mode);
  w.WriteU8(Alpha2);
  w.WriteU8(Gamma);
  w.WriteU8(GdiplusFlag);
}

// ---- header and segments

bool VSymbolHeader::Read(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSize) return false;
  KwBinaryReader r(bytes.first(kSize));
  HeaderSize = r.I32();
  Kept4 = r.I32();
  for (double& v : Rect) v = r.F64();
  Rotation = r.F32();
  SegmentCount = r.I32();
  SegmentBytes = r.I32();
  Kept52 = r.I32();
  return r.ok();
}

void VSymbolHeader::Write(KwBinaryWriter& w) const {
  w.WriteI32(HeaderSize);
  w.WriteI32(Kept4);
  for (double v : Rect) w.WriteF64(v);
  w.WriteF32(Rotation);
  w.WriteI32(SegmentCount);
  w.WriteI32(SegmentBytes);
  w.WriteI32(Kept52);
}

_FPOINT VPatSegment::Point(int i) const {
  if (i < 0 || i >= Count) return _FPOINT();
  KwBinaryReader r(Points.subspan(kPointSize * static_cast<size_t>(i), kPointSize));
  const double x = r.F64(), y = r.F64(), z = r.F64();
  return _FPOINT(x, y, z);
}

ArcPen& VPatSegment::ToArcPen(const SegmentPen& payload, double factor, ArcPen& out) {
  payload.ToArcPen(out);
  return out.ScaleWidth(factor);
}

bool VSymbol::IsVSymbol(std::span<const uint8_t> blob) {
  VSymbolHeader h;
  return h.Read(blob) && h.HeaderSize == kHeaderSize;
}

std::vector<VPatSegment> VSymbol::Segments(std::span<const uint8_t> blob, bool* complete) {
  std::vector<VPatSegment> out;
  VSymbolHeader h;
  if (complete) *complete = false;
  if (!h.Read(blob) || h.HeaderSize != kHeaderSize) return out;
  size_t pos = VSymbolHeader::kSize;
  for (int32_t i = 0; i < h.SegmentCount; ++i) {
    if (blob.size() - pos < VPatSegment::kFixedSize) return out;
    KwBinaryReader r(blob.subspan(pos, 8));
    VPatSegment s;
    s.Kind = r.I32();
    s.Count = r.I32();
    if (s.Count < 0) return out;
    const uint64_t pointBytes = VPatSegment::kPointSize * static_cast<uint64_t>(s.Count);
    if (pointBytes > blob.size() - pos - VPatSegment::kFixedSize) return out;
    s.Payload = blob.subspan(pos + 8, SegmentPen::kSize);
    s.Points = blob.subspan(pos + VPatSegment::kFixedSize, static_cast<size_t>(pointBytes));
    pos += s.ByteSize();
    out.push_back(s);
  }
  if (complete) *complete = true;
  return out;
}

StyleBlob VSymbol::Normalize(std::span<const uint8_t> blob, int32_t* size) {
  if (size) *size = 0;
  VSymbolHeader h;
  if (!h.Read(blob) || h.HeaderSize != kHeaderSize) return nullptr;
  bool complete = false;
  const std::vector<VPatSegment> segments = Segments(blob, &complete);
  size_t body = 0;
  for (const VPatSegment& s : segments) body += s.ByteSize();
  if (VSymbolHeader::kSize + body > static_cast<size_t>(INT32_MAX)) return nullptr;
  if (!complete) {
    // The header no longer describes what is kept: count what is.
    h.SegmentCount = static_cast<int32_t>(segments.size());
    h.SegmentBytes = static_cast<int32_t>(body);
  }
  KwBinaryWriter w;
  h.Write(w);
  for (const VPatSegment& s : segments) {
    w.WriteI32(s.Kind);
    w.WriteI32(s.Count);
    if (s.IsLine()) {
      s.Pen().Write(w);
    } else {
      s.Brush().Write(w);
      w.WriteZeros(SegmentPen::kSize - SegmentBrush::kSize);
    }
    w.WriteBytes(s.Points.data(), s.Points.size());
  }
  auto out = std::make_shared<std::vector<uint8_t>>(w.TakeBuffer());
  if (size) *size = static_cast<int32_t>(out->size());
  return out;
}
