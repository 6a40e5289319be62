#include <gtest/gtest.h>

#include "foundation/KwProgress.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbReference.h"
#include "tests/model/VltDbTestUtil.h"

using db_test::DbTest;
using db_test::FakeLayer;
using db_test::FakeProjects;
using db_test::MakeDb;

namespace {

KwString Names(const VltDb& db) {
  KwString names;
  for (int32_t i = 0; i < db.GetFieldCount(); ++i) names += db.GetField(i)->Name;
  return names;
}

// Cancels at the first report.
class CancelAtOnce : public KwProgress {
 public:
  int32_t SetPos(int64_t, int64_t) override { return 1; }
  uint32_t GetStepMask(uint64_t, uint32_t) override { return 0xFFFFFFFF; }
};

}  // namespace

TEST_F(DbTest, MoveFieldReordersAndRemapsNoteReferences) {
  struct Case {
    int32_t destination, source;
    int result;
    const char16_t* order;
  } cases[] = {{3, 1, 1, u"ACBD"}, {2, 1, 0, u"ABCD"}, {4, 0, 1, u"BCDA"}, {0, 3, 1, u"DABC"}, {5, 0, 0, u"ABCD"}};
  for (const Case& c : cases) {
    auto db = MakeDb({{u"A", 0}, {u"B", 0}, {u"C", 0}, {u"D", 0}});
    EXPECT_EQ(db->MoveField(c.destination, c.source, 0), c.result);
    EXPECT_EQ(Names(*db), c.order) << c.destination << "," << c.source;
  }

  // A note-attribute cell that names field C follows it.
  auto db = MakeDb({{u"A", 0}, {u"B", 0}, {u"C", 0}, {u"N", kVltTypeTextAttrib}});
  db->AddRecords(2, -1);
  VltPutI32(db->GetField(3)->GetCellSlot(2), 8, 2);
  VltPutI32(db->GetField(3)->GetCellSlot(-16), 8, 2);
  db->MoveField(0, 2, 0);  // C A B N
  EXPECT_EQ(VltCellI32(db->GetField(3)->GetCellSlot(2), 8), 0);
  EXPECT_EQ(VltCellI32(db->GetField(3)->GetCellSlot(-16), 8), 0);
}

TEST_F(DbTest, DeleteFieldShiftsNoteReferencesDown) {
  auto db = MakeDb({{u"N", kVltTypeTextAttrib}, {u"A", 0}, {u"B", 0}, {u"C", 0}});
  db->AddRecords(1, -1);
  VltPutI32(db->GetField(0)->GetCellSlot(1), 8, 3);
  EXPECT_EQ(db->DeleteField(1, 0), 1);
  EXPECT_EQ(Names(*db), u"NBC");
  EXPECT_EQ(VltCellI32(db->GetField(0)->GetCellSlot(1), 8), 2);
  EXPECT_EQ(db->DeleteField(3, 0), 0);
  EXPECT_EQ(db->DeleteAllFields(), 1);
  EXPECT_EQ(db->GetFieldCount(), 0);
}

TEST_F(DbTest, ReplaceFieldConvertsValuesThroughTextAlsoInScratchRows) {
  auto db = MakeDb({{u"V", 1}, {u"W", 1}});
  db->AddRecords(3, -1);
  for (int32_t r = 1; r <= 3; ++r) db->SetInt(0, r, r * 11);
  db->SetInt(0, -3, -7);
  VltDbField text(kVltTypeString);
  text.Name = u"V";
  ASSERT_EQ(db->ReplaceField(0, text, nullptr), 1);
  ASSERT_EQ(db->GetFieldCount(), 2);
  EXPECT_EQ(db->GetField(0)->Type, kVltTypeString);
  KwString value;
  db->GetValueText(0, 2, value, 100, false);
  EXPECT_EQ(value, u"22");
  db->GetValueText(0, -3, value, 100, false);
  EXPECT_EQ(value, u"-7");

  // Without conversion the cells move over to the new definition unchanged.
  VltDbField renamed(kVltTypeInteger);
  renamed.Name = u"Renamed";
  ASSERT_EQ(db->ReplaceField(1, renamed, nullptr), 1);
  db->SetInt(1, 1, 5);
  ASSERT_EQ(db->ReplaceField(1, renamed, nullptr), 1);
  EXPECT_EQ(db->GetInt(1, 1), 5);
  EXPECT_EQ(db->ReplaceField(2, renamed, nullptr), 0);
}

TEST_F(DbTest, CancelledConversionLeavesTheFieldAsItWas) {
  auto db = MakeDb({{u"V", 1}});
  db->AddRecords(3, -1);
  for (int32_t r = 1; r <= 3; ++r) db->SetInt(0, r, r);
  VltDbField text(kVltTypeString);
  CancelAtOnce cancel;
  EXPECT_EQ(db->ReplaceField(0, text, &cancel), 0);
  ASSERT_EQ(db->GetFieldCount(), 1);
  EXPECT_EQ(db->GetField(0)->Type, kVltTypeInteger);
  EXPECT_EQ(db->GetInt(0, 3), 3);
}

TEST_F(DbTest, AddFieldNumbersAutoFieldsAndEnsureFieldFindsOrAdds) {
  auto db = MakeDb({{u"Name", 0}});
  db->AddRecords(3, -1);
  auto field = std::make_unique<VltDbField>(kVltTypeInteger);
  field->AutoNumber = 1;
  db->AddField(std::move(field));
  for (int32_t r = 0; r <= 3; ++r) EXPECT_EQ(db->GetInt(1, r), r);

  EXPECT_EQ(db->EnsureField(u"NAME", -1, 0, 16), 0);
  EXPECT_EQ(db->GetField(0)->Type, kVltTypeString);
  EXPECT_EQ(db->EnsureField(u"New", 4, 0, 16), 2);
  EXPECT_EQ(db->GetField(2)->Type, kVltTypeReal);
  db->GetField(2)->Type = -1;
  EXPECT_EQ(db->EnsureField(u"new", -1, 0, 16), 2);
  EXPECT_EQ(db->GetField(2)->Type, kVltTypeString);
  EXPECT_EQ(db->FindField(static_cast<const char16_t*>(nullptr)), -1);
}

TEST_F(DbTest, DuplicateFieldCopiesValuesAndMovesTheCopy) {
  auto db = MakeDb({{u"A", 0}, {u"B", 1}, {u"C", 0}});
  db->AddRecords(2, -1);
  db->SetValueText(2, 1, u"one", 0);
  db->SetValueText(2, 2, u"two", 0);
  ASSERT_EQ(db->DuplicateField(0, 2, 0), 1);
  EXPECT_EQ(Names(*db), u"CABC");
  KwString value;
  db->GetValueText(0, 2, value, 100, false);
  EXPECT_EQ(value, u"two");
  EXPECT_EQ(db->DuplicateField(0, 9, 0), 0);
}

TEST_F(DbTest, FixupKeepsOneIntegerRenderKeyAndChecksSubKeysByItemKind) {
  auto db = MakeDb({{u"I1", 1}, {u"I2", 1}, {u"R", 4}});
  for (int32_t i = 0; i < 3; ++i) db->GetField(i)->RenderKey = 1;
  db->FixupFields(0xFFFF);
  EXPECT_EQ(db->GetField(0)->RenderKey, 0);
  EXPECT_EQ(db->GetField(1)->RenderKey, 1);
  EXPECT_EQ(db->GetField(2)->RenderKey, 0);
  EXPECT_EQ(db->GetField(2)->RenderSubKey, 1);

  for (int32_t kind : {3, 4}) {
    FakeLayer layer;
    VltDb table;
    table.AddFieldNamed(4, u"R", 0, 16);
    table.SetLayerLink(&layer, kind);
    table.GetField(0)->RenderSubKey = 1;
    table.FixupFields(0xFFFF);
    EXPECT_EQ(table.GetField(0)->RenderSubKey, kind == 4 ? 1 : 0) << kind;
  }
}

TEST_F(DbTest, BindLinkNeedsTheKeyFieldAndAnotherRefField) {
  auto linked = MakeDb({{u"Code", 1}, {u"Label", 0}});
  auto db = MakeDb({{u"Code", 1}});
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->DbLink.Status = 1;
  field->DbLink.Mode = 1;
  field->DbLink.RefField = u"Code";
  field->DbLink.KeyField = u"Missing";
  field->DbLink.MapField = u"Label";
  db->AddField(std::move(field));
  db->GetField(1)->DbLink.RefIndex = 0;
  EXPECT_EQ(db->BindLink(linked.get(), 1), 0);
  EXPECT_EQ(db->GetField(1)->DbLink.Status, 1);
  db->GetField(1)->DbLink.KeyField = u"code";
  EXPECT_EQ(db->BindLink(linked.get(), 1), 2);
  db->GetField(1)->DbLink.RefIndex = 1;  // the field itself holds the key
  EXPECT_EQ(db->BindLink(linked.get(), 1), 1);
  EXPECT_EQ(db->BindLink(nullptr, 1), 0);
  EXPECT_EQ(db->GetField(1)->DbLink.Status, 1);
}

TEST_F(DbTest, RefreshBindsALinkByItsReferenceText) {
  auto linked = MakeDb({{u"Code", 1}, {u"Label", 0}});
  linked->SetName(u"Codes");
  auto db = MakeDb({{u"Code", 1}});
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->DbLink.Status = 1;
  field->DbLink.Mode = 1;
  field->DbLink.RefField = u"Code";
  field->DbLink.DbName = u"codes";
  field->DbLink.KeyField = u"Code";
  field->DbLink.MapField = u"Label";
  db->AddField(std::move(field));
  EXPECT_EQ(db->GetField(1)->DbLink.Status, 2);
  EXPECT_EQ(db->GetField(1)->DbLink.LinkedDbId, int32_t(linked->GetId()));
}

class ReferenceTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    Services().projects = &projects;
    project.SetName(u"Project");
    projects.projects[7] = &project;
    layer.base.SetName(u"Map");
    layer.base.SetOwnerId(7);
    // Made after the Runtime's registries, which give them their ids.
    layerDb = std::make_unique<VltDb>();
    freeDb = std::make_unique<VltDb>();
    layerDb->SetName(u"Roads");
    layerDb->SetLayerLink(&layer, 1);
    projects.layerPaths[&layer] = u"\\Base\\Map";
    freeDb->SetName(u"Roads");
    freeDb->SetOwnerId(7);
    projects.dbPaths[freeDb.get()] = u"\\Data\\Roads";
  }
  void TearDown() override { Services().projects = nullptr; }

  FakeProjects projects;
  VltBase project;
  FakeLayer layer;
  std::unique_ptr<VltDb> layerDb, freeDb;
};

TEST_F(ReferenceTest, KindsFindFreeTablesBeforeLayerTables) {
  struct Case {
    const char16_t* reference;
    bool layerTable;
  } cases[] = {{u"\\Data\\Roads", false}, {u"\\Base\\Map\\Roads", true}, {u"\\Map\\Roads", true},
               {u"Roads", false},         {u"\\Roads", false},          {u"\\data\\ROADS", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(FindDbByReference(c.reference, 0), c.layerTable ? layerDb.get() : freeDb.get()) << KwUtf16ToUtf8(c.reference);
  }
  EXPECT_EQ(FindDbByReferenceKind(4, u"Roads", 0), layerDb.get());
  EXPECT_EQ(FindDbByReferenceKind(1, u"Roads", 0), nullptr);
  EXPECT_EQ(FindDbByReferenceKind(2, u"Roads", 0), nullptr);
  EXPECT_EQ(FindDbByReference(u"\\Data\\Roads", freeDb->GetId()), nullptr);
  EXPECT_EQ(FindDbByReference(u"Roads", freeDb->GetId()), layerDb.get());
  EXPECT_EQ(FindDbByReference(u"Streets", 0), nullptr);
}

TEST_F(DbTest, ExactCaseSettingComparesCodeUnits) {
  Setting(u"DbLinkSearchEx", 3);
  FakeProjects projects;
  Services().projects = &projects;
  VltDb db;
  db.SetName(u"Roads");
  db.SetOwnerId(1);
  projects.dbPaths[&db] = u"\\Data\\Roads";
  EXPECT_EQ(FindDbByReference(u"\\data\\ROADS", 0), nullptr);
  EXPECT_EQ(FindDbByReference(u"\\Data\\Roads", 0), &db);
  Services().projects = nullptr;
}

TEST_F(DbTest, LinkingFieldsAreFoundInLayerTables) {
  FakeProjects projects;
  Services().projects = &projects;
  FakeLayer layer;
  auto target = MakeDb({{u"Code", 1}, {u"Label", 0}});
  auto points = MakeDb({{u"Code", 1}});
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->DbLink.Status = 1;
  field->DbLink.Mode = 1;
  field->DbLink.RefField = u"Code";
  field->DbLink.KeyField = u"Code";
  field->DbLink.MapField = u"Label";
  points->AddField(std::move(field));
  points->GetField(1)->DbLink.RefIndex = 0;
  points->BindLink(target.get(), 1);
  points->SetLayerLink(&layer, 4);
  layer.dbs[4] = points.get();
  projects.layers.push_back(&layer);
  std::vector<DbLinkRef> refs;
  EXPECT_EQ(target->FindLinkingFields(refs, false, nullptr), 1);
  ASSERT_EQ(refs.size(), 1u);
  EXPECT_EQ(refs[0].ItemKind, 4);
  EXPECT_EQ(refs[0].FieldIndex, 1);
  Services().projects = nullptr;
}

// The fields that colour polygons: main keys (mark 1) of integer kinds win, the last one
// marked; a real main key stands only alone; colour and opacity sub keys (mark 2) first,
// then any marked field of those types.
TEST_F(DbTest, PolygonPaintFieldsFromTheRenderKeyMarks) {
  struct Case {
    std::vector<std::pair<const char16_t*, int32_t>> fields;  // name, type
    std::vector<uint8_t> marks;
    int32_t code, colour, alpha;
  } cases[] = {
      {{{u"A", 1}, {u"B", 2}}, {1, 1}, 1, -1, -1},
      {{{u"R", 4}}, {1}, 0, -1, -1},
      {{{u"R", 4}, {u"I", 32}}, {1, 1}, 1, -1, -1},
      {{{u"I", 1}, {u"C", 12}, {u"T", 10}}, {1, 2, 2}, 0, 1, 2},
      {{{u"C1", 12}, {u"C2", 12}, {u"T", 10}}, {1, 2, 1}, 2, 1, -1},
      {{{u"S", 0}, {u"N", 9}}, {1, 1}, 1, -1, -1},
      {{{u"I", 1}}, {}, -1, -1, -1},
  };
  for (const Case& c : cases) {
    auto db = std::make_unique<VltDb>();
    for (const auto& [name, type] : c.fields) db->AddFieldNamed(type, name, 0, 16);
    int32_t code = 7, colour = 7, alpha = 7;
    db->FindPolygonPaintFields(c.marks, code, colour, alpha);
    EXPECT_EQ(code, c.code) << db->GetFieldCount();
    EXPECT_EQ(colour, c.colour) << db->GetFieldCount();
    EXPECT_EQ(alpha, c.alpha) << db->GetFieldCount();
  }
}
