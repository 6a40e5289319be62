// The layer's XML form: a written file is well-formed and reads back to the same text, and
// the reader's rules for ids, containers, unions and time stamps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "VltLayerTestUtil.h"
#include "foundation/KwFile.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"

namespace {

using layer_test::AddArc;
using layer_test::CopyList;

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool ReadXml(VltLayer& layer, const std::string& text) {
  KwMemFile file;
  file.Write(text.data(), static_cast<uint32_t>(text.size()));
  file.SeekToBegin();
  return layer.ReadXmlFileStream(file, static_cast<int64_t>(text.size()), nullptr, nullptr);
}

std::string Doc(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VltLayer>\n" + body + "\n</VltLayer>\n";
}

class LayerXmlTest : public layer_test::LayerTest {};

TEST_F(LayerXmlTest, WrittenFileIsWellFormedAndReadsBackTheSame) {
  VltLayer a;
  a.SetName(u"道路 & 橋");
  a.SetMemo(u"line 1\r\nline 2");
  a.PolType = 1;
  a.NoTextAlign = 1;
  const int32_t a1 = AddArc(a, {{0, 0, 0}, {0, 100, 0}});
  const int32_t a2 = AddArc(a, {{0, 100, 0}, {100, 100, 0}, {100, 0, 0}, {0, 0, 0}});
  a.Arcs().Items[a1].Label = {0, 50, 1};
  ASSERT_EQ(a.ReservePols(2), 1);
  a.Pols().Count = 1;
  a.Pols().Items[0].PCHCount = 1;
  a.Pols().Items[0].PCH = CopyList(a, {1});
  VltPol& pol = a.Pols().Items[1];
  pol.State = kVltLive;
  pol.Flags = 0x8;
  pol.TM = 1700000000;
  pol.Label = {50, 50, 2};
  pol.PBACount = 2;
  pol.PBA = CopyList(a, {a1, a2});
  a.Arcs().Items[a1].RA = a.Arcs().Items[a2].RA = 1;
  const int32_t members[2] = {1, 2};
  a.AddUnion(kVltKindNode, kVltLive, 2, members);
  a.SetRenderName(kVltKindPol, u"Area");
  a.GetLayerBkImage().TransparentFlag = 1;
  a.GetLayerBkImage().TransparentColor = 0x030201;
  VltDb* db = a.GetDb(kVltKindArc);
  db->AddFieldNamed(kVltTypeString, u"名称", 0, 16);
  db->SetRecordCount(2);
  db->SetValueText(0, 2, u"環状線", 0);
  a.SetTimeStamps(1600000000);
  // One record per item, as a read leaves the tables.
  for (int32_t kind = 1; kind <= 4; ++kind) a.GetDb(kind)->SetRecordCount(a.GetItemCount(kind, true));

  const auto first = dir / "a.navex";
  int32_t error = 0;
  ASSERT_TRUE(a.SaveFileAs(KwUtf8ToUtf16(first.string()), nullptr, 0, &error, nullptr)) << error;
  EXPECT_EQ(std::system(("xmllint --noout '" + first.string() + "'").c_str()), 0);

  VltLayer b;
  ASSERT_TRUE(b.LoadFile(KwUtf8ToUtf16(first.string()), &error, nullptr)) << error;
  EXPECT_EQ(b.GetName(), u"道路 & 橋");
  EXPECT_EQ(b.PolType, 1);
  ASSERT_EQ(b.Arcs().Count, 2);
  EXPECT_EQ(b.Arcs().Items[2].PointCount, 4);
  ASSERT_EQ(b.Pols().Count, 1);
  EXPECT_EQ(b.Pols().Items[1].PBACount, 2);
  EXPECT_EQ(b.Pols().Items[1].Flags, 0x8u);
  EXPECT_EQ(b.Pols().Items[1].TM, 1600000000u);
  EXPECT_EQ(b.Pols().Items[0].PCHCount, 1);
  EXPECT_EQ(b.CountUnions(kVltKindNode), 1);
  EXPECT_EQ(*b.GetRenderName(kVltKindPol), u"Area");
  EXPECT_EQ(b.GetLayerBkImage().TransparentColor, 0x030201u);
  EXPECT_EQ(b.GetDb(kVltKindArc)->GetRecordCount(), 2);
  KwString text;
  b.GetDb(kVltKindArc)->GetValueText(0, 2, text, 100, false);
  EXPECT_EQ(text, u"環状線");
  EXPECT_FALSE(b.IsModified());

  const auto second = dir / "b.navex";
  ASSERT_TRUE(b.SaveFileAs(KwUtf8ToUtf16(second.string()), nullptr, 0, &error, nullptr)) << error;
  // Apart from the writer's closing comment with its time.
  auto body = [](std::string text) { return text.substr(0, text.find("<!-- Generated")); };
  const std::string x = body(ReadText(first)), y = body(ReadText(second));
  EXPECT_EQ(x, y);
}

TEST_F(LayerXmlTest, EmptyLayerAndNoDataWriteEveryContainer) {
  VltLayer a;
  const auto path = dir / "empty.navex";
  int32_t error = 0;
  ASSERT_TRUE(a.SaveFileAs(KwUtf8ToUtf16(path.string()), nullptr, 0, &error, nullptr));
  const std::string text = ReadText(path);
  for (const char* tag : {"<Nodes>", "</Arcs>", "<Pols>", "</Pnts>", "<NrmPnts>", "</Unions>", "<ArcDb>", "<PntDb>",
                          "<LayerDisps>", "<LayerImage>", "<ArcRender>", "ScaleDispControl"})
    EXPECT_NE(text.find(tag), std::string::npos) << tag;
  EXPECT_EQ(text.find("<Pol "), std::string::npos);
}

TEST_F(LayerXmlTest, FarIdsAreRenumberedAndNegativeOnesRefused) {
  VltLayer layer;
  ASSERT_TRUE(ReadXml(layer, Doc(R"(<Pnts>
      <Pnt ID="3" P="0,0,0"/><Pnt ID="1" P="1,0,0"/><Pnt ID="2" P="2,0,0"/>
      <Pnt ID="2000000000" P="9,9,0"/><Pnt ID="-4" P="9,9,0"/></Pnts>
      <Pnt Flag="0000001F" P="5,6"/>)")));
  // The id-less point outside its container takes count + 1 = 3 and, being later,
  // replaces the point that named 3 first. The far id costs no slots: it is kept as the
  // next point.
  EXPECT_EQ(layer.Pnts().Count, 4);
  EXPECT_LT(layer.Pnts().Capacity, 1000);
  EXPECT_EQ(layer.Pnts().Items[3].Flags, 0x1Fu);
  EXPECT_EQ(layer.Pnts().Items[3].Pos.y, layer.Pnts().Items[1].Pos.x * 6);
  EXPECT_EQ(layer.Pnts().Items[4].Pos.x, layer.Pnts().Items[1].Pos.x * 9);
}

TEST_F(LayerXmlTest, UnionsRenumberAndTimeStampsReadEitherPadding) {
  VltLayer layer;
  ASSERT_TRUE(ReadXml(layer, Doc(R"(<Pnts><Pnt ID="1" TM="2024/ 3/ 5  9:07:01" P="0,0,0"/>
      <Pnt ID="2" TM="2024/03/05 09:07:01" P="1,1,0"/></Pnts>
      <Unions><Union ID="1" Pilot="1"><UnionMember Type="PNT">1 2</UnionMember></Union>
      <Union ID="3" Flag="1"><UnionMember Type="pnt">2</UnionMember></Union>
      <Union ID="4"><UnionMember Type="XYZ">1</UnionMember></Union></Unions>)")));
  EXPECT_EQ(layer.Pnts().Items[1].TM, layer.Pnts().Items[2].TM);
  ASSERT_EQ(layer.CountUnions(kVltKindPnt), 2);
  EXPECT_EQ(layer.GetUnion(kVltKindPnt, 2)->Flags, 1u);
  EXPECT_EQ(layer.GetUnion(kVltKindPnt, 1)->Pilot, 1);
}

TEST_F(LayerXmlTest, ReferencesTheLayerLacksAreDropped) {
  VltLayer layer;
  ASSERT_TRUE(ReadXml(layer, Doc(R"(<Arcs><Arc ID="1" N1="5" N2="77" RA="9" LA="-3"><AP>0,0,0, 1,1,0</AP></Arc></Arcs>
      <Pols><Pol ID="1" PAR="40"><PBA>1 99 -1</PBA><PCH>7</PCH></Pol></Pols>)")));
  ASSERT_EQ(layer.Arcs().Count, 1);
  const VltArc& arc = layer.Arcs().Items[1];
  EXPECT_EQ(arc.RA, 0);
  EXPECT_EQ(arc.LA, 0);
  for (int32_t i = 1; i <= layer.Pols().Count; ++i) {
    const VltPol& pol = layer.Pols().Items[i];
    for (int32_t k = 0; k < pol.PBACount; ++k) EXPECT_LE(std::abs(pol.PBA[k]), 1);
    EXPECT_EQ(pol.PCHCount, 0);
  }
}

// An embedded image element whose owner is not linked in is kept as it came and written back.
TEST_F(LayerXmlTest, EmbeddedImageElementIsWrittenBack) {
  VltLayer layer;
  ASSERT_TRUE(ReadXml(layer, Doc(R"(<LayerImage><Flags Disp="1" Level="0" Preview="0" Color="1,2,3" BitMask="00"/>
      <VltImage><Title>Photo</Title><Pixels Format="raw">AAEC</Pixels></VltImage></LayerImage>)")));
  EXPECT_EQ(layer.GetLayerBkImage().ImageMode, 1);
  EXPECT_EQ(layer.GetLayerBkImage().Color, 0x030201u);
  ASSERT_TRUE(layer.HasImage());
  const auto path = dir / "image.navex";
  int32_t error = 0;
  ASSERT_TRUE(layer.SaveFileAs(KwUtf8ToUtf16(path.string()), nullptr, 0, &error, nullptr)) << error;
  const std::string text = ReadText(path);
  const size_t image = text.find("<VltImage>");
  ASSERT_NE(image, std::string::npos);
  EXPECT_GT(image, text.find("<LayerImage>"));
  const size_t pixels = text.find("<Pixels Format=\"raw\">", image);
  ASSERT_NE(pixels, std::string::npos);
  EXPECT_LT(pixels, text.find("AAEC", pixels));
  EXPECT_LT(text.find("AAEC", pixels), text.find("</VltImage>", image));
  EXPECT_LT(text.find("</VltImage>", image), text.find("</LayerImage>"));
  // A second pass writes the same text.
  VltLayer again;
  ASSERT_TRUE(again.LoadFile(KwUtf8ToUtf16(path.string()), &error, nullptr)) << error;
  const auto second = dir / "image2.navex";
  ASSERT_TRUE(again.SaveFileAs(KwUtf8ToUtf16(second.string()), nullptr, 0, &error, nullptr)) << error;
  auto body = [](const std::string& t) { return t.substr(0, t.find("<!-- Generated")); };
  EXPECT_EQ(body(text), body(ReadText(second)));
}

}  // namespace
