#pragma once
// Project pictures: another project drawn into a picture's frame (see ProjectPicture.cpp).
#include <cstdint>

class VltPaint;
class VltPicture;

namespace picture_paint {

void DrawProjectPicture(VltPaint& paint, VltPicture& picture);
// Nested project paints under way on this Runtime.
int32_t NestedProjectPaintCount();
// Caps the bytes of one off-screen band on this Runtime (0: a quarter of the free address
// space, at most 512 MiB); a small cap shows the banded rendering.
void SetNestedBandByteLimit(int64_t bytes);

}  // namespace picture_paint
