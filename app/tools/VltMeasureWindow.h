#pragma once
// The measurement result window as the measuring tool drives it, and the plain rules of the
// window: where a saved place is used, the text its copy button puts on the clipboard, and
// the settings of the measuring tool that its properties dialog edits. The wx window is
// app/tools/wx/CMeasureMsgDlg.h; the tool reaches it only through VltMeasureWindow.
#include <array>
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

// The result window's labels of rows 0, 1 and 2.
inline constexpr const char16_t* kMeasureRowLabels[3] = {u"区間距離", u"延長距離", u"面　　積"};

class VltMeasureWindow {
 public:
  virtual ~VltMeasureWindow() = default;
  // Rows 0..2; other rows, or a window that is gone, are ignored.
  virtual void SetRowLabel(int32_t row, const KwString& text) = 0;
  virtual void SetRowValue(int32_t row, const KwString& text) = 0;
  // False once the user closed the window.
  virtual bool IsWindow() = 0;
  // Closes the window on the tool's behalf (the tool is ending: the window does not end it).
  virtual void Destroy() = 0;
};

// A saved top-left corner (x, y; -1 when never saved) is used only when it lies on the
// virtual screen (inclusive right and bottom) and more than 32 pixels inside its right and
// bottom edges, so that a moved-off window can still be reached.
bool MeasureMsgPlaceUsable(int32_t x, int32_t y, const RECT& virtualScreen);

// The copy text of the three value rows: each visible value followed by a tab, the third by
// CR LF instead; a hidden value contributes nothing, not even its separator.
KwString MeasureMsgCopyText(const std::array<KwString, 3>& values, const std::array<bool, 3>& visible);

// The measuring tool's settings (section "VltTrackRange").
struct RangeOpSettings {
  int32_t check1 = 1;   // section length shown
  int32_t check2 = 1;   // total length shown
  int32_t check3 = 1;   // area shown
  int32_t tick = 0;     // scale ticks across the current section
  int32_t rubber = 3;   // rubber band width, 1..7
  double arcLenZFactor = 0;  // weight of height changes in road routes; 0 or less: none

  // Reads the section; "Rubber" is clamped to 1..7.
  void Load();
  // Writes the check states (0/1), the tick flag and the rubber width.
  void Save() const;
  // Bit 0 section, bit 1 total, bit 2 area.
  int32_t DisplayFlags() const { return (check1 ? 1 : 0) | (check2 ? 2 : 0) | (check3 ? 4 : 0); }
};
inline constexpr const char16_t* kRangeOpSection = u"VltTrackRange";
