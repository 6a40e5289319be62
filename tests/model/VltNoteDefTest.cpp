#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/KwFile.h"
#include "model/ModelTestUtil.h"
#include "model/db/VltNoteDef.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlWrite.h"

namespace {

using model_test::ByteFile;
using model_test::Bytes;
using model_test::PutU32;
using model_test::U32At;

class Names : public VltFieldIndexLookup {
 public:
  explicit Names(std::vector<KwString> names) : m_names(std::move(names)) {}
  int32_t FindField(KwStringView name) const override {
    for (size_t i = 0; i < m_names.size(); ++i) {
      if (m_names[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
  }
  std::vector<KwString> m_names;
};

VltNoteDef Sample() {
  VltNoteDef d;
  d.SlotName[VltNoteDef::kSlotText] = u"名称";
  d.SlotIndex[VltNoteDef::kSlotText] = 2;
  d.SlotName[VltNoteDef::kSlotFont] = u"フォント";
  d.SlotIndex[VltNoteDef::kSlotFont] = 0;
  d.SlotIndex[VltNoteDef::kSlotTextAlign] = VltNoteDef::kFixedValue;
  d.SlotName[VltNoteDef::kSlotTextAlign] = u"整列";
  VltParseFont(u"-16:0:0:0:400:0:0:0:128:0:0:0:0:ＭＳ ゴシック:00ff0000:1:2:3", d.Font.data());
  d.TextColor = 0x00302010;
  VltParseTextSize(u"12.5:10:1:3", d.TextSize.data());
  d.Rotation = 30.5;
  d.TextAlign = 5;
  d.TextMask = 1;
  VltParseScaleCtrl(u"1,500.00,25000.00", d.ScaleCtrl.data());
  VltParseTextBox(u"1,2,3,4.50,0,6,7.25,8,9,10,11,12.50,13", d.TextBox.data());
  d.DispHide = 1;
  d.Factor = 2.5;
  return d;
}

void ExpectSameMembers(const VltNoteDef& a, const VltNoteDef& b) {
  EXPECT_EQ(a.SlotIndex, b.SlotIndex);
  EXPECT_EQ(a.SlotName, b.SlotName);
  EXPECT_EQ(a.Font, b.Font);
  EXPECT_EQ(a.TextColor, b.TextColor);
  EXPECT_EQ(a.TextSize, b.TextSize);
  EXPECT_EQ(a.Rotation, b.Rotation);
  EXPECT_EQ(a.TextAlign, b.TextAlign);
  EXPECT_EQ(a.TextMask, b.TextMask);
  EXPECT_EQ(a.ScaleCtrl, b.ScaleCtrl);
  EXPECT_EQ(a.TextBox, b.TextBox);
  EXPECT_EQ(a.DispHide, b.DispHide);
}

std::string WriteXml(const VltNoteDef& d) {
  CMemFile f;
  KwXmlWrite w;
  w.SetFile(&f);
  d.WriteXml(w, 1);
  return std::string(reinterpret_cast<const char*>(f.GetBuffer()), f.GetLength());
}

int ReadXml(VltNoteDef& d, std::string text) {
  KwXmlParser p;
  EXPECT_TRUE(p.ParseBuffer(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  const COXParserObject* first = p.Root()->GetObject(0);
  for (size_t i = 0; first && first->GetType() != kOxElement; ++i) first = p.Root()->GetObject(i + 1);
  return VltNoteDef::ReadXml(d, static_cast<const COXParserElement*>(first));
}

TEST(VltNoteDef, FreshDefinitionIsUnboundAndWritesElevenEmptySlots) {
  VltNoteDef d;
  EXPECT_FALSE(d.IsBound());
  const std::string xml = WriteXml(d);
  EXPECT_NE(xml.find("<NoteDef  N=\"11\">"), std::string::npos);
  size_t lines = 0;
  for (size_t at = 0; (at = xml.find("Index=\"-1\" Name=\"\" />", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 11u);
  EXPECT_NE(xml.find("<NoteField  id=\"10\" Index=\"-1\" Name=\"\" />"), std::string::npos);
  EXPECT_NE(xml.find("<NoteTextColor>RGB(0,0,0)</NoteTextColor>"), std::string::npos);
  EXPECT_NE(xml.find("<NoteRot>0</NoteRot>"), std::string::npos);
}

TEST(VltNoteDef, BindingFollowsNamesAndKeepsFixedSlots) {
  VltNoteDef d = Sample();
  d.SlotName[VltNoteDef::kSlotTextSize] = u"無い";
  d.SlotIndex[VltNoteDef::kSlotTextSize] = 7;
  d.SlotIndex[VltNoteDef::kSlotRotation] = 3;  // stale index with an empty name
  Names table({u"フォント", u"x", u"名称"});
  EXPECT_EQ(d.Bind(&table), 1);
  EXPECT_EQ(d.SlotIndex[VltNoteDef::kSlotText], 2);
  EXPECT_EQ(d.SlotIndex[VltNoteDef::kSlotFont], 0);
  EXPECT_EQ(d.SlotIndex[VltNoteDef::kSlotTextAlign], VltNoteDef::kFixedValue);
  EXPECT_EQ(d.SlotIndex[VltNoteDef::kSlotTextSize], VltNoteDef::kMissingField);
  EXPECT_EQ(d.SlotIndex[VltNoteDef::kSlotRotation], VltNoteDef::kNoField);
  // The text field moves: binding again follows it.
  table.m_names = {u"名称", u"フォント"};
  d.Bind(&table);
  EXPECT_EQ(d.SlotIndex[VltNoteDef::kSlotText], 0);
  EXPECT_EQ(d.SlotIndex[VltNoteDef::kSlotFont], 1);
  table.m_names = {u"x"};
  EXPECT_EQ(d.Bind(&table), 0);
  EXPECT_EQ(d.SlotIndex[VltNoteDef::kSlotText], -1);
  EXPECT_EQ(d.Bind(nullptr), 0);
}

TEST(VltNoteDef, BinaryFormLayoutAndRoundTrip) {
  const VltNoteDef d = Sample();
  KwMemFile f;
  ASSERT_EQ(d.Write(f), 1);
  const std::vector<uint8_t> b = Bytes(f);
  EXPECT_EQ(f.GetPosition(), b.size());
  ASSERT_GT(b.size(), 992u);
  EXPECT_EQ(U32At(b, 0), 992u);
  EXPECT_EQ(U32At(b, 4), 2u);                    // slot 0 index
  EXPECT_EQ(U32At(b, 4 + 4 * 4), uint32_t(-2));  // slot 4
  EXPECT_EQ(U32At(b, 64), 108u);                 // font cell
  EXPECT_EQ(U32At(b, 172), 0x00302010u);         // colour
  EXPECT_EQ(U32At(b, 176), 40u);                 // text size cell
  EXPECT_EQ(b[228], 1);
  EXPECT_EQ(b[229], 1);
  EXPECT_EQ(U32At(b, 244), 104u);  // text box cell
  // Entry of slot 0's name: count 2, size 8 (count word and two units), right after the record.
  EXPECT_EQ(U32At(b, 604), 2u);
  EXPECT_EQ(U32At(b, 604 + 8), 8u);
  EXPECT_EQ(U32At(b, 604 + 16), 992u);
  EXPECT_EQ(U32At(b, 604 + 3 * 24), 0u);  // slot 3 has no name

  ByteFile in(b);
  VltNoteDef back;
  ASSERT_EQ(back.Read(in), 1);
  ExpectSameMembers(d, back);
  EXPECT_EQ(back.Factor, VltNoteDef::kDefaultFactor);
  EXPECT_EQ(in.GetPosition(), b.size());
}

TEST(VltNoteDef, RefusesWrongRecordsAndClampsDamagedIndexes) {
  KwMemFile f;
  Sample().Write(f);
  std::vector<uint8_t> b = Bytes(f);
  std::vector<uint8_t> wrong = b;
  PutU32(wrong, 0, 864);
  VltNoteDef d;
  ByteFile w(wrong);
  EXPECT_EQ(d.Read(w), 0);
  EXPECT_FALSE(d.IsBound());
  ByteFile shortFile(std::vector<uint8_t>(b.begin(), b.begin() + 500));
  EXPECT_EQ(d.Read(shortFile), 0);

  PutU32(b, 4 + 4 * 5, uint32_t(-7));  // slot 5
  PutU32(b, 4 + 4 * 1, 50);            // slot 1
  ByteFile damaged(b);
  ASSERT_EQ(d.Read(damaged), 1);
  EXPECT_EQ(d.SlotIndex[5], VltNoteDef::kNoField);
  EXPECT_EQ(d.GetSlotField(1, 3), VltNoteDef::kMissingField);
  EXPECT_EQ(d.GetSlotField(0, 3), 2);
  EXPECT_EQ(d.GetSlotField(4, 3), VltNoteDef::kFixedValue);
  EXPECT_EQ(d.GetSlotField(11, 3), VltNoteDef::kNoField);
}

TEST(VltNoteDef, OlderFormReads) {
  // The older record: 864 bytes, the same places up to 347, sixteen 16-byte name entries.
  std::vector<uint8_t> b(864, 0);
  PutU32(b, 0, 864);
  PutU32(b, 4, 0);
  for (int slot = 1; slot < 11; ++slot) PutU32(b, 4 + 4 * slot, uint32_t(-1));
  PutU32(b, 172, 0xABCDEF);
  b[229] = 9;  // not used by this form
  // Slot 0's name "ab" right after the record: entry size 8, count 2, offset 864.
  PutU32(b, 604, 8);
  PutU32(b, 608, 2);
  PutU32(b, 612, 864);
  b.insert(b.end(), {2, 0, 0, 0, uint8_t('a'), 0, uint8_t('b'), 0});
  ByteFile in(b);
  VltNoteDef d;
  ASSERT_EQ(d.ReadV6(in), 1);
  EXPECT_EQ(d.SlotName[0], u"ab");
  EXPECT_EQ(d.TextColor, 0xABCDEF);
  EXPECT_EQ(d.DispHide, 0);
  EXPECT_EQ(d.Factor, VltNoteDef::kDefaultFactor);
  ByteFile again(b);
  EXPECT_EQ(d.Read(again), 0);
}

TEST(VltNoteDef, XmlRoundTrip) {
  VltNoteDef d = Sample();
  d.SlotName[9] = u"a<b&\"c";
  d.SlotIndex[9] = 4;
  const std::string xml = WriteXml(d);
  VltNoteDef back;
  ASSERT_EQ(ReadXml(back, xml), 1) << xml;
  ExpectSameMembers(d, back);
  EXPECT_EQ(back.Factor, VltNoteDef::kDefaultFactor);

  VltNoteDef other;
  EXPECT_EQ(ReadXml(other,
                    "<notedef><NoteField id=\"11\" Index=\"5\" Name=\"x\"/>"
                    "<NOTEFIELD Index=\"3\" Name=\"y\"/><Other>1</Other></notedef>"),
            1);
  EXPECT_EQ(other.SlotIndex[0], 3);
  EXPECT_EQ(other.SlotName[0], u"y");
  for (int slot = 1; slot < 11; ++slot) EXPECT_EQ(other.SlotIndex[slot], -1);
  EXPECT_EQ(ReadXml(other, "<NoteDefs/>"), 0);
  EXPECT_EQ(VltNoteDef::ReadXml(other, nullptr), 0);
}

}  // namespace
