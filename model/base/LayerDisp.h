#pragma once
// Two small records that the style elements of the model's XML carry and that the layer
// and rendering subsystems keep: the display settings of one item kind of a layer, and
// the extension of a label font.
#include <array>
#include <cstdint>

#include "platform/KwRecords.h"

// Display settings of one item kind of a layer. A layer holds ten, the first eight in the
// order node, node BK, arc, arc BK, polygon, polygon BK, point, point BK.
struct LayerDisp {
  std::array<uint8_t, 8> Shape{};   // shape values
  std::array<uint8_t, 8> Attrib{};  // attribute values
  uint8_t Horzontal = 0;
  uint8_t SizeFix = 0;
  uint8_t NoGdiplus = 0;
  uint8_t NoMark = 0;
  LOGFONTW Font;
  COLORREF FontColor = 0;  // negative (top bit set): no colour
  bool operator==(const LayerDisp&) const = default;
};

// Number of displays of a layer, and of those the XML carries.
inline constexpr int kLayerDispCount = 10;
inline constexpr int kLayerDispXmlCount = 8;

// The 40-byte extension of a label font.
struct FontExtension {
  static constexpr int32_t kInUse = 40;
  int32_t Size = 0;  // kInUse when the extension applies, else 0
  int32_t FontFlag = 0;
  std::array<uint8_t, 8> Unused{};
  double FontHeight = 0;
  double FontWidth = 0;
  double FontPitch = 0;
  bool operator==(const FontExtension&) const = default;
};
