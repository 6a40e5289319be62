#pragma once
// A sub-layer of the free-drawing layer: a named entry that carries the default styles
// of the elements assigned to it (their Layer field holds its id), the reference scale at
// which scale-dependent sizes are drawn at their nominal size, a visibility status and a
// key list.
#include <cstdint>
#include <vector>

#include "model/eshape/EShapePacks.h"
#include "model/eshape/VltEShapeElm.h"
#include "platform/KwString.h"

class COXParserElement;
class KwXmlWrite;

class EShapeLayer {
 public:
  static constexpr double kDefaultRefScale = 1000;

  EShapeLayer();

  bool IsVisible() const { return (status & 1) != 0; }

  // The "EShapeLayer" element with its four style children and its keys; 1.
  int WriteXml(KwXmlWrite& writer, int depth) const;
  // Reads attributes and children (names in any case; absent ones keep their values);
  // every named key is appended, also a second one of the same name. 1.
  int ReadXml(const COXParserElement* element);

  LinePack line;
  FillPack fill;
  TextPack text;
  PointPack point;
  uint32_t id = 0;
  KwString title;
  double refScale = kDefaultRefScale;  // scale denominator of the nominal sizes
  int32_t status = 1;                  // bit 0: visible
  std::vector<_EShapePair> keys;
};
