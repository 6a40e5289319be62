// A full disk on demand, for tests of what a failed save leaves behind.
#pragma once

#include <cstdint>

// After `bytes` more bytes, every system write of a KwFile fails with ENOSPC, as on a
// full disk; a negative value (the default) turns the fault off.
void KwSetWriteBudgetForTesting(int64_t bytes);
