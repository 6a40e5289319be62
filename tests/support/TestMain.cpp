#include <gtest/gtest.h>

#include <clocale>

// Tests start in the "C" locale like the program; a test that needs another locale sets
// it with trh_test::CommaLocale.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
