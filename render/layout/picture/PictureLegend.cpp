// Legends: the palette window of a set of rendering parameters drawn as a table into a
// picture's frame, one entry a row of cells (sample, caption, code range) arranged in
// bands. A slave legend draws the parameters a layer is drawn with and adds the number of
// items each style drew and, for polygon brushes, their area, with an optional total row.
#include "render/layout/picture/PictureLegend.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "foundation/KwSystemInfo.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "model/project/VltMgr.h"
#include "graphics/style/VSymbol.h"
#include "model/render/RenderParams.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/RecordingDC.h"
#include "render/engine/FillRectWithPolBrush.h"
#include "render/engine/PntPatDraw.h"
#include "render/layout/picture/PicturePainting.h"
#include "render/layout/picture/VltPicture.h"
#include "render/paint/VltPaint.h"

namespace picture_paint {

KwString PaletteRangeText(int32_t from, int32_t to, bool japanese) {
  if (from == INT32_MIN && to == INT32_MAX) return japanese ? KwString(u"デフォルト") : KwString(u"Default");
  if (from == to) return KwFormat(u" %7d", from);
  return KwFormat(u" %7d - %7d", from, to);
}

void DrawFittedText(gfx::DC& dc, KwStringView text, int left, int top, int right, int bottom, bool stretch,
                    const LOGFONTW& font, bool centre) {
  if (text.empty()) return;
  // A page being recorded for later has no real text measure to fit by.
  if (const auto* recording = dynamic_cast<const gfx::RecordingDC*>(&dc); recording && !recording->Target()) {
    dc.TextOut(left + 2, top + 2, text);
    return;
  }
  const uint32_t align = dc.SetTextAlign(gfx::TA_LEFT | gfx::TA_TOP);
  const gfx::BkMode bk = dc.SetBkMode(gfx::TRANSPARENT);
  auto write = [&](SIZE size) {
    const int x = centre ? (left + right - size.cx) / 2 : left;
    dc.TextOut(x, (top + bottom - size.cy) / 2, text);
  };
  SIZE size = dc.GetTextExtent(text);
  if (!stretch || (size.cx < right - left && size.cy < bottom - top - 2)) {
    write(size);
  } else if (size.cx > 0 && size.cy > 0) {
    // Shrunk to the cell's width, then to its height when still too high.
    LOGFONTW small = font;
    small.lfHeight = -int32_t(std::fabs(double(font.lfHeight) * (right - left) / size.cx * 0.85));
    small.lfWidth = 0;
    if (std::abs(small.lfHeight) >= 2) {
      const gfx::Font previous = dc.SelectObject(gfx::Font(small));
      size = dc.GetTextExtent(text);
      if (size.cy >= bottom - top - 2 && size.cy > 0) {
        small.lfHeight = -int32_t(std::fabs(double(small.lfHeight) * (bottom - top - 2) / size.cy));
        dc.SelectObject(gfx::Font(small));
        size = dc.GetTextExtent(text);
      }
      if (std::abs(small.lfHeight) >= 2) write(size);
      dc.SelectObject(previous);
    }
  }
  dc.SetBkMode(bk);
  dc.SetTextAlign(align);
}

namespace {

int Pixels(double mm, int dpi) { return int(std::lround(mm * dpi / 25.4)); }

gfx::Pen BlackPen(double widthMm, int dpi) {
  return gfx::Pen::CreateExt(gfx::PS_GEOMETRIC | gfx::PS_SOLID, std::max(1, Pixels(widthMm, dpi)),
                             gfx::LogBrush{});
}

// A vector symbol made upright and sized to fill 90 % of its cell (a text box 63 %), the
// whole figure inside; false when the figure has no size.
bool UprightVectorSample(const PntPat& pat, const RECT& cell, int dpi, bool textBox, PntPat& out) {
  VSymbolHeader head;
  if (!head.Read(BlobBytes(pat.Image))) return false;
  const double px = dpi / 25.4;
  const double fw = std::fabs(head.Rect[2] - head.Rect[0]) * pat.Factor * px;
  const double fh = std::fabs(head.Rect[3] - head.Rect[1]) * (pat.FactorY > 0 ? pat.FactorY : pat.Factor) * px;
  if (!(fw > 0) || !(fh > 0)) return false;
  double scale = std::min((cell.bottom - cell.top) / fh, (cell.right - cell.left) / fw) * 0.9;
  if (textBox) scale *= 0.7;
  if (!(scale > 0)) return false;
  PntPat::CopyFrom(&out, &pat);
  out.Factor = float(pat.Factor * scale);
  if (pat.FactorY > 0) out.FactorY = float(pat.FactorY * scale);
  if (head.Rotation != 0) {
    // The figure's own turn is left out; the copy gets its own image.
    auto bytes = std::make_shared<std::vector<uint8_t>>(*pat.Image);
    head.Rotation = 0;
    KwBinaryWriter w;
    head.Write(w);
    const std::vector<uint8_t> header = w.TakeBuffer();
    std::copy(header.begin(), header.end(), bytes->begin());
    out.Image = bytes;
  }
  return true;
}

// One style's sample in its cell.
void DrawSample(VltPaint& paint, gfx::DC& dc, const PaletteStyleRef& style, const RECT& cell, int mt, int ms,
                const PaletteWindowBlock& block, int dpi, int level) {
  const int ym = (cell.top + cell.bottom) / 2;
  KwGdiContext* gdip = paint.GetGdiContext();
  if (const ArcPen* pen = style.Pen()) {
    int m = mt;
    const uint32_t cap = pen->Style & 0xF00;
    if (cap != 0) m += Pixels(pen->Width, dpi) / 2 + 1;
    const gfx::Pen previous = dc.SelectObject(pen->CreateGdiPen(dpi));
    dc.MoveTo(cell.left + m, ym);
    dc.LineTo(cell.right - m, ym);
    dc.SelectObject(previous);
    return;
  }
  if (const PolBrush* brush = style.Brush()) {
    PolBrush copy = *brush;
    // On a print page a see-through brush shows on white.
    if (level == 3 && copy.Mode == PolBrush::kModeTransparent) {
      copy.Mode = 0;
      copy.ColorTP = 0xFFFFFF;
    }
    const RECT inner{cell.left + ms, cell.top + ms, cell.right - ms, cell.bottom - ms};
    FillRectWithPolBrush(brush->GdiplusFlag & 1 ? nullptr : gdip, dc, copy, inner);
    if (block.FramePolFrame) {
      const gfx::Pen previousPen = dc.SelectObject(BlackPen(block.FrameWidth, dpi));
      const gfx::Brush previousBrush = dc.SelectObject(gfx::Stock::NullBrush());
      dc.Rectangle(inner.left, inner.top, inner.right, inner.bottom);
      dc.SelectObject(previousBrush);
      dc.SelectObject(previousPen);
    }
    return;
  }
  if (const PntPat* pat = style.Point()) {
    const POINT centre{(cell.left + cell.right) / 2, ym};
    const int kind = PntPat::GetImageKind(pat);
    if (kind & 0x10) {
      DrawPntPatGdi(dc, *pat, centre, 1.0, dpi, 0, 1.0);
    } else if ((kind & 0xF) == 1) {
      PntPat copy = *pat;
      if (paint.IsPrinting() && level == 3) copy.tpMode = 0;
      DrawPntPat(pat->GdiplusFlag & 1 ? nullptr : gdip, dc, copy, centre, dpi / 96.0, dpi, 0, 1.0, kNoOverrideColor,
                 0);
    } else if ((kind & 0xF) == 2) {
      PntPat copy;
      if (UprightVectorSample(*pat, cell, dpi, style.kind == PaletteId::kTextBox, copy))
        DrawPntPat(pat->GdiplusFlag & 1 ? nullptr : gdip, dc, copy, centre, 1.0, dpi, 0, 1.0, kNoOverrideColor, 0);
    }
  }
}

// The statistics of a slave legend's entry: its count and, for brushes, its area.
void EntryStatistics(RenderParams& params, int entry, int32_t& count, double& area) {
  count = 0, area = 0;
  const uint32_t id = params.PaletteIds[size_t(entry)];
  const size_t i = PaletteId::Index(id);
  if ((id & PaletteId::kPen) && i < params.ArcPens.size()) count = params.ArcPens[i].UsageCount;
  if ((id & PaletteId::kBrush) && i < params.PolBrushes.size()) {
    count = params.PolBrushes[i].UsageCount;
    area = params.PolBrushes[i].UsageValue;
  }
  if ((id & PaletteId::kPntPat) && i < params.PntPats.size()) count = params.PntPats[i].UsageCount;
}

void DrawLegend(VltPaint& paint, VltPicture& picture, RenderParams* params, bool slave) {
  gfx::DC* dcp = paint.GetDC();
  if (paint.CheckCancel() || !params || !dcp) return;
  gfx::DC& dc = *dcp;
  _ROTRECT rect;
  _FPOINT corners[4];
  if (!paint.PrepareCoordConversion(&picture, rect, corners)) return;
  _FPOINT d[4];
  for (int i = 0; i < 4; ++i) paint.WorldToDevice(corners[i], d[i]);
  const double W = std::hypot(d[3].x - d[0].x, d[3].y - d[0].y), H = std::hypot(d[1].x - d[0].x, d[1].y - d[0].y);
  const double x0 = d[0].x, top = d[0].y - H;
  const int level = picture.GetLevel();
  const int32_t options = slave ? picture.PaletteSlaveOptions : 0;

  const std::vector<int32_t> kept = params->ColumnWidths;
  std::vector<int> entries, rowHeights;
  int columns = 0, rows = 0;
  if (!params->LayoutPaletteWindow(entries, columns, rows, rowHeights, options & 3)) return;
  if (slave && entries.empty()) return;
  if (kept.size() < params->ColumnWidths.size()) {
    // The layout's widths stand.
  } else {
    params->ColumnWidths = kept;
  }
  const std::vector<int32_t> widths = params->ColumnWidths;
  const PaletteWindowBlock& block = params->Palette;

  double SW = 0, SH = 0;
  for (int c = 0; c < columns && c < int(widths.size()); ++c) SW += widths[size_t(c)];
  for (int h : rowHeights) SH += h;
  const bool total = slave && (options & 8) && !rowHeights.empty();
  if (total) SH += rowHeights.back();
  if (SW < 1 || SH < 1) return;
  const KwString title = params->GetName();
  const double titleUnits = block.FrameTitle && !title.empty() ? 2.0 * std::abs(block.Font.lfHeight) : 0;
  SH += titleUnits;
  const double ux = W / SW, uy = H / SH;

  const int dpi = paint.GetLogicalDpi() > 0 ? paint.GetLogicalDpi() : 96;
  LOGFONTW font = block.Font;
  font.lfHeight = -int32_t(std::abs(block.Font.lfHeight) * dpi / 96.0 + 0.5);
  font.lfWidth = 0;
  const gfx::Font previousFont = dc.SelectObject(gfx::Font(font));
  const gfx::TextMetrics metrics = dc.GetTextMetrics();
  const COLORREF previousColour = dc.SetTextColor(block.FontColor);

  // White under the table.
  {
    const gfx::Pen pen = dc.SelectObject(gfx::Stock::NullPen());
    const gfx::Brush brush = dc.SelectObject(gfx::Brush::Solid(0xFFFFFF));
    if (slave)
      dc.Rectangle(int(std::ceil(x0)), int(std::ceil(top)), int(std::floor(x0 + SW * ux)) + 1,
                   int(std::floor(top + SH * uy)) + 1);
    else
      dc.Rectangle(int(std::lround(x0)), int(std::lround(top)), int(std::lround(x0 + SW * ux)) + 1,
                   int(top + SH * uy) + 1);
    dc.SelectObject(brush);
    dc.SelectObject(pen);
  }
  const double tableTop = top + titleUnits * uy;
  if (titleUnits > 0)
    DrawFittedText(dc, title, int(std::lround(x0)) + 8, int(std::lround(top)), int(std::lround(x0 + SW * ux)) - 8,
                   int(std::lround(tableTop)), block.ModeStretchText != 0, font, true);

  const int mt = Pixels(block.FrameWidth, dpi) * 2 + metrics.aveCharWidth;
  const int ms = Pixels(block.FramePolFrameWidth, dpi) * 2 + metrics.aveCharWidth / 2;

  // Cells wholly outside the device area grown 1.5 times are skipped on an unturned view.
  const _FRECT& dev = paint.GetDeviceRect();
  const double gx = (dev.maxx - dev.minx) * 0.25, gy = (dev.maxy - dev.miny) * 0.25;
  const bool cull = paint.GetViewRect().angle + paint.GetRotation() == 0;
  auto outside = [&](double a, double b, bool alongX) {
    if (!cull) return false;
    return alongX ? (b < dev.minx - gx || a > dev.maxx + gx) : (b < dev.miny - gy || a > dev.maxy + gy);
  };
  std::vector<double> colEdge{x0}, rowEdge{tableTop};
  for (int c = 0; c < columns; ++c) colEdge.push_back(colEdge.back() + (c < int(widths.size()) ? widths[size_t(c)] : 0) * ux);
  for (int h : rowHeights) rowEdge.push_back(rowEdge.back() + h * uy);

  const bool japanese = KwIsJapanese() != 0;
  int64_t countSum = 0;
  double areaSum = 0;
  // The slave counts cover every entry of the legend, not only the cells drawn.
  if (slave)
    for (int entry : entries) {
      int32_t count = 0;
      double area = 0;
      EntryStatistics(*params, entry, count, area);
      countSum += count;
      if (params->PaletteIds[size_t(entry)] & PaletteId::kBrush) areaSum += std::max(0.0, area);
    }
  VltMgr* project = ProjectOf(paint);
  auto areaText = [&](double area) {
    KwString out;
    if (project) project->FormatArea(out, area, 3);
    else out = KwFormat(u"%.3f", area);
    return u" " + out;
  };

  for (int ci = 0; ci < columns; ++ci) {
    const int c = slave ? columns - 1 - ci : ci;
    const double cl = colEdge[size_t(c)], cr = colEdge[size_t(c) + 1];
    if (outside(cl, cr, true)) continue;
    for (int r = 0; r < rows; ++r) {
      if (paint.CheckCancel()) break;
      const double rt = rowEdge[size_t(r)], rb = rowEdge[size_t(r) + 1];
      if (outside(rt, rb, false)) continue;
      int entry = 0, role = 0;
      if (!params->GetPaletteCell(c, r, entries, columns, rows, entry, role)) continue;
      const PaletteStyleRef style = params->GetPaletteStyle(entry);
      if (!style.record) continue;
      const RECT cell{int(std::lround(cl)), int(std::lround(rt)), int(std::lround(cr)), int(std::lround(rb))};
      const StyleCaption* caption = nullptr;
      int32_t r0 = 0, r1 = 0;
      if (const ArcPen* p = style.Pen()) caption = &p->Caption, r0 = p->Range0, r1 = p->Range1;
      if (const PolBrush* b = style.Brush()) caption = &b->Caption, r0 = b->Range0, r1 = b->Range1;
      if (const PntPat* p = style.Point()) caption = &p->Caption, r0 = p->Range0, r1 = p->Range1;
      if (role == 0) {
        DrawSample(paint, dc, style, cell, mt, ms, block, dpi, level);
      } else {
        KwString text = role == 1 ? (caption ? CaptionText(*caption) : KwString()) : PaletteRangeText(r0, r1, japanese);
        if (slave && role == 1 && (options & 5)) {
          int32_t count = 0;
          double area = 0;
          EntryStatistics(*params, entry, count, area);
          if (options & 1) text += KwFormat(u" (%d)", count);
          if ((options & 4) && style.Brush() && area > 0) text += areaText(area);
        }
        DrawFittedText(dc, text, cell.left + mt, cell.top, cell.right - mt, cell.bottom, block.ModeStretchText != 0,
                       font, false);
      }
    }
  }
  double bottom = rowEdge.back();
  if (total) {
    const double tb = bottom + rowHeights.back() * uy;
    if (countSum > 0) {
      DrawFittedText(dc, u"計", int(std::lround(colEdge[0])), int(std::lround(bottom)), int(std::lround(colEdge[1])),
                     int(std::lround(tb)), block.ModeStretchText != 0, font, true);
      if (columns > 1) {
        KwString text;
        if (options & 1) text += KwFormat(u" (%d)", int32_t(countSum));
        if ((options & 4) && areaSum > 0) text += areaText(areaSum);
        DrawFittedText(dc, text, int(std::lround(colEdge[1])) + mt, int(std::lround(bottom)),
                       int(std::lround(colEdge[2])) - mt, int(std::lround(tb)), block.ModeStretchText != 0, font,
                       false);
      }
    }
    rowEdge.push_back(tb);
    bottom = tb;
  }

  if (block.FrameFrame) {
    const gfx::Pen previous = dc.SelectObject(BlackPen(block.FrameWidth, dpi));
    auto line = [&](double xa, double ya, double xb, double yb) {
      dc.MoveTo(int(std::lround(xa)), int(std::lround(ya)));
      dc.LineTo(int(std::lround(xb)), int(std::lround(yb)));
    };
    const double left = colEdge.front(), right = colEdge.back();
    line(left, top, right, top);
    for (size_t r = 0; r + 1 < rowEdge.size(); ++r) line(left, rowEdge[r], right, rowEdge[r]);
    line(left, bottom, right, bottom);
    for (size_t c = 0; c + 1 < colEdge.size(); ++c) line(colEdge[c], c == 0 ? top : tableTop, colEdge[c], bottom);
    line(right, top, right, bottom);
    dc.SelectObject(previous);
  }
  dc.SetTextColor(previousColour);
  dc.SelectObject(previousFont);
}

}  // namespace

void DrawPaletteLegend(VltPaint& paint, VltPicture& picture) {
  DrawLegend(paint, picture, picture.GetPalette(), false);
}

void DrawPaletteSlaveLegend(VltPaint& paint, VltPicture& picture) {
  DrawLegend(paint, picture, picture.GetSlaveRenderParams(), true);
}

}  // namespace picture_paint
