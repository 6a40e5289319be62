// The label font dialog's data (sections, field lists, labels, what OK stores) and the
// displacement display over fixture layers.
#include "app/layers/DisplacementDisplay.h"
#include "app/layers/LayerFontDialog.h"
#include "app/layers/LayerTreeTestUtil.h"
#include "model/db/VltDbField.h"

namespace {

using namespace layer_tree_test;

class LayerDialogsTest : public LayerTreeTest {
 protected:
  // A table of the item kind with the named fields and `rows` records.
  VltDb* Table(VltLayer* layer, int32_t kind, std::initializer_list<const char16_t*> names, int32_t rows) {
    auto* db = new VltDb();
    layer->SetDb(kind, db, 1);
    for (const char16_t* name : names) db->AddFieldNamed(kVltTypeInteger, name, 0, 0);
    db->SetRecordCount(rows);
    return db;
  }
};

TEST_F(LayerDialogsTest, APointsOnlyLayerOffersItsPointFieldsAndOkStoresOnlyThePointBlock) {
  VltLayer* layer = Layer(Group(u"G"), u"P", 2);
  VltDb* points = Table(layer, 4, {u"name", u"@Circle", u"hidden", u"_memo"}, 2);
  points->GetField(2)->Hide[0] = 1;
  points->GetField(3)->DispKeyB = 1;
  Table(layer, 1, {u"road"}, 0);
  const LayerDisp linesBefore = *layer->GetLayerDisp(1, 1);

  int32_t shown = 0;
  const int32_t result = RunLayerFontDialog(layer, [&](LayerFontData& data) {
    ++shown;
    EXPECT_NE(data.sections[0].table, nullptr);
    EXPECT_EQ(data.sections[1].table, nullptr);
    EXPECT_EQ(data.sections[2].table, nullptr);
    EXPECT_TRUE(LayerFontSectionUsable(data.sections[0]));
    EXPECT_FALSE(LayerFontSectionUsable(data.sections[1]));
    std::vector<LayerFontListEntry> list = LayerFontList(data.sections[0]);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, u"name");
    EXPECT_EQ(list[1].name, u"_memo");
    EXPECT_FALSE(list[0].ticked);
    EXPECT_TRUE(list[1].ticked);
    list[0].ticked = true, list[1].ticked = false;
    LayerFontStoreTicks(data.sections[0], list);
    data.sections[0].font.lfHeight = -21;
    data.sections[0].color = RGB(200, 0, 0);
    data.sections[0].dynamicSize = 1;
    return true;
  });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(points->GetField(0)->DispKeyB, 1);
  EXPECT_EQ(points->GetField(3)->DispKeyB, 0);
  const LayerDisp* block = layer->GetLayerDisp(4, 1);
  EXPECT_EQ(block->Font.lfHeight, -21);
  EXPECT_EQ(block->FontColor, RGB(200, 0, 0));
  EXPECT_EQ(block->SizeFix, 0);
  EXPECT_EQ(block->LDShape[3], 1);
  EXPECT_EQ(std::memcmp(&layer->GetLayerDisp(1, 1)->Font, &linesBefore.Font, sizeof(LOGFONTW)), 0);
}

TEST_F(LayerDialogsTest, LinesAreOfferedOnlyForArcsThatBoundNoPolygon) {
  for (const bool freeArc : {false, true}) {
    VltLayer* layer = Layer(Group(u"G"), u"Pol");
    layer_test::AddPol(*layer, {layer_test::AddSquareArc(*layer, 140, 35, 1)});
    if (freeArc) layer_test::AddArc(*layer, {{141, 35, 0}, {142, 36, 0}});
    Table(layer, 1, {u"edge"}, freeArc ? 2 : 1);
    Table(layer, 3, {u"area"}, 1);
    LayerFontData seen;
    RunLayerFontDialog(layer, [&](LayerFontData& data) {
      seen = data;
      return false;
    });
    EXPECT_EQ(seen.sections[1].table != nullptr, freeArc) << freeArc;
    EXPECT_NE(seen.sections[2].table, nullptr);
  }
}

TEST_F(LayerDialogsTest, OkWithoutChangesCancelAndNothingToOfferAnswerZero) {
  VltLayer* layer = Layer(Group(u"G"), u"P", 1);
  VltDb* points = Table(layer, 4, {u"name"}, 1);
  points->GetField(0)->DispKeyB = 1;
  auto sameTicks = [](LayerFontData& data) {
    LayerFontStoreTicks(data.sections[0], LayerFontList(data.sections[0]));
    return true;
  };
  EXPECT_EQ(RunLayerFontDialog(layer, sameTicks), 0);
  EXPECT_EQ(points->GetField(0)->DispKeyB, 1);
  EXPECT_EQ(RunLayerFontDialog(layer, [](LayerFontData& data) {
              data.sections[0].dynamicSize ^= 1;
              return false;
            }),
            0);
  int32_t shown = 0;
  VltLayer* hiddenOnly = Layer(Group(u"H"), u"H", 1);
  Table(hiddenOnly, 4, {u"@only"}, 1);
  EXPECT_EQ(RunLayerFontDialog(hiddenOnly, [&](LayerFontData&) { return ++shown > 0; }), 0);
  EXPECT_EQ(shown, 0);
}

TEST_F(LayerDialogsTest, FontLabelsGiveFaceAndPointSize) {
  VltLayer* layer = Layer(Group(u"G"), u"P", 1);
  LayerFontSection section;
  section.table = Table(layer, 4, {u"name"}, 1);
  section.font.lfHeight = -16;
  section.font.SetFaceName(u"MS UI Gothic");
  EXPECT_EQ(LayerFontLabel(section, 96), u" MS UI Gothic 12 Point");
  section.font.lfHeight = 13;  // 9.75 points rounds up
  EXPECT_EQ(LayerFontLabel(section, 96), u" MS UI Gothic 10 Point");
  section.table = nullptr;
  EXPECT_EQ(LayerFontLabel(section, 96), u"");
}

// ---- displacement display ----------------------------------------------------------------------

TEST_F(LayerDialogsTest, DisplacementDisplayHidesTheUntickedClassInEveryLayer) {
  EXPECT_EQ(LoadDisplacementChoice(*project).shown, (std::array<int32_t, 3>{1, 1, 1}));
  auto flagged = [&](const char16_t* name, std::initializer_list<int32_t> flags) {
    VltLayer* layer = Layer(Group(name), name, 0, int(flags.size()));
    VltDb* db = Table(layer, 1, {u"転位フラグ"}, int32_t(flags.size()));
    int32_t row = 1;
    for (int32_t v : flags) db->SetInt(0, row++, v);
    return layer;
  };
  VltLayer* a = flagged(u"A", {0, 1, 2, 3});
  VltLayer* b = flagged(u"B", {1});
  VltLayer* plain = Layer(Group(u"C"), u"C", 0, 1);
  Table(plain, 1, {u"other"}, 1);
  a->GetArc(4)->Flags |= 2;  // flag 3 keeps whatever it had
  int redraws = 0;

  EXPECT_EQ(RunDisplacementDisplay(project.get(), [](DisplacementChoice&) { return false; }, [&] { ++redraws; }), 9);
  const int32_t result = RunDisplacementDisplay(
      project.get(),
      [](DisplacementChoice& choice) {
        choice.shown[1] = 0;
        return true;
      },
      [&] { ++redraws; });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(project->GetKeyInt(u"@転位元", 1), 0);
  const auto hidden = [](VltLayer* layer, int32_t id) { return (layer->GetArc(id)->Flags & 2) != 0; };
  EXPECT_FALSE(hidden(a, 1));
  EXPECT_TRUE(hidden(a, 2));
  EXPECT_FALSE(hidden(a, 3));
  EXPECT_TRUE(hidden(a, 4));
  EXPECT_TRUE(hidden(b, 1));
  EXPECT_FALSE(hidden(plain, 1));

  std::unique_ptr<VltMgr> empty(VltMgr::NewPlain());
  EXPECT_EQ(RunDisplacementDisplay(empty.get(), [](DisplacementChoice&) { return true; }, [&] { ++redraws; }), -4);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(RunDisplacementDisplay(nullptr, nullptr, nullptr), -2);
}

}  // namespace
