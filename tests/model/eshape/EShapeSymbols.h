#pragma once
// Point symbols for the free-drawing symbol tests and fuzz target (no test framework):
// code 1 a vector symbol framed from (-5, -5) to (5, 5) with its anchor at the centre,
// code 2 a 20 by 10 bitmap anchored at (2, 3), code 3 an extended symbol.
#include <memory>
#include <vector>

#include "graphics/style/VSymbol.h"
#include "model/render/RenderParams.h"
#include "platform/gfx/Bitmap.h"

namespace eshape_test {

inline void AddEShapeSymbols(RenderParams& params) {
  PntPat pats[3];
  VSymbolHeader head;
  head.Rect[0] = head.Rect[1] = -5;
  head.Rect[2] = head.Rect[3] = 5;
  KwBinaryWriter w;
  head.Write(w);
  pats[0].Range0 = pats[0].Range1 = 1;
  pats[0].Image = std::make_shared<std::vector<uint8_t>>(w.Buffer());
  gfx::Bitmap bitmap(20, 10, gfx::BitmapFormat::Rgb24);
  pats[1].Range0 = pats[1].Range1 = 2;
  pats[1].Spot = {2, 3};
  pats[1].Image = std::make_shared<std::vector<uint8_t>>(bitmap.ToPackedDib(24));
  pats[2] = pats[0];
  pats[2].Range0 = pats[2].Range1 = 3;
  pats[2].ExPat = 0x10000000;
  for (PntPat& p : pats) p.ImageSize = uint32_t(p.Image->size());
  params.AddPntPats(pats, 3, 0);
}

}  // namespace eshape_test
