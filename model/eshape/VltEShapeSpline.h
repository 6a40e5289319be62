#pragma once
// The spline element (type 11): control points and an options word that stand for a
// smooth curve. Only the control points are stored; the extent and the hit test use the
// curve computed from them.
//
// Options: bits 0 to 3 the spline type ("sptype"), bit 15 a closed spline ("close").
// Spline type 1, open, is a uniform cubic B-spline; every other value an interpolating
// spline through the control points.
#include "model/eshape/VltEShapeElm.h"

class VltEShapeSpline : public VltEShapeElm {
 public:
  static constexpr int32_t kClosed = 0x8000;
  static constexpr int32_t kTypeMask = 0xF;
  // Steps per span of the interpolating spline.
  static constexpr int kInterpolateSteps = 32;

  explicit VltEShapeSpline(bool newIdentity = false);

  int Write(CFile& file) const override;
  int Read(CFile& file) override;
  int GetExtent(_FRECT* rect) override;
  std::unique_ptr<VltEShapeElm> Clone() const override { return std::make_unique<VltEShapeSpline>(*this); }
  int Recalc() override;
  int HitTest(EShapePick& pick) override;
  int WriteXml(KwXmlWrite& writer, int depth) const override;

  // The "Spline" element; 1 when it holds at least 4 control points.
  int ReadSplineXml(const COXParserElement* element);

  bool IsClosed() const { return (options & kClosed) != 0; }
  // The curve into out; 1 when it has more than one point (none for type 0 or fewer
  // than 4 control points).
  int MakeCurve(KwArray<_FPOINT>& out) const;
  // Parameter step of the B-spline of n control points.
  static double SampleStep(intptr_t n);

  LinePack line;
  FillPack fill;
  KwArray<_FPOINT> points;  // control points
  int32_t options = 0;
  _FRECT extent;
  int32_t cacheFlags = 0;  // bit 0: the extent is valid
};
