#include "geometry/fit/KwTransform2D.h"

#include <cmath>
#include <span>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwSystemInfo.h"
#include "geometry/fit/KwLinearSolve.h"
#include "platform/KwFormat.h"

namespace {

// One control-point pair with its weight.
struct Pair {
  double x, y, X, Y, w;
};

template <class List>
size_t ListSize(const List& l) {
  if constexpr (requires { l.GetSize(); })
    return static_cast<size_t>(l.GetSize());
  else
    return l.size();
}

template <class List>
std::vector<Pair> CollectPairs(const List& src, const List& dst, int flags) {
  std::vector<Pair> pairs(ListSize(src));
  for (size_t i = 0; i < pairs.size(); ++i) {
    const _FPOINT& s = src[i];
    const _FPOINT& t = dst[i];
    pairs[i] = {s.x, s.y, t.x, t.y, (flags & kKwFitWeighted) ? s.z : 1.0};
  }
  return pairs;
}

double WeightSum(std::span<const Pair> pairs) {
  double w = 0;
  for (const Pair& p : pairs) w += p.w;
  return w;
}

// Steps shared by every least-squares fit once its coefficients are stored: counts,
// residuals, rms and standard error. k is the number of parameters, threshold the
// number of pairs above which the standard error is defined.
template <class Residuals>
void FinishFit(KwTransform2D& t, std::span<const Pair> pairs, double weightSum, Residuals* residuals, int k,
               int threshold) {
  const int n = static_cast<int>(pairs.size());
  t.n = n;
  t.nWeight = weightSum;
  if (residuals) {
    if constexpr (requires { residuals->SetSize(0); })
      residuals->SetSize(n);
    else
      residuals->resize(pairs.size());
  }
  double ssr = 0;
  for (int i = 0; i < n; ++i) {
    _FPOINT out;
    t.Apply(_FPOINT(pairs[i].x, pairs[i].y), out);
    const double dx = out.x - pairs[i].X;
    const double dy = out.y - pairs[i].Y;
    if (residuals) {
      (*residuals)[i].x = dx;
      (*residuals)[i].y = dy;
    }
    ssr += dx * dx + dy * dy;
  }
  t.rms = std::sqrt(ssr / n);
  t.stdError = (n > threshold) ? std::sqrt(ssr / (2 * n - k)) : 0;
}

// The two 4 x 5 bilinear systems; coefficients are solved in the order (constant, x,
// y, x y) and stored as (x y, x, y, constant).
template <class Residuals>
int FitBilinearPairs(KwTransform2D& t, std::span<const Pair> pairs, Residuals* residuals) {
  const double W = WeightSum(pairs);
  if (W <= 0) return 0;
  double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0, sxxy = 0, sxyy = 0, sxxyy = 0;
  double rhs[2][4] = {};
  for (const Pair& p : pairs) {
    const double x = p.w * p.x, y = p.w * p.y, X = p.w * p.X, Y = p.w * p.Y;
    sx += x, sy += y, sxy += x * y, sxx += x * x, syy += y * y;
    sxxy += x * x * y, sxyy += x * y * y, sxxyy += x * x * y * y;
    const double terms[4] = {1, x, y, x * y};
    for (int r = 0; r < 4; ++r) {
      rhs[0][r] += terms[r] * X;
      rhs[1][r] += terms[r] * Y;
    }
  }
  const double m[4][4] = {{W, sx, sy, sxy}, {sx, sxx, sxy, sxxy}, {sy, sxy, syy, sxyy}, {sxy, sxxy, sxyy, sxxyy}};
  int ok = 1;
  for (int axis = 0; axis < 2; ++axis) {
    double sys[4 * 5];
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) sys[r * 5 + c] = m[r][c];
      sys[r * 5 + 4] = rhs[axis][r];
    }
    if (!GaussJordanSolve(sys, 4)) ok = 0;
    double* out = t.coef + 4 * axis;
    out[0] = sys[3 * 5 + 4];
    out[1] = sys[1 * 5 + 4];
    out[2] = sys[2 * 5 + 4];
    out[3] = sys[0 * 5 + 4];
  }
  t.kind = kKwTransformBilinear;
  FinishFit(t, pairs, W, residuals, 8, 4);
  return ok;
}

}  // namespace

int KwTransform2D::Apply(const _FPOINT& s, _FPOINT& out) const {
  const double x = s.x, y = s.y;
  switch (kind) {
    case kKwTransformHelmert:
    case kKwTransformAffine:
      out.x = a * x + b * y + c;
      out.y = d * x + e * y + f;
      return 1;
    case kKwTransformBilinear:
      out.x = coef[0] * x * y + coef[1] * x + coef[2] * y + coef[3];
      out.y = coef[4] * x * y + coef[5] * x + coef[6] * y + coef[7];
      return 1;
    case kKwTransformCubic: {
      const double terms[10] = {1, y, x, y * y, x * y, x * x, y * y * y, x * y * y, x * x * y, x * x * x};
      double px = 0, py = 0;
      for (int i = 0; i < 10; ++i) {
        px += coef[i] * terms[i];
        py += coef[10 + i] * terms[i];
      }
      out.x = px;
      out.y = py;
      return 1;
    }
    case kKwTransformProjective: {
      const double den = coef[6] * x + coef[7] * y + 1;
      if (den == 0) return 0;
      out.x = (coef[0] * x + coef[1] * y + coef[2]) / den;
      out.y = (coef[3] * x + coef[4] * y + coef[5]) / den;
      return 1;
    }
    default:
      return 0;
  }
}

int KwTransform2D::FitHelmert(const KwArray<_FPOINT>& src, const KwArray<_FPOINT>& dst, KwArray<_FPOINT>* residuals,
                              int flags) {
  if (src.GetSize() != dst.GetSize() || src.GetSize() < 2) return 0;
  const std::vector<Pair> pairs = CollectPairs(src, dst, flags);
  const double W = WeightSum(pairs);
  const bool reduced = (flags & (kKwFitRotateTranslate | kKwFitScaleTranslate)) != 0;
  double xc = 0, yc = 0;
  if (reduced) {
    if (W <= 0) return 0;
    for (const Pair& p : pairs) {
      xc += p.w * p.x;
      yc += p.w * p.y;
    }
    xc /= W;
    yc /= W;
  }
  double sl = 0, so = 0, sll = 0, soo = 0, slu = 0, sog = 0, sou = 0, slg = 0, su = 0, sg = 0;
  for (const Pair& p : pairs) {
    const double l = p.w * (p.x - xc), o = p.w * (p.y - yc), u = p.w * p.X, g = p.w * p.Y;
    sl += l, so += o, sll += l * l, soo += o * o;
    slu += l * u, sog += o * g, sou += o * u, slg += l * g, su += u, sg += g;
  }
  double sys[4 * 5] = {
      sll + soo, 0,         sl, so,  slu + sog,  //
      0,         sll + soo, so, -sl, sou - slg,  //
      sl,        so,        W,  0,   su,         //
      so,        -sl,       0,  W,   sg,
  };
  const int ok = GaussJordanSolve(sys, 4);
  a = sys[4];
  b = sys[9];
  c = sys[14];
  f = sys[19];
  if (flags & kKwFitRotateTranslate) {
    const double s = std::sqrt(a * a + b * b);
    a /= s;
    b /= s;
    c -= a * xc + b * yc;
    f -= -b * xc + a * yc;
  } else if (flags & kKwFitScaleTranslate) {
    b = 0;
    c -= a * xc;
    f -= a * yc;
  }
  d = -b;
  e = a;
  kind = kKwTransformHelmert;
  FinishFit(*this, std::span<const Pair>(pairs), W, residuals, reduced ? 3 : 4, 2);
  return ok;
}

int KwTransform2D::FitAffine(const KwArray<_FPOINT>& src, const KwArray<_FPOINT>& dst, KwArray<_FPOINT>* residuals,
                             int flags) {
  if (src.GetSize() != dst.GetSize() || src.GetSize() < 3) return 0;
  const std::vector<Pair> pairs = CollectPairs(src, dst, flags);
  const double W = WeightSum(pairs);
  if (W <= 0) return 0;
  double sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0, sxX = 0, syX = 0, sX = 0, sxY = 0, syY = 0, sY = 0;
  for (const Pair& p : pairs) {
    const double x = p.w * p.x, y = p.w * p.y, X = p.w * p.X, Y = p.w * p.Y;
    sx += x, sy += y, sxx += x * x, sxy += x * y, syy += y * y;
    sxX += x * X, syX += y * X, sX += X, sxY += x * Y, syY += y * Y, sY += Y;
  }
  const double rhs[2][3] = {{sxX, syX, sX}, {sxY, syY, sY}};
  double* out[2][3] = {{&a, &b, &c}, {&d, &e, &f}};
  int ok = 1;
  for (int axis = 0; axis < 2; ++axis) {
    double sys[3 * 4] = {sxx, sxy, sx, rhs[axis][0], sxy, syy, sy, rhs[axis][1], sx, sy, W, rhs[axis][2]};
    if (!GaussJordanSolve(sys, 3)) ok = 0;
    for (int r = 0; r < 3; ++r) *out[axis][r] = sys[r * 4 + 3];
  }
  kind = kKwTransformAffine;
  FinishFit(*this, std::span<const Pair>(pairs), W, residuals, 6, 3);
  return ok;
}

int KwTransform2D::FitBilinear(const KwArray<_FPOINT>& src, const KwArray<_FPOINT>& dst, KwArray<_FPOINT>* residuals,
                               int flags) {
  if (src.GetSize() != dst.GetSize() || src.GetSize() < 4) return 0;
  const std::vector<Pair> pairs = CollectPairs(src, dst, flags);
  return FitBilinearPairs(*this, std::span<const Pair>(pairs), residuals);
}

int KwTransform2D::FitBilinearVec(const std::vector<_FPOINT>& src, const std::vector<_FPOINT>& dst,
                                  std::vector<_FPOINT>* residuals, int flags) {
  if (src.size() != dst.size() || src.size() < 4) return 0;
  const std::vector<Pair> pairs = CollectPairs(src, dst, flags);
  return FitBilinearPairs(*this, std::span<const Pair>(pairs), residuals);
}

int KwTransform2D::FitProjective(const KwArray<_FPOINT>& src, const KwArray<_FPOINT>& dst, KwArray<_FPOINT>* residuals,
                                 int flags) {
  if (src.GetSize() != dst.GetSize() || src.GetSize() < 4) return 0;
  const std::vector<Pair> pairs = CollectPairs(src, dst, flags);
  const double W = WeightSum(pairs);
  if (W <= 0) return 0;
  double m[8][8] = {};
  double rhs[8] = {};
  for (const Pair& p : pairs) {
    const double x = p.w * p.x, y = p.w * p.y, X = p.w * p.X, Y = p.w * p.Y;
    const double rX[8] = {x, y, 1, 0, 0, 0, -X * x, -X * y};
    const double rY[8] = {0, 0, 0, x, y, 1, -Y * x, -Y * y};
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) m[r][c] += rX[r] * rX[c] + rY[r] * rY[c];
      rhs[r] += X * rX[r] + Y * rY[r];
    }
    // The constant terms pair with themselves by their weight, as in the other fits.
    m[2][2] += p.w - 1;
    m[5][5] += p.w - 1;
  }
  double sys[8 * 9];
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) sys[r * 9 + c] = m[r][c];
    sys[r * 9 + 8] = rhs[r];
  }
  const int ok = GaussJordanSolve(sys, 8);
  for (int r = 0; r < 8; ++r) coef[r] = sys[r * 9 + 8];
  kind = kKwTransformProjective;
  FinishFit(*this, std::span<const Pair>(pairs), W, residuals, 8, 4);
  return ok;
}

int SolveBilinear4(const _FPOINT src[4], const _FPOINT dst[4], double out[8]) {
  double sys[8 * 9] = {};
  for (int i = 0; i < 4; ++i) {
    const double x = src[i].x, y = src[i].y;
    double* rx = sys + (2 * i) * 9;
    double* ry = sys + (2 * i + 1) * 9;
    rx[0] = x * y, rx[1] = x, rx[2] = y, rx[3] = 1, rx[8] = dst[i].x;
    ry[4] = x * y, ry[5] = x, ry[6] = y, ry[7] = 1, ry[8] = dst[i].y;
  }
  if (!GaussJordanSolve(sys, 8)) return 0;
  for (int r = 0; r < 8; ++r) out[r] = sys[r * 9 + 8];
  return 1;
}

int SolveProjective4(const _FPOINT src[4], const _FPOINT dst[4], double out[8]) {
  double sys[8 * 9] = {};
  for (int i = 0; i < 4; ++i) {
    const double x = src[i].x, y = src[i].y, X = dst[i].x, Y = dst[i].y;
    double* rx = sys + i * 9;
    double* ry = sys + (4 + i) * 9;
    rx[0] = x, rx[1] = y, rx[2] = 1, rx[6] = -X * x, rx[7] = -X * y, rx[8] = X;
    ry[3] = x, ry[4] = y, ry[5] = 1, ry[6] = -Y * x, ry[7] = -Y * y, ry[8] = Y;
  }
  const int ok = GaussJordanSolve(sys, 8);
  for (int r = 0; r < 8; ++r) out[r] = sys[r * 9 + 8];
  return ok;
}

void TinCellTransform::Apply(const _FPOINT& s, _FPOINT& out) const {
  if (kind == kKwTransformBilinear) {
    out.x = bilinear[0] * s.x * s.y + bilinear[1] * s.x + bilinear[2] * s.y + bilinear[3];
    out.y = bilinear[4] * s.x * s.y + bilinear[5] * s.x + bilinear[6] * s.y + bilinear[7];
  } else {
    out.x = affine[0] * s.x + affine[1] * s.y + affine[2];
    out.y = affine[3] * s.x + affine[4] * s.y + affine[5];
  }
  out.z = s.z;
}

KwString KwTransform2D::GetReport(int coordType) const {
  KwString text;
  const bool plane = coordType == 1;
  switch (kind) {
    case kKwTransformHelmert:
      // Plane rectangular x is the northing: the report names the axes that way round.
      KwPropTextSetDouble(u"a=", plane ? b : a, text);
      KwPropTextSetDouble(u"b=", plane ? a : b, text);
      KwPropTextSetDouble(u"x0=", plane ? f : c, text);
      KwPropTextSetDouble(u"y0=", plane ? c : f, text);
      break;
    case kKwTransformAffine: {
      const double v[6] = {a, b, c, d, e, f};
      const char16_t* keys[6] = {u"a=", u"b=", u"c=", u"d=", u"e=", u"f="};
      for (int i = 0; i < 6; ++i) KwPropTextSetDouble(keys[i], v[plane ? (i + 3) % 6 : i], text);
      break;
    }
    case kKwTransformBilinear:
    case kKwTransformProjective: {
      KwString list;
      for (int i = 0; i < 8; ++i) {
        if (i) list += u",";
        list += KwFormatDouble(coef[i], 20);
      }
      KwPropTextSet(u"aa=", list.c_str(), text);
      break;
    }
    default:
      return KwString();
  }
  KwPropTextSetInt(u"n=", n, text);
  if (n != nWeight) KwPropTextSetDouble(u"nWeight=", nWeight, text);
  KwPropTextSet(u"sqrt(残差平方和/n)=", KwFormat(u"%.3f", rms).c_str(), text);
  text += u"\r\n'残差標準偏差\r\n";
  KwString s;
  if (coordType == 2)
    KwFormatDmsStr(s, stdError, 3);
  else
    s = KwFormat(u"%.3f", stdError);
  KwPropTextSet(u"s=", s.c_str(), text);
  text += u"\r\n";
  return text;
}
