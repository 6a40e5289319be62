#pragma once
// What the grid display settings dialog edits, and its exchange with the projects: grid 1 of
// the current display mode, the interval list positions, the line and label colours of both
// grids and the grid pen. The grid command loads the values, shows the dialog and, after OK,
// stores them into the current project and the system project (so new projects start with
// them).
#include <array>
#include <cstdint>

#include "platform/KwRecords.h"

class VltMgr;

// Radio positions of the grid types (0 off ... 14) and the interval lists (0 automatic, 1-10).
inline constexpr int32_t kGridRadioCount = 15, kGridSpanCount = 11, kGridPenStyleCount = 5, kGridPenWidthCount = 21;

struct GridDialogValues {
  int32_t typeChoice = 0;     // radio position
  int32_t openedChoice = -1;  // the position the dialog opened on
  int32_t labels = 0, smallFont = 0;
  int32_t zone = 0;        // plane zone list position (0 automatic, 1-19)
  int32_t utmZonePos = 0;  // UTM zone list position (0 automatic, 1-5 for zones 51-55)
  int32_t labelPos = 0;
  int32_t degSpan = 0, rectSpan = 0, utmSpan = 0;
  bool havePen = false;  // the project has a grid pen (code 143)
  // Buttons: grid 1 line, grid 2 line, grid 1 label, grid 2 label.
  std::array<COLORREF, 4> colors{};
  int32_t penStyle = 0;  // list position: the pen's style & 0xF
  int32_t penWidth = 0;  // list position: tenths of a millimetre
};

// The radio position that shows a stored grid (types with no radio of their own fall back as
// the dialog has always shown them: 11-14 on "off", the rest on the longitude/latitude grid).
int32_t GridRadioOfType(int32_t grid, int32_t type);
// The grid switch and type a radio position stores ("GridUtmEx" picks the reference styles);
// position 0 switches the grid off and keeps the type.
void GridTypeOfRadio(int32_t radio, int32_t utmEx, uint8_t& grid, uint8_t& type);
// Intervals of the list positions (0 or unknown: 0, automatic).
double GridDegreeSpanAt(int32_t position);
double GridMetreSpanAt(int32_t position);

class GridSettingsExchange {
 public:
  static GridDialogValues Load(VltMgr& project);
  // Writes after OK; `system` may be null. Grid 1's switch and type change only when the
  // user picked another radio, so a type the radios do not show survives an untouched OK.
  static void Store(VltMgr& project, VltMgr* system, const GridDialogValues& values);
  // The colours and the grid pen into one project (keys and pen 143).
  static void StorePenSettings(VltMgr& project, const GridDialogValues& values);
};
