#include "render/paint/PointSymbolHelpers.h"

#include <cmath>
#include <cstdlib>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/style/StyleRecords.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "platform/gfx/DC.h"

namespace {

constexpr int32_t kStorageInt = 1, kStorageReal = 4, kStorageBool = 5;

// The slot a sub-key field of this type and storage fills, or -1.
int32_t SubKeySlot(int32_t type, int32_t storage) {
  if (storage == kStorageReal || type == kVltTypeNumeric) return RenderSubKeyFields::kSize;
  if (type == kVltTypeRotation) return RenderSubKeyFields::kRotation;
  if (storage == kStorageBool) return RenderSubKeyFields::kSwitch;
  if (type == kVltTypeColor) return RenderSubKeyFields::kColor;
  if (type == kVltTypeTextSize) return RenderSubKeyFields::kTextSize;
  return -1;
}

}  // namespace

void FindRenderSubKeyFields(VltDb& db, const std::vector<uint8_t>& flagsIn, RenderSubKeyFields& out) {
  out = RenderSubKeyFields{};
  std::vector<uint8_t> flags = flagsIn;
  const int32_t n = std::min<int32_t>(int32_t(flags.size()), db.GetFieldCount());
  std::vector<int32_t> type(static_cast<size_t>(n)), storage(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    type[size_t(i)] = db.GetFieldType(i, false, 10);
    storage[size_t(i)] = db.GetFieldType(i, true, 10);
  }
  auto& slot = out.field;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t& f = flags[size_t(i)];
    const int32_t t = type[size_t(i)], s = storage[size_t(i)];
    if (f & 1) {
      if (s == kStorageInt || t == kVltTypeNumeric) {
        slot[RenderSubKeyFields::kKey] = i;
        f = 0;
      }
    } else if (f & 2) {
      if (t == kVltTypeAlpha) {
        if (slot[RenderSubKeyFields::kAlpha] < 0) {
          slot[RenderSubKeyFields::kAlpha] = i;
          f = 0;
        }
      } else if (const int32_t k = SubKeySlot(t, s); k >= 0) {
        slot[size_t(k)] = i;
        f = 0;
      }
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t f = flags[size_t(i)];
    if (!f) continue;
    const int32_t t = type[size_t(i)], s = storage[size_t(i)];
    if ((f & 1) && s == kStorageReal) {
      if (slot[RenderSubKeyFields::kKey] < 0) slot[RenderSubKeyFields::kKey] = i;
      continue;
    }
    const int32_t k = t == kVltTypeAlpha ? int32_t(RenderSubKeyFields::kAlpha) : SubKeySlot(t, s);
    if (k >= 0 && slot[size_t(k)] < 0) slot[size_t(k)] = i;
  }
}

bool ComparePntPatOverlay(const PntPat* a, const PntPat* b) {
  if (a->OverlayOrder != b->OverlayOrder) return a->OverlayOrder < b->OverlayOrder;
  return a > b;  // one table: the later entry first
}

SymbolSizeControl::SymbolSizeControl(const SymbolSizeLimits& limits, int32_t dpi, int32_t measureMode)
    : measure(measureMode) {
  if (limits.tag != 96) return;
  if (limits.minMm > 0) {
    minPixels = limits.minMm / 25.4 * dpi + 0.5;
    minMode = limits.minHide ? 1 : 0;
  }
  if (limits.maxMm > 0) {
    maxPixels = limits.maxMm / 25.4 * dpi + 0.5;
    maxMode = limits.maxHide ? 1 : 0;
  }
}

double SymbolSizeControl::Factor(double w, double h, double limit, bool isMin) const {
  if (measure == 1) {
    const double d = std::sqrt(w * w + h * h) / root2;
    const bool acts = isMin ? limit > d : limit < d;
    return acts && d > 0 ? limit / d : 0;
  }
  const bool acts = isMin ? (limit > w && limit > h) : (limit < w && limit < h);
  return acts && w > 0 ? limit / w : 0;
}

int32_t SymbolSizeControl::FitRect(RECT& r, double& scale, PntPat& pattern) const {
  const double w = r.right - r.left, h = r.bottom - r.top;
  for (int pass = 0; pass < 2; ++pass) {
    const bool isMin = pass == 0;
    const int32_t mode = isMin ? minMode : maxMode;
    if (mode < 0) continue;
    const double limit = isMin ? minPixels : maxPixels;
    const double k = Factor(w, h, limit, isMin);
    if (k <= 0) continue;
    if (mode == 1) return -1;
    scale *= k;
    pattern.Factor = float(pattern.Factor * k);
    pattern.FactorY = float(pattern.FactorY * k);
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    if (measure == 1) {
      const double nw = w * k, nh = h * k;
      r.left = KwRound(cx - nw / 2);
      r.right = KwRound(cx + nw / 2);
      r.top = KwRound(cy - nh / 2);
      r.bottom = KwRound(cy + nh / 2);
    } else {
      r.left = int32_t(cx - limit / 2);
      r.right = int32_t(r.left + limit);
      const int32_t nh = int32_t(h / w * limit + 0.5);
      r.top = cy - nh / 2;
      r.bottom = r.top + nh;
    }
    return isMin ? 1 : 2;
  }
  return 0;
}

int32_t SymbolSizeControl::FitExtent(double& w, double& h, double& s) const {
  for (int pass = 0; pass < 2; ++pass) {
    const bool isMin = pass == 0;
    const int32_t mode = isMin ? minMode : maxMode;
    if (mode < 0) continue;
    const double limit = isMin ? minPixels : maxPixels;
    const double k = Factor(w, h, limit, isMin);
    if (k <= 0) continue;
    if (mode == 1) return -1;
    s *= k;
    if (measure == 1) {
      w *= k;
      h *= k;
    } else {
      h = h / w * limit;
      w = limit;
    }
    return isMin ? 1 : 2;
  }
  return 0;
}

PointDupCheck::PointDupCheck(bool enabled, int32_t range) : m_range(range) {
  if (enabled) m_cells.resize(kCells);
}

void PointDupCheck::Reset() {
  for (auto& c : m_cells) c.clear();
}

int32_t PointDupCheck::CellIndex(POINT p) { return ((p.x & 0x3F0) >> 4) | ((p.y & 0x3F0) << 2); }

bool PointDupCheck::TestAndAdd(POINT p) {
  if (m_cells.empty()) return false;
  std::vector<POINT>& cell = m_cells[size_t(CellIndex(p))];
  for (const POINT& q : cell)
    if (std::abs(int64_t(q.x) - p.x) + std::abs(int64_t(q.y) - p.y) <= m_range) return true;
  cell.push_back(p);
  return false;
}

std::array<POINT, 4> SymbolFrameCorners(POINT c, const RECT& r, double angleDeg) {
  const double rel[4][2] = {{double(r.left - c.x), double(r.top - c.y)},
                            {double(r.left - c.x), double(r.bottom - c.y)},
                            {double(r.right - c.x), double(r.bottom - c.y)},
                            {double(r.right - c.x), double(r.top - c.y)}};
  const double t = -angleDeg * 3.14159265358979323846 / 180, cs = std::cos(t), sn = std::sin(t);
  std::array<POINT, 4> out{};
  for (int i = 0; i < 4; ++i) {
    out[size_t(i)].x = int32_t(rel[i][0] * cs - rel[i][1] * sn) + c.x;
    out[size_t(i)].y = int32_t(rel[i][0] * sn + rel[i][1] * cs) + c.y;
  }
  return out;
}

std::array<std::array<POINT, 3>, 4> SymbolFrameBrackets(const std::array<POINT, 4>& k) {
  std::array<std::array<POINT, 3>, 4> out{};
  for (size_t i = 0; i < 4; ++i) {
    const POINT a = k[(i + 3) % 4], c = k[i], b = k[(i + 1) % 4];
    out[i] = {POINT{int32_t(0.25 * a.x + 0.75 * c.x), int32_t(0.25 * a.y + 0.75 * c.y)}, c,
              POINT{int32_t(0.25 * b.x + 0.75 * c.x), int32_t(0.25 * b.y + 0.75 * c.y)}};
  }
  return out;
}

void DrawSymbolFrameOn(KwGdiContext* gdip, gfx::DC& dc, POINT centre, const RECT& rect, double angleDeg,
                       int32_t brackets) {
  const std::array<POINT, 4> corners = SymbolFrameCorners(centre, rect, angleDeg);
  if (brackets) {
    for (const auto& b : SymbolFrameBrackets(corners)) {
      if (gdip) {
        gdip->DrawPolyline(b.data(), 3);
      } else {
        dc.MoveTo(b[0].x, b[0].y);
        dc.LineTo(b[1].x, b[1].y);
        dc.LineTo(b[2].x, b[2].y);
      }
    }
    return;
  }
  if (gdip) {
    const POINT ring[5] = {corners[0], corners[1], corners[2], corners[3], corners[0]};
    gdip->DrawPolyline(ring, 5);
  } else {
    dc.Polygon(corners.data(), 4);
  }
}
