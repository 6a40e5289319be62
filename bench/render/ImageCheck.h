#pragma once
// Comparing the picture our painter made with its peer's, for the render benchmarks. Two
// rasterisers never agree on every edge pixel, so the comparison states its tolerance:
// the share of pixels that differ by more than a few levels, the largest difference of
// the mean over square blocks of pixels, and the difference of the total darkness (how
// much the white background was covered), which another rounding of coverage barely moves
// but a missing, doubled, wider or differently coloured drawing does. A picture without
// ink cannot pass. With TRH_BENCH_PICTURES naming a folder, both
// pictures are also written there as PNG files, to be looked at.
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/PeerTiming.h"

namespace bench_peer {

// The pixels of one picture: 32 bits a pixel, either Cairo's (a native-endian word
// 0xAARRGGBB) or bytes in R, G, B, A order (Mapnik's).
struct Picture {
  const uint8_t* data = nullptr;
  int width = 0, height = 0, stride = 0;
  bool rgbaBytes = false;

  static Picture OfCairo(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface), false};
  }
  // Red, green and blue of a pixel.
  void Rgb(int x, int y, int out[3]) const {
    const uint8_t* p = data + size_t(y) * size_t(stride) + size_t(x) * 4;
    if (rgbaBytes) {
      out[0] = p[0], out[1] = p[1], out[2] = p[2];
    } else {
      uint32_t w;
      std::memcpy(&w, p, 4);
      out[0] = int(w >> 16 & 0xFF), out[1] = int(w >> 8 & 0xFF), out[2] = int(w & 0xFF);
    }
  }
};

// How closely two pictures must agree. The defaults suit two pictures made by the same
// rasteriser, one of them perhaps from longer paths (where strokes of one path meet, a few
// pixels come out otherwise); OtherRasteriser those of two rasterisers (AGG, Cairo, our
// thin-line strokes), which work out edge coverage to different precision (Cairo in
// fifteenths of a pixel row) and differ where a line overlaps itself (AGG adds the
// coverage of the overlapping parts, Cairo unites them) and in how an aliased pixel is
// chosen: many pixels differ by a few levels, the picture as a whole does not.
struct PictureTolerance {
  int levels = 8;              // a pixel differs when a channel differs by more than this
  double differLimit = 0.01;   // the share of pixels that may differ
  int block = 32;              // side of the blocks whose means are compared
  double blockLimit = 8;       // the largest allowed difference of a block's mean (levels)
  double darknessLimit = 0.01; // the largest relative difference of the total darkness

  static PictureTolerance OtherRasteriser() { return {8, 0.20, 32, 16, 0.08}; }
};

// Writes the picture as a PNG file.
inline void SavePicture(const Picture& picture, const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
  uint8_t* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      int rgb[3];
      picture.Rgb(x, y, rgb);
      const uint32_t w = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
      std::memcpy(data + size_t(y) * stride + size_t(x) * 4, &w, 4);
    }
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

// `name` names the PNG files written when TRH_BENCH_PICTURES is set. Ink is what is not
// the background colour (0xRRGGBB), darkness how far the pixels are from it.
inline Check ComparePictures(const Picture& ours, const Picture& peer, const PictureTolerance& t,
                             const std::string& name, uint32_t background = 0xFFFFFF) {
  if (ours.width != peer.width || ours.height != peer.height || !ours.data || !peer.data)
    return Failed("the pictures differ in size");
  if (const char* folder = std::getenv("TRH_BENCH_PICTURES")) {
    std::string file = name;
    for (char& c : file)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    SavePicture(ours, std::string(folder) + "/" + file + "-ours.png");
    SavePicture(peer, std::string(folder) + "/" + file + "-peer.png");
  }
  const int w = ours.width, h = ours.height, b = t.block;
  const int bw = (w + b - 1) / b, bh = (h + b - 1) / b;
  std::vector<int64_t> sumOurs(size_t(bw) * bh * 3, 0), sumPeer(size_t(bw) * bh * 3, 0);
  int64_t differ = 0, inkOurs = 0, inkPeer = 0, darkOurs = 0, darkPeer = 0;
  const int bg[3] = {int(background >> 16 & 0xFF), int(background >> 8 & 0xFF), int(background & 0xFF)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int a[3], p[3];
      ours.Rgb(x, y, a);
      peer.Rgb(x, y, p);
      int worst = 0;
      const size_t k = (size_t(y / b) * bw + size_t(x / b)) * 3;
      for (int c = 0; c < 3; ++c) {
        worst = std::max(worst, std::abs(a[c] - p[c]));
        sumOurs[k + c] += a[c];
        sumPeer[k + c] += p[c];
        darkOurs += std::abs(bg[c] - a[c]);
        darkPeer += std::abs(bg[c] - p[c]);
      }
      differ += worst > t.levels;
      inkOurs += a[0] != bg[0] || a[1] != bg[1] || a[2] != bg[2];
      inkPeer += p[0] != bg[0] || p[1] != bg[1] || p[2] != bg[2];
    }
  double worstBlock = 0;
  for (int by = 0; by < bh; ++by)
    for (int bx = 0; bx < bw; ++bx) {
      const double n = double(std::min(b, w - bx * b)) * std::min(b, h - by * b);
      const size_t k = (size_t(by) * bw + bx) * 3;
      for (int c = 0; c < 3; ++c)
        worstBlock = std::max(worstBlock, std::abs(double(sumOurs[k + c] - sumPeer[k + c])) / n);
    }
  const double share = double(differ) / (double(w) * h);
  const double darkness = darkPeer > 0 ? std::abs(double(darkOurs - darkPeer)) / double(darkPeer) : 1;
  char what[400];
  std::snprintf(what, sizeof what,
                "ink ours %lld / peer %lld px, darkness differs by %.2f %% (limit %.3g %%); %.3f %% of pixels differ "
                "by more than %d levels (limit %.3g %%); %dx%d block means within %.1f levels (limit %.3g)",
                static_cast<long long>(inkOurs), static_cast<long long>(inkPeer), darkness * 100, t.darknessLimit * 100,
                share * 100, t.levels, t.differLimit * 100, b, b, worstBlock, t.blockLimit);
  const bool pass = inkOurs > 0 && inkPeer > 0 && darkness <= t.darknessLimit && share <= t.differLimit &&
                    worstBlock <= t.blockLimit;
  return pass ? Passed(what) : Failed(what);
}

}  // namespace bench_peer
