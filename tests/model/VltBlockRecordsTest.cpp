#include <gtest/gtest.h>

#include <filesystem>

#include "ModelTestUtil.h"
#include "foundation/KwFile.h"
#include "model/base/AuxPrintInfo.h"
#include "model/base/GLLinkBase.h"
#include "model/base/ImagePrintInfo.h"
#include "model/base/VltChartDef.h"
#include "model/base/VltPrintFrameSlot.h"
#include "support/TestSupport.h"

using namespace model_test;

namespace {

KwString U16(const std::filesystem::path& p) { return KwUtf8ToUtf16(p.string()); }

VltChartDef Chart(int32_t kind, size_t labels, size_t colors, size_t fields) {
  VltChartDef chart;
  chart.Kind = kind;
  for (size_t i = 0; i < labels; ++i) chart.Labels.push_back(u"L" + KwString(1, char16_t(u'0' + i)));
  for (size_t i = 0; i < colors; ++i) chart.Colors.push_back(0xFF000000u | uint32_t(0x10 * (i + 1)));
  for (size_t i = 0; i < fields; ++i) chart.Fields.push_back(int32_t(i + 3));
  return chart;
}

template <class Record>
std::vector<uint8_t> Written(Record& record) {
  KwMemFile file;
  record.WriteBlock(file);
  return Bytes(file);
}

// A record that counts its bytes, for the block-file operations.
struct Numbers : VltBlockData {
  int32_t value = 0;
  int ReadBlock(CFile& file, int64_t length) override { return length >= 4 && file.Read(&value, 4) == 4; }
  int WriteBlock(CFile& file) override {
    file.Write(&value, 4);
    return 1;
  }
};

}  // namespace

TEST(VltChartDef, LayoutKindFollowsTheListCounts) {
  struct {
    int32_t kind;
    size_t labels, colors, fields;
    int32_t expected;
  } cases[] = {{1, 3, 3, 3, 2}, {2, 3, 3, 2, 1}, {1, 3, 2, 3, 0}, {3, 3, 3, 3, 0}, {1, 0, 0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Chart(c.kind, c.labels, c.colors, c.fields).GetLayoutKind(), c.expected) << c.kind << c.fields;
}

TEST(VltChartDef, OpaqueColoursAreStoredWithoutAlphaAndComeBackOpaque) {
  VltChartDef chart = Chart(1, 3, 3, 3);
  chart.ValueFactor = 2.5;
  chart.Scale.Ctrl = 1;
  chart.Scale.MaxDenomi = 25000;
  std::vector<uint8_t> b = Written(chart);
  EXPECT_EQ(U32At(b, 0), 552u);
  EXPECT_EQ(b[168], 0);
  EXPECT_EQ(b[145], 1);  // bar flag default
  const uint32_t colorsAt = U32At(b, 440);
  EXPECT_EQ(U32At(b, 444), 3u);
  EXPECT_EQ(U32At(b, colorsAt), 0x10u);  // alpha cleared
  // The label table holds offsets from its own start.
  const uint32_t labelsAt = U32At(b, 424);
  EXPECT_EQ(labelsAt, 552u);
  EXPECT_EQ(U32At(b, labelsAt), 12u);
  EXPECT_EQ(U32At(b, labelsAt + 12), 2u);  // count of "L0"

  ByteFile file(b);
  VltChartDef back;
  ASSERT_TRUE(back.ReadBlock(file, int64_t(b.size())));
  EXPECT_EQ(back.Colors, chart.Colors);
  EXPECT_EQ(back.Labels, chart.Labels);
  EXPECT_EQ(back.Fields, chart.Fields);
  EXPECT_EQ(back.ValueFactor, 2.5);
  EXPECT_EQ(back.Scale, chart.Scale);

  chart.Colors[1] = 0x80123456;
  b = Written(chart);
  EXPECT_EQ(b[168], 1);
  ByteFile translucent(b);
  ASSERT_TRUE(back.ReadBlock(translucent, int64_t(b.size())));
  EXPECT_EQ(back.Colors, chart.Colors);
}

TEST(VltChartDef, EmptyListsWriteNothingAndLyingCountsAreRefused) {
  VltChartDef chart;
  std::vector<uint8_t> b = Written(chart);
  EXPECT_EQ(b.size(), 552u);
  EXPECT_EQ(U64At(b, 424), 0u);

  VltChartDef bars = Chart(2, 2, 2, 2);
  b = Written(bars);
  PutU32(b, 436, 0x40000000);  // field count far beyond the record
  ByteFile file(b);
  VltChartDef back = Chart(1, 1, 1, 1);
  ASSERT_TRUE(back.ReadBlock(file, int64_t(b.size())));
  EXPECT_TRUE(back.Fields.empty());
  EXPECT_EQ(back.Labels.size(), 2u);

  std::vector<uint8_t> shortHead(100, 0);
  ByteFile tiny(shortHead);
  back.Kind = 7;
  EXPECT_FALSE(back.ReadBlock(tiny, 100));
  EXPECT_EQ(back.Kind, 7);
}

TEST(ImagePrintInfo, RoundTripsAndKeepsOutputValuesWhenTheSectionIsMissing) {
  ImagePrintInfo info;
  info.SizeX = 1024;
  info.PathName = u"/out/map.png";
  info.ViewRect = {1, 2, 3, 4, 0.5};
  info.ClickMap.Values[13] = 99;
  info.JpegQ = 70;
  info.TempDbRec = 5;
  std::vector<uint8_t> b = Written(info);
  EXPECT_EQ(U32At(b, 0), 652u);
  EXPECT_EQ(U32At(b, 16), 1024u);
  ImagePrintInfo back;
  ByteFile file(b);
  ASSERT_TRUE(back.ReadBlock(file, int64_t(b.size())));
  EXPECT_EQ(back.PathName, u"/out/map.png");
  EXPECT_EQ(back.ViewRect.angle, 0.5);
  EXPECT_EQ(back.ClickMap.Values[13], 99);
  EXPECT_EQ(back.JpegQ, 70);
  EXPECT_EQ(back.TempDbRec, 0);  // not stored
  ImagePrintInfo copy(info);
  EXPECT_EQ(copy.TempDbRec, 5);  // but copied
  EXPECT_EQ(copy.ClickMap, info.ClickMap);

  std::fill(b.begin() + 220, b.begin() + 236, 0);  // no image-output section
  ByteFile without(b);
  ImagePrintInfo fresh;
  ASSERT_TRUE(fresh.ReadBlock(without, int64_t(b.size())));
  EXPECT_EQ(fresh.ECWRatio, 20);
  EXPECT_EQ(fresh.JpegQ, 92);
  EXPECT_EQ(fresh.TpColor, 0xC0C0C0u);
}

TEST(ClickMapInfo, IsExactly128BytesAndRefusesOtherLengths) {
  ClickMapInfo map;
  std::vector<uint8_t> b = Written(map);
  ASSERT_EQ(b.size(), 128u);
  EXPECT_EQ(U32At(b, 16 + 4 * 2), 1u);  // D is the third of B..M
  for (int64_t length : {127, 129}) {
    std::vector<uint8_t> bytes = b;
    bytes.resize(size_t(length), 0);
    ByteFile file(bytes);
    EXPECT_FALSE(map.ReadBlock(file, length));
  }
}

TEST(AuxPrintInfo, HeadLayoutAndANestedFrameThatPassesThrough) {
  AuxPrintInfo info;
  info.Text1 = u"title";
  info.Texts3[2] = u"third";
  info.Rect1 = {10, 20, 30, 40, 0};
  info.Tail = {7, 8};
  std::vector<uint8_t> frame(40, 0xAB);
  {
    ByteFile source(frame);
    info.Frame->ReadBlock(source, 40);
  }
  std::vector<uint8_t> b = Written(info);
  EXPECT_EQ(U32At(b, 0), 772u);
  EXPECT_EQ(U32At(b, 72), 1u);
  EXPECT_EQ(U32At(b, 84), 400u);
  EXPECT_EQ(U32At(b, 184), 1u);
  EXPECT_EQ(U32At(b, 192), 7u);
  EXPECT_EQ(U32At(b, 452), 8u);
  EXPECT_EQ(U32At(b, 196 + 4), 5u);  // count of the first text
  EXPECT_EQ(U32At(b, 212 + 32 + 4), 5u);
  EXPECT_EQ(U32At(b, 260), 40u);  // frame record size

  AuxPrintInfo back;
  ByteFile file(b);
  ASSERT_TRUE(back.ReadBlock(file, int64_t(b.size())));
  EXPECT_EQ(back.Text1, u"title");
  EXPECT_EQ(back.Texts3[2], u"third");
  EXPECT_EQ(back.GetPrintArea().cy, 20);
  EXPECT_EQ(back.GetOutputWidth(), 800);
  EXPECT_EQ(static_cast<VltRawBlock*>(back.Frame.get())->Bytes(), frame);
  AuxPrintInfo copy(back);
  EXPECT_EQ(Written(copy), b);
}

TEST(GLLinkBase, NamesAreRecordedOnlyWhenAllowedAndAnEmptyEntryStillReads) {
  GLLinkBase link;  // the setting is off by default: no personal data
  EXPECT_EQ(link.Valid, 1);
  EXPECT_TRUE(link.UserName.empty());
  EXPECT_TRUE(link.ComputerName.empty());
  EXPECT_NE(link.SaveTime, 0);

  link.UserName = u"someone";
  link.SaveTime = 1234;
  KwMemFile file;
  link.Write(file);
  std::vector<uint8_t> b = Bytes(file);
  EXPECT_EQ(U32At(b, 0), 416u);
  EXPECT_EQ(U32At(b, 4), 1536u);
  EXPECT_EQ(U32At(b, 32), 1u);
  EXPECT_EQ(U64At(b, 48), 416u);
  GLLinkBase back;
  ByteFile full(b);
  ASSERT_TRUE(back.Read(full, int64_t(b.size())));
  EXPECT_EQ(back.UserName, u"someone");
  EXPECT_EQ(back.SaveTime, 1234);

  PutU32(b, 32, 0);
  ByteFile empty(b);
  GLLinkBase none;
  none.UserName = u"held";
  none.Valid = 0;
  ASSERT_TRUE(none.Read(empty, int64_t(b.size())));
  EXPECT_EQ(none.UserName, u"held");
  EXPECT_EQ(none.Valid, 1);
}

TEST(VltBlockData, BlockFilesReplaceTheOldFileWholeAndKeepGenerations) {
  trh_test::TempDir dir;
  const KwString path = U16(dir / "print.dat");
  Numbers record;
  record.value = 1;
  ASSERT_TRUE(record.SaveBlockFile(path));
  trh_test::WriteFileBytes(dir / "print$1.dat", "x");
  trh_test::WriteFileBytes(dir / "print$4.dat", "x");
  record.value = 2;
  int generation = 0;
  ASSERT_TRUE(record.SaveBlockFileAs(path, &generation));
  EXPECT_EQ(generation, 5);
  Numbers old, now;
  ASSERT_TRUE(old.LoadBlockFile(U16(dir / "print$5.dat")));
  ASSERT_TRUE(now.LoadBlockFile(path));
  EXPECT_EQ(old.value, 1);
  EXPECT_EQ(now.value, 2);
  // No temporary sibling is left behind.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 4);

  // A record that cannot write itself leaves the old file as it was.
  struct Failing : Numbers {
    int WriteBlock(CFile& file) override {
      file.Write("zz", 2);
      throw CFileException(CFileException::genericException, -1, u"");
    }
  } failing;
  EXPECT_FALSE(failing.SaveBlockFile(path));
  ASSERT_TRUE(now.LoadBlockFile(path));
  EXPECT_EQ(now.value, 2);

  Numbers copy;
  ASSERT_TRUE(copy.CopyFrom(now));
  EXPECT_EQ(copy.value, 2);
  EXPECT_FALSE(copy.LoadBlockFile(U16(dir / "absent.dat")));
}
