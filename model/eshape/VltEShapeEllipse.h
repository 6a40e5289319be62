#pragma once
// The elliptic free-drawing elements: the ellipse (type 7) and the elliptic arc (type 8).
// Both are defined by a centre C, a first-axis point A (the first semi-axis runs from C
// to A), a second-axis point B (only its distance from C counts: the second semi-axis is
// perpendicular to the first) and a start point S where the outline begins; the arc runs
// from S through a point M to its end E. Only x and y take part in the geometry.
#include "model/eshape/VltEShapeElm.h"

class VltEShapeEllipse : public VltEShapeElm {
 public:
  explicit VltEShapeEllipse(bool newIdentity = false);

  int Write(CFile& file) const override;
  int Read(CFile& file) override;
  int GetExtent(_FRECT* rect) override;
  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeEllipse>(*this); }
  int Recalc() override;
  int HitTest(EShapePick& pick) override;
  int WriteXml(KwXmlWrite& writer, int depth) const override;

  // The "Ellipse" element; 1 when it holds at least four points (the first four are
  // C, A, B, S).
  int ReadEllipseXml(const COXParserElement* element);

  LinePack line;
  FillPack fill;
  _FPOINT pts[4];          // C, A, B, S
  _FPOINT corners[4];      // of the ellipse's bounding rectangle, along its axes
  int32_t cacheFlags = 0;  // bit 0: the corners are valid
};

class VltEShapeEllipseArc : public VltEShapeElm {
 public:
  explicit VltEShapeEllipseArc(bool newIdentity = false);

  int Write(CFile& file) const override;
  int Read(CFile& file) override;
  int GetExtent(_FRECT* rect) override;
  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeEllipseArc>(*this); }
  int Recalc() override;
  int HitTest(EShapePick& pick) override;
  int WriteXml(KwXmlWrite& writer, int depth) const override;

  // The "EllipseArc" element; 1 when it holds at least six points (C, A, B, S, E, M).
  int ReadEllipseArcXml(const COXParserElement* element);
  // The arc polyline from S through M to E.
  int ArcPoints(KwArray<_FPOINT>& out) const;

  LinePack line;
  _FPOINT pts[6];  // C, A, B, S, E, M
  _FRECT extent;
  int32_t cacheFlags = 0;  // bit 0: the extent is valid
};
