#pragma once
// Project pictures: another project drawn into a picture's frame (see ProjectPicture.cpp).
#include <cstdint>

class VltPaint;
class VltPicture;

namespace picture_paint {

void DrawProjectPicture(VltPaint& paint, VltPicture& picture);
// Nested project paints under way on this Runtime.
int32_t NestedProjectPaintCount();

}  // namespace picture_paint
