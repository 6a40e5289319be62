#pragma once
// Draws one label text spread evenly over a device polyline, each character turned to the
// local direction of the line. Full-width characters take two cells, others one; the
// characters are centred at equal steps and the last one ends at the end of the line.
// A painter lives for one label: Begin once, then DrawAlong.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/GfxTypes.h"

class KwGdiContext;
namespace gfx {
class Bitmap;
class DC;
}  // namespace gfx

// One placed character: its centre point (truncated) and the line's turn in tenths of a
// degree.
struct CurvedCharPlace {
  int32_t x = 0, y = 0;
  int32_t turn = 0;
  char16_t ch = 0;
};

class CurvedTextPainter {
 public:
  // Alignment codes: 1 bottom centre (the default), 2 centre, 3 left.
  static constexpr int32_t kAlignBottomCentre = 1, kAlignCentre = 2, kAlignLeft = 3;

  CurvedTextPainter();
  ~CurvedTextPainter();
  CurvedTextPainter(const CurvedTextPainter&) = delete;
  CurvedTextPainter& operator=(const CurvedTextPainter&) = delete;

  // The edge word: bit 31 edge on, bits 24-26 shadow level, bit 28 edge colour derived
  // from the text colour, bits 0-23 the edge colour.
  void Begin(gfx::DC& dc, KwGdiContext* gdip, const LOGFONTW& font, uint32_t edgeWord, double extraAngleDeg,
             int32_t align);
  void SetText(KwStringView text) { m_text = KwString(text); }
  void DrawAlong(const POINT* points, int32_t count);
  void DrawChar(int32_t x, int32_t y, char16_t ch);

  static double Distance(double dx, double dy);
  static int32_t CountCells(KwStringView text);
  // Where each character of the text goes on the polyline; empty for an empty text, fewer
  // than two points or a line of no length.
  static std::vector<CurvedCharPlace> PlaceChars(KwStringView text, const POINT* points, int32_t count);

  int32_t GetEdgeWidth() const { return m_edgeOn ? m_edgeWidth : 0; }
  int32_t GetShadowDepth() const { return m_shadowOn ? m_shadowDepth : 0; }
  COLORREF GetEdgeColor() const { return m_edgeColor; }

 private:
  void DrawCharSmooth(int32_t x, int32_t y, char16_t ch);
  void DrawCharGdi(int32_t x, int32_t y, char16_t ch);

  KwString m_text;
  gfx::DC* m_dc = nullptr;
  KwGdiContext* m_gdip = nullptr;
  int32_t m_align = kAlignBottomCentre;
  LOGFONTW m_font{};
  LOGFONTW m_turned{};
  LOGFONTW m_large{};
  double m_extraAngle = 0;
  bool m_edgeOn = false, m_shadowOn = false;
  int32_t m_shadowLevel = 0, m_edgeWidth = 0, m_shadowDepth = 0;
  COLORREF m_edgeColor = 0;
  int32_t m_cellW = 0, m_cellH = 0;
};
