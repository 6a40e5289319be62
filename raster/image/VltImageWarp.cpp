// New images from one image resampled through a quadrilateral or to a new size, and from
// two images joined side by side or merged into a red-cyan anaglyph.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "raster/image/ImageRows.h"
#include "raster/image/VltImage.h"
#include "raster/kit/KitResample.h"

using namespace image_rows;

namespace {

uint32_t BackgroundColour() { return KwGetProfileColor(u"VltImageImpl", u"BackColor", 0xFFFFFF); }

// Source pixel position of the destination point (x, y) of a W' x H' warp with the core
// w x h starting at (left, top).
struct QuadMap {
  _FPOINT p[4];
  double w, h, left, top;
  void At(double x, double y, double& sx, double& sy) const {
    const double v = (y - top) / h, u = (x - left) / w;
    const double lx = p[0].x * (1 - v) + p[3].x * v, ly = p[0].y * (1 - v) + p[3].y * v;
    const double rx = p[1].x * (1 - v) + p[2].x * v, ry = p[1].y * (1 - v) + p[2].y * v;
    sx = lx * (1 - u) + rx * u;
    sy = ly * (1 - u) + ry * u;
  }
};

}  // namespace

std::unique_ptr<VltImage> VltImage::WarpQuad(int32_t w, int32_t h, const _FPOINT corners[4], int32_t* err,
                                             KwProgress* progress) const {
  return WarpQuadEx(w, h, corners, nullptr, err, progress);
}

std::unique_ptr<VltImage> VltImage::WarpQuadEx(int32_t w, int32_t h, const _FPOINT corners[4], const int32_t* margins,
                                               int32_t* err, KwProgress* progress) const {
  if (w <= 0 || h <= 0 || !corners || !HasDib()) return nullptr;
  const int64_t left = margins ? margins[0] : 0, top = margins ? margins[1] : 0;
  const int64_t W2 = w + left + (margins ? margins[2] : 0), H2 = h + top + (margins ? margins[3] : 0);
  if (margins && (W2 <= 1 || H2 <= 1)) return nullptr;
  if (W2 <= 0 || H2 <= 0 || W2 > 0x7FFFFFFF || H2 > 0x7FFFFFFF) return nullptr;
  std::unique_ptr<VltImage> out = Dup(0);
  if (!out || !out->CreateEx(uint32_t(W2), uint32_t(H2), uint32_t(GetBitCount()), int32_t(GetColorsUsed()),
                             reinterpret_cast<const RGBQUAD*>(GetPalette()), kCreateFill,
                             int32_t(BackgroundColour()))) {
    if (err) *err = 90;
    return nullptr;
  }
  const QuadMap map{{corners[0], corners[1], corners[2], corners[3]}, double(w), double(h), double(left), double(top)};
  Rows s, d;
  RowsOf(const_cast<VltImage&>(*this), s);
  RowsOf(*out, d);
  const int32_t bits = s.depth, bytes = bits >= 8 ? bits / 8 : 0;
  const uint32_t mask = progress ? std::min<uint32_t>(progress->GetStepMask(uint64_t(H2), 0), 63) : 0;
  for (int32_t i = 0; i < int32_t(H2); ++i) {
    if (progress && (uint32_t(i) & mask) == 1 && progress->SetPos(i, H2) != 0) {
      if (err) *err = 9;
      return nullptr;
    }
    uint8_t* dr = d.Row(i);
    for (int32_t j = 0; j < int32_t(W2); ++j) {
      double sx, sy;
      map.At(j + 0.5, i + 0.5, sx, sy);
      const double fx = std::floor(sx), fy = std::floor(sy);
      if (!(fx >= 0 && fy >= 0 && fx < s.width && fy < s.height)) continue;
      const int32_t x = int32_t(fx), y = int32_t(fy);
      const uint8_t* sr = s.Row(y);
      // Sub-byte pixels are placed in their own bits, so a neighbour's background stays.
      if (bytes)
        std::memcpy(dr + size_t(bytes) * j, sr + size_t(bytes) * x, size_t(bytes));
      else
        SetField(dr, j, bits, GetField(sr, x, bits));
    }
  }
  out->Normalize(1, 0);
  out->ClearCornerPoints();
  // Georeference: the outer corners of the result carried to map positions. (A frame
  // through the corner pixels' centres would shift the picture by half a pixel and shrink
  // its scale by one pixel, since frame corners are pixel edges.)
  const double cx[4] = {0, 0, double(W2), double(W2)}, cy[4] = {double(H2), 0, 0, double(H2)};
  _FPOINT world[4];
  bool ok = true;
  VltImage& self = const_cast<VltImage&>(*this);
  for (int k = 0; k < 4; ++k) {
    _FPOINT pixel{};
    map.At(cx[k], cy[k], pixel.x, pixel.y);
    ok = ok && self.PixelToWorld(pixel, world[k]);
  }
  if (ok) {
    out->SetCorners(world);
    out->ResetGeoCache();
  }
  return out;
}

std::unique_ptr<VltImage> VltImage::Resize(const VltImage* image, int32_t w, int32_t h, int32_t method,
                                           KwProgress* progress) {
  if (!image || !image->HasDib() || w <= 0 || h <= 0) return nullptr;
  const int32_t bits = image->GetBitCount();
  if (method == 1 && (bits == 8 || bits == 24)) {
    std::unique_ptr<VltImage> out = image->Dup(0);
    if (!out || !out->Create(w, h, bits, int32_t(image->GetColorsUsed()),
                             reinterpret_cast<const RGBQUAD*>(image->GetPalette()), false))
      return nullptr;
    if (!image->ResampleInto(*out, method, progress)) return nullptr;
    out->Normalize(1, 1);
    return out;
  }
  const double W = image->GetWidth(), H = image->GetHeight();
  const _FPOINT corners[4] = {{0, 0, 0}, {W, 0, 0}, {W, H, 0}, {0, H, 0}};
  std::unique_ptr<VltImage> out = image->WarpQuad(w, h, corners, nullptr, progress);
  if (!out) return nullptr;
  CoordInfoData data;
  out->SetCoordParam(image->GetCoordParam(data));
  out->ResetGeoCache();
  return out;
}

int32_t VltImage::ResampleInto(VltImage& destination, int32_t method, KwProgress* progress) const {
  if (!HasDib() || !destination.HasDib() || destination.GetBitCount() != GetBitCount()) return 0;
  const int32_t bits = GetBitCount();
  if (method == 1 && (bits == 8 || bits == 24)) {
    const auto view = ViewDib(&m_dib);
    if (!view) return 0;
    return KitResampleArea(*view, destination.m_dib, progress) == 0 ? 1 : 0;
  }
  const double W = GetWidth(), H = GetHeight();
  const _FPOINT corners[4] = {{0, 0, 0}, {W, 0, 0}, {W, H, 0}, {0, H, 0}};
  std::unique_ptr<VltImage> warped = WarpQuad(destination.GetWidth(), destination.GetHeight(), corners, nullptr, progress);
  if (!warped) return 0;
  // The destination keeps its georeference: only its pixels change.
  CoordInfoData keep;
  destination.GetCoordParam(keep);
  destination.SetDib(warped->DetachDib());
  destination.SetCoordParam(keep);
  destination.ResetGeoCache();
  return 1;
}

std::unique_ptr<VltImage> JoinImages(const VltImage* first, const VltImage* second, int32_t type, int32_t overlap) {
  if (!first || !second || !first->HasDib() || !second->HasDib() || type < 0 || type > 3) return nullptr;
  const int32_t w1 = first->GetWidth(), h1 = first->GetHeight(), w2 = second->GetWidth(), h2 = second->GetHeight();
  const bool sideBySide = type == 1 || type == 2;
  const int64_t W = sideBySide ? int64_t(w1) + w2 - overlap : std::max(w1, w2);
  const int64_t H = sideBySide ? std::max(h1, h2) : int64_t(h1) + h2 - overlap;
  if (W <= 0 || H <= 0 || W > 0x7FFFFFFF || H > 0x7FFFFFFF) return nullptr;
  const VltImage* deeper = second->GetBitCount() > first->GetBitCount() ? second : first;
  std::unique_ptr<VltImage> out = first->Dup(0);
  if (!out || !out->Create(int32_t(W), int32_t(H), deeper->GetBitCount(), int32_t(deeper->GetColorsUsed()),
                           reinterpret_cast<const RGBQUAD*>(deeper->GetPalette()), true))
    return nullptr;
  VltImageAtDepth one = ConvertToDepthOf(const_cast<VltImage*>(first), out.get());
  VltImageAtDepth two = ConvertToDepthOf(const_cast<VltImage*>(second), out.get());
  // A is placed at the origin, B beside or below it.
  const bool firstLeads = type == 2 || type == 3;
  VltImage* a = firstLeads ? one.image : two.image;
  VltImage* b = firstLeads ? two.image : one.image;
  const int32_t aw = firstLeads ? w1 : w2, ah = firstLeads ? h1 : h2;
  const int32_t bx = sideBySide ? aw - overlap : 0, by = sideBySide ? 0 : ah - overlap;
  auto place = [&](VltImage* image, int32_t x, int32_t y) {
    if (!image) return;  // a depth that cannot be converted leaves its area white
    if (overlap == 0)
      out->BltFromImage(x, y, image->GetWidth(), image->GetHeight(), image, 0, 0, 0, 0);
    else
      out->BltFromImageDarken(x, y, image->GetWidth(), image->GetHeight(), image, 0, 0);
  };
  place(a, 0, 0);
  place(b, bx, by);
  CoordInfoData other;
  second->GetCoordParam(other);
  out->AdoptKindOf(other);
  out->ResetGeoCache();
  return out;
}

std::unique_ptr<VltImage> MakeAnaglyph(const VltImage* left, const VltImage* right, int32_t shift) {
  if (!left || !right || !left->HasDib() || !right->HasDib() || left->GetBitCount() != 24 ||
      right->GetBitCount() != 24 || left->GetWidth() != right->GetWidth() || left->GetHeight() != right->GetHeight())
    return nullptr;
  const int32_t W = left->GetWidth(), H = left->GetHeight();
  std::unique_ptr<VltImage> out = left->Dup(0);
  if (!out || !out->Create(W, H, 24, 0, nullptr, true)) return nullptr;
  Rows l, r, d;
  RowsOf(const_cast<VltImage&>(*left), l);
  RowsOf(const_cast<VltImage&>(*right), r);
  RowsOf(*out, d);
  const int64_t s = shift < 0 ? -int64_t(shift) : shift;
  const Rows& redSide = shift >= 0 ? l : r;
  const Rows& cyanSide = shift >= 0 ? r : l;
  auto channel = [](double v) { return uint8_t(std::clamp<double>(std::trunc(v), 0, 255)); };
  for (int32_t y = 0; y < H; ++y) {
    const uint8_t* lr = redSide.Row(y);
    const uint8_t* rr = cyanSide.Row(y);
    uint8_t* o = d.Row(y);
    for (int32_t x = 0; x < W; ++x) {
      if (x + s >= W) continue;
      const uint8_t* L = lr + 3 * size_t(x + s);
      const uint8_t* R = rr + 3 * size_t(x);
      const double Lr = L[2], Lg = L[1], Lb = L[0], Rr = R[2], Rg = R[1], Rb = R[0];
      uint8_t* p = o + 3 * size_t(x);
      p[2] = channel(0.4561 * Lr + 0.500484 * Lg + 0.176381 * Lb - 0.0434706 * Rr - 0.0879388 * Rg - 0.00155529 * Rb);
      p[1] = channel(-0.0400822 * Lr - 0.0378246 * Lg - 0.0157589 * Lb + 0.378476 * Rr + 0.73364 * Rg - 0.0184503 * Rb);
      p[0] = channel(-0.0152161 * Lr - 0.0205971 * Lg - 0.00546856 * Lb - 0.0721527 * Rr - 0.112961 * Rg + 1.2264 * Rb);
    }
  }
  return out;
}
