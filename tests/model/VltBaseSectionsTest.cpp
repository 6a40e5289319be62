#include <gtest/gtest.h>

#include "ModelTestUtil.h"
#include "foundation/KwFile.h"
#include "foundation/KwScript.h"
#include "model/base/VltBase.h"
#include "support/TestSupport.h"
#include "xml/KwXmlObject.h"

using namespace model_test;

namespace {

std::unique_ptr<KwMemFile> MemOf(std::initializer_list<uint8_t> bytes) {
  auto file = std::make_unique<KwMemFile>();
  std::vector<uint8_t> data(bytes);
  if (!data.empty()) file->Write(data.data(), static_cast<uint32_t>(data.size()));
  return file;
}

std::vector<uint8_t> Contents(KwMemFile* file) {
  if (!file) return {};
  return std::vector<uint8_t>(file->GetBuffer(), file->GetBuffer() + file->GetLength());
}

}  // namespace

TEST(VltBaseSections, AnEmptyObjectWritesNoSections) {
  VltBase object;
  KwMemFile file;
  _FILEPTR entry;
  EXPECT_EQ(object.WriteAttachedSection(file, entry, 0), 0);
  EXPECT_EQ(object.WriteNamedBlobSection(file, entry, 0), 0);
  EXPECT_EQ(object.WriteNamedTextSection(file, entry, 0), 0);
  EXPECT_EQ(object.WriteXmlObjectSection(file, entry, 0), 0);
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(VltBaseSections, RowTablesHaveTheirLayoutAndRoundTrip) {
  VltBase object;
  object.SetAttachedFile(3, nullptr);  // an id without data is left out
  object.SetAttachedFile(8, MemOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  object.SetNamedBlob(u"B", MemOf({0xB0, 0xB1, 0xB2}));
  object.SetNamedBlob(u"A", MemOf({0xA0, 0xA1}));
  object.SetNamedText(u"note", u"テキスト");

  KwMemFile file;
  file.Write("PAD!", 4);  // the base position need not be 0
  _FILEPTR attached, blobs, texts;
  ASSERT_EQ(object.WriteAttachedSection(file, attached, 4), 1);
  ASSERT_EQ(object.WriteNamedBlobSection(file, blobs, 4), 1);
  ASSERT_EQ(object.WriteNamedTextSection(file, texts, 4), 1);
  const std::vector<uint8_t> b = Bytes(file);

  EXPECT_EQ(attached.count, 1);
  EXPECT_EQ(attached.offset, 0);
  EXPECT_EQ(attached.size, 24 + 10);
  EXPECT_EQ(U32At(b, 4), 8u);        // id
  EXPECT_EQ(U64At(b, 4 + 8), 10u);   // length
  EXPECT_EQ(U64At(b, 4 + 16), 24u);  // offset of the data
  EXPECT_EQ(b[4 + 24], 1);

  // Blobs in name order: A first; at its offset the name string, then the blob bytes.
  EXPECT_EQ(blobs.count, 2);
  const size_t table = size_t(4 + blobs.offset);
  EXPECT_EQ(U32At(b, table), 1u);
  EXPECT_EQ(U64At(b, table + 8), 2u);
  const size_t rowA = size_t(4 + U64At(b, table + 16));
  EXPECT_EQ(U32At(b, rowA), 1u);
  EXPECT_EQ(b[rowA + 4], 'A');
  EXPECT_EQ(b[rowA + 6], 0xA0);
  EXPECT_EQ(b[rowA + 7], 0xA1);

  VltBase back;
  back.SetNamedText(u"keep", u"me");
  EXPECT_EQ(back.ReadAttachedSection(file, attached, 4), 1);
  EXPECT_EQ(back.ReadNamedBlobSection(file, blobs, 4), 2);
  EXPECT_EQ(back.ReadNamedTextSection(file, texts, 4), 1);
  EXPECT_EQ(Contents(back.GetAttachedFile(8)), Contents(object.GetAttachedFile(8)));
  EXPECT_EQ(Contents(back.GetNamedBlob(u"B")), (std::vector<uint8_t>{0xB0, 0xB1, 0xB2}));
  KwString text;
  EXPECT_TRUE(back.GetNamedText(u"note", text));
  EXPECT_EQ(text, u"テキスト");
  EXPECT_TRUE(back.GetNamedText(u"keep", text));  // entries not in the section stay
}

TEST(VltBaseSections, RowTablesLargerThanTheFileAreRefused) {
  VltBase object;
  object.SetAttachedFile(1, MemOf({1, 2, 3}));
  KwMemFile file;
  _FILEPTR entry;
  object.WriteAttachedSection(file, entry, 0);
  _FILEPTR lying = entry;
  lying.count = 0x7FFFFFFF;
  VltBase back;
  EXPECT_EQ(back.ReadAttachedSection(file, lying, 0), 0);
  // A row whose length runs past the end gets only the bytes that are there.
  std::vector<uint8_t> bytes = Bytes(file);
  PutU32(bytes, 8, 0x7FFFFFFF);
  ByteFile damaged(bytes);
  EXPECT_EQ(back.ReadAttachedSection(damaged, entry, 0), 1);
  EXPECT_EQ(back.GetAttachedFile(1)->GetLength(), 3u);
}

TEST(VltBaseSections, ScriptSectionsRoundTripPlainAndScrambled) {
  for (int32_t flags : {0, 1}) {
    VltBase object;
    object.SetScriptText(u"print('地図')", flags);
    object.SetScriptValue(2, 20);
    object.SetScriptValue(1, 10);
    KwMemFile file;
    ASSERT_EQ(object.WriteScriptSection(file), 1);
    const std::vector<uint8_t> b = Bytes(file);
    EXPECT_EQ(U32At(b, 0), 160u);
    EXPECT_EQ(U32At(b, 4), 11u);
    EXPECT_EQ(U32At(b, 8), uint32_t(flags));
    EXPECT_EQ(U32At(b, 12), 2u);
    EXPECT_EQ(U32At(b, 16), 0u);
    EXPECT_EQ(b[164] == 'p', flags == 0);  // scrambled text does not show
    EXPECT_EQ(U32At(b, 186), 1u);          // values in key order, after 160 + 4 + 22
    EXPECT_EQ(U32At(b, 190), 10u);

    VltBase back;
    file.Seek(0, CFile::begin);
    EXPECT_EQ(back.ReadScriptSection(file, nullptr, nullptr, false), 11);
    EXPECT_EQ(back.GetScriptText(), u"print('地図')");
    EXPECT_EQ(back.GetScriptValue(2), 20);
  }
}

TEST(VltBaseSections, OlderAndForeignScriptHeaders) {
  KwMemFile file;
  uint8_t older[kVltScriptHeaderSizeV6];
  ScriptSectionHeaderInitV6(older);
  older[12] = 1;  // one value
  file.Write(older, sizeof(older));
  const uint8_t text[] = {2, 0, 0, 0, 'o', 0, 'k', 0, 5, 0, 0, 0, 6, 0, 0, 0};
  file.Write(text, sizeof(text));
  file.Seek(0, CFile::begin);
  VltBase object;
  EXPECT_EQ(object.ReadScriptSection(file, nullptr, nullptr, false), 1);
  EXPECT_EQ(object.GetScriptText(), u"ok");
  EXPECT_EQ(object.GetScriptValue(5), 6);

  std::vector<uint8_t> foreign(200, 0);
  foreign[0] = 99;
  ByteFile other(foreign);
  EXPECT_EQ(object.ReadScriptSection(other, nullptr, nullptr, false), 0);
  EXPECT_EQ(other.GetPosition(), 128u);
}

TEST(VltBaseSections, LinkedScriptGoesToItsFileAndAMissingFileKeepsTheText) {
  trh_test::TempDir dir;
  const KwString path = KwUtf8ToUtf16((dir / "macro.txt").string());
  VltBase object;
  object.SetScriptText(u"run()", 0);
  object.SetScriptFile(path, 1);
  KwMemFile file;
  object.WriteScriptSection(file);
  EXPECT_EQ(U32At(Bytes(file), 16), 1u);
  KwString onDisk;
  ASSERT_TRUE(KwReadScriptFile(path.c_str(), onDisk, nullptr));
  EXPECT_EQ(onDisk, u"run()");

  VltBase back;
  KwString stored;
  file.Seek(0, CFile::begin);
  EXPECT_NE(back.ReadScriptSection(file, nullptr, &stored, false), 0);
  EXPECT_EQ(stored, path);
  EXPECT_EQ(back.GetScriptText(), u"run()");
  EXPECT_EQ(back.IsScriptLinked(), 1);

  std::filesystem::remove(dir / "macro.txt");
  VltBase again;
  again.SetScriptText(u"held", 0);
  file.Seek(0, CFile::begin);
  EXPECT_EQ(again.ReadScriptSection(file, nullptr, nullptr, false), 0);
  EXPECT_EQ(again.GetScriptText(), u"held");
  EXPECT_EQ(again.IsScriptLinked(), 1);
  EXPECT_EQ(again.GetScriptFilePath(), path);
}

TEST(VltBaseSections, LevelBlockRoundTripsAndATamperedBlockRaisesEveryLevel) {
  VltBase object;
  object.SetRequiredLevels({0, 10, 20, 30}, 77);
  KwMemFile file;
  _FILEPTR entry;
  ASSERT_EQ(object.WriteLevelBlock(file, entry, 0), 1);
  EXPECT_EQ(entry.size, 148);
  const std::vector<uint8_t> sealed = Bytes(file);
  EXPECT_NE(U32At(sealed, 0), 148u);  // stored enciphered

  VltBase back;
  ASSERT_EQ(back.ReadLevelBlock(file, entry, 0), 1);
  EXPECT_EQ(back.GetRequiredLevel(1), 10);
  EXPECT_EQ(back.GetRequiredLevel(3), 30);
  EXPECT_EQ(back.GetLevelWord(), 77);

  // One changed byte among the first 128 (RC4 is a stream: a flipped cipher byte flips
  // the same plain byte) breaks the digest.
  for (size_t at : {size_t(5), size_t(8), size_t(100)}) {
    std::vector<uint8_t> bytes = sealed;
    bytes[at] ^= 0x01;
    ByteFile tampered(bytes);
    VltBase victim;
    EXPECT_EQ(victim.ReadLevelBlock(tampered, entry, 0), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(victim.GetRequiredLevel(i), kVltDamagedLevel);
    EXPECT_EQ(victim.GetLevelWord(), 0);
    victim.SetDenyFlags(200, 3);  // the level the system copies deny flags with still works
    EXPECT_EQ(victim.GetDenyFlags(), 3);
    victim.SetDenyFlags(199, 0);
    EXPECT_EQ(victim.GetDenyFlags(), 3);
  }
}

TEST(VltBaseSections, ExtraXmlTreeRoundTripsAndABrokenTreeIsDropped) {
  VltBase object;
  auto tree = std::make_unique<KwXmlObject>(u"Extra");
  tree->AddChild(KwXmlObject::KwXmlObjectInt(u"Count", 42));
  object.SetXmlObject(std::move(tree));
  KwMemFile file;
  _FILEPTR entry;
  ASSERT_EQ(object.WriteXmlObjectSection(file, entry, 0), 1);
  EXPECT_EQ(entry.count, 1);

  VltBase back;
  ASSERT_EQ(back.ReadXmlObjectSection(file, entry, 0), 1);
  ASSERT_NE(back.GetXmlObject(), nullptr);
  ASSERT_EQ(back.GetXmlObject()->GetChildCount(), 1);
  EXPECT_EQ(back.GetXmlObject()->GetChild(0)->GetName(), u"Count");

  std::vector<uint8_t> bytes = Bytes(file);
  bytes.resize(bytes.size() / 2);
  ByteFile cut(bytes);
  _FILEPTR shorter = entry;
  shorter.size = int64_t(bytes.size());
  KwXmlObject* kept = back.GetXmlObject();
  EXPECT_EQ(back.ReadXmlObjectSection(cut, shorter, 0), 0);
  EXPECT_EQ(back.GetXmlObject(), kept);
}
