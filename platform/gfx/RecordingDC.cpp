#include "platform/gfx/RecordingDC.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace gfx {

namespace {

const FakeTextMeasurer& FakeMeasurer() {
  static const FakeTextMeasurer m;
  return m;
}

std::string Pts(const POINT* pts, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s += ' ';
    s += "(" + std::to_string(pts[i].x) + "," + std::to_string(pts[i].y) + ")";
  }
  return s;
}

std::string Ints(std::initializer_list<int> v) {
  std::string s;
  for (int i : v) {
    if (!s.empty()) s += ',';
    s += std::to_string(i);
  }
  return s;
}

std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

std::string RectText(const RECT& r) { return "[" + Ints({r.left, r.top, r.right, r.bottom}) + "]"; }

const char* StyleName(uint32_t s) {
  static const char* const names[] = {"SOLID", "DASH", "DOT", "DASHDOT", "DASHDOTDOT", "NULL", "INSIDEFRAME",
                                      "USERSTYLE", "ALTERNATE"};
  s &= PS_STYLE_MASK;
  return s < 9 ? names[s] : "?";
}

}  // namespace

std::string PenText(const Pen& pen) {
  const LogPen& p = pen.Log();
  std::string s = std::string(StyleName(p.style)) + "/" + std::to_string(p.width) + "/" + ColorText(p.brush.color);
  if (p.style & PS_GEOMETRIC) {
    const uint32_t cap = p.style & PS_ENDCAP_MASK, join = p.style & PS_JOIN_MASK;
    s += cap == PS_ENDCAP_FLAT ? "/flat" : cap == PS_ENDCAP_SQUARE ? "/square" : "/round";
    s += join == PS_JOIN_MITER ? "/miter" : join == PS_JOIN_BEVEL ? "/bevel" : "/round";
    if (p.brush.style != BS_SOLID) s += "/" + BrushText(Brush(p.brush));
  }
  if (!p.dashes.empty()) {
    s += "/{";
    for (size_t i = 0; i < p.dashes.size(); ++i) s += (i ? "," : "") + std::to_string(p.dashes[i]);
    s += "}";
  }
  return s;
}

std::string BrushText(const Brush& brush) {
  const LogBrush& b = brush.Log();
  switch (b.style) {
    case BS_NULL: return "NULL";
    case BS_SOLID: return "SOLID/" + ColorText(b.color);
    case BS_HATCHED: return "HATCH" + std::to_string(b.hatch) + "/" + ColorText(b.color);
    default: {
      const std::string kind = b.style == BS_PATTERN ? "PATTERN" : "DIB";
      if (!b.pattern) return kind;
      return kind + "(" + std::to_string(b.pattern->Width()) + "x" + std::to_string(b.pattern->Height()) + ")";
    }
  }
}

std::string FontText(const Font& font) {
  const LOGFONTW& f = font.Log();
  std::string s = KwUtf16ToUtf8(f.FaceName()) + "/" + std::to_string(f.lfHeight);
  if (f.lfWidth) s += "/w" + std::to_string(f.lfWidth);
  s += "/" + std::to_string(f.lfWeight);
  if (f.lfItalic) s += "/i";
  if (f.lfUnderline) s += "/u";
  if (f.lfStrikeOut) s += "/s";
  if (f.lfEscapement) s += "/esc" + std::to_string(f.lfEscapement);
  return s;
}

std::string RopText(uint32_t rop) {
  switch (rop) {
    case SRCCOPY: return "SRCCOPY";
    case SRCPAINT: return "SRCPAINT";
    case SRCAND: return "SRCAND";
    case SRCINVERT: return "SRCINVERT";
    case NOTSRCCOPY: return "NOTSRCCOPY";
    case PATCOPY: return "PATCOPY";
    case PATINVERT: return "PATINVERT";
    case DSTINVERT: return "DSTINVERT";
    case BLACKNESS: return "BLACKNESS";
    case WHITENESS: return "WHITENESS";
    default: {
      char b[16];
      std::snprintf(b, sizeof b, "0x%08X", rop);
      return b;
    }
  }
}

std::string RecordedCall::Line() const {
  std::string s = context + " " + name;
  if (!args.empty()) s += " " + args;
  if (!state.empty()) s += " | " + state;
  return s;
}

RecordingDC::RecordingDC(DC* target, int dpi, const TextMeasurer* measurer)
    : DC(target ? target->Dpi() : dpi),
      m_log(std::make_shared<std::vector<RecordedCall>>()),
      m_failing(std::make_shared<std::map<std::string, int>>()),
      m_memoryCount(std::make_shared<int>(0)),
      m_target(target),
      m_measurer(measurer ? measurer : &FakeMeasurer()) {}

std::vector<RecordedCall> RecordingDC::Calls(const std::string& name) const {
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : *m_log)
    if (name.empty() || c.name == name) out.push_back(c);
  return out;
}

std::string RecordingDC::Dump() const {
  std::string s;
  for (const RecordedCall& c : *m_log) s += c.Line() + "\n";
  return s;
}

std::string RecordingDC::StateText(Kind kind) const {
  std::string s;
  auto add = [&s](const std::string& t) {
    if (!s.empty()) s += ' ';
    s += t;
  };
  switch (kind) {
    case kLine: add("pen=" + PenText(m_state.pen)); break;
    case kShape:
      add("pen=" + PenText(m_state.pen));
      add("brush=" + BrushText(m_state.brush));
      break;
    case kPattern: add("brush=" + BrushText(m_state.brush)); break;
    case kText:
      add("font=" + FontText(m_state.font));
      add("text=" + ColorText(m_state.textColor));
      add(m_state.bkMode == OPAQUE ? "bk=" + ColorText(m_state.bkColor) : "bk=transparent");
      add("align=" + std::to_string(m_state.textAlign));
      break;
    case kBlit:
      add("text=" + ColorText(m_state.textColor));
      add("bk=" + ColorText(m_state.bkColor));
      add("stretch=" + std::to_string(m_state.stretchMode));
      break;
    case kFill:
    case kPixel: break;
  }
  if ((kind == kShape) && m_state.polyFillMode == WINDING) add("fill=winding");
  if ((kind == kShape || kind == kLine) && m_state.bkMode == OPAQUE &&
      (m_state.pen.Log().style & PS_STYLE_MASK) != PS_SOLID && !m_state.pen.IsNull())
    add("bk=" + ColorText(m_state.bkColor));
  if (m_state.clip) add("clip=" + RectText(m_state.clip->Bounds()) + "x" + std::to_string(m_state.clip->Rects().size()));
  if (!m_state.transform.IsIdentity()) {
    const Xform& x = m_state.transform;
    add("xform=" + Num(x.m11) + "," + Num(x.m12) + "," + Num(x.m21) + "," + Num(x.m22) + "," + Num(x.dx) + "," +
        Num(x.dy));
  }
  return s;
}

bool RecordingDC::Record(const std::string& name, const std::string& args, Kind kind) {
  return RecordExternal(m_name, name, args, StateText(kind));
}

bool RecordingDC::RecordExternal(const std::string& context, const std::string& name, const std::string& args,
                                 const std::string& state) {
  m_log->push_back(RecordedCall{context, name, args, state, m_state});
  auto it = m_failing->find(name);
  if (it == m_failing->end() || it->second == 0) return true;
  if (it->second > 0) --it->second;
  return false;
}

DC& RecordingDC::Forwarded(DC& src) {
  auto* r = dynamic_cast<RecordingDC*>(&src);
  return (r && r->m_target) ? *r->m_target : src;
}

std::string RecordingDC::SourceName(const DC& src) {
  auto* r = dynamic_cast<const RecordingDC*>(&src);
  return r ? r->m_name : "dc?";
}

// ---- state: kept here and passed on

void RecordingDC::SetDpi(int dpi) {
  DC::SetDpi(dpi);
  if (m_target) m_target->SetDpi(dpi);
}
SIZE RecordingDC::SurfaceSize() const {
  if (m_target) return m_target->SurfaceSize();
  if (m_bitmap) return SIZE{m_bitmap->Width(), m_bitmap->Height()};
  return SIZE{};
}
int RecordingDC::SaveDC() {
  if (m_target) m_target->SaveDC();
  return DC::SaveDC();
}
bool RecordingDC::RestoreDC(int level) {
  if (m_target) m_target->RestoreDC(level);
  return DC::RestoreDC(level);
}
Pen RecordingDC::SelectObject(const Pen& pen) {
  if (m_target) m_target->SelectObject(pen);
  return DC::SelectObject(pen);
}
Brush RecordingDC::SelectObject(const Brush& brush) {
  if (m_target) m_target->SelectObject(brush);
  return DC::SelectObject(brush);
}
Font RecordingDC::SelectObject(const Font& font) {
  if (m_target) m_target->SelectObject(font);
  return DC::SelectObject(font);
}
COLORREF RecordingDC::SetTextColor(COLORREF c) {
  if (m_target) m_target->SetTextColor(c);
  return DC::SetTextColor(c);
}
COLORREF RecordingDC::SetBkColor(COLORREF c) {
  if (m_target) m_target->SetBkColor(c);
  return DC::SetBkColor(c);
}
BkMode RecordingDC::SetBkMode(BkMode m) {
  if (m_target) m_target->SetBkMode(m);
  return DC::SetBkMode(m);
}
uint32_t RecordingDC::SetTextAlign(uint32_t align) {
  if (m_target) m_target->SetTextAlign(align);
  return DC::SetTextAlign(align);
}
FillMode RecordingDC::SetPolyFillMode(FillMode m) {
  if (m_target) m_target->SetPolyFillMode(m);
  return DC::SetPolyFillMode(m);
}
int RecordingDC::SetStretchBltMode(int m) {
  if (m_target) m_target->SetStretchBltMode(m);
  return DC::SetStretchBltMode(m);
}
bool RecordingDC::SetWorldTransform(const Xform& x) {
  if (m_target) m_target->SetWorldTransform(x);
  return DC::SetWorldTransform(x);
}
POINT RecordingDC::SetBrushOrg(int x, int y) {
  if (m_target) m_target->SetBrushOrg(x, y);
  return DC::SetBrushOrg(x, y);
}
int RecordingDC::SelectClipRgn(const Region* rgn, RegionOp mode) {
  if (m_target) m_target->SelectClipRgn(rgn, mode);
  return DC::SelectClipRgn(rgn, mode);
}
int RecordingDC::IntersectClipRect(int left, int top, int right, int bottom) {
  if (m_target) m_target->IntersectClipRect(left, top, right, bottom);
  return DC::IntersectClipRect(left, top, right, bottom);
}
POINT RecordingDC::MoveTo(int x, int y) {
  if (m_target) m_target->MoveTo(x, y);
  return DC::MoveTo(x, y);
}

// ---- primitives

bool RecordingDC::LineTo(int x, int y) {
  const POINT from = m_state.current;
  m_state.current = POINT{x, y};
  if (!Record("LineTo", Pts(&from, 1) + " " + Pts(&m_state.current, 1), kLine)) return false;
  return m_target ? m_target->LineTo(x, y) : true;
}

bool RecordingDC::Polyline(const POINT* pts, int count) {
  if (!pts || count < 2) return false;
  if (!Record("Polyline", Pts(pts, count), kLine)) return false;
  return m_target ? m_target->Polyline(pts, count) : true;
}

bool RecordingDC::PolyPolyline(const POINT* pts, const int* counts, int polylines) {
  if (!pts || !counts || polylines <= 0) return false;
  std::string args;
  const POINT* p = pts;
  for (int i = 0; i < polylines; ++i) {
    args += (i ? " / " : "") + Pts(p, std::max(0, counts[i]));
    p += std::max(0, counts[i]);
  }
  if (!Record("PolyPolyline", args, kLine)) return false;
  return m_target ? m_target->PolyPolyline(pts, counts, polylines) : true;
}

bool RecordingDC::Polygon(const POINT* pts, int count) {
  if (!pts || count < 2) return false;
  if (!Record("Polygon", Pts(pts, count), kShape)) return false;
  return m_target ? m_target->Polygon(pts, count) : true;
}

bool RecordingDC::PolyPolygon(const POINT* pts, const int* counts, int polygons) {
  if (!pts || !counts || polygons <= 0) return false;
  std::string args;
  const POINT* p = pts;
  for (int i = 0; i < polygons; ++i) {
    args += (i ? " / " : "") + Pts(p, std::max(0, counts[i]));
    p += std::max(0, counts[i]);
  }
  if (!Record("PolyPolygon", args, kShape)) return false;
  return m_target ? m_target->PolyPolygon(pts, counts, polygons) : true;
}

bool RecordingDC::Rectangle(int left, int top, int right, int bottom) {
  if (!Record("Rectangle", Ints({left, top, right, bottom}), kShape)) return false;
  return m_target ? m_target->Rectangle(left, top, right, bottom) : true;
}

bool RecordingDC::Ellipse(int left, int top, int right, int bottom) {
  if (!Record("Ellipse", Ints({left, top, right, bottom}), kShape)) return false;
  return m_target ? m_target->Ellipse(left, top, right, bottom) : true;
}

bool RecordingDC::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) {
  if (!Record("Pie", Ints({left, top, right, bottom, x1, y1, x2, y2}), kShape)) return false;
  return m_target ? m_target->Pie(left, top, right, bottom, x1, y1, x2, y2) : true;
}

COLORREF RecordingDC::SetPixel(int x, int y, COLORREF c) {
  if (!Record("SetPixel", Ints({x, y}) + " " + ColorText(c), kPixel)) return CLR_INVALID;
  return m_target ? m_target->SetPixel(x, y, c) : (c & 0xFFFFFF);
}

COLORREF RecordingDC::GetPixel(int x, int y) const { return m_target ? m_target->GetPixel(x, y) : CLR_INVALID; }

bool RecordingDC::FillRgn(const Region& rgn, const Brush& brush) {
  if (!Record("FillRgn", RectText(rgn.Bounds()) + "x" + std::to_string(rgn.Rects().size()) + " brush=" + BrushText(brush),
              kFill))
    return false;
  return m_target ? m_target->FillRgn(rgn, brush) : true;
}

bool RecordingDC::PatBlt(int x, int y, int w, int h, uint32_t rop) {
  if (!Record("PatBlt", Ints({x, y, w, h}) + " " + RopText(rop), kPattern)) return false;
  return m_target ? m_target->PatBlt(x, y, w, h, rop) : true;
}

bool RecordingDC::TextOut(int x, int y, KwStringView text) {
  if (!Record("TextOut", Ints({x, y}) + " \"" + KwUtf16ToUtf8(text) + "\"", kText)) return false;
  if ((m_state.textAlign & TA_UPDATECP) && (m_state.textAlign & TA_CENTER) == TA_LEFT)
    m_state.current.x += GetTextExtent(text).cx;
  return m_target ? m_target->TextOut(x, y, text) : true;
}

SIZE RecordingDC::GetTextExtent(KwStringView text) const {
  return m_target ? m_target->GetTextExtent(text) : m_measurer->Extent(m_state.font.Log(), text);
}

TextMetrics RecordingDC::GetTextMetrics() const {
  return m_target ? m_target->GetTextMetrics() : m_measurer->Metrics(m_state.font.Log());
}

int RecordingDC::DrawText(KwStringView text, RECT& rc, uint32_t format) {
  const std::string args = RectText(rc) + " \"" + KwUtf16ToUtf8(text) + "\" " + std::to_string(format);
  if (!Record("DrawText", args, kText)) return 0;
  if (m_target) return m_target->DrawText(text, rc, format);
  const SIZE s = GetTextExtent(text);
  if (format & DT_CALCRECT) {
    rc.right = rc.left + s.cx;
    rc.bottom = rc.top + s.cy;
  }
  return s.cy;
}

bool RecordingDC::BitBlt(int x, int y, int w, int h, DC& src, int sx, int sy, uint32_t rop) {
  if (!Record("BitBlt", Ints({x, y, w, h}) + " " + SourceName(src) + " " + Ints({sx, sy}) + " " + RopText(rop), kBlit))
    return false;
  return m_target ? m_target->BitBlt(x, y, w, h, Forwarded(src), sx, sy, rop) : true;
}

bool RecordingDC::StretchBlt(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint32_t rop) {
  if (!Record("StretchBlt",
              Ints({x, y, w, h}) + " " + SourceName(src) + " " + Ints({sx, sy, sw, sh}) + " " + RopText(rop), kBlit))
    return false;
  return m_target ? m_target->StretchBlt(x, y, w, h, Forwarded(src), sx, sy, sw, sh, rop) : true;
}

bool RecordingDC::MaskBlt(int x, int y, int w, int h, DC& src, int sx, int sy, const Bitmap& mask, int mx, int my,
                          uint32_t rop4) {
  const std::string args = Ints({x, y, w, h}) + " " + SourceName(src) + " " + Ints({sx, sy}) + " mask" +
                           std::to_string(mask.Width()) + "x" + std::to_string(mask.Height()) + " " + Ints({mx, my}) +
                           " " + RopText(rop4);
  if (!Record("MaskBlt", args, kBlit)) return false;
  return m_target ? m_target->MaskBlt(x, y, w, h, Forwarded(src), sx, sy, mask, mx, my, rop4) : true;
}

bool RecordingDC::AlphaBlend(int x, int y, int w, int h, DC& src, int sx, int sy, int sw, int sh, uint8_t constAlpha,
                             bool perPixel) {
  const std::string args = Ints({x, y, w, h}) + " " + SourceName(src) + " " + Ints({sx, sy, sw, sh}) + " alpha=" +
                           std::to_string(constAlpha) + (perPixel ? " perpixel" : "");
  if (!Record("AlphaBlend", args, kBlit)) return false;
  return m_target ? m_target->AlphaBlend(x, y, w, h, Forwarded(src), sx, sy, sw, sh, constAlpha, perPixel) : true;
}

int RecordingDC::StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const DibView& dib,
                               uint32_t rop) {
  const std::string args = Ints({x, y, w, h}) + " " + Ints({sx, sy, sw, sh}) + " dib" + std::to_string(dib.Width()) +
                           "x" + std::to_string(dib.Height()) + "x" + std::to_string(dib.BitCount()) + " " +
                           RopText(rop);
  if (!Record("StretchDIBits", args, kBlit)) return 0;
  return m_target ? m_target->StretchDIBits(x, y, w, h, sx, sy, sw, sh, dib, rop) : std::abs(sh);
}

bool RecordingDC::PlgBlt(const POINT points[3], DC& src, int sx, int sy, int w, int h) {
  const std::string args = Ints({points[0].x, points[0].y, points[1].x, points[1].y, points[2].x, points[2].y}) + " " +
                           SourceName(src) + " " + Ints({sx, sy, w, h});
  if (!Record("PlgBlt", args, kBlit)) return false;
  return m_target ? m_target->PlgBlt(points, Forwarded(src), sx, sy, w, h) : true;
}

std::unique_ptr<DC> RecordingDC::CreateCompatibleDC() const {
  auto dc = std::make_unique<RecordingDC>(nullptr, m_dpi, m_measurer);
  dc->m_log = m_log;
  dc->m_failing = m_failing;
  dc->m_memoryCount = m_memoryCount;
  dc->m_name = "mem" + std::to_string(++*m_memoryCount);
  if (m_target) {
    dc->m_ownedTarget = m_target->CreateCompatibleDC();
    dc->m_target = dc->m_ownedTarget.get();
  }
  dc->m_bitmap = std::make_shared<Bitmap>(1, 1, BitmapFormat::Mono);
  return dc;
}

std::shared_ptr<Bitmap> RecordingDC::SelectBitmap(std::shared_ptr<Bitmap> bitmap) {
  if (!bitmap) return nullptr;
  Record("SelectBitmap", std::to_string(bitmap->Width()) + "x" + std::to_string(bitmap->Height()), kPixel);
  if (m_target) m_target->SelectBitmap(bitmap);
  return std::exchange(m_bitmap, std::move(bitmap));
}

Bitmap* RecordingDC::SelectedBitmap() const {
  if (m_bitmap) return m_bitmap.get();
  return m_target ? m_target->SelectedBitmap() : nullptr;
}

}  // namespace gfx
