#pragma once
// The screen as a packed DIB: the virtual screen (all monitors) or a rectangle of it, with
// the mouse cursor, marks for pressed buttons and a coloured band below. The pixels, the
// monitor list and the cursor come from the window system through a capture source that
// the user interface installs at start-up; without one, capture is "not available".
#include <cstdint>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"

// The mouse as the window system reports it.
struct VltCaptureCursor {
  int32_t x = 0, y = 0;                // position in virtual-screen pixels
  int32_t hotX = 0, hotY = 0;          // the image's hot spot
  bool left = false, middle = false, right = false, shift = false, ctrl = false;
  gfx::Bitmap image;                   // ARGB32; null when the cursor has no image
};

class VltCaptureSource {
 public:
  virtual ~VltCaptureSource() = default;
  // False with the reason when the window system offers no capture.
  virtual bool Available(KwString* why) = 0;
  // Monitor rectangles in virtual-screen pixels, in the window system's order.
  virtual std::vector<RECT> Monitors() = 0;
  // The pixels of the rectangle; null when they cannot be read.
  virtual gfx::Bitmap Capture(const RECT& rect) = 0;
  // The cursor; false when it cannot be read.
  virtual bool Cursor(VltCaptureCursor& out) = 0;
  // Dots per inch of the screen.
  virtual int32_t Dpi() { return 96; }
};

// The installed source (not owned), or null.
VltCaptureSource* VltGetCaptureSource();
VltCaptureSource* VltSetCaptureSource(VltCaptureSource* source);

// Flags of CaptureScreenDib.
enum : int32_t { kCaptureCursor = 0x1, kCaptureMarks = 0x2, kCaptureBand = 0x4 };

// Captures the virtual screen (the union of the monitors), or `rect` of it, into a new
// 24-bit DIB; areas outside every monitor are white. Flags 1 or 2 draw the cursor, 2 also
// the button marks, 4 a band of `bandHeight` rows of `bandColour` (0x00BBGGRR) below.
// Empty, with the last error set, when capture is not available.
PackedDib CaptureScreenDib(const RECT* rect, int32_t flags, int32_t bandHeight, COLORREF bandColour);
PackedDib CaptureWindowDib(const RECT* rect, int32_t flags);

// The marks drawn for the pressed buttons: (radius, colour) circles around the cursor.
struct CaptureMark {
  int32_t radius;
  COLORREF colour;
};
std::vector<CaptureMark> CaptureMarksFor(const VltCaptureCursor& cursor, int32_t dpi);
