#pragma once
// The map view's attribute inquiry tool: a left click looks up what lies at the point and
// shows it in the inquiry window. The mode picks the inquiry:
//   4 nearest point, 1 nearest arc, 2 nearest node, 0 point, node, arc or polygon (the first
//   kind with a hit), 3 every polygon containing the point, 20 the address, 21 the position.
// The found item is highlighted (item flags 0x20020000) and the document's flag mark is put at
// it. Ends on Escape, a right click, or (window mode 0) once the user closed the window.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/tools/VltTrack.h"

class VltHitList;
class VltInquiryWindow;

class VltTrackAttr : public VltTrack {
 public:
  static constexpr int32_t kKind = 11300;
  // Status text of the nearest-item modes, and the error of an inquiry that found nothing.
  static constexpr uint32_t kStringInquiring = 53378;
  static constexpr uint32_t kStringNothingFound = 53383;

  VltTrackAttr();
  ~VltTrackAttr() override;

  static const KwRuntimeClass& ClassVltTrackAttr();
  const KwRuntimeClass& GetRuntimeClass() const override { return ClassVltTrackAttr(); }

  void Begin() override;
  bool CanBegin() override { return !m_ending; }
  void EndCapture() override;
  void Suspend() override;
  void Resume() override;
  void OnEscape() override { Close(); }
  int32_t GetTrackKind() override { return kKind; }
  void OnMouseMove(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnLButtonDown(VltTrackView& view, uint32_t flags, const _FPOINT& point) override;
  void OnRButtonDown(VltTrackView&, uint32_t, const _FPOINT&) override { Cancel(); }
  void OnRButtonUp(VltTrackView&, uint32_t, const _FPOINT&) override { Cancel(); }
  void DrawMark(VltTrackView& view, const _FPOINT& point, int32_t erase) override;

  // The inquiries of the modes; true when something was found.
  bool InquireAt(VltTrackView& view, const _FPOINT& point);
  bool InquireProject(VltMgr& project, int32_t kind, const _FPOINT& point, VltTrackView& view);
  bool InquireContainingPolygons(VltTrackView& view, const _FPOINT& point);
  bool InquireAddress(VltTrackView& view, const _FPOINT& point);
  bool InquirePosition(const _FPOINT& point);
  // Draws the view's map at once without the selection marks of arcs.
  void RedrawViewNow(VltTrackView& view);

  VltInquiryWindow* Window() const { return m_window.get(); }
  int32_t windowMode = 0;  // the system environment's AttrInqMode
  _ITEMID highlighted{};   // the item the last inquiry highlighted

 private:
  // The window was closed by the user while the mode wants it open: the tool ends.
  bool EndsForClosedWindow();
  void SearchLayers(VltMgr& project, int32_t kind, const _FPOINT& point, VltHitList& hits, double scale,
                    const std::vector<uint32_t>& shifted, bool onlyShifted, VltDispMode* mode);
  VltLayer* FindLayer(VltMgr& project, int32_t layerId);
  void ShowWindow();

  std::unique_ptr<VltInquiryWindow> m_window;
  bool m_ending = false;
};
