// The binary layer body: round trips, a body built by hand from the layout, damaged
// bodies, information-only reads, the zipped form and the kept background image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

#include "VltLayerTestUtil.h"
#include "foundation/KwFile.h"
#include "model/base/VltInfoBlock.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerKeptImage.h"
#include "model/layer/VltLayerNav.h"

namespace {

using layer_test::AddArc;
using layer_test::AddNode;
using layer_test::CopyList;

std::vector<uint8_t> Bytes(CFile& file) {
  const uint64_t length = file.GetLength();
  std::vector<uint8_t> out(length);
  file.SeekToBegin();
  if (length) EXPECT_EQ(file.Read(out.data(), static_cast<uint32_t>(length)), length);
  return out;
}

std::vector<uint8_t> Body(VltLayer& layer, int32_t options = 255) {
  KwMemFile file;
  int32_t error = 0;
  EXPECT_EQ(layer.WriteNav(file, &error, nullptr, options), 1) << error;
  return Bytes(file);
}

int ReadInto(VltLayer& layer, const std::vector<uint8_t>& bytes, int32_t* error, int32_t options = -1) {
  KwMemFile file;
  file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  file.SeekToBegin();
  return layer.ReadNav(file, error, nullptr, options);
}

void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put64(std::vector<uint8_t>& b, size_t at, int64_t v) { std::memcpy(b.data() + at, &v, 8); }
void PutD(std::vector<uint8_t>& b, size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }
int32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
int64_t Get64(const std::vector<uint8_t>& b, size_t at) {
  int64_t v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

size_t InfoBlockSize() {
  KwMemFile file;
  VltInfoBlock(VltInfoBlock::kKindLayer).Write(&file);
  return size_t(file.GetLength());
}

// A layer with something of every kind the body carries.
void Fill(VltLayer& layer) {
  layer.SetName(u"道路");
  layer.SetMemo(u"memo");
  layer.PolType = 2;
  layer.PolFillLevel = 7;
  layer.NoQDispBk = 1;
  layer.LinkWordC = 5;
  layer.LinkValues[0] = 0x11;
  layer.LinkValues[47] = 0x22;
  layer.GetSecondCoordParam()[0] = 3;
  layer.GetSecondCoordParam()[691] = 9;
  layer.SetRenderName(kVltKindArc, u"RoadRender");
  // A square polygon of four arcs.
  const int32_t a1 = AddArc(layer, {{0, 0, 0}, {0, 10, 0}});
  const int32_t a2 = AddArc(layer, {{0, 10, 0}, {10, 10, 0}, {10, 10, 0}});
  const int32_t a3 = AddArc(layer, {{10, 10, 0}, {10, 0, 0}});
  const int32_t a4 = AddArc(layer, {{10, 0, 0}, {0, 0, 0}});
  EXPECT_EQ(layer.ReservePols(2), 1);
  layer.Pols().Count = 1;
  VltPol& root = layer.Pols().Items[0];
  root.PCHCount = 1;
  root.PCH = CopyList(layer, {1});
  VltPol& pol = layer.Pols().Items[1];
  pol.State = kVltLive;
  pol.Flags = 0x1;
  pol.TM = 1234;
  pol.Label = {5, 5, 2};
  pol.PBACount = 4;
  pol.PBA = CopyList(layer, {a1, a2, a3, a4});
  for (int32_t a : {a1, a2, a3, a4}) layer.Arcs().Items[a].RA = 1;
  EXPECT_EQ(layer.ReservePnts(1), 1);
  layer.Pnts().Count = 1;
  layer.Pnts().Items[1].State = kVltLive;
  layer.Pnts().Items[1].Pos = {3, 4, 5};
  EXPECT_EQ(layer.ReserveNrmPnts(1), 1);
  layer.NrmPnts().Count = 1;
  layer.NrmPnts().Items[1].State = kVltLive;
  layer.NrmPnts().Items[1].Mark = 2;
  layer.NrmPnts().Items[1].W = 0.5;
  const int32_t members[2] = {a1, a3};
  EXPECT_EQ(layer.AddUnion(kVltKindArc, kVltLive, 2, members), 1);
  layer.SetMeshGrid(4, 3);
  VltMeshCell cell{2, 1};
  EXPECT_GT(layer.AddMeshCell(&cell), 0);
  // A table without fields keeps no rows, so it stores no record count.
  layer.GetDb(kVltKindMeshCell)->SetRecordCount(0);
  VltDb* db = layer.GetDb(kVltKindArc);
  db->AddFieldNamed(kVltTypeString, u"名称", 0, 16);
  db->AddFieldNamed(kVltTypeInteger, u"幅", 0, 0);
  db->SetRecordCount(4);
  db->SetValueText(0, 2, u"国道", 0);
  db->SetValueText(1, 3, u"12", 0);
  // The tables' selections follow the marks, as a read leaves them.
  for (int32_t kind = 1; kind <= 4; ++kind) layer.SyncDbSelection(kind);
}

class LayerNavTest : public layer_test::LayerTest {};

TEST_F(LayerNavTest, WriteReadWriteGivesTheSameBytes) {
  VltLayer a;
  Fill(a);
  const std::vector<uint8_t> first = Body(a);
  VltLayer b;
  b.SetPackOnLoad(0);
  int32_t error = -1;
  ASSERT_EQ(ReadInto(b, first, &error), 1) << error;
  std::vector<uint8_t> second = Body(b);
  ASSERT_EQ(first.size(), second.size());
  // The run-time id of the writer is the only difference.
  const size_t dir = InfoBlockSize();
  Put32(second, dir + 4, Get32(first, dir + 4));
  EXPECT_EQ(first, second);

  EXPECT_EQ(b.GetName(), u"道路");
  EXPECT_EQ(b.GetMemo(), u"memo");
  EXPECT_EQ(b.PolType, 2);
  EXPECT_EQ(b.PolFillLevel, 7);
  EXPECT_EQ(b.NoQDispBk, 1);
  EXPECT_EQ(b.LinkWordC, 5);
  EXPECT_EQ(b.LinkValues[47], 0x22);
  EXPECT_EQ(b.GetSecondCoordParam()[691], 9);
  EXPECT_EQ(*b.GetRenderName(kVltKindArc), u"RoadRender");
  ASSERT_EQ(b.Arcs().Count, 4);
  EXPECT_EQ(b.Arcs().Items[2].PointCount, 3);
  EXPECT_EQ(b.Arcs().Items[2].Points[1].x, 10);
  EXPECT_EQ(b.Pols().Items[1].PBA[3], 4);
  EXPECT_EQ(b.Pols().Items[0].PCH[0], 1);
  EXPECT_EQ(b.Pols().Items[1].Label.z, 2);
  EXPECT_EQ(b.Nodes().Items[1].ArcCount, 2);
  EXPECT_EQ(b.Pnts().Items[1].Pos.z, 5);
  EXPECT_EQ(b.NrmPnts().Items[1].W, 0.5);
  EXPECT_EQ(b.NrmPnts().Items[1].Mark, 2);
  ASSERT_EQ(b.CountUnions(kVltKindArc), 1);
  EXPECT_EQ(b.GetUnion(kVltKindArc, 1)->Members[1], 3);
  ASSERT_EQ(b.MeshCells().Count, 1);
  EXPECT_EQ(b.MeshCells().Items[1].Column, 2);
  EXPECT_EQ(b.GetMeshColumns(), 4);
  KwString text;
  b.GetDb(kVltKindArc)->GetValueText(0, 2, text, 100, false);
  EXPECT_EQ(text, u"国道");
  EXPECT_FALSE(b.IsModified());
}

// A body laid out by hand from the layout tables: two nodes, one arc of three points and
// one point, with no attribute tables.
std::vector<uint8_t> HandBuilt() {
  KwMemFile head;
  VltInfoBlock(VltInfoBlock::kKindLayer).Write(&head);
  std::vector<uint8_t> b = Bytes(head);
  const size_t dir = b.size();
  b.resize(dir + kNavDirSize, 0);
  Put32(b, dir, kNavDirSize);
  Put32(b, dir + 16, 42);  // order key
  // Name "ab".
  const size_t name = b.size();
  b.resize(name + 8, 0);
  Put32(b, name, 2);
  b[name + 4] = 'a';
  b[name + 6] = 'b';
  Put32(b, dir + 32, 2);
  Put64(b, dir + 40, 8);
  Put64(b, dir + 48, int64_t(name));
  // Information section.
  const size_t info = b.size();
  b.resize(info + kNavInfoSize, 0);
  Put32(b, info, kNavInfoSize);
  b[info + 696] = 1;  // PolType
  Put32(b, dir + 56, 1);
  Put64(b, dir + 64, kNavInfoSize);
  Put64(b, dir + 72, int64_t(info));
  // Pool: node 1 {+1}, node 2 {-1}, arc 1 three points.
  const size_t pool = b.size();
  b.resize(pool + 8 + 72, 0);
  Put32(b, pool, 1);
  Put32(b, pool + 4, -1);
  for (int i = 0; i < 3; ++i) {
    PutD(b, pool + 8 + 24 * i, 100.0 * i);
    PutD(b, pool + 16 + 24 * i, 50.0);
  }
  Put64(b, info + 712, int64_t(pool));
  Put64(b, info + 720, 80);
  auto section = [&](int entry, int32_t count, int32_t size) {
    const size_t at = b.size();
    b.resize(at + size_t(count + 1) * size_t(size), 0);
    const size_t e = info + 728 + 24 * size_t(entry);
    Put32(b, e, count);
    Put64(b, e + 8, int64_t(count + 1) * size);
    Put64(b, e + 16, int64_t(at));
    return at;
  };
  const size_t nodes = section(0, 2, kNavNodeRecordSize);
  for (int i = 1; i <= 2; ++i) {
    const size_t r = nodes + size_t(i) * kNavNodeRecordSize;
    b[r] = 1;
    Put32(b, r + 12, 1);
    PutD(b, r + 16, i == 1 ? 0.0 : 200.0);
    PutD(b, r + 24, 50.0);
  }
  const size_t arcs = section(1, 1, kNavArcRecordSize);
  b[arcs + 88] = 1;
  Put32(b, arcs + 88 + 4, 0x1);
  Put32(b, arcs + 88 + 12, 1);
  Put32(b, arcs + 88 + 16, 2);
  Put32(b, arcs + 88 + 28, 3);
  const size_t pnts = section(3, 1, kNavPntRecordSize);
  b[pnts + 36] = 1;
  PutD(b, pnts + 36 + 12, 7.0);
  return b;
}

TEST_F(LayerNavTest, ReadsABodyBuiltFromTheLayout) {
  VltLayer layer;
  int32_t error = -1;
  ASSERT_EQ(ReadInto(layer, HandBuilt(), &error), 1) << error;
  EXPECT_EQ(layer.GetName(), u"ab");
  EXPECT_EQ(layer.GetOrder(), 42);
  EXPECT_EQ(layer.PolType, 1);
  ASSERT_EQ(layer.Arcs().Count, 1);
  const VltArc& arc = layer.Arcs().Items[1];
  EXPECT_EQ(arc.Flags, 1u);
  EXPECT_EQ(arc.N2, 2);
  ASSERT_EQ(arc.PointCount, 3);
  EXPECT_EQ(arc.Points[2].x, 200.0);
  EXPECT_EQ(layer.Nodes().Items[2].Arcs[0], -1);
  EXPECT_EQ(layer.Pnts().Items[1].Pos.x, 7.0);
}

TEST_F(LayerNavTest, DamagedBodiesFailWithTheirCodes) {
  const size_t dir = InfoBlockSize();
  const std::vector<uint8_t> good = HandBuilt();
  const size_t info = size_t(Get64(good, dir + 72));
  const size_t pool = size_t(Get64(good, info + 712));
  const size_t arcs = size_t(Get64(good, info + 728 + 24 + 16));
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"directory size 3103", [&](auto& b) { Put32(b, dir, 3103); }, 1003},
      {"cut inside the directory", [&](auto& b) { b.resize(dir + 100); }, 102},
      {"older format", [&](auto& b) { Put32(b, 8, 1791); }, 1002},
      {"no information entry", [&](auto& b) { Put64(b, dir + 64, 0); }, 1003},
      {"list past the pool", [&](auto& b) { Put32(b, arcs + 88 + 28, 4); }, 1003},
      {"pool past the end", [&](auto& b) { Put64(b, info + 720, 1 << 30); }, 102},
      {"section size wrong", [&](auto& b) { Put64(b, info + 728 + 24 + 8, 100); }, 1003},
      {"arc names node 3", [&](auto& b) { Put32(b, arcs + 88 + 16, 3); }, 1003},
      {"node names arc 2", [&](auto& b) { Put32(b, pool, 2); }, 1003},
      {"arc names polygon 1", [&](auto& b) { Put32(b, arcs + 88 + 20, 1); }, 1003},
      {"huge node count", [&](auto& b) { Put32(b, info + 728, 0x7FFFFFF0); }, 1003},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.damage(bytes);
    VltLayer layer;
    int32_t error = 0;
    EXPECT_EQ(ReadInto(layer, bytes, &error), 0) << c.name;
    EXPECT_EQ(error, c.code) << c.name;
    // Nothing half-checked stays in the layer.
    if (c.code == 1003 && layer.Arcs().Count > 0) EXPECT_TRUE(layer.Arcs().Items[1].Points) << c.name;
  }
}

TEST_F(LayerNavTest, ArcsWithoutPointsAndPolygonsWithoutArcs) {
  VltLayer a;
  for (int i = 0; i < 10; ++i) AddArc(a, {{double(i), 0, 0}, {double(i), 1, 0}});
  for (int id : {5, 9, 10}) {
    VltArc& arc = a.Arcs().Items[id];
    std::free(arc.Points);
    arc.Points = nullptr;
    arc.PointCount = 0;
  }
  ASSERT_EQ(a.ReservePols(2), 1);
  a.Pols().Count = 1;
  a.Pols().Items[1].State = kVltLive;  // no boundary arcs
  // A deleted arc whose record still claims points gets none and keeps none.
  a.Arcs().Items[7].State = 0;
  VltLayer b;
  b.SetPackOnLoad(0);
  int32_t error = 0;
  ASSERT_EQ(ReadInto(b, Body(a), &error), 1) << error;
  EXPECT_EQ(b.Arcs().Count, 8);
  EXPECT_TRUE(b.Arcs().Items[5].IsLive());
  EXPECT_EQ(b.Arcs().Items[7].PointCount, 0);
  EXPECT_EQ(b.Arcs().Items[7].Points, nullptr);
  EXPECT_EQ(b.Pols().Items[1].State, 0);
  EXPECT_EQ(b.Pols().Items[0].State, 0);
  layer_test::FreeLists(a, a.Arcs().Items[7]);
}

// Packing on load removes deleted arcs; a live arc without points that it leaves last is
// one the next read drops as trailing, so it must already be gone from what was read.
TEST_F(LayerNavTest, WhatAPackedReadKeepsTheNextReadKeepsToo) {
  VltLayer a;
  for (int i = 0; i < 3; ++i) AddArc(a, {{double(i), 0, 0}, {double(i), 1, 0}});
  VltArc& empty = a.Arcs().Items[2];
  std::free(empty.Points);
  empty.Points = nullptr;
  empty.PointCount = 0;
  a.Arcs().Items[3].State = 0;
  VltLayer b;
  int32_t error = 0;
  ASSERT_EQ(ReadInto(b, Body(a), &error), 1) << error;
  VltLayer c;
  ASSERT_EQ(ReadInto(c, Body(b), &error), 1) << error;
  EXPECT_EQ(b.Arcs().Count, 1);
  EXPECT_EQ(c.Arcs().Count, b.Arcs().Count);
  layer_test::FreeLists(a, a.Arcs().Items[3]);
}

TEST_F(LayerNavTest, InformationOnlyReadKeepsNoItems) {
  VltLayer a;
  Fill(a);
  const std::string path = (dir / "roads.nav").string();
  int32_t error = 0;
  ASSERT_TRUE(a.SaveFileAs(KwUtf8ToUtf16(path), nullptr, 0, &error, nullptr)) << error;
  VltLayer b;
  ASSERT_EQ(b.LoadPath(KwUtf8ToUtf16(path), 0, &error), 1) << error;
  EXPECT_EQ(b.Arcs().Count, 0);
  EXPECT_EQ(b.MaxArcId(), 4);
  EXPECT_EQ(b.GetKeyInt(u"@ReadInfo", 0), 1);
  EXPECT_EQ(b.GetDb(kVltKindArc)->GetFieldCount(), 2);
  EXPECT_EQ(*b.GetRenderName(kVltKindArc), u"RoadRender");
  EXPECT_TRUE(b.GetPathName().empty());
}

TEST_F(LayerNavTest, WritesNoCurvesWithoutItems) {
  VltLayer a;
  Fill(a);
  const std::vector<uint8_t> body = Body(a, 0xFF & ~0x01);
  const size_t dir = InfoBlockSize();
  EXPECT_EQ(Get32(body, dir + 248), 0);
  const size_t info = size_t(Get64(body, dir + 72));
  for (size_t i = 0; i < 9 * 24; i += 8) EXPECT_EQ(Get64(body, info + 728 + i), 0);
}

TEST_F(LayerNavTest, ZippedLayerIsAZipArchive) {
  VltLayer a;
  Fill(a);
  const std::string path = (dir / "roads.NAVZZ").string();
  int32_t error = 0;
  ASSERT_TRUE(a.SaveFileAs(KwUtf8ToUtf16(path), nullptr, 0, &error, nullptr)) << error;
  const std::string check =
      "python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
      "assert z.testzip() is None and len(z.namelist())==1\" '" +
      path + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
  VltLayer b;
  ASSERT_TRUE(b.LoadFile(KwUtf8ToUtf16(path), &error, nullptr)) << error;
  EXPECT_EQ(b.Arcs().Count, 4);
  VltLayer c;
  ASSERT_EQ(c.LoadPath(KwUtf8ToUtf16(path), 1, &error), 1) << error;
  EXPECT_EQ(c.MaxArcId(), 4);
  EXPECT_EQ(c.GetPathName(), KwUtf8ToUtf16(path));
}

TEST_F(LayerNavTest, DamagedTableIsReported) {
  VltLayer a;
  Fill(a);
  const std::vector<uint8_t> good = Body(a);
  const size_t dir = InfoBlockSize();
  const size_t dbDir = size_t(Get64(good, dir + 96));
  const size_t arcDb = size_t(Get64(good, dbDir + 20 + 24 + 16));
  // The table's field directory: its entry in the table header, then one entry per field.
  const size_t fieldEntry = arcDb + InfoBlockSize() + 100 + 24;
  const size_t fieldTable = arcDb + size_t(Get64(good, fieldEntry + 16));
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int32_t fieldsLeft;
  };
  const std::vector<Case> cases = {
      {"table information block", [&](auto& b) { std::memset(b.data() + arcDb, 0xEE, 16); }, -1},
      {"second field record", [&](auto& b) { Put64(b, fieldTable + 24 + 16, int64_t(1) << 40); }, 1},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> body = good;
    c.damage(body);
    VltLayer b;
    int32_t error = 0;
    EXPECT_EQ(ReadInto(b, body, &error), 0) << c.name;
    EXPECT_NE(error, 0) << c.name;
    // The rest of the layer is in.
    EXPECT_EQ(b.Arcs().Count, 4) << c.name;
    if (c.fieldsLeft >= 0) EXPECT_EQ(b.GetDb(kVltKindArc)->GetFieldCount(), c.fieldsLeft) << c.name;
  }
}

TEST_F(LayerNavTest, EmbeddedImageIsWrittenBackUnchanged) {
  VltLayer a;
  Fill(a);
  // An image body from elsewhere, kept as it came.
  std::vector<uint8_t> image(300);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7);
  auto kept = std::make_unique<VltLayerKeptImage>();
  KwMemFile source;
  source.Write(image.data(), uint32_t(image.size()));
  source.SeekToBegin();
  ASSERT_TRUE(kept->ReadBody(source, int64_t(image.size())));
  a.PutImage(std::move(kept));
  a.GetLayerBkImage().ImageMode = 1;
  const std::vector<uint8_t> first = Body(a);
  VltLayer b;
  int32_t error = 0;
  ASSERT_EQ(ReadInto(b, first, &error), 1) << error;
  auto* got = dynamic_cast<VltLayerKeptImage*>(b.GetImage(0));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetBody(), image);
  std::vector<uint8_t> second = Body(b);
  Put32(second, InfoBlockSize() + 4, Get32(first, InfoBlockSize() + 4));
  EXPECT_EQ(first, second);
}

TEST_F(LayerNavTest, AnImageThatCannotBeSavedIsEmbedded) {
  VltLayer a;
  a.PutImage(std::make_unique<layer_test::FakeImage>(false));
  a.GetLayerBkImage().ImageMode = 0;
  a.GetLayerBkImage().ImagePath = KwUtf8ToUtf16((dir / "missing" / "photo.tif").string());
  const std::vector<uint8_t> body = Body(a);
  EXPECT_EQ(a.GetLayerBkImage().ImageMode, 1);
  const size_t imageDir = size_t(Get64(body, InfoBlockSize() + 128 + 16));
  const size_t embedded = size_t(Get64(body, imageDir + 40 + 16));
  ASSERT_GT(embedded, 0u);
  EXPECT_EQ(std::string(body.begin() + std::ptrdiff_t(embedded), body.begin() + std::ptrdiff_t(embedded) + 4), "IMG!");
  VltLayer b;
  int32_t error = 0;
  ASSERT_EQ(ReadInto(b, body, &error), 1) << error;
  EXPECT_EQ(b.GetLayerBkImage().ImageMode, 1);
  auto* got = dynamic_cast<VltLayerKeptImage*>(b.GetImage(0));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->GetBody().size(), 4u);
}

TEST_F(LayerNavTest, EmptyLayerReadsEmpty) {
  VltLayer a;
  const std::vector<uint8_t> body = Body(a);
  const size_t info = size_t(Get64(body, InfoBlockSize() + 72));
  for (size_t i = 712; i < 728 + 16 * 24; i += 8) EXPECT_EQ(Get64(body, info + i), 0) << i;
  VltLayer b;
  int32_t error = 0;
  ASSERT_EQ(ReadInto(b, body, &error), 1);
  EXPECT_EQ(b.Arcs().Count + b.Nodes().Count + b.Pols().Count + b.Pnts().Count, 0);
}

}  // namespace
