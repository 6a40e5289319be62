#pragma once
// What the status bar shows about the map point under the cursor: the coordinate panes in
// the project's chosen formats, the scale, and the elevation or grid spacing pane; and the
// pacing of the online elevation query while the mouse moves.
#include <cstdint>
#include <functional>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class CoordInfo;

// "N35:41:22.2 E139:41:30.3": latitude then longitude, hemisphere letters, the angles
// folded into range (longitude 190 is 170 W, latitude 100 is 80 N).
KwString FormatLonLatDms(const _FPOINT& lonLat, int decimals);
// "N35.6895000 E139.6917500".
KwString FormatLonLatDecimal(const _FPOINT& lonLat, int decimals);
// "1 / 12,000" (two significant digits from 100 up), "1 / 45.3", "1 / 5.00", " 2.00 / 1";
// "******" for a denominator of 0 or less.
KwString FormatScaleText(double denominator);

// The view's state a pane may need beside the point and the layer.
struct CursorPaneContext {
  bool scaleReady = false;
  double scale = 0;  // the view's scale denominator
  // The grid drawn at the last paint: kind 0 none (or off), 1 plane, 2 degrees, 3 UTM,
  // 4 paper, other values plain numbers; spacing in its units.
  int gridKind = 0;
  double gridX = 0, gridY = 0;
  // A height from the project's own surfaces (TIN, height meshes), when one covers the point.
  std::function<bool(const _FPOINT&, double&)> localHeight;
  bool offline = false;  // the web-tile layer works offline
};

struct CursorPane {
  KwString text;
  COLORREF colour = 0;  // 0: the status bar's own colour
  bool keep = false;    // leave the pane's text as it is (an online elevation will come)
};

// The text of one pane for a format code (0 the layer's own coordinates, 1 paper mm, 2 plane
// rectangular, 3 UTM, 4 longitude/latitude, 5 grid pixels, 6 grid spacing, 7 elevation,
// 8/9 plane coordinates in JGD2000/Tokyo, 10/11 longitude/latitude in JGD2000/Tokyo,
// 12 scale, 23 decimal longitude/latitude, 24 UTM grid reference; others empty). A
// conversion the layer cannot make gives an empty text.
CursorPane FormatCursorPane(int code, int decimals, int zone, const _FPOINT& point, CoordInfo& layer,
                            const CursorPaneContext& context);

// Paces the online elevation query: the first request only starts the clock, later ones
// go when 500 ms have passed since the last query; a forced request (a hover) always goes
// and leaves the clock alone.
class ElevationPacer {
 public:
  explicit ElevationPacer(std::function<uint32_t()> clock) : m_clock(std::move(clock)) {}
  bool ShouldQuery(bool force);

 private:
  std::function<uint32_t()> m_clock;
  uint32_t m_last = 0;
};

class CTrHoundView;
// The online elevation query of the web-tile layer, started for the view and the point;
// its answer comes back to the view. Empty until the query service installs itself.
std::function<void(CTrHoundView&, const _FPOINT&)>& CursorElevationQuery();
