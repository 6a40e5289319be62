#pragma once
// Control points and the plane transformations fitted to them: Helmert (similarity),
// affine, bilinear and projective least-squares fits with their residuals and text
// report, the exact four-point bilinear and projective solutions, and the per-cell
// transform of a rubber-sheet transformation.
#include <cstdint>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "platform/KwString.h"

// One control point of a layer (its "normal points") or of an image. Only live points
// (status 1) are drawn, written or fitted. A weight of -1 ... -4 (after rounding) marks
// the lower-left, upper-left, upper-right and lower-right corner point of the owner.
struct _BPOS {
  uint8_t status = 0;     // 1 live; 0 deleted or free slot
  uint8_t coordType = 0;  // coordinate type of ref: 1 plane rectangular, 2 degrees, 3 paper
  uint8_t reserved1[2] = {0, 0};
  uint32_t flags = 0;
  int32_t time = 0;  // time of the last change
  _FPOINT pos;       // position in the owner's coordinates
  _FPOINT ref;       // reference (target) coordinates
  double weight = 0;
  uint8_t reserved2[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

// Kinds of KwTransform2D.
enum : int32_t {
  kKwTransformNone = 0,
  kKwTransformHelmert = 1,
  kKwTransformAffine = 2,
  kKwTransformBilinear = 3,  // eight coefficients, coef0 x y + coef1 x + coef2 y + coef3
  kKwTransformCubic = 4,     // twenty coefficients, set by the caller
  // Eight projective coefficients: ((coef0 x + coef1 y + coef2) / den,
  // (coef3 x + coef4 y + coef5) / den) with den = coef6 x + coef7 y + 1. A kind of its
  // own so that Apply evaluates it as what it is.
  kKwTransformProjective = 5,
};

// Flags of the fits.
enum : int {
  kKwFitWeighted = 1,         // the weight of pair i is the z of source point i
  kKwFitRotateTranslate = 2,  // Helmert only: rotation and translation (wins over 4)
  kKwFitScaleTranslate = 4,   // Helmert only: scale and translation
};

// A fitted plane transformation. Every fit returns 1 on success and 0 on failure; a fit
// whose linear system is singular still fills the record and the residuals, only its
// result tells. Unequal lists, too few pairs or a weight sum <= 0 write nothing.
struct KwTransform2D {
  int32_t kind = kKwTransformNone;
  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;  // x' = a x + b y + c, y' = d x + e y + f
  double rms = 0;                                   // sqrt(SSR / n)
  double stdError = 0;                              // sqrt(SSR / (2n - k)) for k parameters
  double coef[20] = {};
  int32_t n = 0;
  double nWeight = 0;

  void Init() { *this = KwTransform2D(); }
  // Writes x and y of out (z untouched) and returns 1 for kinds 1-5; otherwise returns
  // 0 and leaves out alone (also for a projective point on the vanishing line).
  int Apply(const _FPOINT& src, _FPOINT& out) const;

  // Residual lists receive (x' - X, y' - Y) of each pair in x and y.
  int FitHelmert(const KwArray<_FPOINT>& src, const KwArray<_FPOINT>& dst, KwArray<_FPOINT>* residuals, int flags);
  int FitAffine(const KwArray<_FPOINT>& src, const KwArray<_FPOINT>& dst, KwArray<_FPOINT>* residuals, int flags);
  int FitBilinear(const KwArray<_FPOINT>& src, const KwArray<_FPOINT>& dst, KwArray<_FPOINT>* residuals, int flags);
  int FitBilinearVec(const std::vector<_FPOINT>& src, const std::vector<_FPOINT>& dst, std::vector<_FPOINT>* residuals,
                     int flags);
  int FitProjective(const KwArray<_FPOINT>& src, const KwArray<_FPOINT>& dst, KwArray<_FPOINT>* residuals, int flags);

  // The report text of the fit for target coordinates of the given coordinate type;
  // empty for a record without a fitted kind.
  KwString GetReport(int coordType) const;
};

// Exact bilinear transform through four pairs (coefficients laid out as the bilinear
// coef). 1, or 0 without writing out when the system is singular.
int SolveBilinear4(const _FPOINT src[4], const _FPOINT dst[4], double out[8]);
// Exact projective transform through four pairs; out is written in every case, the
// result is the solver's.
int SolveProjective4(const _FPOINT src[4], const _FPOINT dst[4], double out[8]);

// The transform of one cell of a rubber-sheet transformation.
struct TinCellTransform {
  double bilinear[8] = {};
  double affine[6] = {};  // x' = a0 x + a1 y + a2, y' = a3 x + a4 y + a5
  int32_t kind = 0;       // 3 bilinear, anything else affine

  void InitAffine() { kind = kKwTransformAffine; }
  void Apply(const _FPOINT& src, _FPOINT& out) const;
};
