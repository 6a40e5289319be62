#pragma once
// The quick print dialog's preview: it computes the print layout for the dialog's mode,
// scale and paper or poster, writes it into the dialog's working settings, checks the web-map
// tiles a chosen zoom would need, and draws a picture of the page (paper, map area, the map at
// preview resolution and, for a poster, the grid of printer sheets).
#include <cstdint>
#include <functional>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class CTrHoundDoc;
struct PrintQuickState;
namespace gfx {
class DC;
}

// Messages to the dialog: the map fits the page (0x500) or is larger (0x501), with the page
// size in tenths of millimetres.
using PreviewPost = std::function<void(uint32_t message, uint64_t wParam, int64_t lParam)>;

class QPrintPreview {
 public:
  QPrintPreview();  // reads the reference point
  // Layout and tile check (and with `message` null the map too) into `target` of cw x ch.
  // -1 nothing computed (scale <= 10 or no printer), 0 done, 1 many tiles (warning), 2 too many.
  int32_t Render(gfx::DC& target, int32_t cw, int32_t ch, PrintQuickState& state, CTrHoundDoc& doc,
                 KwString* message, const PreviewPost& post);
  const _FPOINT& Reference() const { return m_reference; }

 private:
  _FPOINT m_reference{};
};
