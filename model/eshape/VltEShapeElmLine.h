#pragma once
// The free-drawing elements made of a list of points: the polyline (type 1, or 13 when it
// is drawn with its arrowheads) and the polygon (type 12, a polyline with a fill style).
// A ring whose first and last points are equal counts as closed and has an inside.
#include "model/eshape/VltEShapeElm.h"

class VltEShapeElmLine : public VltEShapeElm {
 public:
  explicit VltEShapeElmLine(bool newIdentity = false, bool arrow = false);

  int Write(CFile& file) const override;
  int Read(CFile& file) override;
  int GetExtent(_FRECT* rect) override;
  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeElmLine>(*this); }
  int Recalc() override;
  int HitTest(EShapePick& pick) override;
  int WriteXml(KwXmlWrite& writer, int depth) const override;

  // The "Polyline" element; 1 when it holds at least two points.
  int ReadPolylineXml(const COXParserElement* element);

  LinePack line;
  KwArray<_FPOINT> points;
  _FRECT extent;
  // Bit 0: the extent is valid. A new element counts its all-zero extent as valid until
  // the first Recalc.
  int32_t cacheFlags = 1;

 protected:
  VltEShapeElmLine(int32_t type, bool newIdentity) : VltEShapeElm(type, newIdentity) {}
  // The fill style, for the classes that have one.
  virtual const FillPack* Fill() const { return nullptr; }
  virtual FillPack* Fill() { return nullptr; }
  virtual const char16_t* Tag() const { return u"Polyline"; }
  int ReadXmlPoints(const COXParserElement* element);
};

class VltEShapeElmArea : public VltEShapeElmLine {
 public:
  explicit VltEShapeElmArea(bool newIdentity = false);

  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeElmArea>(*this); }
  // The "Polygon" element; 1 when it holds at least two points.
  int ReadPolygonXml(const COXParserElement* element);

  FillPack fill;

 protected:
  const FillPack* Fill() const override { return &fill; }
  FillPack* Fill() override { return &fill; }
  const char16_t* Tag() const override { return u"Polygon"; }
};
