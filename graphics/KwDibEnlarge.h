#pragma once
// Whole-factor enlargement of small rasters by pixel replication, with optional smoothing
// of the blocky result by a binomial kernel.
#include "foundation/KwArray.h"
#include "graphics/KwDib.h"

constexpr int kEnlargeSmooth = 2;  // flags bit 1

PackedDib EnlargeDib(const PackedDib* dib, int factor, int flags);
// Builds an n x n binomial kernel (n odd, at least 3) into `out`; returns the n used.
int MakeBinomialKernel(int n, KwArray<int>& out);
PackedDib SmoothDibKernel(const PackedDib* dib, const int* weights, int n);
