#include "graphics/style/StyleRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/style/VSymbol.h"

namespace {

int32_t ReadI32At(std::span<const uint8_t> b, size_t offset) {
  if (b.size() < offset + 4) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(b[offset]) | (static_cast<uint32_t>(b[offset + 1]) << 8) |
                              (static_cast<uint32_t>(b[offset + 2]) << 16) |
                              (static_cast<uint32_t>(b[offset + 3]) << 24));
}

void WriteI32At(std::vector<uint8_t>& b, size_t offset, int32_t v) {
  if (b.size() < offset + 4) return;
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

double ReadF64At(std::span<const uint8_t> b, size_t offset) {
  KwBinaryReader r(b.subspan(std::min(offset, b.size())));
  return r.F64();
}

// A new block holding the first `count` bytes of `src` followed by `extra` zero bytes.
// A count read from a header never reaches past the bytes `src` really has.
StyleBlob CopyPrefix(std::span<const uint8_t> src, size_t count, size_t extra) {
  const size_t n = std::min(count, src.size());
  auto blob = std::make_shared<std::vector<uint8_t>>(n + extra, 0);
  if (n) std::memcpy(blob->data(), src.data(), n);
  return blob;
}

}  // namespace

int32_t BlobHeaderSize(const StyleBlob& blob) { return ReadI32At(BlobBytes(blob), 0); }

KwString CaptionText(const StyleCaption& caption) {
  const auto end = std::find(caption.begin(), caption.end(), u'\0');
  return KwString(caption.begin(), end);
}

void SetCaptionText(StyleCaption& caption, KwStringView text) {
  caption.fill(0);
  const size_t n = std::min(text.size(), caption.size() - 1);
  std::copy_n(text.begin(), n, caption.begin());
}

// ---- ScaleDispControl

bool ScaleDispControl::Contains(const ScaleDispControl* control, double x) {
  if (!control || control->Ctrl == 0 || !(x > 0)) return true;
  double r = x;
  if (x >= 10)
    r = std::floor(x + 0.5);
  else if (x >= 1)
    r = std::floor(10 * x + 0.5) / 10;
  const double lo = r - 0.000001, hi = r + 0.000001;
  const double maxD = control->MaxDenomi, minD = control->MinDenomi;
  if (maxD <= 0 && minD <= 0) return true;
  if (maxD <= 0) return minD >= lo;
  if (minD <= 0) return hi >= maxD;
  return hi >= maxD && minD >= lo;
}

bool ScaleDispControl::Read(KwBinaryReader& r) {
  ScaleDispControl c;
  if (!r.ReadI32(c.Ctrl) || !r.ReadF32(c.MinDenomi) || !r.ReadF32(c.MaxDenomi)) return false;
  *this = c;
  return true;
}

void ScaleDispControl::Write(KwBinaryWriter& w) const {
  w.WriteI32(Ctrl);
  w.WriteF32(MinDenomi);
  w.WriteF32(MaxDenomi);
}

// ---- ArcPen

void ArcPen::Copy(ArcPen* dst, const ArcPen* src) {
  if (!dst || !src || dst == src) return;
  *dst = *src;
  dst->PatternBitmap = PackedDibClone(src->PatternBitmap);
  dst->VectorPattern.reset();
  if (src->VectorPattern && src->VectorPatternSize != 0) {
    const size_t size = static_cast<uint32_t>(src->VectorPatternSize);
    dst->VectorPattern = CopyPrefix(BlobBytes(src->VectorPattern), size, 4);
  } else {
    dst->VectorPatternSize = 0;
  }
}

void ArcPen::FreeOwned(ArcPen* pen) {
  if (!pen) return;
  pen->PatternBitmap.reset();
  pen->VectorPattern.reset();
  pen->VectorPatternSize = 0;
  pen->VpatBits &= ~kVpatInUse;
}

bool ArcPen::IsSamePen(const ArcPen& a, const ArcPen& b) {
  if (a.Style != b.Style || a.Pattern != b.Pattern || a.Color != b.Color || !(a.Width == b.Width) ||
      a.DashCount != b.DashCount || a.UserStyleFlags != b.UserStyleFlags || a.Line2D != b.Line2D)
    return false;
  for (size_t i = 0; i < std::min<size_t>(a.DashCount, a.DashStyle.size()); ++i)
    if (!(a.DashStyle[i] == b.DashStyle[i])) return false;
  return a.PatternBitmap == b.PatternBitmap && a.VectorPattern == b.VectorPattern &&
         a.VectorPatternSize == b.VectorPatternSize && a.VpatFactor == b.VpatFactor && a.VpatBits == b.VpatBits &&
         a.FixSize == b.FixSize && a.WidthCtrl == b.WidthCtrl;
}

bool ArcPen::HasVectorPattern() const {
  return VectorPatternSize > 0 && (VpatBits & kVpatInUse) && BlobHeaderSize(VectorPattern) == VSymbol::kHeaderSize;
}

ArcPen& ArcPen::ScaleWidth(double factor) {
  if (factor == 0) return *this;
  Width = static_cast<float>(Width * factor);
  if (DashCount > 0)
    for (float& d : DashStyle) d = static_cast<float>(d * factor);
  return *this;
}

double ArcPen::GetDashUnit() const { return ((UserStyleFlags & 1) && Width <= 0) ? Width : 1.0; }

// ---- PolBrush

void PolBrush::Copy(PolBrush* dst, const PolBrush* src) {
  if (!dst || !src || dst == src) return;
  *dst = *src;
  dst->PatternImage.reset();
  const int kind = GetPatternKind(src) & 3;
  if (kind == kImageDib) {
    dst->PatternImage = PackedDibClone(src->PatternImage);
  } else if (kind == kImageVSymbol) {
    const auto bytes = BlobBytes(src->PatternImage);
    const int32_t body = ReadI32At(bytes, 48);
    if (body >= 0) dst->PatternImage = CopyPrefix(bytes, VSymbol::kHeaderSize + static_cast<size_t>(body), 0);
  }
}

void PolBrush::FreePattern(PolBrush* brush) {
  if (!brush) return;
  brush->PatternImage.reset();
  brush->PatternSize = 0;
}

int PolBrush::GetPatternKind(const PolBrush* brush) {
  if (!brush) return kImageNone;
  int k = kImageNone;
  if (brush->PatternImage) {
    const int32_t header = BlobHeaderSize(brush->PatternImage);
    if (header == 40)
      k = kImageDib;
    else if (header == VSymbol::kHeaderSize && brush->PatternSize != 0)
      k = kImageVSymbol;
  }
  if (brush->ExBrush > 0) k |= kImageExtended;
  return k;
}

SIZE PolBrush::GetPatternSize(const PolBrush* brush, double dpi, _FPOINT* point) {
  if (point) *point = _FPOINT(0, 0, 0);
  const int kind = GetPatternKind(brush);
  if (kind == kImageDib) {
    const auto bytes = BlobBytes(brush->PatternImage);
    const int32_t w = ReadI32At(bytes, 4), h = ReadI32At(bytes, 8);
    if (point) *point = _FPOINT(w, h, 1);
    return SIZE{w, h};
  }
  if (kind == kImageVSymbol) {
    const auto bytes = BlobBytes(brush->PatternImage);
    if (bytes.size() < 40) return SIZE{};
    const double w = (ReadF64At(bytes, 24) - ReadF64At(bytes, 8)) * dpi / 25.4;
    const double h = (ReadF64At(bytes, 32) - ReadF64At(bytes, 16)) * dpi / 25.4;
    if (point) *point = _FPOINT(w, h, 1);
    return SIZE{KwRound(w), KwRound(h)};
  }
  return SIZE{};
}

// ---- PntPat

void PntPat::Copy(PntPat* dst, const PntPat* src) {
  if (!dst || !src || dst == src) return;
  *dst = *src;
  dst->Image.reset();
  const int kind = GetImageKind(src) & 3;
  if (kind == kImageDib) {
    dst->Image = PackedDibClone(src->Image);
  } else if (kind == kImageVSymbol) {
    // A header that claims more body bytes than the image holds is cut to the image size.
    const auto bytes = BlobBytes(src->Image);
    const int64_t claimed = VSymbol::kHeaderSize + static_cast<int64_t>(ReadI32At(bytes, 48));
    const int64_t c = std::max<int64_t>(
        0, std::min<int64_t>({claimed, static_cast<int64_t>(src->ImageSize), static_cast<int64_t>(bytes.size())}));
    dst->Image = CopyPrefix(bytes, static_cast<size_t>(c), 128);
    WriteI32At(*dst->Image, 48, static_cast<int32_t>(c - VSymbol::kHeaderSize));
  }
}

PntPat* PntPat::CopyFrom(PntPat* dst, const PntPat* src) {
  if (dst && src && dst != src) *dst = *src;
  return dst;
}

void PntPat::FreeImage(PntPat* pat) {
  if (!pat) return;
  pat->Image.reset();
  pat->ImageSize = 0;
}

void PntPat::SetImage(PntPat* pat, StyleBlob dib) {
  if (!pat) return;
  FreeImage(pat);
  if (!dib) return;
  pat->ImageSize = static_cast<uint32_t>(std::min<uint64_t>(PackedDibSize(BlobBytes(dib)), UINT32_MAX));
  pat->Image = std::move(dib);
  if (!(pat->Factor > 0)) pat->Factor = 1.0f;
}

int PntPat::GetImageKind(const PntPat* pat) {
  if (!pat) return kImageNone;
  int k = kImageNone;
  if (pat->Image && pat->ImageSize != 0) {
    const int32_t header = BlobHeaderSize(pat->Image);
    k = header == VSymbol::kHeaderSize ? kImageVSymbol : header == 40 ? kImageDib : kImageNone;
  }
  if (pat->ExPat > 0 && (pat->ExPat & 0x70000000)) k |= kImageExtended;
  return k;
}
