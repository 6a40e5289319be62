#pragma once
// The rows of the grid dialog's pen lists: a sample line of each pen style, and each width as
// text beside a sample line. `chosen` is the list's chosen position. In the drop-down list
// the chosen row and the highlighted one are filled in orange tones, leaving a one-pixel
// white border; the closed list's selection field shows its row on white (a width as its
// text alone, centred).
#include <cstdint>

#include "platform/KwRecords.h"

namespace gfx {
class DC;
}

using GridPenRowDrawer = void (*)(gfx::DC& dc, const RECT& row, int32_t item, int32_t chosen, bool highlighted,
                                  bool inList);

void DrawGridPenStyleRow(gfx::DC& dc, const RECT& row, int32_t item, int32_t chosen, bool highlighted, bool inList);
void DrawGridPenWidthRow(gfx::DC& dc, const RECT& row, int32_t item, int32_t chosen, bool highlighted, bool inList);
