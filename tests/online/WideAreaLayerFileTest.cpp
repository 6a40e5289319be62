// The ".wnav" container: index checks, part listing, the part cache and its limits.
#include <gtest/gtest.h>

#include <fstream>

#include "OnlineTestFixture.h"
#include "WideAreaFixtures.h"
#include "model/layer/VltLayer.h"
#include "online/widearea/VltWLayer.h"
#include "platform/KwFormat.h"

namespace {

using namespace widearea_test;

class WideAreaLayerFileTest : public OnlineTest {
 protected:
  KwString Write(const std::vector<uint8_t>& bytes, const char* name = "big.wnav") {
    const auto path = File(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return KwUtf8ToUtf16(path.string());
  }
  static WnavLayout Parts(int n) {
    WnavLayout layout;
    for (int i = 0; i < n; ++i) {
      WnavPart p;
      p.body = LayerBody(KwFormat(u"part%d", i).c_str());
      p.box = _FRECT{double(i) * 10, 0, double(i) * 10 + 10, 10};
      p.counts = {1, 2, 3, 4};
      layout.parts.push_back(p);
    }
    return layout;
  }
};

TEST_F(WideAreaLayerFileTest, ReadsTheIndexAndRefusesOtherFiles) {
  WnavLayout layout = Parts(4);
  layout.displayCount = 2;
  layout.displayShape = {7, 8, 9, 10, 11};
  VltWLayer w;
  ASSERT_EQ(w.Open(Write(MakeWnav(layout)), 0), 1);
  EXPECT_EQ(w.GetName(), u"広域");
  EXPECT_EQ(w.GetPartCount(), 4);
  EXPECT_EQ(w.GetTotals(), (std::array<int32_t, 4>{4, 8, 12, 16}));
  EXPECT_TRUE(w.IsCoordType(CoordInfoData::kTypePlane));
  // Two pairs read (the second of each replaces the first); the other blocks keep defaults.
  EXPECT_EQ(w.GetDisplayBlock(0).LDShape[0], 7);
  EXPECT_EQ(w.GetDisplayBlock(1).LDShape[0], 8);
  EXPECT_EQ(w.GetDisplayBlock(2).LDShape[0], LayerDisp().LDShape[0]);
  layout.displayCount = 7;
  VltWLayer seven;
  ASSERT_EQ(seven.Open(Write(MakeWnav(layout)), 0), 1);
  EXPECT_EQ(seven.GetDisplayBlock(4).LDShape[0], 11);

  struct Case {
    const char* what;
    WnavLayout layout;
  };
  WnavLayout kind = Parts(1), format = Parts(1), huge = Parts(1);
  kind.kind = 100;
  format.format = 1700;
  huge.partCountOverride = int64_t(1) << 40;  // an index far larger than the file
  for (const Case& c : {Case{"object kind 100", kind}, Case{"format below 1792", format}, Case{"index past the end", huge}}) {
    VltWLayer refused;
    EXPECT_EQ(refused.Open(Write(MakeWnav(c.layout)), 0), 0) << c.what;
  }
  std::vector<uint8_t> cut = MakeWnav(Parts(1));
  cut.resize(cut.size() / 2);
  VltWLayer truncated;
  EXPECT_EQ(truncated.Open(Write(cut), 0), 0);
  VltWLayer missing;
  EXPECT_EQ(missing.Open(KwUtf8ToUtf16(File("none.wnav").string()), 0), 0);
}

TEST_F(WideAreaLayerFileTest, ListsPartsThatMeetTheAreaTouchingIncluded) {
  WnavLayout layout = Parts(3);  // boxes x 0-10, 10-20, 20-30
  layout.parts[2].badMagic = true;
  VltWLayer w;
  ASSERT_EQ(w.Open(Write(MakeWnav(layout)), 0), 1);
  std::vector<int32_t> parts;
  EXPECT_EQ(w.CollectParts(_FRECT{20, 2, 25, 8}, parts), 1);  // touches part 1 along its right edge
  EXPECT_EQ(parts, std::vector<int32_t>{1});
  // A record with a wrong magic stays empty and never loads.
  EXPECT_EQ(w.GetPart(2)->size, 0);
  EXPECT_EQ(w.LoadPart(2), nullptr);
  EXPECT_EQ(w.LoadPart(3), nullptr);  // part number = part count
  EXPECT_EQ(w.LoadPart(-1), nullptr);
}

TEST_F(WideAreaLayerFileTest, KeepsTheSixtyFourMostRecentPartsAndHeldPartsOutliveThem) {
  for (int compressed : {0, 1}) {
    WnavLayout layout = Parts(65);
    layout.compressed = compressed;
    VltWLayer w;
    ASSERT_EQ(w.Open(Write(MakeWnav(layout)), 0), 1);
    std::shared_ptr<VltLayer> first = w.LoadPart(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), u"part0");
    for (int n = 1; n < 64; ++n) ASSERT_TRUE(w.LoadPart(n)) << n;
    EXPECT_EQ(w.LoadPart(1), w.LoadPart(1)) << "served from the part cache";
    // Part 1 touched again just before part 64: part 0 goes, part 1 stays.
    ASSERT_TRUE(w.LoadPart(64));
    const std::vector<int32_t> kept = w.GetLoadedParts();
    EXPECT_EQ(kept.size(), 64u);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 0), 0);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), 1), 1);
    // The caller that still holds part 0 keeps it valid (ASan checks the read).
    EXPECT_EQ(first->GetName(), u"part0");
    EXPECT_NE(w.LoadPart(0), first) << "read again";
  }
}

TEST_F(WideAreaLayerFileTest, ADamagedPartGivesNullAndIsNotKept) {
  WnavLayout layout = Parts(2);
  layout.parts[0].body.resize(40);  // not a layer body
  layout.compressed = 1;
  VltWLayer w;
  ASSERT_EQ(w.Open(Write(MakeWnav(layout)), 0), 1);
  EXPECT_EQ(w.LoadPart(0), nullptr);
  EXPECT_TRUE(w.GetLoadedParts().empty());
  EXPECT_TRUE(w.LoadPart(1));
}

}  // namespace
