#pragma once
// The map view's measuring tool. Its mode, fixed at creation, says what the clicked points are
// for:
//   0 section length, total length and area of a polyline (stays for the next measurement),
//   1 a height profile along a polyline, 10 a rectangular range from two corners,
//   11 a free range (a polygon), 21 a height profile along the road centre-line layer,
//   22 a height profile along road centre-line vector tiles (elevation tiles fetched).
// While the cursor moves it shows a rubber band (optionally closed, optionally with metre
// ticks) and fills the rows of the result window; results go to the project's measurement
// overlay (the quick shapes) and, in the profile modes, to the cross-section window.
// It has level 0, so zooming and panning can be used in the middle of a measurement.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/tools/VltMeasureWindow.h"
#include "app/tools/VltTrack.h"

class CoordInfo;
class VltNetRoute;
class VltLayer;
class VltProfilePort;

// A height profile along a polyline: sample positions (the line's system), their distance
// along the line in metres, and their heights (NaN where the elevation data has none).
struct MeasureProfile {
  std::vector<_FPOINT> points;
  std::vector<double> distances;
  std::vector<double> heights;
  double interval = 0;  // the sampling interval used, metres
};

// Samples the polyline every `interval` metres of ground length (the interval is widened so
// that at most `maxSamples` samples are taken; the last sample sits on the line's end).
// False for a line shorter than two points or of no length, or when no height was found.
bool SampleProfile(CoordInfo& system, const std::vector<_FPOINT>& line,
                   const std::function<bool(const _FPOINT&, double&)>& heightAt, double interval,
                   int32_t maxSamples, MeasureProfile& out);

// The ticks across a section from device point a to b for a section of `length` metres: each
// tick as its two end points. None for a section under 1 m or too short on screen.
std::vector<std::pair<POINT, POINT>> MeasureScaleTicks(POINT a, POINT b, double length);

// Heights and the cross-section window, owned by later subsystems, as the tool reaches them
// (VltTrackServices::GetProfilePort; none: no profile can be made).
class VltProfilePort {
 public:
  virtual ~VltProfilePort() = default;
  // Whether the project holds elevation data.
  virtual bool HasElevation(VltMgr& project) = 0;
  // The height at a point of the current layer's system; false where the data has none.
  virtual bool HeightAt(VltMgr& project, const _FPOINT& point, double& height) = 0;
  // Opens the cross-section window on the profile; false when it cannot.
  virtual bool ShowCrossSection(VltMgr& project, const MeasureProfile& profile) = 0;
  // Elevation tiles fetched on demand: the project gets elevation data when it has none
  // (no colour image, opacity 192, white transparent); a mesh of that name exists; a text
  // tile (zoom, row) over its longitude/latitude rectangle becomes a named mesh (an empty
  // text: a mesh without data); the extent and colour map follow the meshes.
  virtual void EnsureElevation(VltMgr& /*project*/) {}
  virtual bool HasElevationMesh(VltMgr& /*project*/, const KwString& /*name*/) { return false; }
  virtual void AddElevationTile(VltMgr& /*project*/, const KwString& /*name*/, const _FRECT& /*rect*/,
                                const std::string& /*text*/, int32_t /*zoom*/, int32_t /*row*/) {}
  virtual void UpdateElevation(VltMgr& /*project*/) {}
};

class VltTrackRangeOp : public VltTrack {
 public:
  static constexpr int32_t kKind = 12000;
  static constexpr double kProfileInterval = 10;
  static constexpr int32_t kProfileMaxSamples = 1000;
  // Snap kinds of a Shift-click.
  static constexpr int32_t kSnapKinds = 0xB009;

  VltTrackRangeOp();
  ~VltTrackRangeOp() override;

  static const KwRuntimeClass& ClassVltTrackRangeOp();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackRangeOp(); }

  void Begin() override;
  void EndCapture() override;
  // Escape: one point back; with none the tool ends.
  void OnEscape() override { StepBack(); }
  int32_t GetTrackKind() override { return kKind; }
  bool AllowViewHover() override { return false; }
  void OnMouseMove(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnRButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnMButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override {
    OnLButtonDown(view, flags, point);
  }
  void OnRButtonUp(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnLButtonDblClk(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  // The rubber band, ticks and result rows at the cursor point C.
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;

  void StepBack();
  // Section length, total length and area of the fixed points and the cursor point.
  struct Values {
    double section = 0, total = 0, area = 0;
  };
  Values Measure(const _FPOINT& cursor);
  void Finish();
  void FinishRect();
  void FinishFreeRange();
  void FinishCrossSection();

  // ---- state (open for the tests) ----
  int32_t state = 0;
  std::vector<_FPOINT> points;
  _FPOINT firstPoint;
  _FPOINT routeEnd;
  struct Pick {
    int32_t kind = 0;  // 0 none, 1 a vertex, 2 a segment
    int32_t arcId = 0;
    int32_t index = 0;
    _FPOINT point;
  };
  Pick startPick, endPick;
  int32_t displayFlags = 7;
  RangeOpSettings settings;
  std::unique_ptr<VltMeasureWindow> window;
  std::unique_ptr<VltNetRoute> route;

  // ---- road profiles (modes 21 and 22) ----
  void PickRoadLayer(VltTrackView& view, const _FPOINT& point);
  void ProfileAlongRoadLayer();
  void PickRoadNetwork(VltTrackView& view, const _FPOINT& point);
  void ProfileAlongRoadNetwork();
  // Fetches the zoom-14 elevation tiles under the route's doubled bounds that the elevation
  // data does not hold yet; the number fetched.
  int32_t LoadElevationTiles(const std::vector<_FPOINT>& route);
  // The node at a pick on a road layer (an end node, or a new node where the arc is split).
  static int32_t NodeAtPick(VltLayer& layer, const Pick& pick);
  static int32_t SplitAtPick(VltLayer& layer, const Pick& pick);
  // The route cost of a signed arc: its length plus the height weight times its climbs and
  // descents. Context: the tool.
  static int RoadArcCost(void* tool, VltLayer* layer, int32_t signedArc, double* cost);

 private:
  bool BeginNetwork();
  void ShowModePrompt(bool first);
  void AddPoint(VltTrackView& view, uint32_t flags, const _FPOINT& point, bool& accepted);
  // Makes the profile of the line, puts it in the overlay as `overlayKind` and opens the
  // cross-section window; false when there is no elevation data or no profile.
  bool MakeProfile(const std::vector<_FPOINT>& line, int32_t overlayKind);
  void CloseWindow();
  bool m_windowCreated = false;
};
