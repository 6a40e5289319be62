#pragma once
// How the image viewer shows its picture: which part of the picture (the source rectangle, in
// picture pixels, inclusive) is drawn where in the client area (the destination rectangle),
// at which zoom, and how the wheel, a drag, "fit" and "100%" change that. Plain arithmetic,
// tested without a display; the window (ImageShowFrame.h) feeds it sizes and mouse input.
//
// Picture rows count from the bottom row upward (the order of bottom-up DIBs), so a client
// point maps to the picture point drawn under it with the vertical direction flipped.
#include <cstdint>

struct ImageShowRect {
  double left = 0, top = 0, right = 0, bottom = 0;
};

class ImageShowNav {
 public:
  static constexpr double kMinZoom = 0.05;
  static constexpr double kMaxZoom = 20.0;

  void SetPicture(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
  }
  // The client size; FitToWindow, ZoomTo, FitRect and Layout work within it.
  void SetClient(int32_t width, int32_t height) {
    m_cw = width;
    m_ch = height;
  }
  int32_t PictureWidth() const { return m_width; }
  int32_t PictureHeight() const { return m_height; }
  int32_t ClientWidth() const { return m_cw; }
  int32_t ClientHeight() const { return m_ch; }

  const ImageShowRect& Source() const { return m_src; }
  const ImageShowRect& Destination() const { return m_dst; }
  double Zoom() const { return m_zoom; }

  // The whole picture, as large as fits, in the top-left corner.
  void FitToWindow();
  // Zoom z (ignored outside the limits) about the picture point under `client`, or about the
  // centre of the shown part.
  void ZoomTo(double z, const double* clientX = nullptr, const double* clientY = nullptr);
  // Keeps the zoom and fits the source and destination rectangles to the client size.
  void Layout();
  // Shows the picture rectangle (at least 4 pixels each way) as large as fits.
  void FitRect(ImageShowRect rect);

  bool CanZoomIn() const { return m_zoom < kMaxZoom; }
  // Some of the picture lies outside the shown part.
  bool CanPan() const;

  void ClientToPicture(double x, double y, double& px, double& py) const;
  void PictureToClient(double px, double py, int32_t& x, int32_t& y) const;

  // Mouse input. A drag starts only while the picture can be panned; true when it started.
  bool DragStart(int32_t x, int32_t y);
  void DragMove(int32_t x, int32_t y);
  void DragEnd() { m_dragging = false; }
  bool Dragging() const { return m_dragging; }
  // Keys of a wheel step: with Shift the point under the pointer becomes the centre (and
  // `movePointer` asks the window to put the pointer at the client centre); with Ctrl the
  // point under the pointer stays there. True when the view changed.
  enum WheelKeys : uint32_t { kWheelShift = 1, kWheelCtrl = 2 };
  bool Wheel(int32_t delta, int32_t x, int32_t y, uint32_t keys, bool* movePointer = nullptr);

 private:
  int32_t m_width = 0, m_height = 0, m_cw = 0, m_ch = 0;
  ImageShowRect m_src, m_dst;
  double m_zoom = 1.0;
  int32_t m_wheelRemainder = 0;
  bool m_dragging = false;
  int32_t m_dragX = 0, m_dragY = 0, m_lastX = 0, m_lastY = 0;
  ImageShowRect m_dragSrc, m_lastSrc;
};

// The picture area of a window placed automatically: at most `size` (the "Size" setting)
// and half the screen each way, with the picture's proportions.
void ImageShowAreaSize(int32_t pictureWidth, int32_t pictureHeight, int32_t size, int32_t screenWidth,
                       int32_t screenHeight, int32_t& width, int32_t& height);

// The corner of `area` (screen coordinates: left, top, right, bottom) at which a window of
// the given outer size goes for corner 0 top right, 1 bottom right, 2 bottom left, 3 top left.
void ImageShowCornerPosition(const ImageShowRect& area, int32_t width, int32_t height, int32_t corner, int32_t& x,
                             int32_t& y);
// The process-wide corner of the next automatically placed window (0 to 3).
int32_t& ImageShowCornerCounter();
// The counter steps back by one (a replaced window takes its corner again).
void ImageShowCornerStepBack();
