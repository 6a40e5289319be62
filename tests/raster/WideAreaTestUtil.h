#pragma once
// What the wide-area set's tests share: a plane frame and a picture header of a given size.
#include "model/base/CoordInfo.h"
#include "platform/KwRecords.h"

namespace raster_test {

inline CoordInfoData Plane(double x0, double y0, double x1, double y1) {
  CoordInfo c;
  c.Data().Type = CoordInfoData::kTypePlane;
  c.Data().RectKei = 9;
  c.Data().RectCorners[0] = {x0, y0, 0};
  c.Data().RectCorners[2] = {x1, y1, 0};
  c.Recalc();
  CoordInfoData d;
  return c.GetCoordParam(d);
}

inline BITMAPINFOHEADER Header(int w, int h, int bits) {
  BITMAPINFOHEADER header;
  header.biWidth = w;
  header.biHeight = h;
  header.biBitCount = uint16_t(bits);
  return header;
}

}  // namespace raster_test
