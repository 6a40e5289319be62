#include "app/attrdb/DbCellPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/attrdb/DbGridModel.h"
#include "app/layers/symbology/SymbolNames.h"
#include "graphics/KwDib.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "graphics/style/VSymbol.h"
#include "graphics/style/VltCmyk.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/render/RenderParams.h"
#include "render/engine/PntPatDraw.h"

namespace {

constexpr size_t kDrawBuffer = 4000;
constexpr uint32_t kCircleMarker = 1540;

void FillRect(gfx::DC& dc, const RECT& rc, COLORREF colour) {
  const gfx::Pen oldPen = dc.SelectObject(gfx::Stock::NullPen());
  const gfx::Brush oldBrush =
      dc.SelectObject(colour == 0xFFFFFF ? gfx::Stock::WhiteBrush() : gfx::Brush::Solid(colour & 0xFFFFFF));
  // A null pen's rectangle leaves the right and bottom edges: one more covers the cell.
  dc.Rectangle(rc.left, rc.top, rc.right + 1, rc.bottom + 1);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

uint32_t HorizontalAlign(int32_t align) {
  switch (align & 0xF) {
    case 1: return gfx::DT_CENTER;
    case 2: return gfx::DT_RIGHT;
    default: return gfx::DT_LEFT;
  }
}

void TextLine(gfx::DC& dc, RECT rc, KwString text, COLORREF colour, uint32_t align) {
  for (char16_t& c : text)
    if (c == u'\r' || c == u'\n') c = u' ';
  dc.SetBkMode(gfx::TRANSPARENT);
  dc.SetTextColor(colour);
  dc.DrawText(text, rc, align | gfx::DT_SINGLELINE | gfx::DT_VCENTER);
}

int32_t I32(const void* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

int32_t KwAlignPositionCode(int32_t value) {
  switch (value) {
    case 0: return 10;
    case 1: return 9;
    case 2: return 8;
    case 4: return 6;
    case 6: return 4;
    case 8: return 2;
    case 9: return 1;
    case 10: return 0;
    default: return value;
  }
}

void DbCellPainter::FillBackground(gfx::DC& dc, const RECT& rc, int32_t field, int32_t record, int flags,
                                   bool printing) const {
  FillRect(dc, rc, m_model.CellBackground(field, record, flags, printing));
}

bool DbCellPainter::DrawDataCell(gfx::DC& dc, const RECT& rc, int32_t column, int32_t row, int flags,
                                 bool printing) const {
  VltDb* db = m_model.GetDb();
  int32_t record = 0;
  if (!db || !m_model.RowToRecord(row, record)) return false;
  const int32_t field = m_model.ColToField(column);
  const VltDbField* own = db->GetField(field);
  _DBFIELD_DATA ref;
  if (!own || !db->GetValueRef(field, record, ref, 10) || !ref.SrcField) return true;
  const VltDbField& resolved = *ref.SrcField;
  const int h = rc.bottom - rc.top;
  const bool hasValue = !ref.IsNull && ref.ValuePtr;
  switch (resolved.Type) {
    case kVltTypeColor: {
      const uint32_t stored = hasValue ? static_cast<uint32_t>(I32(ref.ValuePtr)) : 0;
      const COLORREF fill = own->CmykMode ? VltCmykToRgb(stored) : stored & 0xFFFFFF;
      FillRect(dc, rc, fill);
      TextLine(dc, rc, m_model.LinkedText(field, record, kDrawBuffer), ~stored & 0xFFFFFF,
               HorizontalAlign(own->Align));
      return true;
    }
    case kVltTypeTextAlign: {
      FillBackground(dc, rc, field, record, flags, printing);
      const RECT box{rc.left + 6, rc.top + 4, rc.left + 3 * h - 18, rc.bottom - 4};
      const gfx::Pen oldPen = dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, RGB(0, 0, 128)));
      const gfx::Brush oldBrush = dc.SelectObject(gfx::Stock::NullBrush());
      dc.Rectangle(box.left, box.top, box.right, box.bottom);
      const int32_t v = hasValue ? I32(ref.ValuePtr) : 0;
      const int32_t code = KwAlignPositionCode(v);
      const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
      const int xs[3] = {box.left, cx, box.right - 1}, ys[3] = {box.top, cy, box.bottom - 1};
      bool dot = true;
      POINT at{};
      COLORREF colour = RGB(255, 0, 0);
      if (code == 16) {
        at = POINT{cx, box.top + 2};
        colour = RGB(0, 192, 0);
      } else if (code >= 0 && code <= 10 && (code & 3) != 3) {
        at = POINT{xs[code & 3], ys[code >> 2]};
      } else {
        dot = false;
      }
      if (dot) {
        dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, 1, colour));
        dc.SelectObject(gfx::Brush::Solid(colour));
        dc.Ellipse(at.x - 3, at.y - 3, at.x + 4, at.y + 4);
      }
      dc.SelectObject(oldBrush);
      dc.SelectObject(oldPen);
      TextLine(dc, RECT{box.right + 4, rc.top, rc.right, rc.bottom}, KwString(VltAlignName(v)), 0, gfx::DT_LEFT);
      return true;
    }
    case kVltTypeCircle:
      if (hasValue && static_cast<uint32_t>(I32(ref.ValuePtr)) == kCircleMarker) {
        FillBackground(dc, rc, field, record, flags, printing);
        const auto* c = static_cast<const uint8_t*>(ref.ValuePtr);
        const RECT in{rc.left + 3, rc.top + 2, rc.right - 3, rc.bottom - 2};
        const int d = std::max(0, std::min(in.right - in.left, in.bottom - in.top));
        const int cy = (in.top + in.bottom) / 2, cx = in.left + d / 2;
        // The value's line and fill colours, the line width in millimetres at 96 dpi.
        const COLORREF line = VltCellU32(c, 4 + 532 + 8) & 0xFFFFFF, fill = VltCellU32(c, 796 + 532) & 0xFFFFFF;
        const float mm = VltCellF32(c, 4 + 532 + 12);
        const int width = mm > 0 ? std::max(1, int(std::lround(mm * 96 / 25.4))) : 1;
        const gfx::Pen oldPen = dc.SelectObject(gfx::Pen::Create(gfx::PS_SOLID, width, line));
        const gfx::Brush oldBrush = dc.SelectObject(gfx::Brush::Solid(fill));
        dc.Ellipse(cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d);
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.1f(m)", VltCellF64(c, 1512));
        KwString text;
        for (const char* p = buffer; *p; ++p) text += char16_t(*p);
        TextLine(dc, RECT{in.left + 3 * (d / 2), rc.top, rc.right, rc.bottom}, text, 0, gfx::DT_LEFT);
        return true;
      }
      break;
    case kVltTypeArcArrow:
    case kVltTypeTextBox:
    case kVltTypeChart:
    case kVltTypeTextAttribB:
      break;
    default:
      if (resolved.Name == u"@アイコン") {
        const int32_t code = db->GetInt(field, record);
        if (RenderParams* params = FindStandardIconSet()) {
          if (PntPat* pat = params->GetPntPat(code, 1, nullptr)) {
            FillRect(dc, rc, 0xFFFFFF);
            DrawPntPatSample(dc, rc, *pat);
            return true;
          }
        }
      }
      if (own->GetNoteDef() && own->GetNoteDef()->IsBound()) {
        FillBackground(dc, rc, field, record, flags, printing);
        KwString note;
        db->GetValueTextEx(own->GetNoteDef()->SlotIndex[VltNoteDef::kSlotText], record, note, int32_t(kDrawBuffer), true);
        CutUtf16(note, kDrawBuffer);
        RECT inner{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
        TextLine(dc, inner, note, RGB(0, 100, 0), gfx::DT_LEFT);
        return true;
      }
      break;
  }
  // The plain text path.
  const KwString text = m_model.LinkedText(field, record, kDrawBuffer);
  if (!text.empty()) {
    FillBackground(dc, rc, field, record, flags, printing);
    RECT inner{rc.left + 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
    dc.SetBkMode(gfx::TRANSPARENT);
    dc.SetTextColor(0);
    if (own->Align & 0x10)
      dc.DrawText(text, inner, HorizontalAlign(own->Align) | gfx::DT_WORDBREAK);
    else
      TextLine(dc, inner, text, 0, HorizontalAlign(own->Align));
    return true;
  }
  if (own->MarkWhite && db->GetMarkEmpty()) {
    FillRect(dc, rc, RGB(0, 0, 255));
    if (rc.right - rc.left > 4 && rc.bottom - rc.top > 4)
      FillRect(dc, RECT{rc.left + 2, rc.top + 2, rc.right - 3, rc.bottom - 3}, 0xFFFFFF);
    return true;
  }
  FillBackground(dc, rc, field, record, flags, printing);
  return true;
}

void DbCellPainter::DrawPntPatSample(gfx::DC& dc, const RECT& rc, const PntPat& pat) {
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(rc.left, rc.top, rc.right - 1, rc.bottom - 1);
  const POINT centre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  const double cw = rc.right - rc.left, ch = rc.bottom - rc.top;
  const int dpi = dc.Dpi() > 0 ? dc.Dpi() : 96;
  double scale = 0;
  const int kind = PntPat::GetImageKind(&pat) & 3;
  if (kind == kImageVSymbol) {
    VSymbolHeader head;
    if (head.Read(BlobBytes(pat.Image))) {
      const double w = std::abs(head.Rect[2] - head.Rect[0]) * dpi / 25.4;
      const double hh = std::abs(head.Rect[3] - head.Rect[1]) * dpi / 25.4;
      const double factor = pat.Factor > 0 ? pat.Factor : 1.0;
      if (w > 0 && hh > 0) scale = std::min(ch / hh, cw / w) * 0.8 / factor;
    }
  } else if (kind == kImageDib) {
    if (const auto view = ViewDib(pat.Image.get()); view && view->Width() > 0 && view->Height() > 0)
      scale = std::min(1.0, std::min(ch / view->Height(), cw / view->Width()) * 0.9);
  }
  if (scale > 0) {
    std::unique_ptr<KwGdiContext> context;
    if (KwGdiLib* lib = KwGdiLib::GetInstance(); lib && lib->IsEnabled()) context = KwGdiLib::CreateContext(dc);
    DrawPntPat(context.get(), dc, pat, centre, scale, dpi, 0, 1.0, kNoOverrideColor, 0);
  }
  dc.RestoreDC(saved);
}
