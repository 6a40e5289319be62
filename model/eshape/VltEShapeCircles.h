#pragma once
// The round free-drawing elements, each defined by a few points with its centre, radius
// and extent cached: VltEShapeCirCR (circle by centre and a rim point, type 2),
// VltEShapeCirP3 (circle through three points, type 3), VltEShapeArcP3 (arc through three
// points, type 6) and VltEShapeFan (the sector bounded by such an arc and the radii to
// its ends, type 4). Collinear defining points give no circle and so no extent.
#include "model/eshape/VltEShapeElm.h"

class VltEShapeCirCR : public VltEShapeElm {
 public:
  explicit VltEShapeCirCR(bool newIdentity = false);

  int Write(CFile& file) const override;
  int Read(CFile& file) override;
  int GetExtent(_FRECT* rect) override;
  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeCirCR>(*this); }
  int Recalc() override;
  int HitTest(EShapePick& pick) override;
  int WriteXml(KwXmlWrite& writer, int depth) const override;

  // The "CirCR" element: the first point is the centre, the second the rim point; 1 when
  // it holds at least two points.
  int ReadCirCRXml(const COXParserElement* element);

  LinePack line;
  FillPack fill;
  _FPOINT centre;
  _FPOINT rim;
  double radius = 0;
  _FRECT extent;
  int32_t cacheFlags = 0;  // bit 0: radius and extent are valid
};

// What the elements defined by three points share: start, a point on the arc, end.
class VltEShapeP3 : public VltEShapeElm {
 public:
  int Write(CFile& file) const override;
  int Read(CFile& file) override;
  int GetExtent(_FRECT* rect) override;
  int WriteXml(KwXmlWrite& writer, int depth) const override;

  LinePack line;
  _FPOINT pts[3];
  _FPOINT centre;
  double radius = 0;
  _FRECT extent;
  int32_t cacheFlags = 0;  // bit 0: centre, radius and extent are valid

 protected:
  VltEShapeP3(int32_t type, bool newIdentity) : VltEShapeElm(type, newIdentity) {}
  virtual const FillPack* Fill() const { return nullptr; }
  virtual FillPack* Fill() { return nullptr; }
  virtual const char16_t* Tag() const = 0;
  // Line style, fill style (where there is one) and the first three points; 1 when there
  // were three.
  int ReadXmlP3(const COXParserElement* element);
  // The centre and radius of the circle through the three points; 0 when collinear.
  int Circle(_FPOINT& c, double& r) const;
  // The arc polyline from the first through the second to the third point.
  void ArcPoints(int segments, KwArray<_FPOINT>& out) const;
  // Vertex step over the three points.
  int HitDefiningPoints(EShapePick& pick);
};

class VltEShapeArcP3 : public VltEShapeP3 {
 public:
  explicit VltEShapeArcP3(bool newIdentity = false);

  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeArcP3>(*this); }
  int Recalc() override;
  int HitTest(EShapePick& pick) override;

  // The "ArcP3" element (line style and points); 1 when it holds at least three points.
  int ReadArcP3Xml(const COXParserElement* element);

 protected:
  const char16_t* Tag() const override { return u"ArcP3"; }
};

class VltEShapeCirP3 : public VltEShapeP3 {
 public:
  explicit VltEShapeCirP3(bool newIdentity = false);

  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeCirP3>(*this); }
  int Recalc() override;
  int HitTest(EShapePick& pick) override;

  // The "CirP3" and "FanP3" elements; 1 when they hold at least three points.
  int ReadCirP3Xml(const COXParserElement* element);

  FillPack fill;

 protected:
  VltEShapeCirP3(int32_t type, bool newIdentity) : VltEShapeP3(type, newIdentity) {}
  const FillPack* Fill() const override { return &fill; }
  FillPack* Fill() override { return &fill; }
  const char16_t* Tag() const override { return u"CirP3"; }
};

// Shares the three-point circle's layout and reader.
class VltEShapeFan : public VltEShapeCirP3 {
 public:
  explicit VltEShapeFan(bool newIdentity = false);

  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeFan>(*this); }
  int Recalc() override;
  int HitTest(EShapePick& pick) override;

 protected:
  const char16_t* Tag() const override { return u"FanP3"; }
};
