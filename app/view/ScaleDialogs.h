#pragma once
// The two scale dialogs' rules: the picker of web-map zoom levels above the status bar and the
// display scale dialog with its preset menu (the windows are app/view/wx/ViewDialogs.h).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

class CTrHoundDoc;
class VltMgr;

// The screen scale denominators of zoom levels 18 (index 0) down to 5 (index 13).
inline constexpr std::array<int32_t, 14> ScaleSliderIndexDenominators = {
    1800, 3600, 7300, 14000, 29000, 58000, 110000, 230000, 460000, 930000, 1800000, 3700000, 7400000, 14000000};
inline constexpr std::array<int32_t, 13> ZoomScalePresetsGrid = {
    2300, 4700, 9500, 19000, 38000, 76000, 150000, 300000, 600000, 1200000, 2400000, 4800000, 9600000};

// Whether the project's web-tile layer is in a web-tile mode.
bool ProjectInWebTileMode(VltMgr* project);
// The picker's template: 2021 in a web-tile mode, else 2022.
int32_t ScaleSliderTemplate(VltMgr* project);
// What a picker button shows: the zoom level of its id (2301 shows 18), or empty when hidden.
KwString ScaleSliderButtonText(int32_t id);
// Sets the active view to the denominator of the picker's index times dpi / 96 and redraws;
// false for an index outside the table or without a view.
bool ApplyScaleSliderIndex(CTrHoundDoc& doc, int32_t index, int32_t dpi);

// The display scale dialog's presets in the project's tile mode: count and values.
std::vector<int32_t> ZoomScalePresets(VltMgr* project);
// A current scale of 99.5 or more cut to two significant digits (123456.7 -> 120000).
double CutScaleToTwoDigits(double scale);
// The display scale dialog's data.
struct ZoomScaleData {
  double denominator = 0;
  int32_t positionLater = 1;
  double current = 0;
  // Whether a denominator is accepted (0.001 to 1,000,000,000).
  static bool InRange(double v) { return v >= 0.001 && v <= 1000000000.0; }
  // Whether the position-later option applies to the typed text.
  bool LaterEnabled(const KwString& typed) const;
};
