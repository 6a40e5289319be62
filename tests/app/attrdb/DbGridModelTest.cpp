// The attribute grid's decisions and cell painting, without a window.
#include <gtest/gtest.h>

#include <fstream>

#include "app/AppTestFixture.h"
#include "app/attrdb/DbCellPainter.h"
#include "app/attrdb/DbDragBlocks.h"
#include "app/attrdb/DbGridModel.h"
#include "foundation/KwProfile.h"
#include "graphics/style/VltCmyk.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "platform/gfx/DC.h"
#include "support/TestSupport.h"

namespace {

struct Sent {
  uint32_t message;
  intptr_t w, l;
  bool posted;
  bool operator==(const Sent&) const = default;
};

// A free table: "名称" (text), "数" (integer), "色" (colour), "配置" (text alignment), "空欄"
// (text marked when empty), "DB" (table cell), four records.
class DbGridModelTest : public AppRuntimeTest {
 protected:
  void SetUp() override {
    AppRuntimeTest::SetUp();
    KwSetProfilePath(KwUtf8ToUtf16(File("trhound2.ini").string()).c_str());
    db = std::make_unique<VltDb>();
    db->AddFieldNamed(kVltTypeString, u"名称", 0, 16);
    db->AddFieldNamed(kVltTypeInteger, u"数", 2, 1);
    db->AddFieldNamed(kVltTypeColor, u"色", 0, 1);
    db->AddFieldNamed(kVltTypeTextAlign, u"配置", 0, 1);
    db->AddFieldNamed(kVltTypeString, u"空欄", 0, 16);
    db->AddFieldNamed(kVltTypeDbInDb, u"DB", 0, 1);
    db->GetField(4)->MarkWhite = 1;
    db->AddRecords(4, -1);
    for (int32_t r = 1; r <= 4; ++r) {
      db->SetValueText(0, r, (u"名前" + KwString(1, char16_t(u'0' + r))).c_str(), 0);
      db->SetInt(1, r, r * 10);
    }
    model.send = [this](uint32_t m, intptr_t w, intptr_t l) {
      sent.push_back({m, w, l, false});
      auto it = answers.find(m);
      return it == answers.end() ? intptr_t(0) : it->second;
    };
    model.post = [this](uint32_t m, intptr_t w, intptr_t l) { sent.push_back({m, w, l, true}); };
    model.beep = [this] { ++beeps; };
    model.SetDb(db.get());
    model.BuildColumnList();
  }
  std::vector<Sent> Posted(uint32_t m) const {
    std::vector<Sent> out;
    for (const Sent& s : sent)
      if (s.message == m && s.posted) out.push_back(s);
    return out;
  }
  std::unique_ptr<VltDb> db;
  DbGridModel model;
  std::vector<Sent> sent;
  std::map<uint32_t, intptr_t> answers;
  int beeps = 0;
};

TEST_F(DbGridModelTest, HeadingsAndCellTextsFollowTheTable) {
  EXPECT_EQ(model.ColumnCount(), 6);
  EXPECT_EQ(model.RowCount(), 4);
  EXPECT_EQ(model.TopHeadingText(1), u"数");
  db->AddToSelection(2, true);
  EXPECT_EQ(model.SideHeadingText(1), u"2*");
  EXPECT_EQ(model.SideHeadingText(2), u"3 ");
  EXPECT_EQ(model.SideHeadingText(4), u"");  // no record
  EXPECT_EQ(model.CellText(0, 2), u"名前3");
  EXPECT_EQ(model.CellText(1, 3).substr(model.CellText(1, 3).find_first_not_of(u' ')), u"40");
  EXPECT_EQ(model.CellText(1, 9), u"");
  // Column and field mapping, with the list and without.
  EXPECT_EQ(model.ColToField(3), 3);
  EXPECT_EQ(model.ColToField(17), 17);
  EXPECT_EQ(model.FieldToCol(99), 5);
  EXPECT_EQ(model.FieldToCol(-1), -1);
  int width = 0;
  EXPECT_EQ(model.GetPreferredColWidth(3, 20, width), 1);
  EXPECT_EQ(width, 20 * 3 + (20 * 2 / 3) * 5 / 2 - 10);
  EXPECT_EQ(model.GetPreferredColWidth(40, 20, width), 1);
  EXPECT_EQ(width, 64);
  EXPECT_EQ(model.GetPreferredColWidth(0, 20, width), 0);
}

TEST_F(DbGridModelTest, LinkCodeFieldsShowTheRawValueInBrackets) {
  VltDbField& f = *db->GetField(1);
  f.DbLink.Status = 2;  // a link that keeps its values in the column
  f.DbLink.Mode = 0;
  f.ShowLinkKey = 1;
  ASSERT_NE(db->GetLinkWord(1), 0);
  const KwString text = model.CellText(1, 0);
  EXPECT_EQ(text.substr(0, 5), u"[10] ") << KwUtf16ToUtf8(text);
  f.ShowLinkKey = 0;
  EXPECT_EQ(model.CellText(1, 0).substr(0, 1), model.LinkedText(1, 1, 1000).substr(0, 1));
  EXPECT_NE(model.CellText(1, 0).substr(0, 1), u"[");
}

TEST_F(DbGridModelTest, BackgroundTakesTheFirstRuleThatApplies) {
  model.colours.currentRowCell = int32_t(RGB(1, 2, 3));
  model.colours.currentColumnCell = int32_t(RGB(4, 5, 6));
  db->AddToSelection(2, true);
  db->GetField(0)->BackColorSet = 1;
  db->GetField(0)->BackColor = RGB(7, 8, 9);
  db->SetCellColor(1, 3, int32_t(RGB(9, 9, 9)));
  struct Case {
    int32_t field, record;
    int flags;
    bool printing;
    COLORREF expected;
  } cases[] = {
      {1, 3, 3, true, RGB(9, 9, 9)},         // a cell colour mark wins over everything
      {0, 2, 1, true, kDbSelectionColour},   // printing: selection or white
      {0, 4, 1, true, 0xFFFFFF},
      {0, 2, 3, false, RGB(1, 2, 3)},        // current row over selection
      {0, 2, 2, false, RGB(4, 5, 6)},        // current column
      {0, 2, 0, false, kDbSelectionColour},  // selected
      {0, 4, 0, false, RGB(7, 8, 9)},        // the field's own background
      {1, 1, 0, false, 0xFFFFFF},            // odd record
      {1, 4, 0, false, 15466460},            // even record: stripe
  };
  for (const Case& c : cases)
    EXPECT_EQ(model.CellBackground(c.field, c.record, c.flags, c.printing), c.expected)
        << c.field << " " << c.record << " " << c.flags;
  model.colours.stripe = -1;
  EXPECT_EQ(model.CellBackground(1, 4, 0, false), 0xFFFFFFu);
  model.colours.currentRowCell = -1;
  EXPECT_EQ(model.CellBackground(0, 2, 1, false), kDbSelectionColour);
}

TEST_F(DbGridModelTest, ColoursReadOnceFromTheSettings) {
  KwWriteProfileString(u"DbCug", u"StripeColor", u"-1");
  KwWriteProfileString(u"DbCug", u"CurrentRowCellColor", u"255");
  const DbGridColours c = DbGridColours::Read();
  EXPECT_EQ(c.stripe, -1);
  EXPECT_EQ(c.currentRowCell, 255);
  EXPECT_EQ(c.currentColumnCell, -1);
  EXPECT_EQ(c.sideCurrentRow, 13166335u);
}

TEST_F(DbGridModelTest, EditingAsksTheOwnerAndStoresThroughTheTable) {
  KwString text;
  // The owner refuses, or edits the cell itself.
  answers[kDbcEditRefused] = 1;
  EXPECT_FALSE(model.EditStart(1, 0, text));
  answers.clear();
  answers[kDbcEditByOwner] = 1;
  EXPECT_FALSE(model.EditStart(1, 0, text));
  EXPECT_EQ(Posted(kDbcEditNow), (std::vector<Sent>{{kDbcEditNow, 1, 0, true}}));
  answers.clear();
  // A calculated or read-through field never edits and asks nobody.
  sent.clear();
  db->GetField(0)->CalcKind = 3;
  EXPECT_FALSE(model.EditStart(0, 0, text));
  db->GetField(0)->CalcKind = 0;
  db->GetField(0)->DbLink.Status = 2;
  db->GetField(0)->DbLink.Mode = 1;
  EXPECT_FALSE(model.EditStart(0, 0, text));
  db->GetField(0)->DbLink = DataBaseLink();
  EXPECT_TRUE(sent.empty());
  ASSERT_TRUE(model.EditStart(1, 2, text));
  EXPECT_EQ(text, u"30");
  // Unchanged: nothing stored; refused by 0x433: the editor stays; accepted: stored, 0x40A.
  EXPECT_TRUE(model.EditFinish(1, 2, u"55", false, false));
  EXPECT_EQ(db->GetInt(1, 3), 30);
  EXPECT_FALSE(model.EditFinish(1, 2, u"55", false, true));
  EXPECT_EQ(db->GetInt(1, 3), 30);
  answers[kDbcBeforeStore] = 1;
  EXPECT_TRUE(model.EditFinish(1, 2, u"55", false, true));
  EXPECT_EQ(db->GetInt(1, 3), 55);
  EXPECT_EQ(Posted(kDbcStored), (std::vector<Sent>{{kDbcStored, 1, 3, true}}));
  EXPECT_TRUE(model.EditFinish(1, 2, u"77", true, true));
  EXPECT_EQ(db->GetInt(1, 3), 55);
}

TEST_F(DbGridModelTest, OnlyPrintableCharactersOpenTheEditor) {
  for (uint32_t code : {0u, 8u, 13u, 27u, 31u}) EXPECT_FALSE(model.OnChar(code, false)) << code;
  EXPECT_TRUE(model.OnChar(u'a', false));
  EXPECT_TRUE(model.OnChar(u'あ', false));
  EXPECT_FALSE(model.OnChar(u'a', true));
  answers[kDbcChar] = 1;
  EXPECT_FALSE(model.OnChar(u'a', false));
  DbGridModel idle;
  EXPECT_FALSE(idle.OnChar(u'a', false));  // not ready
}

TEST_F(DbGridModelTest, SideHeadingClicksWithCtrlOrShiftPostAndNeverDrag) {
  EXPECT_FALSE(model.SideLButton(-1, 1, true, true, false));
  EXPECT_FALSE(model.SideLButton(-1, 2, true, false, true));
  EXPECT_FALSE(model.SideLButton(-1, 9, true, true, false));  // no record: nothing
  EXPECT_EQ(Posted(kDbcCtrlSideClick), (std::vector<Sent>{{kDbcCtrlSideClick, 1, 0, true}}));
  EXPECT_EQ(Posted(kDbcShiftSideClick), (std::vector<Sent>{{kDbcShiftSideClick, 2, 0, true}}));
  EXPECT_TRUE(model.SideLButton(-1, 1, true, false, false));
  answers[kDbcSideLButtonDown] = 1;
  EXPECT_FALSE(model.SideLButton(-1, 1, true, false, false));
}

TEST_F(DbGridModelTest, DropsStoreOnlyWhatFitsTheTarget) {
  // A text cell onto an integer field beeps and stores nothing.
  const std::vector<uint8_t> textBlock = MakeCellDataBlock(*db, 0, 1);
  ASSERT_FALSE(textBlock.empty());
  EXPECT_EQ(model.OverCell(1, 0, textBlock.data(), textBlock.size()), DbDropEffect::None);
  EXPECT_EQ(model.DropCell(1, 0, textBlock.data(), textBlock.size()), 0);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(db->GetInt(1, 1), 10);
  // Text onto text is stored.
  EXPECT_EQ(model.OverCell(0, 3, textBlock.data(), textBlock.size()), DbDropEffect::Copy);
  EXPECT_EQ(model.DropCell(0, 3, textBlock.data(), textBlock.size()), 1);
  EXPECT_EQ(model.CellText(0, 3), u"名前1");
  // An RGB colour onto a CMYK colour field is converted.
  auto other = std::make_unique<VltDb>();
  other->AddFieldNamed(kVltTypeColor, u"色", 0, 1);
  other->AddRecords(1, -1);
  other->SetInt(0, 1, int32_t(RGB(255, 0, 0)));
  const std::vector<uint8_t> colourBlock = MakeCellDataBlock(*other, 0, 1);
  db->GetField(2)->CmykMode = 1;
  EXPECT_EQ(model.DropCell(2, 1, colourBlock.data(), colourBlock.size()), 1);
  EXPECT_EQ(uint32_t(db->GetInt(2, 2)), VltRgbToCmyk(RGB(255, 0, 0)));
  // A block whose lengths run past its bytes is refused.
  std::vector<uint8_t> shortBlock(textBlock.begin(), textBlock.end() - 1);
  EXPECT_EQ(model.DropCell(0, 0, shortBlock.data(), shortBlock.size()), 0);
  EXPECT_EQ(model.CellText(0, 0), u"名前1");
}

TEST_F(DbGridModelTest, DroppedFilesByTheFieldsType) {
  trh_test::TempDir dir;
  const std::filesystem::path raz = dir.path() / "TABLE.RAZ";
  std::ofstream(raz) << "data";
  const KwString razPath = KwUtf8ToUtf16(raz.string());
  // Three files onto a table field: nothing; one ".RAZ" file: taken.
  EXPECT_EQ(model.DropFiles(5, 0, {razPath, razPath, razPath}), 0);
  EXPECT_EQ(model.DropFiles(5, 0, {u"/tmp/a.txt"}), 0);
  EXPECT_EQ(model.DropFiles(5, 0, {razPath}), 1);
  EXPECT_GT(db->GetField(5)->GetCellDataSize(1), 0u);
  // Onto a text field: joined with blanks, a path with a blank quoted.
  EXPECT_EQ(model.DropFiles(0, 1, {u"/data/my file.shp", u"/data/b.shp"}), 1);
  EXPECT_EQ(model.CellText(0, 1), u"\"/data/my file.shp\" /data/b.shp");
  // Onto an integer field: nothing.
  EXPECT_EQ(model.DropFiles(1, 1, {u"/data/b.shp"}), 0);
  for (const char16_t* path : {u"a=b", u"a(b", u"a;b", u"a,b", u"a[b", u"a\tb"})
    EXPECT_EQ(QuoteDroppedPath(path), u"\"" + KwString(path) + u"\"");
  EXPECT_EQ(QuoteDroppedPath(u"/plain/path"), u"/plain/path");
}

TEST_F(DbGridModelTest, FieldAndRecordDropsPostTheirMessages) {
  EXPECT_EQ(model.OverField(1, 1, false), DbDropEffect::None);  // onto itself
  EXPECT_EQ(model.DropField(2, 0, false), 1);
  EXPECT_EQ(model.DropField(2, 0, true), 1);
  EXPECT_EQ(Posted(kDbcFieldMoved), (std::vector<Sent>{{kDbcFieldMoved, 2, 0, true}}));
  EXPECT_EQ(Posted(kDbcFieldCopied), (std::vector<Sent>{{kDbcFieldCopied, 2, 0, true}}));
  EXPECT_EQ(model.OverRecord(1, 1, true, false), DbDropEffect::None);
  EXPECT_EQ(model.OverRecord(4, 1, false, false), DbDropEffect::None);
  EXPECT_EQ(model.OverRecord(0, 1, true, false), DbDropEffect::Copy);
  EXPECT_EQ(model.DropRecord(0, 1, true, false), 1);
  EXPECT_EQ(model.DropRecord(0, 2, false, true), 1);
  EXPECT_EQ(model.DropRecord(3, 2, false, false), 1);
  EXPECT_EQ(Posted(kDbcRecordCopied), (std::vector<Sent>{{kDbcRecordCopied, 1, 2, true}}));
  EXPECT_EQ(Posted(kDbcRecordLinked), (std::vector<Sent>{{kDbcRecordLinked, 1, 3, true}}));
  EXPECT_EQ(Posted(kDbcRecordMoved), (std::vector<Sent>{{kDbcRecordMoved, 4, 3, true}}));
}

TEST_F(DbGridModelTest, RangeBlocksAreClampedToTheTable) {
  auto block = [](std::vector<int32_t> words) {
    std::vector<uint8_t> out;
    for (int32_t w : words)
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(w) >> (8 * i)));
    return out;
  };
  // Rows -5..1000 of field 0 onto field 4 ("空欄"): the four rows only.
  const auto b = block({kDbLongArrayMagic, -5, 1000, 0, 0, 4});
  EXPECT_EQ(model.DropLongArray(b.data(), b.size()), 4);
  EXPECT_EQ(model.CellText(4, 3), u"名前4");
  // Fields whose targets fall outside the table are left out; a wrong magic or a short block
  // does nothing.
  const auto wide = block({kDbLongArrayMagic, 0, 0, -100, 100, -99});
  const auto range = ReadLongArrayBlock(wide.data(), wide.size(), 4, 6);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->firstField, 0);
  EXPECT_EQ(range->lastField, 4);  // field 5 would land on field 6
  EXPECT_EQ(range->firstTarget, 1);
  const auto bad = block({0x12345678, 0, 3, 0, 0, 4});
  EXPECT_EQ(model.DropLongArray(bad.data(), bad.size()), 0);
  EXPECT_EQ(model.DropLongArray(b.data(), 20), 0);
}

TEST(DbDragBlocks, EveryLengthAndCountIsCheckedAgainstTheBytes) {
  const std::vector<uint8_t> list = MakeLongListBlock({3, 1, 2});
  ASSERT_TRUE(ReadLongListBlock(list.data(), list.size()));
  EXPECT_EQ(*ReadLongListBlock(list.data(), list.size()), (std::vector<int32_t>{3, 1, 2}));
  EXPECT_FALSE(ReadLongListBlock(list.data(), list.size() - 1));
  const std::vector<uint8_t> huge = MakeLongBlock(0x7FFFFFFF);
  EXPECT_FALSE(ReadLongListBlock(huge.data(), huge.size()));
  const std::vector<uint8_t> negative = MakeLongBlock(-1);
  EXPECT_FALSE(ReadLongListBlock(negative.data(), negative.size()));
  EXPECT_FALSE(ReadLongBlock(huge.data(), 3));
  // Cell blocks: both lengths, and their sum, against the size.
  const uint8_t lengths[][8] = {{0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},
                                {4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
                                {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}};
  for (const auto& head : lengths) EXPECT_FALSE(ReadCellDataBlock(head, 8));
}

TEST(DbGridText, CutsFallOnWholeCharacters) {
  KwString text = u"ab\U00020B9Fc";  // a surrogate pair at units 2-3
  KwString cut = text;
  CutUtf16(cut, 4);  // room for three units: the pair would be split
  EXPECT_EQ(cut, u"ab");
  cut = text;
  CutUtf16(cut, 5);
  EXPECT_EQ(cut, u"ab\U00020B9F");
  cut = text;
  CutUtf16(cut, 100);
  EXPECT_EQ(cut, text);
}

// ---- painting --------------------------------------------------------------------------------

class DbCellPainterTest : public DbGridModelTest {
 protected:
  COLORREF Paint(int32_t column, int32_t row, int x, int y, int flags = 0) {
    bitmap = std::make_shared<gfx::Bitmap>(120, 24, gfx::BitmapFormat::Rgb24);
    gfx::CairoDC dc(bitmap);
    dc.PatBlt(0, 0, 120, 24, gfx::BLACKNESS);
    DbCellPainter(model).DrawDataCell(dc, RECT{0, 0, 120, 24}, column, row, flags, false);
    return dc.GetPixel(x, y);
  }
  std::shared_ptr<gfx::Bitmap> bitmap;
};

TEST_F(DbCellPainterTest, CmykColourCellIsFilledConvertedWithTheTextInTheComplement) {
  VltDbField& f = *db->GetField(2);
  f.CmykMode = 1;
  const uint32_t cmyk = VltRgbToCmyk(RGB(0, 128, 255));
  db->SetInt(2, 1, int32_t(cmyk));
  EXPECT_EQ(Paint(2, 0, 118, 1), VltCmykToRgb(cmyk));
  // Some pixel of the text carries the complement of the stored word.
  gfx::CairoDC probe(bitmap);
  bool found = false;
  for (int y = 0; y < 24 && !found; ++y)
    for (int x = 0; x < 120 && !found; ++x) found = probe.GetPixel(x, y) == (~cmyk & 0xFFFFFF);
  EXPECT_TRUE(found);
}

TEST_F(DbCellPainterTest, AlignmentDotsSitWhereTheCodeSays) {
  // Cell height 24: box (6, 4)-(54, 20).
  struct Case {
    int32_t value;
    POINT dot;
    COLORREF colour;
  } cases[] = {{0, {53, 19}, RGB(255, 0, 0)}, {5, {30, 12}, RGB(255, 0, 0)}, {16, {30, 6}, RGB(0, 192, 0)}};
  for (const Case& c : cases) {
    db->SetInt(3, 1, c.value);
    EXPECT_EQ(Paint(3, 0, c.dot.x, c.dot.y), c.colour) << c.value;
  }
  EXPECT_EQ(KwAlignPositionCode(0), 10);
  EXPECT_EQ(KwAlignPositionCode(16), 16);
}

TEST_F(DbCellPainterTest, EmptyMarkedCellsAreFramedOnlyWithTheSwitch) {
  EXPECT_EQ(Paint(4, 0, 0, 0), 0xFFFFFFu);  // record 1: white background
  db->SetDispMode(1);
  ASSERT_TRUE(db->GetMarkEmpty());
  EXPECT_EQ(Paint(4, 0, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(Paint(4, 0, 60, 12), 0xFFFFFFu);
  db->SetValueText(4, 1, u"x", 0);
  EXPECT_NE(Paint(4, 0, 0, 0), RGB(0, 0, 255));
}

TEST_F(DbCellPainterTest, PlainCellsTakeTheirBackgroundAndRowsWithoutRecordsAreLeft) {
  EXPECT_EQ(Paint(0, 3, 118, 1), COLORREF(15466460));  // record 4: stripe
  db->AddToSelection(1, true);
  EXPECT_EQ(Paint(0, 0, 118, 1), kDbSelectionColour);
  EXPECT_EQ(Paint(0, 9, 118, 1), 0u);  // untouched black
}

}  // namespace
