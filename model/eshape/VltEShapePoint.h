#pragma once
// The point-symbol element of the free-drawing layer (type 10): one point symbol of the
// rendering parameters at a point of the map, in its own point style or its sub-layer's.
#include "model/eshape/VltEShapeElm.h"

class VltEShapePoint : public VltEShapeElm {
 public:
  explicit VltEShapePoint(bool newIdentity = false);

  int Write(CFile& file) const override;
  int Read(CFile& file) override;
  int GetExtent(_FRECT* rect) override;
  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapePoint>(*this); }
  int HitTest(EShapePick& pick) override;
  int WriteXml(KwXmlWrite& writer, int depth) const override;

  // The "Point" element; always accepted (without "pos" it stands at the origin).
  int ReadPointXml(const COXParserElement* element);

  // The point style in effect: the sub-layer's when this one defers to it and the
  // sub-layer exists.
  const PointPack& StyleInEffect(const EShapePick& pick) const;
  // The corners of the symbol's frame on the device: (left, bottom), (left, top),
  // (right, top), (right, bottom). False when there is no view, no such symbol, a symbol
  // of another kind, or one of 2 pixels or less.
  bool SymbolBox(const EShapePick& pick, _FPOINT corners[4]) const;

  _FPOINT pos;
  PointPack style;
};
