// Layer files of the older generations, built byte by byte from their layouts: the old
// (500) and oldest (400) layouts with items, lists in the int pool and unions renumbered,
// and the chain of readers that ends in "not this layout" on anything else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/CoordInfoData.h"
#include "model/base/VltFileError.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "model/layer/VltLayer.h"
#include "platform/KwLastError.h"
#include "tests/model/ByteImage.h"

namespace {

using Image = model_test::ByteImage;

struct Grid3 {
  int32_t x, y, z;
};

// Options of the fixture.
struct Spec {
  bool oldest = true;
  int32_t arcBlockSize = -1;  // -1: the right size
  bool layerKind = true;
};

// Items: nodes 1 and 2 joined by arc 1 (two points), polygon 1 bounded by arc 1 under
// the root, one point, one normal point, and three unions: a deleted one, a polygon
// union of two members and a node union.
std::vector<uint8_t> LayerFile(const Spec& spec) {
  const bool oldest = spec.oldest;
  Image img;
  // The 496-byte header.
  img.I32(0, 496);
  img.I32(4, spec.layerKind ? 1 : 2);
  img.Text(16, oldest ? "VT-Veltras Ver4" : "VT-Veltras Ver5");
  img.U8(32, oldest ? 4 : 5);
  img.Grow(496);
  img.I32(8, int32_t(VltFileHeader::Checksum(img.b.data() + 16, 480)));

  const size_t dir = 496;
  const int32_t dirSize = oldest ? 1544 : 2064;
  const size_t entries = dir + (oldest ? 520 : 1040);
  img.I32(dir, dirSize);
  img.Grow(dir + size_t(dirSize));
  auto entry = [&](int index, size_t size, size_t offset) {
    img.I32(entries + size_t(index) * 8, int32_t(size));
    img.I32(entries + size_t(index) * 8 + 4, int32_t(offset));
  };

  const size_t name = img.End();
  img.Text(name, "Roads");
  entry(0, 5, name);

  const int32_t infoSize = oldest ? 1648 : 1916;
  const size_t info = img.End();
  img.I32(info, infoSize);
  img.Grow(info + size_t(infoSize));
  entry(1, size_t(infoSize), info);
  img.F64(info + 4 + 40, 1.0);  // a descriptor byte pattern that is not all zero
  if (oldest) {
    img.I32(info + 628, 1);  // PolType
    img.I32(info + 632, 3);  // PolFillLevel
  } else {
    img.U8(info + 884, 1);
    img.I32(info + 888, 3);
  }

  // The int pool: node arc lists, arc points, polygon lists, union members.
  std::vector<int32_t> pool = {1, -1};                            // nodes 1, 2
  for (const Grid3 g : {Grid3{100, 200, 0}, Grid3{300, 400, 0}})  // arc 1
    pool.insert(pool.end(), {g.x, g.y, g.z});
  pool.insert(pool.end(), {1});           // polygon 0: children
  pool.insert(pool.end(), {1});           // polygon 1: boundary arcs (no children)
  pool.insert(pool.end(), {3, 1, 3, 1});  // union 2: two polygon members
  pool.insert(pool.end(), {2, 2});        // union 3: node 2
  const size_t poolAt = img.End();
  for (size_t i = 0; i < pool.size(); ++i) img.I32(poolAt + 4 * i, pool[i]);
  img.I32(info + (oldest ? 424 : 680), int32_t(poolAt));
  img.I32(info + (oldest ? 428 : 684), int32_t(pool.size() * 4));

  const size_t items = info + (oldest ? 432 : 688);
  auto records = [&](int kind, int32_t count, int32_t size, auto fill) {
    const size_t at = img.End();
    img.Grow(at + size_t(count + 1) * size_t(size));
    for (int32_t i = 0; i <= count; ++i) fill(at + size_t(i) * size_t(size), i);
    img.I32(items + size_t(kind) * 12, count);
    img.I32(items + size_t(kind) * 12 + 4, int32_t(at));
    img.I32(items + size_t(kind) * 12 + 8, (count + 1) * size);
  };
  records(0, 2, 32, [&](size_t r, int32_t i) {
    if (i == 0) return;
    img.U8(r, 1);
    img.I32(r + 8, 1000 + i);
    img.I32(r + 12, i == 1 ? 100 : 300);
    img.I32(r + 16, i == 1 ? 200 : 400);
    img.I32(r + 24, 1);
  });
  records(1, 1, 52, [&](size_t r, int32_t i) {
    if (i == 0) return;
    img.U8(r, 1);
    img.I32(r + 4, 0x1);
    img.I32(r + 12, 1);
    img.I32(r + 16, 2);
    img.I32(r + 20, 1);
    img.I32(r + 28, 2);
    for (int k = 0; k < 4; ++k) img.I32(r + 36 + size_t(k) * 4, 100 * (k + 1));
  });
  if (spec.arcBlockSize >= 0) img.I32(items + 12 + 8, spec.arcBlockSize);
  const int32_t polSize = oldest ? 48 : 60;
  records(2, 1, polSize, [&](size_t r, int32_t i) {
    if (i == 0) {
      img.I32(r + 20, 1);
      return;
    }
    img.U8(r, 1);
    img.I32(r + 16, 1);
    if (!oldest) {
      img.I32(r + 48, 150);  // label point, fixed
      img.I32(r + 52, 250);
      img.I32(r + 56, 2);
    }
  });
  records(3, 1, 24, [&](size_t r, int32_t i) {
    if (i == 0) return;
    img.U8(r, 1);
    img.I32(r + 12, 7);
    img.I32(r + 16, 8);
  });
  records(4, 1, 64, [&](size_t r, int32_t i) {
    if (i == 0) return;
    img.U8(r, 1);
    img.U8(r + 1, 2);
    img.I32(r + 12, 5);
    img.F64(r + 24, 1.5);
    img.F64(r + 48, 0.25);
  });
  records(5, 3, 68, [&](size_t r, int32_t i) {
    if (i == 0) return;
    img.U8(r, i == 1 ? 0 : 1);
    img.I32(r + 8, 7000 + i);
    img.I32(r + 12, i == 2 ? 2 : 0);
    img.I32(r + 44, i == 2 ? 2 : 1);
  });

  // Render names: count 2.
  const size_t render = img.End();
  img.I32(render, 2088);
  img.I32(render + 4, 2);
  img.Text(render + 8, "nodes");
  img.Text(render + 8 + 256, "arcs");
  img.Grow(render + 2088);
  entry(5, 2088, render);
  // Display blocks: the arc's normal block shows shape 1 in red.
  const size_t disp = img.End();
  const size_t dispHead = oldest ? 84 : 80;
  img.I32(disp, int32_t(dispHead));
  img.I32(disp + 4, 152);
  if (oldest) img.I32(disp + 16, int32_t(disp + dispHead));
  const size_t arcBlock = disp + dispHead + 2 * 152;
  img.U8(arcBlock, 1);
  img.I32(arcBlock + 84, 0x0000ff);
  img.Grow(disp + dispHead + 1824);
  entry(3, dispHead + 1824, disp);
  // The background image, referred to by its path.
  const size_t image = img.End();
  img.I32(image, 748);
  img.U8(image + 4, 1);
  img.U8(image + 5, 3);
  img.Text(image + 4 + 8, "back.tif");
  img.I32(image + 4 + 272, 0x00ff00);
  img.I32(image + 4 + 284, 128);
  img.Grow(image + 748);
  entry(4, 748, image);
  const size_t memo = img.End();
  img.Text(memo, "memo text");
  entry(7, 9, memo);
  if (oldest) img.I32(dir + 16, int32_t(img.End()));
  return img.b;
}

int Read(VltLayer& layer, const std::vector<uint8_t>& bytes, int32_t* error, bool viaCurrent = true) {
  KwMemFile file;
  file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  file.SeekToBegin();
  return viaCurrent ? layer.ReadNav(file, error, nullptr, -1) : layer.ReadOldBody(file, error, nullptr, -1);
}

bool SameBits(const _FPOINT& a, const _FPOINT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class OldLayouts : public ::testing::TestWithParam<bool> {};

TEST_P(OldLayouts, ItemsListsAndUnionsComeThroughTheChain) {
  const bool oldest = GetParam();
  for (const bool viaCurrent : {true, false}) {
    VltLayer layer;
    layer.SetPackOnLoad(0);
    int32_t error = -1;
    ASSERT_EQ(Read(layer, LayerFile(Spec{oldest}), &error, viaCurrent), 1) << error;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(layer.GetFormatVersion(), oldest ? 400 : 500);
    EXPECT_EQ(layer.GetName(), u"Roads");
    EXPECT_EQ(layer.GetMemo(), u"memo text");
    EXPECT_EQ(layer.PolType, 1);
    EXPECT_EQ(layer.PolFillLevel, 3);
    EXPECT_FALSE(layer.IsLinked());
    ASSERT_NE(layer.GetRenderName(kVltKindNode), nullptr);
    EXPECT_EQ(*layer.GetRenderName(kVltKindNode), u"nodes");
    EXPECT_EQ(*layer.GetRenderName(kVltKindArc), u"arcs");

    const LayerDisp* arcDisp = layer.GetLayerDisp(kVltKindArc, 0);
    ASSERT_NE(arcDisp, nullptr);
    EXPECT_EQ(arcDisp->LDShape[0], 1);
    EXPECT_EQ(arcDisp->FontColor, COLORREF(0x0000ff));
    EXPECT_EQ(layer.GetLayerDisp(kVltKindNode, 0)->LDShape[0], 0);
    const LayerBkImage& back = layer.GetLayerBkImage();
    EXPECT_EQ(back.Disp, 1);
    EXPECT_EQ(back.Level, 3);
    EXPECT_EQ(back.ImagePath, u"back.tif");
    EXPECT_EQ(back.TransparentColor, COLORREF(0x00ff00));
    EXPECT_EQ(back.Alpha, 128);
    EXPECT_EQ(back.AlphaFlag, 0);

    ASSERT_EQ(layer.CountNodes(), 2);
    const VltNode* n2 = layer.GetNode(2);
    ASSERT_NE(n2, nullptr);
    EXPECT_EQ(n2->TM, 1002u);
    ASSERT_EQ(n2->ArcCount, 1);
    EXPECT_EQ(n2->Arcs[0], -1);
    _FPOINT expected;
    layer.GridToNative(_LPOINT{300, 400, 0}, expected);
    EXPECT_TRUE(SameBits(n2->Pos, expected));

    const VltArc* arc = layer.GetArc(1);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->N1, 1);
    EXPECT_EQ(arc->N2, 2);
    EXPECT_EQ(arc->RA, 1);
    ASSERT_EQ(arc->PointCount, 2);
    EXPECT_TRUE(SameBits(arc->Points[1], expected));
    EXPECT_EQ(arc->Label.z, 0);  // the 52-byte record has no label point

    const VltPol* root = layer.GetPol(0, true);
    ASSERT_EQ(root->PCHCount, 1);
    EXPECT_EQ(root->PCH[0], 1);
    const VltPol* pol = layer.GetPol(1);
    ASSERT_NE(pol, nullptr);
    ASSERT_EQ(pol->PBACount, 1);
    EXPECT_EQ(pol->PBA[0], 1);
    EXPECT_EQ(pol->PCHCount, 0);
    if (oldest) {
      EXPECT_EQ(pol->Label.z, 0);
    } else {
      layer.GridToNative(_LPOINT{150, 250, 2}, expected);
      EXPECT_TRUE(SameBits(pol->Label, expected));
    }
    ASSERT_NE(layer.GetPnt(1), nullptr);
    const VltNrmPnt* nrm = layer.GetNrmPnt(1);
    ASSERT_NE(nrm, nullptr);
    EXPECT_EQ(nrm->Mark, 2);
    EXPECT_EQ(nrm->R.x, 1.5);
    EXPECT_EQ(nrm->W, 0.25);

    // The deleted union is skipped: the live ones start again from 1 in their own kind.
    ASSERT_EQ(layer.CountUnions(kVltKindPol), 1);
    const VltUnion* un = layer.GetUnion(kVltKindPol, 1);
    ASSERT_NE(un, nullptr);
    ASSERT_EQ(un->MemberCount, 2);
    EXPECT_EQ(un->Members[1], 1);
    EXPECT_EQ(un->TM, 7002u);
    EXPECT_EQ(un->Pilot, 2);
    EXPECT_EQ(un->Flags, 0u);
    ASSERT_EQ(layer.CountUnions(kVltKindNode), 1);
    EXPECT_EQ(layer.GetUnion(kVltKindNode, 1)->Members[0], 2);
  }
}

TEST_P(OldLayouts, AnArcBlockOfTheWrongSizeFailsAsBroken) {
  Spec spec{GetParam()};
  spec.arcBlockSize = 52;
  const std::vector<uint8_t> bytes = LayerFile(spec);
  KwMemFile file;
  file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  file.SeekToBegin();
  VltLayer layer;
  int32_t error = 0;
  const int result =
      spec.oldest ? layer.ReadNavOldest(file, &error, nullptr, -1) : layer.ReadNavOld(file, &error, nullptr, -1);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(error, kVltErrBroken);
  if (spec.oldest) {
    // Reached through the chain, the last reader's failure reads as "not this layout".
    VltLayer other;
    EXPECT_EQ(Read(other, bytes, &error), 0);
    EXPECT_EQ(error, kVltErrOtherKind);
  }
}

TEST_P(OldLayouts, ACutFileFailsWithoutACrash) {
  const std::vector<uint8_t> whole = LayerFile(Spec{GetParam()});
  for (size_t cut : {size_t(600), size_t(3000), whole.size() - 2200, whole.size() - 100}) {
    VltLayer layer;
    int32_t error = 0;
    std::vector<uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    KwClearLastError();
    EXPECT_EQ(Read(layer, part, &error), 0) << cut;
    EXPECT_NE(error, kVltErrNone) << cut;
    EXPECT_EQ(KwGetLastError().status, error) << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, OldLayouts, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Oldest" : "Old"; });

TEST(OldLayoutChain, AnythingElseEndsInNotThisLayout) {
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>(5000, 0x5a), LayerFile(Spec{true, -1, false})}) {
    VltLayer layer;
    int32_t error = 0;
    EXPECT_EQ(Read(layer, bytes, &error), 0);
    EXPECT_EQ(error, kVltErrOtherKind);
  }
  // Too short for any header: a short read.
  VltLayer layer;
  int32_t error = 0;
  EXPECT_EQ(Read(layer, std::vector<uint8_t>(10, 1), &error), 0);
  EXPECT_EQ(error, kVltErrReadFailed);
}

TEST(OldLayoutChain, TheDefaultTitleRuleCountsBothLanguages) {
  struct Case {
    const char16_t* title;
    uint8_t kept;
    int32_t version;
    uint8_t expected;
  };
  const Case cases[] = {
      {u"属性データベース1", 0, 4000, 1},
      {u"属性データベース", 0, 4000, 0},
      {u"属性データベース1", 0, 4512, 0},
      {u"レイヤー2", 0, 4000, 1},
      {u"DB3", 0, 4000, 1},
      {u"Layer7", 0, 4511, 1},
      {u"Layer", 0, 4000, 0},
      {u"道路", 0, 4000, 0},
      {u"道路", 1, 4000, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VltLayer::OldestDbTitleKept(KwString(c.title), c.kept, c.version), c.expected) << "case " << (&c - cases);
}

// The v6 layout behind the older information block: two nodes, two arcs (the first with
// a label point, the second with a zero third value) and a file count larger than what
// is read.
std::vector<uint8_t> V6File() {
  Image img;
  img.I32(0, 96);
  img.I32(4, int32_t(VltInfoBlock::kKindLayer));
  img.I32(8, int32_t(VltInfoBlock::kFormatOlder));
  img.I32(12, 32);
  img.I32(16, 96 + 512);
  img.Grow(96 + 512);
  const uint64_t sum = VltInfoBlock::Checksum(img.b.data(), img.b.size());
  img.I32(img.End(), int32_t(sum));
  img.I32(img.End(), int32_t(sum >> 32));

  const size_t dir = img.End();
  img.I32(dir, 3088);
  img.I32(dir + 16, 42);  // order key
  img.Grow(dir + 3088);
  auto entry = [&](size_t at, int32_t size, int32_t count, size_t offset) {
    img.I32(at, size);
    img.I32(at + 4, count);
    img.I32(at + 8, int32_t(offset));
  };
  const size_t info = img.End();
  img.I32(info, 1996);
  img.Grow(info + 1996);
  entry(dir + 1040 + 16, 1996, 1, info);
  img.U8(info + 696, 2);  // PolType
  img.U8(info + 707, 2);  // background quick display off

  const size_t pool = img.End();
  for (int32_t v : {10, 20, 0, 30, 40, 0}) img.I32(img.End(), v);
  img.I32(info + 708, int32_t(pool));
  img.I32(info + 712, 24);
  auto records = [&](int kind, int32_t count, int32_t size, auto fill) {
    const size_t at = img.End();
    img.Grow(at + size_t(count + 1) * size_t(size));
    for (int32_t i = 1; i <= count; ++i) fill(at + size_t(i) * size_t(size), i);
    entry(info + 716 + size_t(kind) * 16, (count + 1) * size, count, at);
  };
  records(0, 2, 32, [&](size_t r, int32_t) { img.U8(r, 1); });
  records(1, 2, 64, [&](size_t r, int32_t i) {
    img.U8(r, 1);
    img.I32(r + 12, 1);
    img.I32(r + 16, 2);
    img.I32(r + 28, 1);
    img.I32(r + 52, 11);
    img.I32(r + 56, 22);
    img.I32(r + 60, i == 1 ? 1 : 0);
  });
  entry(info + 716 + 3 * 16, 0, 3, 0);  // counts recorded, no records read
  entry(info + 716 + 4 * 16, 0, 7, 0);
  return img.b;
}

TEST(OldLayoutV6, ItemsAndLabelPointsFromTheV6Layout) {
  VltLayer layer;
  layer.SetPackOnLoad(0);
  int32_t error = -1;
  ASSERT_EQ(Read(layer, V6File(), &error), 1) << error;
  EXPECT_EQ(error, 0);
  EXPECT_EQ(layer.GetFormatVersion(), 600);
  EXPECT_EQ(layer.PolType, 2);
  EXPECT_EQ(layer.NoQDisp, 0);
  EXPECT_EQ(layer.NoQDispBk, 1);
  EXPECT_FALSE(layer.IsLinked());
  EXPECT_EQ(layer.MaxPntId(), 3);
  ASSERT_EQ(layer.CountNodes(), 2);
  const VltArc* first = layer.GetArc(1);
  const VltArc* second = layer.GetArc(2);
  ASSERT_TRUE(first && second);
  _FPOINT expected;
  layer.GridToNative(_LPOINT{11, 22, 1}, expected);
  EXPECT_TRUE(SameBits(first->Label, expected));
  EXPECT_EQ(second->Label.z, 0);
  EXPECT_EQ(second->Label.x, 0);
  ASSERT_EQ(second->PointCount, 1);
  layer.GridToNative(_LPOINT{30, 40, 0}, expected);
  EXPECT_TRUE(SameBits(second->Points[0], expected));
}

}  // namespace
