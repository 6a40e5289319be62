#pragma once
// The text element of the free-drawing layer (type 9): one text placed at a point of the
// map in its own text style, or in its sub-layer's when the style says "by layer". Its
// pick box is the text's box on the device, turned with the text and the view.
#include "model/eshape/VltEShapeElm.h"

class VltEShapeText : public VltEShapeElm {
 public:
  explicit VltEShapeText(bool newIdentity = false);

  int Write(CFile& file) const override;
  int Read(CFile& file) override;
  int GetExtent(_FRECT* rect) override;
  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeText>(*this); }
  int HitTest(EShapePick& pick) override;
  int WriteXml(KwXmlWrite& writer, int depth) const override;

  // The "Text" element; 1 when it has a "pos" child and a "string" child with a text.
  int ReadTextXml(const COXParserElement* element);

  // The corners of the text's box on the device: the anchor (top left) second, then along
  // the text's direction and downwards. False without a view, a measurer or a text.
  bool TextBox(const EShapePick& pick, _FPOINT corners[4]) const;

  _FPOINT pos;
  KwString text;
  TextPack style;
  float angle[2] = {0, 0};  // angle[1]: rotation in degrees, counter-clockwise
  uint8_t align = 0;
  uint8_t direction = 0;
};
