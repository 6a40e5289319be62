#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "geometry/index/KwCoverQuad.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"

namespace {

const _FRECT kWorld{0, 0, 100, 100};

// The bytes a memory file holds.
std::string Bytes(const CMemFile& f) {
  return std::string(reinterpret_cast<const char*>(f.GetBuffer()), f.GetLength());
}

// A memory file holding the given bytes, positioned at its start.
struct MemImage {
  explicit MemImage(const std::string& bytes) {
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file.SeekToBegin();
  }
  CMemFile file;
};

std::string SaveImage(KwCoverQuad& q) {
  CMemFile f;
  const int64_t n = q.Save(&f);
  EXPECT_EQ(n, static_cast<int64_t>(f.GetLength()));
  return Bytes(f);
}

std::vector<int32_t> AllIds(const KwCoverQuad& q) {
  std::vector<int32_t> ids;
  q.CollectAtPoint(_FPOINT(50, 50), ids);
  return ids;
}

// A tree with splits, items on dividing lines and a deep leaf.
void FillSample(KwCoverQuad& q) {
  q.Create(kWorld, 200);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(0, 95);
  for (int id = 0; id < 150; ++id) {
    const double x = u(rng), y = u(rng);
    q.Insert(id, _FRECT{x, y, x + 5, y + 5});
  }
  q.Insert(150, _FRECT{40, 40, 60, 60});
}

}  // namespace

TEST(KwCoverQuad, TheThirtyThirdBoxSplitsTheRootAndDepthEightKeepsGrowing) {
  KwCoverQuad q;
  q.Create(kWorld, 64);
  for (int id = 0; id < 32; ++id) q.Insert(id, _FRECT{0.1, 0.1, 0.2, 0.2});
  EXPECT_TRUE(q.Root()->IsLeaf());
  q.Insert(32, _FRECT{0.1, 0.1, 0.2, 0.2});
  EXPECT_FALSE(q.Root()->IsLeaf());
  // All 33 boxes lie in the lower-left corner: they sink to a leaf at depth 8.
  const KwCoverQuad::KwCoverQuadNode* n = q.Root();
  while (!n->IsLeaf()) n = n->children[0].get();
  EXPECT_EQ(n->depth, 8);
  EXPECT_EQ(n->items.size(), 33u);
  for (int id = 33; id < 40; ++id) q.Insert(id, _FRECT{0.1, 0.1, 0.2, 0.2});
  EXPECT_EQ(n->items.size(), 40u);
}

TEST(KwCoverQuad, BoxAcrossTheCentreIsHeldByFourLeavesAndFlaggedOnce) {
  KwCoverQuad q;
  q.Create(kWorld, 100);
  for (int id = 0; id < 33; ++id) q.Insert(id, _FRECT{1.0 * id, 1, 1.0 * id + 0.5, 1.5});
  q.Insert(99, _FRECT{45, 45, 55, 55});
  const int32_t count = q.HitRect(_FRECT{40, 40, 60, 60}, nullptr);
  EXPECT_EQ(count, 4);
  std::vector<uint8_t> mine(100, 0);
  EXPECT_EQ(q.HitRect(_FRECT{40, 40, 60, 60}, &mine), 4);
  EXPECT_EQ(std::count(mine.begin(), mine.end(), 1), 1);
  EXPECT_EQ(mine[99], 1);
  std::vector<int32_t> ids;
  EXPECT_EQ(q.CollectAtPoint(_FPOINT(50, 50), ids), 4);
  EXPECT_EQ(ids, std::vector<int32_t>(4, 99));
  // The collecting form lists each id it newly flags once; ids flagged before are not listed.
  std::vector<int32_t> marked;
  mine.assign(100, 0);
  mine[32] = 1;
  EXPECT_GE(q.HitRect(_FRECT{0, 0, 60, 60}, mine, marked), 4 + 33);  // once per leaf holding it
  std::sort(marked.begin(), marked.end());
  std::vector<int32_t> expected;
  for (int id = 0; id < 32; ++id) expected.push_back(id);
  expected.push_back(99);
  EXPECT_EQ(marked, expected);
  EXPECT_EQ(std::count(mine.begin(), mine.end(), 1), 34);
}

TEST(KwCoverQuad, OutsideBoxesAreNotStoredAndFlagsAreBoundsChecked) {
  KwCoverQuad q;
  q.Create(kWorld, 0);
  EXPECT_EQ(q.Insert(1, _FRECT{200, 200, 300, 300}), 0);
  EXPECT_EQ(q.HitRect(_FRECT{150, 150, 400, 400}, nullptr), 0);
  ASSERT_EQ(q.Insert(7, _FRECT{0, 0, 10, 10}), 1);
  ASSERT_EQ(q.Insert(1000000, _FRECT{0, 0, 10, 10}), 1);
  ASSERT_EQ(q.Insert(-3, _FRECT{0, 0, 10, 10}), 1);
  // No own buffer, none given: only counted.
  EXPECT_EQ(q.HitPoint(_FPOINT(5, 5), nullptr), 3);
  // Ids beyond the given buffer are counted but never written.
  std::vector<uint8_t> flags(8, 0);
  EXPECT_EQ(q.HitPoint(_FPOINT(5, 5), &flags), 3);
  EXPECT_EQ(flags.size(), 8u);
  EXPECT_EQ(flags[7], 1);
}

TEST(KwCoverQuadP, PointsOnADividingLine) {
  KwCoverQuadP p;
  p.Create(kWorld);
  // Stored before the split: held by children 0 and 2.
  p.Insert(1, _FPOINT(50, 10));
  for (int id = 2; id <= 33; ++id) p.Insert(id, _FPOINT(id, 80));
  // Inserted after the split: child 0 only.
  p.Insert(100, _FPOINT(50, 20));
  std::vector<int32_t> ids;
  p.CollectInRect(_FRECT{49, 0, 51, 30}, ids);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 1, 100}));
  EXPECT_EQ(p.Insert(5, _FPOINT(101, 5)), 0);
}

TEST(KwCoverQuad, SaveIsByteExactAndReloadsTheSameTree) {
  KwCoverQuad flat;
  flat.Create(kWorld, 10);
  for (int id = 0; id < 5; ++id) flat.Insert(id, _FRECT{1.0 * id, 2, 3, 4});
  const std::string image = SaveImage(flat);
  ASSERT_EQ(image.size(), 104u + 16 + 40 * 5);
  KwBinaryReader r{std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(image.data()), image.size())};
  EXPECT_EQ(r.I32(), 104);
  EXPECT_EQ(r.I32(), 100);
  EXPECT_EQ(r.F64(), 0);
  r.Skip(24 + 64);
  EXPECT_EQ(r.I32(), 16);
  EXPECT_EQ(r.U32(), 5u);
  EXPECT_EQ(r.I32(), 0);
  EXPECT_EQ(r.I32(), 0);
  EXPECT_EQ(r.I32(), 0);  // first item's id
  EXPECT_EQ(r.I32(), 0);  // padding

  KwCoverQuad big;
  FillSample(big);
  const std::string bigImage = SaveImage(big);
  MemImage in(bigImage + "trailing bytes of the TIN file");
  KwCoverQuad back;
  EXPECT_EQ(back.Load(&in.file), static_cast<int64_t>(bigImage.size()));
  EXPECT_EQ(in.file.GetPosition(), bigImage.size());
  EXPECT_EQ(SaveImage(back), bigImage);
  EXPECT_EQ(AllIds(back), AllIds(big));
}

TEST(KwCoverQuad, SavingWithoutATreeOrFileWritesNothing) {
  KwCoverQuad q;
  CMemFile f;
  EXPECT_EQ(q.Save(&f), 0);
  EXPECT_EQ(f.GetLength(), 0u);
  q.Create(kWorld, 0);
  EXPECT_EQ(q.Save(nullptr), 0);
  EXPECT_EQ(q.Load(nullptr), 0);
}

TEST(KwCoverQuad, HostileImagesLoadAsErrorsAndKeepTheTree) {
  KwCoverQuad sample;
  FillSample(sample);
  const std::string good = SaveImage(sample);
  auto patchI32 = [](std::string s, size_t at, int32_t v) {
    std::memcpy(s.data() + at, &v, 4);
    return s;
  };
  std::vector<std::pair<std::string, std::string>> bad = {
      {"header size 96", patchI32(good, 0, 96)},
      {"node size", patchI32(good, 104, 15)},
      {"empty", ""},
  };
  // A leaf whose count runs past the end of the data.
  KwCoverQuad flat;
  flat.Create(kWorld, 0);
  flat.Insert(1, _FRECT{1, 1, 2, 2});
  const std::string flatImage = SaveImage(flat);
  bad.push_back({"count beyond the data", patchI32(flatImage, 108, 2)});
  bad.push_back({"huge count", patchI32(flatImage, 108, -1)});
  // Inner nodes all the way down.
  std::string deep = flatImage.substr(0, 104);
  for (int i = 0; i < 100000; ++i) deep += patchI32(std::string(16, '\0'), 0, 16).replace(8, 1, "\x01");
  bad.push_back({"endless split chain", deep});
  // Every truncation of a valid image.
  for (size_t cut = 0; cut < good.size(); cut += (cut < 400 ? 1 : 97))
    bad.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});

  for (const auto& [name, bytes] : bad) {
    KwCoverQuad q;
    FillSample(q);
    MemImage in(bytes);
    EXPECT_EQ(q.Load(&in.file), 0) << name;
    EXPECT_EQ(in.file.GetPosition(), 0u) << name;
    EXPECT_EQ(SaveImage(q), good) << name << ": the tree it had is kept";
  }
  // Random damage never crashes; whatever loads saves back to a well-formed image.
  std::mt19937 rng(9);
  for (int round = 0; round < 300; ++round) {
    std::string s = good;
    for (int k = 0; k < 4; ++k) s[rng() % s.size()] = static_cast<char>(rng());
    KwCoverQuad q;
    MemImage in(s);
    if (q.Load(&in.file) > 0) {
      const std::string again = SaveImage(q);
      EXPECT_GE(again.size(), 120u);
    }
  }
}

TEST(KwCoverQuad, RoundTripThroughARealFile) {
  KwCoverQuad q;
  FillSample(q);
  const std::string image = SaveImage(q);
  const std::string path = ::testing::TempDir() + "coverquad.bin";
  {
    CFile f;
    ASSERT_TRUE(f.Open(KwUtf8ToUtf16(path), CFile::modeCreate | CFile::modeReadWrite));
    f.Write("HEAD", 4);
    EXPECT_EQ(q.Save(&f), static_cast<int64_t>(image.size()));
    f.Write("TAIL", 4);
    f.Seek(4, CFile::begin);
    KwCoverQuad back;
    EXPECT_EQ(back.Load(&f), static_cast<int64_t>(image.size()));
    char tail[4];
    ASSERT_EQ(f.Read(tail, 4), 4u);
    EXPECT_EQ(std::string(tail, 4), "TAIL");
    EXPECT_EQ(SaveImage(back), image);
  }
  std::remove(path.c_str());
}
