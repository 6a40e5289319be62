// An attribute table shown on the map as a table inside its picture's frame: one column per
// field shown in windows, one row per record (or selected record), an optional header row
// of field names, with fill, inner lines and an outer frame in the picture's colours.
#include "render/layout/picture/DbTablePicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "platform/gfx/DC.h"
#include "render/layout/picture/VltPicture.h"
#include "render/paint/VltPaint.h"

namespace picture_paint {

namespace {

constexpr int32_t kCellTextLength = 1000;

// The text cut and ended with an ellipsis so that it fits `width` pixels.
KwString FitWithEllipsis(const gfx::DC& dc, const KwString& text, int width) {
  if (dc.GetTextExtent(text).cx <= width) return text;
  KwString cut = text;
  while (!cut.empty()) {
    cut.pop_back();
    const KwString tried = cut + u"…";
    if (dc.GetTextExtent(tried).cx <= width) return tried;
  }
  return KwString();
}

}  // namespace

TableFrame PlaceTableFrame(VltPaint& paint, VltPicture& picture, bool needsGdiPlus) {
  TableFrame out;
  _ROTRECT frame;
  if (!picture.GetFrame(frame)) return out;
  const _ROTRECT& view = paint.GetViewRect();
  const double a = view.angle + paint.GetRotation();
  out.mode = a == 0 ? 0 : picture.IsRotationSuspended() ? -1 : 1;
  _FRECT R{frame.cx - frame.width / 2, frame.cy - frame.height / 2, frame.cx + frame.width / 2,
           frame.cy + frame.height / 2};
  _FRECT Q{view.cx - view.width / 2, view.cy - view.height / 2, view.cx + view.width / 2, view.cy + view.height / 2};
  _FRECT device = paint.GetDeviceRect();
  if (out.mode == -1) {
    R = frame.GetBounds();
    Q = view.GetBounds();
  } else if (out.mode == 1) {
    if (needsGdiPlus && !paint.GetGdiContext()) return out;
    // The table is laid out upright about the origin and the device turns it with the map.
    const double w = device.maxx - device.minx, h = device.maxy - device.miny;
    out.savedState = paint.GetDC()->SaveDC();
    const double c = std::cos(-a), s = std::sin(-a);
    paint.GetDC()->SetWorldTransform(
        gfx::Xform{c, s, -s, c, (device.minx + device.maxx) / 2, (device.miny + device.maxy) / 2});
    device = {-w, -h, w, h};
    Q = {view.cx - view.width, view.cy - view.height, view.cx + view.width, view.cy + view.height};
  }
  out.device = device;
  const double fx0 = (R.minx - Q.minx) / (Q.maxx - Q.minx), fx1 = (R.maxx - Q.minx) / (Q.maxx - Q.minx);
  const double fy0 = (R.miny - Q.miny) / (Q.maxy - Q.miny), fy1 = (R.maxy - Q.miny) / (Q.maxy - Q.miny);
  if (fx1 < 0 || fx0 > 1 || fy1 < 0 || fy0 > 1) return out;
  if (out.mode == -1) {
    _FPOINT corners[4], d[4], centre;
    frame.GetCorners(corners);
    for (int i = 0; i < 4; ++i) paint.WorldToDevice(corners[i], d[i]);
    paint.WorldToDevice(_FPOINT{frame.cx, frame.cy, 0}, centre);
    const double w = std::hypot(d[3].x - d[0].x, d[3].y - d[0].y), h = std::hypot(d[1].x - d[0].x, d[1].y - d[0].y);
    out.rect = {int32_t(centre.x - w / 2), int32_t(centre.y - h / 2), int32_t(centre.x + w / 2),
                int32_t(centre.y + h / 2)};
  } else {
    const double L = device.minx, T = device.miny, W = device.maxx - device.minx, H = device.maxy - device.miny;
    out.rect = {int32_t(std::lround(L + W * fx0)), int32_t(std::lround(T + H * (1 - fy1))),
                int32_t(std::lround(L + W * fx1)), int32_t(std::lround(T + H * (1 - fy0)))};
  }
  out.visible = true;
  return out;
}

void EndTableFrame(VltPaint& paint, const TableFrame& frame) {
  if (frame.mode == 1 && frame.savedState) paint.GetDC()->RestoreDC(frame.savedState);
}

void DrawDbTablePicture(VltPaint& paint, VltPicture& picture) {
  gfx::DC* dcp = paint.GetDC();
  if (paint.CheckCancel() || !dcp) return;
  VltDb* db = picture.GetKind() == kPictureDb2 ? picture.FindLinkedDb() : picture.GetDb();
  if (!db || db->GetCount(0) < 1) return;
  _ROTRECT converted;
  _FPOINT corners[4];
  if (!paint.PrepareCoordConversion(&picture, converted, corners)) return;
  gfx::DC& dc = *dcp;
  const TableFrame frame = PlaceTableFrame(paint, picture, false);
  if (!frame.visible) {
    EndTableFrame(paint, frame);
    return;
  }
  const RECT T = frame.rect;
  const int dpi = paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96;

  if (picture.Fill) {
    const gfx::Pen pen = dc.SelectObject(gfx::Stock::NullPen());
    dc.SelectObject(gfx::Brush::Solid(picture.FillColor & 0xFFFFFF));
    dc.Rectangle(T.left, T.top, T.right + 1, T.bottom + 1);
    dc.SelectObject(gfx::Stock::NullBrush());
    dc.SelectObject(pen);
  }

  LOGFONTW font = picture.Font;
  font.lfHeight = -int32_t(std::abs(picture.Font.lfHeight) * dpi / 96.0 + 0.5);
  font.lfWidth = 0;
  double k = 1;
  if (!picture.SizeFix && paint.GetScale() > 0) {
    k = picture.GetScaleDenominator() / paint.GetScale();
    font.lfHeight = int32_t(std::lround(font.lfHeight * k));
  }

  const int32_t records = picture.SelectedRec ? db->CountSelected() : db->GetRecordCount();
  const int32_t N = records + (picture.FieldName ? 1 : 0);
  double S = 0;
  const int32_t fields = db->GetFieldCount();
  for (int32_t f = 0; f < fields; ++f)
    if (const VltDbField* field = db->GetField(f); field && !field->Hide[0]) S += field->FieldSize;
  if (S >= 1 && N >= 1) {
    std::vector<double> widths(size_t(fields), 0);
    for (int32_t f = 0; f < fields; ++f)
      if (const VltDbField* field = db->GetField(f); field && !field->Hide[0])
        widths[size_t(f)] = (T.right - T.left) * double(field->FieldSize) / S;
    const double rowH = double(T.bottom - T.top) / N;

    if (std::abs(font.lfHeight) > 3) {
      const gfx::Font previous = dc.SelectObject(gfx::Font(font));
      const gfx::BkMode bk = dc.SetBkMode(gfx::TRANSPARENT);
      const COLORREF colour = dc.SetTextColor(picture.TextColor);
      const uint32_t align = dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
      for (int32_t i = 1; i <= N; ++i) {
        if (paint.CheckCancel()) break;
        const double top = T.top + rowH * (i - 1), bottom = T.top + rowH * i;
        const bool header = picture.FieldName && i == 1;
        int32_t record = i - (picture.FieldName ? 1 : 0);
        if (!header && picture.SelectedRec && !db->SelRowToRecord(record - 1, record)) continue;
        double x = T.left;
        for (int32_t f = 0; f < fields; ++f) {
          const double w = widths[size_t(f)];
          if (w <= 0) continue;
          const VltDbField* field = db->GetField(f);
          KwString text;
          if (header)
            text = field->Name;
          else
            db->GetValueTextEx(f, record, text, kCellTextLength, true);
          RECT cell{int32_t(std::lround(x + k)), int32_t(std::lround(top + k)), int32_t(std::lround(x + w - k)) - 1,
                    int32_t(std::lround(bottom - k)) - 1};
          if (!text.empty() && cell.right > cell.left)
            dc.DrawText(FitWithEllipsis(dc, text, cell.right - cell.left), cell,
                        gfx::DT_SINGLELINE | gfx::DT_VCENTER | uint32_t(field->Align));
          x += w;
        }
      }
      dc.SetTextAlign(align);
      dc.SetTextColor(colour);
      dc.SetBkMode(bk);
      dc.SelectObject(previous);
    }

    if (picture.Line) {
      const gfx::Pen previous = dc.SelectObject(gfx::Pen::Create(
          gfx::PS_SOLID, std::max(1, int(std::lround(picture.LineWidth * dpi / 25.4))), picture.LineColor));
      for (int32_t h = 1; h < N; ++h) {
        const int y = int(T.top + (T.bottom - T.top) * double(h) / N + 0.5);
        dc.MoveTo(T.left, y);
        dc.LineTo(T.right, y);
      }
      double x = T.left;
      bool first = true;
      for (int32_t f = 0; f < fields; ++f) {
        if (widths[size_t(f)] <= 0) continue;
        if (!first) {
          dc.MoveTo(int(x + 0.5), T.top);
          dc.LineTo(int(x + 0.5), T.bottom);
        }
        first = false;
        x += widths[size_t(f)];
      }
      dc.SelectObject(previous);
    }
  }
  if (picture.Frame) {
    const gfx::Pen previous = dc.SelectObject(gfx::Pen::Create(
        gfx::PS_SOLID, std::max(1, int(std::lround(picture.FrameWidth * dpi / 25.4))), picture.FrameColor));
    const gfx::Brush brush = dc.SelectObject(gfx::Stock::NullBrush());
    dc.Rectangle(T.left, T.top, T.right, T.bottom);
    dc.SelectObject(brush);
    dc.SelectObject(previous);
  }
  EndTableFrame(paint, frame);
}

}  // namespace picture_paint
