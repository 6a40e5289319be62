#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "model/base/VltKeptObject.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "online/OnlineTestFixture.h"
#include "online/tiles/CJTileCatalog.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwBinary.h"

namespace {

std::vector<uint8_t> Body(VltCJBK& layer) {
  CMemFile file;
  int32_t error = -1;
  EXPECT_TRUE(layer.WriteBody(file, &error, nullptr));
  EXPECT_EQ(error, 0);
  return FileBytes(file);
}

bool Read(VltCJBK& layer, std::vector<uint8_t> bytes, int32_t* error = nullptr) {
  CMemFile file(bytes.data(), bytes.size(), 0);
  return layer.ReadBody(file, error, nullptr);
}

int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
int64_t I64At(const std::vector<uint8_t>& b, size_t at) {
  int64_t v;
  std::memcpy(&v, &b[at], 8);
  return v;
}
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }
void PutI64(std::vector<uint8_t>& b, size_t at, int64_t v) { std::memcpy(&b[at], &v, 8); }

// Directory entry k: count at 44 + 24k, size at +8, offset at +16.
void PutEntry(std::vector<uint8_t>& b, int k, int32_t count, int64_t size, int64_t offset) {
  PutI32(b, 44 + 24 * size_t(k), count);
  PutI64(b, 44 + 24 * size_t(k) + 8, size);
  PutI64(b, 44 + 24 * size_t(k) + 16, offset);
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

void Text(KwBinaryWriter& out, size_t units, char16_t c = u'x') {
  out.WriteI32(int32_t(units));
  for (size_t i = 0; i < units; ++i) out.WriteU16(c);
}

// A network link record (version 2) with texts of the given lengths and `overlays` overlays
// of 10 bytes each.
std::vector<uint8_t> NetworkLinkRecord(size_t titleUnits, size_t urlUnits, int32_t overlays) {
  KwBinaryWriter out;
  out.WriteI32(2);
  out.WriteI32(1);
  out.WriteI32(200);
  Text(out, titleUnits, u't');
  Text(out, urlUnits, u'u');
  out.WriteI32(CJNetworkLink::kKindKml);
  out.WriteI32(0);
  out.WriteI32(-1);
  for (double v : {139.0, 35.0, 140.0, 36.0}) out.WriteF64(v);
  out.WriteI32(overlays);
  for (int32_t i = 0; i < overlays; ++i) {
    out.WriteI32(10);
    out.WriteI32(1);
    out.WriteI64(int64_t(overlays) * 16 + int64_t(i) * 10);
  }
  for (int32_t i = 0; i < overlays; ++i) out.WriteZeros(10);
  return out.TakeBuffer();
}

// A body of an empty layer with the records of one list appended behind the header.
std::vector<uint8_t> EmptyBody() {
  VltCJBK empty;
  return Body(empty);
}

// A body whose list (1 or 2) holds the given records behind an offset table.
std::vector<uint8_t> BodyWithOffsetList(int list, const std::vector<std::vector<uint8_t>>& records) {
  std::vector<uint8_t> body = EmptyBody();
  const size_t tableAt = body.size();
  body.resize(tableAt + 8 * records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    PutI64(body, tableAt + 8 * i, int64_t(body.size()));
    Append(body, records[i]);
  }
  PutEntry(body, list, int32_t(records.size()), int64_t(body.size() - tableAt), int64_t(tableAt));
  return body;
}

std::vector<uint8_t> TileLinkRecord(int32_t version, size_t titleUnits) {
  KwBinaryWriter out;
  out.WriteI32(version);
  out.WriteI32(1);
  out.WriteI32(128);
  out.WriteI32(1);
  out.WriteI32(5 * 256 + 16);
  out.WriteI32(0x0102);
  out.WriteI32(77);
  out.WriteZeros(8);
  Text(out, 20, u'h');
  Text(out, 4, u'.');
  if (version >= 4) Text(out, titleUnits, u'題');
  return out.TakeBuffer();
}

// A layer with something in every part of the body.
std::unique_ptr<VltCJBK> FullLayer() {
  auto layer = std::make_unique<VltCJBK>();
  CJSetSystemProjectTiles(*layer);
  layer->zoomMapTables[4].zooms[10].push_back(u"");
  layer->zoomMapTables[4].zooms[10].push_back(u"ort-1");
  layer->vectorTiles = 5;
  layer->gridMapWord = 0x1234;
  layer->xyzMapWord = 0x10000003;
  layer->zoomBandWord = 0x43210;
  layer->whitening = 30;
  layer->drawMode = 0x80;
  layer->reserved[11] = 9;
  layer->showXyzTileNames = 0;
  CJNetworkLink link;
  link.shown = 1;
  link.kind = CJNetworkLink::kKindBbox;
  link.opacity = 128;
  link.title = u"リンク";
  link.url = u"https://example.invalid/bbox";
  link.region = {139, 35, 140, 36};
  int32_t error = 0;
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> bytes(size_t(12 + i), uint8_t(0x30 + i));
    CMemFile file(bytes.data(), bytes.size(), 0);
    auto overlay = std::make_unique<CJKeptOverlay>();
    overlay->ReadBlock(file, int64_t(bytes.size()));
    link.overlays.push_back(std::move(overlay));
  }
  layer->networkLinks.push_back(std::move(link));
  CJKmlLink tiles;
  tiles.title = u"自作タイル";
  tiles.url = u"https://tiles.example/{z}/{x}/{y}";
  tiles.third = u".png";
  tiles.lowestZoom = 5;
  tiles.highestZoom = 17;
  tiles.byteOption1 = 3;
  tiles.option = -2;
  layer->tileLinks.push_back(tiles);
  tiles.url = kCJWmtsLinkUrl;
  tiles.third = u"0";
  layer->tileLinks.push_back(tiles);
  layer->SetLocalMode(u"/data/offline", 0x11);
  layer->SetKey(u"@LastGM", u"20");
  layer->SetKey(u"名前", u"値");
  (void)error;
  return layer;
}

}  // namespace

using VltCJBKBodyTest = OnlineTest;

TEST_F(VltCJBKBodyTest, AnEmptyLayerWritesExactlyItsHeader) {
  VltCJBK layer;
  layer.SetModified(1);
  const std::vector<uint8_t> body = Body(layer);
  ASSERT_EQ(body.size(), 684u);
  EXPECT_FALSE(layer.IsModified());
  EXPECT_EQ(I32At(body, 0), 684);
  EXPECT_EQ(I32At(body, 4), 300);
  for (size_t at = 44; at < 428; ++at) EXPECT_EQ(body[at], 0) << at;
  EXPECT_EQ(I32At(body, 428), 0x4430);
  EXPECT_EQ(I32At(body, 448), 1);
  EXPECT_EQ(I32At(body, 464) & 2, 0);
  for (size_t at = 492; at < 684; ++at) EXPECT_EQ(body[at], 0) << at;
}

TEST_F(VltCJBKBodyTest, FiveTablesFollowTheHeaderDirectly) {
  VltCJBK layer;
  CJSetSystemProjectTiles(layer);
  const std::vector<uint8_t> body = Body(layer);
  EXPECT_EQ(I32At(body, 16), 30);
  EXPECT_EQ(I32At(body, 68), 5);
  EXPECT_EQ(I64At(body, 68 + 16), 684);
  EXPECT_EQ(I64At(body, 68 + 8), int64_t(body.size()) - 684);
  // The first table's record starts behind the five offsets.
  EXPECT_EQ(I64At(body, 684), 684 + 40);
  EXPECT_EQ(I32At(body, 684 + 40), 528);
  EXPECT_EQ(I32At(body, 684 + 44), 2);
  VltCJBK again;
  ASSERT_TRUE(Read(again, body));
  EXPECT_EQ(again.zoomMapTables, layer.zoomMapTables);
}

TEST_F(VltCJBKBodyTest, WriteReadWriteGivesTheSameBytes) {
  std::unique_ptr<VltCJBK> layer = FullLayer();
  const std::vector<uint8_t> first = Body(*layer);
  VltCJBK again;
  int32_t error = -1;
  ASSERT_TRUE(Read(again, first, &error));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Body(again), first);
  EXPECT_EQ(again.vectorTiles, 5);
  EXPECT_EQ(again.zoomBandWord, 0x43210);
  EXPECT_EQ(again.reserved[11], 9);
  EXPECT_EQ(again.showXyzTileNames, 0);
  EXPECT_EQ(again.zoomMapTables, layer->zoomMapTables);
  EXPECT_EQ(again.tileLinks, layer->tileLinks);
  ASSERT_EQ(again.networkLinks.size(), 1u);
  EXPECT_EQ(again.networkLinks[0].title, u"リンク");
  EXPECT_EQ(again.networkLinks[0].region.maxy, 36);
  ASSERT_EQ(again.networkLinks[0].overlays.size(), 2u);
  EXPECT_EQ(dynamic_cast<CJKeptOverlay&>(*again.networkLinks[0].overlays[1]).Bytes(), std::vector<uint8_t>(13, 0x31));
  EXPECT_EQ(again.GetLocalFolder(), u"/data/offline/");
  EXPECT_EQ(again.IsLocalMode(), 0x11);
  EXPECT_EQ(again.GetKey(u"名前"), u"値");
  std::unique_ptr<VltCJBK> copy = again.Dup();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetLocalFolder(), u"/data/offline/");
  EXPECT_EQ(copy->GetKey(u"@LastGM"), u"20");
}

TEST_F(VltCJBKBodyTest, WriteReadWriteGivesTheSameBytesInsideAProject) {
  const auto saveProject = [](VltMgr& project) {
    CMemFile file;
    int32_t error = 0;
    EXPECT_TRUE(project.WriteBody(file, &error, nullptr)) << error;
    return FileBytes(file);
  };
  auto project = std::make_unique<VltMgr>(0);
  // A project is stored only with a layer.
  auto* layer = new VltLayer();
  layer->SetName(u"道路");
  project->AddLayer(layer);
  auto* tiles = dynamic_cast<VltCJBK*>(project->Held().webTiles.get());
  ASSERT_TRUE(tiles) << "the project's web tile slot holds a live layer";
  std::unique_ptr<VltCJBK> full = FullLayer();
  const std::vector<uint8_t> body = Body(*full);
  ASSERT_TRUE(Read(*tiles, body));
  project->Held().webTiles2 = tiles->Dup();
  const std::vector<uint8_t> saved = saveProject(*project);

  auto opened = std::make_unique<VltMgr>(1);
  CMemFile file(const_cast<uint8_t*>(saved.data()), saved.size(), 0);
  int32_t error = 0;
  ASSERT_TRUE(opened->ReadBody(file, &error, nullptr)) << error;
  auto* read = dynamic_cast<VltCJBK*>(opened->Held().webTiles.get());
  auto* second = dynamic_cast<VltCJBK*>(opened->Held().webTiles2.get());
  ASSERT_TRUE(read && second);
  EXPECT_EQ(Body(*read), body);
  EXPECT_EQ(Body(*second), body);
  // The layer's body lies in the project file byte for byte.
  EXPECT_NE(std::search(saved.begin(), saved.end(), body.begin(), body.end()), saved.end());
}

TEST_F(VltCJBKBodyTest, ShortOrForeignBodiesAreRefusedAndTheLayerKeepsItsValues) {
  std::vector<uint8_t> body = EmptyBody();
  PutI32(body, 16, 20);
  VltCJBK layer;
  int32_t error = 0;
  EXPECT_FALSE(Read(layer, std::vector<uint8_t>(body.begin(), body.begin() + 683), &error));
  EXPECT_NE(error, 0);
  PutI32(body, 0, 683);
  EXPECT_FALSE(Read(layer, body, &error));
  EXPECT_EQ(layer.tileMode, 0);
  // Any header version reads.
  PutI32(body, 0, 684);
  PutI32(body, 4, 123);
  EXPECT_TRUE(Read(layer, body));
  EXPECT_EQ(layer.tileMode, 20);
}

TEST_F(VltCJBKBodyTest, LocalModeNeverKeepsTheFolderFlag) {
  std::vector<uint8_t> body = EmptyBody();
  PutI32(body, 464, 0x13);  // flag set, but no folder text behind the header
  VltCJBK layer;
  ASSERT_TRUE(Read(layer, body));
  EXPECT_EQ(layer.IsLocalMode(), 0x11);
  EXPECT_TRUE(layer.GetLocalFolder().empty());
  KwBinaryWriter folder;
  Text(folder, 5000);  // longer than a folder may be
  Append(body, folder.TakeBuffer());
  ASSERT_TRUE(Read(layer, body));
  EXPECT_TRUE(layer.GetLocalFolder().empty());
  EXPECT_EQ(layer.IsLocalMode() & 2, 0);
  VltCJBK writer;
  writer.SetLocalMode(KwString(5000, u'd'), 1);
  VltCJBK back;
  ASSERT_TRUE(Read(back, Body(writer)));
  EXPECT_EQ(back.GetLocalFolder().size(), 4094u);  // cut to what reads back
}

TEST_F(VltCJBKBodyTest, OlderAndDamagedRecordsOfTheLists) {
  // A version-1 zoom-map table: one id per zoom, the text itself.
  KwBinaryWriter table;
  table.WriteI32(528);
  table.WriteI32(1);
  table.WriteZeros(8);
  table.WriteZeros(16);  // no title
  for (int z = 0; z < 20; ++z) {
    table.WriteI32(z == 18 ? 14 : 0);
    table.WriteI32(z == 18 ? 5 : 0);
    table.WriteI64(z == 18 ? 528 : 0);
  }
  table.WriteZeros(11 * 16);
  Text(table, 5, u's');
  KwBinaryWriter broken;
  broken.WriteI32(500);  // a wrong record size: skipped
  broken.WriteZeros(600);
  VltCJBK layer;
  ASSERT_TRUE(Read(layer, BodyWithOffsetList(1, {broken.TakeBuffer(), table.TakeBuffer()})));
  ASSERT_EQ(layer.zoomMapTables.size(), 1u);
  for (int z = 0; z < 20; ++z) ASSERT_EQ(layer.zoomMapTables[0].zooms[size_t(z)].size(), 1u) << z;
  EXPECT_EQ(layer.zoomMapTables[0].zooms[18][0], u"sssss");

  // Tile links: version 1 keeps the default zooms; a 1,024-unit title reads empty.
  std::vector<uint8_t> damaged = TileLinkRecord(4, 3);
  PutI32(damaged, 0, 0);
  ASSERT_TRUE(Read(layer, BodyWithOffsetList(2, {TileLinkRecord(1, 0), damaged, TileLinkRecord(4, 1024),
                                                 TileLinkRecord(4, 1023), TileLinkRecord(3, 0)})));
  ASSERT_EQ(layer.tileLinks.size(), 4u);
  EXPECT_EQ(layer.tileLinks[0].lowestZoom, 1);
  EXPECT_EQ(layer.tileLinks[0].highestZoom, 18);
  EXPECT_EQ(layer.tileLinks[0].option, 0);
  EXPECT_TRUE(layer.tileLinks[1].title.empty());
  EXPECT_EQ(layer.tileLinks[1].url.size(), 20u);
  EXPECT_EQ(layer.tileLinks[2].title.size(), 1023u);
  EXPECT_EQ(layer.tileLinks[3].lowestZoom, 5);
  EXPECT_EQ(layer.tileLinks[3].highestZoom, 16);
  EXPECT_EQ(layer.tileLinks[3].byteOption1, 1);
  EXPECT_EQ(layer.tileLinks[3].byteOption2, 2);
  EXPECT_EQ(layer.tileLinks[3].option, 77);
}

// Texts and overlay lists longer than the reader keeps are stepped over by their stored
// size, so the records after them still read; the writer never writes such lengths.
TEST_F(VltCJBKBodyTest, OverLongTextsAndOverlayListsAreSkippedBySize) {
  std::vector<uint8_t> body = EmptyBody();
  const size_t at = body.size();
  Append(body, NetworkLinkRecord(5000, 10, 0));  // a title longer than 4,094 units
  Append(body, NetworkLinkRecord(3, 10, 120));   // more than 99 overlays
  Append(body, NetworkLinkRecord(3, 10, 2));
  PutEntry(body, 0, 3, int64_t(body.size() - at), int64_t(at));
  VltCJBK layer;
  ASSERT_TRUE(Read(layer, body));
  ASSERT_EQ(layer.networkLinks.size(), 3u);
  EXPECT_TRUE(layer.networkLinks[0].title.empty());
  EXPECT_EQ(layer.networkLinks[0].url, KwString(10, u'u'));
  EXPECT_TRUE(layer.networkLinks[1].overlays.empty());
  EXPECT_EQ(layer.networkLinks[1].url, KwString(10, u'u'));
  EXPECT_EQ(layer.networkLinks[2].overlays.size(), 2u);

  // What the writer writes reads back whole.
  CJNetworkLink& link = layer.networkLinks[2];
  link.title = KwString(5000, u'T');
  for (int i = 0; i < 120; ++i) link.overlays.push_back(std::make_unique<CJKeptOverlay>());
  CJKmlLink tiles;
  tiles.title = KwString(2000, u'題');
  tiles.url = KwString(6000, u'h');
  layer.tileLinks.push_back(tiles);
  VltCJBK back;
  ASSERT_TRUE(Read(back, Body(layer)));
  ASSERT_EQ(back.networkLinks.size(), 3u);
  EXPECT_EQ(back.networkLinks[2].title.size(), 4094u);
  EXPECT_EQ(back.networkLinks[2].overlays.size(), 99u);
  ASSERT_EQ(back.tileLinks.size(), 1u);
  EXPECT_EQ(back.tileLinks[0].title.size(), 1023u);
  EXPECT_EQ(back.tileLinks[0].url.size(), 4094u);
}

TEST_F(VltCJBKBodyTest, CountsAndOffsetsBeyondTheBodyAreRefusedAndTheRestReads) {
  std::vector<uint8_t> body = EmptyBody();
  PutI32(body, 16, 30);
  PutEntry(body, 0, 0x7FFFFFFF, 10, 684);       // more link records than bytes
  PutEntry(body, 1, 1000000, 8, 1 << 30);       // a table far beyond the end
  PutEntry(body, 2, 3, 24, -5);                 // a negative offset
  PutEntry(body, 3, 0x7FFFFFFF, 1 << 20, 684);  // a key list that cannot be there
  PutI32(body, 464, 2);                         // a folder after lists that do not exist
  VltCJBK layer;
  ASSERT_TRUE(Read(layer, body));
  EXPECT_EQ(layer.tileMode, 30);
  EXPECT_TRUE(layer.networkLinks.empty());
  EXPECT_TRUE(layer.zoomMapTables.empty());
  EXPECT_TRUE(layer.tileLinks.empty());
  EXPECT_EQ(layer.GetKeyList().GetCount(), 0);
}

TEST_F(VltCJBKBodyTest, StoredMapIdsThatCouldLeaveTheCacheFolderAreDropped) {
  VltCJBK layer;
  CJZoomMapTable table;
  table.zooms[10] = {u"std-4", u"../../etc", u"C:\\x", u"/abs", u"pale-4"};
  layer.zoomMapTables.push_back(table);
  VltCJBK back;
  ASSERT_TRUE(Read(back, Body(layer)));
  ASSERT_EQ(back.zoomMapTables.size(), 1u);
  EXPECT_EQ(back.zoomMapTables[0].zooms[10], (std::vector<KwString>{u"std-4", u"pale-4"}));
}
