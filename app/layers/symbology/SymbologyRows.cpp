#include "app/layers/symbology/SymbologyRows.h"

#include <algorithm>
#include <cmath>

#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/VSymbol.h"
#include "render/engine/PntPatDraw.h"

namespace {

void FillBox(gfx::DC& dc, const RECT& box, COLORREF color) {
  const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::NullPen());
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(color));
  // A null pen's rectangle leaves the right and bottom edges: one more covers the box.
  dc.Rectangle(box.left, box.top, box.right + 1, box.bottom + 1);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void TextCentred(gfx::DC& dc, int x, const RECT& row, KwStringView text, COLORREF color, int dy) {
  const gfx::Font oldFont = dc.SelectObject(gfx::Stock::DefaultGuiFont());
  dc.SetBkMode(gfx::TRANSPARENT);
  dc.SetTextColor(color);
  const SIZE extent = dc.GetTextExtent(text);
  dc.TextOut(x, row.top + (row.bottom - row.top - extent.cy) / 2 + dy, text);
  dc.SelectObject(oldFont);
}

}  // namespace

void DrawClassSwatch(gfx::DC& dc, const RECT& row, COLORREF color, bool hidden) {
  const RECT box{row.left + 3, row.top + 3, row.left + 36, row.bottom - 3};
  if (!hidden) {
    FillBox(dc, RECT{box.left, box.top, box.right - 1, box.bottom - 1}, color & 0xFFFFFF);
    return;
  }
  const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::BlackPen());
  const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(RGB(211, 211, 211)));
  dc.Rectangle(box.left, box.top, box.right, box.bottom);
  dc.MoveTo(box.left, box.top);
  dc.LineTo(box.right, box.bottom);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void DrawColorClassRow(gfx::DC& dc, const RECT& row, COLORREF color, bool hidden, KwStringView text, bool selected,
                       bool disabled) {
  FillBox(dc, RECT{row.left, row.top, row.right - 1, row.bottom - 1}, 0xFFFFFF);
  if (selected) FillBox(dc, RECT{row.left + 1, row.top + 1, row.right - 2, row.bottom - 2}, RGB(255, 192, 128));
  DrawClassSwatch(dc, row, color, hidden);
  TextCentred(dc, row.left + 52, row, text, 0, 0);
  if (disabled) {
    const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::NullPen());
    const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Hatched(gfx::HS_DIAGCROSS, RGB(192, 192, 192)));
    dc.SetBkMode(gfx::TRANSPARENT);
    dc.Rectangle(row.left, row.top, row.right + 1, row.bottom + 1);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
  }
}

void DrawIconRow(gfx::DC& dc, const RECT& row, const PntPat* pat, KwStringView text, bool selected,
                 bool textAlways) {
  const int h = row.bottom - row.top;
  FillBox(dc, RECT{row.left, row.top, row.right - 1, row.bottom - 1}, selected ? RGB(0, 0, 128) : 0xFFFFFF);
  if (!pat) {
    if (textAlways) TextCentred(dc, row.left + (selected ? 81 : 80), row, text, selected ? 0xFFFFFF : 0, selected ? 1 : 0);
    return;
  }
  FillBox(dc, RECT{row.left + 5, row.top + 5, row.left + 64, row.bottom - 6}, 0xFFFFFF);
  const POINT at{row.left + 35, row.top + h / 2};
  const int dpi = dc.Dpi() > 0 ? dc.Dpi() : 96;
  std::unique_ptr<KwGdiContext> context;
  if (KwGdiLib* lib = KwGdiLib::GetInstance(); lib && lib->IsEnabled()) context = KwGdiLib::CreateContext(dc);
  const int kind = PntPat::GetImageKind(pat) & 3;
  if (kind == kImageDib) {
    if (const auto view = ViewDib(pat->Image.get())) {
      PntPat copy;
      PntPat::CopyFrom(&copy, pat);
      copy.Spot = {view->Width() / 2.0, view->Height() / 2.0};
      double sizeFactor = 1.0;
      if (view->Height() >= 0.9 * h) sizeFactor *= static_cast<double>(h) / view->Height() * 0.9;
      DrawPntPat(context.get(), dc, copy, at, 1.0, dpi, 0, sizeFactor, kNoOverrideColor, 0);
    }
  } else if (kind == kImageVSymbol) {
    VSymbolHeader head;
    if (head.Read(BlobBytes(pat->Image))) {
      const double w = std::abs(head.Rect[2] - head.Rect[0]) * dpi / 25.4;
      const double hh = std::abs(head.Rect[3] - head.Rect[1]) * dpi / 25.4;
      const double factor = pat->Factor > 0 ? pat->Factor : 1.0;
      if (w > 0 && hh > 0) {
        const double scale = 0.9 * std::min(60.0 / w, (h - 10) / hh) / factor;
        DrawPntPat(context.get(), dc, *pat, at, scale, dpi, 0, 1.0, kNoOverrideColor, 0);
      }
    }
  }
  TextCentred(dc, row.left + (selected ? 81 : 80), row, text, selected ? 0xFFFFFF : 0, selected ? 1 : 0);
}
