#include "app/view/CTrHoundView.h"

#include "app/view/TrFloatScaleBar.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "app/doc/CTrHoundDoc.h"
#include "app/shell/AppVersion.h"
#include "app/shell/CTrHound2App.h"
#include "app/shell/SysEnv.h"
#include "app/tools/VltTrack.h"
#include "foundation/KwProfile.h"
#include "model/base/DispModeBlock.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltSysEnv.h"
#include "model/render/VltDispMode.h"
#include "online/tiles/CJTileMath.h"
#include "online/tiles/VltCJBK.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"
#include "graphics/style/VSymbol.h"
#include "render/engine/PntPatDraw.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadius = 6378137.0;
constexpr double kMaxLatitude = 85.0;

int g_viewCount = 0;  // views made in this process: the first is the main view
int g_setupDepth = 0;  // nested set-ups that fall back to fitting the whole project

int ScreenDpi() {
  const int dpi = GetScreenDpi();
  return dpi > 0 ? dpi : 96;
}

_ROTRECT FromExtent(const _FRECT& r) {
  return _ROTRECT{(r.minx + r.maxx) / 2, (r.miny + r.maxy) / 2, r.maxx - r.minx, r.maxy - r.miny, 0};
}

bool IsGeographic(VltLayer* layer) { return layer && layer->IsDegree(); }

double MercatorY(double latDeg) { return std::log(std::tan(kPi / 4 + latDeg * kPi / 360)); }
double LatitudeOfMercatorY(double y) { return (2 * std::atan(std::exp(y)) - kPi / 2) * 180 / kPi; }

// Keeps the buffered-mode switch of a display mode and puts it back when it goes.
class IndirectOverride {
 public:
  IndirectOverride(VltDispMode* mode, uint8_t value) : m_mode(mode) {
    if (!m_mode) return;
    m_saved = m_mode->Block()[DispModeBlockAt::IndirectDraw];
    m_mode->Block()[DispModeBlockAt::IndirectDraw] = value;
  }
  ~IndirectOverride() {
    if (m_mode) m_mode->Block()[DispModeBlockAt::IndirectDraw] = m_saved;
  }

 private:
  VltDispMode* m_mode;
  uint8_t m_saved = 0;
};

// Shows the painter's zoom-transition frames in the window as they are drawn.
class ViewFrames : public VltFramePresenter {
 public:
  explicit ViewFrames(CTrHoundViewHost* host) : m_host(host) {}
  void ShowFrame(gfx::DC& target) override {
    if (gfx::Bitmap* picture = target.SelectedBitmap(); picture && m_host) m_host->ShowFrame(*picture);
  }

 private:
  CTrHoundViewHost* m_host;
};

// Puts a whole picture on a context at its top-left corner. Straight through Cairo where the
// context has it: the copy of the kept map is all a buffered repaint does.
void CopyPicture(gfx::DC& dc, const gfx::Bitmap& picture) {
  cairo_t* cr = dc.Native();
  if (cr && picture.Surface()) {
    cairo_surface_flush(picture.Surface());
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture.Surface(), 0, 0);
    cairo_rectangle(cr, 0, 0, picture.Width(), picture.Height());
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  gfx::CairoDC src(std::shared_ptr<gfx::Bitmap>(const_cast<gfx::Bitmap*>(&picture), [](gfx::Bitmap*) {}));
  dc.BitBlt(0, 0, picture.Width(), picture.Height(), src, 0, 0, gfx::SRCCOPY);
}

// The north arrow in the top-right corner of the device rectangle: the default point symbol
// 321 when it is a vector symbol, "Compass/Size" millimetres square, its drawing filling 95 %
// of the box along its longer side, centred.
void DrawCompass(gfx::DC& dc, const RenderParams* params, const _FRECT& device, int dpi) {
  if (!params) return;
  const PntPat* found = const_cast<RenderParams*>(params)->GetPntPat(321, 1, nullptr);
  if (!found || (PntPat::GetImageKind(found) & 3) != kImageVSymbol) return;
  VSymbolHeader header;
  if (!found->Image || !header.Read(BlobBytes(found->Image))) return;
  const double sw = std::fabs(header.Rect[2] - header.Rect[0]), sh = std::fabs(header.Rect[3] - header.Rect[1]);
  if (sw <= 0 || sh <= 0) return;
  const double size = KwGetProfileDouble(u"Compass", u"Size", 25) / 25.4 * dpi;
  if (size <= 0) return;
  double scale = sw / sh >= 1 ? size * 25.4 / dpi / sw * 0.95 : size * 25.4 / dpi / sh * 0.95;
  if (found->Factor > 0) scale /= found->Factor;
  PntPat pat;
  PntPat::CopyFrom(&pat, found);
  pat.Spot = PntPat::SpotPoint{(header.Rect[0] + header.Rect[2]) / 2, (header.Rect[1] + header.Rect[3]) / 2};
  const POINT centre{int(std::lround(device.maxx - size / 2)), int(std::lround(device.miny + size / 2))};
  DrawPntPat(nullptr, dc, pat, centre, scale, dpi, 0, 1.0, kNoOverrideColor, 0);
}

}  // namespace

KwString TileCaptionText(const KwString& title, int32_t zoomLevel) {
  if (title.find(u"Zoomレベル") != KwString::npos) return title;
  return KwFormat(u"%s (Zoomレベル %d）", title, zoomLevel);
}

void CTrHoundView::DrawTileCaption(gfx::DC& dc, const RECT& rect) {
  VltMgr* mgr = GetMgr();
  auto* tiles = mgr && IsMainView() ? dynamic_cast<VltCJBK*>(mgr->GetCJBK()) : nullptr;
  if (!tiles || tiles->attributionTitle.empty()) return;
  const KwString caption = TileCaptionText(tiles->attributionTitle, tiles->currentLevel);
  const KwString credit = u"国土地理院";
  const SIZE cs = dc.GetTextExtent(caption), ks = dc.GetTextExtent(credit);
  const int captionLeft = rect.right - 16 - cs.cx, top = rect.bottom - 5 - cs.cy;
  const int creditLeft = captionLeft - 8 - ks.cx;
  // A half-transparent white ground behind both texts, then the texts.
  if (cairo_t* cr = dc.Native()) {
    cairo_save(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 128 / 255.0);
    cairo_rectangle(cr, creditLeft - 3, top - 3, (rect.right - 16 + 3) - (creditLeft - 3), (rect.bottom - 5 + 3) - (top - 3));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  const gfx::BkMode oldMode = dc.SetBkMode(gfx::TRANSPARENT);
  dc.TextOut(creditLeft, rect.bottom - 5 - ks.cy, credit);
  dc.TextOut(captionLeft, top, caption);
  dc.SetBkMode(oldMode);
}

void CTrHoundView::SetPaintMarks(VltPaint& paint, std::vector<_FLAGMARK> marks) {
  paint.SetFlagMarks(std::move(marks));
}

ZoomAnimationFrame ComputeZoomAnimationFrame(int32_t w, int32_t h, const _FRECT& target, int32_t i) {
  const double a = i / 10.0;
  const double wt = target.maxx - target.minx, ht = target.maxy - target.miny;
  ZoomAnimationFrame f;
  f.x = a * target.minx;
  f.y = a * target.miny;
  f.width = (1 - a) * w + a * wt;
  f.height = (1 - a) * h + a * ht;
  f.srcWidth = w;
  f.srcHeight = h;
  // A picture blown up far beyond the window is cut down, source and size alike, so that the
  // frame stays cheap.
  if (f.width > 10.0 * w && f.width > 0) {
    const double k = 10.0 * w / f.width;
    f.width *= k;
    f.height *= k;
    f.srcWidth *= k;
    f.srcHeight *= k;
  }
  return f;
}

void CTrHoundView::ResetViewCount() { g_viewCount = 0; }

CTrHoundView::CTrHoundView() : m_subView(g_viewCount > 0 ? 1 : 0), m_transform(std::make_unique<VltViewTransform>()) {
  ++g_viewCount;
}

CTrHoundView::~CTrHoundView() {
  // A view that goes before its document leaves the document's list.
  if (m_doc) m_doc->RemoveView(this);
}

// ---- accessors

VltMgr* CTrHoundView::GetMgr() const { return m_doc ? m_doc->GetMgr() : nullptr; }

bool CTrHoundView::HasProjectLayers() const { return m_doc && m_doc->HasLayers(); }

VltLayer* CTrHoundView::GetCurrentLayer() const {
  VltMgr* mgr = GetMgr();
  return mgr ? mgr->GetCurrentLayer() : nullptr;
}

VltDispMode* CTrHoundView::GetDispMode() {
  VltMgr* mgr = GetMgr();
  if (!mgr) return nullptr;
  return IsMainView() ? mgr->GetDispMode() : GetSubViewDispMode();
}

VltDispMode* CTrHoundView::GetSubViewDispMode() const {
  VltMgr* mgr = GetMgr();
  return mgr ? mgr->FindDispModeByName(u"@SubView") : nullptr;
}

RECT CTrHoundView::GetClientRect() {
  const SIZE s = m_host ? m_host->ClientSize() : SIZE{0, 0};
  return RECT{0, 0, s.cx, s.cy};
}

// ---- life cycle

void CTrHoundView::OnInitialUpdate() {
  VltMgr* mgr = GetMgr();
  if (!IsMainView() && mgr && !GetSubViewDispMode() && mgr->GetDispMode()) {
    // The sub view's own display mode: the project's, with its layers' entries taken from
    // the project and its two display flag sets cleared.
    auto* mode = new VltDispMode();
    mode->CopyFrom(*mgr->GetDispMode());
    mode->StoreFromProject(mgr, false);
    std::fill_n(mode->Block().Bytes.begin() + DispModeBlockAt::Foreground, 168, uint8_t(0));
    mode->SetName(u"@SubView");
    mgr->AddDispMode(mode, true);
  }
  const RECT client = GetClientRect();
  m_device = _FRECT{0, 0, double(client.right), double(client.bottom)};
  m_initialised = KwGetProfileInt(u"App", u"ViewInit", 0) != 0;
  double scale = 0;
  if (m_initialised) {
    m_view.cx = KwGetProfileDouble(u"App", u"ViewCX", m_view.cx);
    m_view.cy = KwGetProfileDouble(u"App", u"ViewCY", m_view.cy);
    m_view.width = KwGetProfileDouble(u"App", u"ViewDX", m_view.width);
    m_view.height = KwGetProfileDouble(u"App", u"ViewDY", m_view.height);
    scale = KwGetProfileDouble(u"App", u"ViewSC", 0);
    m_areaValid = true;
  } else {
    FitAll();
  }
  SetupView(false);
  if (scale > 0) {
    const bool saved = m_navigating;
    if (m_historySize > 0) m_navigating = true;
    SetScale(scale, false, 1);
    m_navigating = saved;
  }
  UpdateScrollBars();
}

void CTrHoundView::OnSize(int32_t width, int32_t height) {
  if (!HasProjectLayers() || !m_initialised || !m_areaValid || m_scrollUpdate) return;
  if (m_doc && m_doc->IsBeingDestroyed()) return;
  if (width > 4 && height > 4) ResetToClient();
}

void CTrHoundView::OnPaint(gfx::DC& dc, const RECT& invalid) {
  const bool canDraw = m_transformReady && HasProjectLayers();
  VltMgr* mgr = GetMgr();
  const bool marker = mgr && mgr->GetKeyInt(u"CenterMarker", 1) != 0;
  // Every way out of a paint clears the painting flag: a request made before this paint has
  // been answered by it, and a flag left set would drop every later request.
  // Without a project, and while the title flag is up, the title picture lies under it all.
  if (!mgr || m_titleFlag) DrawTitlePicture(dc, GetClientRect());
  if (!canDraw || m_suppressed) {
    m_painting = false;
    if (canDraw) {  // suppressed: the kept picture and the tool's figures, nothing drawn anew
      ComposeOnto(dc);
      if (marker) DrawCenterMarker(dc, GetClientRect());
      DrawZoomBar(dc);
    }
    return;
  }
  m_painting = true;
  // The active tool of this view's document hears of the paint even when nothing is drawn.
  VltTrack* tool = VltTrack::GetActive();
  if (tool && !tool->IsAttached()) tool = nullptr;
  if (tool) tool->OnViewPaintBegin(*this);
  const bool drawn = invalid.right > invalid.left && invalid.bottom > invalid.top;
  if (drawn) {
    DrawMap(dc, &invalid, false);
    // The finished map for the tools and the zoom animation: the kept one when buffered.
    VltDispMode* mode = GetDispMode();
    if (m_buffer && mode && mode->Block()[DispModeBlockAt::IndirectDraw] == 1)
      m_lastPicture = m_buffer;
    else if (auto* bitmap = dc.SelectedBitmap())
      m_lastPicture = std::make_shared<gfx::Bitmap>(bitmap->Clone());
  }
  if (tool && VltTrack::GetActive() == tool) tool->OnViewPaintEnd(*this);
  if (!m_feedback.Empty() || m_overlayImage) ComposeOnto(dc);
  if (drawn && marker) DrawCenterMarker(dc, GetClientRect());
  DrawZoomBar(dc);
  m_painting = false;
}

void CTrHoundView::DrawTitlePicture(gfx::DC& dc, const RECT& rect) {
  if (cairo_t* cr = dc.Native()) {
    const COLORREF ground = 0xFFFFC0;
    cairo_save(cr);
    cairo_set_source_rgb(cr, (ground & 0xFF) / 255.0, ((ground >> 8) & 0xFF) / 255.0, ((ground >> 16) & 0xFF) / 255.0);
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  const KwString text = GetAppTitle() + u"x64 " +
                        CTrHound2App::VersionText(TRH_APP_VERSION_MAJOR, TRH_APP_VERSION_MINOR, TRH_APP_VERSION_BUILD);
  const gfx::BkMode oldMode = dc.SetBkMode(gfx::TRANSPARENT);
  const uint32_t oldAlign = dc.SetTextAlign(gfx::TA_RIGHT | gfx::TA_TOP);
  const COLORREF oldColour = dc.SetTextColor(0xFFFFFF);
  // Black text with a white halo.
  dc.TextOut(rect.right - 8, rect.top, text);
  dc.TextOut(rect.right - 10, rect.top + 2, text);
  dc.SetTextColor(0x000000);
  dc.TextOut(rect.right - 9, rect.top + 1, text);
  dc.SetTextColor(oldColour);
  dc.SetTextAlign(oldAlign);
  dc.SetBkMode(oldMode);
}

void CTrHoundView::SetActiveMark(bool on) {
  m_titleFlag = on;
  if (m_host) {
    m_host->InvalidateClient();
    m_host->UpdateNow();
  }
}

void CTrHoundView::DrawCenterMarker(gfx::DC& dc, const RECT& rect) {
  const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  gfx::LogPen log;
  log.style = gfx::PS_SOLID | gfx::PS_GEOMETRIC | gfx::PS_ENDCAP_FLAT;
  log.width = 2;
  log.brush.color = 0x000000;
  const gfx::Pen old = dc.SelectObject(gfx::Pen(log));
  dc.MoveTo(cx - 19, cy);
  dc.LineTo(cx + 19, cy);
  dc.MoveTo(cx, cy - 19);
  dc.LineTo(cx, cy + 19);
  dc.SelectObject(old);
}

// ---- painting

void CTrHoundView::Redraw(int32_t flags) {
  if (m_suppressed || m_painting || !HasMgr()) return;
  if (m_doc && m_doc->IsBeingDestroyed()) return;
  if (VltPaint::InPaintPump()) return;
  m_painting = true;
  m_buffer.reset();
  ComputeScale();
  if (m_host) m_host->InvalidateClient();
  if (!(flags & 0x01)) return;  // the coming paint clears the flag
  if (flags & 0x10) {
    IndirectOverride buffered(GetDispMode(), 1);
    if (m_host) m_host->UpdateNow();
  } else if (m_host) {
    m_host->UpdateNow();
  }
  m_painting = false;
}

void CTrHoundView::DrawMap() {
  if (!m_host) return;
  m_host->InvalidateClient();
  m_host->UpdateNow();
}

void CTrHoundView::DrawMap(gfx::DC& dc, const RECT* rect, bool layersOnly) {
  if (!m_transformReady || !HasProjectLayers()) return;
  if (rect && (rect->left >= rect->right || rect->top >= rect->bottom)) return;
  ComputeScale();
  const bool wait = KwGetProfileInt(u"SystemEnvMgr", u"WaitCursorOnPaint", 1) != 0;
  if (wait && m_host) m_host->SetWaitCursor(true);
  const RECT client = GetClientRect();
  const _FRECT clip = rect ? _FRECT{double(rect->left), double(rect->top), double(rect->right), double(rect->bottom)}
                           : _FRECT{0, 0, double(client.right), double(client.bottom)};
  VltDispMode* mode = GetDispMode();
  const int indirect = mode ? mode->Block()[DispModeBlockAt::IndirectDraw] : 0;
  if (indirect == 1) {
    if (m_buffer && (m_buffer->Width() != client.right || m_buffer->Height() != client.bottom)) m_buffer.reset();
    if (m_buffer) {
      if (layersOnly) {
        gfx::CairoDC mem(m_buffer);
        DrawMapTo(mem, client.right, client.bottom, true, false);
      }
    } else if (client.right > 0 && client.bottom > 0) {
      m_buffer = std::make_shared<gfx::Bitmap>(gfx::Bitmap(client.right, client.bottom, gfx::BitmapFormat::Rgb24));
      gfx::CairoDC mem(m_buffer);
      mem.PatBlt(0, 0, client.right, client.bottom, gfx::WHITENESS);
      DrawMapTo(mem, client.right, client.bottom, false, false);
      if (m_fadeInPending && m_host) {
        // The new picture fades in over the last frame of the zoom animation.
        auto frame = std::make_shared<gfx::Bitmap>(m_lastPicture ? m_lastPicture->Clone()
                                                                 : gfx::Bitmap(client.right, client.bottom, gfx::BitmapFormat::Rgb24));
        gfx::CairoDC frameDc(frame);
        for (uint8_t alpha : {5, 10, 20, 40, 80, 160}) {
          frameDc.AlphaBlend(0, 0, client.right, client.bottom, mem, 0, 0, client.right, client.bottom, alpha, false);
          m_host->ShowFrame(*frame);
          m_host->Pause(20);
        }
      }
      m_fadeInPending = false;
    }
    if (m_buffer) CopyPicture(dc, *m_buffer);
  } else {
    std::array<uint8_t, DispModeBlock::kSize> saved{};
    if (mode) saved = mode->Block().Bytes;
    if (indirect == 2 && mode && client.right > 0 && client.bottom > 0) {
      // The slow background (pictures and web tiles) in one pass off-screen, the layers over
      // it directly.
      DispModeBlock& block = mode->Block();
      const uint8_t picture = block[DispModeBlockAt::BkPicture];
      const uint8_t tiles = block[DispModeBlockAt::AgencyTileMode];
      block.Bytes.fill(0);
      block[DispModeBlockAt::BkPicture] = picture;
      block[DispModeBlockAt::AgencyTileMode] = tiles;
      auto background = std::make_shared<gfx::Bitmap>(gfx::Bitmap(client.right, client.bottom, gfx::BitmapFormat::Rgb24));
      {
        gfx::CairoDC mem(background);
        mem.PatBlt(0, 0, client.right, client.bottom, gfx::WHITENESS);
        DrawPass(mem, _FRECT{0, 0, double(client.right), double(client.bottom)}, layersOnly, true, true);
      }
      CopyPicture(dc, *background);
      block.Bytes = saved;
      block[DispModeBlockAt::BkPicture] = 0;
      block[DispModeBlockAt::AgencyTileMode] = 0;
    }
    DrawPass(dc, clip, layersOnly, false, false);
    if (mode) mode->Block().Bytes = saved;
  }
  if (mode && mode->Block()[DispModeBlockAt::AgencyTileMode] != 0) DrawTileCaption(dc, client);
  if (wait && m_host) m_host->SetWaitCursor(false);
}

void CTrHoundView::DrawPass(gfx::DC& dc, const _FRECT& clip, bool layersOnly, bool noOverlays, bool /*background*/) {
  VltMgr* mgr = GetMgr();
  if (!mgr) return;
  VltMgrPaintProject project(*mgr);
  VltPaint paint;
  paint.SetLayersOnly(layersOnly ? 1 : 0);
  paint.Setup(nullptr, &dc, &project, m_view, m_device, clip, m_rotation * kPi / 180, 0, m_scale);
  paint.UpdateViewTransform();
  ViewFrames frames(m_host);
  if (!layersOnly && !noOverlays) HandOverZoomEffect(paint, frames);
  if (!noOverlays) PaintOverlays(paint);
  VltDispMode* mode = GetDispMode();
  if (mode && mode->Block()[DispModeBlockAt::InScreenText])
    paint.SetScreenTextRect(_LRECT{int32_t(m_device.minx), int32_t(m_device.miny), int32_t(m_device.maxx),
                                   int32_t(m_device.maxy)});
  paint.SetScreenMode(1);
  if (!IsMainView()) paint.SetDisplayMode(GetSubViewDispMode());
  ++m_painterRuns;
  paint.Paint(1);
  if (mgr->GetKeyInt(u"Compass", 1) > 0) DrawCompass(dc, VltMgr::GetDefaultRenderParams(mgr), m_device, ScreenDpi());
}

void CTrHoundView::HandOverZoomEffect(VltPaint& paint, VltFramePresenter& frames) {
  // The buffered modes play the view's own animation; the direct mode lets the web tile
  // drawing play the transition while its downloads run.
  VltDispMode* mode = GetDispMode();
  const int32_t kind = m_doc ? m_doc->GetZoomEffect() : 0;
  if (kind <= 0 || !mode || !m_lastPicture || KwGetProfileInt(u"AppEnv", u"DrawEffect", 1) <= 0) return;
  if (mode->Block()[DispModeBlockAt::IndirectDraw] != 0 || mode->Block()[DispModeBlockAt::AgencyTileMode] == 0) return;
  const RECT from = m_doc->GetZoomEffectFrom();
  const RECT client = GetClientRect();
  const double fw = from.right - from.left, fh = from.bottom - from.top;
  if (fw <= 0 || fh <= 0 || client.right <= 0 || client.bottom <= 0) return;
  if (m_lastPicture->Width() != client.right || m_lastPicture->Height() != client.bottom) return;
  // Where the old picture lies in the new view.
  const double sx = client.right / fw, sy = client.bottom / fh;
  const RECT end{int32_t(-from.left * sx), int32_t(-from.top * sy), int32_t((client.right - from.left) * sx),
                 int32_t((client.bottom - from.top) * sy)};
  paint.SetFramePresenter(&frames);
  paint.SetDrawEffect(nullptr, std::make_shared<gfx::Bitmap>(m_lastPicture->Clone()), kind, client, end, 0);
}

void CTrHoundView::DrawPictureDecorations(gfx::DC& dc, const SIZE& size) {
  VltMgr* mgr = GetMgr();
  if (!mgr) return;
  if (mgr->GetKeyInt(u"Compass", 1) > 0)
    DrawCompass(dc, VltMgr::GetDefaultRenderParams(mgr), _FRECT{0, 0, double(size.cx), double(size.cy)}, ScreenDpi());
  DrawTileCaption(dc, RECT{0, 0, size.cx - 1, size.cy - 1});
}

void CTrHoundView::DrawMapTo(gfx::DC& dc, int32_t width, int32_t height, bool layersOnly, bool noOverlays) {
  DrawPass(dc, _FRECT{0, 0, double(width), double(height)}, layersOnly, noOverlays, false);
}

std::shared_ptr<gfx::Bitmap> CTrHoundView::RenderMap(bool layersOnly) {
  const RECT client = GetClientRect();
  if (client.right <= 0 || client.bottom <= 0) return nullptr;
  auto picture = std::make_shared<gfx::Bitmap>(gfx::Bitmap(client.right, client.bottom, gfx::BitmapFormat::Rgb24));
  gfx::CairoDC dc(picture);
  dc.PatBlt(0, 0, client.right, client.bottom, gfx::WHITENESS);
  DrawMap(dc, nullptr, layersOnly);
  return picture;
}

void CTrHoundView::PaintOverlays(VltPaint& paint) {
  if (m_doc) m_doc->PaintOverlay(*this, paint);
}

// ---- scale and transform

bool CTrHoundView::ComputeViewScale(VltLayer* layer, const _ROTRECT& view, const _FRECT& device, int32_t dpi,
                                    double& out) {
  if (!layer) return false;
  if (dpi <= 0) dpi = ScreenDpi();
  const double b = (device.maxx - device.minx) / dpi * 25.4;
  if (b <= 0) return false;
  if (!layer->IsDegree()) {
    out = view.width / (b / 1000);
    return true;
  }
  if (UseWebMercatorForLayer(layer)) {
    const double phi = view.height > 40 ? 0 : view.cy * kPi / 180;
    out = view.width / 180 * kPi * kEarthRadius * std::cos(phi) / (b / 1000);
    return true;
  }
  double metres = 0;
  const _FPOINT at{view.cx, view.cy, 0};
  if (!layer->NativeLengthToMetres(view.width, &metres, nullptr, &at)) return false;
  out = metres / (b / 1000);
  return true;
}

bool CTrHoundView::ComputeScale() {
  double s = 0;
  if (!ComputeViewScale(GetCurrentLayer(), m_view, m_device, 0, s)) return false;
  m_scale = s;
  return true;
}

void CTrHoundView::UpdateTransform() {
  if (!m_initialised || !m_areaValid) return;
  VltLayer* layer = GetCurrentLayer();
  const double angle = m_view.angle + m_rotation * kPi / 180;
  if (IsGeographic(layer))
    m_transform->SetViewEx(m_view, m_device, angle, 1, layer, GetLayerCoordKind(layer));
  else
    m_transform->SetView(m_view, m_device, angle, 1);
  m_transformReady = true;
  if (m_doc) m_doc->SyncOtherView(*this);
  ShowCursorInfo(nullptr, false);
}

int32_t CTrHoundView::ZoomLevelOf(const _ROTRECT& rect) {
  _FPOINT c[4];
  rect.GetCorners(c);
  const int pixels = int(m_device.maxx - m_device.minx);
  return ZoomFromSpan(std::fabs(c[3].x - c[0].x), pixels, 3);
}

int32_t CTrHoundView::GetZoomLevel() { return ZoomLevelOf(m_view); }

void CTrHoundView::SetupView(bool keepScale) {
  VltLayer* layer = GetCurrentLayer();
  if (!layer) return;
  m_view.width = std::fabs(m_view.width);
  m_view.height = std::fabs(m_view.height);
  if (m_view.width <= 0 || m_view.height <= 0 || m_device.maxx <= m_device.minx || m_device.maxy <= m_device.miny) {
    if (g_setupDepth > 0) return;
    ++g_setupDepth;
    FitAll();
    --g_setupDepth;
    return;
  }
  const double oldScale = m_scale;
  if (IsGeographic(layer) && UseWebMercatorForLayer(layer)) {
    const RECT client = GetClientRect();
    m_device = _FRECT{0, 0, double(client.right), double(client.bottom)};
    m_transform->SetViewEx(m_view, m_device, 0, 1, layer, GetLayerCoordKind(layer));
    _FRECT fitted{};
    const double ratio = m_transform->Projector().FitExtent(m_view.GetBounds(), m_device, fitted, 1, 1.0);
    m_view = FromExtent(fitted);
    if (ratio > 0) m_view.width *= ratio;
    m_areaValid = true;
    _FRECT b = m_view.GetBounds();
    const double h = b.maxy - b.miny, dh = m_device.maxy - m_device.miny;
    if (h > 0 && (b.maxy > kMaxLatitude || b.miny < -kMaxLatitude)) {
      if (b.maxy > kMaxLatitude) m_device.miny += (b.maxy - kMaxLatitude) / h * dh;
      if (b.miny < -kMaxLatitude) m_device.maxy -= (-kMaxLatitude - b.miny) / h * dh;
      b.maxy = std::min(b.maxy, kMaxLatitude);
      b.miny = std::max(b.miny, -kMaxLatitude);
      m_view = FromExtent(b);
    }
  } else {
    double mx = 0, my = 0;
    const _FPOINT at{m_view.cx, m_view.cy, 0};
    if (!layer->NativeLengthToMetres(1.0, &mx, &my, &at) || mx <= 0 || my <= 0) return;
    const double dw = m_device.maxx - m_device.minx, dh = m_device.maxy - m_device.miny;
    const double s = std::min(dw / (m_view.width * mx), dh / (m_view.height * my));
    m_view.width = dw / s / mx;
    m_view.height = dh / s / my;
    if (keepScale && oldScale > 0) {
      double now = 0;
      if (ComputeViewScale(layer, m_view, m_device, 0, now) && now > 0) {
        m_view.width *= oldScale / now;
        m_view.height *= oldScale / now;
      }
    }
    m_areaValid = true;
  }
  m_initialised = true;
  UpdateTransform();
  ComputeScale();
  UpdateScrollBars();
  if (IsMainView()) SaveAreaToSettings();
}

void CTrHoundView::SaveAreaToSettings() {
  KwWriteProfileInt(u"App", u"ViewInit", 1);
  KwWriteProfileDouble(u"App", u"ViewCX", m_view.cx);
  KwWriteProfileDouble(u"App", u"ViewCY", m_view.cy);
  KwWriteProfileDouble(u"App", u"ViewDX", m_view.width);
  KwWriteProfileDouble(u"App", u"ViewDY", m_view.height);
  KwWriteProfileDouble(u"App", u"ViewSC", m_scale);
}

bool CTrHoundView::SetViewRotRect(const _ROTRECT& rect, bool keepScale, uint32_t flags) {
  const int32_t before = m_transformReady ? GetZoomLevel() : -1;
  _FPOINT oldCorners[4];
  const RECT client = GetClientRect();
  const _FPOINT clientCorners[4] = {{0, double(client.bottom), 0},
                                    {0, 0, 0},
                                    {double(client.right), 0, 0},
                                    {double(client.right), double(client.bottom), 0}};
  const bool hadTransform = m_transformReady;
  for (int i = 0; i < 4; ++i)
    if (hadTransform) DeviceToWorld(clientCorners[i], oldCorners[i]);
  const double r = rect.width > 0 ? m_view.width / rect.width : 1;
  m_view = rect;
  m_areaValid = rect.width > 0 && rect.height > 0;
  PushViewHistory();
  SetupView(keepScale);
  const int32_t after = GetZoomLevel();
  m_fadeInPending = false;
  VltDispMode* mode = GetDispMode();
  if (hadTransform && !m_zoomBarDrag && (flags & 0x0001) && !(flags & 0x1000) && (r > 1.5 || r < 0.8) && before >= 5 && after >= 5 &&
      mode && mode->Block()[DispModeBlockAt::IndirectDraw] != 0)
    RunZoomAnimation(oldCorners);
  return true;
}

void CTrHoundView::RunZoomAnimation(const _FPOINT oldCorners[4]) {
  if (!m_host || !m_lastPicture) return;
  const RECT client = GetClientRect();
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0 || m_lastPicture->Width() != w || m_lastPicture->Height() != h) return;
  _FPOINT tl{}, br{};
  WorldToDevice(oldCorners[1], tl);
  WorldToDevice(oldCorners[3], br);
  const _FRECT target{tl.x, tl.y, br.x, br.y};
  auto source = std::make_shared<gfx::Bitmap>(m_lastPicture->Clone());
  gfx::CairoDC src(source);
  auto frame = std::make_shared<gfx::Bitmap>(gfx::Bitmap(w, h, gfx::BitmapFormat::Rgb24));
  gfx::CairoDC out(frame);
  for (int i = 1; i <= 10; ++i) {
    const ZoomAnimationFrame f = ComputeZoomAnimationFrame(w, h, target, i);
    out.PatBlt(0, 0, w, h, gfx::WHITENESS);
    out.StretchBlt(int(f.x), int(f.y), int(f.width), int(f.height), src, 0, 0, int(f.srcWidth), int(f.srcHeight),
                   gfx::SRCCOPY);
    m_host->ShowFrame(*frame);
    m_host->Pause(10);
  }
  m_lastPicture = frame;
  m_fadeInPending = true;
}

void CTrHoundView::SetDeviceRect(const _FRECT& rect, bool rescale, bool keepScale) {
  if (!HasProjectLayers()) return;
  if (rescale && m_transformReady) {
    const double ow = m_device.maxx - m_device.minx, oh = m_device.maxy - m_device.miny;
    const double nw = rect.maxx - rect.minx, nh = rect.maxy - rect.miny;
    if (ow > 0 && oh > 0) {
      m_view.width *= nw / ow;
      m_view.height *= nh / oh;
    }
    m_device = rect;
    UpdateTransform();
    if (IsGeographic(GetCurrentLayer()) && UseWebMercatorForLayer(GetCurrentLayer())) SetupView(true);
    // The kept area follows the window's new size, as it follows every other change of the
    // view: the next start and anyone reading the settings see the area that is shown.
    else if (IsMainView() && m_areaValid) SaveAreaToSettings();
    return;
  }
  m_initialised = true;
  m_device = rect;
  SetupView(keepScale);
}

void CTrHoundView::ResetToClient() {
  const RECT c = GetClientRect();
  SetDeviceRect(_FRECT{0, 0, double(c.right - 1), double(c.bottom - 1)}, true, true);
  Redraw(0);
}

bool CTrHoundView::FitRectToScale(VltLayer* layer, _ROTRECT& rect, const _FRECT& device, double denominator,
                                  int32_t dpi) {
  if (!layer) return false;
  if (dpi <= 0) dpi = ScreenDpi();
  const double dw = device.maxx - device.minx, dh = device.maxy - device.miny;
  const double pw = dw / dpi * 25.4, ph = dh / dpi * 25.4;
  if (!layer->IsDegree()) {
    rect.width = pw / 1000 * denominator;
    rect.height = ph / 1000 * denominator;
    return true;
  }
  const _FPOINT at{rect.cx, rect.cy, 0};
  double mx = 0, my = 0;
  if (!layer->NativeLengthToMetres(1.0, &mx, &my, &at) || mx <= 0 || my <= 0) return false;
  if (UseWebMercatorForLayer(layer)) {
    const double ground = kPi / 180 * kEarthRadius * std::cos(rect.cy * kPi / 180);
    if (ground <= 0) return false;
    rect.width = pw / 1000 * denominator / ground;
    // The device's aspect in Mercator, kept inside the projection's range.
    const double yc = MercatorY(rect.cy);
    const double half = rect.width * kPi / 180 * (dw > 0 ? dh / dw : 1) / 2;
    const double top = std::min(yc + half, kPi), bottom = std::max(yc - half, -kPi);
    rect.height = LatitudeOfMercatorY(top) - LatitudeOfMercatorY(bottom);
    return true;
  }
  rect.width = pw / 1000 * denominator / mx;
  rect.height = ph / 1000 * denominator / my;
  for (int i = 0; i < 10; ++i) {
    double now = 0;
    if (!ComputeViewScale(layer, rect, device, dpi, now) || now <= 0) return false;
    const double ratio = denominator / now;
    if (std::fabs(ratio - 1) < 0.01 / denominator) break;
    rect.width *= ratio;
    rect.height *= ratio;
    const _FPOINT c{rect.cx, rect.cy, 0};
    if (!layer->NativeLengthToMetres(1.0, &mx, &my, &c) || mx <= 0 || my <= 0) return false;
    const double s = std::min(dw / (rect.width * mx), dh / (rect.height * my));
    rect.width = dw / s / mx;
    rect.height = dh / s / my;
  }
  return true;
}

bool CTrHoundView::FindScaleRect(_ROTRECT& rect, const _FRECT& device, double denominator, int32_t dpi) {
  return FitRectToScale(GetCurrentLayer(), rect, device, denominator, dpi);
}

bool CTrHoundView::SetScale(double denominator, bool /*keepScale*/, uint32_t flags) {
  VltLayer* layer = GetCurrentLayer();
  if (!layer || denominator <= 0) return false;
  const RECT client = GetClientRect();
  const _FPOINT centreDevice{client.right / 2.0, client.bottom / 2.0, 0};
  _FPOINT kept{m_view.cx, m_view.cy, 0};
  if (m_transformReady) DeviceToWorld(centreDevice, kept);
  _ROTRECT rect = m_view;
  if (!FindScaleRect(rect, m_device, denominator, 0)) return false;
  m_scale = denominator;
  if (m_transform->IsWebMercator()) {
    for (int i = 0; i < 10; ++i) {
      _FRECT fitted{};
      m_transform->Projector().FitExtentAt(rect.GetBounds(), m_device, fitted, 1, kept);
      rect = FromExtent(fitted);
    }
  }
  SetViewRotRect(rect, true, flags);
  _FPOINT now{};
  if (WorldToDevice(kept, now)) {
    const double dx = now.x - centreDevice.x, dy = now.y - centreDevice.y;
    if (std::fabs(dx) + std::fabs(dy) > 2) {
      m_device.minx -= dx;
      m_device.maxx -= dx;
      m_device.miny -= dy;
      m_device.maxy -= dy;
      UpdateTransform();
    }
  }
  return true;
}

void CTrHoundView::WidenToMinSize(_FRECT& rect) {
  VltMgr* mgr = GetMgr();
  if (!mgr || !mgr->GetSysEnv()) return;
  _ROTRECT area{(rect.minx + rect.maxx) / 2, (rect.miny + rect.maxy) / 2, 0, 0, 0};
  if (!FindScaleRect(area, m_device, mgr->GetSysEnv()->MinScaleDenomi, 0)) return;
  const _FPOINT c = rect.GetCenter();
  if (rect.maxx - rect.minx < area.width) {
    rect.minx = c.x - area.width / 2;
    rect.maxx = c.x + area.width / 2;
  }
  if (rect.maxy - rect.miny < area.height) {
    rect.miny = c.y - area.height / 2;
    rect.maxy = c.y + area.height / 2;
  }
}

void CTrHoundView::ZoomToRect(const _FRECT& world, bool keepScale) {
  _FRECT r = world;
  if (r.maxx - r.minx <= 0 || r.maxy - r.miny <= 0) WidenToMinSize(r);
  if (!m_transformReady) return;
  // The box is taken to the screen and back, so that the view shows all of it whatever the
  // display transform does to its corners.
  auto cornerBounds = [](const _FRECT& box, auto&& map) {
    const _FPOINT corners[4] = {{box.minx, box.miny, 0}, {box.minx, box.maxy, 0}, {box.maxx, box.maxy, 0},
                                {box.maxx, box.miny, 0}};
    _FRECT out{1e300, 1e300, -1e300, -1e300};
    for (const _FPOINT& c : corners) {
      _FPOINT m{};
      map(c, m);
      out.minx = std::min(out.minx, m.x);
      out.miny = std::min(out.miny, m.y);
      out.maxx = std::max(out.maxx, m.x);
      out.maxy = std::max(out.maxy, m.y);
    }
    return out;
  };
  const _FRECT dev = cornerBounds(r, [this](const _FPOINT& a, _FPOINT& b) { WorldToDevice(a, b); });
  const _FRECT w = cornerBounds(dev, [this](const _FPOINT& a, _FPOINT& b) { DeviceToWorld(a, b); });
  SetViewRotRect(FromExtent(w), keepScale, 0);
  SetScale(m_scale, false, 1);
  if (!keepScale) {
    for (int i = 0; i < 10; ++i) {
      _FRECT b{};
      if (!GetViewBounds(b)) break;
      // Rounding of the scale round trip must not count as "not contained".
      const double tx = (r.maxx - r.minx) * 1e-9, ty = (r.maxy - r.miny) * 1e-9;
      if (b.minx <= r.minx + tx && b.miny <= r.miny + ty && b.maxx >= r.maxx - tx && b.maxy >= r.maxy - ty) break;
      SetScale(m_scale * 1.5, false, 0x1001);
    }
  }
  Redraw(0);
}

void CTrHoundView::FitAll() {
  VltMgr* mgr = GetMgr();
  if (!mgr || !HasProjectLayers()) return;
  _ROTRECT full{};
  if (!VltMgr::GetFullExtent(mgr, full)) return;
  m_view = full;
  m_areaValid = full.width > 0 && full.height > 0;
  const RECT c = GetClientRect();
  if (c.right <= 0 || c.bottom <= 0) return;
  SetDeviceRect(_FRECT{0, 0, double(c.right), double(c.bottom)}, false, false);
  const _FRECT b = full.GetBounds();
  const _FPOINT centre = b.GetCenter();
  const double w = (b.maxx - b.minx) * 1.1 / 2, h = (b.maxy - b.miny) * 1.1 / 2;
  ZoomToRect(_FRECT{centre.x - w, centre.y - h, centre.x + w, centre.y + h}, false);
}

int32_t CTrHoundView::MoveToEx(const _FPOINT& world, bool onlyIfNearEdge) {
  if (!m_transformReady) return 0;
  if (onlyIfNearEdge) {
    _FPOINT d{};
    WorldToDevice(world, d);
    const double cx = (m_device.minx + m_device.maxx) / 2, cy = (m_device.miny + m_device.maxy) / 2;
    const double hw = (m_device.maxx - m_device.minx) / 2, hh = (m_device.maxy - m_device.miny) / 2;
    if (std::fabs(d.x - cx) < 0.9 * hw && std::fabs(d.y - cy) < 0.9 * hh) return 0;
  }
  _ROTRECT rect = m_view;
  if (IsGeographic(GetCurrentLayer()) && m_transform->IsWebMercator()) {
    // Same size in Web Mercator, so that a move north or south keeps the scale.
    const double top = MercatorY(m_view.cy + m_view.height / 2), bottom = MercatorY(m_view.cy - m_view.height / 2);
    const double yc = MercatorY(world.y);
    rect.cy = world.y;
    rect.height = LatitudeOfMercatorY(yc + (top - bottom) / 2) - LatitudeOfMercatorY(yc - (top - bottom) / 2);
    rect.cy = (LatitudeOfMercatorY(yc + (top - bottom) / 2) + LatitudeOfMercatorY(yc - (top - bottom) / 2)) / 2;
  } else {
    rect.cy = world.y;
  }
  rect.cx = world.x;
  SetViewRotRect(rect, true, 0);
  Redraw(0);
  return 1;
}

bool CTrHoundView::CanZoomIn() {
  if (!m_transformReady || !HasProjectLayers()) return false;
  VltMgr* mgr = GetMgr();
  if (mgr->GetSysEnv()) {
    const double max = mgr->GetSysEnv()->MaxViewScaleDenomi;
    if (max > 0 && max >= m_scale - 0.001) return false;
  }
  // Web tiles end at zoom 20: closer than that there is nothing to show.
  if (auto* tiles = dynamic_cast<VltCJBK*>(mgr->GetCJBK()); tiles && tiles->IsWebTileMode() && tiles->currentLevel >= 20)
    return false;
  VltLayer* layer = GetCurrentLayer();
  if (!layer) return false;
  for (bool alongX : {true, false}) {
    double metres = 0;
    const double len = PixelsToWorldLength(100, alongX);
    if (!layer->NativeLengthToMetresAxis(len, &metres, alongX)) return false;
    if (std::fabs(metres) < 0.001) return false;
  }
  return true;
}

bool CTrHoundView::CanZoomOut() {
  if (!m_transformReady) return false;
  VltMgr* mgr = GetMgr();
  if (mgr && mgr->GetSysEnv()) {
    const double min = mgr->GetSysEnv()->MinViewScaleDenomi;
    if (min > 0 && min <= m_scale + 0.001) return false;
  }
  return true;
}

void CTrHoundView::ZoomInAtCursor() {
  if (CanZoomIn()) ZoomAtCursor(0.5, 1);
}

void CTrHoundView::ZoomOutAtCursor() {
  if (CanZoomOut()) ZoomAtCursor(2, 2);
}

// Centres the view on the world point under the cursor (the client centre when the cursor is
// outside), scales its size by `factor`, shows the zoom effect of that kind and brings the
// cursor to the centre.
void CTrHoundView::ZoomAtCursor(double factor, int32_t effect) {
  const POINT cursor = m_host ? m_host->CursorClientPos() : POINT{-1, -1};
  const RECT client = GetClientRect();
  const _FPOINT at = cursor.x >= 0 ? _FPOINT{double(cursor.x), double(cursor.y), 0}
                                   : _FPOINT{client.right / 2.0, client.bottom / 2.0, 0};
  _FPOINT world{};
  DeviceToWorld(at, world);
  _ROTRECT rect = m_view;
  rect.cx = world.x;
  rect.cy = world.y;
  rect.width *= factor;
  rect.height *= factor;
  if (m_doc) {
    _FPOINT c[4], d[4];
    rect.GetCorners(c);
    for (int i = 0; i < 4; ++i) WorldToDevice(c[i], d[i]);
    m_doc->SetZoomEffect(effect, RECT{int(d[1].x), int(d[1].y), int(d[3].x), int(d[3].y)}, client);
  }
  SetViewRotRect(rect, false, 1);
  Redraw(0);
  if (m_host) m_host->SetCursorClientPos(POINT{client.right / 2, client.bottom / 2});
}

// ---- scrolling

void CTrHoundView::ScrollByFraction(double fx, double fy) {
  if (!m_transformReady) return;
  const double cx = (m_device.minx + m_device.maxx) / 2, cy = (m_device.miny + m_device.maxy) / 2;
  const _FPOINT d{cx + (m_device.maxx - m_device.minx) * fx, cy - (m_device.maxy - m_device.miny) * fy, 0};
  _FPOINT w{};
  DeviceToWorld(d, w);
  _ROTRECT rect = m_view;
  rect.cx = w.x;
  rect.cy = w.y;
  SetViewRotRect(rect, true, 0);
  Redraw(0);
}

void CTrHoundView::ScrollBySteps(int32_t sx, int32_t sy) {
  const double line = KwGetProfileDouble(u"SystemEnvMgr", u"ScrollStepLine", 0.1);
  const double page = KwGetProfileDouble(u"SystemEnvMgr", u"ScrollStepPage", 0.25);
  auto step = [&](int32_t s) {
    switch (s) {
      case -2: return -page;
      case -1: return -line;
      case 1: return line;
      case 2: return page;
      default: return 0.0;
    }
  };
  ScrollByFraction(step(sx), step(sy));
}

void CTrHoundView::ScrollHorz(int32_t code) { ScrollHorzThumb(code, 0); }
void CTrHoundView::ScrollVert(int32_t code) { ScrollVertThumb(code, 0); }

namespace {
// Moves the device centre by steps of the scroll settings: codes 0 and 1 a line, 2 and 3 a page.
double ScrollStep(int32_t code) {
  const double line = KwGetProfileDouble(u"SystemEnvMgr", u"ScrollStepLine", 0.1);
  const double page = KwGetProfileDouble(u"SystemEnvMgr", u"ScrollStepPage", 0.25);
  switch (code) {
    case 0: return -line;
    case 1: return line;
    case 2: return -page;
    case 3: return page;
    default: return 0;
  }
}
}  // namespace

void CTrHoundView::ScrollHorzThumb(int32_t code, int32_t position) { ScrollAxis(true, code, position); }
void CTrHoundView::ScrollVertThumb(int32_t code, int32_t position) { ScrollAxis(false, code, position); }

void CTrHoundView::ScrollAxis(bool horizontal, int32_t code, int32_t position) {
  if (!m_transformReady) return;
  VltDispMode* mode = GetDispMode();
  if (code >= 0 && code <= 3) {
    _FPOINT d{(m_device.minx + m_device.maxx) / 2, (m_device.miny + m_device.maxy) / 2, 0};
    if (horizontal)
      d.x += (m_device.maxx - m_device.minx) * ScrollStep(code);
    else
      d.y += (m_device.maxy - m_device.miny) * ScrollStep(code);
    _FPOINT w{};
    DeviceToWorld(d, w);
    _ROTRECT rect = m_view;
    rect.cx = w.x;
    rect.cy = w.y;
    SetViewRotRect(rect, true, 0);
    Redraw(0);
    return;
  }
  // A thumb drag draws from the kept picture until the scroll ends.
  if (code == 5 && !m_thumbTracking && mode) {
    m_savedIndirect = mode->Block()[DispModeBlockAt::IndirectDraw];
    mode->Block()[DispModeBlockAt::IndirectDraw] = 1;
    m_thumbTracking = true;
  }
  if (code == 4 || code == 5) {
    _ROTRECT full{};
    if (!VltMgr::GetFullExtent(GetMgr(), full)) return;
    _ROTRECT rect = m_view;
    if (horizontal)
      rect.cx = full.cx + full.width * position / 100000.0;
    else
      rect.cy = full.cy - full.height * position / 100000.0;
    SetViewRotRect(rect, true, 0);
    Redraw(0);
  } else if (code == 8 && m_thumbTracking) {
    if (mode) mode->Block()[DispModeBlockAt::IndirectDraw] = m_savedIndirect;
    m_thumbTracking = false;
  }
}

void CTrHoundView::SetScrollBarsOn(bool on) {
  m_scrollBarsOn = on;
  if (!on && m_host) m_host->HideScrollBars();
  UpdateScrollBars();
}

void CTrHoundView::UpdateScrollBars() {
  if (!m_scrollBarsOn || !HasProjectLayers() || !m_transformReady || !m_host) return;
  _ROTRECT full{};
  if (!VltMgr::GetFullExtent(GetMgr(), full)) return;
  _FPOINT c[4];
  full.GetCorners(c);
  _FRECT dev{1e300, 1e300, -1e300, -1e300};
  for (const _FPOINT& p : c) {
    _FPOINT d{};
    WorldToDevice(p, d);
    dev.minx = std::min(dev.minx, d.x);
    dev.miny = std::min(dev.miny, d.y);
    dev.maxx = std::max(dev.maxx, d.x);
    dev.maxy = std::max(dev.maxy, d.y);
  }
  const double fw = dev.maxx - dev.minx, fh = dev.maxy - dev.miny;
  if (fw <= 0 || fh <= 0) return;
  const double gx = (dev.minx + dev.maxx) / 2, gy = (dev.miny + dev.maxy) / 2;
  const double hx = (m_device.minx + m_device.maxx) / 2, hy = (m_device.miny + m_device.maxy) / 2;
  const double k = KwGetProfileDouble(u"SystemEnvMgr", u"ScrollAreaRate", 2) + 0.5;
  m_scrollUpdate = true;
  m_host->SetScrollBars(int32_t(std::lround(-100000 * k)), int32_t(std::lround(100000 * k)),
                        int32_t(std::lround((hx - gx) / fw * 100000)), int32_t(std::lround((hy - gy) / fh * 100000)));
  m_scrollUpdate = false;
}

// ---- history

void CTrHoundView::PushViewHistory() {
  if (!m_transformReady || m_navigating) return;
  m_historySize = m_historyCount;
  if (m_historySize >= kHistorySize) {
    std::move(m_history.begin() + 1, m_history.end(), m_history.begin());
    m_historySize = kHistorySize - 1;
  }
  m_history[size_t(m_historySize)] = m_view;
  m_historyCount = m_historySize = m_historySize + 1;
}

bool CTrHoundView::PreviousView() {
  if (m_historyCount < 2) return false;
  --m_historyCount;
  m_navigating = true;
  SetViewRotRect(m_history[size_t(m_historyCount - 1)], false, 1);
  m_navigating = false;
  Redraw(0);
  return true;
}

bool CTrHoundView::NextView() {
  if (m_historySize < m_historyCount + 1) return false;
  ++m_historyCount;
  m_navigating = true;
  SetViewRotRect(m_history[size_t(m_historyCount - 1)], false, 1);
  m_navigating = false;
  Redraw(0);
  return true;
}

void CTrHoundView::ApplyState(const _ROTRECT& view, const _FRECT& device, double rotation) {
  m_initialised = true;
  m_areaValid = view.width > 0 && view.height > 0;
  m_view = view;
  m_device = device;
  m_rotation = rotation;
  UpdateTransform();
}

// ---- reading the geometry

bool CTrHoundView::GetViewRotRect(_ROTRECT& out) {
  if (!m_transformReady) return false;
  out = m_view;
  return true;
}

bool CTrHoundView::GetViewBounds(_FRECT& out) {
  if (!m_transformReady) return false;
  out = m_view.GetBounds();
  return true;
}

bool CTrHoundView::GetDeviceRect(_FRECT& out) const {
  out = m_device;
  return true;
}

bool CTrHoundView::GetScale(double& denominator) {
  if (!m_transformReady || !HasProjectLayers()) return false;
  denominator = m_scale;
  return true;
}

bool CTrHoundView::WorldToDevice(const _FPOINT& world, _FPOINT& device) {
  if (!m_transformReady) return false;
  m_transform->WorldToDevice(world, device);
  return true;
}

bool CTrHoundView::DeviceToWorld(const _FPOINT& device, _FPOINT& world) {
  if (!m_transformReady) return false;
  m_transform->DeviceToWorld(device, world);
  return true;
}

double CTrHoundView::WorldLengthToPixels(double n, bool horizontal) { return WorldLengthToPixelsAtCenter(n, horizontal); }

bool CTrHoundView::RotRectToDevice(const _ROTRECT& rect, _FPOINT out[4]) {
  if (!m_transformReady) return false;
  _FPOINT c[4];
  rect.GetCorners(c);
  for (int i = 0; i < 4; ++i) WorldToDevice(c[i], out[i]);
  return true;
}

// ---- the window side of the tools' port

void CTrHoundView::SetFocus() {
  if (m_host) m_host->SetFocus();
}
POINT CTrHoundView::ClientToScreen(const POINT& client) { return m_host ? m_host->ClientToScreen(client) : client; }
POINT CTrHoundView::ScreenToClient(const POINT& screen) { return m_host ? m_host->ScreenToClient(screen) : screen; }
POINT CTrHoundView::GetCursorPos() {
  return m_host ? m_host->ClientToScreen(m_host->CursorClientPos()) : POINT{-1, -1};
}
bool CTrHoundView::WarpPointer(const POINT& screen) { return m_host && m_host->WarpPointer(screen); }
bool CTrHoundView::HoldsCapture() { return m_host && m_host->HoldsCapture(); }
void CTrHoundView::TakeCapture() {
  if (m_host) m_host->TakeCapture();
}
void CTrHoundView::ReleaseCapture() {
  if (m_host) m_host->ReleaseCapture();
}
void CTrHoundView::SetTimer(uint32_t id, uint32_t ms) {
  if (m_host) m_host->SetTimer(id, ms);
}
void CTrHoundView::KillTimer(uint32_t id) {
  if (m_host) m_host->KillTimer(id);
}
void CTrHoundView::UpdateCursor() {
  if (m_host) m_host->UpdateCursor();
}

void CTrHoundView::UpdateFeedback() {
  // The map is not drawn again: the next paint shows the kept picture with the feedback.
  // During a paint (a tool drawing again after the map) that paint composes them itself;
  // asking for another would start a paint that never ends.
  if (!m_host || m_painting) return;
  const bool saved = m_suppressed;
  m_suppressed = true;
  m_host->InvalidateClient();
  m_host->UpdateNow();
  m_suppressed = saved;
}

void CTrHoundView::SetOverlayImage(std::shared_ptr<const gfx::Bitmap> image) {
  m_overlayImage = std::move(image);
  UpdateFeedback();
}

void CTrHoundView::ComposeOnto(gfx::DC& dc) {
  const std::shared_ptr<const gfx::Bitmap>& base = m_overlayImage ? m_overlayImage : m_lastPicture;
  if (!base) return;
  CopyPicture(dc, TrackComposePicture(*base, m_feedback));
}
