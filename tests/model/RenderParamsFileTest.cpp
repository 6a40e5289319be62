// The XML form of rendering parameters, saving by extension, duplication and the system
// palette (including the stored resource against its source).
#include <filesystem>

#include "foundation/KwFile.h"
#include "foundation/KwResourceModules.h"
#include "model/base/VltXmlWrite.h"
#include "resources/palette/SystemPaletteCompile.h"
#include "tests/model/ModelXmlTestUtil.h"
#include "tests/model/RenderParamsTestUtil.h"

using namespace render_test;

namespace {

std::filesystem::path SourceRoot() { return trh_test::TestDataDir().parent_path().parent_path(); }

std::unique_ptr<RenderParams> XmlSet() {
  auto set = std::make_unique<RenderParams>();
  set->SetName(u"道路 & 鉄道");
  ArcPen pen = Pen(10, 20, 0x0000FF, 0.35f);
  pen.SetCaption(u"国道");
  pen.DashCount = 2;
  pen.DashStyle[0] = 2;
  pen.DashStyle[1] = 1;
  pen.Style = kArcPenUserStyle | 0x10000;
  set->AddArcPens(&pen, 1, 1);
  const PolBrush brush = Brush(0, 5, 0x00FF00);
  set->AddPolBrushes(&brush, 1, 1);
  const PntPat pats[] = {Point(7, 7), Point(3, 3)};
  set->AddPntPats(pats, 2, 0);  // out of order on purpose
  set->AddArcArrows(pats, 1, 0);
  set->AddTextBoxes(pats, 1, 0);
  set->PaletteIds = {PaletteId::MakePntPat(1), PaletteId::MakePen(0),      PaletteId::MakeBrush(0),
                     PaletteId::MakePntPat(0), PaletteId::MakeArcArrow(0), PaletteId::MakeTextBox(0)};
  set->ColumnWidths = {60, 120, 60};
  PaletteWindowBlock& b = set->Palette;
  b.ModeArcArrow = 0;
  b.ModeRange = 0;
  b.ModeDan = 2;
  b.ModeRetsu = 4;
  b.ModeStretchText = 0;
  b.HideNullPen = 1;
  b.HideDefBrush = 1;
  b.Font.lfHeight = -13;
  b.Font.SetFaceName(u"IPAGothic");
  b.Font.lfCharSet = 128;  // the XML font form always reads back the Japanese character set
  b.FontColor = 0x102030;
  b.FrameTitle = 0;
  b.FrameWidth = 0.5;
  b.FramePolFrameWidth = 0.2;
  b.WindowX = 10;
  b.WindowHeight = 300;
  b.WindowZoom = 2;
  b.WindowNoFrame = 1;
  return set;
}

std::string WriteXml(RenderParams& set, std::initializer_list<const char16_t*> options = {}) {
  return model_xml_test::WriteDoc([&](VltXmlWrite& w) {
    for (const char16_t* o : options) w.SetOption(o, 1);
    set.WriteXmlElement(w, 1, nullptr);
  });
}

std::unique_ptr<RenderParams> ReadXml(const std::string& text) {
  auto set = std::make_unique<RenderParams>();
  VltBaseParser parser(1);
  parser.PushTarget(set.get());
  parser.ParseString(KwUtf8ToUtf16(text));
  return set;
}

}  // namespace

TEST_F(RenderParamsTest, XmlRoundTripRestoresEveryNamedField) {
  auto set = XmlSet();
  const std::string text = WriteXml(*set);
  EXPECT_TRUE(model_xml_test::XmlLintAcceptsText(text)) << text;
  EXPECT_NE(text.find("Pen(0), Brush(0)"), std::string::npos);
  auto back = ReadXml(text);
  EXPECT_FALSE(back->IsModified());
  EXPECT_EQ(back->GetName(), u"道路 & 鉄道");
  ASSERT_EQ(back->GetArcPenCount(), 1);
  EXPECT_EQ(back->GetArcPen(0, 0, nullptr)->CaptionText(), u"国道");
  EXPECT_EQ(back->GetArcPen(0, 0, nullptr)->DashCount, 2);
  EXPECT_EQ(back->GetPolBrushCount(), 1);
  ASSERT_EQ(back->GetPntPatCount(), 2);
  EXPECT_EQ(back->GetPntPat(0, 0, nullptr)->Range0, 3);  // sorted on arrival
  EXPECT_EQ(back->GetArcArrowCount(), 1);
  EXPECT_EQ(back->GetTextBoxCount(), 1);
  EXPECT_EQ(back->PaletteIds, set->PaletteIds);  // the written indices are kept
  EXPECT_EQ(back->ColumnWidths, set->ColumnWidths);
  PaletteWindowBlock expected = set->Palette;
  expected.Unnamed140 = back->Palette.Unnamed140;  // no XML form
  const std::vector<uint8_t> got = back->Palette.Bytes(), want = expected.Bytes();
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "block byte " << i;
}

TEST_F(RenderParamsTest, XmlOptionsAndElementContext) {
  auto set = XmlSet();
  const std::string noData = WriteXml(*set, {u"NoData"});
  const size_t open = noData.find("<PaletteWindow>");
  ASSERT_NE(open, std::string::npos);
  EXPECT_EQ(noData.find_first_not_of(" \r\n", open + 15), noData.find("</PaletteWindow>")) << noData;
  const std::string sysPal = WriteXml(*set, {u"SysPal"});
  for (const char* absent : {"<Title>", "ArcArrows", "TextBoxes", "PaletteWindow", "ScaleDispControl"})
    EXPECT_EQ(sysPal.find(absent), std::string::npos) << absent;
  EXPECT_TRUE(model_xml_test::XmlLintAcceptsText(sysPal));

  RenderParams empty;
  EXPECT_EQ(WriteXml(empty).find("<ArcPens>"), std::string::npos);

  const std::string doc =
      "<RenderParams><ArcPens><arcpen Range0='1' Range1='2'/></ArcPens>"
      "<arcpens><ArcPen Range0='3' Range1='4'/></arcpens>"
      "<PaletteWindow><IDList>Pen(3), Brush[7] PntPat(2) Pens(3) Brush 7 Box(1)</IDList>"
      "<ColumnWidth>5, 6</ColumnWidth><ColumnWidth>7</ColumnWidth></PaletteWindow></RenderParams>";
  auto back = ReadXml(doc);
  ASSERT_EQ(back->GetArcPenCount(), 1);
  EXPECT_EQ(back->GetArcPen(0, 0, nullptr)->Range0, 1);
  EXPECT_EQ(back->PaletteIds, (std::vector<uint32_t>{PaletteId::MakePen(3), PaletteId::MakeBrush(7),
                                                     PaletteId::MakePntPat(2), PaletteId::MakePen(0)}));
  EXPECT_EQ(back->ColumnWidths, (std::vector<int32_t>{5, 6, 7}));
}

TEST_F(RenderParamsTest, SaveFileByExtension) {
  auto set = XmlSet();
  const auto path = [&](const char* name) { return KwUtf8ToUtf16((dir / name).string()); };
  int32_t error = 0;
  EXPECT_FALSE(set->SaveFile(path("legend.HTML"), &error, nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir / "legend.HTML"));

  ASSERT_TRUE(set->SaveFile(path("set.VltPex"), &error, nullptr));
  const std::string xml = trh_test::ReadFileBytes(dir / "set.VltPex");
  EXPECT_NE(xml.find("<RenderParams>"), std::string::npos);
  EXPECT_TRUE(model_xml_test::XmlLintAccepts(dir / "set.VltPex"));

  ASSERT_TRUE(set->SaveFile(path("set.vltp"), &error, nullptr));
  EXPECT_FALSE(set->IsModified());
  RenderParams loaded;
  ASSERT_TRUE(loaded.LoadFile(path("set.vltp"), &error, nullptr));
  EXPECT_EQ(loaded.GetName(), set->GetName());
  EXPECT_EQ(loaded.GetPntPatCount(), 2);

  RenderParams fromXml;
  ASSERT_TRUE(fromXml.ReadXmlFilePath(path("set.VltPex"), nullptr, nullptr, nullptr));
  EXPECT_EQ(fromXml.PaletteIds, set->PaletteIds);
}

TEST_F(RenderParamsTest, DupLeavesTheSourceAsItWas) {
  auto set = XmlSet();
  ArcPen longPen = Pen(50, 60);
  longPen.SetCaption(KwString(80, u'x'));
  set->AddArcPens(&longPen, 1, 1);
  set->SetModified(1);
  const uint32_t serial = set->GetChangeSerial();
  std::unique_ptr<RenderParams> copy(RenderParams::Dup(set.get()));
  ASSERT_TRUE(copy);
  EXPECT_TRUE(set->IsModified());
  EXPECT_EQ(set->GetChangeSerial(), serial);
  EXPECT_NE(copy->GetId(), set->GetId());
  EXPECT_TRUE(copy->IsNoFile());
  EXPECT_EQ(copy->GetName(), set->GetName());
  EXPECT_EQ(copy->GetArcPen(1, 0, nullptr)->CaptionText(), KwString(80, u'x'));
  EXPECT_EQ(copy->ColumnWidths, set->ColumnWidths);
  EXPECT_EQ(copy->Palette.Bytes(), set->Palette.Bytes());
  EXPECT_EQ(RenderParams::Dup(nullptr), nullptr);
}

TEST_F(RenderParamsTest, StoredSystemPaletteMatchesItsSource) {
  // The system palette, and the vector tiles' styles built the same way.
  const std::pair<const char*, const char*> sets[] = {{"resources/palette/SystemPalette.vltpex", "SystemPalette"},
                                                      {"resources/sysproject/CJVEC.vltpex", "CJVEC"}};
  for (const auto& [sourceName, storedName] : sets) {
    const auto source = SourceRoot() / sourceName;
    const auto stored = SourceRoot() / "resources/data/RenderParams-CPZ" / storedName;
    const std::vector<uint8_t> body = CompileSystemPalette(KwUtf8ToUtf16(source.string()));
    ASSERT_FALSE(body.empty()) << sourceName;
    const std::string bytes = trh_test::ReadFileBytes(stored);
    EXPECT_EQ(std::string(body.begin(), body.end()), bytes)
        << "regenerate with trh_gen_palette " << source << " " << stored;
  }
}

TEST_F(RenderParamsTest, VectorTileStylesCoverEveryRenderCodeTheTilesCarry) {
  const std::vector<uint8_t> body =
      CompileSystemPalette(KwUtf8ToUtf16((SourceRoot() / "resources/sysproject/CJVEC.vltpex").string()));
  RenderParams set;
  CMemFile file(const_cast<uint8_t*>(body.data()), body.size(), 0);
  int32_t error = 0;
  ASSERT_TRUE(set.ReadBinary(file, &error, nullptr, RenderParams::kMaskSystemPalette));
  for (int code : {10, 11, 12, 13, 14, 21, 22, 31, 32, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111})
    EXPECT_TRUE(set.GetArcPen(code, 1, nullptr)) << code;
  for (int code : {0, 121, 122, 123, 124, 125, 201, 202, 203, 204, 205, 206, 207, 476, 514})
    EXPECT_TRUE(set.GetPntPat(code, 1, nullptr)) << code;
}

TEST_F(RenderParamsTest, SystemPaletteLoadsAndMerges) {
  // Without the resource: an empty set.
  std::unique_ptr<RenderParams> none(RenderParams::LoadSystemPalette());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetStyleCount(), 0);

  // The stored palette, offered as a plain resource.
  const std::string bytes = trh_test::ReadFileBytes(SourceRoot() / "resources/data/RenderParams-CPZ/SystemPalette");
  const KwResourceEntry entries[] = {
      {u"SystemPalette", u"RenderParams", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}};
  const KwResourceModule module(entries, 1, nullptr, 0);
  runtime.Find<KwResourceModules>()->AddModule(&module);
  std::unique_ptr<RenderParams> palette(RenderParams::LoadSystemPalette());
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->GetArcPenCount(), 19);
  EXPECT_EQ(palette->GetPolBrushCount(), 3);
  EXPECT_EQ(palette->GetPntPatCount(), 3);
  for (int code : {100, 103, 111, 115, 121, 124, 131, 132, 141, 142, 143, 144})
    EXPECT_TRUE(palette->GetArcPen(code, 1, nullptr)) << code;
  for (int code : {200, 202, 203}) EXPECT_TRUE(palette->GetPolBrush(code, 1, nullptr)) << code;
  EXPECT_TRUE(PntPat::GetImageKind(palette->GetPntPat(301, 1, nullptr)) & kImageVSymbol);
  EXPECT_TRUE(PntPat::GetImageKind(palette->GetPntPat(302, 1, nullptr)) & kImageVSymbol);
  EXPECT_TRUE(PntPat::GetImageKind(palette->GetPntPat(321, 1, nullptr)) & kImageVSymbol) << "the compass";

  // Merging fills the codes a set lacks and keeps an unmodified set unmodified.
  RenderParams set;
  const ArcPen own = Pen(100, 100, 0x00FF00);
  set.AddArcPens(&own, 1, 1);
  set.SetModified(0);
  set.MergeSystemPalette(1);
  EXPECT_FALSE(set.IsModified());
  EXPECT_EQ(set.GetArcPenCount(), 19);
  EXPECT_EQ(set.GetArcPen(100, 1, nullptr)->Color, 0x00FF00u);
  EXPECT_EQ(set.GetPolBrushCount(), 3);
  runtime.Find<KwResourceModules>()->FreeAll();
}
