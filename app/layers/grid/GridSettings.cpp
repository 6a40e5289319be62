#include "app/layers/grid/GridSettings.h"

#include <cmath>

#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "model/render/RenderParams.h"
#include "model/render/VltDispMode.h"
#include "render/layout/grid/GridDraw.h"

namespace {

const char16_t* const kColorKeys[4] = {u"@GridTextColor11", u"@GridTextColor21", u"@GridTextColor12",
                                       u"@GridTextColor22"};
const char16_t* const kSpanKeys[3] = {u"@GridDegSpan", u"@GridRectSpan", u"@GridUtmSpan"};

ArcPen* GridPen(VltMgr& project) {
  RenderParams* params = VltMgr::GetDefaultRenderParams(&project);
  return params ? params->GetArcPen(kGridLinePen, 1, nullptr) : nullptr;
}

}  // namespace

int32_t GridRadioOfType(int32_t grid, int32_t type) {
  if (!grid) return 0;
  switch (type) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    case 5: case 6: case 7: return type - 1;
    case 8: case 9: case 10: return type - 1;
    case 11: case 12: case 13: case 14: return 0;
    case 19: case 29: return 10;
    case 18: case 28: return 11;
    case 15: case 25: return 12;
    case 16: case 26: return 13;
    case 17: case 27: return 14;
    default: return 1;
  }
}

void GridTypeOfRadio(int32_t radio, int32_t utmEx, uint8_t& grid, uint8_t& type) {
  if (radio <= 0 || radio >= kGridRadioCount) {
    grid = 0;
    return;
  }
  grid = 1;
  if (utmEx == 0) {
    type = radio == 2 ? 3 : 2;
    return;
  }
  static const uint8_t kTypes[kGridRadioCount] = {0, 2, 1, 3, 5, 6, 7, 8, 9, 10, 19, 18, 15, 16, 17};
  type = kTypes[radio];
  if (utmEx == 2 && radio >= 10) type = uint8_t(type + 10);
}

double GridDegreeSpanAt(int32_t position) {
  static const double kSpans[kGridSpanCount] = {0, 1.0 / 360, 1.0 / 240, 1.0 / 120, 1.0 / 60, 1.0 / 30,
                                                0.05, 1.0 / 6, 0.25, 0.5, 1};
  return position >= 0 && position < kGridSpanCount ? kSpans[position] : 0;
}

double GridMetreSpanAt(int32_t position) {
  static const double kSpans[kGridSpanCount] = {0, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};
  return position >= 0 && position < kGridSpanCount ? kSpans[position] : 0;
}

GridDialogValues GridSettingsExchange::Load(VltMgr& project) {
  GridDialogValues v;
  if (VltDispMode* mode = project.GetDispMode()) {
    const GridBlock g = LoadGridParams(*mode, 0);
    v.typeChoice = v.openedChoice = GridRadioOfType(g.Grid, g.GridType);
    v.labels = g.GridCoord;
    v.smallFont = g.SmallFont;
    v.zone = g.RectZone <= 19 ? g.RectZone : 0;
    v.utmZonePos = g.UtmZone > 50 && g.UtmZone <= 55 ? g.UtmZone - 50 : 0;
    v.labelPos = g.LabelPos <= 4 ? g.LabelPos : 0;
  }
  v.degSpan = project.GetKeyInt(kSpanKeys[0], 0);
  v.rectSpan = project.GetKeyInt(kSpanKeys[1], 0);
  v.utmSpan = project.GetKeyInt(kSpanKeys[2], 0);
  if (const ArcPen* pen = GridPen(project)) {
    v.havePen = true;
    v.colors[0] = project.GetKeyColor(kColorKeys[0], pen->Color);
    v.colors[1] = project.GetKeyColor(kColorKeys[1], pen->Color2);
    v.colors[2] = project.GetKeyColor(kColorKeys[2], pen->Color);
    v.colors[3] = project.GetKeyColor(kColorKeys[3], pen->Color2);
    v.penStyle = int32_t(pen->Style & 0xF);
    v.penWidth = int32_t(std::lround(pen->Width * 10));
  }
  return v;
}

void GridSettingsExchange::StorePenSettings(VltMgr& project, const GridDialogValues& v) {
  ArcPen* pen = GridPen(project);
  if (!pen || !v.havePen) return;
  for (int i = 0; i < 4; ++i) project.SetKeyColor(kColorKeys[i], v.colors[size_t(i)]);
  pen->Color2 = v.colors[2];
  pen->Style = uint32_t(v.penStyle) | 0x10200;
  pen->Width = float(v.penWidth * 0.1);
}

void GridSettingsExchange::Store(VltMgr& project, VltMgr* system, const GridDialogValues& v) {
  StorePenSettings(project, v);
  if (system && system != &project) StorePenSettings(*system, v);
  VltDispMode* mode = project.GetDispMode();
  if (!mode) return;
  GridBlock g = LoadGridParams(*mode, 0);
  if (v.typeChoice != v.openedChoice)
    GridTypeOfRadio(v.typeChoice, KwGetProfileInt(u"TRDOC", u"GridUtmEx", 1), g.Grid, g.GridType);
  g.GridCoord = uint8_t(v.labels != 0);
  g.SmallFont = uint8_t(v.smallFont != 0);
  g.RectZone = uint8_t(std::clamp(v.zone, 0, 19));
  g.UtmZone = uint8_t(v.utmZonePos > 0 && v.utmZonePos <= 5 ? v.utmZonePos + 50 : 0);
  g.LabelPos = uint8_t(std::clamp(v.labelPos, 0, 4));
  const int32_t spans[3] = {v.degSpan, v.rectSpan, v.utmSpan};
  for (int i = 0; i < 3; ++i) {
    project.SetKeyInt(kSpanKeys[i], spans[i]);
    if (system) system->SetKeyInt(kSpanKeys[i], spans[i]);
  }
  g.GridAuto = 0;
  auto setSpan = [&](double span) {
    g.GridSpace[0] = g.GridSpace[1] = span;
    if (span <= 0) g.GridAuto = 1;
  };
  if (g.GridType == 1) setSpan(GridMetreSpanAt(v.rectSpan));
  if (g.GridType == 2) setSpan(GridDegreeSpanAt(v.degSpan));
  if (g.GridType == 3) setSpan(GridMetreSpanAt(v.utmSpan));
  StoreGridParams(*mode, 0, g);
  project.SetModified(1);

  if (!system || system == &project) return;
  if (VltDispMode* sysMode = system->GetDispMode()) {
    GridBlock s = LoadGridParams(*sysMode, 0);
    s.GridCoord = g.GridCoord, s.RectZone = g.RectZone, s.UtmZone = g.UtmZone, s.Grid = g.Grid;
    s.GridType = g.GridType, s.SmallFont = g.SmallFont, s.LabelPos = g.LabelPos, s.GridAuto = g.GridAuto;
    s.GridSpace[0] = g.GridSpace[0], s.GridSpace[1] = g.GridSpace[1];
    StoreGridParams(*sysMode, 0, s);
  }
  const ArcPen* pen = GridPen(project);
  RenderParams* sysParams = VltMgr::GetDefaultRenderParams(system);
  if (pen && sysParams)
    if (ArcPen* target = sysParams->GetArcPen(kGridLinePen, 1, nullptr)) ArcPen::Copy(target, pen);
  system->SetModified(1);
}
