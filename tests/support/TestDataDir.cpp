#include "support/TestSupport.h"

// The only object whose compiled bytes name the checkout's folder: every other test object
// stays the same in any clone, so the compiler cache serves them all.
std::filesystem::path trh_test::TestDataDir() { return std::filesystem::path(TRH_TEST_DATA_DIR); }
