// The project's system environment: its binary block (round trip, missing entries, the
// packed tip flags, unit factors, and blocks whose sizes or offsets do not fit) and its
// <SystemEnvParams> element.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "foundation/KwFile.h"
#include "foundation/KwStartup.h"
#include "model/project/VltSysEnv.h"
#include "platform/CFile.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "xml/COXParser.h"
#include "xml/KwXmlWrite.h"

namespace {

// Byte-level access to a written block: the offset of an entry and little-endian edits.
struct Block {
  std::vector<uint8_t> bytes;
  uint32_t Offset(int entry) const { return Get(32 + 4 * entry); }
  uint32_t Get(size_t at) const {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
  }
  void Put(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(v >> (8 * i));
  }
  void PutF64(size_t at, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) bytes[at + i] = uint8_t(u >> (8 * i));
  }
};

Block Written(const VltSysEnv& env) { return {env.WriteBlockBytes()}; }

class VltSysEnvTest : public ::testing::Test {
 protected:
  void SetUp() override { KwFoundationStartup(runtime); }

  // Parses a document and reads its root element into env.
  int32_t ReadXmlText(VltSysEnv& env, const KwString& text) {
    COXParser parser;
    if (!parser.Parse(text)) return -1;
    const COXParserElement* root = parser.Root();
    for (size_t i = 0; root && i < root->NumObjects(); ++i)
      if (root->GetObject(i)->GetType() == kOxElement)
        return env.ReadXml(static_cast<const COXParserElement*>(root->GetObject(i)));
    return -1;
  }
  static KwString XmlOf(const VltSysEnv& env) {
    KwMemFile file;
    KwXmlWrite writer;
    writer.SetFile(&file);
    writer.SetEncoding(2);
    EXPECT_EQ(env.WriteXml(writer, 0), 1);
    const auto* data = reinterpret_cast<const char*>(file.GetBuffer());
    return KwUtf8ToUtf16(std::string(data, data + file.GetLength()));
  }

  Runtime runtime;
};

}  // namespace

TEST_F(VltSysEnvTest, BlockLayoutAndRoundTripKeepEveryStoredField) {
  VltSysEnv source;
  const Block block = Written(source);
  EXPECT_EQ(block.Get(0), 32u);
  EXPECT_EQ(block.Get(4), block.bytes.size());
  EXPECT_EQ(block.Get(8), 64u);
  EXPECT_EQ(block.Get(12), 0x6000u);
  EXPECT_EQ(block.Offset(1), 288u);
  EXPECT_EQ(block.Offset(0), 0u);
  EXPECT_EQ(block.Offset(36), 0u);
  EXPECT_EQ(block.Offset(57), 0u);
  EXPECT_EQ(block.Offset(2), 292u);
  EXPECT_EQ(block.Offset(56) + 96, block.bytes.size());

  // Every field the block carries, changed from its default, comes back.
  source.CrossHair1 = 1;
  source.MaxTextSize = 20;
  source.Separator = u"／";
  source.MarkSizes[7] = 4.5;
  source.MarkForms[15] = 3;
  source.LengthUnitText = u"(尺)";
  source.LengthUnit = 3.3;
  source.AreaUnitText = u"";
  source.HeightDecimal = 1;
  source.SnapFlag = 0x8000001F;
  source.AttrTipBk = 0;
  source.Tip = {1, 2, 3, 4};
  source.TipFont.SetFaceName(u"Noto Sans CJK JP");
  source.TipFontColor = 0x123456;
  source.CreditText = u"© 地理院";
  source.CreditFont.lfHeight = -20;
  source.CreditBkColor = 0x010203;
  source.PictureCacheSize = 5;
  source.SymbolSizeLimits.MaxSymbolSize = 12;
  source.StatusBar2_Zone = 9;
  VltSysEnv copy;
  CMemFile memory;
  source.WriteBlock(memory);
  memory.Seek(0, CFile::begin);
  ASSERT_EQ(copy.ReadBlock(memory, 0), 1);
  EXPECT_TRUE(copy == source);

  // A fresh pair compares equal too, fonts included.
  VltSysEnv a, b;
  b.TipFont.lfHeight = 99;
  ASSERT_EQ(b.ReadBlockBytes(Written(a).bytes), 1);
  EXPECT_TRUE(a == b);
}

TEST_F(VltSysEnvTest, MissingEntriesKeepTheirValuesAndABadLimitsRecordIsZeroed) {
  VltSysEnv written;
  written.PictureCacheSize = 3;
  written.HeightDecimal = 0;
  Block block = Written(written);
  for (int entry = 36; entry < 64; ++entry) block.Put(32 + 4 * entry, 0);
  VltSysEnv env;
  ASSERT_EQ(env.ReadBlockBytes(block.bytes), 1);
  EXPECT_EQ(env.PictureCacheSize, 8);
  EXPECT_EQ(env.HeightDecimal, 3);
  EXPECT_EQ(env.SymbolSizeLimits.Size, 96);
  EXPECT_EQ(env.SymbolSizeLimits.MinSymbolSize, 0);

  block = Written(written);
  block.Put(block.Offset(56), 80);
  VltSysEnv limited;
  limited.SymbolSizeLimits.MaxSymbolSize = 7;
  ASSERT_EQ(limited.ReadBlockBytes(block.bytes), 1);
  EXPECT_TRUE(limited.SymbolSizeLimits == VltSymbolSizeLimits{.Size = 0});
}

TEST_F(VltSysEnvTest, PackedTipFlagsAndUnitFactorsFollowTheTables) {
  struct Case {
    uint32_t flags;
    int32_t bk, qshape;
  };
  for (const Case& c : {Case{0x101, 1, 1}, Case{0x100, 0, 1}, Case{0x1, 1, 0}, Case{0, 0, 0}}) {
    Block block = Written(VltSysEnv());
    block.Put(block.Offset(34), c.flags);
    VltSysEnv env;
    ASSERT_EQ(env.ReadBlockBytes(block.bytes), 1);
    EXPECT_EQ(env.AttrTipBk, c.bk) << c.flags;
    EXPECT_EQ(env.AttrTipQShape, c.qshape) << c.flags;
  }

  VltSysEnv source;
  source.LengthUnitText = u"(KM)";
  source.LengthUnit = 5;
  source.AreaUnitText = u"(坪)";
  source.HeightUnitText = u"(feet)";
  VltSysEnv env;
  ASSERT_EQ(env.ReadBlockBytes(Written(source).bytes), 1);
  EXPECT_DOUBLE_EQ(env.LengthUnit, 0.001);
  EXPECT_DOUBLE_EQ(env.AreaUnit, 0.30249955381315813);
  EXPECT_DOUBLE_EQ(env.HeightUnit, 3.28084);  // heights use the length table

  source.LengthUnitText = u"(league)";
  ASSERT_EQ(env.ReadBlockBytes(Written(source).bytes), 1);
  EXPECT_DOUBLE_EQ(env.LengthUnit, 5);  // no row: the stored factor counts
  EXPECT_EQ(LengthUnitTable().size(), 11u);
  EXPECT_EQ(AreaUnitTable().size(), 16u);
}

TEST_F(VltSysEnvTest, BlocksWhoseSizesOrOffsetsDoNotFitAreRefusedWithoutAChange) {
  const Block good = Written(VltSysEnv());
  struct Case {
    const char* what;
    std::function<void(Block&)> spoil;
  };
  const Case cases[] = {
      {"header size", [](Block& b) { b.Put(0, 28); }},
      {"total beyond the data", [](Block& b) { b.Put(4, uint32_t(b.bytes.size() + 1)); }},
      {"total below the table", [](Block& b) { b.Put(4, 100); }},
      {"negative total", [](Block& b) { b.Put(4, 0x80000000u); }},
      {"offset past the end", [](Block& b) { b.Put(32 + 4 * 3, uint32_t(b.bytes.size())); }},
      {"offset inside the table", [](Block& b) { b.Put(32 + 4 * 3, 40); }},
      {"fixed entry cut by the end", [](Block& b) { b.Put(32 + 4 * 16, uint32_t(b.bytes.size() - 8)); }},
      {"string longer than the block", [](Block& b) { b.Put(b.Offset(7), 0x100000); }},
      {"cut short", [](Block& b) { b.bytes.resize(200); }},
  };
  for (const Case& c : cases) {
    Block bad = good;
    c.spoil(bad);
    VltSysEnv env;
    env.LengthDecimal = 6;
    env.Separator = u"|";
    KwClearLastError();
    EXPECT_EQ(env.ReadBlockBytes(bad.bytes), 0) << c.what;
    EXPECT_EQ(env.LengthDecimal, 6) << c.what;
    EXPECT_EQ(env.Separator, u"|") << c.what;
    EXPECT_EQ(KwGetLastError().code, kKwErrBadFormat) << c.what;

    // Through a file the same block is refused before anything is allocated from it.
    CMemFile memory;
    memory.Write(bad.bytes.data(), uint32_t(bad.bytes.size()));
    memory.Seek(0, CFile::begin);
    EXPECT_EQ(env.ReadBlock(memory, 0), 0) << c.what;
  }

  // Counts outside 1..0x4000000 give the empty text and are no error.
  Block empty = good;
  empty.Put(empty.Offset(7), uint32_t(-5));
  VltSysEnv env;
  ASSERT_EQ(env.ReadBlockBytes(empty.bytes), 1);
  EXPECT_EQ(env.Separator, u"");
}

TEST_F(VltSysEnvTest, XmlWritesEveryLineAndReadsBackWhatTheReaderTakes) {
  VltSysEnv source;
  source.MinViewScaleDenomi = 2500;
  source.Separator = u"a<b";
  source.LengthUnitText = u"(km)";
  source.LengthUnit = 0.001;
  source.SnapFlag = 0x1F;
  source.StatusBar3 = 23;
  source.MarkForms[4] = 1;
  source.Tip = {1, 0, 0, 0};
  source.TipFontColor = RGB(10, 20, 30);
  source.ApertureSize = 9;
  const KwString text = XmlOf(source);
  EXPECT_NE(text.find(u"<ENV1 MinViewScaleDenomi=\"2500\""), KwString::npos);
  EXPECT_NE(text.find(u"SnapFlag=\"0000001F\" />"), KwString::npos);
  EXPECT_NE(text.find(u"Separator=\"a&lt;b\" />"), KwString::npos);
  EXPECT_NE(text.find(u"Tip1=\"1\" Tip2=\"0\" Tip3=\"0\" Tip4=\"0\">"), KwString::npos);

  VltSysEnv env;
  ASSERT_EQ(ReadXmlText(env, text), 1);
  EXPECT_EQ(env.MinViewScaleDenomi, 2500);
  EXPECT_EQ(env.Separator, u"a<b");
  EXPECT_EQ(env.SnapFlag, 0x1Fu);
  EXPECT_EQ(env.StatusBar3, 23);
  EXPECT_EQ(env.MarkForms[4], 1);
  EXPECT_EQ(env.Tip, source.Tip);
  EXPECT_EQ(env.TipFontColor, source.TipFontColor);
  EXPECT_EQ(env.ApertureSize, 3.0);  // written, not read back
}

TEST_F(VltSysEnvTest, XmlReaderIgnoresCaseUnknownChildrenAndOtherElements) {
  VltSysEnv env;
  ASSERT_EQ(ReadXmlText(env,
                        u"<systemenvparams><env1 crosshair1=\"1\" DisplayDPI=\"96\"/>"
                        u"<ENV2 ApertureSize=\"9\" SnapFlag=\"1F\" StatusBar1=\"23.9\" LengthUnitText=\"(CM)\""
                        u" LengthUnit=\"7\"/><Other CrossHair2=\"1\"/>"
                        u"<ENV3 AttrTip=\"0\"><Font Name=\"X\"/></ENV3></systemenvparams>"),
            1);
  EXPECT_EQ(env.CrossHair1, 1);
  EXPECT_EQ(env.CrossHair2, 0);
  EXPECT_EQ(env.ApertureSize, 3.0);
  EXPECT_EQ(env.SnapFlag, 31u);
  EXPECT_EQ(env.StatusBar1, 23);
  EXPECT_DOUBLE_EQ(env.LengthUnit, 100.0);  // the table wins over the stored factor
  EXPECT_EQ(env.AttrTip, 0);
  EXPECT_EQ(env.TipFont.FaceName(), u"X");
  EXPECT_EQ(env.TipFontColor, 0u);  // a font without a colour keeps the colour

  VltSysEnv other;
  other.CrossHair1 = 5;
  EXPECT_EQ(ReadXmlText(other, u"<Params><ENV1 CrossHair1=\"1\"/></Params>"), 0);
  EXPECT_EQ(other.CrossHair1, 5);
}
