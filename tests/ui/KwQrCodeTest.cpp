#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/KwCodePage.h"
#include "support/TestSupport.h"
#include "ui/qr/KwQrCode.h"

namespace {

std::vector<QRSegment> Segments(const std::string& bytes, int32_t group = 0) {
  auto qr = std::make_unique<QREncoder>();
  EXPECT_TRUE(BuildQRSegments(*qr, group, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())));
  return {qr->segments, qr->segments + qr->segmentCount};
}

std::string Describe(const std::vector<QRSegment>& segs) {
  std::string s;
  for (const QRSegment& g : segs) s += "NABK"[g.mode] + std::to_string(g.length) + " ";
  return s;
}

std::unique_ptr<QREncoder> Encode(const std::string& bytes, int32_t level, int32_t version = 0, int32_t mask = -1) {
  auto qr = std::make_unique<QREncoder>();
  if (!EncodeQRData(*qr, level, version, version == 0, mask, reinterpret_cast<const uint8_t*>(bytes.data()),
                    int32_t(bytes.size())))
    return nullptr;
  return qr;
}

uint32_t Le32(const PackedDib& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

// The symbol enlarged four times as a grey map, read back by zbarimg; nothing when it reads nothing.
std::string ReadWithZbar(const PackedDib& dib, const std::filesystem::path& file) {
  const int32_t side = int32_t(Le32(dib, 4));
  const uint32_t stride = ((uint32_t(side) * 24 + 31) & ~31u) / 8;
  constexpr int kScale = 4;
  std::ofstream out(file, std::ios::binary);
  out << "P5\n" << side * kScale << " " << side * kScale << "\n255\n";
  for (int32_t y = 0; y < side * kScale; ++y) {
    const uint8_t* row = dib.data() + 40 + stride * size_t(side - 1 - y / kScale);
    for (int32_t x = 0; x < side * kScale; ++x) out.put(char(row[3 * (x / kScale)]));
  }
  out.close();
  const std::string command = "zbarimg -q --raw '" + file.string() + "' 2>/dev/null";
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

TEST(QrSegmentsTest, RunsJoinWhereThatSavesBits) {
  struct Case {
    std::string bytes;
    const char* want;
  } cases[] = {
      {"0123456789", "N10 "},
      {"ABC123", "A6 "},                 // 46 bits against 30 + 24
      {"A1234567890123", "A1 N13 "},     // 19 + 58 bits against 90
      {"abc", "B3 "},                    // lower case is byte mode
      {"ab1cd", "B5 "},                  // a short digit run between byte runs folds in
      {"abcdefgh0123456789012345678901234567890", "B8 N31 "},
      {"\x92\x6e\x90\x7d", "K4 "},       // a Kanji pair each
      {"AB\x92", "B3 "},                 // a lone lead byte at the end is a byte, and pulls "AB" in
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(Segments(c.bytes)), c.want) << c.bytes;
}

TEST(QrEncodeTest, VersionGrowsByOneCodewordAcrossTheGroupBoundary) {
  // 180 bytes fill version 9-M exactly (4 + 8 + 1440 bits, 182 codewords); one more needs
  // the 16-bit count of version 10.
  EXPECT_EQ(QRDataCodewords(9, kQrLevelM), 182);
  auto nine = Encode(std::string(180, 'a'), kQrLevelM);
  auto ten = Encode(std::string(181, 'a'), kQrLevelM);
  ASSERT_TRUE(nine && ten);
  EXPECT_EQ(nine->version, 9);
  EXPECT_EQ(ten->version, 10);
  EXPECT_EQ(ten->bitCount, 4 + 16 + 1448 + 4);  // with the terminator
}

TEST(QrEncodeTest, EmptyAndTooLongTextsGiveNothing) {
  EXPECT_TRUE(MakeQRCodeDib(u"", kQrLevelM, 1).empty());
  EXPECT_FALSE(EncodeQRCode(std::string(2953, 'a'), kQrLevelL, 0).empty());  // 4 + 16 + 23,624 bits
  EXPECT_TRUE(EncodeQRCode(std::string(2954, 'a'), kQrLevelL, 0).empty());
  EXPECT_TRUE(EncodeQRCode(std::string(1300, 'a'), kQrLevelH, 0).empty());
  EXPECT_TRUE(Encode("x", kQrLevelM, 1, 9) == nullptr);  // mask out of range
  // A requested version too small for the text fails unless a larger one is allowed.
  auto qr = std::make_unique<QREncoder>();
  const std::string text(100, 'a');
  const auto* b = reinterpret_cast<const uint8_t*>(text.data());
  EXPECT_EQ(EncodeQRData(*qr, kQrLevelM, 2, 0, -1, b, 100), 0);
  EXPECT_EQ(EncodeQRData(*qr, kQrLevelM, 2, 1, -1, b, 100), 1);
  EXPECT_EQ(qr->version, 6);
  EXPECT_EQ(EncodeQRData(*qr, kQrLevelM, 12, 0, -1, b, 100), 1);
  EXPECT_EQ(qr->version, 12);
}

TEST(QrEncodeTest, BitmapIsTheSymbolWithItsMarginBottomUp) {
  for (int32_t margin : {0, 2}) {
    const PackedDib dib = MakeQRCodeDib(u"A", kQrLevelM, margin);
    const uint32_t side = 21 + 2 * uint32_t(margin), stride = margin ? 76 : 64;
    ASSERT_EQ(dib.size(), 40 + stride * side);
    EXPECT_EQ(Le32(dib, 0), 40u);
    EXPECT_EQ(Le32(dib, 4), side);
    EXPECT_EQ(Le32(dib, 8), side);
    EXPECT_EQ(dib[12] | dib[13] << 8, 1);
    EXPECT_EQ(dib[14] | dib[15] << 8, 24);
    EXPECT_EQ(Le32(dib, 16), 0u);
    EXPECT_EQ(Le32(dib, 20), stride * side);
    const auto view = ViewDib(&dib);
    ASSERT_TRUE(view);
    // The top-left finder's corner is black at (margin, margin) from the top; the margin is white.
    const uint8_t* top = dib.data() + 40 + stride * (side - 1 - margin);
    EXPECT_EQ(top[3 * margin], 0);
    EXPECT_EQ(top[3 * (margin + 7)], 255);  // the separator
    if (margin) {
      EXPECT_EQ(top[0], 255);
      EXPECT_EQ(dib[40 + stride * (side - 1)], 255);
    }
  }
}

TEST(QrEncodeTest, ChosenMaskIsTheFirstWithTheLowestPenalty) {
  for (const std::string text : {"HELLO WORLD", "https://example.jp/map?x=1", "0000000000000000"}) {
    auto chosen = Encode(text, kQrLevelQ);
    ASSERT_TRUE(chosen);
    int32_t penalties[8];
    for (int32_t m = 0; m < 8; ++m) penalties[m] = QRMaskPenalty(*Encode(text, kQrLevelQ, chosen->version, m));
    for (int32_t m = 0; m < 8; ++m) {
      if (m < chosen->mask) {
        EXPECT_GT(penalties[m], penalties[chosen->mask]) << text << " mask " << m;
      } else {
        EXPECT_GE(penalties[m], penalties[chosen->mask]) << text << " mask " << m;
      }
    }
  }
}

TEST(QrEncodeTest, DecodesToTheTextGiven) {
  if (std::system("command -v zbarimg >/dev/null 2>&1") != 0) GTEST_SKIP() << "zbarimg is not installed";
  trh_test::TempDir dir;
  std::u16string long2000;
  for (int i = 0; long2000.size() < 2000; ++i) long2000 += u"map-" + KwUtf8ToUtf16(std::to_string(i)) + u";";
  long2000.resize(2000);
  const std::u16string cases[] = {
      u"0123456789012345",
      u"HTTP://EXAMPLE.JP/A B$%*+-./:",
      u"https://example.jp/map?lat=35.68&lon=139.76",
      u"地図",
      u"地図 ABC123 map 1:25000 東京都千代田区",
      long2000,
      u"caf\u00e9 \U0001F5FA \u4E3D",  // é, an emoji and a hanzi that code page 932 lacks
  };
  for (const std::u16string& text : cases) {
    for (int32_t level : {kQrLevelL, kQrLevelM}) {
      const PackedDib dib = MakeQRCodeDib(text, level, 2);
      ASSERT_FALSE(dib.empty()) << KwUtf16ToUtf8(text);
      EXPECT_EQ(ReadWithZbar(dib, dir / "qr.pgm"), KwUtf16ToUtf8(text)) << "level " << level;
    }
  }
}

TEST(QrEncodeTest, MatricesEqualAnIndependentEncoder) {
  if (!trh_test::HaveSystemPythonModule("segno")) GTEST_SKIP() << "python3-segno is not installed";
  struct Case {
    std::string text;  // UTF-8; Kanji cases are sent as code page 932
    int32_t version, level, mask;
    const char* mode;
  } cases[] = {
      {"01234567", 1, kQrLevelM, 2, "numeric"},
      {"HELLO WORLD", 2, kQrLevelQ, 5, "alphanumeric"},
      {"hello,map", 3, kQrLevelL, 0, "byte"},
      {"地図", 1, kQrLevelH, 7, "kanji"},
      {std::string(300, '7'), 10, kQrLevelM, 3, "numeric"},
      {std::string(700, 'x'), 27, kQrLevelQ, 6, "byte"},
      {std::string(1200, 'Q'), 40, kQrLevelH, 1, "alphanumeric"},
      {"A", 7, kQrLevelL, 4, "alphanumeric"},
  };
  std::string input;
  for (const Case& c : cases)
    input += c.text + "\t" + std::to_string(c.version) + "\t" + "LMQH"[c.level] + "\t" + std::to_string(c.mask) +
             "\t" + c.mode + "\n";
  const auto out = trh_test::RunSystemPython(
      "import sys, segno, segno.encoder\n"
      "# The oracle adds a whole zero codeword when the terminator ends on a codeword boundary;\n"
      "# the standard pads only up to the boundary.\n"
      "segno.encoder.write_padding_bits = lambda buff, version, length: buff.extend([0] * (-length % 8))\n"
      "for line in open(sys.argv[1], encoding='utf-8'):\n"
      "    t, v, e, m, mode = line.rstrip('\\n').split('\\t')\n"
      "    q = segno.make_qr(t, version=int(v), error=e, mask=int(m), mode=mode, boost_error=False)\n"
      "    print(''.join(''.join('1' if b else '0' for b in row) for row in q.matrix))\n",
      input);
  ASSERT_TRUE(out);
  std::istringstream lines(*out);
  for (const Case& c : cases) {
    std::string want;
    std::getline(lines, want);
    const std::string bytes = std::string(c.mode) == "kanji" ? KwStringToSjis(KwUtf8ToUtf16(c.text)) : c.text;
    auto qr = Encode(bytes, c.level, c.version, c.mask);
    ASSERT_TRUE(qr) << c.text;
    std::string got;
    for (int32_t y = 0; y < qr->size; ++y)
      for (int32_t x = 0; x < qr->size; ++x) got += (qr->modules[x][y] & 0x11) ? '1' : '0';
    EXPECT_EQ(got, want) << c.mode << " version " << c.version;
  }
}

TEST(QrEncodeTest, PenaltyOfPlainMatrices) {
  auto qr = std::make_unique<QREncoder>();
  qr->size = 21;
  std::memset(qr->modules, 0, sizeof qr->modules);
  // One run of 21 in each of 42 lines (19 each), 400 blocks (3 each), balance 10 x (50 / 5).
  EXPECT_EQ(QRMaskPenalty(*qr), 42 * 19 + 400 * 3 + 100);
  for (int x = 0; x < 21; ++x)
    for (int y = 0; y < 21; ++y) qr->modules[x][y] = (x + y) % 2 ? 0x01 : 0x00;
  EXPECT_EQ(QRMaskPenalty(*qr), 0);  // 221 of 441 light: 50 percent
  // A finder-like pattern at the left edge of row 0, the rest of that row light.
  for (int x = 0; x < 21; ++x) qr->modules[x][0] = (x < 7 && x != 1 && x != 5) ? 0x10 : 0x20;
  const int32_t withPattern = QRMaskPenalty(*qr);
  qr->modules[6][0] = 0x20;  // broken: 1011100
  // The pattern's 40 at the edge, and the light run after it two shorter (14 against 16).
  EXPECT_EQ(withPattern - QRMaskPenalty(*qr), 40 - 2);
}
