#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ModelXmlTestUtil.h"
#include "foundation/KwStartup.h"
#include "graphics/KwDib.h"
#include "model/base/VltBase.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltImageFiles.h"
#include "model/base/VltKeptObject.h"
#include "model/base/VltXmlWrite.h"
#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "support/TestSupport.h"

using namespace model_xml_test;

namespace {

// Records every XML operation it receives; for a child element named "Sub" it pushes a
// sub-object that records into the same log with the prefix "S.".
struct Recorder : VltBase {
  explicit Recorder(std::vector<std::string>& log, std::string prefix = "R.") : m_log(log), m_prefix(prefix) {}
  void XmlBeginChild(const COXParserElement* e, VltBaseParser* p) override {
    Note("begin", e);
    if (m_prefix == "R." && e->GetName() == u"Sub") {
      sub = std::make_unique<Recorder>(m_log, "S.");
      p->PushTarget(sub.get());
    }
  }
  int32_t ReadXmlElement(const COXParserElement* e, VltBaseParser*) override {
    Note("read", e);
    return 1;
  }
  void XmlEndChild(const COXParserElement* e, VltBaseParser*) override { Note("endchild", e); }
  void XmlEndObject(VltBaseParser*) override { m_log.push_back(m_prefix + "endobject"); }
  void Note(const char* what, const COXParserElement* e) {
    m_log.push_back(m_prefix + what + ":" + KwUtf16ToUtf8(e->GetName()));
  }
  std::unique_ptr<Recorder> sub;
  std::vector<std::string>& m_log;
  std::string m_prefix;
};

std::vector<std::string> RunHooks(const char* xml) {
  std::vector<std::string> log;
  Recorder root(log);
  VltBaseParser parser(1);
  parser.PushTarget(&root);
  EXPECT_TRUE(parser.ParseString(KwUtf8ToUtf16(xml)));
  return log;
}

// A 24- or 1-bit picture of 3 x 2 pixels.
PackedDib SmallDib(int bits) {
  const uint8_t colors[8] = {0, 0, 0, 0, 255, 255, 255, 0};
  return NewDib(nullptr, 3, 2, bits, bits == 1 ? colors : nullptr, bits == 1 ? 2 : 0, 0x5A);
}

// A raster image stand-in whose save writes a small file.
struct FakeImage : VltXmlImageSource {
  VltBase object;
  int32_t bits = 24;
  bool fail = false;
  std::vector<std::pair<KwString, int32_t>> saves;
  VltBase& ImageObject() override { return object; }
  int32_t GetBitCount() const override { return bits; }
  bool SaveImageAs(const KwString& path, int32_t tiff) override {
    saves.push_back({path, tiff});
    object.SetPathName(path);  // as a real save would
    if (fail) return false;
    trh_test::WriteFileBytes(KwUtf16ToUtf8(path), "img");
    return true;
  }
};

struct FailingCodec : VltImageFileCodec {
  PackedDib Load(const KwString&) override { return {}; }
  bool Save(const PackedDib&, const KwString&, int32_t) override {
    KwSetLastError(kKwErrNotAvailable, u"disk refused");
    return false;
  }
};

class XmlFrame : public ::testing::Test {
 protected:
  void SetUp() override { KwFoundationStartup(runtime); }
  Runtime runtime;
  trh_test::TempDir dir;
  KwString docPath = KwUtf8ToUtf16((dir / "town.xml").string());
};

}  // namespace

TEST_F(XmlFrame, HooksReachTheTargetStackInDocumentOrder) {
  const std::vector<std::string> expected = {"R.begin:[Root]", "R.begin:Doc",  "R.begin:Sub",  "S.read:X",
                                             "S.begin:Y",      "S.endchild:Y", "S.read:Y",     "S.endobject",
                                             "R.endchild:Sub", "R.read:Sub",   "R.read:Empty", "R.endchild:Doc",
                                             "R.read:Doc",     "R.endobject"};
  EXPECT_EQ(RunHooks("<Doc><Sub a=\"1\"><X/><Y>t</Y></Sub><Empty/></Doc>"), expected);
}

TEST_F(XmlFrame, AnEmptyChildGetsNoBeginAndNoSubObject) {
  const std::vector<std::string> log = RunHooks("<Doc><Sub/></Doc>");
  const std::vector<std::string> expected = {"R.begin:[Root]", "R.begin:Doc", "R.read:Sub",
                                             "R.endchild:Doc", "R.read:Doc",  "R.endobject"};
  EXPECT_EQ(log, expected);
}

TEST_F(XmlFrame, LocalNamesAndSafeFileNames) {
  COXParserElement gml(u"gml:Name"), plain(u"Name"), deep(u"a:b:c"), none;
  EXPECT_EQ(KwString(XmlLocalName(&gml)), u"Name");
  EXPECT_EQ(KwString(XmlLocalName(&plain)), u"Name");
  EXPECT_EQ(KwString(XmlLocalName(&deep)), u"c");
  EXPECT_EQ(XmlLocalName(&none), nullptr);

  KwString safe;
  EXPECT_EQ(MakeSafeFileName(u"C:\\a.b", safe), 1);
  EXPECT_EQ(safe, u"C__a_b");
  EXPECT_EQ(MakeSafeFileName(u"Map 1", safe), 0);
  EXPECT_EQ(safe, u"Map 1");
  EXPECT_EQ(MakeSafeFileName(u"地図/1", safe), 1);
  EXPECT_EQ(safe, u"地図_1");
  EXPECT_EQ(MakeSafeFileName(KwString(2000, u'x'), safe), 0);
  EXPECT_EQ(safe.size(), 1022u);
}

TEST_F(XmlFrame, MemoIsACDataSectionThatReadsBack) {
  const std::string text = WriteDoc([](VltXmlWrite& w) { w.WriteMemo(1, u"一行目\r\n<two> & ]]> three"); });
  EXPECT_NE(text.find("<!--  Memo Data -->"), std::string::npos);
  EXPECT_TRUE(XmlLintAcceptsText(text));
  Parsed parsed(text);
  KwString memo;
  ASSERT_TRUE(KwXmlGetTextMultiline(parsed.Find(u"Memo"), memo));
  EXPECT_EQ(memo, u"一行目\r\n<two> & ]]> three");
}

TEST_F(XmlFrame, SideImagesAreNumberedPerNameAndKeepTheImagesBinding) {
  FakeImage first, second, mono;
  first.object.SetName(u"Map");
  second.object.SetName(u"Map");
  mono.object.SetName(u"Mono");
  mono.bits = 1;
  first.object.ClearModified();
  VltXmlWrite writer;
  writer.SetFilePath(docPath);
  const KwString a = writer.WriteImage(first);
  const KwString b = writer.WriteImage(second);
  const KwString c = writer.WriteImage(mono);
  const std::string folder = (dir / "town.Images").string() + "/";
  EXPECT_EQ(KwUtf16ToUtf8(a), folder + "Map.png");
  EXPECT_EQ(KwUtf16ToUtf8(b), folder + "Map-2.png");
  EXPECT_EQ(KwUtf16ToUtf8(c), folder + "Mono.tif");
  EXPECT_EQ(mono.saves.at(0).second, 4);               // one-bit pictures as CCITT group 4
  EXPECT_TRUE(first.object.GetRawPathName().empty());  // the save's rename was undone
  EXPECT_FALSE(first.object.IsModified());
}

TEST_F(XmlFrame, AFailedPictureSaveIsReportedAndNotReferenced) {
  FakeImage image;
  image.object.SetName(u"Map");
  image.fail = true;
  VltXmlWrite writer;
  writer.SetFilePath(docPath);
  EXPECT_TRUE(writer.WriteImage(image).empty());
  EXPECT_NE(KwGetLastError().message.find(u"Map.png"), KwString::npos);

  FailingCodec failing;
  VltImageFileCodec* previous = VltSetImageFileCodec(&failing);
  ArcPen pen;
  PackedDib dib = SmallDib(24);
  pen.PatternBitmap = std::make_shared<std::vector<uint8_t>>(dib);
  const std::string text = WriteDoc([&](VltXmlWrite& w) { w.WriteArcPen(1, pen, 0); }, docPath);
  VltSetImageFileCodec(previous);
  EXPECT_EQ(text.find("BitmapFile"), std::string::npos);
}

TEST_F(XmlFrame, PatternBitmapsGoBesideTheDocumentAndReadBack) {
  VltXmlWrite writer;
  writer.SetFilePath(docPath);
  auto dib = std::make_shared<std::vector<uint8_t>>(SmallDib(24));
  auto mono = std::make_shared<std::vector<uint8_t>>(SmallDib(1));
  const KwString first = writer.WritePatternBitmap(dib, u"ArcPenPat");
  const KwString second = writer.WritePatternBitmap(mono, u"ArcPenPat");
  const std::string folder = (dir / "town.Images").string() + "/";
  EXPECT_EQ(KwUtf16ToUtf8(first), folder + "ArcPenPat-1.png");
  EXPECT_EQ(KwUtf16ToUtf8(second), folder + "ArcPenPat-2.tif");
  ASSERT_TRUE(std::filesystem::exists(KwUtf16ToUtf8(second)));

  // The reader resolves a path relative to the document too.
  Parsed parsed("<Doc><BitmapFile>town.Images/ArcPenPat-1.png</BitmapFile></Doc>", docPath);
  PackedDib back = parsed.parser.ReadImageRef(parsed.Find(u"BitmapFile"));
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(DibHeader(back).biWidth, 3);
  EXPECT_EQ(DibHeader(back).biHeight, 2);
  Parsed missing("<Doc><BitmapFile>nowhere.png</BitmapFile></Doc>", docPath);
  EXPECT_TRUE(missing.parser.ReadImageRef(missing.Find(u"BitmapFile")).empty());
}

TEST_F(XmlFrame, AnElementNoSubsystemClaimsIsKeptAndWrittenBack) {
  // A project-like object that hands its display mode to whatever the registry makes.
  struct Project : VltBase {
    std::unique_ptr<VltBase> mode;
    void XmlBeginChild(const COXParserElement* e, VltBaseParser* p) override {
      if (XmlNameIs(e->GetName(), u"VltDispMode")) {
        mode = VltCreateHandoff(u"VltDispMode");
        p->PushTarget(mode.get());
      }
    }
  };
  Project project;
  VltBaseParser parser(1);
  parser.PushTarget(&project);
  ASSERT_TRUE(
      parser.ParseString(u"<Proj><VltDispMode Name=\"a&amp;b\" N=\"3\"><Step Kind=\"Grid\">x &lt; 2</Step><!-- note -->"
                         u"<Empty/></VltDispMode></Proj>"));
  auto* kept = dynamic_cast<VltKeptObject*>(project.mode.get());
  ASSERT_NE(kept, nullptr);
  const std::string text = WriteDoc([&](VltXmlWrite& w) { kept->WriteXmlElement(w, 1, nullptr); });
  EXPECT_NE(text.find("<VltDispMode Name=\"a&amp;b\" N=\"3\">"), std::string::npos);
  EXPECT_NE(text.find("<Step Kind=\"Grid\">"), std::string::npos);
  EXPECT_NE(text.find("x &lt; 2"), std::string::npos);
  EXPECT_NE(text.find("<Empty/>"), std::string::npos);
  EXPECT_TRUE(XmlLintAcceptsText(text));

  // A registered subsystem gets the element instead.
  VltRegisterHandoff(u"vltdispmode", [] { return std::unique_ptr<VltBase>(new VltBase()); });
  EXPECT_EQ(dynamic_cast<VltKeptObject*>(VltCreateHandoff(u"VltDispMode").get()), nullptr);
  VltRegisterHandoff(u"VltDispMode", nullptr);
  EXPECT_NE(dynamic_cast<VltKeptObject*>(VltCreateHandoff(u"VltDispMode").get()), nullptr);
}
