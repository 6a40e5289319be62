#pragma once
// Whole-factor enlargement of small rasters by pixel replication, with optional smoothing
// of the blocky result by a binomial kernel.
#include "foundation/KwArray.h"
#include "graphics/KwDib.h"

constexpr int kEnlargeSmooth = 2;  // flags bit 1
constexpr int kMaxBinomialKernel = 35;

PackedDib EnlargeDib(const PackedDib* dib, int factor, int flags);
// Builds an n x n binomial kernel (n odd, at least 3) into `out`; returns the n used. The
// weights are 64-bit: the 21 x 21 kernel's centre weight, 184756 squared, exceeds 32 bits.
int MakeBinomialKernel(int n, KwArray<int64_t>& out);
PackedDib SmoothDibKernel(const PackedDib* dib, const int64_t* weights, int n);
