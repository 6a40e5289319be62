#include "render/paint/text/CurvedTextPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/KwCharClass.h"
#include "geometry/core/VectorAngle.h"
#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "render/label/VltTextPainter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kEdgeOn = 0x80000000u, kEdgeDerived = 0x10000000u, kShadowBits = 0x07000000u;
constexpr int kLargeFactor = 4;
// The measuring glyph of the cell bitmap: a full-width ideograph.
constexpr char16_t kCellGlyph[] = u"\u6A2A";
constexpr int kMaxCellSide = 4096;

}  // namespace

CurvedTextPainter::CurvedTextPainter() = default;
CurvedTextPainter::~CurvedTextPainter() = default;

double CurvedTextPainter::Distance(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

int32_t CurvedTextPainter::CountCells(KwStringView text) {
  int32_t n = 0;
  for (char16_t c : text) n += KwIsFullWidth(c) ? 2 : 1;
  return n;
}

void CurvedTextPainter::Begin(gfx::DC& dc, KwGdiContext* gdip, const LOGFONTW& font, uint32_t edgeWord,
                              double extraAngleDeg, int32_t align) {
  m_dc = &dc;
  m_gdip = gdip;
  m_align = align == kAlignCentre || align == kAlignLeft ? align : kAlignBottomCentre;
  dc.SetTextAlign(m_align == kAlignCentre ? gfx::TA_CENTER
                  : m_align == kAlignLeft ? gfx::TA_LEFT
                                          : (gfx::TA_BOTTOM | gfx::TA_CENTER));
  m_font = font;
  m_extraAngle = extraAngleDeg;
  m_edgeOn = (edgeWord & kEdgeOn) != 0;
  m_shadowLevel = int32_t((edgeWord & kShadowBits) >> 24);
  m_shadowOn = m_shadowLevel != 0;
  const double height = std::abs(double(font.lfHeight));
  if (m_edgeOn || m_shadowOn)
    m_edgeColor = (edgeWord & kEdgeDerived) ? ContrastColor(dc.GetTextColor()) : COLORREF(edgeWord & 0xFFFFFF);
  m_edgeWidth = m_edgeOn ? int32_t(height / 50 + 1) : 0;
  m_shadowDepth = m_shadowOn ? int32_t(height * m_shadowLevel * 0.02 + 1.5) : 0;

  // The enlarged glyph cell, sized on the widest kind of character.
  m_large = font;
  m_large.lfHeight = int32_t(std::clamp<int64_t>(int64_t(font.lfHeight) * kLargeFactor, INT32_MIN, INT32_MAX));
  m_large.lfWidth = int32_t(std::clamp<int64_t>(int64_t(font.lfWidth) * kLargeFactor, INT32_MIN, INT32_MAX));
  const gfx::Font previous = dc.SelectObject(gfx::Font(m_large));
  const SIZE big = dc.GetTextExtent(KwStringView(kCellGlyph, 1));
  dc.SelectObject(previous);
  m_cellW = std::clamp(int32_t(big.cx) * 3 / 2, 0, kMaxCellSide);
  m_cellH = std::clamp(int32_t(big.cy) * 3 / 2, 0, kMaxCellSide);
}

std::vector<CurvedCharPlace> CurvedTextPainter::PlaceChars(KwStringView text, const POINT* p, int32_t count) {
  std::vector<CurvedCharPlace> out;
  if (text.empty() || !p || count < 2) return out;
  double total = 0;
  for (int32_t k = 0; k + 1 < count; ++k) total += Distance(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
  if (!(total > 0)) return out;
  const double unit = total / CountCells(text);
  auto width = [&](char16_t c) { return (KwIsFullWidth(c) ? 2 : 1) * unit; };
  size_t next = 0;
  double acc = 0;
  for (int32_t k = 0; k + 1 < count && next < text.size(); ++k) {
    const double dx = p[k].x - p[k + 1].x, dy = p[k].y - p[k + 1].y;
    const double b = Distance(dx, dy);
    acc += b;
    if (b <= 0) continue;
    const int32_t turn = int32_t(std::lround(DirectionAngle(dx, dy) * 180 / kPi * 10));
    while (next < text.size()) {
      const double d = width(text[next]) / 2 + (next ? width(text[next - 1]) / 2 : 0);
      // A small tolerance keeps the last character when the sums round just short.
      if (acc < d - 1e-9) break;
      const double o = (acc - d) / b;
      out.push_back(
          {int32_t(o * p[k].x + (1 - o) * p[k + 1].x), int32_t(o * p[k].y + (1 - o) * p[k + 1].y), turn, text[next]});
      acc -= d;
      ++next;
    }
  }
  return out;
}

void CurvedTextPainter::DrawAlong(const POINT* points, int32_t count) {
  if (!m_dc) return;
  const int32_t extra = int32_t(std::lround(m_extraAngle * 10));
  for (const CurvedCharPlace& c : PlaceChars(m_text, points, count)) {
    m_turned = m_font;
    m_turned.lfEscapement = m_turned.lfOrientation = m_font.lfEscapement + extra - c.turn + 1800;
    const gfx::Font previous = m_dc->SelectObject(gfx::Font(m_turned));
    DrawChar(c.x, c.y, c.ch);
    m_dc->SelectObject(previous);
  }
}

void CurvedTextPainter::DrawChar(int32_t x, int32_t y, char16_t ch) {
  if (!m_dc) return;
  const KwGdiLib* lib = KwGdiLib::GetInstance();
  if (m_gdip && lib && lib->UseAntiAliasFont() && m_cellW > 0 && m_cellH > 0)
    DrawCharSmooth(x, y, ch);
  else
    DrawCharGdi(x, y, ch);
}

// The glyph drawn four times larger into a transparent cell and scaled down onto the
// target, turned about its origin: smooth turned glyphs whatever the text colour.
void CurvedTextPainter::DrawCharSmooth(int32_t x, int32_t y, char16_t ch) {
  auto cell = std::make_shared<gfx::Bitmap>(m_cellW, m_cellH, gfx::BitmapFormat::Argb32);
  if (cell->IsNull()) return DrawCharGdi(x, y, ch);
  {
    auto composer = KwGdiLib::CreateContextOnBitmap(cell);
    if (!composer) return DrawCharGdi(x, y, ch);
    const gfx::GpBrush brush = gfx::GpBrush::Solid(KwColorRefAToArgb(m_dc->GetTextColor() & 0xFFFFFF));
    composer->DrawText(m_large, &brush, 0, 0, KwStringView(&ch, 1));
  }
  const SIZE size = m_dc->GetTextExtent(KwStringView(&ch, 1));
  const double w = size.cx, h = size.cy;
  const double across = m_align == kAlignLeft ? h / 2 : m_align == kAlignCentre ? -h * 0.05 : h * 1.05;
  const double along = w / 2;
  const int32_t e = m_turned.lfEscapement;
  const double s = e ? -std::sin(kPi * e / 1800) : 0, c = e ? std::cos(kPi * e / 1800) : 1;
  const int32_t ox = int32_t(x - (c * along - s * across)), oy = int32_t(y - (s * along + c * across));
  if (e) m_gdip->RotateAt(float(-e / 10.0), float(ox), float(oy));
  const int saved = m_gdip->GetInterpolationMode();
  m_gdip->SetInterpolationMode(gfx::InterpolationModeHighQualityBicubic);
  m_gdip->DrawImageRect(cell.get(), ox, oy, m_cellW / kLargeFactor, m_cellH / kLargeFactor, 0, 0, m_cellW, m_cellH, 255,
                        0);
  m_gdip->SetInterpolationMode(saved);
  if (e) m_gdip->ResetTransform();
}

void CurvedTextPainter::DrawCharGdi(int32_t x, int32_t y, char16_t ch) {
  gfx::DC& dc = *m_dc;
  const KwStringView text(&ch, 1);
  if (m_align == kAlignLeft) {
    const SIZE size = dc.GetTextExtent(text);
    const int32_t e = m_turned.lfEscapement;
    const double s = e ? -std::sin(kPi * e / 1800) : 0, c = e ? std::cos(kPi * e / 1800) : 1;
    x = int32_t(x - (c * size.cx / 2 - s * size.cy / 2));
    y = int32_t(y - (s * size.cx / 2 + c * size.cy / 2));
  }
  if (m_shadowOn || m_edgeOn) {
    const COLORREF saved = dc.GetTextColor();
    if (m_shadowOn)
      for (int32_t n = m_shadowDepth; n >= 1; --n) {
        const uint32_t g = uint32_t(n * 128 / m_shadowDepth + 64) & 255;
        dc.SetTextColor(RGB(g, g, g));
        dc.TextOut(x + n, y + n, text);
      }
    if (m_edgeOn) {
      dc.SetTextColor(m_edgeColor);
      for (int32_t i = -m_edgeWidth; i <= m_edgeWidth; ++i)
        for (int32_t j = -m_edgeWidth; j <= m_edgeWidth; ++j) dc.TextOut(x - i, y - j, text);
    }
    dc.SetTextColor(saved);
  }
  dc.TextOut(x, y, text);
}
