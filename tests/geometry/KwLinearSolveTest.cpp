#include <gtest/gtest.h>

#include <vector>

#include "geometry/fit/KwLinearSolve.h"

TEST(GaussJordanSolve, SwapsRowsForAZeroLeadingPivot) {
  double m[] = {0, 1, 2, 1, 0, 3};
  EXPECT_EQ(GaussJordanSolve(m, 2), 1);
  EXPECT_DOUBLE_EQ(m[2], 3);
  EXPECT_DOUBLE_EQ(m[5], 2);
}

TEST(GaussJordanSolve, StopsAtAnAllZeroPivotColumn) {
  double m[] = {1, 1, 2, 1, 1, 2};
  EXPECT_EQ(GaussJordanSolve(m, 2), 0);
}

TEST(GaussJordanSolve, TinyPivotCompletesButReportsFailure) {
  double m[] = {1, 0, 1, 0, 1e-13, 1e-13};
  EXPECT_EQ(GaussJordanSolve(m, 2), 0);
  EXPECT_DOUBLE_EQ(m[2], 1);
  EXPECT_NEAR(m[5], 1, 1e-12);
}

TEST(InvertMatrixLU, ReturnsTheTransposeOfTheInverse) {
  double r0[] = {2, 1, 5}, r1[] = {0, 4, 6}, r2[] = {0, 0, 1};
  double* rows[] = {r0, r1, r2};
  ASSERT_EQ(InvertMatrixLU(rows, 3), 1);
  const double want[3][3] = {{0.5, 0, 0}, {-0.125, 0.25, 0}, {-1.75, -1.5, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rows[r][c], want[r][c], 1e-15) << r << "," << c;
}

TEST(InvertMatrixLU, PivotingKeepsTheCallersRowPointers) {
  // A first column that forces a row exchange.
  double r0[] = {0, 1}, r1[] = {2, 3};
  double* rows[] = {r0, r1};
  ASSERT_EQ(InvertMatrixLU(rows, 2), 1);
  EXPECT_EQ(rows[0], r0);
  // inverse of [[0,1],[2,3]] is [[-1.5,0.5],[1,0]]; transposed [[-1.5,1],[0.5,0]]
  EXPECT_NEAR(r0[0], -1.5, 1e-15);
  EXPECT_NEAR(r0[1], 1, 1e-15);
  EXPECT_NEAR(r1[0], 0.5, 1e-15);
  EXPECT_NEAR(r1[1], 0, 1e-15);
}

TEST(InvertMatrixLU, AllZeroRowFailsAndLeavesTheMatrix) {
  double r0[] = {1, 2}, r1[] = {0, 0};
  double* rows[] = {r0, r1};
  EXPECT_EQ(InvertMatrixLU(rows, 2), 0);
  EXPECT_EQ(r0[0], 1);
  EXPECT_EQ(r0[1], 2);
}

TEST(LuDecompose, SingularWithoutZeroRowStillSucceeds) {
  double r0[] = {1, 2}, r1[] = {2, 4};
  double* rows[] = {r0, r1};
  int perm[2];
  double sign;
  EXPECT_EQ(LuDecompose(rows, 2, perm, &sign), 1);
  double b[] = {1, 1};
  LuBackSubstitute(rows, 2, perm, b);
  EXPECT_GT(std::abs(b[0]) + std::abs(b[1]), 1e10);
}

TEST(KwGaussKernel, RadiusOneHasTheLargestWeightInTheCentreAndSumsToOne) {
  KwGaussKernel k;
  k.Build(1);
  ASSERT_NE(k.weights, nullptr);
  double sum = 0, best = 0;
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) {
      sum += k.At(i, j);
      best = std::max(best, k.At(i, j));
    }
  EXPECT_NEAR(sum, 1, 1e-15);
  EXPECT_EQ(best, k.At(0, 0));
  EXPECT_NEAR(k.At(1, 0), k.At(0, 1), 0);
}

TEST(KwGaussKernel, RadiusOutsideOneToTenIsNotBuilt) {
  for (int r : {0, 11, -2}) {
    KwGaussKernel k;
    k.Build(r);
    EXPECT_EQ(k.weights, nullptr) << r;
  }
  KwGaussKernel k;
  k.Build(10);
  double sum = 0;
  for (int i = 0; i < 21 * 21; ++i) sum += k.weights[i];
  EXPECT_NEAR(sum, 1, 1e-13);
}
