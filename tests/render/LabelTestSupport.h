#pragma once
// Small helpers of the label tests: the text outputs of a recording and a square vector
// symbol.
#include <string>
#include <vector>

#include "graphics/style/StyleRecords.h"
#include "platform/gfx/RecordingDC.h"
#include "render/EngineTestSupport.h"

namespace paint_test {

// The text outputs of a recording (not the text colour and alignment settings).
inline std::vector<gfx::RecordedCall> TextCalls(const gfx::RecordingDC& dc) {
  std::vector<gfx::RecordedCall> out;
  for (const auto& c : dc.Calls())
    if (c.name.find("Text") != std::string::npos && c.name != "SetTextColor" && c.name != "SetTextAlign")
      out.push_back(c);
  return out;
}

// A point pattern of the code: a red 5 x 5 square vector symbol with its origin at the
// lower left corner.
inline PntPat SquareSymbol(int32_t code) {
  PntPat p;
  p.Range0 = p.Range1 = code;
  p.Image = engine_test::Symbol({{2, engine_test::BrushPayload(0x0000FF), {0, 0, 5, 0, 5, 5, 0, 5}}}, 0, 0, 5, 5);
  p.ImageSize = uint32_t(p.Image->size());
  p.Factor = 1;
  return p;
}

}  // namespace paint_test
