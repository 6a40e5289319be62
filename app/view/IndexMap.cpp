#include "app/view/IndexMap.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "app/doc/CTrHoundDoc.h"
#include "app/view/CTrHoundView.h"
#include "foundation/KwProfile.h"
#include "foundation/KwWinApi.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/VltCJBK.h"
#include "platform/gfx/DC.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"
#include "ui/base/KwResourceImages.h"

namespace {

constexpr char16_t kSection[] = u"IndexMap";
constexpr int32_t kPictureButton = 15;

int32_t Setting(const char16_t* key, int32_t def) { return KwGetProfileInt(kSection, key, def); }

// Everything the overview must not show is switched off for its paint and put back after,
// also when the paint ends early.
class OverviewState {
 public:
  OverviewState(VltMgr& project, VltDispMode* mode, VltCJBK* tiles) : m_project(project), m_mode(mode), m_tiles(tiles) {
    m_modified = project.IsModified();
    if (m_mode) {
      m_block = m_mode->Block();
      m_mode->Block().Bytes.fill(0);
    }
    for (int32_t i = 0; i < project.GetLayerCount(); ++i)
      if (VltLayer* layer = project.GetLayer(i)) {
        m_status.push_back(layer->GetStatus());
        layer->SetStatus(0);
      }
    if (m_tiles) {
      m_tileMode = m_tiles->tileMode;
      m_mapWord = m_tiles->xyzMapWord;
      m_bandWord = m_tiles->zoomBandWord;
      m_vectors = m_tiles->vectorTiles;
      m_tiles->networkLinks.swap(m_networkLinks);
      m_tiles->tileLinks.swap(m_tileLinks);
      m_tiles->vectorTiles = 0;
      // The standard map at every zoom level.
      m_tiles->tileMode = VltCJBK::kModeXyz;
      m_tiles->xyzMapWord = VltCJBK::kXyzByBand;
      m_tiles->zoomBandWord = 0x43210;
      if (m_mode) m_mode->Block()[DispModeBlockAt::AgencyTileMode] = m_tiles->tileMode;
    }
  }
  ~OverviewState() {
    if (m_tiles) {
      m_tiles->tileMode = m_tileMode;
      m_tiles->xyzMapWord = m_mapWord;
      m_tiles->zoomBandWord = m_bandWord;
      m_tiles->vectorTiles = m_vectors;
      m_tiles->networkLinks.swap(m_networkLinks);
      m_tiles->tileLinks.swap(m_tileLinks);
    }
    if (m_mode) m_mode->Block() = m_block;
    size_t k = 0;
    for (int32_t i = 0; i < m_project.GetLayerCount() && k < m_status.size(); ++i)
      if (VltLayer* layer = m_project.GetLayer(i)) layer->SetStatus(m_status[k++]);
    m_project.SetModified(m_modified ? 1 : 0);
  }
  OverviewState(const OverviewState&) = delete;
  OverviewState& operator=(const OverviewState&) = delete;

 private:
  VltMgr& m_project;
  VltDispMode* m_mode;
  VltCJBK* m_tiles;
  bool m_modified = false;
  DispModeBlock m_block{};
  std::vector<int32_t> m_status;
  uint8_t m_tileMode = 0, m_vectors = 0;
  int32_t m_mapWord = 0, m_bandWord = 0;
  std::vector<CJNetworkLink> m_networkLinks;
  std::vector<CJKmlLink> m_tileLinks;
};

void DrawButton(cairo_t* cr, const gfx::Bitmap& button, int32_t x, int32_t y, int32_t size) {
  if (button.IsNull() || !cr) return;
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, double(size) / button.Width(), double(size) / button.Height());
  cairo_set_source_surface(cr, button.Surface(), 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

SIZE GetIndexMapSizeS() { return SIZE{Setting(u"WS", 150), Setting(u"HS", 150)}; }
SIZE GetIndexMapSizeL() { return SIZE{Setting(u"WL", 350), Setting(u"HL", 250)}; }
void SetIndexMapSizeS(int32_t w, int32_t h) {
  KwWriteProfileInt(kSection, u"WS", w);
  KwWriteProfileInt(kSection, u"HS", h);
}
void SetIndexMapSizeL(int32_t w, int32_t h) {
  KwWriteProfileInt(kSection, u"WL", w);
  KwWriteProfileInt(kSection, u"HL", h);
}
SIZE GetIndexMapSize() { return IsIndexMapSmall() ? GetIndexMapSizeS() : GetIndexMapSizeL(); }
bool IsIndexMapSmall() { return Setting(u"Size", 0) == 0; }
bool IsIndexMapLarge() { return Setting(u"Size", 0) == 1; }
int32_t GetIndexMapPos() { return Setting(u"POS", 1); }
double GetIndexMapFactor() { return double(Setting(u"FACTOR", 16)); }

bool ComputeIndexMapLayout(double s, const _ROTRECT& L, const _FRECT& D, const RECT& C, double factor,
                           IndexMapLayout& out) {
  const double dw = D.maxx - D.minx, dh = D.maxy - D.miny;
  if (s <= 0 || dw <= 0 || dh <= 0 || L.width <= 0 || L.height <= 0) return false;
  const double cw = C.right - C.left, ch = C.bottom - C.top;
  const double r = std::max(cw / dw, ch / dh);
  double f = std::max(factor, 4 / r);
  if (f >= 30000000 / s) f = 30000000 / s;
  _ROTRECT V = L;
  V.width = L.width / (dw + 1) * f * C.right;
  V.height = L.height / (dh + 1) * f * C.bottom;
  out.scale = s * f;
  if (L.width > V.width || L.height > V.height) {
    const double k = std::min(V.width / L.width, V.height / L.height);
    V.width /= k;
    V.height /= k;
  }
  const double x0 = V.cx - V.width / 2, y0 = V.cy - V.height / 2;
  out.outline.left = int32_t((L.cx - L.width / 2 - x0) / V.width * cw);
  out.outline.right = int32_t((L.cx + L.width / 2 - x0) / V.width * cw);
  out.outline.bottom = int32_t((1 - (L.cy - L.height / 2 - y0) / V.height) * ch);
  out.outline.top = int32_t((1 - (L.cy + L.height / 2 - y0) / V.height) * ch);
  out.area = V;
  return true;
}

CIndexMap::CIndexMap() { LoadSettings(); }

void CIndexMap::LoadSettings() {
  m_factor = GetIndexMapFactor();
  m_position = GetIndexMapPos();
  m_expandButton = KwLoadBitmap(m_position == 0 ? 3011 : 3017);
  m_collapseButton = KwLoadBitmap(m_position == 0 ? 3019 : 3013);
  m_buttonSize = KwScaleByDpi(kPictureButton);
}

RECT CIndexMap::FrameRect(int32_t cw, int32_t ch) const {
  if (!m_expanded) {
    const int32_t b = m_buttonSize;
    const int32_t top = m_position == 0 ? 0 : ch - b - 1;
    return RECT{cw - b - 1, top, cw, top + b + 1};
  }
  const SIZE size = GetIndexMapSize();
  const int32_t top = m_position == 0 ? 0 : ch - size.cy;
  return RECT{cw - size.cx, top, cw, top + size.cy};
}

bool CIndexMap::Layout(CTrHoundView* view, int32_t w, int32_t h, IndexMapLayout& out) const {
  double scale = 0;
  _ROTRECT rect{};
  _FRECT device{};
  if (!view || !view->GetScale(scale) || !view->GetViewRotRect(rect) || !view->GetDeviceRect(device)) return false;
  return ComputeIndexMapLayout(scale, rect, device, RECT{0, 0, w, h}, m_factor, out);
}

void CIndexMap::RenderOverview(CTrHoundView& view, const IndexMapLayout& layout, int32_t w, int32_t h) {
  m_overview = std::make_shared<gfx::Bitmap>(w, h, gfx::BitmapFormat::Rgb24);
  m_overview->Fill(RGB(192, 192, 192));
  VltMgr* project = view.GetMgr();
  if (!project) return;
  const bool main = view.IsMainView();
  auto* tiles = dynamic_cast<VltCJBK*>(main ? project->GetCJBK() : project->Held().webTiles2.get());
  m_paintedArea = layout.area;
  m_paintedDevice = _FRECT{0, 0, double(w), double(h)};
  OverviewState state(*project, view.GetDispMode(), tiles);
  gfx::CairoDC dc(m_overview);
  VltMgrPaintProject painted(*project);
  VltPaint paint;
  paint.Setup(nullptr, &dc, &painted, layout.area, m_paintedDevice, m_paintedDevice, 0, 0, layout.scale);
  paint.UpdateViewTransform();
  paint.SetNoCredit(1);
  paint.SetCjBkGdiPlusMode(1);
  paint.SetScreenMode(1);
  if (!main) paint.SetDisplayMode(view.GetSubViewDispMode());
  paint.Paint(1);
}

void CIndexMap::Paint(gfx::DC& dc, CTrHoundView* view, int32_t w, int32_t h) {
  if (w <= 1 || h <= 1 || !view) {
    if (w > 0 && h > 0) dc.FillRgn(gfx::Region::FromRect(0, 0, w, h), gfx::Brush::Hatched(gfx::HS_DIAGCROSS, RGB(192, 192, 192)));
    return;
  }
  cairo_t* cr = dc.Native();
  const int32_t b = m_buttonSize;
  dc.FillRgn(gfx::Region::FromRect(0, 0, w, h), gfx::Brush::Solid(RGB(192, 192, 192)));
  if (!m_expanded) {
    DrawButton(cr, m_expandButton, w - b, m_position == 0 ? 0 : h - b, b);
    return;
  }
  IndexMapLayout layout;
  if (Layout(view, w, h, layout)) {
    const bool same = m_overview && m_overview->Width() == w && m_overview->Height() == h &&
                      m_paintedArea.cx == layout.area.cx && m_paintedArea.cy == layout.area.cy &&
                      m_paintedArea.width == layout.area.width && m_paintedArea.height == layout.area.height &&
                      m_paintedArea.angle == layout.area.angle;
    if (!same) RenderOverview(*view, layout, w, h);
    if (m_overview && cr) {
      cairo_save(cr);
      cairo_set_source_surface(cr, m_overview->Surface(), 0, 0);
      cairo_paint(cr);
      // Everything outside the view's area is veiled; the area is outlined in dotted red.
      const RECT& R = layout.outline;
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_rectangle(cr, -2, -2, w + 4, h + 4);
      cairo_rectangle(cr, R.left, R.top, R.right - R.left, R.bottom - R.top);
      cairo_set_source_rgba(cr, 220 / 255.0, 220 / 255.0, 210 / 255.0, 64 / 255.0);
      cairo_fill(cr);
      const double dots[] = {3, 3};
      cairo_set_dash(cr, dots, 2, 0);
      cairo_set_line_width(cr, 3);
      cairo_set_source_rgba(cr, 220 / 255.0, 0, 0, 220 / 255.0);
      cairo_rectangle(cr, R.left, R.top, R.right - R.left, R.bottom - R.top);
      cairo_stroke(cr);
      if (m_dragging && (m_dragPoint.x != m_dragStart.x || m_dragPoint.y != m_dragStart.y)) {
        // Where the outline goes: drawn over the overview, not into it.
        const int32_t dx = m_dragPoint.x - m_dragStart.x, dy = m_dragPoint.y - m_dragStart.y;
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_set_source_rgb(cr, 128 / 255.0, 128 / 255.0, 128 / 255.0);
        cairo_rectangle(cr, R.left + dx, R.top + dy, R.right - R.left, R.bottom - R.top);
        cairo_stroke(cr);
      }
      cairo_restore(cr);
    }
  }
  DrawButton(cr, m_collapseButton, 0, m_position == 1 ? 0 : h - b, b);
}

CIndexMap::Press CIndexMap::OnLButtonDown(CTrHoundView* view, POINT p, int32_t w, int32_t h) {
  m_dragging = false;
  const int32_t b = m_buttonSize;
  if (m_expanded) {
    if (p.x < b && (m_position == 0 ? p.y > h - b : p.y < b)) return kCollapse;
  } else {
    if (p.x < w && ((m_position == 0 && p.y < b) || (m_position == 1 && p.y > h - b - 1))) return kExpand;
    return kNone;
  }
  IndexMapLayout layout;
  if (!Layout(view, w, h, layout)) return kNone;
  const RECT& R = layout.outline;
  if (R.left > 0 && R.top > 0 && p.x >= R.left && p.x < R.right && p.y >= R.top && p.y < R.bottom) {
    m_dragging = true;
    m_dragStart = m_dragPoint = p;
    return kDrag;
  }
  return kNone;
}

bool CIndexMap::OnMouseMove(POINT p) {
  if (!m_dragging) return false;
  m_dragPoint = p;
  return true;
}

bool CIndexMap::OnLButtonUp(CTrHoundView* view, int32_t w, int32_t h) {
  if (!m_dragging) return false;
  m_dragging = false;
  if (m_dragPoint.x == m_dragStart.x && m_dragPoint.y == m_dragStart.y) return false;
  IndexMapLayout layout;
  double scale = 0;
  if (!Layout(view, w, h, layout) || !view->GetScale(scale) || scale <= 0) return false;
  const double ratio = layout.scale / scale;
  const RECT client = view->GetClientRect();
  const _FPOINT centre{client.right / 2.0 + (m_dragPoint.x - m_dragStart.x) * ratio,
                       client.bottom / 2.0 + (m_dragPoint.y - m_dragStart.y) * ratio, 0};
  _FPOINT world{};
  if (!view->DeviceToWorld(centre, world)) return false;
  view->MoveTo(world, false);
  view->Redraw(0);
  return true;
}

bool CIndexMap::ClientToWorld(POINT p, _FPOINT& world) const {
  const _FRECT& P = m_paintedDevice;
  if (P.maxx - P.minx < 1 || P.maxy - P.miny < 1) return false;
  const _ROTRECT& A = m_paintedArea;
  world = _FPOINT{A.cx + A.width * ((p.x - P.minx) / (P.maxx - P.minx) - 0.5),
                  A.cy + A.height * (0.5 - (p.y - P.miny) / (P.maxy - P.miny)), 0};
  return true;
}
