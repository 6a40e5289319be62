#include "model/base/StyleRecordsV5.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/KwCodePage.h"
#include "graphics/KwDibFile.h"
#include "platform/KwBinary.h"

namespace style_bytes {

int32_t I32At(std::span<const uint8_t> b, size_t offset) {
  if (offset + 4 > b.size()) return 0;
  return static_cast<int32_t>(uint32_t(b[offset]) | uint32_t(b[offset + 1]) << 8 | uint32_t(b[offset + 2]) << 16 |
                              uint32_t(b[offset + 3]) << 24);
}

float F32At(std::span<const uint8_t> b, size_t offset) {
  const int32_t bits = I32At(b, offset);
  float f = 0;
  std::memcpy(&f, &bits, 4);
  return f;
}

ScaleDispControl ScaleAt(std::span<const uint8_t> b, size_t offset) {
  ScaleDispControl control;
  KwBinaryReader r(b.subspan(offset, ScaleDispControl::kSize));
  control.Read(r);
  return control;
}

std::array<char16_t, 16> ShortCaption(const KwString& text) {
  std::array<char16_t, 16> out{};
  for (size_t i = 0; i < 15 && i < text.size(); ++i) out[i] = text[i];
  return out;
}

}  // namespace style_bytes

using style_bytes::F32At;
using style_bytes::I32At;
using style_bytes::ScaleAt;
using style_bytes::ShortCaption;

KwString AnsiFieldText(std::span<const uint8_t> field) {
  const auto end = std::find(field.begin(), field.end(), uint8_t(0));
  std::string bytes(field.begin(), end);
  KwString out;
  KwMultiByteToString(out, bytes.c_str());
  return out;
}

ArcPenV5 ArcPenV5::Unpack(std::span<const uint8_t, kSize> record) {
  ArcPenV5 v;
  std::copy(record.begin(), record.end(), v.bytes.begin());
  return v;
}

bool ArcPenV5::HasDib() const { return I32At(bytes, 144) != 0; }

void ArcPenV5::ToArcPen(ArcPen& out) const {
  out = ArcPen{};
  out.SetCaption(AnsiFieldText(std::span(bytes).first(64)));
  out.Range0 = I32At(bytes, 64);
  out.Range1 = I32At(bytes, 68);
  out.Style = static_cast<uint32_t>(I32At(bytes, 72));
  out.Pattern = I32At(bytes, 76);
  out.Color = static_cast<uint32_t>(I32At(bytes, 80));
  out.Width = F32At(bytes, 84);
  out.DashCount = bytes[88];
  out.Alpha = bytes[91];
  for (size_t i = 0; i < 12; ++i) out.DashStyle[i] = F32At(bytes, 92 + 4 * i);
}

void ArcPenV5::ToArcPenFull(ArcPen& out) const {
  ToArcPen(out);
  out.Scale = ScaleAt(bytes, 148);
}

SegmentPen ArcPenV5::ToSegmentPen() const {
  ArcPen pen;
  ToArcPen(pen);
  SegmentPen p = SegmentPen::FromArcPen(pen);
  p.Caption = ShortCaption(pen.CaptionText());
  return p;
}

PolBrushV5 PolBrushV5::Unpack(std::span<const uint8_t> record) {
  PolBrushV5 v;
  std::copy_n(record.begin(), std::min(record.size(), kSize), v.bytes.begin());
  return v;
}

bool PolBrushV5::NoImage() const { return I32At(bytes, 88) > 0; }
bool PolBrushV5::HasDib() const { return !NoImage() && I32At(bytes, 92) != 0; }

void PolBrushV5::ToPolBrush(PolBrush& out) const {
  out = PolBrush{};
  out.SetCaption(AnsiFieldText(std::span(bytes).first(64)));
  out.Range0 = I32At(bytes, 64);
  out.Range1 = I32At(bytes, 68);
  out.Color = static_cast<uint32_t>(I32At(bytes, 72));
  out.ColorTP = static_cast<uint32_t>(I32At(bytes, 76));
  out.Pattern = bytes[80];
  out.Mode = bytes[84];
  out.Alpha2 = bytes[85];
  out.Gamma = bytes[86];
  out.Scale = ScaleAt(bytes, 96);
  if (image) {
    out.PatternImage = image;
    out.PatternSize = DibGetSize(image.get());
  }
}

SegmentBrush PolBrushV5::ToSegmentBrush() const {
  PolBrush brush;
  PolBrushV5 plain = *this;
  plain.image = nullptr;
  plain.ToPolBrush(brush);
  SegmentBrush b = SegmentBrush::FromPolBrush(brush);
  b.Alpha = 0;
  return b;
}

PntPatV5 PntPatV5::Unpack(std::span<const uint8_t> record, bool wide) {
  PntPatV5 v;
  v.wide = wide;
  std::copy_n(record.begin(), std::min(record.size(), wide ? kWideSize : kSize), v.bytes.begin());
  return v;
}

int32_t PntPatV5::ImageSize() const { return I32At(bytes, 108); }
int32_t PntPatV5::ExPat() const { return I32At(bytes, 112); }
bool PntPatV5::HasImage() const { return I32At(bytes, 116) != 0 || (wide && I32At(bytes, 120) != 0); }

void PntPatV5::ToPntPat(PntPat& out) const {
  out = PntPat{};
  out.SetCaption(AnsiFieldText(std::span(bytes).first(64)));
  out.Range0 = I32At(bytes, 64);
  out.Range1 = I32At(bytes, 68);
  out.tpMode = I32At(bytes, 72);
  out.ColorTP = static_cast<uint32_t>(I32At(bytes, 76));
  std::memcpy(&out.Spot.x, bytes.data() + 80, 8);
  out.Factor = F32At(bytes, 104);
  out.ExPat = ExPat();
  out.Scale = ScaleAt(bytes, wide ? 124 : 120);
  out.Alpha = bytes[wide ? 136 : 132];
  if (image) {
    out.Image = image;
    out.ImageSize = static_cast<uint32_t>(image->size());
    if (BlobHeaderSize(image) == 40) out.Factor = 1.0f;
  }
}
