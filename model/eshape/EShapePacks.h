#pragma once
// The style records of the free-drawing elements and their sub-layers: line, fill, text
// and point styles. Each is a fixed record in the elements' binary form (written field by
// field, little-endian, padding as zeros); line and fill styles also have an XML child.
// A style type of -1 defers to the sub-layer's record.
//
// Colours are 0xAABBGGRR: alpha in the top byte, then blue, green and red.
#include <cstdint>

#include "platform/KwBinary.h"
#include "platform/KwRecords.h"

class COXParserElement;
class KwXmlWrite;

constexpr uint32_t MakeArgb(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t(alpha) << 24 | uint32_t(blue) << 16 | uint32_t(green) << 8 | uint32_t(red);
}

inline constexpr uint32_t kArgbOpaqueBlack = MakeArgb(255, 0, 0, 0);
inline constexpr uint32_t kArgbOpaqueWhite = MakeArgb(255, 255, 255, 255);
inline constexpr uint32_t kArgbOpaqueRed = MakeArgb(255, 255, 0, 0);
inline constexpr uint32_t kArgbOpaqueBlue = MakeArgb(255, 0, 0, 255);

struct LinePack {
  static constexpr size_t kSize = 28;
  int32_t type = -1;  // line-style code of the layer's rendering parameters
  uint16_t arrowS = 2;
  uint16_t arrowE = 1;
  float width = 0.1f;
  float arrowSS = 5.0f;  // millimetres
  float arrowES = 5.0f;
  uint32_t col = kArgbOpaqueBlack;
  uint8_t fix = 0;  // non-zero: sizes do not scale with the map

  void Write(KwBinaryWriter& w) const;
  bool Read(KwBinaryReader& r);
  bool operator==(const LinePack&) const = default;
};

struct FillPack {
  static constexpr size_t kSize = 12;
  int32_t type = -1;  // fill-style code of the layer's rendering parameters
  uint32_t col = kArgbOpaqueRed;
  uint32_t col2 = kArgbOpaqueWhite;  // second colour of patterned fills

  void Write(KwBinaryWriter& w) const;
  bool Read(KwBinaryReader& r);
  bool operator==(const FillPack&) const = default;
};

struct TextPack {
  static constexpr size_t kSize = 120;
  float size[3] = {2.5f, 0, 0};
  uint8_t fix = 0;
  uint8_t frame = 0;
  uint8_t mask = 0;
  uint8_t shadow = 0;
  uint8_t bylayer = 1;
  uint32_t col = kArgbOpaqueBlack;
  uint32_t col2 = kArgbOpaqueWhite;
  LOGFONTW font;  // the stock GUI font unless set

  TextPack();
  void Write(KwBinaryWriter& w) const;
  bool Read(KwBinaryReader& r);
  bool operator==(const TextPack&) const = default;
};

struct PointPack {
  static constexpr size_t kSize = 24;
  float size = 2.5f;
  float angle = 0;
  int32_t type = 0;
  int32_t symbol = 0;
  uint32_t col = kArgbOpaqueBlue;
  uint8_t bylayer = 1;
  uint8_t fix = 0;

  void Write(KwBinaryWriter& w) const;
  bool Read(KwBinaryReader& r);
  bool operator==(const PointPack&) const = default;
};

// The "linepack", "fillpack", "textpack" and "pointpack" children, one line each.
void WriteLinePackXml(KwXmlWrite& writer, int depth, const LinePack& pack);
void WriteFillPackXml(KwXmlWrite& writer, int depth, const FillPack& pack);
void WriteTextPackXml(KwXmlWrite& writer, int depth, const TextPack& pack);
void WritePointPackXml(KwXmlWrite& writer, int depth, const PointPack& pack);
// Reads the attributes of such a child (names in any case); absent ones keep their values.
// Of the text style's font only the face name (at most 31 units), weight, italic,
// underline and strike-out are read.
void ReadLinePackXml(const COXParserElement* element, LinePack& pack);
void ReadFillPackXml(const COXParserElement* element, FillPack& pack);
void ReadTextPackXml(const COXParserElement* element, TextPack& pack);
void ReadPointPackXml(const COXParserElement* element, PointPack& pack);

// A number read as text may lie beyond the float range; it becomes an infinity there
// instead of an undefined conversion.
float EShapeNarrowFloat(double v);
