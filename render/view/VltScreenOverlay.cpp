#include "render/view/VltScreenOverlay.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

#include "foundation/KwCompress.h"
#include "geometry/fit/KwMatrix3.h"
#include "graphics/KwDibDraw.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "platform/gfx/DC.h"

namespace {

// Images larger than this are refused when read: no overlay picture comes near it.
constexpr uint64_t kMaxImageBytes = uint64_t(512) << 20;
// zlib cannot expand a stream by more than about this factor.
constexpr uint64_t kMaxInflateRatio = 1032;

constexpr int64_t kNameEntry = 316, kImageEntry = 332, kRefEntry = 348;

// The header, palette and rows of a well-formed 40-byte-header DIB; 0 when the bytes do not
// hold that much. A palette image whose colour count is 0 has the full palette of its depth.
uint64_t DibRawSize(const PackedDib& dib) {
  if (dib.size() < BITMAPINFOHEADER::kSize) return 0;
  KwBinaryReader r(std::span<const uint8_t>(dib.data(), dib.size()));
  BITMAPINFOHEADER h;
  if (!h.Read(r) || h.biSize != BITMAPINFOHEADER::kSize || h.biWidth < 0) return 0;
  uint64_t colours = h.biClrUsed;
  if (colours == 0 && h.biBitCount <= 8 && h.biBitCount > 0) colours = uint64_t(1) << h.biBitCount;
  const uint64_t rowBytes = ((uint64_t(h.biWidth) * h.biBitCount + 31) >> 5) * 4;
  const uint64_t raw = 40 + colours * 4 + rowBytes * uint64_t(std::llabs(int64_t(h.biHeight)));
  return raw <= dib.size() ? raw : 0;
}

bool HasImageHeader(const PackedDib& dib) {
  if (dib.size() < 4) return false;
  return (uint32_t(dib[0]) | uint32_t(dib[1]) << 8 | uint32_t(dib[2]) << 16 | uint32_t(dib[3]) << 24) == 40;
}

void WriteEntry(uint8_t* header, int64_t at, const _FILEPTR_S& e) {
  KwBinaryWriter w;
  w.WriteI32(e.size);
  w.WriteI32(e.count);
  w.WriteI64(e.offset);
  std::memcpy(header + at, w.Buffer().data(), _FILEPTR_S::kSize);
}

_FILEPTR_S ReadEntry(const uint8_t* header, int64_t at) {
  KwBinaryReader r(std::span<const uint8_t>(header + at, _FILEPTR_S::kSize));
  _FILEPTR_S e;
  e.size = r.I32();
  e.count = r.I32();
  e.offset = r.I64();
  return e;
}

}  // namespace

int32_t VltNextPictureSerial() {
  static std::atomic<int32_t> counter{0};
  return ++counter;
}

VltScreenOverlay::VltScreenOverlay() : serial(VltNextPictureSerial()) {}

VltScreenOverlay::~VltScreenOverlay() = default;

void VltScreenOverlay::SetSize(double x, double y, int32_t xUnits, int32_t yUnits) {
  SizeXUnits = xUnits;
  SizeYUnits = yUnits;
  if (!(x > 0)) {
    x = 1.0;
    SizeXUnits = kFraction;
  }
  if (!(y > 0)) {
    y = 1.0;
    SizeYUnits = kFraction;
  }
  SizeX = x;
  SizeY = y;
}

void VltScreenOverlay::SetImage(PackedDib dib, int32_t transparentColor, int32_t alpha) {
  Image = std::move(dib);
  TransparentColor = transparentColor;
  Alpha = alpha;
}

bool VltScreenOverlay::IsDrawable() const { return enabled != 0 && HasImageHeader(Image); }

const PackedDib* VltScreenOverlay::GetImage() const { return HasImageHeader(Image) ? &Image : nullptr; }

bool VltScreenOverlay::Layout(const _FRECT& r, double w, double h, _FRECT& out) const {
  if (!IsDrawable()) return false;
  auto screen = [](double v, int32_t units, double lo, double hi) {
    if (units == kPixels) return v;
    if (units == kInsetPixels) return hi - v;
    return (1 - v) * lo + v * hi;
  };
  auto own = [](double v, int32_t units, double size) {
    if (units == kPixels) return v;
    if (units == kInsetPixels) return size - v;
    return v * size;
  };
  const double sx = screen(ScreenX, ScreenXUnits, r.minx, r.maxx);
  const double sy = screen(ScreenY, ScreenYUnits, r.miny, r.maxy);
  const double W = std::trunc(SizeXUnits == kPixels ? SizeX : w * SizeX);
  const double H = std::trunc(SizeYUnits == kPixels ? SizeY : h * SizeY);
  const double ox = own(OverlayX, OverlayXUnits, W);
  const double oy = own(OverlayY, OverlayYUnits, H);
  out.minx = sx - ox;
  out.maxx = out.minx + W;
  out.maxy = r.maxy - (sy - oy);
  out.miny = out.maxy - H;
  return true;
}

void VltScreenOverlay::Draw(gfx::DC* dc, KwGdiContext* gdi, const _FRECT& target, double factor) {
  if (!IsDrawable()) return;
  const std::optional<gfx::DibView> view = ViewDib(&Image);
  if (!view) return;
  const BITMAPINFOHEADER head = DibHeader(Image);
  _FRECT p;
  if (!Layout(target, std::trunc(head.biWidth * factor), std::trunc(std::llabs(int64_t(head.biHeight)) * factor), p))
    return;
  const uint8_t alpha = Alpha > 0 ? uint8_t(Alpha) : uint8_t(255);
  const uint32_t transparent = (uint32_t(TransparentColor) & 0x80000000u) ? uint32_t(TransparentColor) : 0;
  const _FPOINT c = p.GetCenter();
  KwGdiLib* lib = KwGdiLib::GetInstance();
  if (gdi && lib && lib->UseForImages()) {
    if (Rotation != 0) gdi->RotateAt(float(-Rotation), float(c.x), float(c.y));
    const bool ok = gdi->DrawDibWhole(&Image, int(p.minx), int(p.miny), int(p.maxx - p.minx), int(p.maxy - p.miny),
                                      alpha, transparent);
    if (Rotation != 0) gdi->ResetTransform();
    if (ok) return;
  }
  if (!dc) return;
  KwMatrix3 m, step;
  m.SetTranslation(-c.x, -c.y);
  step.SetRotation(-Rotation / 180 * std::numbers::pi);
  KwMatrix3::Multiply(m, m, step);
  step.SetTranslation(c.x, c.y);
  KwMatrix3::Multiply(m, m, step);
  const int saved = dc->SaveDC();
  gfx::Xform x;
  x.m11 = float(m.m[0]);
  x.m12 = float(m.m[1]);
  x.m21 = float(m.m[3]);
  x.m22 = float(m.m[4]);
  x.dx = float(m.m[6]);
  x.dy = float(m.m[7]);
  dc->SetWorldTransform(x);
  DrawDibAlpha(dc, KwRound(p.minx), KwRound(p.miny), KwRound(p.maxx), KwRound(p.maxy), &Image, 0, 0, head.biWidth,
               std::llabs(int64_t(head.biHeight)), alpha, transparent, 0, 0);
  dc->RestoreDC(saved);
}

// ---- the stored block ----------------------------------------------------------------------

int VltScreenOverlay::WriteBlock(CFile& file) {
  KwBinaryWriter w;
  w.WriteI32(kHeaderSize);
  w.WriteI32(enabled);
  w.WriteI64(0);
  w.WriteF64(OverlayX);
  w.WriteF64(OverlayY);
  w.WriteI32(OverlayXUnits);
  w.WriteI32(OverlayYUnits);
  w.WriteF64(ScreenX);
  w.WriteF64(ScreenY);
  w.WriteI32(ScreenXUnits);
  w.WriteI32(ScreenYUnits);
  w.WriteF64(SizeX);
  w.WriteF64(SizeY);
  w.WriteI32(SizeXUnits);
  w.WriteI32(SizeYUnits);
  w.WriteI32(TransparentColor);
  w.WriteI32(Alpha);
  ScaleControl.Write(w);
  w.WriteF64(Rotation);
  std::vector<uint8_t> header = w.TakeBuffer();
  header.resize(kHeaderSize, 0);

  const int64_t base = int64_t(file.GetPosition());
  file.Write(header.data(), kHeaderSize);
  _FILEPTR_S name, image, ref;
  WriteSectionStringV6(file, name, Name, base, 0);
  const uint64_t raw = HasImageHeader(Image) ? DibRawSize(Image) : 0;
  if (raw > 0 && raw <= uint64_t(INT32_MAX)) {
    const int64_t at = int64_t(file.GetPosition());
    const uint64_t packed = KwDeflateMemToFile(Image.data(), raw, &file, nullptr);
    if (packed > 0 && packed <= uint64_t(INT32_MAX)) {
      image.size = int32_t(packed);
      image.count = int32_t(raw);
      image.offset = at - base;
    }
  }
  WriteSectionStringV6(file, ref, ImageRef, base, 0);
  WriteEntry(header.data(), kNameEntry, name);
  WriteEntry(header.data(), kImageEntry, image);
  WriteEntry(header.data(), kRefEntry, ref);
  const int64_t end = int64_t(file.GetPosition());
  file.Seek(base, CFile::begin);
  file.Write(header.data(), kHeaderSize);
  file.Seek(end, CFile::begin);
  return 1;
}

int VltScreenOverlay::ReadBlock(CFile& file, int64_t length) {
  if (length < kHeaderSize) return 0;
  const int64_t base = int64_t(file.GetPosition());
  uint8_t header[kHeaderSize];
  if (file.Read(header, kHeaderSize) != uint32_t(kHeaderSize)) return 0;
  KwBinaryReader r(std::span<const uint8_t>(header, kHeaderSize));
  if (r.I32() != kHeaderSize) return 0;
  enabled = r.I32();
  r.Skip(8);
  OverlayX = r.F64();
  OverlayY = r.F64();
  OverlayXUnits = r.I32();
  OverlayYUnits = r.I32();
  ScreenX = r.F64();
  ScreenY = r.F64();
  ScreenXUnits = r.I32();
  ScreenYUnits = r.I32();
  SizeX = r.F64();
  SizeY = r.F64();
  SizeXUnits = r.I32();
  SizeYUnits = r.I32();
  TransparentColor = r.I32();
  Alpha = r.I32();
  ScaleControl.Read(r);
  Rotation = r.F64();

  // Every section must lie inside the block.
  auto inside = [&](const _FILEPTR_S& e) {
    return e.offset >= kHeaderSize && e.size >= 0 && e.offset <= length && int64_t(e.size) <= length - e.offset;
  };
  const _FILEPTR_S name = ReadEntry(header, kNameEntry);
  Name.clear();
  if (name.IsPresent() && inside(name)) ReadSectionStringV6Key7(file, name, Name, base, 0);

  const _FILEPTR_S image = ReadEntry(header, kImageEntry);
  if (image.size > 0 && image.count > 0 && inside(image)) {
    const uint64_t raw = uint64_t(image.count);
    if (raw <= kMaxImageBytes && raw <= uint64_t(image.size) * kMaxInflateRatio + 64) {
      PackedDib dib;
      try {
        dib.resize(raw);
      } catch (const std::bad_alloc&) {
        dib.clear();
      }
      if (!dib.empty()) {
        file.Seek(base + image.offset, CFile::begin);
        const uint64_t got = KwInflateFileToMem(&file, dib.data(), raw, nullptr);
        // The inflated bytes must be exactly the image they claim to be.
        if (got == raw && HasImageHeader(dib) && DibRawSize(dib) == raw) Image = std::move(dib);
      }
    }
  }

  const _FILEPTR_S ref = ReadEntry(header, kRefEntry);
  ImageRef.clear();
  if (ref.IsPresent() && inside(ref)) ReadSectionStringV6Key7(file, ref, ImageRef, base, 0);
  return 1;
}
