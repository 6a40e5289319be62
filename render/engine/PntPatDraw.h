#pragma once
// Drawing one point symbol (a bitmap or a vector symbol) at a device point: scaled,
// recoloured on request, as a white footprint on request, and turned (bitmaps only with
// the anti-aliased context).
#include <cstdint>

#include "graphics/KwDib.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

class KwGdiContext;

constexpr COLORREF kNoOverrideColor = 0xFFFFFFFF;

// dpi 0 or less: the dc's (vector symbols); overrideColor kNoOverrideColor for none;
// rotation in degrees, counter-clockwise on the screen.
void DrawPntPat(KwGdiContext* context, gfx::DC& dc, const PntPat& pntPat, POINT point, double scale, int dpi,
                int footprint, double sizeFactor, COLORREF overrideColor, double rotation);
// Without a context, override or rotation.
void DrawPntPatGdi(gfx::DC& dc, const PntPat& pntPat, POINT point, double scale, int dpi, int footprint,
                   double sizeFactor);

// The colour that stands for a vector symbol: the last drawable segment's pen or fill
// colour; defaultColor for bitmaps and records without an image.
COLORREF GetPntPatColor(const PntPat& pntPat, COLORREF defaultColor);
// White symbol parts stay white under an override.
inline COLORREF OverrideUnlessWhite(COLORREF styleColor, COLORREF overrideColor) {
  return styleColor == 0xFFFFFF ? styleColor : overrideColor;
}

// The palette DIB of a symbol recoloured to overrideColor (entries of red 255, or of the
// transparent colour's grey level when tpMode is set, are kept); empty when the DIB cannot
// be reduced to a palette.
PackedDib RecolorSymbolDib(const PackedDib& dib, const PntPat& pntPat, COLORREF overrideColor);
