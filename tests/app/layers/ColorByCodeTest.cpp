#include <gtest/gtest.h>

#include "app/AppTestFixture.h"
#include "app/layers/symbology/ColorByCode.h"
#include "app/layers/symbology/SymbologyBlobs.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "graphics/colour/KwColorConv.h"
#include "model/VltLayerTestUtil.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "support/TestSupport.h"

namespace {

// A project with one line layer "道路" whose arcs carry a text field "種別" and an integer
// field "番号", one record per value pair.
class ColorByCodeTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
  }
  void Build(std::vector<std::pair<const char16_t*, int32_t>> rows, int32_t kind = kVltKindArc) {
    project.reset(VltMgr::NewPlain());
    layer = new VltLayer();
    layer->SetName(u"道路");
    project->GetLayerRoot()->AddItem(layer);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (kind == kVltKindArc)
        layer_test::AddArc(*layer, {{double(i), 0, 0}, {double(i), 1, 0}});
      else
        layer_test::AddPnt(*layer, {double(i), 0, 0});
    }
    auto* db = new VltDb();
    db->AddFieldNamed(kVltTypeString, u"種別", 0, 16);
    db->AddFieldNamed(kVltTypeInteger, u"番号", 0, 1);
    db->AddRecords(static_cast<int32_t>(rows.size()), -1);
    for (size_t i = 0; i < rows.size(); ++i) {
      db->SetValueText(0, int32_t(i + 1), rows[i].first, 0);
      db->SetInt(1, int32_t(i + 1), rows[i].second);
    }
    layer->SetDb(kind, db, 0);
    table = db;
  }
  ArcPen* Pen(int32_t code) {
    RenderParams* rules = project->FindRenderParams(layer->GetRenderName(1)->c_str());
    return rules ? rules->GetArcPen(code, 1, nullptr) : nullptr;
  }
  std::unique_ptr<VltMgr> project;
  VltLayer* layer = nullptr;
  VltDb* table = nullptr;
};

TEST_F(ColorByCodeTest, ClassesInNumericOrderOrJapaneseCollation) {
  Build({{u"さくら", 10}, {u"あおい", 2}, {u"カキ", 1}, {u"あおい", 10}});
  ColorByCodeLogic dlg;
  dlg.table = table;
  dlg.keyField = 1;
  ASSERT_EQ(dlg.CollectClasses(nullptr), 3);
  EXPECT_EQ(dlg.classTexts, (std::vector<KwString>{u"1", u"2", u"10"}));
  dlg.keyField = 0;
  ASSERT_EQ(dlg.CollectClasses(nullptr), 3);
  // Code units would put カ (U+30AB) after さ (U+3055).
  EXPECT_EQ(dlg.classTexts, (std::vector<KwString>{u"あおい", u"カキ", u"さくら"}));
  std::map<KwString, KwString> codes;
  EXPECT_EQ(table->GetValueCodeMap(1, true, codes, nullptr), 3);
  EXPECT_EQ(codes.begin()->first, u"1");
}

TEST_F(ColorByCodeTest, ClassesTakeStoredColoursThenNamedColoursInTurn) {
  Build({{u"a", 1}});
  ColorByCodeLogic dlg;
  dlg.storedColors = {int32_t(RGB(1, 2, 3)), int32_t(RGB(4, 5, 6) | kHiddenColorBit)};
  for (int i = 0; i < 136; ++i) dlg.classTexts.push_back(KwUtf8ToUtf16(std::to_string(i)));
  dlg.RebuildColors();
  EXPECT_EQ(dlg.classColors[0], int32_t(RGB(1, 2, 3)));
  EXPECT_EQ(dlg.classHidden[1], 1);
  EXPECT_EQ(dlg.classColors[1], int32_t(RGB(4, 5, 6)));
  EXPECT_EQ(dlg.classColors[2], int32_t(NamedColor(2)));
  EXPECT_EQ(NamedColorCount(), 134);
  EXPECT_EQ(dlg.classColors[134], int32_t(RGB(0, 0, 255)));  // class 135: blue again
}

TEST_F(ColorByCodeTest, ApplyWritesOneStylePerClassAndTheClassNumbers) {
  Build({{u"国道", 1}, {u"県道", 2}, {u"市道", 3}, {u"国道", 4}});
  struct Case {
    int tp, width;
    std::vector<int32_t> hidden;
    int alpha;
    float widthMm;
    std::vector<uint32_t> styles;  // by class number 1..3
  } cases[] = {
      {0, 0, {0, 0, 0}, 255, 0.0f, {0x10000, 0x10000, 0x10000}},
      {5, 10, {0, 0, 0}, 127, 2.0f, {0x10000, 0x10000, 0x10000}},
      {10, 3, {0, 0, 0}, 0, 0.6f, {5, 5, 5}},                       // " 100%": nothing drawn
      {0, 1, {0, 1, 0}, 255, 0.2f, {0x10000, 5, 0x10000}},          // a hidden class alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tp);
    ColorByCodeLogic dlg;
    dlg.table = table;
    dlg.keyField = 0;
    dlg.transparencyIndex = c.tp;
    dlg.lineWidthIndex = c.width;
    ASSERT_EQ(dlg.CollectClasses(nullptr), 3);
    dlg.classHidden = c.hidden;
    ASSERT_EQ(dlg.ApplyToLayer(project.get(), layer, nullptr), 1);
    EXPECT_EQ(*layer->GetRenderName(1), u"@道路@Render");
    EXPECT_EQ(project->GetRenderParamsCount(), 1);  // replaced, not added
    for (int32_t k = 1; k <= 3; ++k) {
      ArcPen* pen = Pen(k);
      ASSERT_NE(pen, nullptr) << k;
      EXPECT_EQ(pen->Style, c.styles[size_t(k - 1)]) << k;
      EXPECT_EQ(pen->Alpha, c.alpha);
      EXPECT_FLOAT_EQ(pen->Width, c.widthMm);
      EXPECT_EQ(pen->CaptionText(), dlg.classTexts[size_t(k - 1)]);
    }
  }
  const int32_t render = table->FindField(kRenderFieldName);
  ASSERT_GE(render, 0);
  EXPECT_EQ(table->GetField(render)->RenderKey, 1);
  EXPECT_EQ(table->GetField(render)->Hide[0], 1);
  // Classes in collation order: 国道 (こくどう) 1, 市道 (しどう) 2, 県道 (けんどう) between them.
  std::vector<int32_t> numbers;
  for (int32_t r = 1; r <= 4; ++r) numbers.push_back(table->GetInt(render, r));
  EXPECT_EQ(numbers[0], numbers[3]);
  EXPECT_NE(numbers[0], numbers[1]);

  // A record whose text is no class keeps its number.
  ColorByCodeLogic dlg;
  dlg.table = table;
  dlg.keyField = 0;
  dlg.CollectClasses(nullptr);
  table->SetInt(render, 2, 77);
  dlg.classTexts[1] = u"別物";
  dlg.classTexts[0] = u"県道";
  dlg.ApplyToLayer(project.get(), layer, nullptr);
  EXPECT_EQ(table->GetInt(render, 2), 1);
  EXPECT_NE(table->GetInt(render, 1), 77);
}

// Polygons: fills by class, HOLLOW where nothing is drawn, the set named after the kind too.
TEST_F(ColorByCodeTest, PolygonClassesBecomeFills) {
  Build({{u"a", 1}});
  auto polygons = std::make_unique<VltDb>();
  polygons->AddFieldNamed(kVltTypeString, u"用途", 0, 16);
  polygons->AddRecords(3, -1);
  for (int32_t r = 1; r <= 3; ++r) polygons->SetValueText(0, r, r == 2 ? u"畑" : u"田", 0);
  polygons->SetLayerLink(nullptr, 3);  // records stand alone: every one is live
  struct Case {
    int tp;
    std::vector<int32_t> hidden;
    std::vector<int> patterns;
    int alpha;
  } cases[] = {{5, {0, 1}, {0, 8}, 127}, {10, {0, 0}, {8, 8}, 0}};
  for (const Case& c : cases) {
    ColorByCodeLogic dlg;
    dlg.table = polygons.get();
    dlg.transparencyIndex = c.tp;
    ASSERT_EQ(dlg.CollectClasses(nullptr), 2);
    dlg.classHidden = c.hidden;
    ASSERT_EQ(dlg.ApplyToLayer(project.get(), layer, nullptr), 1);
    ASSERT_NE(layer->GetRenderName(3), nullptr);
    EXPECT_EQ(*layer->GetRenderName(3), u"@道路@Render@3");
    RenderParams* rules = project->FindRenderParams(layer->GetRenderName(3)->c_str());
    ASSERT_NE(rules, nullptr);
    for (int32_t k = 1; k <= 2; ++k) {
      const PolBrush* brush = rules->GetPolBrush(k, 1, nullptr);
      ASSERT_NE(brush, nullptr);
      EXPECT_EQ(brush->Pattern, c.patterns[size_t(k - 1)]) << c.tp << " " << k;
      EXPECT_EQ(brush->Alpha, c.alpha);
    }
  }
}

TEST_F(ColorByCodeTest, ApplyingAgainReplacesTheSetInTheFolderOfTheCurrentOne) {
  Build({{u"a", 1}, {u"b", 2}});
  auto* folder = new VltFolder<RenderParams>();
  folder->SetTitle(u"色分け");
  project->GetRenderParamsFolder()->AddFolder(folder);
  auto* old = new RenderParams();
  old->SetName(u"@道路@Render");
  folder->AddItem(old);
  layer->SetRenderName(1, u"\\色分け\\@道路@Render");
  ASSERT_EQ(project->FindRenderParams(layer->GetRenderName(1)->c_str()), old);
  ColorByCodeLogic dlg;
  dlg.table = table;
  dlg.CollectClasses(nullptr);
  ASSERT_EQ(dlg.ApplyToLayer(project.get(), layer, nullptr), 1);
  EXPECT_EQ(*layer->GetRenderName(1), u"\\色分け\\@道路@Render");
  EXPECT_EQ(folder->GetItemCount(0), 1);
  EXPECT_NE(Pen(1), nullptr);
  layer->SetRenderName(3, u"keep");
  dlg.ApplyToLayer(project.get(), layer, nullptr);
  EXPECT_EQ(*layer->GetRenderName(3), u"keep");
  // Polygons: "@%d" of the kind after the name.
  Build({{u"a", 1}}, kVltKindPnt);
  dlg.table = table;
  EXPECT_EQ(dlg.ApplyToLayer(project.get(), layer, nullptr), 0);  // points are not coloured here
}

// The command's steps: applied rules mark the display mode; the next run starts from the
// render field (RenderMainKey) and reads the colours, width and transparency back.
TEST_F(ColorByCodeTest, TheCommandAppliesAndTheNextRunReadsTheRulesBack) {
  Build({{u"a", 1}, {u"b", 2}});
  layer->SetOwner(project.get());
  ColorByCodeLogic dlg;
  ASSERT_TRUE(PrepareColorByCode(dlg, *layer, 1));
  EXPECT_TRUE(dlg.storedColors.empty());  // no rules yet
  dlg.lineWidthIndex = 4;
  dlg.transparencyIndex = 3;
  dlg.CollectClasses(nullptr);
  dlg.classColors = {int32_t(RGB(10, 20, 30)), int32_t(RGB(40, 50, 60))};
  ASSERT_EQ(FinishColorByCode(dlg, *layer), 1);
  EXPECT_EQ(project->GetDispMode()->GetRenderChanged(), 1);
  ColorByCodeLogic again;
  again.lineWidthIndex = 0;
  again.transparencyIndex = 0;
  ASSERT_TRUE(PrepareColorByCode(again, *layer, 1));
  EXPECT_EQ(again.keyField, table->FindField(kRenderFieldName));
  EXPECT_EQ(again.storedColors, (std::vector<int32_t>{int32_t(RGB(10, 20, 30)), int32_t(RGB(40, 50, 60))}));
  EXPECT_EQ(again.lineWidthIndex, 4);
  EXPECT_EQ(again.transparencyIndex, 3);
}

TEST_F(ColorByCodeTest, ColourSetFilesAndTheBlob) {
  Build({{u"a", 1}, {u"b", 2}, {u"c", 3}});
  ColorByCodeLogic dlg;
  dlg.table = table;
  dlg.CollectClasses(nullptr);
  dlg.storedColors = {1, 2, 3, int32_t(RGB(4, 4, 4)), int32_t(RGB(5, 5, 5) | kHiddenColorBit)};
  dlg.classColors = {int32_t(RGB(9, 9, 9)), 8, 7};
  dlg.classHidden = {0, 1, 0};
  const KwString file = KwUtf8ToUtf16(File("colours.ini").string());
  dlg.SaveSettings(file);
  std::vector<COLORREF> keys;
  for (int i = 1; i <= 6; ++i)
    keys.push_back(KwGetProfileColor(kColorByCodeSection, (u"COLLIST" + KwUtf8ToUtf16(std::to_string(i))).c_str(),
                                     0xFFFFFFFF, file.c_str()));
  EXPECT_EQ(keys, (std::vector<COLORREF>{RGB(9, 9, 9), 8, 7, RGB(4, 4, 4), RGB(5, 5, 5), 0xFFFFFFFF}));
  ColorByCodeLogic loaded;
  loaded.LoadSettings(file);
  EXPECT_EQ(loaded.storedColors.size(), 5u);
  EXPECT_EQ(loaded.storedColors[4], int32_t(RGB(5, 5, 5)));  // hidden flags are not kept in a set

  // The blob: 128-byte header, class words (bit 31 hidden), then stored entries from n on.
  dlg.keyField = 1;
  dlg.transparencyIndex = 2;
  dlg.lineWidthIndex = 7;
  dlg.WriteColorBlob();
  const KwMemFile* blob = table->GetNamedBlob(kColorCodeBlobName);
  ASSERT_NE(blob, nullptr);
  const std::vector<uint8_t> bytes(blob->GetBuffer(), blob->GetBuffer() + blob->GetLength());
  ASSERT_EQ(bytes.size(), 128u + 5 * 4);
  auto word = [&](size_t at) { return uint32_t(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
  EXPECT_EQ(word(0), 128u);
  EXPECT_EQ(word(16), 1u);
  EXPECT_EQ(word(32), 2u);
  EXPECT_EQ(word(36), 7u);
  EXPECT_EQ(word(48), 5u);
  EXPECT_EQ(word(132), 0x80000008u);
  EXPECT_EQ(word(144), RGB(5, 5, 5) | 0x80000000u);
  ColorByCodeLogic reopened;
  reopened.table = table;
  reopened.ReadColorBlob();
  EXPECT_EQ(reopened.keyField, 1);
  EXPECT_EQ(reopened.lineWidthIndex, 7);
  EXPECT_EQ(reopened.storedColors.size(), 5u);
}

TEST(SymbologyBlobs, InconsistentBlobsAreIgnored) {
  ColorCodeBlob good;
  good.keyField = 1;
  good.colors = {1, 2};
  const std::vector<uint8_t> bytes = good.Write();
  ASSERT_TRUE(ColorCodeBlob::Read(bytes, 2));
  EXPECT_FALSE(ColorCodeBlob::Read(bytes, 1));  // key field not below the field count
  EXPECT_FALSE(ColorCodeBlob::Read(std::span(bytes).first(bytes.size() - 1), 2));  // count beyond the bytes
  std::vector<uint8_t> huge = bytes;
  huge[48] = 0x01, huge[49] = 0x10;  // 4097 colours
  huge.resize(128 + 4 * 4097);
  EXPECT_FALSE(ColorCodeBlob::Read(huge, 2));
  std::vector<uint8_t> wrong = bytes;
  wrong[0] = 127;
  EXPECT_FALSE(ColorCodeBlob::Read(wrong, 2));
  EXPECT_FALSE(ColorCodeBlob::Read({}, 2));
  SymbolCodeBlob icons;
  icons.keyField = 0;
  icons.sizeCheck = 1;
  icons.iconSize = 4.5;
  icons.ids = {10001, -1, 3};
  const auto back = SymbolCodeBlob::Read(icons.Write(), 1);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ids, icons.ids);
  EXPECT_EQ(back->iconSize, 4.5);
  EXPECT_EQ(icons.Write().size(), 136u + 12);
}

}  // namespace
