#pragma once
// Dense linear solvers shared by the transformation fits, the Bezier spline and the
// image rectifier, and the square Gaussian weight table of the height-profile sampler.
// Everything works on memory the caller hands in and keeps no state between calls.

// Solves the augmented system of n rows of n + 1 doubles stored row after row (element
// (r, c) at r * (n + 1) + c) by Gauss-Jordan elimination with partial pivoting. Column n
// holds the right side and, afterwards, the solution. Returns 1 when every pivot had a
// magnitude of at least 1e-12; 0 when a pivot column was all zero (elimination stops
// there) or a pivot was smaller (elimination completes, the solution stands but is not
// to be trusted).
int GaussJordanSolve(double* system, int n);

// Crout LU decomposition with implicit partial pivoting of the n x n matrix given as n
// row pointers. On success (1) the matrix holds its decomposition, perm the row
// permutation and sign +1 or -1. Returns 0, leaving the matrix unchanged, only when a
// row is entirely zero; a zero pivot is replaced by 1e-20.
int LuDecompose(double** rows, int n, int* perm, double* sign);

// Solves with a matrix decomposed by LuDecompose; rhs (n doubles) becomes the solution.
void LuBackSubstitute(double** rows, int n, const int* perm, double* rhs);

// Inverts the n x n matrix given as row pointers and stores the TRANSPOSE of the
// inverse in it: element (r, c) of the result is element (c, r) of the inverse. The
// image rectifier, its only caller, reads the inverse coefficients column-wise and
// relies on this layout. Returns 1, or 0 (matrix unchanged) when LuDecompose fails.
int InvertMatrixLU(double** rows, int n);

// Square Gaussian weight table of radius r (1 to 10): (2r + 1)^2 weights of a normal
// density with sigma = 3 cells, normalised to sum 1.
struct KwGaussKernel {
  int radius = 0;
  double* weights = nullptr;  // owned; null while not built

  KwGaussKernel() = default;
  ~KwGaussKernel();
  KwGaussKernel(const KwGaussKernel&) = delete;
  KwGaussKernel& operator=(const KwGaussKernel&) = delete;

  // Builds the weights for 1 <= r <= 10; any other radius leaves the kernel unbuilt.
  KwGaussKernel& Build(int r);
  // Weight at row offset i and column offset j from the centre (each -r ... r).
  double At(int i, int j) const { return weights[(i + radius) * (2 * radius + 1) + (j + radius)]; }
};
