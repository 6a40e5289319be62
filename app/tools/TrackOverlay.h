#pragma once
// The double-buffered feedback surface of a mouse tool on one map view. Open keeps a snapshot
// of the view's finished picture; a frame is BeginFrame (a clean copy of the snapshot in the
// work buffer), drawing through Graphics() (the anti-aliased context on the work buffer), and
// PresentFrame (the view shows the work buffer in place of its picture); RestoreView takes
// every frame away at once. OpenXor alone gives only the dotted pen, whose polylines go on the
// view's feedback layer and are taken away by drawing them again.
//
// A tool reopens its overlay after every redraw of the map (the view drops the overlay image
// when it draws the map), so that the snapshot holds the finished picture.
#include <cstdint>
#include <memory>

#include "platform/KwRecords.h"
#include "platform/gfx/Bitmap.h"

class KwGdiContext;
class VltTrackView;

class TrackOverlay {
 public:
  TrackOverlay();
  ~TrackOverlay();
  TrackOverlay(const TrackOverlay&) = delete;
  TrackOverlay& operator=(const TrackOverlay&) = delete;

  // The dotted pen of that width and colour on the view; false without a view.
  bool OpenXor(VltTrackView& view, int32_t width, COLORREF color);
  // Forgets the pen and the view; never throws.
  void CloseXor() noexcept;
  // A dotted polyline on the view's feedback layer (drawn again, it goes).
  void Polyline(const POINT* points, int32_t count);

  // OpenXor, then the snapshot, the work buffer and its drawing context. False when the
  // view has no picture yet (the overlay is then closed).
  bool Open(VltTrackView& view, int32_t width, COLORREF color);
  void Close() noexcept;
  bool IsOpen() const { return m_view != nullptr; }

  // The view's picture becomes the snapshot.
  void CaptureView();
  // The view shows its own picture again: every frame is gone.
  void RestoreView();
  // The work buffer starts as a clean copy of the snapshot.
  void BeginFrame();
  // The view shows the work buffer.
  void PresentFrame();
  // The drawing context on the work buffer (null unless opened with Open).
  KwGdiContext* Graphics() const { return m_gdi.get(); }
  const std::shared_ptr<gfx::Bitmap>& Snapshot() const { return m_background; }
  const std::shared_ptr<gfx::Bitmap>& WorkBuffer() const { return m_work; }

 private:
  VltTrackView* m_view = nullptr;
  int32_t m_penWidth = 1;
  COLORREF m_penColor = 0;
  std::shared_ptr<gfx::Bitmap> m_background;
  std::shared_ptr<gfx::Bitmap> m_work;
  std::unique_ptr<KwGdiContext> m_gdi;
};
