#pragma once
// Doubles for the mouse tools, usable without a test framework (the tests and the snapping
// benchmark): a map view port on a real view transform (y up), placed on a fake desktop that
// holds the system mouse capture, the pointer and the pointer moves; application services
// with a clock the caller moves; and the coordinate systems the tests use.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/tools/TrackFeedback.h"
#include "app/tools/VltTrack.h"
#include "app/tools/VltTrackServices.h"
#include "app/tools/VltTrackView.h"
#include "model/project/VltMgr.h"
#include "platform/gfx/Bitmap.h"
#include "render/view/VltViewTransform.h"

namespace tool_test {

// What the window system shares between views.
struct FakeDesktop {
  VltTrackView* capture = nullptr;
  POINT cursor{};
  bool canWarp = true;  // false: as under Wayland
  std::vector<POINT> warps;
};

class FakeView : public VltTrackView {
 public:
  // A client area of width x height at `screen`, showing `world` (centre and size) unrotated.
  FakeView(FakeDesktop& desktop, POINT screen, int32_t width, int32_t height, _FPOINT centre, double unitsPerPixel)
      : desktop(desktop), screen(screen), width(width), height(height) {
    Show(centre, unitsPerPixel);
  }
  void Show(_FPOINT centre, double unitsPerPixel) {
    rot = _ROTRECT{centre.x, centre.y, width * unitsPerPixel, height * unitsPerPixel, 0};
    transform.SetView(rot, _FRECT{0, 0, double(width), double(height)}, 0, 1);
  }

  bool WorldToDevice(const _FPOINT& w, _FPOINT& d) override { return transform.WorldToDevice(w, d), true; }
  bool DeviceToWorld(const _FPOINT& d, _FPOINT& w) override { return transform.DeviceToWorld(d, w), true; }
  bool GetScale(double& denominator) override { return denominator = scale, true; }
  RECT GetClientRect() override { return RECT{0, 0, width, height}; }
  bool GetViewRotRect(_ROTRECT& out) override { return out = rot, true; }
  bool SetToolViewRect(const _ROTRECT& r, int32_t fit, int32_t) override {
    if (refuseRect) return false;
    rot = r;
    if (fit) {
      // Widened to the client's aspect, as a view shows a rectangle whole.
      const double aspect = double(width) / height;
      if (rot.width / rot.height < aspect) rot.width = rot.height * aspect;
      else rot.height = rot.width / aspect;
    }
    transform.SetView(rot, _FRECT{0, 0, double(width), double(height)}, 0, 1);
    log.push_back("set rect");
    return true;
  }
  bool SetToolScale(double denominator) override {
    scale = denominator;
    log.push_back("set scale");
    return true;
  }
  int32_t GetWebZoomLevel() override { return webZoom; }
  VltDispMode* GetDispMode() override { return dispMode; }
  void Redraw(int32_t) override { log.push_back("redraw"); }
  void DrawMap() override { log.push_back("draw"); }
  void MoveTo(const _FPOINT& w, bool) override {
    log.push_back("move");
    Show(w, rot.width / width);
  }
  void ZoomToRect(const _FRECT&) override { log.push_back("zoom rect"); }
  void ZoomInAtCursor() override { log.push_back("zoom in"); }
  void ZoomOutAtCursor() override { log.push_back("zoom out"); }
  void ScrollHorz(int32_t step) override { log.push_back("scroll x" + std::to_string(step)); }
  void ScrollVert(int32_t step) override { log.push_back("scroll y" + std::to_string(step)); }
  int32_t GetZoomBarState() override { return zoomBar; }
  void RefreshZoomBar(int32_t state) override {
    zoomBar = state;
    ++zoomBarCalls;
  }
  bool HasWindow() override { return true; }
  void SetFocus() override { log.push_back("focus"); }
  POINT ClientToScreen(const POINT& c) override { return POINT{c.x + screen.x, c.y + screen.y}; }
  POINT ScreenToClient(const POINT& s) override { return POINT{s.x - screen.x, s.y - screen.y}; }
  POINT GetCursorPos() override { return desktop.cursor; }
  bool WarpPointer(const POINT& s) override {
    if (!desktop.canWarp) return false;
    desktop.warps.push_back(s);
    desktop.cursor = s;
    return true;
  }
  bool HoldsCapture() override { return desktop.capture == this; }
  void TakeCapture() override { desktop.capture = this; }
  void ReleaseCapture() override { desktop.capture = nullptr; }
  void SetTimer(uint32_t id, uint32_t ms) override { timers[id] = ms; }
  void KillTimer(uint32_t id) override { timers.erase(id); }
  TrackFeedback& Feedback() override { return feedback; }
  void UpdateFeedback() override { ++feedbackUpdates; }
  std::shared_ptr<const gfx::Bitmap> GetBackBuffer() override { return backBuffer; }
  void SetOverlayImage(std::shared_ptr<const gfx::Bitmap> image) override { overlay = std::move(image); }

  // The pixels a user sees now: the overlay image or the back buffer, with the feedback.
  gfx::Bitmap Shown() const { return TrackComposePicture(overlay ? *overlay : *backBuffer, feedback); }

  FakeDesktop& desktop;
  POINT screen;
  int32_t width, height;
  _ROTRECT rot;
  VltViewTransform transform;
  double scale = 2500;
  bool refuseRect = false;
  int32_t webZoom = 16;
  VltDispMode* dispMode = nullptr;
  int32_t zoomBar = 1;
  int32_t zoomBarCalls = 0;
  std::vector<std::string> log;
  std::map<uint32_t, uint32_t> timers;
  TrackFeedback feedback;
  int32_t feedbackUpdates = 0;
  std::shared_ptr<const gfx::Bitmap> backBuffer;
  std::shared_ptr<const gfx::Bitmap> overlay;
};

// The inquiry window: what it was told, and the user closing it.
class FakeInquiryWindow : public VltInquiryWindow {
 public:
  struct Entry {
    _ITEMID item;
    _FPOINT point;
    bool wideArea;
  };
  void SetProject(VltMgr* p) override { project = p; }
  void SetQueryPoint(const _ITEMID& item, const _FPOINT& point, bool wideArea, int32_t, bool replace) override {
    if (replace) entries.clear();
    entries.push_back({item, point, wideArea});
  }
  void ShowPositionInfo(const std::vector<KwString>& t, const _FPOINT&) override { texts = t; }
  void ShowPositionInfo2(const _FPOINT& p) override { position = p; }
  bool Exists() override { return !closedByUser; }
  bool IsVisible() override { return visible; }
  void Show(bool show) override { visible = show; }
  void Enable(bool enable) override { enabled = enable; }

  VltMgr* project = nullptr;
  std::vector<Entry> entries;
  std::vector<KwString> texts;
  _FPOINT position;
  bool visible = false, enabled = true, closedByUser = false;
};

class FakeServices : public VltTrackServices {
 public:
  void MoveFlagMark(const _FPOINT& p) override { flagMarks.push_back(p); }
  void DrawFlagMarks() override { ++flagMarkRedraws; }
  void SetControlPoint(int32_t number, const _FPOINT& p) override {
    if (number >= 1 && number <= 256) controlPoints[number] = p;
  }
  bool GetShiftedLayers(POINT& offset, std::vector<uint32_t>& ids) override {
    offset = shiftOffset;
    ids = shiftedLayers;
    return !shiftedLayers.empty();
  }
  std::unique_ptr<VltInquiryWindow> CreateInquiryWindow(VltMgr&, int32_t mode) override {
    auto owned = std::make_unique<FakeInquiryWindow>();
    window = owned.get();
    windowMode = mode;
    return owned;
  }
  void CloseInquiryWindows() override {
    ++windowsClosed;
    window = nullptr;
  }
  bool HasGeocodeDb() override { return geocoder; }
  int32_t ReverseGeocode(VltLayer&, const _FPOINT&, double halfX, double, double, VltAddressRecord& out) override {
    searchHalfSize = halfX;
    if (!address) return 0;
    out = *address;
    return 1;
  }

  VltMgr* GetActiveProject() override { return project; }
  VltTrackView* GetActiveMapView() override { return views.empty() ? nullptr : views.front(); }
  std::vector<VltTrackView*> GetDocumentViews() override { return views; }
  void RedrawViews(int32_t) override {}
  int32_t GetEditLayerId() override { return editLayerId; }
  void SetEditLayerId(int32_t id) override { editLayerId = id; }
  void SetStatusPaneText(int32_t pane, const KwString& text) override {
    if (pane == 1) status.push_back(text);
  }
  void Beep() override { ++beeps; }
  int32_t MessageBox(const KwString& text, uint32_t, int32_t) override {
    boxes.push_back(text);
    return boxAnswer;
  }
  bool RunCopySaveDialog() override {
    ++copyDialogs;
    return copyDialogAnswer;
  }
  bool SaveRangeImage(VltImage& image, int32_t) override {
    savedImages.push_back(&image);
    if (onSaveImage) onSaveImage(image);
    return true;
  }
  void ExportMapTiles(const _FRECT& range) override { exported.push_back(range); }
  void ShowPopupMessage(const KwString&, uint32_t, int32_t) override {}
  int32_t GetScreenDpi() override { return dpi; }
  uint32_t GetTickCount() override { return tick; }

  VltMgr* project = nullptr;
  int32_t editLayerId = 0;
  std::vector<VltTrackView*> views;
  std::vector<KwString> status;
  int32_t beeps = 0;
  int32_t dpi = 96;
  uint32_t tick = 1000;
  int32_t boxAnswer = 0;  // what every message box answers
  std::vector<_FPOINT> flagMarks;
  std::map<int32_t, _FPOINT> controlPoints;
  std::vector<KwString> boxes;
  int32_t copyDialogs = 0;
  bool copyDialogAnswer = true;
  std::vector<VltImage*> savedImages;
  std::function<void(VltImage&)> onSaveImage;
  std::vector<_FRECT> exported;
  int32_t flagMarkRedraws = 0;
  POINT shiftOffset{};
  std::vector<uint32_t> shiftedLayers;
  FakeInquiryWindow* window = nullptr;
  int32_t windowMode = -1;
  int32_t windowsClosed = 0;
  bool geocoder = false;
  const VltAddressRecord* address = nullptr;
  double searchHalfSize = 0;
};

// A plane rectangular system of zone 9 (JGD2011).
inline CoordInfoData PlaneSystem() {
  CoordInfoData d;
  d.Type = CoordInfoData::kTypePlane;
  d.JGD = CoordInfoData::kDatumJgd2011;
  d.RectKei = 9;
  d.RectCorners[0] = _FPOINT(-10000, -10000);
  d.RectCorners[1] = _FPOINT(-10000, 10000);
  d.RectCorners[2] = _FPOINT(10000, 10000);
  d.RectCorners[3] = _FPOINT(10000, -10000);
  return d;
}

// Longitude/latitude (JGD2011) around the given centre.
inline CoordInfoData DegreeSystem(_FPOINT centre) {
  CoordInfoData d;
  d.Type = CoordInfoData::kTypeDegrees;
  d.JGD = CoordInfoData::kDatumJgd2011;
  const double h = 0.05;
  d.DegCorners[0] = _FPOINT(centre.x - h, centre.y - h);
  d.DegCorners[1] = _FPOINT(centre.x - h, centre.y + h);
  d.DegCorners[2] = _FPOINT(centre.x + h, centre.y + h);
  d.DegCorners[3] = _FPOINT(centre.x + h, centre.y - h);
  d.DegCenter = centre;
  return d;
}

}  // namespace tool_test
