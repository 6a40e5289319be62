#pragma once
// The drawing palette's logic: twelve buttons that set the drawing tool's mode, undo and
// redo drawing steps and delete drawings; the latched edit button; the enabled states; the
// two-second check that the tool's drawing shape still exists. Also the values of the small
// dialogs around it: the circle method and radius dialogs and the measure window's texts.
// The windows (app/tools/drawing/wx) show these; tests drive them directly.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

class TRShape;
class VltTrackTRShape;

// The palette's buttons, by id 2301 .. 2312 (index = id - 2301).
inline constexpr int32_t kPaletteFirstId = 2301, kPaletteButtonCount = 12, kPaletteEditId = 2306;
inline constexpr uint32_t kPaletteTimerId = 1, kPaletteTimerMs = 2000;
// The tooltip of button index 0 .. 11.
const char16_t* PaletteTooltip(int32_t index);

// The circle method dialog (and, without the method, the radius dialog): kept under the
// settings section "TrShapeMenuCDlg".
struct CircleMethodChoice {
  double radius = 100;
  int32_t method = 0;  // 0 drag, 1 given radius
  int32_t unit = 0;    // 0 metres, 1 kilometres
  int32_t pixelMode = 0;
  // The unit list's entries ("Pixel" alone in pixel mode).
  std::vector<KwString> UnitEntries() const;
  void LoadSettings();
  // After OK: the radius and the method; the unit only outside pixel mode.
  void SaveSettings(bool withMethod) const;
};

// The measure window's texts: the value with no decimals, the kilo value with one, and the
// two unit labels.
struct MeasureTexts {
  KwString value, kilo, unit, kiloUnit;
};
MeasureTexts MakeMeasureTexts(double value, double kilo, bool area);

class CTRShapeDlg {
 public:
  // The active drawing tool (null when another tool or none is active).
  static VltTrackTRShape* ActiveTool();

  // 0 window disabled, 1 all on, 2 only the edit button on.
  void EnableButtons(int32_t mode);
  // The shape of the active drawing tool; a tool without one is cancelled.
  void SyncShape();
  // Timer 1: SyncShape.
  void OnTimer(uint32_t id);
  void OnCommand(int32_t id);

  TRShape* shape = nullptr;
  int32_t editLatch = 0;
  bool windowEnabled = true;
  std::array<bool, kPaletteButtonCount> enabled{true, true, true, true, true, true,
                                                true, true, true, true, true, true};
};
