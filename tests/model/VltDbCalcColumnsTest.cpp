// Calculated columns compiled through the calculator, ranked columns and sort values.
#include "VltDbTestUtil.h"
#include "model/db/VltFieldType.h"

using namespace db_test;

namespace {

int32_t AddCalcField(VltDb& db, int32_t kind, const char16_t* expr) {
  auto field = std::make_unique<VltDbField>(kVltTypeReal);
  field->CalcKind = kind;
  field->SetCalcExpr(expr);
  db.AddField(std::move(field));
  return db.GetFieldCount() - 1;
}

}  // namespace

TEST_F(DbTest, CalculatedColumnsCompileWithTheirModeAndDropFailedItems) {
  FakeCalculator calc;
  Services().calculator = &calc;
  auto db = MakeDb({{u"n", kVltTypeInteger}});
  const int32_t plain = AddCalcField(*db, 1, u"n+1");
  const int32_t always = AddCalcField(*db, 3, u"n*2");
  ASSERT_EQ(db->RunFieldCalc(plain), 1);
  EXPECT_FALSE(calc.lastMode);
  EXPECT_EQ(db->GetField(plain)->Calc->ItemCount, 3);
  EXPECT_TRUE(db->IsCalcField(plain));
  ASSERT_EQ(db->RunFieldCalc(always), 1);
  EXPECT_TRUE(calc.lastMode);
  Setting(u"DbCalcMode", 1);
  ASSERT_EQ(db->RunFieldCalc(plain), 1);
  EXPECT_TRUE(calc.lastMode);
  // A failed compilation or an empty text leaves no items.
  for (const char16_t* text : {u"bad", u""}) {
    db->GetField(plain)->Calc->Expr = text;
    EXPECT_EQ(db->RunFieldCalc(plain), 0);
    EXPECT_EQ(db->GetField(plain)->Calc->ItemCount, 0);
    EXPECT_TRUE(db->GetField(plain)->Calc->Items.empty());
  }
  EXPECT_EQ(db->RunFieldCalc(0), 0);   // an ordinary column
  EXPECT_EQ(db->RunFieldCalc(99), 0);  // no field
  EXPECT_FALSE(db->IsCalcField(99));
  Services().calculator = nullptr;
}

TEST_F(DbTest, RankedColumnsClassifyTheReferenceValue) {
  auto db = MakeDb({{u"v", kVltTypeReal}, {u"s", kVltTypeString}});
  FieldRank rank;
  rank.Ref = u"v";
  rank.Entries = {{9, 0x3, 0, 0}, {1, 0, 0, 10}, {2, 0, 10, 20}};
  auto field = std::make_unique<VltDbField>(kVltTypeInteger);
  field->CalcKind = 2;
  field->SetRankDef(rank);
  db->AddField(std::move(field));
  const int32_t ranked = 2;
  EXPECT_EQ(db->GetField(ranked)->Rank->RefIndex, 0);  // resolved when added
  db->AddRecords(4, -1);
  const double values[] = {5, 20, 20.5, 10};
  for (int32_t r = 1; r <= 4; ++r) db->SetDouble(0, r, values[r - 1]);
  int32_t empty = 7;
  EXPECT_EQ(db->GetRank(ranked, 1, &empty), 1);
  EXPECT_EQ(empty, 0);
  EXPECT_EQ(db->GetRank(ranked, 2, nullptr), 2);  // the last entry includes its upper bound
  EXPECT_EQ(db->GetRank(ranked, 3, nullptr), 0);
  EXPECT_EQ(db->GetRank(ranked, 4, nullptr), 2);
  EXPECT_EQ(db->GetInt(ranked, 2), 2);  // the column's value is its rank

  // An empty text source matches only the entry for empty values, which marks it empty.
  db->GetField(ranked)->Rank->Ref = u"s";
  ASSERT_TRUE(db->ResolveRankRef(ranked));
  db->SetValueText(1, 2, u"15", 0);
  EXPECT_EQ(db->GetRank(ranked, 1, &empty), 9);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(db->GetRank(ranked, 2, &empty), 2);
  EXPECT_EQ(empty, 0);

  // A reference to itself or to nothing ranks nothing.
  db->GetField(ranked)->Rank->Ref = u"missing";
  EXPECT_FALSE(db->ResolveRankRef(ranked));
  EXPECT_EQ(db->GetField(ranked)->Rank->RefIndex, -1);
  EXPECT_EQ(db->GetRank(ranked, 1, &empty), 0);
  db->GetField(ranked)->Rank->RefIndex = ranked;
  EXPECT_EQ(db->GetRank(ranked, 1, &empty), 0);
}

TEST_F(DbTest, SortValuesAreHeldByTheirResults) {
  FakeCalculator calc;
  calc.eval = [](int32_t row, double& number, KwString&) {
    number = row * 1.5;
    return 1;
  };
  Services().calculator = &calc;
  auto db = MakeDb({{u"n", kVltTypeInteger}, {u"s", kVltTypeString}});
  const int32_t computed = AddCalcField(*db, 1, u"x");
  db->AddRecords(3, -1);
  for (int32_t r = 1; r <= 3; ++r) {
    db->SetInt(0, r, 10 * r);
    db->SetValueText(1, r, r == 1 ? u"one" : u"two", 0);
  }
  std::vector<VltDb::SortValue> held;
  for (int32_t r = 1; r <= 3; ++r) held.push_back(db->GetSortValue(computed, r, false));
  for (int32_t r = 1; r <= 3; ++r) {
    ASSERT_EQ(held[size_t(r - 1)].Kind, 2);
    EXPECT_DOUBLE_EQ(VltCellF64(static_cast<const uint8_t*>(held[size_t(r - 1)].Ref.ValuePtr), 0), r * 1.5);
  }
  const VltDb::SortValue text = db->GetSortValue(1, 1, false);
  ASSERT_EQ(text.Kind, 2);
  EXPECT_EQ(KwStringView(static_cast<const char16_t*>(text.Ref.ValuePtr)), u"one");
  EXPECT_EQ(db->GetSortValue(9, 1, false).Kind, 0);
  Services().calculator = nullptr;
}
