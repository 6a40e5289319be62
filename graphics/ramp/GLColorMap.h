#pragma once
// A colour ramp: colour stops (single values, or ranges of one constant colour) turned into
// a colour for any value by interpolating in HSV, and into a 24-bit ramp bitmap with
// optional contour bands painted over it. The point-cloud display builds one per colouring.
#include <array>
#include <cstdint>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"

// One colour stop; the point-cloud parameters store their stops in this layout.
struct ColorStop {
  uint32_t colour = 0;  // 0x00BBGGRR
  int32_t reserved = 0;
  double value = 0;     // kind 0
  int32_t wrapHue = 0;  // non-zero: towards the next stop the hue runs through red
  int32_t kind = 0;     // 0 one value, 1 a range low..high of one colour
  double low = 0;
  double high = 0;
  double hue = 0;  // filled by GLColorMap::AddStop
  double saturation = 0;
  double brightness = 0;
};

// One band of contour stripes: a stripe of `width` just above every multiple of `interval`.
struct ContourBand {
  int32_t enabled = 0;
  uint32_t colour = 0;  // 0x00BBGGRR
  double interval = 0;
  double width = 0;
};

class GLColorMap {
 public:
  static constexpr int kMaxStops = 256;
  static constexpr int kMaxBands = 10;

  GLColorMap() { Clear(); }
  virtual ~GLColorMap() { Clear(); }

  // Replaces the stops when some are given (the caller's records receive their HSV) and
  // sorts them; at most kMaxStops are taken. Bands are copied, at most kMaxBands.
  void SetStops(int stopCount, ColorStop* stops, int bandCount, const ContourBand* bands);
  // Fills the stop's HSV and replaces the held stop FindStop reports, or appends it.
  // 1, or 0 when the table is full and the stop is new.
  int AddStop(ColorStop* stop);
  int FindStop(const ColorStop* stop) const;
  int SortStops();
  // 0 (both 0) without stops.
  int GetRange(double* min, double* max) const;
  void LookupColour(double v, unsigned char* red, unsigned char* green, unsigned char* blue);
  // A packed 24-bit DIB the caller owns; empty when it cannot be made.
  PackedDib CreateRampBitmap(int width, int height);

  int GetStopCount() const { return m_stopCount; }
  const ColorStop& GetStop(int i) const { return m_stops[static_cast<size_t>(i)]; }
  int GetBandCount() const { return m_bandCount; }

 private:
  void Clear();
  void ExpandStops();

  int m_stopCount = 0;
  std::array<ColorStop, kMaxStops> m_stops;
  std::array<ColorStop, kMaxStops> m_expanded;
  int m_bandCount = 0;
  std::array<ContourBand, kMaxBands> m_bands;
  int m_expandedCount = -1;
};

// Lowest and highest value of an unsorted stop array (a range counts with both ends);
// 0 with min = max = 0 when it is empty.
int ColorStopsRange(int count, const ColorStop* stops, double* min, double* max);
