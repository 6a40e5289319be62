#include "render/layout/grid/GridParams.h"

#include <cmath>
#include <cstring>

#include "model/render/VltDispMode.h"

namespace {

// The step picked from a value scaled into the unit's range.
double PickAngleStep(double y) {
  if (y >= 45) return 60;
  if (y >= 25) return 30;
  if (y >= 12) return 15;
  if (y >= 8) return 10;
  if (y >= 3) return 5;
  if (y >= 1.5) return 2;
  return 1;
}

// x scaled into [1, 10) with its factor; false when it cannot be brought above 1.
bool ScaleDecimal(double& x, double& f) {
  f = 1;
  if (x < 1) {
    for (int i = 0; i < 100 && x <= 1; ++i) x *= 10, f *= 10;
    if (x < 1) return false;
  } else if (x > 10) {
    for (int i = 0; i < 1000 && x >= 10; ++i) x /= 10, f /= 10;
  }
  return true;
}

}  // namespace

GridBlock LoadGridParams(const VltDispMode& mode, int index) {
  GridParams bytes;
  mode.GetGridParams(index, bytes);
  GridBlock p;
  std::memcpy(&p, bytes.Bytes.data(), sizeof p);
  return p;
}

void StoreGridParams(VltDispMode& mode, int index, const GridBlock& p) {
  GridParams bytes;
  std::memcpy(bytes.Bytes.data(), &p, sizeof p);
  mode.SetGridParams(index, bytes);
}

double GridStepDegMinSec(double x) {
  x = std::fabs(x);
  const double u = x > 1 ? 1 : x > 1.0 / 60 ? 60 : 3600;
  return PickAngleStep(x * u) / u;
}

double GridStepDegMin(double x) {
  x = std::fabs(x);
  const double u = x > 1 ? 1 : x > 1.0 / 60 ? 60 : x > 1.0 / 600 ? 600 : 6000;
  return PickAngleStep(x * u) / u;
}

double GridStepDecimal(double x) {
  x = std::fabs(x);
  double f = 1;
  if (!ScaleDecimal(x, f)) return 0;
  const double v = x >= 9 ? 10 : x >= 4 ? 5 : x >= 1.5 ? 2 : 1;
  return v / f + 1e-8;
}

double GridStepDecade(double x) {
  x = std::fabs(x);
  double f = 1;
  if (!ScaleDecimal(x, f)) return 0;
  return (x >= 6 ? 10 : 1) / f;
}
