// The printer settings block and the print frame blocks: their binary and XML forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/KwStartup.h"
#include "model/base/AuxPrintInfo.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/project/VltModelStartup.h"
#include "platform/CFile.h"
#include "platform/Runtime.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/PrinterInfo.h"
#include "support/TestSupport.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlWrite.h"
#include "platform/KwFormat.h"

namespace {

std::vector<uint8_t> Bytes(CMemFile& file) {
  std::vector<uint8_t> out(size_t(file.GetLength()));
  file.Seek(0, CFile::begin);
  file.Read(out.data(), uint32_t(out.size()));
  return out;
}

template <class Block>
std::vector<uint8_t> Written(Block& block) {
  CMemFile file;
  block.WriteBlock(file);
  return Bytes(file);
}

template <class Block>
int ReadFrom(Block& block, const std::vector<uint8_t>& bytes) {
  CMemFile file;
  file.Write(bytes.data(), uint32_t(bytes.size()));
  file.Seek(0, CFile::begin);
  return block.ReadBlock(file, int64_t(bytes.size()));
}

class PrintBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    PrintLayoutStartup(runtime);
    KwXmlSetCommentClock([]() -> int64_t { return 1700000000; });
  }
  void TearDown() override { KwXmlSetCommentClock(nullptr); }
  Runtime runtime;
};

// A narrow device mode of 156 bytes plus driver bytes, as an older print dialog stored it.
std::vector<uint8_t> NarrowDevMode(uint16_t extra) {
  std::vector<uint8_t> b(156 + extra, 0);
  const char name[] = "Printer A";
  std::memcpy(b.data(), name, sizeof name);
  b[36] = 156;
  b[38] = uint8_t(extra);
  b[44] = 2;  // orientation: landscape
  b[46] = 9;  // paper: A4
  const char form[] = "A4";
  std::memcpy(b.data() + 70, form, sizeof form);
  b[102] = 96;
  for (uint16_t i = 0; i < extra; ++i) b[156 + i] = uint8_t(0xA0 + i);
  return b;
}

std::vector<uint8_t> NarrowDevNames() {
  std::vector<uint8_t> b(8, 0);
  auto add = [&](const char* s, int field) {
    b[size_t(2 * field)] = uint8_t(b.size());
    for (const char* p = s; *p; ++p) b.push_back(uint8_t(*p));
    b.push_back(0);
  };
  add("winspool", 0);
  add("Printer A", 1);
  add("LPT1:", 2);
  return b;
}

TEST_F(PrintBlocksTest, DeviceModesAndNamesConvertAndRefuseShortBlocks) {
  const std::vector<uint8_t> wide = PrinterInfo::DevModeFromStored(NarrowDevMode(6));
  ASSERT_EQ(wide.size(), 226u);
  EXPECT_EQ(wide[68], 220);
  EXPECT_EQ(wide[70], 6);
  EXPECT_EQ(wide[0], 'P');
  EXPECT_EQ(wide[2], 'r');
  EXPECT_EQ(wide[76], 2);
  EXPECT_EQ(wide[78], 9);
  EXPECT_EQ(wide[102], 'A');
  EXPECT_EQ(wide[104], '4');
  EXPECT_EQ(wide[166], 96);
  EXPECT_EQ(wide[220], 0xA0);
  EXPECT_EQ(wide[225], 0xA5);
  // A wide block passes as it is; one whose driver bytes are missing is refused.
  EXPECT_EQ(PrinterInfo::DevModeFromStored(wide), wide);
  EXPECT_TRUE(PrinterInfo::DevModeFromStored(std::span(wide).first(224)).empty());
  EXPECT_TRUE(PrinterInfo::DevModeFromStored(std::vector<uint8_t>(100, 0)).empty());

  const std::vector<uint8_t> names = PrinterInfo::DevNamesAnsiToWide(NarrowDevNames());
  ASSERT_GE(names.size(), 8u);
  auto at = [&](int field) {
    KwString s;
    for (size_t i = size_t(2 * (names[size_t(2 * field)] | names[size_t(2 * field + 1)] << 8)); i + 1 < names.size(); i += 2) {
      const char16_t c = char16_t(names[i] | names[i + 1] << 8);
      if (!c) break;
      s.push_back(c);
    }
    return s;
  };
  EXPECT_EQ(at(0), u"winspool");
  EXPECT_EQ(at(1), u"Printer A");
  EXPECT_EQ(at(2), u"LPT1:");
  // An offset past the block reads nothing beyond it.
  std::vector<uint8_t> bad = NarrowDevNames();
  bad[2] = 250;
  EXPECT_FALSE(PrinterInfo::DevNamesAnsiToWide(bad).empty());
}

TEST_F(PrintBlocksTest, PrinterXmlRoundTripAndItsRules) {
  PrinterInfo info;
  info.Type = PrinterInfo::kBitmapPrinter;
  info.BitmapPrinterDPI = 300;
  info.BitmapPrinterSizeX = 2480;
  info.BitmapPrinterSizeY = 3508;
  info.BitmapPrinter32 = 1;
  info.dx = 1.23456;
  info.dy = -2;
  info.Default = 1;
  info.FormName = u"A4 <縦>";
  info.DevMode = PrinterInfo::DevModeFromStored(NarrowDevMode(4));
  info.DevNames = PrinterInfo::DevNamesAnsiToWide(NarrowDevNames());
  const std::vector<uint8_t> first = Written(info);
  const std::string text(first.begin(), first.end());
  EXPECT_NE(text.find("BitmapPrinterSizeY=\"3508\""), std::string::npos);
  EXPECT_NE(text.find("dx=\"1.235\""), std::string::npos);
  PrinterInfo back;
  EXPECT_EQ(ReadFrom(back, first), 1);
  EXPECT_EQ(back.DevMode, info.DevMode);
  EXPECT_EQ(back.DevNames, info.DevNames);
  EXPECT_EQ(back.BitmapPrinterDPI, 300);
  EXPECT_TRUE(back.FormName.empty());  // written, never read
  EXPECT_TRUE(back.IsValid());
  back.FormName = info.FormName;
  back.dx = info.dx;
  EXPECT_EQ(Written(back), first);

  // Another kind writes Type alone; reading it leaves the bitmap values.
  info.Type = PrinterInfo::kDevicePrinter;
  const std::vector<uint8_t> device = Written(info);
  EXPECT_EQ(std::string(device.begin(), device.end()).find("BitmapPrinterDPI"), std::string::npos);
  PrinterInfo kept;
  kept.BitmapPrinterDPI = 77;
  ReadFrom(kept, device);
  EXPECT_EQ(kept.Type, 1);
  EXPECT_EQ(kept.BitmapPrinterDPI, 77);

  // xmllint accepts the document.
  trh_test::TempDir dir;
  const std::filesystem::path path = dir / "printer.xml";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(first.data()), std::streamsize(first.size()));
  EXPECT_EQ(std::system(("xmllint --noout '" + path.string() + "'").c_str()), 0);

  // Text that does not parse changes nothing and still answers 1.
  PrinterInfo same;
  same.Copy(back);
  const std::string junk = "<VltPrinterInfo><VltPrinter Type=\"2\"";
  EXPECT_EQ(ReadFrom(same, std::vector<uint8_t>(junk.begin(), junk.end())), 1);
  EXPECT_EQ(same.Type, back.Type);
}

TEST_F(PrintBlocksTest, NarrowDevNamesAreConvertedAndAWideAttributeIsTheDefault) {
  PrinterInfo narrow;
  narrow.DevNames = NarrowDevNames();  // as if stored narrow
  narrow.DevMode = PrinterInfo::DevModeFromStored(NarrowDevMode(0));
  std::vector<uint8_t> xml = Written(narrow);
  std::string text(xml.begin(), xml.end());
  const size_t at = text.find("<DevNames Wide=\"1\">");
  ASSERT_NE(at, std::string::npos);
  PrinterInfo a, b;
  std::string asNarrow = text;
  asNarrow.replace(at, 19, "<DevNames Wide=\"0\">");
  ReadFrom(a, std::vector<uint8_t>(asNarrow.begin(), asNarrow.end()));
  EXPECT_EQ(a.DevNames, PrinterInfo::DevNamesAnsiToWide(NarrowDevNames()));
  std::string absent = text;
  absent.replace(at, 19, "<DevNames>");
  ReadFrom(b, std::vector<uint8_t>(absent.begin(), absent.end()));
  EXPECT_EQ(b.DevNames, NarrowDevNames());  // taken as it is
  // A stored device mode of an unknown layout keeps the one held.
  PrinterInfo held;
  held.DevMode = {1, 2, 3};
  PrinterInfo unknown;
  unknown.DevMode = std::vector<uint8_t>(50, 7);
  unknown.DevNames = {1};
  const std::vector<uint8_t> unknownXml = Written(unknown);
  ReadFrom(held, unknownXml);
  EXPECT_EQ(held.DevMode, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(PrintBlocksTest, StockFontsArePinned) {
  const LOGFONTW gui = PrintDefaultGuiFont();
  EXPECT_EQ(gui.FaceName(), u"MS UI Gothic");
  EXPECT_EQ(gui.lfHeight, -12);
  const LOGFONTW ansi = PrintAnsiVarFont();
  EXPECT_EQ(ansi.FaceName(), u"MS Sans Serif");
  EXPECT_EQ(ansi.lfHeight, -11);
}

PrintFrameInfo SampleFrame() {
  PrintFrameInfo f;
  f.Title = u"図郭";
  f.Texts[0].Disp = 1;
  f.Texts[0].Text = u"{TITLE} 1:{SCALE}";
  f.Texts[0].Extra = {5, 6, 0};  // absent
  f.Texts[11].Text = u"右下";
  f.Texts[11].Extra = {1.5, 2.5, 9};
  f.FrameInSpace = _FRECT{1, 2, 3, 4};
  f.FrameOutPen.Color = RGB(255, 0, 0);
  f.Mantissa = 3;
  f.Km = 256;
  f.F3 = 1;
  return f;
}

TEST_F(PrintBlocksTest, FrameBinaryFormRoundTrips) {
  PrintFrameInfo frame = SampleFrame();
  const std::vector<uint8_t> first = Written(frame);
  PrintFrameInfo back;
  ASSERT_EQ(ReadFrom(back, first), 1);
  EXPECT_EQ(back.Title, u"図郭");
  EXPECT_EQ(back.Texts[0].Text, frame.Texts[0].Text);
  EXPECT_EQ(back.Texts[0].Extra[2], 0);      // not written, not read
  EXPECT_EQ(back.Texts[11].Extra[0], 1.5);
  EXPECT_EQ(back.Texts[11].Extra[2], 1.0);   // present: read as 1.0 whatever was stored
  EXPECT_EQ(back.FrameInSpace.maxy, 4);
  EXPECT_EQ(back.FrameOutPen.Color, RGB(255, 0, 0));
  EXPECT_NEAR(back.FrameInPen.Width, 0.25, 1e-6);
  EXPECT_EQ(back.Km, 0);  // one byte: 256 reads back as 0
  EXPECT_EQ(back.F3, 1);
  back.Texts[11].Extra[2] = 9;
  back.Km = 256;
  EXPECT_EQ(Written(back), first);

  // A short or wrong-sized header changes nothing.
  PrintFrameInfo untouched = SampleFrame();
  std::vector<uint8_t> wrong = first;
  wrong[0] = 0x80;
  EXPECT_EQ(ReadFrom(untouched, wrong), 0);
  EXPECT_EQ(ReadFrom(untouched, std::vector<uint8_t>(first.begin(), first.begin() + 100)), 0);
  EXPECT_EQ(untouched.Title, u"図郭");
  EXPECT_EQ(untouched.Mantissa, 3);

  // Stored with fewer texts: those are read, the others keep their values.
  std::vector<uint8_t> fewer = first;
  fewer[276 + 4] = 2;
  PrintFrameInfo partial;
  partial.Texts[11].Text = u"kept";
  ReadFrom(partial, fewer);
  EXPECT_EQ(partial.Texts[0].Text, frame.Texts[0].Text);
  EXPECT_EQ(partial.Texts[11].Text, u"kept");
}

TEST_F(PrintBlocksTest, FrameXmlKeepsFullIntegersAndOnlyIndexesOneToTwelve) {
  PrintFrameInfo frame = SampleFrame();
  CMemFile file;
  VltXmlWrite writer;
  writer.SetFile(&file);
  writer.SetEncoding(2);
  writer.WriteDeclaration();
  frame.WriteXml(writer, 0);
  std::vector<uint8_t> xml = Bytes(file);
  std::string text(xml.begin(), xml.end());
  text.insert(text.rfind("</PrintFrameInfo>"),
              "<FrameText Index=\"0\" Disp=\"1\" Text=\"zero\"/><FrameText Index=\"13\" Disp=\"1\" Text=\"thirteen\"/>");
  VltBaseParser parser(0);
  std::vector<uint8_t> buffer(text.begin(), text.end());
  buffer.push_back(0);
  ASSERT_TRUE(parser.ParseBuffer(buffer.data(), buffer.size() - 1));
  PrintFrameInfo back;
  EXPECT_EQ(back.ReadXml(parser, parser.Root()), 1);
  EXPECT_EQ(back.Title, u"図郭");
  EXPECT_EQ(back.Km, 256);
  EXPECT_EQ(back.Mantissa, 3);
  EXPECT_EQ(back.Texts[0].Text, frame.Texts[0].Text);
  EXPECT_EQ(back.Texts[11].Text, u"右下");
  EXPECT_EQ(back.FrameInSpace.maxy, 4);
  EXPECT_EQ(back.FrameOutPen.Color, RGB(255, 0, 0));
  for (const PrintFrameText& t : back.Texts) {
    EXPECT_NE(t.Text, u"zero");
    EXPECT_NE(t.Text, u"thirteen");
  }
}

TEST_F(PrintBlocksTest, FrameRecordsNestedInPrintSettingsAreRealFrames) {
  AuxPrintInfo aux;
  ASSERT_NE(dynamic_cast<PrintFrameInfo*>(aux.Frame.get()), nullptr);
  static_cast<PrintFrameInfo&>(*aux.Frame).Title = u"nested";
  const std::vector<uint8_t> first = Written(aux);
  AuxPrintInfo back;
  ASSERT_EQ(ReadFrom(back, first), 1);
  EXPECT_EQ(static_cast<PrintFrameInfo&>(*back.Frame).Title, u"nested");
  EXPECT_EQ(Written(back), first);
}

TEST_F(PrintBlocksTest, FrameFilesAreLocalOnly) {
  trh_test::TempDir dir;
  PrintFrame frame;
  frame.Info = SampleFrame();
  const KwString path = KwUtf8ToUtf16((dir / "frame.pfi").string());
  ASSERT_TRUE(frame.SaveBlockFile(path));
  PrintFrame loaded;
  EXPECT_TRUE(loaded.LoadBlockFile(path));
  EXPECT_EQ(loaded.Info.Title, u"図郭");
  EXPECT_FALSE(loaded.LoadBlockFile(u"https://example.invalid/frame.pfi"));
  EXPECT_FALSE(loaded.LoadBlockFile(KwUtf8ToUtf16((dir / "missing.pfi").string())));
}

}  // namespace

#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "render/layout/VltPrintInfo.h"
#include "render/layout/WinPrintInfo.h"

namespace {

TEST_F(PrintBlocksTest, WinPrintInfoKeepsThePrinterKindAndBitmapFlagTogether) {
  struct Case {
    int32_t bitmapFlag, kind;
    bool validDevice;
    int32_t flagAfter, kindAfter;
  };
  const Case cases[] = {{1, 2, false, 1, 2}, {1, 0, false, 0, 0}, {1, 0, true, 0, 1}, {0, 0, true, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bitmapFlag << " " << c.kind << " " << c.validDevice);
    WinPrintInfo info;
    info.BitmapPrinter = c.bitmapFlag;
    info.Printer.Type = c.kind;
    if (c.validDevice) {
      info.Printer.DevMode = PrinterInfo::DevModeFromStored(NarrowDevMode(0));
      info.Printer.DevNames = PrinterInfo::DevNamesAnsiToWide(NarrowDevNames());
    }
    WinPrintInfo back;
    ASSERT_EQ(ReadFrom(back, Written(info)), 1);
    EXPECT_EQ(back.BitmapPrinter, c.flagAfter);
    EXPECT_EQ(back.Printer.Type, c.kindAfter);
  }
}

TEST_F(PrintBlocksTest, WinPrintInfoBinaryAndXmlForms) {
  WinPrintInfo info;
  info.PathName = u"@Clipboard@";
  info.ScaleDenomi = 25000;
  info.PrintViewRect = _ROTRECT{1, 2, 300, 200, 15};
  info.Frame.Title = u"枠";
  info.TextOverPrintLen = 0.123456f;
  info.sz = u"備考 & <注>";
  info.PrintFrameColor = 0x80102030;
  info.FrameEx = 1;
  info.FrameExtended.Margins = _FRECT{5, 6, 7, 8};
  info.FrameExtended.Texts.emplace_back();
  info.FrameExtended.Texts.back().Text = u"透かし";
  const std::vector<uint8_t> first = Written(info);
  WinPrintInfo back;
  ASSERT_EQ(ReadFrom(back, first), 1);
  EXPECT_EQ(back.PathName, u"@Clipboard@");
  EXPECT_EQ(back.PrintViewRect.angle, 15);
  EXPECT_EQ(back.Frame.Title, u"枠");
  EXPECT_EQ(Written(back), first);  // the extended frame came back too
  WinPrintInfo copied(back);
  EXPECT_EQ(Written(copied), first);

  // XML: the texts and the rectangle; two decimals for overprint lengths; no extended frame.
  CMemFile file;
  VltXmlWrite writer;
  writer.SetFile(&file);
  writer.SetEncoding(2);
  writer.WriteDeclaration();
  info.WriteXml(writer, 0);
  std::vector<uint8_t> xml = Bytes(file);
  std::string text(xml.begin(), xml.end());
  EXPECT_NE(text.find("TextOverPrintLen=\"0.12\""), std::string::npos);
  trh_test::TempDir dir;
  std::ofstream((dir / "w.xml").string(), std::ios::binary) << text;
  EXPECT_EQ(std::system(("xmllint --noout '" + (dir / "w.xml").string() + "'").c_str()), 0);
  VltBaseParser parser(0);
  xml.push_back(0);
  ASSERT_TRUE(parser.ParseBuffer(xml.data(), xml.size() - 1));
  WinPrintInfo fromXml;
  fromXml.ReadXml(parser, parser.Root());
  EXPECT_EQ(fromXml.PathName, u"@Clipboard@");
  EXPECT_EQ(fromXml.sz, info.sz);
  EXPECT_EQ(fromXml.PrintViewRect.width, 300);
  EXPECT_EQ(fromXml.PrintFrameColor, 0x80102030u);
  EXPECT_EQ(fromXml.Frame.Title, u"枠");
  EXPECT_FLOAT_EQ(fromXml.TextOverPrintLen, 0.12f);
  EXPECT_NE(Written(fromXml), first);  // the extended frame does not travel in XML

  // The older attribute TextOverPrint only ever sets bit 0, in whichever order it comes.
  for (const auto& [attrs, expected] : {std::pair<std::string, int32_t>{"TextOverPrint=\"1\" OverPrint=\"2\"", 2},
                                        {"OverPrint=\"2\" TextOverPrint=\"1\"", 3}}) {
    std::string doc = "<WinPrintInfo><FrameInfo " + attrs + "/></WinPrintInfo>";
    VltBaseParser p(0);
    std::vector<uint8_t> b(doc.begin(), doc.end());
    b.push_back(0);
    ASSERT_TRUE(p.ParseBuffer(b.data(), b.size() - 1));
    WinPrintInfo w;
    w.ReadXml(p, p.Root());
    EXPECT_EQ(w.OverPrint, expected) << attrs;
  }
}

TEST_F(PrintBlocksTest, PrintSettingObjects) {
  VltPrintInfo a, b;
  EXPECT_EQ(b.GetId(), a.GetId() + 1);
  EXPECT_EQ(a.GetName(), KwFormat(u"PrintInfo-%d", int32_t(a.GetId())));
  WinPrintInfo loose;
  EXPECT_EQ(VltPrintInfo::FromWinPrintInfo(&loose), nullptr);
  EXPECT_EQ(VltPrintInfo::FromWinPrintInfo(&b.Win), &b);
  double w = -1, h = -1;
  EXPECT_EQ(a.GetCurrentQRect(), nullptr);
  EXPECT_EQ(a.GetCurrentPaperSize(w, h), 0);
  EXPECT_EQ(w, -1);
  a.CurType = VltPrintInfo::kAuxPrint;
  EXPECT_EQ(a.GetCurrentPaperSize(w, h), 1);
  EXPECT_EQ(w, 800);

  // Binary body: PrintView keeps its low byte.
  a.PrintView = 256;
  a.CurType = VltPrintInfo::kWinPrint;
  a.Win.ScaleDenomi = 10000;
  CMemFile file;
  ASSERT_TRUE(a.WriteBody(file, nullptr, nullptr));
  file.Seek(0, CFile::begin);
  VltPrintInfo back;
  ASSERT_TRUE(back.ReadBody(file, nullptr, nullptr));
  EXPECT_EQ(back.PrintView, 0);
  EXPECT_EQ(back.CurType, 1);
  EXPECT_EQ(back.Win.ScaleDenomi, 10000);
  EXPECT_EQ(back.GetName(), a.GetName());
  // A short header changes nothing.
  CMemFile shortFile;
  const uint8_t few[10] = {};
  shortFile.Write(few, sizeof few);
  shortFile.Seek(0, CFile::begin);
  EXPECT_FALSE(back.ReadBody(shortFile, nullptr, nullptr));
  EXPECT_EQ(back.CurType, 1);
}

TEST_F(PrintBlocksTest, PrintSettingsTravelInsideAProjectFile) {
  trh_test::TempDir dir;
  const KwString path = KwUtf8ToUtf16((dir / "print.trh").string());
  {
    VltMgr project(0);
    auto* layer = new VltLayer();
    layer->SetName(u"L");
    project.AddLayer(layer);
    auto* info = dynamic_cast<VltPrintInfo*>(project.GetPrintInfo());
    ASSERT_NE(info, nullptr);
    info->CurType = VltPrintInfo::kWinPrint;
    info->Win.PathName = u"@Clipboard@";
    info->Win.Frame.Title = u"図郭";
    info->SetModified(1);
    int32_t error = 0;
    ASSERT_TRUE(project.SaveFile(path, &error, nullptr)) << error;
  }
  VltMgr opened(0);
  int32_t error = 0;
  ASSERT_TRUE(opened.LoadFile(path, &error, nullptr)) << error;
  auto* info = dynamic_cast<VltPrintInfo*>(opened.GetPrintInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->CurType, 1);
  EXPECT_EQ(info->Win.PathName, u"@Clipboard@");
  EXPECT_EQ(info->Win.Frame.Title, u"図郭");
}

}  // namespace

#include "raster/image/VltImage.h"
#include "render/layout/PrintFrameEx.h"

namespace {

TEST_F(PrintBlocksTest, ExtendedFrameKeepsItsItemsAndRecords) {
  // An empty block: the header and the four fixed records.
  PrintFrameEx empty;
  empty.Margins = _FRECT{1, 2, 3, 4};
  empty.SecondReal = 0.75f;
  const std::vector<uint8_t> emptyBytes = Written(empty);
  EXPECT_EQ(emptyBytes.size(), 528u + 128 + 120 + 112 + 104);
  PrintFrameEx emptyBack;
  ASSERT_EQ(ReadFrom(emptyBack, emptyBytes), 1);
  EXPECT_EQ(emptyBack.Margins.maxy, 4);
  EXPECT_EQ(emptyBack.SecondReal, 0.75f);

  PrintFrameEx block;
  FrameExPicture image;
  image.Kind = 0;
  image.Value = 7;       // not read back for kind 0
  image.Name = u"name";  // written, not read back
  image.Image = std::make_unique<VltImage>();
  ASSERT_TRUE(image.Image->Create(4, 3, 24, 0, nullptr, true));
  image.Rect = _FRECT{10, 20, 30, 40};
  block.Pictures.push_back(image);
  FrameExPicture named;
  named.Kind = 1;
  named.Value = 9;
  named.Name = u"ロゴ";
  block.Pictures.push_back(named);
  FrameExPicture none;  // kind 0 without an image: written, not read back
  block.Pictures.push_back(none);
  FrameExPicture other;
  other.Kind = 2;
  block.Pictures.push_back(other);
  block.Texts.emplace_back();  // an empty text still stores its terminator
  block.Texts.emplace_back();
  block.Texts.back().Text = u"注記";
  block.Texts.back().Values = {1, 2, 3, 4, 5};
  block.FirstSwitch = 1;
  block.FirstValues = {11, 12, 13, 14, 15};
  block.ThirdRect = _FRECT{1, 1, 2, 2};

  PrintFrameEx back;
  ASSERT_EQ(ReadFrom(back, Written(block)), 1);
  ASSERT_EQ(back.Pictures.size(), 2u);
  EXPECT_EQ(back.Pictures[0].Value, 0);
  EXPECT_TRUE(back.Pictures[0].Name.empty());
  ASSERT_NE(back.Pictures[0].Image, nullptr);
  EXPECT_EQ(back.Pictures[0].Image->GetWidth(), 4);
  EXPECT_EQ(back.Pictures[0].Rect.maxy, 40);
  EXPECT_EQ(back.Pictures[1].Name, u"ロゴ");
  EXPECT_EQ(back.Pictures[1].Value, 9);
  ASSERT_EQ(back.Texts.size(), 2u);
  EXPECT_TRUE(back.Texts[0].Text.empty());
  EXPECT_EQ(back.Texts[1].Text, u"注記");
  EXPECT_EQ(back.Texts[1].Values[4], 5);
  EXPECT_EQ(back.FirstValues, block.FirstValues);
  EXPECT_EQ(back.ThirdRect.maxx, 2);

  // A copy duplicates the images and clears the target first; onto itself it changes nothing.
  PrintFrameEx copy;
  copy.Texts.resize(5);
  copy.Copy(back);
  EXPECT_EQ(copy.Texts.size(), 2u);
  ASSERT_NE(copy.Pictures[0].Image, nullptr);
  EXPECT_NE(copy.Pictures[0].Image.get(), back.Pictures[0].Image.get());
  copy.Copy(copy);
  EXPECT_EQ(copy.Pictures.size(), 2u);

  // A header of the wrong size reads nothing.
  std::vector<uint8_t> bad = Written(block);
  bad[0] = 1;
  PrintFrameEx untouched;
  untouched.Margins = _FRECT{9, 9, 9, 9};
  EXPECT_EQ(ReadFrom(untouched, bad), 0);
  EXPECT_EQ(untouched.Margins.minx, 9);
}

}  // namespace
