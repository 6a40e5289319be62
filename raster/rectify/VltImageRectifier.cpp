#include "raster/rectify/VltImageRectifier.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "foundation/KwArray.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "geometry/fit/KwLinearSolve.h"
#include "geometry/index/DelaunayDriver.h"
#include "platform/KwBinary.h"
#include "foundation/KwFile.h"
#include "geometry/fit/KwTransform2D.h"
#include "geometry/fit/QuadWarp.h"
#include "geometry/projection/ConformalProjection.h"
#include "geometry/projection/TmProjection.h"
#include "platform/KwFormat.h"
#include "raster/image/ImageRows.h"
#include "raster/image/VltImage.h"
#include "model/layer/VltLayer.h"

using namespace image_rows;

namespace {

// The enabled control points of the image.
std::vector<_BPOS> EnabledPoints(VltImage& image) {
  std::vector<_BPOS> out;
  for (int32_t i = 0; i < image.GetCtrlPointCount(); ++i)
    if (const _BPOS* p = image.GetCtrlPoint(i); p && p->status == 1) out.push_back(*p);
  return out;
}

// Row progress of the engines: at most every 64 rows.
struct EngineProgress {
  KwProgress* progress;
  uint32_t mask;
  EngineProgress(KwProgress* p, int32_t rows)
      : progress(p), mask(p ? std::min<uint32_t>(p->GetStepMask(uint64_t(rows), 0), 63) : 0) {}
  bool Cancelled(int64_t test, int64_t row, int64_t total) const {
    return progress && (uint64_t(test) & mask) == 1 && progress->SetPos(row, total) != 0;
  }
};

// Copies source pixel (C, B) (inside) into output pixel i of the row, nearest or bilinear.
void PutPixel(const Rows& s, uint8_t* out, int32_t i, double x, double y, bool bilinear) {
  const int32_t C = int32_t(std::floor(x)), B = int32_t(std::floor(y));
  const uint8_t* row = s.Row(B);
  switch (s.depth) {
    case 1:
    case 4:
      SetField(out, i, s.depth, GetField(row, C, s.depth));
      return;
    case 8:
    case 16:
      std::memcpy(out + size_t(s.depth / 8) * i, row + size_t(s.depth / 8) * C, size_t(s.depth / 8));
      return;
    case 24:
    case 32: {
      const int bytes = s.depth / 8;
      uint8_t* o = out + size_t(bytes) * i;
      if (!bilinear) {
        std::memcpy(o, row + size_t(bytes) * C, size_t(bytes));
        return;
      }
      const int32_t C1 = std::min(C + 1, s.width - 1), B1 = std::min(B + 1, s.height - 1);
      const uint8_t* below = s.Row(B1);
      const double fx = x - C, fy = y - B;
      for (int k = 0; k < bytes; ++k) {
        const double top = row[bytes * C + k] * (1 - fx) + row[bytes * C1 + k] * fx;
        const double bottom = below[bytes * C + k] * (1 - fx) + below[bytes * C1 + k] * fx;
        o[k] = uint8_t(top * (1 - fy) + bottom * fy);
      }
      return;
    }
    default:
      return;  // other depths keep the background
  }
}

inline bool Inside(const Rows& s, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const double C = std::floor(x), B = std::floor(y);
  return C >= 0 && B >= 0 && C < s.width && B < s.height;
}

}  // namespace

// ---- triangles ---------------------------------------------------------------------------

bool VltImageRectifier::TinTriangle::Contains(int32_t px, int32_t py) const {
  for (const _LPOINT& v : vertices)
    if (v.x == px && v.y == py) return true;
  int crossings = 0;
  for (int k = 0; k < 3; ++k) {
    _LPOINT a = vertices[k], b = vertices[(k + 1) % 3];
    if (b.x < a.x) std::swap(a, b);
    if (a.x == b.x) {
      if (px == a.x && py >= std::min(a.y, b.y) && py <= std::max(a.y, b.y)) return true;
      continue;
    }
    if (a.x <= px && px < b.x && py < a.y + double(b.y - a.y) * (px - a.x) / (b.x - a.x)) ++crossings;
  }
  return crossings % 2 == 1;
}

int32_t VltImageRectifier::FindTinTriangle(const std::vector<TinTriangle>& triangles, int32_t x, int32_t y) {
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i].Contains(x, y)) return int32_t(i);
  return -1;
}

// ---- transforms ----------------------------------------------------------------------------

bool VltImageRectifier::MapAffine(double X, double Y, double& x, double& y) {
  const double* c = m_coefficients;
  x = c[0] * X + c[1] * Y + c[2];
  y = c[3] * X + c[4] * Y + c[5];
  return true;
}

bool VltImageRectifier::MapBilinear(double X, double Y, double& x, double& y) {
  const double* c = m_coefficients;
  x = c[0] * X * Y + c[1] * X + c[2] * Y + c[3];
  y = c[4] * X * Y + c[5] * X + c[6] * Y + c[7];
  return true;
}

bool VltImageRectifier::MapProjective(double X, double Y, double& x, double& y) {
  const double* c = m_coefficients;
  const double w = c[6] * X + c[7] * Y + 1;
  x = (c[0] * X + c[1] * Y + c[2]) / w;  // a zero denominator gives a position outside
  y = (c[3] * X + c[4] * Y + c[5]) / w;
  return true;
}

bool VltImageRectifier::MapTin(double X, double Y, double& x, double& y) {
  const int32_t px = int32_t(X), py = int32_t(Y);
  if (m_cachedTriangle < 0 || size_t(m_cachedTriangle) >= m_triangles.size() ||
      !m_triangles[size_t(m_cachedTriangle)].Contains(px, py))
    m_cachedTriangle = FindTinTriangle(m_triangles, px, py);
  if (m_cachedTriangle < 0) return false;
  const double* c = m_triangles[size_t(m_cachedTriangle)].coefficients;
  x = c[0] * X + c[1] * Y + c[2];
  y = c[3] * X + c[4] * Y + c[5];
  return true;
}

_FPOINT VltImageRectifier::OutputPosition(const _FPOINT& map) const {
  _FRECT e{};
  m_target.GetExtent(e);
  _FPOINT out{};
  out.x = m_outWidth * (map.x - e.minx) / (e.maxx - e.minx);
  out.y = (1 - (map.y - e.miny) / (e.maxy - e.miny)) * m_outHeight;
  return out;
}

// ---- the engines ---------------------------------------------------------------------------

std::unique_ptr<VltImage> VltImageRectifier::NewOutput(const VltImage& source, int32_t width, int32_t height,
                                                       int32_t* err) const {
  if (width < 1 || height < 1) return nullptr;
  const int64_t W = width + int64_t(KwRound(m_marginLeft + m_marginRight));
  const int64_t H = height + int64_t(KwRound(m_marginTop + m_marginBottom));
  if (W < 2 || H < 2 || W > 0x7FFFFFFF || H > 0x7FFFFFFF) return nullptr;
  const uint32_t background = KwGetProfileColor(u"VltImageImpl", u"BackColor", 0xFFFFFF);
  std::unique_ptr<VltImage> out = source.Dup(0);
  if (!out || !out->CreateEx(uint32_t(W), uint32_t(H), uint32_t(source.GetBitCount()), int32_t(source.GetColorsUsed()),
                             reinterpret_cast<const RGBQUAD*>(source.GetPalette()), VltImage::kCreateFill,
                             int32_t(background))) {
    if (err) *err = 90;
    return nullptr;
  }
  const KwString path = const_cast<VltImage&>(source).GetPathName();
  if (!path.empty()) {
    const KwSplitPath parts(path, 0);
    out->SetPathName(KwFormat(u"%s%s%s_N%s", parts.drive.c_str(), parts.folder.c_str(), parts.name.c_str(),
                              parts.extension.c_str()));
  }
  return out;
}

std::unique_ptr<VltImage> VltImageRectifier::ResampleQuad(const VltImage& source, int32_t width, int32_t height,
                                                          const _FPOINT p[4], int32_t* err, KwProgress* progress) {
  std::unique_ptr<VltImage> out = NewOutput(source, width, height, err);
  if (!out) return nullptr;
  Rows s, d;
  RowsOf(const_cast<VltImage&>(source), s);
  RowsOf(*out, d);
  const EngineProgress ep(progress, d.height);
  for (int32_t y = 0; y < d.height; ++y) {
    if (ep.Cancelled(y, y, d.height)) {
      if (err) *err = 9;
      return nullptr;
    }
    const double u = (y + 0.5 - m_marginTop) / height;
    const double lx = p[0].x * (1 - u) + p[3].x * u, ly = p[0].y * (1 - u) + p[3].y * u;
    const double rx = p[1].x * (1 - u) + p[2].x * u, ry = p[1].y * (1 - u) + p[2].y * u;
    uint8_t* row = d.Row(y);
    for (int32_t i = 0; i < d.width; ++i) {
      const double w = (i + 0.5 - m_marginLeft) / width;
      const double x = lx * (1 - w) + rx * w, sy = ly * (1 - w) + ry * w;
      if (Inside(s, x, sy)) PutPixel(s, row, i, x, sy, m_bilinear != 0);
    }
  }
  out->Normalize(1, 0);
  out->ClearCornerPoints();
  return out;
}

std::unique_ptr<VltImage> VltImageRectifier::ResamplePerPixel(const VltImage& source, int32_t width, int32_t height,
                                                              PixelTransform transform, int32_t* err,
                                                              KwProgress* progress) {
  std::unique_ptr<VltImage> out = NewOutput(source, width, height, err);
  if (!out) return nullptr;
  CoordInfoData target;
  out->SetCoordParam(m_target.GetCoordParam(target));
  Rows s, d;
  RowsOf(const_cast<VltImage&>(source), s);
  RowsOf(*out, d);
  const EngineProgress ep(progress, d.height);
  // 32-bit pixels are always taken from the nearest source pixel here.
  const bool bilinear = m_bilinear != 0 && s.depth == 24;
  for (int32_t y = 0; y < d.height; ++y) {
    if (ep.Cancelled(y + 1, y, d.height)) {
      if (err) *err = 9;
      return nullptr;
    }
    uint8_t* row = d.Row(y);
    for (int32_t i = 0; i < d.width; ++i) {
      double x = 0, sy = 0;
      if ((this->*transform)(i - m_marginLeft, y - m_marginTop, x, sy) && Inside(s, x, sy))
        PutPixel(s, row, i, x, sy, bilinear);
    }
  }
  out->Normalize(1, 0);
  out->ClearCornerPoints();
  return out;
}

// ---- methods -------------------------------------------------------------------------------

std::unique_ptr<VltImage> VltImageRectifier::Execute(VltImage* source, int32_t* err, KwProgress* progress) {
  if (!source || !source->GetDib() || !VltImage::IsLive(source) || m_outWidth < 1 || m_outHeight < 1) return nullptr;
  std::unique_ptr<VltImage> out;
  switch (m_method) {
    case 0:
      out = RectifyByCorners(*source, false, err, progress);
      break;
    case 1:
      if ((m_cornerMode == 1 || m_cornerMode == 2) && m_target.IsDegree())
        out = RectifyCornersProjected(*source, m_cornerMode == 2, err, progress);
      else
        out = RectifyByCorners(*source, true, err, progress);
      break;
    case 2:
    case 3:
    case 5:
    case 7:
    case 8:
      out = RectifyByFit(*source, err, progress);
      break;
    case 4:
      out = RectifyByTin(*source, (m_cornerMode & 1) != 0, err, progress);
      break;
    case 6:
    case 9:
      out = RectifyByExactFit(*source, err, progress);
      break;
    default:
      return nullptr;
  }
  if (out) FinishGeoref(*out);
  return out;
}

std::unique_ptr<VltImage> VltImageRectifier::RectifyByCorners(const VltImage& source, bool imagePositions,
                                                              int32_t* err, KwProgress* progress) {
  VltImage& image = const_cast<VltImage&>(source);
  _FPOINT S[4], D[4], corners[4];
  for (int i = 0; i < 4; ++i) {
    const _BPOS* p = image.GetCtrlPoint(i);
    if (!p) return nullptr;
    S[i] = p->pos;
    D[i] = p->ref;
  }
  if (imagePositions) {
    corners[0] = S[1], corners[1] = S[2], corners[2] = S[3], corners[3] = S[0];
  } else {
    const double W = m_outWidth, H = m_outHeight;
    if (m_target.GetFrameSin() != 0) {
      _FPOINT frame[4];
      m_target.GetCorners(frame);
      QuadWarp unit;
      unit.Setup(frame);
      for (_FPOINT& p : D) {
        double s = 0, t = 0;
        unit.ToUnit(p, s, t);
        p = _FPOINT{s * W, t * H, 0};
      }
    } else {
      _FRECT e{};
      m_target.GetExtent(e);
      for (_FPOINT& p : D) p = _FPOINT{W * (p.x - e.minx) / (e.maxx - e.minx), H * (p.y - e.miny) / (e.maxy - e.miny), 0};
    }
    QuadWarp quad;
    quad.Setup(D);
    quad.MapBoundingBox(D, S);
    // Output corners, y upward: top-left, top-right, bottom-right, bottom-left.
    const _FPOINT out[4] = {{0, H, 0}, {W, H, 0}, {W, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < 4; ++k) quad.MapPoint(out[k], S, corners[k]);
    if (quad.failures) return nullptr;
  }
  std::unique_ptr<VltImage> result = ResampleQuad(source, m_outWidth, m_outHeight, corners, err, progress);
  if (result) {
    result->SetName(image.GetName().c_str());
    CoordInfoData target;
    result->SetCoordParam(m_target.GetCoordParam(target));
    result->ResetGeoCache();
  }
  return result;
}

std::unique_ptr<VltImage> VltImageRectifier::RectifyByFit(VltImage& source, int32_t* err, KwProgress* progress) {
  KwArray<_FPOINT> from, to;
  for (const _BPOS& p : EnabledPoints(source)) {
    from.Add(p.pos);
    _FPOINT d = OutputPosition(p.ref);
    d.z = 0;
    to.Add(d);
  }
  KwTransform2D fit;
  int ok = 0;
  switch (m_method) {
    case 2:
      ok = fit.FitAffine(from, to, nullptr, 0);
      if (!ok) {
        fit.Init();
        ok = fit.FitHelmert(from, to, nullptr, 0);
      }
      break;
    case 3: ok = fit.FitHelmert(from, to, nullptr, 0); break;
    case 5: ok = fit.FitAffine(from, to, nullptr, 0); break;
    case 7: ok = fit.FitHelmert(from, to, nullptr, kKwFitRotateTranslate); break;
    default: ok = fit.FitHelmert(from, to, nullptr, kKwFitScaleTranslate); break;
  }
  if (!ok) return nullptr;
  double m[3][3] = {{fit.a, fit.b, fit.c}, {fit.d, fit.e, fit.f}, {0, 0, 1}};
  double* rows[3] = {m[0], m[1], m[2]};
  if (!InvertMatrixLU(rows, 3)) return RectifyThroughLayer(source, err, progress);
  // The inversion leaves the transpose of the inverse.
  m_coefficients[0] = m[0][0], m_coefficients[1] = m[1][0], m_coefficients[2] = m[2][0];
  m_coefficients[3] = m[0][1], m_coefficients[4] = m[1][1], m_coefficients[5] = m[2][1];
  std::unique_ptr<VltImage> out =
      ResamplePerPixel(source, m_outWidth, m_outHeight, &VltImageRectifier::MapAffine, err, progress);
  if (!out) return nullptr;
  CoordInfoData target;
  m_target.GetData(target);
  const KwString report = fit.GetReport(target.Type);
  if (!report.empty()) out->SetMemo(out->GetMemo() + u"\r\n" + report);
  return out;
}

std::unique_ptr<VltImage> VltImageRectifier::RectifyThroughLayer(VltImage& source, int32_t* err,
                                                                 KwProgress* progress) {
  const double W = source.GetWidth(), H = source.GetHeight();
  KwArray<_BPOS> working;
  for (_BPOS p : EnabledPoints(source)) {
    p.pos.y = H - 1 - p.pos.y;
    working.Add(p);
  }
  if (working.GetSize() < 2 || (m_method == 5 && working.GetSize() < 3)) return nullptr;
  // Every control point is put back as it was, whatever happens below.
  const std::vector<_BPOS> saved(source.CtrlPoints().begin(), source.CtrlPoints().begin() + source.GetCtrlPointCount());
  VltLayer layer;
  CoordInfoData data;
  layer.SetCoordParam(source.GetCoordParam(data));
  const _FPOINT corners[4] = {{0, 0, 0}, {0, H, 0}, {W, H, 0}, {W, 0, 0}};
  int32_t ids[4];
  for (int k = 0; k < 4; ++k) ids[k] = layer.AddPnt(1, &corners[k], 0);
  CoordInfoData target;
  m_target.GetCoordParam(target);
  KwTransform2D fit;
  const int variant = m_transformVariant ? 1 : 0;
  int ok = 0;
  switch (m_method) {
    case 2:
      if (working.GetSize() > 2) {
        KwArray<_BPOS> first3;
        for (int i = 0; i < 3; ++i) first3.Add(working[i]);
        ok = layer.TransformByControlPoints(first3, &target, 0, &fit, nullptr);
      } else {
        ok = layer.TransformAffine2(working, &target, 0, &fit, nullptr);
      }
      break;
    case 3: ok = layer.TransformAffine2(working, &target, variant, &fit, nullptr); break;
    case 5: ok = layer.TransformByControlPoints(working, &target, variant, &fit, nullptr); break;
    case 7: ok = layer.TransformAffine2(working, &target, variant ? 3 : 2, &fit, nullptr); break;
    default: ok = layer.TransformAffine2(working, &target, variant ? 5 : 4, &fit, nullptr); break;
  }
  std::unique_ptr<VltImage> out;
  if (ok) {
    const _FPOINT images[4] = {{0, H, 0}, {0, 0, 0}, {W, 0, 0}, {W, H, 0}};
    bool placed = true;
    for (int k = 0; k < 4 && placed; ++k) {
      const VltPnt* p = layer.GetPnt(ids[k]);
      placed = p != nullptr;
      if (!placed) break;
      _BPOS corner = saved.size() > size_t(k) ? saved[size_t(k)] : _BPOS{};
      corner.status = 1;
      corner.pos = images[k];
      corner.ref = p->Pos;
      if (layer.IsPaper()) layer.NativeToPaper(p->Pos, corner.ref);
      source.SetCtrlPoint(k, corner);
    }
    while (placed && source.GetCtrlPointCount() > 4) source.RemoveCtrlPoint(4);
    if (placed) out = RectifyByCorners(source, false, err, progress);
  }
  source.SetCtrlPoints(saved);
  if (out) {
    const KwString report = fit.GetReport(out->GetCoordParam(data).Type);
    if (!report.empty()) out->SetMemo(out->GetMemo() + u"\r\n" + report);
  }
  return out;
}

std::unique_ptr<VltImage> VltImageRectifier::RectifyByExactFit(const VltImage& source, int32_t* err,
                                                               KwProgress* progress) {
  const std::vector<_BPOS> points = EnabledPoints(const_cast<VltImage&>(source));
  if (points.size() < 4) return nullptr;
  KwArray<_FPOINT> outputs, sources;
  for (const _BPOS& p : points) {
    _FPOINT o = OutputPosition(p.ref);
    o.z = 0;
    outputs.Add(o);
    sources.Add(p.pos);
  }
  const _FPOINT o4[4] = {outputs[0], outputs[1], outputs[2], outputs[3]};
  const _FPOINT s4[4] = {sources[0], sources[1], sources[2], sources[3]};
  const bool bilinear = m_method == 6;
  if (!(bilinear ? SolveBilinear4(o4, s4, m_coefficients) : SolveProjective4(o4, s4, m_coefficients))) return nullptr;
  KwTransform2D fit;
  if (bilinear ? fit.FitBilinear(outputs, sources, nullptr, 0) : fit.FitProjective(outputs, sources, nullptr, 0))
    std::copy(fit.coef, fit.coef + 8, m_coefficients);
  return ResamplePerPixel(source, m_outWidth, m_outHeight,
                          bilinear ? &VltImageRectifier::MapBilinear : &VltImageRectifier::MapProjective, err,
                          progress);
}

std::unique_ptr<VltImage> VltImageRectifier::RectifyCornersProjected(const VltImage& source, bool transverseMercator,
                                                                     int32_t* err, KwProgress* progress) {
  if (!transverseMercator && !m_cornerProjection) return nullptr;
  VltImage& image = const_cast<VltImage&>(source);
  CoordInfoData target;
  m_target.GetCoordParam(target);
  const double x0 = target.DegCorners[0].x, y0 = target.DegCorners[0].y;
  const double x1 = target.DegCorners[2].x, y1 = target.DegCorners[2].y;
  TmProjection tm;
  if (transverseMercator) tm.SetZoneFromLon((x0 + x1) / 2);
  auto project = [&](_FPOINT p) {
    if (transverseMercator) {
      double e = 0, n = 0;
      tm.LonLatToUtmDatum(p.x, p.y, e, n, 0, 0);
      return _FPOINT{e, n, 0};
    }
    m_cornerProjection->ForwardInPlace(p);
    return p;
  };
  _FPOINT projected[4], pixels[4];
  for (int i = 0; i < 4; ++i) {
    const _BPOS* p = image.GetCtrlPoint(i);
    if (!p) return nullptr;
    projected[i] = project(p->ref);
    pixels[i] = p->pos;
  }
  QuadWarp quad;
  quad.Setup(projected);
  const int32_t tw = m_outWidth / 8, th = m_outHeight / 8;
  std::unique_ptr<VltImage> out(VltImage::New());
  if (!out || !out->Create(8 * tw, 8 * th, source.GetBitCount(), int32_t(source.GetColorsUsed()),
                           reinterpret_cast<const RGBQUAD*>(source.GetPalette()), true)) {
    if (err) *err = 90;
    return nullptr;
  }
  const double dx = (x1 - x0) / 8, dy = (y1 - y0) / 8;
  for (int k = 0; k < 8; ++k)
    for (int l = 0; l < 8; ++l) {
      if (progress) progress->SetPos(8 * k + l + 1, 64);  // the tiling cannot be cancelled
      const double xa = x0 + l * dx, xb = xa + dx, ya = y0 + k * dy, yb = ya + dy;
      const _FPOINT tile[4] = {{xa, yb, 0}, {xb, yb, 0}, {xb, ya, 0}, {xa, ya, 0}};
      _FPOINT corners[4];
      for (int c = 0; c < 4; ++c) quad.MapPoint(project(tile[c]), pixels, corners[c]);
      std::unique_ptr<VltImage> piece = source.WarpQuad(tw, th, corners, nullptr, nullptr);
      if (piece) out->BltFromImage(tw * l, th * (7 - k), tw, th, piece.get(), 0, 0, 0, 0);
    }
  out->SetCoordParam(target);
  out->ResetGeoCache();
  return out;
}

std::unique_ptr<VltImage> VltImageRectifier::RectifyByTin(const VltImage& source, bool hullOnly, int32_t* err,
                                                          KwProgress* progress) {
  VltImage& image = const_cast<VltImage&>(source);
  const std::vector<_BPOS> enabled = EnabledPoints(image);
  std::vector<_FPOINT> pixels, maps;
  // Map positions on a paper target are millimetres; the triangulation works natively.
  auto native = [&](const _FPOINT& ref) {
    _FPOINT n = ref;
    if (m_target.IsPaper()) m_target.PaperToNative(ref, n);
    return n;
  };
  for (const _BPOS& p : enabled) pixels.push_back(_FPOINT{p.pos.x, p.pos.y, 0}), maps.push_back(native(p.ref));
  const double W = source.GetWidth(), H = source.GetHeight();
  if (!hullOnly && !enabled.empty()) {
    // The image corners join, placed by a similarity fit of the points (y upward).
    KwArray<_FPOINT> from, to;
    for (const _BPOS& p : enabled) from.Add(_FPOINT{p.pos.x, H - 1 - p.pos.y, 0}), to.Add(native(p.ref));
    KwTransform2D fit;
    if (fit.FitHelmert(from, to, nullptr, 0)) {
      const _FPOINT flipped[4] = {{0, 0, 0}, {0, H, 0}, {W, H, 0}, {W, 0, 0}};
      const _FPOINT corner[4] = {{0, H, 0}, {0, 0, 0}, {W, 0, 0}, {W, H, 0}};
      for (int k = 0; k < 4; ++k) {
        _FPOINT m{};
        fit.Apply(flipped[k], m);
        pixels.push_back(corner[k]);
        maps.push_back(m);
      }
    }
  }
  // Points at the position of an earlier one are dropped.
  std::vector<_FPOINT> keptPixels, keptMaps;
  for (size_t i = 0; i < pixels.size(); ++i) {
    bool duplicate = false;
    for (const _FPOINT& k : keptPixels) duplicate = duplicate || (k.x == pixels[i].x && k.y == pixels[i].y);
    if (!duplicate) keptPixels.push_back(pixels[i]), keptMaps.push_back(maps[i]);
  }
  _FRECT e{};
  m_target.GetExtent(e);
  const double sx = m_outWidth / (e.maxx - e.minx), sy = m_outHeight / (e.maxy - e.miny);
  std::vector<_FPOINT> outputs;
  for (const _FPOINT& m : keptMaps) outputs.push_back(_FPOINT{(m.x - e.minx) * sx, (e.maxy - m.y) * sy, 0});
  m_triangles.clear();
  for (const auto& t : DelaunayTriangles(keptPixels)) {
    double system[6 * 7] = {};
    for (int i = 0; i < 3; ++i) {
      const _FPOINT& o = outputs[size_t(t[size_t(i)])];
      const _FPOINT& p = keptPixels[size_t(t[size_t(i)])];
      double* rx = system + 7 * (2 * i);
      double* ry = rx + 7;
      rx[0] = o.x, rx[1] = o.y, rx[2] = 1, rx[6] = p.x;
      ry[3] = o.x, ry[4] = o.y, ry[5] = 1, ry[6] = p.y;
    }
    if (!GaussJordanSolve(system, 6)) continue;  // a triangle without area
    TinTriangle triangle;
    for (int i = 0; i < 3; ++i) {
      const _FPOINT& o = outputs[size_t(t[size_t(i)])];
      triangle.vertices[i] = _LPOINT{KwRound(o.x), KwRound(o.y), 0};
      triangle.coefficients[i] = system[7 * i + 6];
      triangle.coefficients[3 + i] = system[7 * (3 + i) + 6];
    }
    m_triangles.push_back(triangle);
  }
  m_cachedTriangle = -1;
  return ResamplePerPixel(source, m_outWidth, m_outHeight, &VltImageRectifier::MapTin, err, progress);
}

void VltImageRectifier::FinishGeoref(VltImage& output) const {
  if (m_marginLeft != 0 || m_marginTop != 0 || m_marginRight != 0 || m_marginBottom != 0) {
    const int32_t wc = int32_t(output.GetWidth() - m_marginLeft - m_marginRight);
    const int32_t hc = int32_t(output.GetHeight() - m_marginTop - m_marginBottom);
    if (wc != 0 && hc != 0) {
      CoordInfo frame(m_target);
      frame.SetSubFrame(-m_marginLeft / wc, -m_marginBottom / hc, (wc + m_marginRight) / wc, (hc + m_marginTop) / hc);
      CoordInfoData data;
      output.SetCoordParam(frame.GetCoordParam(data));
      output.ResetGeoCache();
    }
  }
  if (output.IsPaper()) {
    CoordInfoData data;
    output.GetData(data);
    const double widthMm = data.PaperSize[0];
    if (widthMm > 0) output.SetResolution(KwRound(output.GetWidth() / widthMm * 25.4));
  }
}
