#pragma once
// Legends of rendering parameters drawn into a picture's frame (see PictureLegend.cpp).
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltPaint;
class VltPicture;
namespace gfx {
class DC;
}

namespace picture_paint {

// The code-range cell's text: "Default" ("デフォルト" on a Japanese interface) for the
// range of all codes, " %7d" for a single code, else " %7d - %7d".
KwString PaletteRangeText(int32_t from, int32_t to, bool japanese);
// One text in a cell with the selected font `font`, vertically centred; with `stretch` a
// text too large for the cell is drawn in a smaller font (not at all below 2 pixels).
void DrawFittedText(gfx::DC& dc, KwStringView text, int left, int top, int right, int bottom, bool stretch,
                    const LOGFONTW& font, bool centre);

void DrawPaletteLegend(VltPaint& paint, VltPicture& picture);
void DrawPaletteSlaveLegend(VltPaint& paint, VltPicture& picture);

}  // namespace picture_paint
