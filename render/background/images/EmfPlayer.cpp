#include "render/background/images/EmfPlayer.h"

#include <uemf.h>
#include <uemf_safe.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include "foundation/KwLog.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"

namespace {

constexpr uint32_t kHeaderSize = 88;  // the fixed part every header has
constexpr uint32_t kStock = 0x80000000;
constexpr double kMaxTextPixels = 4096;
constexpr double kMaxCurvePixels = 4096;
constexpr double kPi = 3.14159265358979323846;

// A view of one record's bytes whose reads fail, never overrun, past its end.
class RecordReader {
 public:
  RecordReader(const uint8_t* data, uint32_t size, size_t at = 8) : m_r(std::span<const uint8_t>(data, size)) {
    m_r.Skip(at);
  }
  bool ok() const { return m_r.ok(); }
  uint64_t Remaining() const { return m_r.Remaining(); }
  int32_t I32() { return m_r.I32(); }
  uint32_t U32() { return m_r.U32(); }
  int16_t I16() { return m_r.I16(); }
  float F32() {
    float v = 0;
    m_r.ReadF32(v);
    return v;
  }
  RECT Rect() {
    RECT r;
    r.left = I32(), r.top = I32(), r.right = I32(), r.bottom = I32();
    return r;
  }
  POINT Point() {
    POINT p;
    p.x = I32(), p.y = I32();
    return p;
  }
  gfx::Xform Xform() {
    gfx::Xform x;
    x.m11 = F32(), x.m12 = F32(), x.m21 = F32(), x.m22 = F32(), x.dx = F32(), x.dy = F32();
    return x;
  }
  KwBinaryReader& Raw() { return m_r; }

 private:
  KwBinaryReader m_r;
};

// a, then b.
gfx::Xform Then(const gfx::Xform& a, const gfx::Xform& b) {
  gfx::Xform r;
  r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
  r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
  r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
  r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
  r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
  r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
  return r;
}

bool Finite(const gfx::Xform& x) { return std::isfinite(x.m11 + x.m12 + x.m21 + x.m22 + x.dx + x.dy); }

using EmfObject = std::variant<std::monostate, gfx::Pen, gfx::Brush, gfx::Font>;

gfx::Brush StockBrush(uint32_t i) {
  switch (i) {
    case 0:
      return gfx::Stock::WhiteBrush();
    case 1:
      return gfx::Brush::Solid(RGB(192, 192, 192));
    case 2:
      return gfx::Brush::Solid(RGB(128, 128, 128));
    case 3:
      return gfx::Brush::Solid(RGB(64, 64, 64));
    case 4:
      return gfx::Stock::BlackBrush();
    default:
      return gfx::Stock::NullBrush();
  }
}

EmfObject StockObject(uint32_t i) {
  if (i <= 5 || i == 18) return StockBrush(i);
  if (i == 6) return gfx::Stock::WhitePen();
  if (i == 7 || i == 19) return gfx::Stock::BlackPen();
  if (i == 8) return gfx::Stock::NullPen();
  if (i == 17) return gfx::Stock::DefaultGuiFont();
  if (i >= 10 && i <= 16) return gfx::Stock::SystemFont();
  return std::monostate{};
}

gfx::LogBrush BrushOf(uint32_t style, COLORREF colour, uint32_t hatch) {
  gfx::LogBrush b;
  b.style = style == gfx::BS_NULL                    ? gfx::BS_NULL
            : style == gfx::BS_HATCHED && hatch <= 5 ? gfx::BS_HATCHED
                                                     : gfx::BS_SOLID;
  b.color = colour & 0xFFFFFF;
  b.hatch = int(hatch);
  return b;
}

// The kinds of record the playback draws or keeps state from.
bool IsPlayed(uint32_t type) {
  switch (type) {
    case U_EMR_HEADER:
    case U_EMR_EOF:
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
    case U_EMR_POLYLINETO:
    case U_EMR_POLYLINETO16:
    case U_EMR_POLYPOLYLINE:
    case U_EMR_POLYPOLYLINE16:
    case U_EMR_POLYPOLYGON:
    case U_EMR_POLYPOLYGON16:
    case U_EMR_MOVETOEX:
    case U_EMR_LINETO:
    case U_EMR_RECTANGLE:
    case U_EMR_ELLIPSE:
    case U_EMR_EXTTEXTOUTW:
    case U_EMR_STRETCHDIBITS:
    case U_EMR_CREATEPEN:
    case U_EMR_EXTCREATEPEN:
    case U_EMR_CREATEBRUSHINDIRECT:
    case U_EMR_EXTCREATEFONTINDIRECTW:
    case U_EMR_SELECTOBJECT:
    case U_EMR_DELETEOBJECT:
    case U_EMR_SETTEXTCOLOR:
    case U_EMR_SETBKCOLOR:
    case U_EMR_SETBKMODE:
    case U_EMR_SETTEXTALIGN:
    case U_EMR_SETPOLYFILLMODE:
    case U_EMR_SETSTRETCHBLTMODE:
    case U_EMR_SETMAPMODE:
    case U_EMR_SETWINDOWEXTEX:
    case U_EMR_SETVIEWPORTEXTEX:
    case U_EMR_SETWINDOWORGEX:
    case U_EMR_SETVIEWPORTORGEX:
    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM:
    case U_EMR_SAVEDC:
    case U_EMR_RESTOREDC:
    case U_EMR_INTERSECTCLIPRECT:
    case U_EMR_EXCLUDECLIPRECT:
    case U_EMR_EXTSELECTCLIPRGN:
      return true;
    default:
      return false;
  }
}

}  // namespace

gfx::Region DevicePolygonRegion(const gfx::DC& dc, const _FPOINT* points, int count) {
  const SIZE size = dc.SurfaceSize();
  const double right = size.cx > 0 ? size.cx + 1.0 : 32768, bottom = size.cy > 0 ? size.cy + 1.0 : 32768;
  std::vector<_FPOINT> poly;
  for (int i = 0; i < count; ++i)
    if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) poly.push_back(points[i]);
  // Sutherland-Hodgman against the four sides of the box from -1 to right, bottom.
  auto cut = [&poly](auto inside, auto cross) {
    std::vector<_FPOINT> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const _FPOINT& a = poly[i];
      const _FPOINT& b = poly[(i + 1) % poly.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) out.push_back(cross(a, b));
    }
    poly.swap(out);
  };
  auto atX = [](double x) {
    return [x](const _FPOINT& a, const _FPOINT& b) { return _FPOINT{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
  };
  auto atY = [](double y) {
    return [y](const _FPOINT& a, const _FPOINT& b) { return _FPOINT{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
  };
  cut([](const _FPOINT& p) { return p.x >= -1; }, atX(-1));
  cut([right](const _FPOINT& p) { return p.x <= right; }, atX(right));
  cut([](const _FPOINT& p) { return p.y >= -1; }, atY(-1));
  cut([bottom](const _FPOINT& p) { return p.y <= bottom; }, atY(bottom));
  std::vector<POINT> pts;
  for (const _FPOINT& p : poly) pts.push_back(POINT{int(std::lround(p.x)), int(std::lround(p.y))});
  return pts.size() < 3 ? gfx::Region() : gfx::Region::FromPolygon(pts.data(), int(pts.size()), gfx::ALTERNATE);
}

std::optional<EmfPicture> EmfPicture::Parse(std::span<const uint8_t> bytes) {
  auto fail = [](const char* why) {
    KwSetLastError(kKwErrBadFormat, std::string_view(why));
    return std::optional<EmfPicture>();
  };
  if (bytes.size() < kHeaderSize) return fail("metafile: shorter than its header");
  EmfPicture pic;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes.size() - at < 8) return fail("metafile: a record is cut short");
    RecordReader head(bytes.data() + at, 8, 0);
    const uint32_t type = head.U32(), size = head.U32();
    if (size < 8 || size % 4 != 0 || size > bytes.size() - at) return fail("metafile: a record size is out of range");
    const uint8_t* data = bytes.data() + at;
    if (pic.m_records.empty() && (type != U_EMR_HEADER || size < kHeaderSize))
      return fail("metafile: the first record is not a header");
    // Records that are played must hold what their kind declares; the others are skipped
    // unread.
    if (IsPlayed(type) && !U_emf_record_safe(reinterpret_cast<const char*>(data)))
      return fail("metafile: a record is malformed");
    pic.m_records.push_back(Record{type, data, size});
    at += size;
    if (type == U_EMR_EOF) break;
  }
  if (pic.m_records.back().type != U_EMR_EOF) return fail("metafile: no end record");

  RecordReader h(pic.m_records[0].data, pic.m_records[0].size);
  const RECT bounds = h.Rect(), frame = h.Rect();
  const uint32_t signature = h.U32();
  h.U32(), h.U32(), h.U32();  // version, bytes, records
  pic.m_handles = h.Raw().U16();
  h.Raw().U16(), h.U32(), h.U32(), h.U32();  // reserved, description, palette
  const int32_t deviceX = h.I32(), deviceY = h.I32(), mmX = h.I32(), mmY = h.I32();
  if (!h.ok() || signature != U_ENHMETA_SIGNATURE) return fail("metafile: no metafile signature");
  if (deviceX <= 0 || deviceY <= 0 || mmX <= 0 || mmY <= 0) return fail("metafile: no reference device size");
  pic.m_pixelsPerMmX = double(deviceX) / mmX;
  pic.m_pixelsPerMmY = double(deviceY) / mmY;
  // The frame (inclusive, in hundredths of a millimetre) in reference pixels; without a
  // usable frame the device bounds stand in.
  if (frame.right > frame.left && frame.bottom > frame.top)
    pic.m_frame = {frame.left / 100.0 * pic.m_pixelsPerMmX, frame.top / 100.0 * pic.m_pixelsPerMmY,
                   frame.right / 100.0 * pic.m_pixelsPerMmX, frame.bottom / 100.0 * pic.m_pixelsPerMmY};
  else if (bounds.right > bounds.left && bounds.bottom > bounds.top)
    pic.m_frame = {double(bounds.left), double(bounds.top), double(bounds.right), double(bounds.bottom)};
  else
    return fail("metafile: the picture has no extent");
  return pic;
}

// One playback: the page and world transforms of the metafile over the placement of its
// frame, its object table and its clip within the context's own.
class EmfPlayback {
 public:
  EmfPlayback(const EmfPicture& pic, gfx::DC& dc, const _FRECT& dest, const gfx::Xform& placement)
      : m_pic(pic), m_dc(dc), m_objects(size_t(pic.m_handles) + 1), m_baseClip(dc.GetClipRegion()) {
    const _FRECT& f = pic.m_frame;
    gfx::Xform frame;
    frame.m11 = (dest.maxx - dest.minx) / (f.maxx - f.minx);
    frame.m22 = (dest.maxy - dest.miny) / (f.maxy - f.miny);
    frame.dx = dest.minx - f.minx * frame.m11;
    frame.dy = dest.miny - f.miny * frame.m22;
    m_placement = Then(frame, placement);
  }

  int Run() {
    const int level = m_dc.SaveDC();
    int skipped = 0;
    for (const EmfPicture::Record& r : m_pic.m_records)
      if (!Play(r)) ++skipped;
    m_dc.RestoreDC(level);
    return skipped;
  }

 private:
  struct Page {
    int mapMode = U_MM_TEXT;
    POINT windowOrg{}, viewportOrg{};
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    gfx::Xform world;
  };

  gfx::Xform PageTransform() const {
    double sx = 1, sy = 1;
    const double mmX = m_pic.m_pixelsPerMmX, mmY = m_pic.m_pixelsPerMmY;
    switch (m_page.mapMode) {
      case 2:
        sx = 0.1 * mmX, sy = -0.1 * mmY;
        break;  // tenths of a millimetre, y up
      case 3:
        sx = 0.01 * mmX, sy = -0.01 * mmY;
        break;  // hundredths of a millimetre
      case 4:
        sx = 0.254 * mmX, sy = -0.254 * mmY;
        break;  // hundredths of an inch
      case 5:
        sx = 0.0254 * mmX, sy = -0.0254 * mmY;
        break;  // thousandths of an inch
      case 6:
        sx = 25.4 / 1440 * mmX, sy = -25.4 / 1440 * mmY;
        break;  // twips
      case 7:
      case 8:
        sx = m_page.windowExt.cx ? double(m_page.viewportExt.cx) / m_page.windowExt.cx : 1;
        sy = m_page.windowExt.cy ? double(m_page.viewportExt.cy) / m_page.windowExt.cy : 1;
        if (m_page.mapMode == 7) {  // isotropic: the smaller scale on both axes
          const double s = std::min(std::fabs(sx), std::fabs(sy));
          sx = std::copysign(s, sx), sy = std::copysign(s, sy);
        }
        break;
      default:
        break;
    }
    gfx::Xform p;
    p.m11 = sx, p.m22 = sy;
    p.dx = m_page.viewportOrg.x - m_page.windowOrg.x * sx;
    p.dy = m_page.viewportOrg.y - m_page.windowOrg.y * sy;
    return p;
  }

  // Logical units to device pixels.
  gfx::Xform Total() const { return Then(Then(m_page.world, PageTransform()), m_placement); }

  // Puts the current transform on the context; false when it cannot be used.
  bool Ready() {
    const gfx::Xform t = Total();
    return Finite(t) && m_dc.SetWorldTransform(t);
  }

  static _FPOINT Device(const gfx::Xform& t, double x, double y) {
    return _FPOINT{x * t.m11 + y * t.m21 + t.dx, x * t.m12 + y * t.m22 + t.dy};
  }

  // A rectangle under a transform as a device region (a polygon when the transform turns).
  gfx::Region RectRegion(const gfx::Xform& t, const RECT& r) const {
    const _FPOINT p[4] = {Device(t, r.left, r.top), Device(t, r.right, r.top), Device(t, r.right, r.bottom),
                          Device(t, r.left, r.bottom)};
    return DevicePolygonRegion(m_dc, p, 4);
  }

  // A logical rectangle as a device region.
  gfx::Region DeviceRegion(const RECT& r) const { return RectRegion(Total(), r); }

  // The metafile's clip is always within the context's clip at the start.
  void SetClip(std::optional<gfx::Region> clip) {
    if (clip && m_baseClip) clip->Combine(*m_baseClip, gfx::RGN_AND);
    if (!clip) clip = m_baseClip;
    m_dc.SelectClipRgn(clip ? &*clip : nullptr, gfx::RGN_COPY);
  }

  void CombineClip(const gfx::Region& r, gfx::RegionOp op) {
    std::optional<gfx::Region> now = m_dc.GetClipRegion();
    if (!now) {
      const SIZE s = m_dc.SurfaceSize();
      now = gfx::Region::FromRect(0, 0, s.cx > 0 ? s.cx : 1 << 20, s.cy > 0 ? s.cy : 1 << 20);
    }
    now->Combine(r, op);
    SetClip(std::move(now));
  }

  // Points of 16-bit (short) or 32-bit coordinates.
  template <bool Short>
  bool ReadPoints(RecordReader& in, uint32_t count, std::vector<POINT>& out) {
    if (count > in.Remaining() / (Short ? 4 : 8)) return false;
    out.resize(count);
    for (POINT& p : out) {
      if constexpr (Short) {
        p.x = in.I16(), p.y = in.I16();
      } else {
        p.x = in.I32(), p.y = in.I32();
      }
    }
    return in.ok();
  }

  enum PolyKind { kPolyline, kPolygon, kPolylineTo };

  template <bool Short>
  bool PlayPoly(const EmfPicture::Record& r, PolyKind kind) {
    RecordReader in(r.data, r.size, 24);
    std::vector<POINT> pts;
    if (!ReadPoints<Short>(in, in.U32(), pts) || !Ready()) return false;
    const int n = int(pts.size());
    if (kind == kPolylineTo) {
      for (const POINT& p : pts) m_dc.LineTo(p.x, p.y);
    } else if (n >= 2) {
      if (kind == kPolyline)
        m_dc.Polyline(pts.data(), n);
      else
        m_dc.Polygon(pts.data(), n);
    }
    return true;
  }

  template <bool Short>
  bool PlayPolyPoly(const EmfPicture::Record& r, bool polygons) {
    RecordReader in(r.data, r.size, 24);
    const uint32_t polys = in.U32(), total = in.U32();
    if (polys > in.Remaining() / 4) return false;
    std::vector<int> counts(polys);
    uint64_t sum = 0;
    for (int& c : counts) {
      const uint32_t v = in.U32();
      sum += v;
      c = int(std::min<uint32_t>(v, 1u << 30));
    }
    std::vector<POINT> pts;
    if (sum != total || !ReadPoints<Short>(in, total, pts) || !Ready()) return false;
    if (polygons)
      m_dc.PolyPolygon(pts.data(), counts.data(), int(polys));
    else
      m_dc.PolyPolyline(pts.data(), counts.data(), int(polys));
    return true;
  }

  // An ellipse larger on the device than a few thousand pixels is drawn as a polygon of
  // enough points to stay within a quarter pixel of the curve (at most 4096): the curve
  // of a huge one would be cut into ever more pieces.
  void PlayEllipse(const RECT& b) {
    const gfx::Xform t = Total();
    const double rx = std::hypot(t.m11, t.m12) * std::fabs(double(b.right) - b.left) / 2;
    const double ry = std::hypot(t.m21, t.m22) * std::fabs(double(b.bottom) - b.top) / 2;
    const double r = std::max(rx, ry);
    if (r <= kMaxCurvePixels) {
      m_dc.Ellipse(b.left, b.top, b.right, b.bottom);
      return;
    }
    const int n = int(std::clamp(std::ceil(kPi * std::sqrt(r / 0.5)), 64.0, 4096.0));
    const double cx = (double(b.left) + b.right) / 2, cy = (double(b.top) + b.bottom) / 2;
    const double ax = (double(b.right) - b.left) / 2, ay = (double(b.bottom) - b.top) / 2;
    std::vector<POINT> pts(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double a = 2 * kPi * i / n;
      pts[size_t(i)] = POINT{int(std::lround(cx + ax * std::cos(a))), int(std::lround(cy + ay * std::sin(a)))};
    }
    m_dc.Polygon(pts.data(), n);
  }

  EmfObject* Slot(uint32_t index) { return index < m_objects.size() && index > 0 ? &m_objects[index] : nullptr; }

  bool CreatePen(const EmfPicture::Record& r, bool extended) {
    RecordReader in(r.data, r.size);
    EmfObject* slot = Slot(in.U32());
    if (extended) {
      in.Raw().Skip(16);  // offsets and sizes of a pattern bitmap, not used for pens here
      const uint32_t style = in.U32(), width = in.U32(), brushStyle = in.U32();
      const COLORREF colour = in.U32();
      const uint32_t hatch = in.U32(), entries = in.U32();
      std::vector<uint32_t> dashes;
      if ((style & gfx::PS_STYLE_MASK) == gfx::PS_USERSTYLE) {
        if (entries > in.Remaining() / 4 || entries > 16) return false;
        for (uint32_t i = 0; i < entries; ++i) dashes.push_back(std::min<uint32_t>(in.U32(), 1u << 20));
      }
      if (!in.ok() || !slot) return false;
      *slot = gfx::Pen::CreateExt(style, int(std::min<uint32_t>(width, 1u << 20)), BrushOf(brushStyle, colour, hatch),
                                  std::move(dashes));
      return true;
    }
    const uint32_t style = in.U32();
    const int32_t width = in.I32();
    in.I32();
    const COLORREF colour = in.U32();
    if (!in.ok() || !slot) return false;
    *slot = gfx::Pen::Create(style & 0xFF, std::clamp(width, 0, 1 << 20), colour & 0xFFFFFF);
    return true;
  }

  bool CreateBrush(const EmfPicture::Record& r) {
    RecordReader in(r.data, r.size);
    EmfObject* slot = Slot(in.U32());
    const uint32_t style = in.U32();
    const COLORREF colour = in.U32();
    const uint32_t hatch = in.U32();
    if (!in.ok() || !slot) return false;
    *slot = gfx::Brush(BrushOf(style, colour, hatch));
    return true;
  }

  bool CreateFont(const EmfPicture::Record& r) {
    RecordReader in(r.data, r.size);
    EmfObject* slot = Slot(in.U32());
    LOGFONTW font;
    if (!font.Read(in.Raw()) || !slot) return false;
    font.lfFaceName.back() = 0;
    *slot = gfx::Font(font);
    return true;
  }

  bool Select(uint32_t index) {
    const EmfObject object = (index & kStock) ? StockObject(index & ~kStock) : Slot(index) ? *Slot(index) : EmfObject();
    if (const auto* p = std::get_if<gfx::Pen>(&object))
      m_dc.SelectObject(*p);
    else if (const auto* b = std::get_if<gfx::Brush>(&object))
      m_dc.SelectObject(*b);
    else if (const auto* f = std::get_if<gfx::Font>(&object))
      m_dc.SelectObject(*f);
    else
      return false;
    return true;
  }

  bool Text(const EmfPicture::Record& r) {
    RecordReader in(r.data, r.size, 36);
    const POINT at = in.Point();
    const uint32_t chars = in.U32(), offset = in.U32(), options = in.U32();
    RECT box{};
    if (!(options & U_ETO_NO_RECT)) box = in.Rect();
    if (!in.ok() || offset > r.size || chars > (r.size - offset) / 2) return false;
    KwString text(chars, u'\0');
    RecordReader s(r.data, r.size, offset);
    for (char16_t& c : text) c = char16_t(s.Raw().U16());
    if (!Ready()) return false;
    // Text taller or wider than any device shows, or smaller than a pixel, is not laid out
    // at all (a font scaled to nothing makes a degenerate font matrix).
    const gfx::Xform t = Total();
    const double scale = std::sqrt(std::fabs(t.m11 * t.m22 - t.m12 * t.m21));
    const LOGFONTW& font = m_dc.GetFont().Log();
    const double height = std::abs(double(font.lfHeight)), width = std::abs(double(font.lfWidth));
    if (std::max(height, width) * scale > kMaxTextPixels || (height > 0 && height * scale < 1) || scale < 1e-3)
      return false;
    if (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) m_dc.SaveDC();
    if (options & U_ETO_OPAQUE) {
      m_dc.SelectObject(gfx::Stock::NullPen());
      m_dc.SelectObject(gfx::Brush::Solid(m_dc.GetBkColor()));
      m_dc.Rectangle(box.left, box.top, box.right + 1, box.bottom + 1);
    }
    if (options & U_ETO_CLIPPED) CombineClip(DeviceRegion(box), gfx::RGN_AND);
    m_dc.TextOut(at.x, at.y, text);
    if (options & (U_ETO_OPAQUE | U_ETO_CLIPPED)) m_dc.RestoreDC(-1);
    return true;
  }

  bool StretchDib(const EmfPicture::Record& r) {
    RecordReader in(r.data, r.size, 24);
    const POINT dest = in.Point(), src = in.Point(), srcSize = in.Point();
    const uint32_t offBmi = in.U32(), cbBmi = in.U32(), offBits = in.U32(), cbBits = in.U32();
    in.U32();  // colour usage: the table holds colours
    const uint32_t rop = in.U32();
    const POINT destSize = in.Point();
    if (!in.ok() || offBmi > r.size || cbBmi > r.size - offBmi || offBits > r.size || cbBits > r.size - offBits)
      return false;
    const auto dib = gfx::DibView::Parse(r.data + offBmi, cbBmi, r.data + offBits, cbBits);
    if (!dib || !Ready()) return false;
    m_dc.StretchDIBits(dest.x, dest.y, destSize.x, destSize.y, src.x, src.y, srcSize.x, srcSize.y, *dib, rop);
    return true;
  }

  bool Play(const EmfPicture::Record& r) {
    if (!IsPlayed(r.type)) return false;
    RecordReader in(r.data, r.size);
    switch (r.type) {
      case U_EMR_HEADER:
      case U_EMR_EOF:
        return true;
      case U_EMR_POLYLINE:
        return PlayPoly<false>(r, kPolyline);
      case U_EMR_POLYLINE16:
        return PlayPoly<true>(r, kPolyline);
      case U_EMR_POLYGON:
        return PlayPoly<false>(r, kPolygon);
      case U_EMR_POLYGON16:
        return PlayPoly<true>(r, kPolygon);
      case U_EMR_POLYLINETO:
        return PlayPoly<false>(r, kPolylineTo);
      case U_EMR_POLYLINETO16:
        return PlayPoly<true>(r, kPolylineTo);
      case U_EMR_POLYPOLYLINE:
        return PlayPolyPoly<false>(r, false);
      case U_EMR_POLYPOLYLINE16:
        return PlayPolyPoly<true>(r, false);
      case U_EMR_POLYPOLYGON:
        return PlayPolyPoly<false>(r, true);
      case U_EMR_POLYPOLYGON16:
        return PlayPolyPoly<true>(r, true);
      case U_EMR_MOVETOEX:
      case U_EMR_LINETO: {
        const POINT p = in.Point();
        if (!in.ok()) return false;
        if (r.type == U_EMR_MOVETOEX)
          m_dc.MoveTo(p.x, p.y);
        else if (Ready())
          m_dc.LineTo(p.x, p.y);
        return true;
      }
      case U_EMR_RECTANGLE:
      case U_EMR_ELLIPSE: {
        const RECT b = in.Rect();
        if (!in.ok() || !Ready()) return false;
        if (r.type == U_EMR_RECTANGLE)
          m_dc.Rectangle(b.left, b.top, b.right, b.bottom);
        else
          PlayEllipse(b);
        return true;
      }
      case U_EMR_EXTTEXTOUTW:
        return Text(r);
      case U_EMR_STRETCHDIBITS:
        return StretchDib(r);
      case U_EMR_CREATEPEN:
        return CreatePen(r, false);
      case U_EMR_EXTCREATEPEN:
        return CreatePen(r, true);
      case U_EMR_CREATEBRUSHINDIRECT:
        return CreateBrush(r);
      case U_EMR_EXTCREATEFONTINDIRECTW:
        return CreateFont(r);
      case U_EMR_SELECTOBJECT: {
        const uint32_t index = in.U32();
        return in.ok() && Select(index);
      }
      case U_EMR_DELETEOBJECT: {
        EmfObject* slot = Slot(in.U32());
        if (!slot) return false;
        *slot = std::monostate{};
        return true;
      }
      case U_EMR_SETTEXTCOLOR:
        return (m_dc.SetTextColor(in.U32()), in.ok());
      case U_EMR_SETBKCOLOR:
        return (m_dc.SetBkColor(in.U32()), in.ok());
      case U_EMR_SETBKMODE: {
        const uint32_t m = in.U32();
        return in.ok() && (m_dc.SetBkMode(m == 1 ? gfx::TRANSPARENT : gfx::OPAQUE), true);
      }
      case U_EMR_SETTEXTALIGN:
        return (m_dc.SetTextAlign(in.U32()), in.ok());
      case U_EMR_SETPOLYFILLMODE: {
        const uint32_t m = in.U32();
        return in.ok() && (m_dc.SetPolyFillMode(m == 2 ? gfx::WINDING : gfx::ALTERNATE), true);
      }
      case U_EMR_SETSTRETCHBLTMODE:
        return (m_dc.SetStretchBltMode(int(in.U32() & 0xFF)), in.ok());
      case U_EMR_SETMAPMODE:
        return (m_page.mapMode = int(in.U32()), in.ok());
      case U_EMR_SETWINDOWEXTEX:
      case U_EMR_SETVIEWPORTEXTEX: {
        const POINT p = in.Point();
        if (!in.ok()) return false;
        (r.type == U_EMR_SETWINDOWEXTEX ? m_page.windowExt : m_page.viewportExt) = SIZE{p.x, p.y};
        return true;
      }
      case U_EMR_SETWINDOWORGEX:
      case U_EMR_SETVIEWPORTORGEX: {
        const POINT p = in.Point();
        if (!in.ok()) return false;
        (r.type == U_EMR_SETWINDOWORGEX ? m_page.windowOrg : m_page.viewportOrg) = p;
        return true;
      }
      case U_EMR_SETWORLDTRANSFORM: {
        const gfx::Xform x = in.Xform();
        return in.ok() && Finite(x) && (m_page.world = x, true);
      }
      case U_EMR_MODIFYWORLDTRANSFORM: {
        const gfx::Xform x = in.Xform();
        const uint32_t mode = in.U32();
        if (!in.ok() || !Finite(x)) return false;
        if (mode == U_MWT_IDENTITY)
          m_page.world = gfx::Xform{};
        else if (mode == U_MWT_LEFTMULTIPLY)
          m_page.world = Then(x, m_page.world);
        else if (mode == U_MWT_RIGHTMULTIPLY)
          m_page.world = Then(m_page.world, x);
        else if (mode == 4)
          m_page.world = x;
        else
          return false;
        return true;
      }
      case U_EMR_SAVEDC:
        m_saved.push_back(m_page);
        m_dc.SaveDC();
        return true;
      case U_EMR_RESTOREDC: {
        const int32_t relative = in.I32();
        if (!in.ok() || relative >= 0 || size_t(-int64_t(relative)) > m_saved.size()) return false;
        m_page = m_saved[m_saved.size() - size_t(-int64_t(relative))];
        m_saved.resize(m_saved.size() - size_t(-int64_t(relative)));
        m_dc.RestoreDC(relative);
        return true;
      }
      case U_EMR_INTERSECTCLIPRECT:
      case U_EMR_EXCLUDECLIPRECT: {
        const RECT b = in.Rect();
        if (!in.ok()) return false;
        CombineClip(DeviceRegion(b), r.type == U_EMR_INTERSECTCLIPRECT ? gfx::RGN_AND : gfx::RGN_DIFF);
        return true;
      }
      case U_EMR_EXTSELECTCLIPRGN: {
        const uint32_t bytes = in.U32(), mode = in.U32();
        if (!in.ok() || mode < 1 || mode > 5) return false;
        if (bytes == 0) {
          if (mode != gfx::RGN_COPY) return false;
          SetClip(std::nullopt);  // back to the clip the playback started with
          return true;
        }
        // Region data: a 32-byte header (its count at 8), then rectangles in reference pixels.
        RecordReader data(r.data, r.size, 16);
        data.U32(), data.U32();
        const uint32_t count = data.U32();
        data.Raw().Skip(20);
        if (!data.ok() || bytes > r.size - 16 || count > (bytes - std::min<uint32_t>(bytes, 32)) / 16) return false;
        gfx::Region region;
        for (uint32_t i = 0; i < count; ++i) region.Combine(RectRegion(m_placement, data.Rect()), gfx::RGN_OR);
        if (mode == gfx::RGN_COPY)
          SetClip(region);
        else
          CombineClip(region, gfx::RegionOp(mode));
        return data.ok();
      }
      default:
        return false;
    }
  }

  const EmfPicture& m_pic;
  gfx::DC& m_dc;
  gfx::Xform m_placement;  // reference pixels to the device
  Page m_page;
  std::vector<Page> m_saved;
  std::vector<EmfObject> m_objects;
  std::optional<gfx::Region> m_baseClip;
};

int EmfPicture::Play(gfx::DC& dc, const _FRECT& dest, const gfx::Xform& placement) const {
  const int skipped = EmfPlayback(*this, dc, dest, placement).Run();
  if (skipped > 0) KwLogWriteLine("metafile: " + std::to_string(skipped) + " records skipped");
  return skipped;
}
