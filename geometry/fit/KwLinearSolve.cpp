#include "geometry/fit/KwLinearSolve.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

int GaussJordanSolve(double* m, int n) {
  const int w = n + 1;
  int result = 1;
  for (int i = 0; i < n; ++i) {
    int pivotRow = i;
    double best = std::fabs(m[i * w + i]);
    for (int r = i + 1; r < n; ++r) {
      const double v = std::fabs(m[r * w + i]);
      if (v > best) {
        best = v;
        pivotRow = r;
      }
    }
    if (best == 0.0) return 0;
    if (pivotRow != i) {
      for (int c = 0; c <= n; ++c) std::swap(m[i * w + c], m[pivotRow * w + c]);
    }
    const double pivot = m[i * w + i];
    if (std::fabs(pivot) < 1e-12) result = 0;
    for (int c = i; c <= n; ++c) m[i * w + c] /= pivot;
    for (int j = 0; j < n; ++j) {
      if (j == i) continue;
      const double f = m[j * w + i];
      if (f == 0.0) continue;
      for (int c = i; c <= n; ++c) m[j * w + c] -= f * m[i * w + c];
    }
  }
  return result;
}

int LuDecompose(double** a, int n, int* perm, double* sign) {
  std::vector<double> scale(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(a[i][j]));
    if (big == 0.0) return 0;
    scale[i] = 1.0 / big;
  }
  *sign = 1.0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
    }
    double big = 0.0;
    int pivotRow = j;
    for (int i = j; i < n; ++i) {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
      a[i][j] = sum;
      const double merit = scale[i] * std::fabs(sum);
      if (merit >= big) {  // on equal merit the later row wins
        big = merit;
        pivotRow = i;
      }
    }
    if (pivotRow != j) {
      // Swap the contents, not the pointers: the caller's row pointers keep naming
      // its own rows.
      for (int k = 0; k < n; ++k) std::swap(a[pivotRow][k], a[j][k]);
      *sign = -*sign;
      scale[pivotRow] = scale[j];
    }
    perm[j] = pivotRow;
    if (a[j][j] == 0.0) a[j][j] = 1e-20;
    if (j != n - 1) {
      const double inv = 1.0 / a[j][j];
      for (int i = j + 1; i < n; ++i) a[i][j] *= inv;
    }
  }
  return 1;
}

void LuBackSubstitute(double** a, int n, const int* perm, double* b) {
  int first = -1;
  for (int i = 0; i < n; ++i) {
    const int p = perm[i];
    double sum = b[p];
    b[p] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= a[i][j] * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= a[i][j] * b[j];
    b[i] = sum / a[i][i];
  }
}

int InvertMatrixLU(double** a, int n) {
  std::vector<int> perm(static_cast<size_t>(n));
  double sign = 0.0;
  if (!LuDecompose(a, n, perm.data(), &sign)) return 0;
  std::vector<double> scratch(static_cast<size_t>(n) * n);
  std::vector<double> col(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) col[k] = (k == i) ? 1.0 : 0.0;
    LuBackSubstitute(a, n, perm.data(), col.data());
    for (int k = 0; k < n; ++k) scratch[static_cast<size_t>(i) * n + k] = col[k];
  }
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) a[r][c] = scratch[static_cast<size_t>(r) * n + c];
  return 1;
}

KwGaussKernel::~KwGaussKernel() { std::free(weights); }

KwGaussKernel& KwGaussKernel::Build(int r) {
  std::free(weights);
  weights = nullptr;
  radius = r;
  if (r < 1 || r > 10) return *this;
  const int side = 2 * r + 1;
  weights = static_cast<double*>(std::calloc(static_cast<size_t>(side) * side, sizeof(double)));
  if (!weights) return *this;
  std::vector<double> g(static_cast<size_t>(side));
  double sum = 0.0;
  const double norm = 1.0 / (3.0 * std::sqrt(2.0 * std::numbers::pi));
  for (int i = 0; i < side; ++i) {
    const double d = i - r;
    g[i] = norm / std::exp(d * d / 18.0);
    sum += g[i];
  }
  for (double& v : g) v /= sum;
  for (int j = 0; j < side; ++j)
    for (int k = 0; k < side; ++k) weights[j * side + k] = g[j] * g[k];
  return *this;
}
