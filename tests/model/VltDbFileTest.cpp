// The attribute table's binary body, its XML form, file operations and duplication.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "ModelXmlTestUtil.h"
#include "VltDbTestUtil.h"
#include "foundation/KwFile.h"
#include "foundation/KwScript.h"
#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "model/db/VltDbFile.h"

using db_test::DbTest;
using db_test::FakeLayer;
using db_test::MakeDb;

namespace {

KwString Text(VltDb& db, int32_t field, int32_t row) {
  KwString out;
  db.GetValueText(field, row, out, 8192, false);
  return out;
}

// A table with a text, integer, real and null-flagged integer column, three records,
// scratch rows, a selection and the side data the files carry.
std::unique_ptr<VltDb> Sample() {
  auto db = MakeDb({{u"Name", kVltTypeString}, {u"Code", kVltTypeInteger}, {u"Value", kVltTypeReal}});
  auto nullable = std::make_unique<VltDbField>(kVltTypeInteger);
  nullable->Name = u"Opt";
  nullable->StoreFlags = 1;
  db->AddField(std::move(nullable));
  db->SetName(u"Sample");
  db->AddRecords(3, VltDb::kNoRecord);
  const char16_t* names[] = {u"東京", u"大阪", u"名古屋"};
  for (int32_t r = 1; r <= 3; ++r) {
    db->SetValueText(0, r, names[r - 1], 0);
    db->SetInt(1, r, r * 10);
    db->SetDouble(2, r, r + 0.5);
    db->SetInt(3, r, r);
  }
  db->GetField(3)->SetRecordFlag(2, 1);
  db->SetValueText(0, -1, u"template", 0);
  db->SetInt(1, -2, 77);
  db->SetValueText(0, 0, u"row zero", 0);
  db->SetSelection({1, 3});
  db->SetKey(u"Colour", u"red");
  db->SetMemo(u"memo text");
  db->SetCellColor(1, 2, 0x00FF00);
  LOGFONTW font = db->GetFont();
  font.lfHeight = -16;
  font.SetFaceName(u"Noto Sans CJK JP");
  db->SetFont(font);
  db->GetNamedLists().push_back({u"List A", {3, 1}});
  return db;
}

void ExpectSample(VltDb& db, bool withRecords = true) {
  ASSERT_EQ(db.GetFieldCount(), 4);
  EXPECT_EQ(db.GetField(0)->Name, u"Name");
  EXPECT_EQ(db.GetName(), u"Sample");
  EXPECT_EQ(Text(db, 0, 0), u"row zero");
  EXPECT_EQ(Text(db, 0, -1), u"template");
  EXPECT_EQ(db.GetInt(1, -2), 77);
  EXPECT_EQ(db.GetKey(u"Colour"), u"red");
  EXPECT_EQ(db.GetMemo(), u"memo text");
  EXPECT_EQ(db.GetFont().lfHeight, -16);
  EXPECT_EQ(db.GetFont().lfFaceName[0], u'N');
  if (!withRecords) return;
  ASSERT_EQ(db.GetRecordCount(), 3);
  EXPECT_EQ(Text(db, 0, 3), u"名古屋");
  EXPECT_EQ(db.GetInt(1, 2), 20);
  EXPECT_DOUBLE_EQ(db.GetDouble(2, 3), 3.5);
  EXPECT_EQ(db.GetField(3)->GetRecordFlag(2), 1);
  EXPECT_EQ(db.GetField(3)->GetRecordFlag(1), 0);
  std::vector<int32_t> selection;
  db.GetSelection(selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{1, 3}));
  int32_t colour = 0;
  EXPECT_TRUE(db.GetCellColor(1, 2, colour));
  EXPECT_EQ(colour, 0x00FF00);
  ASSERT_EQ(db.GetNamedLists().size(), 1u);
  EXPECT_EQ(db.GetNamedLists()[0].Records, (std::vector<int32_t>{3, 1}));
}

std::string Body(VltDb& db, int32_t flags = -1) {
  KwMemFile file;
  EXPECT_TRUE(db.WriteRaz(file, nullptr, nullptr, flags));
  return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
}

// Reads a body held in memory.
int ReadBack(VltDb& db, const std::string& bytes, int32_t* error, int32_t flags = -1) {
  KwMemFile file;
  file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  file.SeekToBegin();
  return db.ReadRaz(file, error, nullptr, flags);
}

size_t HeaderAt() {
  KwMemFile file;
  VltInfoBlock(VltInfoBlock::kKindDatabase).Write(&file);
  return file.GetLength();
}

// The directory entry of the body's header.
_FILEPTR Entry(const std::string& body, int index) {
  const size_t at = HeaderAt() + 100 + size_t(index) * 24;
  KwBinaryReader in(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()) + at, 24));
  _FILEPTR e;
  e.Read(in);
  return e;
}

void PutEntry(std::string& body, int index, const _FILEPTR& e) {
  KwBinaryWriter out;
  e.Write(out);
  std::memcpy(body.data() + HeaderAt() + 100 + size_t(index) * 24, out.Buffer().data(), 24);
}

}  // namespace

TEST_F(DbTest, RazFileRoundTripKeepsEverythingTheBodyCarries) {
  auto db = Sample();
  const KwString path = KwUtf8ToUtf16((dir / "sample.raz").string());
  int32_t error = 0;
  ASSERT_TRUE(db->SaveFileAs(path, nullptr, 0, &error, nullptr)) << error;
  EXPECT_FALSE(db->IsModified());

  VltDb back;
  ASSERT_TRUE(back.LoadFile(path, &error, nullptr)) << error;
  ExpectSample(back);
  EXPECT_FALSE(back.IsModified());
}

TEST_F(DbTest, BodyInsideALargerFileCountsFromItsBase) {
  auto db = Sample();
  KwMemFile file;
  file.Write("prefix--", 8);
  ASSERT_TRUE(db->WriteRaz(file, nullptr, nullptr, -1));
  file.Seek(8, CFile::begin);
  VltDb back;
  ASSERT_EQ(back.ReadRaz(file, nullptr, nullptr, -1), 1);
  ExpectSample(back);
}

TEST_F(DbTest, ReadBodyInfoReadsOnlyRowZero) {
  auto db = Sample();
  const std::string body = Body(*db);
  KwMemFile file;
  file.Write(body.data(), static_cast<uint32_t>(body.size()));
  file.SeekToBegin();
  VltDb info;
  int32_t error = 0;
  EXPECT_EQ(info.ReadBodyInfo(file, &error), 1);
  EXPECT_EQ(info.GetRecordCount(), 0);
  EXPECT_EQ(info.GetViewState(), 3);
  EXPECT_EQ(Text(info, 0, 0), u"row zero");
  EXPECT_EQ(info.GetKeyInt(u"@ReadInfo", 0), 1);

  // Even a failed read marks the table as read for its information only.
  VltDb broken;
  KwMemFile empty;
  EXPECT_EQ(broken.ReadBodyInfo(empty, &error), 0);
  EXPECT_EQ(broken.GetKeyInt(u"@ReadInfo", 0), 1);
}

TEST_F(DbTest, StreamedTableLoadsOneRecordAtATime) {
  auto db = Sample();
  const KwString path = KwUtf8ToUtf16((dir / "stream.raz").string());
  ASSERT_TRUE(db->SaveFileAs(path, nullptr, 0, nullptr, nullptr));

  VltDb streamed;
  int32_t error = 0;
  ASSERT_EQ(streamed.OpenStreamed(path, &error), 1) << error;
  EXPECT_TRUE(streamed.IsStreamed());
  EXPECT_EQ(streamed.GetRecordCount(), 3);
  EXPECT_EQ(streamed.LoadStreamRecord(2), 1);
  EXPECT_EQ(streamed.GetStreamRecord(), 2);
  EXPECT_EQ(streamed.LoadStreamRecord(2), 1);
  EXPECT_EQ(streamed.LoadStreamRecord(4), 0);
  // Values are read through the record loaded into row 0.
  EXPECT_EQ(streamed.GetInt(1, 3), 30);
  EXPECT_EQ(Text(streamed, 0, 1), u"東京");
  EXPECT_DOUBLE_EQ(streamed.GetDouble(2, 2), 2.5);
  EXPECT_EQ(streamed.GetPathName(), path);

  VltDb missing;
  EXPECT_EQ(missing.OpenStreamed(path + u".none", &error), 0);
  EXPECT_EQ(error, kVltErrReadFailed);
}

TEST_F(DbTest, HeaderAndFrameFaultsAreReported) {
  auto db = Sample();
  std::string body = Body(*db);
  int32_t error = 0;
  {
    std::string bad = body;
    bad[HeaderAt()] = 1;  // header size no longer 1636
    VltDb back;
    EXPECT_EQ(ReadBack(back, bad, &error), 0);
    EXPECT_EQ(error, kVltErrBroken);
  }
  {
    VltDb back;
    EXPECT_EQ(ReadBack(back, body.substr(0, HeaderAt() + 100), &error), 0);
    EXPECT_EQ(error, kVltErrReadFailed);
  }
  {
    // Not a current table body and too short for the older headers: the older readers'
    // verdict is a short read.
    VltDb back;
    EXPECT_EQ(ReadBack(back, std::string(64, 'x'), &error), 0);
    EXPECT_EQ(error, kVltErrReadFailed);
  }
}

TEST_F(DbTest, SelectiveReadStopsAtAnotherTitle) {
  auto db = Sample();
  const std::string body = Body(*db);
  int32_t error = 55;
  VltDb other;
  other.SetKey(u"_@tmpdbsel@_", u"Other");
  EXPECT_EQ(ReadBack(other, body, &error), 0);
  EXPECT_EQ(error, 55);
  EXPECT_EQ(other.GetName(), u"Sample");
  EXPECT_EQ(other.GetFieldCount(), 0);
  VltDb same;
  same.SetKey(u"_@tmpdbsel@_", u"Sample");
  EXPECT_EQ(ReadBack(same, body, &error), 1);
  EXPECT_EQ(same.GetRecordCount(), 3);
}

TEST_F(DbTest, BodyWithoutRecordsIsReadWithoutAColumnAtOffsetZero) {
  auto db = Sample();
  // The link operations write everything but the records and read back selected parts.
  const std::string body = Body(*db, 254);
  EXPECT_EQ(Entry(body, 2).offset, 0);
  VltDb back;
  int32_t error = 0;
  EXPECT_EQ(ReadBack(back, body, &error, 19), 1) << error;
  EXPECT_EQ(back.GetRecordCount(), 0);
  EXPECT_EQ(Text(back, 0, -1), u"template");
}

TEST_F(DbTest, DamagedColumnIsAFailureThatKeepsWhatWasRead) {
  auto db = Sample();
  std::string body = Body(*db);
  // Point the text column past its section.
  const _FILEPTR cells = Entry(body, 2);
  const size_t table = HeaderAt() - HeaderAt() + size_t(cells.offset);
  const uint64_t wild = uint64_t(cells.offset + cells.size + 1000);
  std::memcpy(body.data() + table, &wild, 8);
  VltDb back;
  int32_t error = 0;
  EXPECT_EQ(ReadBack(back, body, &error), 0);
  EXPECT_EQ(error, kVltErrReadFailed);
  EXPECT_EQ(back.GetInt(1, 2), 20);  // the other columns were read
}

TEST_F(DbTest, CountsAndSelectionFromTheFileAreChecked) {
  auto db = Sample();
  const std::string body = Body(*db);
  int32_t error = 0;
  {
    std::string bad = body;
    _FILEPTR cells = Entry(bad, 2);
    cells.count = 0x7FFFFF00;  // far more rows than the section holds
    PutEntry(bad, 2, cells);
    VltDb back;
    EXPECT_EQ(ReadBack(back, bad, &error), 0);
    EXPECT_EQ(error, kVltErrBroken);
    EXPECT_LT(back.GetAllocRows(), 1000);
  }
  {
    std::string bad = body;
    const _FILEPTR sel = Entry(bad, 6);
    ASSERT_EQ(sel.count, 2);
    const int32_t records[2] = {99, -5};
    std::memcpy(bad.data() + sel.offset, records, 8);
    VltDb back;
    EXPECT_EQ(ReadBack(back, bad, &error), 1);
    std::vector<int32_t> selection;
    back.GetSelection(selection);
    EXPECT_TRUE(selection.empty());
  }
  {
    std::string bad = body;
    _FILEPTR fields = Entry(bad, 1);
    fields.count = 1000000;
    PutEntry(bad, 1, fields);
    VltDb back;
    EXPECT_EQ(ReadBack(back, bad, &error), 0);
    EXPECT_EQ(error, kVltErrBroken);
  }
}

TEST_F(DbTest, LinkedTableStoresNoRecordsAndIsNotConnectedWhileReading) {
  auto db = Sample();
  DbLinkSettings dao;
  dao.Mode = 1;
  dao.Texts[1] = u"book.xlsx";
  dao.Texts[2] = u"DSN=x;PWD=secret";
  dao.Texts[4] = u"Sheet1";
  db->SetDaoLink(dao, 1, 1);
  const std::string body = Body(*db);
  EXPECT_EQ(db->GetRecordCount(), 3);
  EXPECT_EQ(Entry(body, 2).count, 0);
  VltDb back;
  int32_t error = 0;
  ASSERT_EQ(ReadBack(back, body, &error), 1);
  EXPECT_TRUE(back.IsDaoLinked());
  EXPECT_EQ(back.GetDaoLink().Texts[2], u"DSN=x;PWD=secret");
  EXPECT_EQ(back.GetRecordCount(), 0);
  // Connecting is the user's action; without a link library it fails clearly.
  EXPECT_EQ(back.RestoreLinks(&error, nullptr), 0);
  EXPECT_EQ(error, kVltDbErrLinkFailed);
}

TEST_F(DbTest, ConnectPasswordItem) {
  EXPECT_EQ(DbConnectPasswordItem(u"DSN=a;PWD=one;X=1;PWD=two"), u";PWD=two");
  EXPECT_EQ(DbConnectPasswordItem(u"DSN=a"), u";");
  EXPECT_EQ(DbConnectPasswordItem(u""), u"");
  EXPECT_EQ(DbConnectWithoutPassword(u"DSN=a;PWD=one;X=1"), u"DSN=a;X=1");
}

TEST_F(DbTest, StoredFileWord2BelowOneReadsAs100) {
  auto db = Sample();
  std::string body = Body(*db);
  std::memset(body.data() + HeaderAt() + 32, 0, 4);
  VltDb back;
  ASSERT_EQ(ReadBack(back, body, nullptr), 1);
  EXPECT_EQ(back.GetFileWord2(), 100);
}

// ---- XML ---------------------------------------------------------------------------------

TEST_F(DbTest, NdvexRoundTripIsWellFormedAndKeepsTheTable) {
  auto db = Sample();
  auto when = std::make_unique<VltDbField>(kVltTypeDateTime);
  when->Name = u"When";
  when->DateTimeType = 0x2A;
  db->AddField(std::move(when));
  DbLinkSettings ado;
  ado.Mode = 2;
  ado.Texts[0] = u"Provider=x;PWD=hidden";
  ado.Texts[2] = u"the password";
  db->SetAdoLink(ado, 0, 1);
  const KwString path = KwUtf8ToUtf16((dir / "sample.ndvex").string());
  int32_t error = 0;
  ASSERT_TRUE(db->SaveFileAs(path, nullptr, 0, &error, nullptr)) << error;
  const std::string text = trh_test::ReadFileBytes(dir / "sample.ndvex");
  EXPECT_TRUE(model_xml_test::XmlLintAccepts(dir / "sample.ndvex"));
  EXPECT_NE(text.find("DateTimeType=\"2A\""), std::string::npos);
  EXPECT_NE(text.find("Height=\"12.0\""), std::string::npos);
  EXPECT_EQ(text.find("PWD="), std::string::npos);
  EXPECT_EQ(text.find("the password"), std::string::npos);
  EXPECT_NE(text.find("</VltDb>\r\n\r\n"), std::string::npos);

  VltDb back;
  ASSERT_TRUE(back.LoadFile(path, &error, nullptr)) << error;
  ASSERT_EQ(back.GetFieldCount(), 5);
  EXPECT_EQ(back.GetField(4)->DateTimeType, 0x2A);
  EXPECT_EQ(back.GetField(4)->Type, kVltTypeDateTime);
  EXPECT_EQ(back.GetRecordCount(), 3);
  EXPECT_EQ(Text(back, 0, 3), u"名古屋");
  EXPECT_EQ(back.GetInt(1, 2), 20);
  EXPECT_EQ(Text(back, 0, -1), u"template");
  EXPECT_EQ(back.GetInt(1, -2), 77);
  EXPECT_EQ(back.GetFont().lfHeight, -16);
  EXPECT_EQ(back.GetMemo(), u"memo text");
  std::vector<int32_t> selection;
  back.GetSelection(selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{1, 3}));
  EXPECT_FALSE(back.IsAdoLinked());
  EXPECT_TRUE(back.IsAdoConfigured());
  EXPECT_EQ(back.GetAdoLink().Mode, 2);
  EXPECT_FALSE(back.IsModified());
}

TEST_F(DbTest, XmlLeavesProtectedRecordValuesOutAndKeepsTheirSpecialRows) {
  auto db = MakeDb({{u"Secret", kVltTypeString}});
  db->GetField(0)->Private = 1;
  db->AddRecords(1, VltDb::kNoRecord);
  db->SetValueText(0, 1, u"hidden value", 0);
  db->SetValueText(0, -1, u"template value", 0);
  const std::string text = model_xml_test::WriteDoc([&](VltXmlWrite& w) { db->WriteXmlElement(w, 1, nullptr); });
  EXPECT_EQ(text.find("hidden value"), std::string::npos);
  EXPECT_NE(text.find("template value"), std::string::npos);
  EXPECT_TRUE(model_xml_test::XmlLintAcceptsText(text));
}

TEST_F(DbTest, XmlKeywordsReadWithoutRegardToCase) {
  EXPECT_EQ(VltFieldTypeFromKeyword(u"integer64"), kVltTypeInteger64);
  EXPECT_EQ(VltFieldTypeFromKeyword(u"NoSuchType"), 0);
  EXPECT_EQ(VltFieldTypeKeyword(kVltTypeTextAttribB), u"TextAttrib-B");
  EXPECT_EQ(VltFieldTypeKeyword(7), u"");
  EXPECT_EQ(VltAlignFromKeyword(u"center"), 1);
  EXPECT_EQ(VltAlignFromKeyword(u"middle"), 0);
}

TEST_F(DbTest, XmlWithNoDataOrAllVirtualFields) {
  auto db = Sample();
  const std::string text = model_xml_test::WriteDoc([&](VltXmlWrite& w) {
    w.SetOption(u"NoData", 1);
    db->WriteXmlElement(w, 1, nullptr);
  });
  EXPECT_EQ(text.find("<Records"), std::string::npos);
  EXPECT_NE(text.find("<ExRecords>"), std::string::npos);

  auto virt = MakeDb({{u"Calc", kVltTypeInteger}});
  virt->GetField(0)->SetCalcExpr(u"1+1");
  virt->GetField(0)->CalcKind = 1;
  virt->SetRecordCount(5);
  const KwString path = KwUtf8ToUtf16((dir / "virtual.ndvex").string());
  ASSERT_TRUE(virt->SaveFileAs(path, nullptr, 0, nullptr, nullptr));
  const std::string written = trh_test::ReadFileBytes(dir / "virtual.ndvex");
  EXPECT_NE(written.find("<Records Num=\"5\">"), std::string::npos);
  EXPECT_EQ(written.find("<Rec>"), std::string::npos);
  VltDb back;
  ASSERT_TRUE(back.LoadFile(path, nullptr, nullptr));
  EXPECT_EQ(back.GetRecordCount(), 5);
}

// ---- file operations -------------------------------------------------------------------

TEST_F(DbTest, LoadFileByExtension) {
  VltDb db;
  int32_t error = 0;
  const KwString base = KwUtf8ToUtf16((dir / "a").string());
  EXPECT_FALSE(db.LoadFile(base + u".NDB", &error, nullptr));
  EXPECT_EQ(error, 0);
  EXPECT_EQ(db.GetPathName(), base + u".raz");
  EXPECT_FALSE(db.LoadFile(base + u".csv", &error, nullptr));
  EXPECT_EQ(db.GetPathName(), base + u".raz");
}

TEST_F(DbTest, ALinkedScriptIsReadBesideTheTableAndElsewhereOnlyWithApproval) {
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "out");
  const KwString tablePath = KwUtf8ToUtf16((dir / "a" / "t.raz").string());
  auto scriptOnDisk = [](const KwString& path) {
    KwString text;
    EXPECT_TRUE(KwReadScriptFile(path.c_str(), text, nullptr));
    return text;
  };
  for (const char* folder : {"a", "out"}) {
    const KwString scriptPath = KwUtf8ToUtf16((dir / folder / "macro.txt").string());
    {
      auto db = Sample();
      db->SetScriptText(u"run()", 0);
      db->SetScriptFile(scriptPath, 1);
      int32_t error = 0;
      ASSERT_TRUE(db->SaveFile(tablePath, &error, nullptr)) << error;
    }
    ASSERT_EQ(scriptOnDisk(scriptPath), u"run()");
    const bool beside = std::string(folder) == "a";
    VltDb read;
    int32_t error = 0;
    ASSERT_TRUE(read.LoadFile(tablePath, &error, nullptr)) << error;
    EXPECT_EQ(read.GetScriptText(), beside ? u"run()" : u"") << folder;
    EXPECT_EQ(read.GetScriptFilePath(), scriptPath);
    // Saved again: a link left unread is kept and its file left alone.
    ASSERT_TRUE(read.SaveFile(tablePath, &error, nullptr)) << error;
    EXPECT_EQ(scriptOnDisk(scriptPath), u"run()") << folder;
  }
}

TEST_F(DbTest, DupModes) {
  auto db = Sample();
  db->SetModified(1);
  const uint32_t serial = db->GetChangeSerial();

  auto full = VltDb::Dup(db.get(), 1);
  ASSERT_TRUE(full);
  ExpectSample(*full);
  EXPECT_TRUE(full->GetPathName().empty());
  EXPECT_TRUE(db->IsModified());
  EXPECT_EQ(db->GetChangeSerial(), serial);

  auto structure = VltDb::Dup(db.get(), 0);
  ASSERT_TRUE(structure);
  ExpectSample(*structure, false);
  EXPECT_EQ(structure->GetRecordCount(), 0);
  EXPECT_EQ(structure->GetViewState(), 0);
  EXPECT_EQ(db->GetRecordCount(), 3);

  auto selected = VltDb::Dup(db.get(), 2);
  ASSERT_TRUE(selected);
  ASSERT_EQ(selected->GetRecordCount(), 2);
  EXPECT_EQ(Text(*selected, 0, 1), u"東京");
  EXPECT_EQ(Text(*selected, 0, 2), u"名古屋");
  EXPECT_EQ(Text(*selected, 0, -1), u"template");

  FakeLayer layer;
  layer.live[4] = {2, 3};
  db->SetLayerLink(&layer, 4);
  auto live = VltDb::Dup(db.get(), 3);
  ASSERT_TRUE(live);
  ASSERT_EQ(live->GetRecordCount(), 2);
  EXPECT_EQ(live->GetInt(1, 1), 20);
  std::vector<int32_t> selection;
  db->GetSelection(selection);
  EXPECT_EQ(selection, (std::vector<int32_t>{1, 3}));
  db->SetLayerLink(nullptr, 0);

  EXPECT_FALSE(VltDb::Dup(nullptr, 1));
}

TEST_F(DbTest, DupLeavesLinkedDataUnloaded) {
  auto source = Sample();
  const KwString path = KwUtf8ToUtf16((dir / "linked.raz").string());
  ASSERT_TRUE(source->SaveFileAs(path, nullptr, 0, nullptr, nullptr));
  VltDb linked;
  linked.SetPathName(path);
  linked.SetLinkMode(VltBase::kLinkNotLoaded);
  auto copy = VltDb::Dup(&linked, 1);
  ASSERT_TRUE(copy);
  EXPECT_EQ(linked.GetLinkMode(), VltBase::kLinkNotLoaded);
  EXPECT_EQ(linked.GetRecordCount(), 0);
  EXPECT_EQ(copy->GetLinkMode(), VltBase::kLinkNotLoaded);
  ASSERT_TRUE(copy->LoadLinked(0, nullptr));
  EXPECT_EQ(copy->GetRecordCount(), 3);
}

TEST_F(DbTest, WriteSelectedRecordsAnswersTheWrite) {
  auto db = Sample();
  KwMemFile file;
  EXPECT_EQ(db->WriteSelectedRecords(file), 1);
  file.SeekToBegin();
  VltDb back;
  ASSERT_TRUE(back.ReadBody(file, nullptr, nullptr));
  EXPECT_EQ(back.GetRecordCount(), 2);
}

TEST_F(DbTest, PackRecordsKeepsMarkedRecordsInOrder) {
  struct Case {
    std::vector<int32_t> selection;
    std::vector<int32_t> expected;
  };
  for (const Case& c : {Case{{3}, {2}}, Case{{2}, {}}, Case{{1, 2, 3}, {1, 2}}}) {
    auto db = Sample();
    db->SetSelection(c.selection);
    const uint8_t keep[4] = {0, 1, 0, 1};
    db->PackRecords(keep, 3);
    ASSERT_EQ(db->GetRecordCount(), 2);
    EXPECT_EQ(Text(*db, 0, 1), u"東京");
    EXPECT_EQ(Text(*db, 0, 2), u"名古屋");
    EXPECT_EQ(db->GetInt(1, 2), 30);
    EXPECT_EQ(db->GetInt(1, 3), 0);
    std::vector<int32_t> selection;
    db->GetSelection(selection);
    EXPECT_EQ(selection, c.expected);
    EXPECT_EQ(db->GetNamedLists()[0].Records, (std::vector<int32_t>{2, 1}));
  }
}
