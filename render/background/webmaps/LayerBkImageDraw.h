#pragma once
// What the layer background image step computes before it draws: the transparency and
// colour arguments of the image drawer, and the keyed map database's query.
//
// Field use of the layer's background-image settings: the transparent-colour flag, the
// transparent colour, the alpha flag as the draw mode, the alpha, the bit-mask record as
// the palette edit; option byte C0 keeps pixels hard when strongly magnified, C1 draws
// without GDI+, C2 is gray mode; the option word is the key colour's tolerance.
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class LayerBkImage;

// The keyed map database's address ("KeyedMap"/"Server", no default): unset, layers keyed
// to it show their own background image.
inline constexpr char16_t kKeyedMapSection[] = u"KeyedMap";
inline constexpr char16_t kKeyedMapServerKey[] = u"Server";

// The drawer's transparency: 0 when off; the tolerance OR 0xC0 when the tolerance is above
// 0; else the flag itself.
int32_t LayerBkImageTransparency(const LayerBkImage& settings);
// "Color", with 0xFE000000 in gray mode.
COLORREF LayerBkImageColour(const LayerBkImage& settings);

struct KeyedMapRequest {
  KwString k1, k2, tab, cmp;
  double x = 0, y = 0;  // seconds of arc
  int32_t width = 0, height = 0;
  double scale = 0;     // metres across the view
  int32_t cs = 0;       // 1 on JGD2000 or JGD2011
  double rotation = 0;  // degrees, as sent
};
// The query after the server's "/": the keys and texts percent-encoded.
KwString KeyedMapQuery(const KeyedMapRequest& request);
// The image size for a view of width x height pixels: the longer side at most `maxSize`.
void KeyedMapSize(int32_t width, int32_t height, int32_t maxSize, int32_t& w, int32_t& h);
