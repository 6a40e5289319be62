// The rendering-parameter set: lookups by code, collectors, sorting with the palette
// list, the model events and the palette-window layout.
#include "foundation/KwSystemInfo.h"
#include "model/render/RenderParams.h"
#include "platform/KwFormat.h"
#include "tests/model/RenderParamsTestUtil.h"

using namespace render_test;

namespace {

struct Event {
  int32_t code, id, detail, level;
};
std::vector<Event> g_events;
int64_t Record(int32_t code, int32_t id, int32_t detail, int32_t level, int64_t, int64_t) {
  g_events.push_back({code, id, detail, level});
  return 0;
}

class SystemProjectHook : public RenderParamsProjectHook {
 public:
  bool IsSystemProject(uint32_t id) override { return id == 5; }
  RenderParams* GetSystemDefaultRenderParams() override { return nullptr; }
};

int IndexOf(RenderParams& set, const ArcPen* pen) {
  for (int i = 0; i < set.GetArcPenCount(); ++i)
    if (set.GetArcPen(i, 0, nullptr) == pen) return i;
  return -1;
}

}  // namespace

TEST_F(RenderParamsTest, EmptyTablesGiveNothing) {
  RenderParams set;
  ArcPen* pens[4];
  EXPECT_EQ(set.GetArcPen(0, 0, nullptr), nullptr);
  EXPECT_EQ(set.GetArcPen(5, 1, nullptr), nullptr);
  EXPECT_EQ(set.GetPolBrush(5, 1, nullptr), nullptr);
  EXPECT_EQ(set.FindArcPens(5, pens, 4, nullptr), 0);
  EXPECT_EQ(set.GetPntPatIndex(5), -1);
  SetFastPenLookup(1);
  EXPECT_EQ(set.GetArcPen(5, 1, nullptr), nullptr);
  EXPECT_EQ(set.FindArcPens(5, pens, 4, nullptr), 0);
}

TEST_F(RenderParamsTest, CodeLookupReturnsLastMatchAndHonoursScale) {
  RenderParams set;
  const PolBrush brushes[] = {Brush(1, 100), Brush(50, 60)};
  set.AddPolBrushes(brushes, 2, 0);
  EXPECT_EQ(set.GetPolBrush(55, 1, nullptr), set.GetPolBrush(1, 0, nullptr));
  EXPECT_EQ(set.GetPolBrush(10, 1, nullptr), set.GetPolBrush(0, 0, nullptr));

  // The second brush is shown only between 1:1000 and 1:5000.
  set.GetPolBrush(1, 0, nullptr)->Scale = {1, 5000, 1000};
  const double large = 20000, inside = 2500;
  EXPECT_EQ(set.GetPolBrush(55, 1, &large), set.GetPolBrush(0, 0, nullptr));
  EXPECT_EQ(set.GetPolBrush(55, 1, &inside), set.GetPolBrush(1, 0, nullptr));
}

TEST_F(RenderParamsTest, FastPenLookupBySearchAndTwoEndedScan) {
  SetFastPenLookup(1);
  for (int n : {11, 10}) {
    RenderParams set;
    for (int i = 0; i < n; ++i) {
      const ArcPen p = Pen(10 * i, 10 * i + 9);
      set.AddArcPens(&p, 1, 1);
    }
    EXPECT_EQ(IndexOf(set, set.GetArcPen(57, 1, nullptr)), 5) << n << " pens";
    EXPECT_EQ(IndexOf(set, set.GetArcPen(0, 1, nullptr)), 0);
    EXPECT_EQ(IndexOf(set, set.GetArcPen(10 * n - 1, 1, nullptr)), n - 1);
    EXPECT_EQ(set.GetArcPen(10 * n + 5, 1, nullptr), nullptr);
  }
}

TEST_F(RenderParamsTest, FastAndSlowFormsDifferOnOverlaps) {
  RenderParams set;
  std::vector<ArcPen> pens = {Pen(0, 100), Pen(10, 20)};
  for (int r = 30; r <= 110; r += 10) pens.push_back(Pen(r, r + 9));
  ASSERT_EQ(pens.size(), 11u);
  set.AddArcPens(pens.data(), 11, 0);
  EXPECT_EQ(RenderParams::SearchPenCode(set.ArcPens, 11, 15), 0);
  SetFastPenLookup(1);
  EXPECT_EQ(IndexOf(set, set.GetArcPen(15, 1, nullptr)), 0);
  SetFastPenLookup(0);
  EXPECT_EQ(IndexOf(set, set.GetArcPen(15, 1, nullptr)), 1);
}

TEST_F(RenderParamsTest, CollectorsStopAtMax) {
  RenderParams set;
  std::vector<ArcPen> pens;
  for (int i = 0; i < 5; ++i) pens.push_back(Pen(0, 100));
  for (int i = 0; i < 8; ++i) pens.push_back(Pen(200 + 10 * i, 205 + 10 * i));
  set.AddArcPens(pens.data(), static_cast<int>(pens.size()), 1);
  ArcPen* out[8] = {};
  for (int fast : {0, 1}) {
    SetFastPenLookup(fast);
    EXPECT_EQ(set.FindArcPens(50, out, 2, nullptr), 2) << fast;
    EXPECT_EQ(set.FindArcPens(50, out, 8, nullptr), 5) << fast;
  }
  // The slow form lists matches from the last entry down.
  SetFastPenLookup(0);
  set.FindArcPens(50, out, 8, nullptr);
  EXPECT_EQ(IndexOf(set, out[0]), 4);
}

TEST_F(RenderParamsTest, DescendingSortReversesEqualKeys) {
  RenderParams set;
  ArcPen a = Pen(1, 2), b = Pen(1, 2);
  a.SetCaption(u"a");
  b.SetCaption(u"b");
  const ArcPen pens[] = {a, b};
  set.AddArcPens(pens, 2, 0);
  set.SortArcPens(0);
  EXPECT_EQ(set.GetArcPen(0, 0, nullptr)->CaptionText(), u"b");
  EXPECT_EQ(set.GetArcPen(1, 0, nullptr)->CaptionText(), u"a");
}

TEST_F(RenderParamsTest, SortKeepsPaletteListOnTheSameStyles) {
  RenderParams set;
  const ArcPen pens[] = {Pen(30, 39), Pen(10, 19), Pen(20, 29)};
  set.AddArcPens(pens, 3, 0);
  set.PaletteIds = {PaletteId::MakePen(2), PaletteId::MakePen(0), PaletteId::MakePen(1)};
  set.SortArcPens(1);
  EXPECT_EQ(set.GetArcPen(0, 0, nullptr)->Range0, 10);
  EXPECT_EQ(set.GetArcPen(1, 0, nullptr)->Range0, 20);
  EXPECT_EQ(set.GetArcPen(2, 0, nullptr)->Range0, 30);
  EXPECT_EQ(set.PaletteIds,
            (std::vector<uint32_t>{PaletteId::MakePen(1), PaletteId::MakePen(2), PaletteId::MakePen(0)}));
  EXPECT_EQ(set.GetPaletteStyle(0).Pen()->Range0, 20);  // the list still starts with the old pen 2

  // A list naming only some pens: the pens sort in place, the list stays.
  RenderParams partial;
  partial.AddArcPens(pens, 3, 0);
  partial.PaletteIds = {PaletteId::MakePen(2), PaletteId::MakeBrush(0)};
  partial.SortArcPens(1);
  EXPECT_EQ(partial.GetArcPen(0, 0, nullptr)->Range0, 10);
  EXPECT_EQ(partial.PaletteIds, (std::vector<uint32_t>{PaletteId::MakePen(2), PaletteId::MakeBrush(0)}));
}

TEST_F(RenderParamsTest, ModifiedEventsAndSystemProject) {
  SystemProjectHook hook;
  RenderParamsSetProjectHook(&hook);
  VltSetModelEventHook(&Record);
  VltNotifyLevelScope level(100);
  g_events.clear();
  RenderParams set;
  set.SetModified(1);
  set.SetModified(1);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].code, 10);
  EXPECT_EQ(g_events[0].level, 1);

  g_events.clear();
  RenderParams owned;
  owned.SetOwnerId(5);
  owned.SetModified(1);
  owned.SetModified(1);
  int level41 = 0;
  for (const Event& e : g_events) level41 += e.level == 41 && e.code == 10 && e.detail == 5;
  EXPECT_EQ(level41, 2);

  g_events.clear();
  RenderParams empty;
  empty.SetModified(0);
  empty.RemoveAllPolBrushes();
  EXPECT_TRUE(empty.IsModified());
  VltSetModelEventHook(nullptr);
  RenderParamsSetProjectHook(nullptr);
}

TEST_F(RenderParamsTest, NameCarriesTheRegistryId) {
  std::vector<std::unique_ptr<RenderParams>> earlier;
  for (int i = 0; i < 11; ++i) earlier.push_back(std::make_unique<RenderParams>());
  RenderParams set;
  ASSERT_EQ(set.GetId(), 12u);
  EXPECT_EQ(RenderParams::FromId(12), &set);
  if (!KwIsJapanese()) EXPECT_EQ(set.GetName(), u"RenderParams-12");
  EXPECT_EQ(set.GetName(), KwFormat(u"%s-%u", KwIsJapanese() ? u"描画パラメーター" : u"RenderParams", 12u));
  EXPECT_FALSE(set.IsModified());
}

// ---- palette window ----------------------------------------------------------------------------

namespace {

// A set of `count` pens listed in order, with the given layout settings.
std::unique_ptr<RenderParams> PaletteSet(int count, int caption, int range, int order, int dan, int retsu) {
  auto set = std::make_unique<RenderParams>();
  for (int i = 0; i < count; ++i) {
    const ArcPen p = Pen(i * 10, i * 10 + 9);
    set->AddArcPens(&p, 1, 1);
  }
  set->RebuildPaletteIds(1);
  set->Palette.ModeCaption = caption;
  set->Palette.ModeRange = range;
  set->Palette.Unnamed140 = order;
  set->Palette.ModeDan = dan;
  set->Palette.ModeRetsu = retsu;
  return set;
}

}  // namespace

TEST_F(RenderParamsTest, LayoutGroupsRowsAndCells) {
  struct Case {
    int count, caption, range, order, dan, retsu;
    int subColumns, rows;
  };
  const Case cases[] = {
      {7, 1, 1, 2, 1, 3, 9, 3},   // down, three rows
      {7, 1, 0, 1, 3, 1, 6, 3},   // across, three groups
      {4, 0, 0, 1, 10, 1, 4, 1},  // more groups than entries
      {0, 1, 1, 1, 3, 1, 3, 1},   // nothing listed
  };
  for (const Case& c : cases) {
    auto set = PaletteSet(c.count, c.caption, c.range, c.order, c.dan, c.retsu);
    std::vector<int> entries, heights;
    int subColumns = 0, rows = 0;
    ASSERT_EQ(set->LayoutPaletteWindow(entries, subColumns, rows, heights, 0), 1);
    EXPECT_EQ(subColumns, c.subColumns) << c.count << "/" << c.order;
    EXPECT_EQ(rows, c.rows) << c.count << "/" << c.order;
    if (c.count == 0) EXPECT_EQ(heights, std::vector<int>{0});
  }
  auto down = PaletteSet(7, 1, 1, 2, 1, 3);
  std::vector<int> entries, heights;
  int subColumns = 0, rows = 0, entry = -1, role = -1;
  down->LayoutPaletteWindow(entries, subColumns, rows, heights, 0);
  EXPECT_EQ(down->Palette.ModeDan, 3);
  EXPECT_EQ(down->Palette.ModeRetsu, 3);
  EXPECT_TRUE(down->GetPaletteCell(4, 1, entries, subColumns, rows, entry, role));
  EXPECT_EQ(entry, 4);
  EXPECT_EQ(role, 1);
  EXPECT_FALSE(down->GetPaletteCell(6, 2, entries, subColumns, rows, entry, role));

  auto across = PaletteSet(7, 1, 0, 1, 3, 1);
  across->LayoutPaletteWindow(entries, subColumns, rows, heights, 0);
  EXPECT_TRUE(across->GetPaletteCell(3, 1, entries, subColumns, rows, entry, role));
  EXPECT_EQ(entry, 4);
  EXPECT_EQ(role, 1);
}

TEST_F(RenderParamsTest, LayoutSizesFollowTheFontAndUsage) {
  auto set = PaletteSet(2, 1, 0, 1, 1, 1);
  const PolBrush brush = Brush(0, 5);
  set->AddPolBrushes(&brush, 1, 1);
  set->RebuildPaletteIds(1);
  set->Palette.Font.lfHeight = -12;
  std::vector<int> entries, heights;
  int subColumns = 0, rows = 0;
  set->LayoutPaletteWindow(entries, subColumns, rows, heights, 0);
  EXPECT_EQ(set->ColumnWidths, (std::vector<int32_t>{72, 144}));
  EXPECT_EQ(heights, (std::vector<int>{24, 24, 36}));

  // Only styles in use: pen 1 was drawn, pen 0 and the brush not.
  set->CountPenUse(15, nullptr, 1, 2.5);
  EXPECT_EQ(set->GetArcPenEntry(1)->UsageCount, 1);
  EXPECT_EQ(set->GetArcPenEntry(1)->UsageValue, 2.5);
  set->LayoutPaletteWindow(entries, subColumns, rows, heights, 1);
  EXPECT_EQ(entries, std::vector<int>{1});
  set->LayoutPaletteWindow(entries, subColumns, rows, heights, 3);
  EXPECT_EQ(entries.size(), 3u);
}

TEST_F(RenderParamsTest, RebuildPaletteIdsInReverse) {
  RenderParams set;
  const ArcPen pens[] = {Pen(0, 1), Pen(2, 3)};
  const PolBrush brush = Brush(0, 1);
  set.AddArcPens(pens, 2, 1);
  set.AddPolBrushes(&brush, 1, 1);
  set.RebuildPaletteIds(0x100 | 1);
  EXPECT_EQ(set.PaletteIds, (std::vector<uint32_t>{0x1000001, 0x1000000, 0x2000000}));
  EXPECT_EQ(set.GetPaletteKind(2), 0x2000000u);
  EXPECT_EQ(set.GetPaletteId(3), 0u);
  EXPECT_EQ(PaletteId::FromV4(0x10000003), PaletteId::MakePen(3));
  EXPECT_EQ(PaletteId::FromV4(0x20000001), PaletteId::MakeBrush(1));
}
