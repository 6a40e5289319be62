#include "model/base/CoordBlockConvert.h"

#include <algorithm>

int ConvertCoordBlock(Convert2000& service, CoordInfoData& data) {
  if (data.Type == CoordInfoData::kTypePaper) return 0;
  const bool degrees = data.Type == CoordInfoData::kTypeDegrees;
  _FPOINT* corners = degrees ? data.DegCorners : data.RectCorners;
  DatumFrame frame;
  frame.type = data.Type;
  frame.planeZone = data.RectKei;
  frame.datum = data.JGD;
  std::copy_n(corners, 4, frame.corners);
  const int result = service.ConvertCoordBlock(frame);
  std::copy_n(frame.corners, 4, corners);
  data.JGD = uint8_t(frame.datum);
  if (frame.rotated) (degrees ? data.DegFrameMode : data.RectFrameMode) = 1;
  return result;
}
