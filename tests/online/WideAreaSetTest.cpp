// The wide-area set and its slots: slots and their names, the shared cache and its
// eviction, records and their lookup, loading on demand, and the stored forms (current,
// older, XML) with the project that keeps the set.
#include <gtest/gtest.h>

#include <fstream>

#include "OnlineTestFixture.h"
#include "WideAreaFixtures.h"
#include "foundation/KwCodePage.h"
#include "foundation/KwProfile.h"
#include "model/VltLayerTestUtil.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/widearea/VltWLayer.h"
#include "online/widearea/VltWaLine.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "xml/KwXmlWrite.h"

namespace {

using namespace widearea_test;

// A record whose path (and name) are the given texts.
_VltLayerInfoSt Record(VltWvecSlot& slot, const char16_t* path, const char16_t* name = u"L", int32_t status = 1) {
  _VltLayerInfoSt info;
  info.status = status;
  info.flags = 1;
  info.path = slot.AddString(path);
  info.name = slot.AddString(name);
  info.arcs = 2;
  for (auto& d : info.disp)
    for (size_t b = 0; b < d.size(); ++b) d[b] = uint8_t(b + 1);
  return info;
}

class WideAreaSetTest : public OnlineTest {
 protected:
  // A layer file with one arc, saved under the temporary folder.
  KwString SaveLayer(const char* name, const char16_t* title, float minDenomi = 0) {
    VltLayer layer;
    layer.SetName(title);
    layer_test::AddArc(layer, {{0, 0, 0}, {10, 10, 0}});
    if (minDenomi > 0) layer.SetScaleDispControl(ScaleDispControl{1, minDenomi, 0});
    const KwString path = KwUtf8ToUtf16(File(name).string());
    int32_t error = 0;
    EXPECT_TRUE(layer.SaveFile(path, &error, nullptr)) << error;
    return path;
  }
  static std::vector<uint8_t> Body(VltBase& object) {
    KwMemFile file;
    int32_t error = 0;
    EXPECT_TRUE(object.WriteBody(file, &error, nullptr)) << error;
    return Bytes(file);
  }
  static bool Read(VltBase& object, const std::vector<uint8_t>& bytes, int32_t* error = nullptr) {
    CMemFile file(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
    return object.ReadBody(file, error, nullptr);
  }
  static std::string Xml(VltBase& object) {
    KwMemFile file;
    KwXmlWrite writer;
    writer.SetFile(&file);
    object.WriteXmlElement(writer, 0, nullptr);
    const std::vector<uint8_t> b = Bytes(file);
    return std::string(b.begin(), b.end());
  }
  static bool ReadXml(VltBase& object, const std::string& text) {
    CMemFile file(reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())), text.size(), 0);
    return object.ReadXmlFileStream(file, int64_t(text.size()), nullptr, nullptr);
  }
};

TEST_F(WideAreaSetTest, SlotsAreNamedNumberedAndFoundExactly) {
  VltWaLine set;
  ASSERT_EQ(set.GetSlotCount(), 32);
  EXPECT_EQ(set.GetSlot(0)->GetName(), u"SLOT-1");
  EXPECT_EQ(set.GetSlot(31)->GetName(), u"SLOT-32");
  EXPECT_FALSE(set.IsModified());
  EXPECT_EQ(set.AddSlot(u""), 33);
  EXPECT_EQ(set.GetSlot(32)->GetName(), u"SLOT-33");
  EXPECT_TRUE(set.IsModified());
  EXPECT_EQ(set.AddSlot(u"道路中心線"), 34);
  EXPECT_EQ(set.FindSlot(u"道路中心線"), 33);
  EXPECT_EQ(set.FindSlot(u"SLOT-1"), 0);
  EXPECT_EQ(set.FindSlot(u"slot-1"), -1);
  EXPECT_EQ(set.GetSlot(-1), nullptr);
  EXPECT_EQ(set.GetSlot(34), nullptr);
  KwWriteProfileInt(u"SystemEnvMgr", u"WalineSlotNum", 5);
  EXPECT_EQ(VltWaLine().GetSlotCount(), 5);
}

TEST_F(WideAreaSetTest, TheCacheEvictsTheOldestFiveAndHeldObjectsLiveOn) {
  VltWaLine set;
  ASSERT_EQ(set.GetCacheSize(), 16);
  VltWideArea().useCounter = 0;
  std::shared_ptr<VltBase> oldest;
  for (int i = 0; i < 16; ++i) {
    auto layer = std::make_shared<VltLayer>();
    if (i == 0) oldest = layer;
    set.AddCachedLayer(layer, KwFormat(u"p%02d", i));
  }
  set.AddCachedLayer(std::make_shared<VltLayer>(), u"p16");  // stamp 16, threshold 0 + 17 / 4 = 4
  EXPECT_EQ(set.GetCachedCount(), 12);
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(set.IsCached(KwFormat(u"p%02d", i)), i > 4) << i;
  EXPECT_EQ(oldest.use_count(), 1) << "the cache let go, the caller still holds it";
  // A lookup stamps the entry anew.
  set.FindCachedLayer(u"p05");
  EXPECT_EQ(VltWideArea().useCounter, 18u);

  // A path already cached replaces its object at once, full or not.
  auto first = std::make_shared<VltLayer>();
  std::weak_ptr<VltLayer> gone = first;
  set.AddCachedLayer(std::move(first), u"x");
  set.AddCachedLayer(std::make_shared<VltLayer>(), u"x");
  EXPECT_TRUE(gone.expired());

  set.SetCacheSize(0);
  EXPECT_EQ(set.GetCachedCount(), 0);
  EXPECT_EQ(set.GetCacheSize(), 16);
  for (int i = 0; i < 8; ++i) set.AddCachedLayer(std::make_shared<VltLayer>(), KwFormat(u"q%d", i));
  set.SetCacheSize(4);  // below the entries: emptied
  EXPECT_EQ(set.GetCachedCount(), 0);
  EXPECT_EQ(set.GetCacheSize(), 4);
}

TEST_F(WideAreaSetTest, VisibleSlotsComeByDrawOptionThenHigherNumberFirst) {
  VltWaLine set;
  for (int i : {2, 4, 7}) set.GetSlot(i)->AddLayerInfo(Record(*set.GetSlot(i), u"/a.nav"));
  set.GetSlot(2)->SetDrawOption(5);
  std::vector<int32_t> out;
  EXPECT_EQ(set.CollectVisibleSlots(out, 1), 3);
  EXPECT_EQ(out, (std::vector<int32_t>{7, 4, 2}));
  out.clear();
  EXPECT_EQ(set.CollectVisibleSlots(out, 0), 32);
  EXPECT_EQ(out.front(), 31);
  EXPECT_EQ(out.back(), 2);
  EXPECT_EQ(set.CountRegisteredLayers(), 3);
}

TEST_F(WideAreaSetTest, RecordsAreReplacedByPathFoundByNameAndRangedByScale) {
  VltWaLine set;
  VltWvecSlot& slot = *set.GetSlot(0);
  auto layer = [](const char16_t* name, const char16_t* path) {
    auto l = std::make_shared<VltLayer>();
    l->SetName(name);
    l->SetPathName(path);
    return l;
  };
  EXPECT_EQ(slot.AddLayer(nullptr, 0), -1);
  EXPECT_EQ(slot.AddLayer(layer(u"A", u""), 0), -1);
  EXPECT_EQ(slot.AddLayer(layer(u"A", u"/d/Roads.nav"), 0), 0);
  EXPECT_EQ(slot.AddLayer(layer(u"B", u"/d/roads.NAV"), 0), 0) << "same path but for case";
  EXPECT_EQ(slot.GetItemCount(), 1);
  EXPECT_EQ(slot.AddLayer(layer(u"B", u"/d/rail.nav"), VltWvecSlot::kAddHidden), 1);
  EXPECT_EQ(slot.GetLayerInfo(1)->status, 0);
  EXPECT_EQ(slot.FindLayerByName(u"B", nullptr), 1) << "the last of two";
  EXPECT_EQ(slot.FindLayerByName(u"b", nullptr), -1);
  _VltLayerInfoSt copy;
  EXPECT_EQ(slot.FindLayerByName(u"B", &copy), 1);
  EXPECT_EQ(copy.status & _VltLayerInfoSt::kStatusCached, 0);
  set.AddCachedLayer(std::make_shared<VltLayer>(), u"/d/rail.nav");
  slot.FindLayerByName(u"B", &copy);
  EXPECT_NE(copy.status & _VltLayerInfoSt::kStatusCached, 0);

  struct Case {
    float minD, maxD;
    double scale;
    int32_t visible;
  };
  for (const Case& c : {Case{25000, 0, 25000.4, 1}, Case{25000, 0, 25001, 0}, Case{0, 5000, 4999.6, 1},
                        Case{0, 5000, 4999.4, 0}, Case{2.3f, 0, 2.34, 1}, Case{2.3f, 0, 2.36, 0},
                        Case{0.5f, 0, 0.5, 1}, Case{0.4f, 0, 0.5, 0}, Case{20, 10, 15, 1}, Case{20, 10, 25, 0}}) {
    slot.GetLayerInfo(0)->scale = ScaleDispControl{1, c.minD, c.maxD};
    EXPECT_EQ(slot.IsLayerVisibleAtScale(0, c.scale), c.visible) << c.minD << " " << c.maxD << " " << c.scale;
  }
  slot.GetLayerInfo(0)->scale.Ctrl = 0;
  EXPECT_EQ(slot.IsLayerVisibleAtScale(0, 1e9), 1);
  EXPECT_EQ(slot.IsLayerVisibleAtScale(5, 1), 0);
}

TEST_F(WideAreaSetTest, LoadsRegisteredFilesOnDemandThroughTheCache) {
  VltWaLine set;
  VltWvecSlot& slot = *set.GetSlot(0);
  const KwString nav = SaveLayer("roads.nav", u"道路");
  slot.AddLayerInfo(Record(slot, nav.c_str()));
  slot.AddLayerInfo(Record(slot, KwUtf8ToUtf16(File("none.nav").string()).c_str()));
  slot.AddLayerInfo(Record(slot, u"/d/big.wnav"));
  for (VltWaLoadLayerFn loader : {VltWaLine::GetDefaultLoader(), VltWaLoadLayerFn(nullptr)}) {
    VltWaLine::SetLoadLayerCallback(loader);
    set.ClearCache();
    std::shared_ptr<VltLayer> layer = slot.LoadLayer(0, nullptr);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetName(), u"道路");
    EXPECT_EQ(layer->MaxArcId(), 1);
    EXPECT_EQ(slot.LoadLayer(0, nullptr), layer) << "from the cache";
    set.ClearCache();
    EXPECT_EQ(layer->GetName(), u"道路") << "still held";
    EXPECT_EQ(slot.LoadLayer(1, nullptr), nullptr);
    EXPECT_EQ(slot.GetLayerInfo(1)->flags & 1, 0);
    EXPECT_EQ(slot.LoadLayer(2, nullptr), nullptr) << "a .wnav record";
    EXPECT_EQ(slot.IsWnavLayer(2), 1);
    EXPECT_EQ(slot.LoadLayer(3, nullptr), nullptr);
  }
}

TEST_F(WideAreaSetTest, WideAreaFilesLoadPartByPartAndAnUnreadableOneIsNotCached) {
  VltWaLine set;
  VltWvecSlot& slot = *set.GetSlot(0);
  WnavLayout layout;
  for (int i = 0; i < 3; ++i) layout.parts.push_back(WnavPart{LayerBody(KwFormat(u"p%d", i).c_str()),
                                                            _FRECT{double(i) * 10, 0, double(i) * 10 + 10, 10}, {}});
  const std::vector<uint8_t> bytes = MakeWnav(layout);
  std::ofstream(File("w.wnav"), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  slot.AddLayerInfo(Record(slot, KwUtf8ToUtf16(File("w.wnav").string()).c_str()));
  slot.AddLayerInfo(Record(slot, KwUtf8ToUtf16(File("missing.wnav").string()).c_str()));
  std::vector<int32_t> parts;
  EXPECT_EQ(slot.OpenWideLayer(0, _FRECT{12, 1, 18, 2}, parts), 1);
  EXPECT_EQ(parts, std::vector<int32_t>{1});
  std::shared_ptr<VltLayer> part = slot.LoadWideLayerPart(0, 1);
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetName(), u"p1");
  EXPECT_EQ(set.GetCachedCount(), 1);
  set.ClearCache();
  EXPECT_EQ(part->GetName(), u"p1") << "the part outlives its container";
  parts.clear();
  EXPECT_EQ(slot.OpenWideLayer(1, _FRECT{0, 0, 100, 100}, parts), 0);
  EXPECT_EQ(slot.LoadWideLayerPart(1, 0), nullptr);
  EXPECT_EQ(set.GetCachedCount(), 0);
}

// A spatial table that counts its reads.
class FakeSource : public VltWvecSpatialSource {
 public:
  std::unique_ptr<VltLayer> ReadLayer(const Request& r) override {
    ++reads;
    last = r;
    auto layer = std::make_unique<VltLayer>();
    layer->SetName(u"table");
    return layer;
  }
  int reads = 0;
  Request last;
};

TEST_F(WideAreaSetTest, DatabaseRecordsReadTheirAreaAndServeSmallerOnesFromTheCache) {
  VltWaLine set;
  VltWvecSlot& slot = *set.GetSlot(0);
  auto layer = std::make_shared<VltLayer>();
  layer->SetName(u"道路");
  layer->SetKey(u"SQLSpatialServer", u"db.local");
  layer->SetKey(u"SQLSpatialDatabase", u"gis");
  layer->SetKey(u"SQLSpatialDriver", u"PostgreSQL");
  layer->SetKey(u"SQLSpatialUser", u"reader");
  EXPECT_EQ(slot.AddLayer(layer, VltWvecSlot::kAddDatabase), -1) << "no table";
  layer->SetKey(u"SQLSpatialTable", u"roads");
  ASSERT_EQ(slot.AddLayer(layer, VltWvecSlot::kAddDatabase), 0);
  EXPECT_EQ(slot.GetLayerPath(0).substr(0, 10), u"@db.local\r");

  const _FRECT large{0, 0, 100, 100}, small{10, 10, 20, 20}, wider{-5, 0, 100, 100};
  EXPECT_EQ(slot.LoadLayer(0, &large), nullptr) << "no source installed";
  EXPECT_EQ(slot.GetLayerInfo(0)->flags & 1, 0);
  EXPECT_EQ(KwGetLastError().message, u"database sources are not available");

  auto source = std::make_shared<FakeSource>();
  VltSetWvecSpatialSource(source);
  EXPECT_EQ(slot.LoadLayer(0, nullptr), nullptr) << "only for an area";
  std::shared_ptr<VltLayer> read = slot.LoadLayer(0, &large);
  ASSERT_TRUE(read);
  EXPECT_EQ(source->reads, 1);
  EXPECT_EQ(source->last.table, u"roads");
  EXPECT_EQ(source->last.server, u"db.local");
  EXPECT_EQ(slot.LoadLayer(0, &small), read);
  EXPECT_EQ(source->reads, 1);
  std::shared_ptr<VltLayer> again = slot.LoadLayer(0, &wider);
  EXPECT_EQ(source->reads, 2);
  EXPECT_NE(again, read);
  VltSetWvecSpatialSource(nullptr);
}

TEST_F(WideAreaSetTest, ADatabaseLayerFollowsTheProjectLayerOfItsName) {
  auto project = std::make_unique<VltMgr>(0);
  auto* set = dynamic_cast<VltWaLine*>(project->Held().wideAreaLines.get());
  ASSERT_TRUE(set);
  auto* current = new VltLayer();
  current->SetName(u"current");
  project->AddLayer(current);
  auto* styled = new VltLayer();
  styled->SetName(u"道路");
  styled->SetStatus(0);
  styled->SetScaleDispControl(ScaleDispControl{1, 9000, 0});
  project->AddLayer(styled);
  project->SetCurrentLayer(int32_t(current->GetId()), false);
  ASSERT_EQ(project->GetCurrentLayer(), current);

  VltWvecSlot& slot = *set->GetSlot(0);
  ASSERT_EQ(slot.GetOwner(), project.get());
  auto layer = std::make_shared<VltLayer>();
  layer->SetName(u"道路");
  layer->SetKey(u"SQLSpatialServer", u"s");
  layer->SetKey(u"SQLSpatialDatabase", u"d");
  layer->SetKey(u"SQLSpatialDriver", u"v");
  layer->SetKey(u"SQLSpatialTable", u"t");
  ASSERT_EQ(slot.AddLayer(layer, VltWvecSlot::kAddDatabase), 0);
  auto source = std::make_shared<FakeSource>();
  VltSetWvecSpatialSource(source);
  const _FRECT area{0, 0, 10, 10};
  EXPECT_EQ(slot.LoadLayer(0, &area), nullptr) << "its project layer is hidden and not current";
  styled->SetStatus(1);
  std::shared_ptr<VltLayer> shown = slot.LoadLayer(0, &area);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->GetScaleDispControl().MinDenomi, 9000) << "drawn with that layer's settings";
  VltSetWvecSpatialSource(nullptr);
}

TEST_F(WideAreaSetTest, ClearingASlotEmptiesTheWholeCacheOnlyWhenItHadRecords) {
  VltWaLine set;
  set.GetSlot(1)->AddLayerInfo(Record(*set.GetSlot(1), u"/a.nav"));
  set.AddCachedLayer(std::make_shared<VltLayer>(), u"/other.nav");
  set.GetSlot(0)->Clear();
  EXPECT_EQ(set.GetCachedCount(), 1);
  set.GetSlot(1)->ClearModified();
  set.GetSlot(1)->Clear();
  EXPECT_EQ(set.GetCachedCount(), 0);
  EXPECT_EQ(set.GetSlot(1)->GetItemCount(), 0);
  EXPECT_TRUE(set.GetSlot(1)->IsModified());
}

// ---- stored forms ------------------------------------------------------------------------------

TEST_F(WideAreaSetTest, TheBinaryBodyRoundTripsAndFillsConstructedSlots) {
  VltWaLine set;
  VltWvecSlot& s3 = *set.GetSlot(3);
  s3.SetName(u"道路中心線");
  s3.AddLayerInfo(Record(s3, u"/d/a.nav", u"甲"));
  s3.AddLayerInfo(Record(s3, u"/d/b.nav", u"乙", 0));
  s3.SetDrawOption(4);
  s3.NoTextAlign = 1;
  s3.LayerSlave = 2;
  s3.SetScaleControl(ScaleDispControl{1, 50000, 1000});
  set.SetCacheSize(40);
  set.SetLayerOrderFlag(1);
  set.AddSlot(u"追加");
  const std::vector<uint8_t> body = Body(set);
  EXPECT_FALSE(set.IsModified());

  KwWriteProfileInt(u"SystemEnvMgr", u"WalineSlotNum", 10);
  VltWaLine back;
  ASSERT_TRUE(Read(back, body));
  EXPECT_EQ(back.GetSlotCount(), 33);
  EXPECT_EQ(back.GetCacheSize(), 40);
  EXPECT_EQ(back.GetLayerOrderFlag(), 1);
  EXPECT_EQ(back.GetSlot(32)->GetName(), u"追加");
  const VltWvecSlot& r = *back.GetSlot(3);
  EXPECT_EQ(r.GetName(), u"道路中心線");
  ASSERT_EQ(r.GetItemCount(), 2);
  EXPECT_EQ(r.GetLayerPath(1), u"/d/b.nav");
  EXPECT_EQ(r.GetLayerInfoName(r.GetLayerInfo(0)), u"甲");
  EXPECT_EQ(r.GetLayerInfo(1)->status, 0);
  EXPECT_EQ(r.GetLayerInfo(0)->disp, s3.GetLayerInfo(0)->disp);
  EXPECT_EQ(r.GetDrawOption(), 4);
  EXPECT_EQ(r.NoTextAlign, 1);
  EXPECT_EQ(r.LayerSlave, 2);
  EXPECT_EQ(r.GetScaleControl(), (ScaleDispControl{1, 50000, 1000}));
  EXPECT_EQ(Body(back), body) << "written again unchanged";

  // A damaged body fails and leaves the set as it was.
  VltWaLine kept;
  kept.GetSlot(0)->AddLayerInfo(Record(*kept.GetSlot(0), u"/keep.nav"));
  for (size_t cut : {size_t(100), size_t(560), body.size() - 200}) {
    std::vector<uint8_t> shortBody(body.begin(), body.begin() + ptrdiff_t(cut));
    int32_t error = 0;
    EXPECT_FALSE(Read(kept, shortBody, &error)) << cut;
    EXPECT_NE(error, 0);
    EXPECT_EQ(kept.GetSlot(0)->GetLayerPath(0), u"/keep.nav") << cut;
    EXPECT_EQ(kept.GetCacheSize(), 16) << cut;
  }
}

TEST_F(WideAreaSetTest, SlotBodySectionsAndTheShortRecordForm) {
  VltWvecSlot empty;
  std::vector<uint8_t> b = Body(empty);
  for (int k : {1, 2, 5}) EXPECT_EQ(KwBinaryReader(std::span<const uint8_t>(b.data() + 52 + 24 * k, 24)).I64(), 0) << k;
  VltWvecSlot back;
  back.AddLayerInfo(Record(back, u"/x.nav"));
  ASSERT_TRUE(Read(back, b));
  EXPECT_EQ(back.GetItemCount(), 0);

  VltWvecSlot slot;
  slot.AddLayerInfo(Record(slot, u"/a.nav", u"A"));
  slot.AddLayerInfo(Record(slot, u"/b.nav", u"B"));
  b = Body(slot);
  std::fill(b.begin() + 52 + 5 * 24, b.begin() + 52 + 6 * 24, 0);  // no section 5
  VltWvecSlot shortForm;
  ASSERT_TRUE(Read(shortForm, b));
  ASSERT_EQ(shortForm.GetItemCount(), 2);
  EXPECT_EQ(shortForm.GetLayerPath(1), u"/b.nav");
  for (const auto& d : shortForm.GetLayerInfo(1)->disp) {
    EXPECT_EQ(d[119], 120);
    for (size_t i = 120; i < 132; ++i) EXPECT_EQ(d[i], 0) << i;
  }
}

TEST_F(WideAreaSetTest, OlderSetAndSlotFormsAreRead) {
  // Version 699 in a 544-byte header goes to the version-600 reader; Shift_JIS texts
  // come back as UTF-16 and mark the slot modified.
  VltWvecSlot texts;
  _VltLayerInfoSt info;
  info.status = 1;
  const std::string path = KwStringToSjis(u"/地図/道路.nav"), name = KwStringToSjis(u"道路");
  std::vector<uint8_t> pool(4, 0);
  info.path = int32_t(pool.size());
  pool.insert(pool.end(), path.begin(), path.end());
  pool.push_back(0);
  info.name = int32_t(pool.size());
  pool.insert(pool.end(), name.begin(), name.end());
  pool.push_back(0);
  const std::vector<uint8_t> sjisSlot = MakeSlotV600(u"古い", {info}, pool, 0);
  VltWaLine set;
  ASSERT_TRUE(Read(set, MakeSetV600({sjisSlot}, 20, 699)));
  EXPECT_EQ(set.GetFormatVersion(), 600);
  EXPECT_EQ(set.GetCacheSize(), 20);
  EXPECT_EQ(set.GetSlot(0)->GetName(), u"古い");
  EXPECT_EQ(set.GetSlot(0)->GetLayerPath(0), u"/地図/道路.nav");
  EXPECT_EQ(set.GetSlot(0)->GetLayerInfoName(set.GetSlot(0)->GetLayerInfo(0)), u"道路");
  EXPECT_TRUE(set.GetSlot(0)->IsModified());

  // 40 stored slots fill the constructed ones and add the rest.
  const std::vector<std::vector<uint8_t>> forty(40, MakeSlotV600(u"s", {}, {}, 1));
  for (int32_t constructed : {32, 10}) {
    KwWriteProfileInt(u"SystemEnvMgr", u"WalineSlotNum", constructed);
    VltWaLine many;
    ASSERT_TRUE(Read(many, MakeSetV600(forty, 16)));
    EXPECT_EQ(many.GetSlotCount(), 40);
    EXPECT_EQ(many.GetSlot(39)->GetName(), u"s");
    EXPECT_EQ(many.GetSlot(39)->GetOwningSet(), &many);
  }

  // Version 500: the set's records go to the first slot, names and paths from their fields.
  VltWaLine v500;
  ASSERT_TRUE(Read(v500, MakeSetV500({OldRecord(1, KwStringToSjis(u"河川"), KwStringToSjis(u"/d/river.nav")),
                                      OldRecord(0, "rail", "/d/rail.nav")},
                                     KwStringToSjis(u"第一"), 24)));
  EXPECT_EQ(v500.GetFormatVersion(), 500);
  EXPECT_EQ(v500.GetCacheSize(), 24);
  const VltWvecSlot& first = *v500.GetSlot(0);
  EXPECT_EQ(first.GetName(), u"第一");
  ASSERT_EQ(first.GetItemCount(), 2);
  EXPECT_EQ(first.GetLayerInfoName(first.GetLayerInfo(0)), u"河川");
  EXPECT_EQ(first.GetLayerPath(0), u"/d/river.nav");
  EXPECT_EQ(first.GetLayerPath(1), u"/d/rail.nav");
  EXPECT_EQ(first.GetLayerInfo(1)->status, 0);
  EXPECT_EQ(first.GetLayerInfo(0)->arcs, 3);
  EXPECT_EQ(first.NoTextAlign, 1);

  // Version 400 without layers; anything else is refused.
  std::vector<uint8_t> v400(1024, 0);
  Put32(v400, 0, 1024);
  Put32(v400, 4, 1);
  Put32(v400, 12, 30);
  VltWaLine oldest;
  ASSERT_TRUE(Read(oldest, v400));
  int32_t error = 0;
  VltWaLine none;
  EXPECT_FALSE(Read(none, std::vector<uint8_t>(2000, 0x41), &error));
  EXPECT_NE(error, 0);
  EXPECT_EQ(none.GetSlotCount(), 10);
}

TEST_F(WideAreaSetTest, TheXmlFormWritesUpToTheLastNonEmptySlotAndReadsByAppending) {
  VltWaLine set;
  EXPECT_EQ(Xml(set), "");
  VltWvecSlot& s3 = *set.GetSlot(3);
  const KwString loadable = SaveLayer("scaled.nav", u"縮尺", 30000);
  s3.AddLayerInfo(Record(s3, loadable.c_str()));
  _VltLayerInfoSt broken = Record(s3, u"/missing/x.nav");
  broken.scale = ScaleDispControl{1, 5000, 100};
  s3.AddLayerInfo(broken);
  s3.SetScaleControl(ScaleDispControl{2, 0, 0});
  const std::string xml = Xml(set);
  size_t slots = 0;
  for (size_t at = xml.find("<VltWvecSlot>"); at != std::string::npos; at = xml.find("<VltWvecSlot>", at + 1)) ++slots;
  EXPECT_EQ(slots, 4u);
  EXPECT_NE(xml.find("<Flags ScaleCtrl=\"1\""), std::string::npos);
  EXPECT_NE(xml.find("TextInScreen=\"0\"  LayerSlave=\"0\"/>"), std::string::npos);

  VltWaLine back;
  ASSERT_TRUE(ReadXml(back, xml));
  ASSERT_EQ(back.GetSlotCount(), 36) << "appended after the constructed slots";
  const VltWvecSlot& r = *back.GetSlot(35);
  ASSERT_EQ(r.GetItemCount(), 2);
  EXPECT_EQ(r.GetLayerInfoName(r.GetLayerInfo(0)), u"縮尺") << "refreshed from the file";
  EXPECT_EQ(r.GetLayerInfo(0)->scale.MinDenomi, 30000);
  EXPECT_EQ(r.GetLayerInfo(0)->flags & 1, 1);
  EXPECT_EQ(r.GetLayerInfo(1)->scale, (ScaleDispControl{1, 5000, 100})) << "kept from the XML";
  EXPECT_EQ(r.GetLayerInfo(1)->flags & 1, 0);
  EXPECT_FALSE(r.IsModified());
  EXPECT_FALSE(back.IsModified());

  // ScaleCtrl 2 reads back as 2 and is written as 1.
  VltWaLine two;
  std::string text = xml;
  text.replace(text.find("<Flags ScaleCtrl=\"1\""), 20, "<Flags ScaleCtrl=\"2\"");
  ASSERT_TRUE(ReadXml(two, text));
  EXPECT_EQ(two.GetSlot(35)->GetScaleControl().Ctrl, 2);
  EXPECT_NE(Xml(two).find("<Flags ScaleCtrl=\"1\""), std::string::npos);
  EXPECT_EQ(Xml(two).find("<Flags ScaleCtrl=\"2\""), std::string::npos);
}

TEST_F(WideAreaSetTest, TheProjectKeepsALiveSetThroughItsFile) {
  auto project = std::make_unique<VltMgr>(0);
  auto* set = dynamic_cast<VltWaLine*>(project->Held().wideAreaLines.get());
  ASSERT_TRUE(set) << "the hand-off made a live set";
  auto* layer = new VltLayer();
  layer->SetName(u"道路");
  project->AddLayer(layer);
  set->GetSlot(2)->AddLayerInfo(Record(*set->GetSlot(2), u"/d/roads.nav", u"道路"));
  CMemFile file;
  int32_t error = 0;
  ASSERT_TRUE(project->WriteBody(file, &error, nullptr)) << error;
  const std::vector<uint8_t> saved = Bytes(file);
  auto opened = std::make_unique<VltMgr>(1);
  CMemFile in(const_cast<uint8_t*>(saved.data()), saved.size(), 0);
  ASSERT_TRUE(opened->ReadBody(in, &error, nullptr)) << error;
  auto* back = dynamic_cast<VltWaLine*>(opened->Held().wideAreaLines.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetSlot(2)->GetLayerPath(0), u"/d/roads.nav");
}

TEST_F(WideAreaSetTest, TheProjectXmlCarriesTheSetAndRefreshesItsRecords) {
  const KwString nav = SaveLayer("roads.nav", u"道路");
  auto project = std::make_unique<VltMgr>(0);
  auto* layer = new VltLayer();
  layer->SetName(u"L");
  project->AddLayer(layer);
  auto* set = dynamic_cast<VltWaLine*>(project->Held().wideAreaLines.get());
  ASSERT_TRUE(set);
  set->GetSlot(1)->AddLayerInfo(Record(*set->GetSlot(1), nav.c_str(), u"old name"));
  const KwString path = KwUtf8ToUtf16(File("p.vltex").string());
  int32_t error = 0;
  ASSERT_TRUE(project->SaveFileAs(path, nullptr, 0, &error, nullptr)) << error;
  VltMgr opened(1);
  ASSERT_TRUE(opened.LoadFile(path, &error, nullptr)) << error;
  auto* back = dynamic_cast<VltWaLine*>(opened.Held().wideAreaLines.get());
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetSlotCount(), 34) << "the two written slots follow the constructed ones";
  const VltWvecSlot& slot = *back->GetSlot(33);
  ASSERT_EQ(slot.GetItemCount(), 1);
  EXPECT_EQ(slot.GetLayerInfoName(slot.GetLayerInfo(0)), u"道路") << "refreshed from the file";
  EXPECT_EQ(slot.GetLayerInfo(0)->arcs, 1);
}

}  // namespace
