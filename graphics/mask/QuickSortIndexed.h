#pragma once
// An in-place, unstable quicksort driven only by two callbacks over positions 0 to
// count - 1, for data that cannot be handed over as one array (parallel arrays, indices
// into points). The callbacks are arguments of the call, so any number of sorts may run at
// once on different threads.
#include <cstdint>
#include <utility>

// compare(i, j) > 0 when item i belongs after item j, 0 when equal, < 0 otherwise;
// swap(i, j) exchanges items i and j.
template <class Compare, class Swap>
void QuickSortIndexed(int32_t count, Compare&& compare, Swap&& swap) {
  if (count < 2) return;
  struct Range {
    int32_t lo, hi;
  };
  // The larger part waits and the smaller is sorted next, so at most log2(count) ranges
  // are ever pending.
  Range pending[64];
  int sp = 0;
  int32_t lo = 0;
  int32_t hi = count - 1;
  for (;;) {
    if (hi <= lo) {
      if (sp == 0) return;
      --sp;
      lo = pending[sp].lo;
      hi = pending[sp].hi;
      continue;
    }
    int32_t mid = lo + (hi - lo + 1) / 2;
    if (compare(lo, mid) > 0) swap(lo, mid);
    if (compare(lo, hi) > 0) swap(lo, hi);
    if (compare(mid, hi) > 0) swap(mid, hi);
    // Hoare partition around the item at mid, followed when a swap moves it. Runs of equal
    // items are split in the middle instead of degrading to quadratic time.
    int32_t p = mid;
    int32_t i = lo;
    int32_t j = hi;
    for (;;) {
      while (compare(i, p) < 0) ++i;
      while (compare(j, p) > 0) --j;
      if (i >= j) break;
      swap(i, j);
      if (p == i) {
        p = j;
      } else if (p == j) {
        p = i;
      }
      ++i;
      --j;
    }
    int32_t leftHi, rightLo;
    if (i == j) {
      leftHi = i - 1;
      rightLo = i + 1;
    } else {
      leftHi = j;
      rightLo = i;
    }
    const int64_t leftSize = int64_t(leftHi) - lo + 1;
    const int64_t rightSize = int64_t(hi) - rightLo + 1;
    if (leftSize >= rightSize) {
      if (leftSize > 1) pending[sp++] = {lo, leftHi};
      lo = rightLo;
    } else {
      if (rightSize > 1) pending[sp++] = {rightLo, hi};
      hi = leftHi;
    }
  }
}
