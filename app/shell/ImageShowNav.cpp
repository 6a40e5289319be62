#include "app/shell/ImageShowNav.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
constexpr double kEps = 1e-9;
}

void ImageShowNav::FitToWindow() {
  if (m_cw <= 0 || m_ch <= 0) return;
  m_src = {0, 0, double(m_width - 1), double(m_height - 1)};
  const double w = m_width > 0 ? m_width : 0.1;
  const double h = m_height > 0 ? m_height : 0.1;
  m_zoom = (w / h > double(m_cw) / m_ch) ? m_cw / w : m_ch / h;
  m_dst = {0, 0, std::round(w * m_zoom), std::round(h * m_zoom)};
}

void ImageShowNav::ZoomTo(double z, const double* clientX, const double* clientY) {
  if (z > kMaxZoom || z < kMinZoom || m_cw <= 0 || m_ch <= 0) return;
  double cx = (m_src.left + m_src.right) / 2, cy = (m_src.top + m_src.bottom) / 2;
  if (clientX && clientY) ClientToPicture(*clientX, *clientY, cx, cy);
  m_src.left = std::max(0.0, cx - m_cw / z / 2);
  m_src.right = m_src.left + m_cw / z - 1;
  m_src.top = std::max(0.0, cy - m_ch / z / 2);
  m_src.bottom = m_src.top + m_ch / z - 1;
  m_zoom = z;
  Layout();
}

void ImageShowNav::Layout() {
  if (m_cw <= 0 || m_ch <= 0) return;
  // One axis: the whole picture when it fits at this zoom, else the client's worth of
  // pixels from the current start, pulled back from the far edge.
  auto axis = [this](int32_t size, int32_t client, double& s0, double& s1, double& d0, double& d1) {
    const double span = client / m_zoom;
    if (span >= size) {
      s0 = 0;
      s1 = size - 1;
      d0 = 0;
      d1 = std::round(size * m_zoom) - 1;
      return;
    }
    s1 = s0 + span - 1;
    if (s1 >= size) {
      s1 = size - 1;
      s0 = size - span;
    }
    d0 = 0;
    d1 = client - 1;
  };
  axis(m_width, m_cw, m_src.left, m_src.right, m_dst.left, m_dst.right);
  axis(m_height, m_ch, m_src.top, m_src.bottom, m_dst.top, m_dst.bottom);
}

void ImageShowNav::FitRect(ImageShowRect r) {
  if (m_cw <= 0 || m_ch <= 0) return;
  r.right = std::max(r.right, r.left + 4);
  r.bottom = std::max(r.bottom, r.top + 4);
  // Inclusive spans, so that a rectangle of the shown size keeps the zoom (a drag or a
  // repeated fit does not creep).
  const double w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  m_zoom = (w / h > double(m_cw) / m_ch) ? m_cw / w : m_ch / h;
  const double hx = m_cw / m_zoom / 2, hy = m_ch / m_zoom / 2;
  const double u = (r.left + r.right + 1) / 2, v = (r.top + r.bottom + 1) / 2;
  m_src.left = std::max(0.0, u - hx);
  m_src.top = std::max(0.0, v - hy);
  m_src.right = m_src.left + 2 * hx - 1;
  m_src.bottom = m_src.top + 2 * hy - 1;
  Layout();
}

bool ImageShowNav::CanPan() const {
  const bool outside =
      m_src.left > 0 || m_src.top > 0 || m_src.right + 1 < m_width || m_src.bottom + 1 < m_height;
  return outside && m_zoom > kMinZoom + kEps;
}

void ImageShowNav::ClientToPicture(double x, double y, double& px, double& py) const {
  const double dw = m_dst.right - m_dst.left, dh = m_dst.bottom - m_dst.top;
  px = dw != 0 ? (x - m_dst.left) / dw * (m_src.right - m_src.left) + m_src.left : m_src.left;
  py = dh != 0 ? (m_dst.bottom - y) / dh * (m_src.bottom - m_src.top) + m_src.top : m_src.top;
}

void ImageShowNav::PictureToClient(double px, double py, int32_t& x, int32_t& y) const {
  const double sw = m_src.right - m_src.left, sh = m_src.bottom - m_src.top;
  x = int32_t(sw != 0 ? (px - m_src.left) / sw * (m_dst.right - m_dst.left) + m_dst.left : m_dst.left);
  y = int32_t(sh != 0 ? m_dst.bottom - (py - m_src.top) / sh * (m_dst.bottom - m_dst.top) : m_dst.bottom);
}

bool ImageShowNav::DragStart(int32_t x, int32_t y) {
  if (!CanPan()) return false;
  m_dragging = true;
  m_dragX = m_lastX = x;
  m_dragY = m_lastY = y;
  m_dragSrc = m_lastSrc = m_src;
  return true;
}

void ImageShowNav::DragMove(int32_t x, int32_t y) {
  if (!m_dragging || std::abs(x - m_lastX) + std::abs(y - m_lastY) < 2) return;
  // The picture point under the drag start comes under the pointer (rows count upward).
  ImageShowRect s = m_dragSrc;
  const double dx = (x - m_dragX) / m_zoom, dy = (y - m_dragY) / m_zoom;
  s.left -= dx;
  s.right -= dx;
  s.top += dy;
  s.bottom += dy;
  if (std::abs(s.left - m_lastSrc.left) + std::abs(s.top - m_lastSrc.top) < 2) return;
  m_lastSrc = s;
  m_lastX = x;
  m_lastY = y;
  // The zoom stays; the shown part moves and stays within the picture.
  m_src.left = std::max(0.0, s.left);
  m_src.top = std::max(0.0, s.top);
  Layout();
}

bool ImageShowNav::Wheel(int32_t delta, int32_t x, int32_t y, uint32_t keys, bool* movePointer) {
  if (movePointer) *movePointer = false;
  m_wheelRemainder += delta;
  if (std::abs(m_wheelRemainder) < 120) return false;
  const int32_t notches = m_wheelRemainder / 120;
  m_wheelRemainder %= 120;
  if (m_cw <= 0 || m_ch <= 0) return false;
  // One step per message: half or twice the shown part, never past the zoom limits.
  double f;
  if (notches > 0) {
    if (!CanZoomIn()) return false;
    f = std::max(0.5, m_zoom / kMaxZoom);
  } else {
    if (!CanPan()) return false;
    f = std::min(2.0, m_zoom / kMinZoom);
  }
  const double w = m_cw / m_zoom, h = m_ch / m_zoom;
  const double nw = w * f, nh = h * f;
  double px, py;
  ClientToPicture(x, y, px, py);
  double left, top;
  if (keys & kWheelShift) {
    left = px - nw / 2;
    top = py - nh / 2;
    if (movePointer) *movePointer = true;
  } else if (keys & kWheelCtrl) {
    left = px - (px - m_src.left) * f;
    top = py - (py - m_src.top) * f;
  } else {
    const double cx = m_src.left + w / 2, cy = m_src.top + h / 2;
    left = cx - nw / 2;
    top = cy - nh / 2;
  }
  FitRect({left, top, left + nw - 1, top + nh - 1});
  return true;
}

void ImageShowAreaSize(int32_t pictureWidth, int32_t pictureHeight, int32_t size, int32_t screenWidth,
                       int32_t screenHeight, int32_t& width, int32_t& height) {
  width = std::min({size, pictureWidth, screenWidth / 2});
  height = std::min({size, pictureHeight, screenHeight / 2});
  if (pictureWidth <= 0 || pictureHeight <= 0) return;
  if (pictureHeight > pictureWidth)
    width = int32_t(double(pictureWidth) / pictureHeight * height);
  else
    height = int32_t(double(pictureHeight) / pictureWidth * width);
}

void ImageShowCornerPosition(const ImageShowRect& area, int32_t width, int32_t height, int32_t corner, int32_t& x,
                             int32_t& y) {
  const bool right = corner == 0 || corner == 1, bottom = corner == 1 || corner == 2;
  x = int32_t(right ? area.right - width : area.left);
  y = int32_t(bottom ? area.bottom - height : area.top);
}

int32_t& ImageShowCornerCounter() {
  static int32_t counter = 0;
  return counter;
}

void ImageShowCornerStepBack() {
  int32_t& c = ImageShowCornerCounter();
  c = (c + 3) % 4;
}
