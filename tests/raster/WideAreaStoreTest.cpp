// The stored forms of the wide-area raster set: the current binary body and the XML form
// round trip, the older bodies read, and damaged bodies fail without harm.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RasterTestUtil.h"
#include "WideAreaTestUtil.h"
#include "foundation/KwFile.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "raster/widearea/VltWai.h"

using namespace raster_test;

namespace {

class WideAreaStoreTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    VltModelStartup(runtime);
  }
  // A set of 16 layers with images in layers 0 and 2 and options on layer 0.
  static void Fill(VltWai& set) {
    set.SetLayerCount(16);
    set.SetCacheLimit(77);
    set.SetDrawAllLayer(1);
    VltWaiLayer* a = set.GetLayer(0);
    a->SetName(u"航空写真 2020");
    a->SetColor(0x123456);
    a->SetColorTP(0x00FF00);
    a->SetHide(1);
    a->SetTopLevel(1);
    a->SetTransparent(1);
    a->SetTransparentEx(0xFFFFFFFF);
    a->SetGrayed(1);
    a->SetBlend(2);
    a->SetAlpha(90);
    a->SetFollowProjectLayer(1);
    a->SetScaleDispControl({1, 500, 50000});
    BitMaskColors mask;
    mask.BitMask = 0x0F;
    mask.BitMaskC = 0x03;
    mask.Colors[2] = 0x00AABBCC;
    a->SetBitMask(mask);
    a->SetRegReso(0.5, 0.25, 3);
    a->AddImageFile(u"/data/写真/a.tif", Plane(-100, -200, 300, 400), Header(400, 600, 24), 7);
    a->GetImage(0)->Hide = 1;
    CoordInfoData paper;
    paper.Type = CoordInfoData::kTypePaper;
    paper.PaperSize[0] = 210;
    paper.PaperSize[1] = 297;
    paper.PaperScaleDenomi = 2500;
    set.GetLayer(2)->AddImageFile(u"/data/b.png", paper, Header(10, 20, 8), 0);
  }
  static void ExpectFilled(VltWai& set) {
    EXPECT_EQ(set.GetCacheLimit(), 77);
    EXPECT_EQ(set.GetDrawAllLayer(), 1);
    VltWaiLayer* a = set.GetLayer(0);
    EXPECT_EQ(a->GetName(), u"航空写真 2020");
    EXPECT_EQ(a->GetColor(), 0x123456u);
    EXPECT_EQ(a->GetColorTP(), 0x00FF00u);
    EXPECT_EQ(a->GetHide(), 1);
    EXPECT_EQ(a->GetTopLevel(), 1);
    EXPECT_EQ(a->GetTransparent(), 1);
    EXPECT_EQ(a->GetTransparentEx(), 0xFFFFFFFFu);
    EXPECT_EQ(a->GetGrayed(), 1);
    EXPECT_EQ(a->GetBlend(), 2);
    EXPECT_EQ(a->GetAlpha(), 90);
    EXPECT_EQ(a->GetScaleDispControl(), (ScaleDispControl{1, 500, 50000}));
    EXPECT_EQ(a->GetBitMask().BitMask, 0x0F);
    EXPECT_EQ(a->GetBitMask().BitMaskC, 0x03);
    EXPECT_EQ(a->GetBitMask().Colors[2], 0x00AABBCCu);
    EXPECT_DOUBLE_EQ(a->GetRegResoX(), 0.5);
    EXPECT_EQ(a->GetRegResoUnit(), 3);
    ASSERT_EQ(a->GetImageCount(), 1);
    EXPECT_EQ(a->GetImagePathText(0), u"/data/写真/a.tif");
    EXPECT_EQ(a->GetImage(0)->Hide, 1);
    EXPECT_EQ(a->GetImage(0)->WE, 7);
    EXPECT_EQ(a->GetImage(0)->header.biWidth, 400);
    EXPECT_NEAR(a->GetImage(0)->placement.RectCorners[2].x, 300, 1e-9);
    EXPECT_NEAR(a->GetImage(0)->placement.RectCorners[0].y, -200, 1e-9);
    ASSERT_EQ(set.GetLayer(2)->GetImageCount(), 1);
    const CoordInfoData& paper = set.GetLayer(2)->GetImage(0)->placement;
    EXPECT_EQ(paper.Type, CoordInfoData::kTypePaper);
    EXPECT_DOUBLE_EQ(paper.PaperSize[0], 210);
    EXPECT_DOUBLE_EQ(paper.PaperSize[1], 297);
    EXPECT_FALSE(set.IsModified());
  }
  static std::vector<uint8_t> Body(VltWai& set) {
    KwMemFile file;
    EXPECT_TRUE(set.WriteBody(file, nullptr, nullptr));
    return BytesOf(file);
  }
  static std::string Xml(VltWai& set) {
    KwMemFile file;
    VltXmlWrite writer;
    writer.SetFile(&file);
    EXPECT_TRUE(set.WriteXmlElement(writer, 0, nullptr));
    const std::vector<uint8_t> bytes = BytesOf(file);
    return std::string(bytes.begin(), bytes.end());
  }
  static void ReadXml(VltWai& set, std::string text) {
    VltBaseParser parser(1);
    parser.PushTarget(&set);
    parser.ParseBuffer(reinterpret_cast<uint8_t*>(text.data()), text.size());
  }
};

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

}  // namespace

TEST_F(WideAreaStoreTest, CurrentBodyRoundTrip) {
  VltWai set;
  Fill(set);
  const std::vector<uint8_t> body = Body(set);
  EXPECT_EQ(U32At(body, 0), 292u);
  EXPECT_EQ(U32At(body, 4), 700u);
  EXPECT_EQ(U32At(body, 16), 16u);
  ByteFile in(body);
  VltWai back;
  ASSERT_TRUE(back.ReadBody(in, nullptr, nullptr));
  EXPECT_EQ(back.GetLayerCount(), 16);
  ExpectFilled(back);
  EXPECT_EQ(back.GetFormatVersion(), 700);

  // A layer without registration resolution writes entry 4 as zeros and reads 0, 0, 0.
  VltWaiLayer plain;
  plain.SetRegReso(1.5, 2.5, 0);
  KwMemFile f;
  ASSERT_TRUE(plain.WriteBody(f, nullptr, nullptr));
  const std::vector<uint8_t> lb = BytesOf(f);
  for (size_t i = 140; i < 164; ++i) ASSERT_EQ(lb[i], 0) << i;
  ByteFile lin(lb);
  VltWaiLayer plainBack;
  plainBack.SetRegReso(9, 9, 9);
  ASSERT_TRUE(plainBack.ReadBody(lin, nullptr, nullptr));
  EXPECT_EQ(plainBack.GetRegResoX(), 0);
  EXPECT_EQ(plainBack.GetRegResoUnit(), 0);
}

TEST_F(WideAreaStoreTest, StoredLayerCountDecides) {
  for (const int stored : {20, 3, 0}) {
    VltWai source;
    source.SetLayerCount(stored);
    if (stored) source.GetLayer(stored - 1)->AddImageFile(u"/x.png", Plane(0, 0, 1, 1), Header(1, 1, 8), 0);
    const std::vector<uint8_t> body = Body(source);
    VltWai set;  // 16 layers
    ByteFile in(body);
    ASSERT_TRUE(set.ReadBody(in, nullptr, nullptr));
    EXPECT_EQ(set.GetLayerCount(), stored ? stored : 16);
    if (stored) {
      EXPECT_EQ(set.GetLayer(stored - 1)->GetImageCount(), 1);
    }
  }
}

TEST_F(WideAreaStoreTest, XmlRoundTripFillsTheLayersUpToTheLastUsed) {
  VltWai set;
  Fill(set);
  const std::string xml = Xml(set);
  size_t layers = 0;
  for (size_t at = xml.find("<VltWaiLayer>"); at != std::string::npos; at = xml.find("<VltWaiLayer>", at + 1)) ++layers;
  EXPECT_EQ(layers, 3u);
  EXPECT_NE(xml.find("TransparentEx=\"4294967295\""), std::string::npos);
  EXPECT_NE(xml.find("CT=\"PAPER\""), std::string::npos);
  EXPECT_NE(xml.find("CT=\"RECT\""), std::string::npos);
  trh_test::WriteFileBytes(dir / "set.xml", xml);
  const std::string check = "xmllint --noout '" + (dir / "set.xml").string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(check.c_str()), 0) << xml;

  VltMgr project(1);
  VltWai* back = VltWai::FromProject(&project);
  ASSERT_NE(back, nullptr);
  ReadXml(*back, xml);
  back->ClearModified();
  EXPECT_EQ(back->GetLayerCount(), 16);
  ExpectFilled(*back);
  EXPECT_EQ(back->GetLayer(0)->GetOwner(), &project);
}

TEST_F(WideAreaStoreTest, XmlElementsWrittenByHand) {
  VltWai set;
  set.SetLayerCount(0);
  ReadXml(set, R"(<VltWai><cache mb="9"/><VltWaiLayer>
    <Flags Transparet="1" Alpha="40" Color="#0000FF" RegResoUnit="2.9"/>
    <WAI Path="/p/paper.png" CT="PAPER" W="5" H="6" BIT="8" PI="210 297 2500 0 0" WE="3" Hide="1"/>
    <WAI CT="RECT" RC="0 0 10 10"/>
    <WAI Path="/p/deg.png" CT="DEG" RC="139:00:00 35:00:00, 139:30:00 35:30:00" SC="25000"/>
    <BitMaskC7>1,2,3</BitMaskC7>
  </VltWaiLayer></VltWai>)");
  EXPECT_EQ(set.GetCacheLimit(), 9);
  ASSERT_EQ(set.GetLayerCount(), 1);
  VltWaiLayer* layer = set.GetLayer(0);
  EXPECT_EQ(layer->GetTransparent(), 1);
  EXPECT_EQ(layer->GetAlpha(), 40);
  EXPECT_EQ(layer->GetBlend(), 1);
  EXPECT_EQ(layer->GetRegResoUnit(), 2);
  EXPECT_EQ(layer->GetBitMask().Colors[7], 0x030201u);
  ASSERT_EQ(layer->GetImageCount(), 2);  // the record without a path adds nothing
  const _VltWaiImage* paper = layer->GetImage(0);
  EXPECT_EQ(paper->placement.Type, CoordInfoData::kTypePaper);
  EXPECT_EQ(paper->placement.PaperSize[0], 210);
  EXPECT_EQ(paper->placement.PaperSize[1], 297);
  EXPECT_EQ(paper->Hide, 1);
  EXPECT_EQ(paper->WE, 3);
  const _VltWaiImage* deg = layer->GetImage(1);
  EXPECT_EQ(deg->placement.Type, CoordInfoData::kTypeDegrees);
  EXPECT_DOUBLE_EQ(deg->placement.DegCorners[2].x, 139.5);
}

namespace {

// A version-6 layer body with two records whose paths are Shift_JIS texts in the pool.
std::vector<uint8_t> LayerV6(bool wide) {
  KwBinaryWriter w;
  w.WriteU32(556);
  w.WriteU32(6);
  w.WriteU32(0);
  w.WriteU32(wide ? 1 : 0);
  w.WriteU32(0x0000FF);  // Color
  w.WriteU32(0xFFFFFF);
  w.WriteU8(1);  // Hide
  w.WriteZeros(3);
  w.WriteU8(0);
  w.WriteU8(0);
  w.WriteU8(200);  // Alpha
  w.WriteZeros(1);
  ScaleDispControl{}.Write(w);
  std::vector<uint8_t> b = w.TakeBuffer();
  b.resize(556, 0);
  // Pool: 4 zero bytes, then "a\\地図.bmp" in Shift_JIS (地図 = 0x926E 0x907D), terminated.
  const std::vector<uint8_t> pool = {0, 0, 0, 0, 'a', '\\', 0x92, 0x6E, 0x90, 0x7D, '.', 'b', 'm', 'p', 0};
  const size_t records = b.size();
  for (int i = 0; i < 2; ++i) {
    KwBinaryWriter r;
    _VltWaiImage image;
    image.path = i == 0 ? 4 : 9999;  // the second points past the pool
    image.WE = i;
    image.state = 0x13;
    image.header = BITMAPINFOHEADER{};
    image.header.biWidth = 5;
    image.WriteStored(r);
    r.WriteZeros(4);
    b.insert(b.end(), r.Buffer().begin(), r.Buffer().end());
  }
  const size_t poolAt = b.size();
  b.insert(b.end(), pool.begin(), pool.end());
  auto entry = [&](size_t at, int32_t size, int32_t count, int64_t offset) {
    KwBinaryWriter e;
    e.WriteI32(size);
    e.WriteI32(count);
    e.WriteI64(offset);
    std::copy(e.Buffer().begin(), e.Buffer().end(), b.begin() + long(at));
  };
  entry(60, 2 * 760, 2, int64_t(records));
  entry(76, int32_t(pool.size()), 1, int64_t(poolAt));
  return b;
}

}  // namespace

TEST_F(WideAreaStoreTest, OlderBodiesRead) {
  // Version 6: multibyte paths come back wide and the layer stays marked modified.
  {
    const std::vector<uint8_t> layerBody = LayerV6(false);
    KwBinaryWriter w;
    w.WriteU32(292);
    w.WriteU32(6);
    w.WriteZeros(8);
    w.WriteI32(1);
    w.WriteI32(33);
    w.WriteZeros(8);
    w.WriteU8(1);
    w.WriteZeros(259);
    w.WriteI32(int32_t(layerBody.size()));
    w.WriteI32(2);
    w.WriteI64(292 + 16);
    w.WriteBytes(layerBody.data(), layerBody.size());
    ByteFile in(w.Buffer());
    VltWai set;
    ASSERT_TRUE(set.ReadBody(in, nullptr, nullptr));
    EXPECT_EQ(set.GetCacheLimit(), 33);
    EXPECT_EQ(set.GetDrawAllLayer(), 1);
    EXPECT_EQ(set.GetFormatVersion(), 600);
    VltWaiLayer* layer = set.GetLayer(0);
    ASSERT_EQ(layer->GetImageCount(), 2);
    EXPECT_EQ(layer->GetImagePathText(0), u"a\\地図.bmp");
    EXPECT_EQ(layer->GetImagePathText(1), u"");
    EXPECT_EQ(layer->GetImage(0)->state, 0);
    EXPECT_EQ(layer->GetAlpha(), 200);
    EXPECT_EQ(layer->GetHide(), 1);
    EXPECT_TRUE(layer->IsModified());
    EXPECT_TRUE(set.IsModified());
  }
  // Versions 5 and 1: multibyte records with the older descriptor, sorted by key 1.
  for (const int version : {5, 1}) {
    const size_t header = version == 5 ? 444 : 1040, record = version == 5 ? 1044 : 984;
    std::vector<uint8_t> layer(header + 2 * record, 0);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) layer[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    put32(0, uint32_t(header));
    put32(4, uint32_t(version));
    if (version == 5) {
      put32(60, 2);  // title: two bytes
      put32(64, uint32_t(header + 2 * record - 2));
      put32(68, 2);  // two records
      put32(72, uint32_t(header));
      put32(16, 0x00FF00);
    } else {
      put32(8, 2);
      put32(12, 0x00FF00);
    }
    for (int i = 0; i < 2; ++i) {
      const size_t at = header + size_t(i) * record;
      const size_t path = version == 5 ? at : at + 8;
      const std::string text = i == 0 ? "C:\\z.bmp" : "C:\\y.bmp";
      std::copy(text.begin(), text.end(), layer.begin() + long(path));
      const size_t legacy = version == 5 ? at + 520 : at + 268;
      layer[legacy] = CoordInfoData::kTypePlane;
      // RectCorners[0].y of the older descriptor: corner 0 at offset 8, y at 16.
      const double y = i == 0 ? 50 : 10;
      std::memcpy(&layer[legacy + 16], &y, 8);
      put32(version == 5 ? at + 940 : at + 688, 40);
      put32(version == 5 ? at + 512 : at + 728, uint32_t(i + 1));
    }
    if (version == 5) {
      layer[header + 2 * record - 2] = 'T';
      layer[header + 2 * record - 1] = 0;
    }
    std::vector<uint8_t> body(1040 + 4, 0);
    auto set32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) body[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    set32(0, 1040);
    set32(4, uint32_t(version));
    set32(8, 1);
    set32(12, 55);
    if (version == 5) {
      set32(1040, 1044);
    } else {
      body.resize(1040);
    }
    body.insert(body.end(), layer.begin(), layer.end());
    ByteFile in(body);
    VltWai set;
    ASSERT_TRUE(set.ReadBody(in, nullptr, nullptr)) << version;
    EXPECT_EQ(set.GetCacheLimit(), 55);
    EXPECT_EQ(set.GetFormatVersion(), version == 5 ? 500 : 400);
    VltWaiLayer* l = set.GetLayer(0);
    ASSERT_EQ(l->GetImageCount(), 2) << version;
    EXPECT_EQ(l->GetColor(), 0x00FF00u);
    EXPECT_EQ(l->GetImagePathText(0), u"C:\\y.bmp") << version;  // sorted by corner 0's y
    EXPECT_EQ(l->GetImage(0)->WE, 2);
    EXPECT_EQ(l->GetName(), version == 5 ? u"T" : u"");
    EXPECT_FALSE(set.IsModified());
  }
}

TEST_F(WideAreaStoreTest, DamagedBodiesFailOrLoseOnlyTheirDamage) {
  VltWai source;
  Fill(source);
  const std::vector<uint8_t> good = Body(source);
  auto with32 = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    return b;
  };
  const size_t layer0 = 292 + 16 * 24;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool read;
  };
  const std::vector<Case> cases = {
      {"layer count beyond the file", with32(16, 0x7FFFFFF), false},
      {"negative layer count", with32(16, 0xFFFFFFFF), true},
      {"layer offset beyond the file", with32(292 + 16, 0x7FFFFFF0), true},
      {"record count beyond the file", with32(layer0 + 68, 0x3FFFFFFF), true},
      {"text offset beyond the file", with32(layer0 + 92 + 16, 0x7FFFFFF0), true},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + long(layer0 + 300)), true},
      {"nothing", {}, false},
  };
  for (const Case& c : cases) {
    ByteFile in(c.bytes);
    VltWai set;
    EXPECT_EQ(set.ReadBody(in, nullptr, nullptr), c.read) << c.what;
    for (int i = 0; i < set.GetLayerCount(); ++i)
      for (int k = 0; k < set.GetLayer(i)->GetImageCount(); ++k) set.GetLayer(i)->GetImagePathText(k);
  }
}
