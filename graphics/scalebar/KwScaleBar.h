#pragma once
// A graphic scale bar: a bar of round length split into segments, labelled "0", the
// intermediate values and the total with its unit, drawn into a rectangle of any device
// context (an image, a print page). Its look comes from section "ScaleBar" of the settings,
// read when the object is made. Background pictures of the scale-bar kind draw through
// DrawInRect; the painter's own map scale bar reuses DrawBarStyle.
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/GfxTypes.h"

namespace gfx {
class DC;
}

class KwScaleBar {
 public:
  // The unit classes of the label.
  enum Unit : int { kMillimetres = 0, kMetres = 1, kKilometres = 2 };

  // Reads "TextColor", "LineColor", "BkColor", "TP", "Mode", "NDIGIT" and "MaxScf".
  KwScaleBar();

  void Enable(int on) { m_enabled = on; }
  // The valid flag: while 0 the bar draws nothing.
  void SetScaleValid(int valid) { m_enabled = valid; }
  int IsEnabled() const { return m_enabled; }

  // Red, green and blue from the first three numbers of the text, split at any of
  // "RGB(),;:/ \t\r\n"; each keeps its low 8 bits, missing ones are 0.
  static COLORREF ParseColor(const char16_t* text);

  // Picks a round bar length near `length` metres (from half of it to 10/7 of it): its unit
  // class, segment length in metres and segment count. Disables the bar for a length below
  // 0.001 m, and for one that is not finite or too large for any map (1e12 m or more).
  void ChooseSegments(double length, int& unitClass, double& segmentLength, int& segmentCount);

  // Fits a bar to the rectangle's width at `metresPerPixel` and draws it; the rectangle
  // takes the bar's width, centred (it may grow). `labelBrush` (may be null) fills the box
  // behind the bar and labels.
  void DrawInRect(gfx::DC& dc, RECT& rect, double metresPerPixel, int dpi, const gfx::Brush* labelBrush);
  // Draws a chosen bar with its labels.
  void DrawBar(gfx::DC& dc, RECT& rect, int unitClass, double segmentLength, int segmentCount,
               double metresPerPixel, int dpi, const gfx::Brush* labelBrush);
  // Draws the bar alone, with the pen and brush selected in dc: mode / 10 == 1 asks for the
  // first segment in tenths, mode % 10 is the style (0 ladder, 2 ticks on a line, 3 end ticks
  // on a line, any other alternating blocks).
  static void DrawBarStyle(int mode, int x0, int y, gfx::DC& dc, int segmentCount, double segmentLength,
                           double metresPerPixel, int halfHeight, int fine);

  COLORREF TextColor() const { return m_textColor; }
  COLORREF LineColor() const { return m_lineColor; }
  COLORREF BkColor() const { return m_bkColor; }
  int Transparent() const { return m_transparent; }
  int Mode() const { return m_mode; }
  int Digit() const { return m_digit; }
  double MaxStretch() const { return m_maxStretch; }
  const LOGFONTW& LabelFont() const { return m_font; }

 private:
  int m_enabled = 0;
  COLORREF m_textColor = 0;
  COLORREF m_lineColor = 0;
  COLORREF m_bkColor = 0xFFFFFFFF;
  int m_transparent = 0;
  int m_mode = 0;
  int m_digit = 0;
  double m_maxStretch = 1.2;
  LOGFONTW m_font;
};
