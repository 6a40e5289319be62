// The PNG optimiser: its argument lists, the settings that switch it off or replace its
// options, and runs that replace the PNG only when the optimiser ended well.
#include <sys/stat.h>

#include <fstream>

#include "RasterTestUtil.h"
#include "foundation/KwProfile.h"
#include "platform/KwProcess.h"
#include "raster/files/PngOptimizer.h"

namespace {

using namespace raster_test;

class PngOptimizerTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    KwWriteProfileString(u"PngOpt", u"Cmd", u"");
  }
  void UseProgram(const std::string& path) { KwWriteProfileString(u"PngOpt", u"Path", KwUtf8ToUtf16(path).c_str()); }
  std::string MakePng(const std::string& name) {
    VltImage image;
    image.SetDib(Gradient24(40, 30));
    int32_t error = 0;
    EXPECT_TRUE(image.SaveFile(Path(name), &error, nullptr));
    return trh_test::ReadFileBytes(dir / name);
  }
  size_t FileCount() {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) n += e.is_regular_file();
    return n;
  }
};

TEST_F(PngOptimizerTest, CommandLines) {
  UseProgram("/bin/true");
  PngOptimizer built;
  EXPECT_EQ(built.CommandLine("/d/a.png", 0),
            (std::vector<std::string>{"/bin/true", "-o2", "-nb", "-nc", "-np", "-nx", "--", "/d/a.png"}));
  EXPECT_EQ(built.CommandLine("/d/a.png", PngOptimizer::kLevelGiven | 5 << 8)[1], "-o5");
  KwWriteProfileString(u"PngOpt", u"Cmd", u"-o7");
  PngOptimizer extra;
  EXPECT_EQ(extra.CommandLine("/d/a.png", 0), (std::vector<std::string>{"/bin/true", "-o7", "--", "/d/a.png"}));
}

// "--" switches the optimiser off; a missing program leaves the files as written.
TEST_F(PngOptimizerTest, SwitchedOffOrMissing) {
  const std::string before = MakePng("a.png");
  UseProgram("/bin/false");
  KwWriteProfileString(u"PngOpt", u"Cmd", u"--");
  PngOptimizer off;
  EXPECT_TRUE(off.Optimize(Path("a.png"), PngOptimizer::kWait));
  KwWriteProfileString(u"PngOpt", u"Cmd", u"");
  UseProgram("/nonexistent/optipng");
  PngOptimizer missing;
  EXPECT_EQ(missing.ProgramFound, 0);
  EXPECT_FALSE(missing.Optimize(Path("a.png"), PngOptimizer::kWait));
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "a.png"), before);
}

// A failing optimiser, or one past its time limit, leaves the PNG and no copy behind.
TEST_F(PngOptimizerTest, FailedRunsKeepThePng) {
  const std::string before = MakePng("a.png");
  UseProgram("/bin/false");
  PngOptimizer failing;
  EXPECT_TRUE(failing.Optimize(Path("a.png"), PngOptimizer::kWait));
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "a.png"), before);
  EXPECT_EQ(FileCount(), 1u);
  const std::filesystem::path slow = dir / "slow.sh";
  std::ofstream(slow) << "#!/bin/sh\nexec sleep 30\n";
  ::chmod(slow.c_str(), 0755);
  UseProgram(slow.string());
  KwWriteProfileInt(u"PngOpt", u"Timeout", 1);
  PngOptimizer stuck;
  EXPECT_TRUE(stuck.Optimize(Path("a.png"), PngOptimizer::kWait));
  EXPECT_EQ(trh_test::ReadFileBytes(dir / "a.png"), before);
  EXPECT_EQ(FileCount(), 2u);  // a.png and the script
}

// The real optimiser rewrites the PNG to the same pixels.
TEST_F(PngOptimizerTest, OptipngKeepsThePixels) {
  if (KwFindProgram("optipng").empty()) GTEST_SKIP() << "optipng is not installed";
  KwWriteProfileString(u"PngOpt", u"Path", u"optipng");
  MakePng("a.png");
  PngOptimizer optimizer;
  ASSERT_EQ(optimizer.ProgramFound, 1);
  EXPECT_TRUE(optimizer.Optimize(Path("a.png"), PngOptimizer::kWait | PngOptimizer::kLevelGiven | 1 << 8));
  VltImage back;
  int32_t error = 0;
  ASSERT_TRUE(back.LoadFile(Path("a.png"), &error, nullptr));
  const PackedDib expected = Gradient24(40, 30);
  const std::span<const uint8_t> got = DibBits(static_cast<const PackedDib*>(back.GetDib())), want = DibBits(&expected);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin(), want.end()));
  EXPECT_EQ(FileCount(), 1u);
}

}  // namespace
