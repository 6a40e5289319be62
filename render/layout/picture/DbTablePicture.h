#pragma once
// Attribute tables drawn as tables into their picture's frame (see DbTablePicture.cpp).
#include <cstdint>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"

class VltPaint;
class VltPicture;

namespace picture_paint {

// Where a picture drawn as an upright box (table, nested project) lands on the device.
// mode 0: unturned map; -1: turned map, picture kept upright about its centre; +1: turned
// map, picture turning with it (the device context is turned about its centre until
// EndTableFrame). `rect` is valid when `visible`.
struct TableFrame {
  int32_t mode = 0;
  bool visible = false;
  RECT rect{};
  _FRECT device{};
  int savedState = 0;
};
TableFrame PlaceTableFrame(VltPaint& paint, VltPicture& picture, bool needsGdiPlus);
void EndTableFrame(VltPaint& paint, const TableFrame& frame);

void DrawDbTablePicture(VltPaint& paint, VltPicture& picture);

}  // namespace picture_paint
