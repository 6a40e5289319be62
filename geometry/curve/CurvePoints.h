#pragma once
// Curves as point lists: cubic splines through points (with optional simplification),
// natural cubic Bezier splines, uniform B-spline sampling, circles and arcs (also through
// three points), ellipses and elliptic arcs. Angles are radians counter-clockwise from
// the x axis. Output arrays are emptied first, except BezierSplinePoints, which appends.
//
// Direction flag of the three-point arcs: -1 asks for counter-clockwise order, 1 for
// clockwise, 0 for the order p1, p2, p3; with 0 it is set to -1 or 1 as chosen.
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"

// Cubic spline with tangents solved per span by ten Jacobi sweeps; repeated points (x,
// y and z equal) are dropped first.
class CubicSpline {
 public:
  // true when at least 4 distinct points remain.
  bool Init(const _FPOINT* points, int count);
  int PointCount() const { return m_n; }
  // Appends the steps + 1 samples of span i (both ends included).
  void SampleSpan(int i, int steps, KwArray<_FPOINT>& out) const;

 private:
  int m_n = 0;
  std::vector<double> m_x, m_y, m_z, m_dx, m_dy, m_tx, m_ty, m_ex, m_ey, m_r;
};

// 1 when out holds points; 0 after copying the input to out when fewer than 4 distinct
// points are given. tolerance > 0 simplifies the samples; steps <= 0 means 4.
int SplineInterpolate(const _FPOINT* points, int count, KwArray<_FPOINT>& out, double tolerance, int steps);
int SplineInterpolateArr(const KwArray<_FPOINT>& points, KwArray<_FPOINT>& out, double tolerance, int steps);
// Flag 2 thins the smoothed line by the cone method. steps < 4 means 20. 1 when out
// holds at least 2 points.
int SmoothPolyline(const KwArray<_FPOINT>& points, KwArray<_FPOINT>& out, double tolerance, int steps, int flags);
// Samples the uniform cubic B-spline of the control points from t = -1 in steps while
// t <= n; 1 when out holds more than one point (0 for a step that is not positive).
int SampleCurveByStep(const KwArray<_FPOINT>& control, KwArray<_FPOINT>& out, double step);

int BezierSplineControlPoints(const std::vector<_FPOINT>& points, std::vector<_FPOINT>& first,
                              std::vector<_FPOINT>& second);
int BezierSplinePoints(const std::vector<_FPOINT>& points, int steps, std::vector<_FPOINT>& out);

int ArcPoints(const _FPOINT& centre, double radius, int count, double start, double end, KwArray<_FPOINT>& out);
int CircleFrom3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, _FPOINT& centre, double& radius);
int ArcThrough3Points(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, int count, KwArray<_FPOINT>& out,
                      int* direction);
int ArcThrough3PointsEx(const _FPOINT& p1, const _FPOINT& p2, const _FPOINT& p3, int count, KwArray<_FPOINT>& out,
                        int* direction);
int CirclePoints(const _FPOINT& centre, double radius, const _FPOINT& start, int reverse, int count,
                 KwArray<_FPOINT>& out);
int CirclePointsRadius(const _FPOINT& centre, double radius, int reverse, int count, KwArray<_FPOINT>& out);

// Ellipse by centre c, first axis end a (its direction is the rotation) and second axis
// end b (only its distance is used).
int EllipseArcPoints(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, int count, double t0, double t1,
                     KwArray<_FPOINT>& out);
double EllipseParamAngle(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& p);
int EllipsePoints(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& start, int reverse, int count,
                  KwArray<_FPOINT>& out);
int EllipseArcPoints3(const _FPOINT& c, const _FPOINT& a, const _FPOINT& b, const _FPOINT& start, const _FPOINT& end,
                      const _FPOINT& middle, int count, KwArray<_FPOINT>& out, int* direction);
