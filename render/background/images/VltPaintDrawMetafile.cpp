// VltPaint::DrawMetafile: a background picture of the metafile kind, shown in its world
// rectangle turned by an angle. The picture's device rectangle is worked out as if the
// view were not turned; one device matrix then turns it with the view about the device
// centre and by the picture's own angle about its centre. On request the picture's area
// is first filled with the map background, so that the drawing covers what lies below.
#include <algorithm>
#include <cmath>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/StyleRecords.h"
#include "platform/gfx/DC.h"
#include "render/background/images/EmfPlayer.h"
#include "render/background/images/ImageDrawer.h"
#include "render/paint/VltPaint.h"
#include "render/view/VltViewTransform.h"

namespace {

constexpr int32_t kBackgroundBrush = 200;  // the brush the painter fills the map background with

// A turn by theta (device coordinates) about (x, y).
KwMatrix3 Turn(double x, double y, double theta) {
  return KwMatrix3::Chain({KwMatrix3::Translation(-x, -y), KwMatrix3::Rotation(theta), KwMatrix3::Translation(x, y)});
}

gfx::Xform XformOf(const KwMatrix3& m) { return gfx::Xform{m.m[0], m.m[1], m.m[3], m.m[4], m.m[6], m.m[7]}; }

}  // namespace

void VltPaint::DrawMetafile(const std::vector<uint8_t>& metafile, const _ROTRECT& rect, int32_t screenRelative,
                            double angle, uint32_t options) {
  if (!m_dc || !(rect.width > 0) || !(rect.height > 0)) return;
  const std::optional<EmfPicture> picture = EmfPicture::Parse(metafile);
  if (!picture) return;

  const double viewRotation = ViewRotation(*this);
  const double theta = screenRelative ? viewRotation - angle : -angle;
  _FPOINT c;
  WorldToDevice({rect.cx, rect.cy, 0}, c);
  const KwMatrix3 turn = Turn(c.x, c.y, theta);

  // Visible when the clip, mapped back into the world, meets the picture's bounds.
  KwMatrix3 visibility;
  KwMatrix3::Multiply(m_transform->ViewMatrix().forward, visibility, turn);
  if (!visibility.Invert()) return;
  const _FRECT& clip = m_clipDevice;
  const _FPOINT clipCorners[4] = {
      {clip.minx, clip.miny}, {clip.maxx, clip.miny}, {clip.maxx, clip.maxy}, {clip.minx, clip.maxy}};
  _FRECT seen;
  for (int i = 0; i < 4; ++i) {
    const _FPOINT w = visibility.Apply(clipCorners[i]);
    if (i == 0)
      seen = {w.x, w.y, w.x, w.y};
    else
      seen.Union({w.x, w.y, w.x, w.y});
  }
  const _FRECT bounds = rect.GetBounds();
  if (seen.maxx < bounds.minx || seen.minx > bounds.maxx || seen.maxy < bounds.miny || seen.miny > bounds.maxy) return;

  // The device rectangle of the picture in the unturned view.
  const double vx0 = m_view.cx - m_view.width / 2, vx1 = m_view.cx + m_view.width / 2;
  const double vy0 = m_view.cy - m_view.height / 2, vy1 = m_view.cy + m_view.height / 2;
  const double fx0 = (rect.cx - rect.width / 2 - vx0) / (vx1 - vx0),
               fx1 = (rect.cx + rect.width / 2 - vx0) / (vx1 - vx0);
  const double fy0 = (rect.cy - rect.height / 2 - vy0) / (vy1 - vy0);
  const double fy1 = (rect.cy + rect.height / 2 - vy0) / (vy1 - vy0);
  const _FRECT& D = m_device;
  const _FRECT d{D.minx + (D.maxx - D.minx) * fx0, D.miny + (D.maxy - D.miny) * (1 - fy1),
                 D.minx + (D.maxx - D.minx) * fx1, D.miny + (D.maxy - D.miny) * (1 - fy0)};
  const RECT r{KwRound(d.minx), KwRound(d.miny), KwRound(d.maxx), KwRound(d.maxy)};

  // The view's turn about the device centre, then the picture's about its own centre.
  const _FPOINT dc = D.GetCenter();
  KwMatrix3 q;
  KwMatrix3::Multiply(Turn(dc.x, dc.y, -viewRotation), q, turn);
  const gfx::Xform placement = XformOf(q);

  const bool gdiPlus = (options & kMetafileMayUseGdiPlus) && m_gdip &&
                       ((options & kMetafileForceGdiPlus) || KwGdiLib::GetInstance()->UseForImages());
  if (gdiPlus) {
    if ((options & kMetafileClearBackground) && m_defaultParams) {
      const PolBrush* style = GetDefaultPolBrush(kBackgroundBrush);
      const POINT extent[4] = {{int(D.minx), int(D.miny)},
                               {int(D.maxx), int(D.miny)},
                               {int(D.maxx), int(D.maxy)},
                               {int(D.minx), int(D.maxy)}};
      if (std::unique_ptr<gfx::GpBrush> brush = style ? style->CreateGdipBrush(extent, 4, nullptr, 1.0) : nullptr) {
        POINT outline[4];
        const _FPOINT corners[4] = {{d.minx, d.miny}, {d.minx, d.maxy}, {d.maxx, d.maxy}, {d.maxx, d.miny}};
        for (int i = 0; i < 4; ++i) {
          const _FPOINT p = q.Apply(corners[i]);
          outline[i] = POINT{KwRound(p.x), KwRound(p.y)};
        }
        m_gdip->FillPolygonWith(brush.get(), outline, 4);
      }
    }
    // The anti-aliased path places the picture at its unrounded rectangle.
    picture->Play(*m_dc, d, placement);
    return;
  }

  const int level = m_dc->SaveDC();
  m_dc->SetWorldTransform(placement);
  // The clip: r grown by a pixel, turned with the picture.
  const _FPOINT grown[4] = {{r.left - 1.0, r.top - 1.0},
                            {r.right + 1.0, r.top - 1.0},
                            {r.right + 1.0, r.bottom + 1.0},
                            {r.left - 1.0, r.bottom + 1.0}};
  _FPOINT outline[4];
  for (int i = 0; i < 4; ++i) outline[i] = q.Apply(grown[i]);
  const gfx::Region area = DevicePolygonRegion(*m_dc, outline, 4);
  m_dc->SelectClipRgn(&area, gfx::RGN_AND);
  if (options & kMetafileClearBackground) {
    // The turned rectangle r as a device region: a picture magnified far beyond the view
    // keeps its corners out of the device's coordinate range this way.
    if (const std::optional<gfx::Brush> brush = SelectPolBrush(kBackgroundBrush, 0)) {
      _FPOINT corners[4] = {{double(r.left), double(r.top)},
                            {double(r.right), double(r.top)},
                            {double(r.right), double(r.bottom)},
                            {double(r.left), double(r.bottom)}};
      for (_FPOINT& p : corners) p = q.Apply(p);
      m_dc->FillRgn(DevicePolygonRegion(*m_dc, corners, 4), *brush);
      m_dc->SelectObject(gfx::Stock::NullBrush());
    }
  }
  picture->Play(*m_dc, _FRECT{double(r.left), double(r.top), double(r.right), double(r.bottom)}, placement);
  m_dc->RestoreDC(level);
}
