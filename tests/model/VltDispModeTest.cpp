// Display modes: defaults and lookups, the draw order's completion, the binary body in its
// current and older forms (with the built-in templates), the XML element, and storing and
// applying layer settings through a stand-in layer tree.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwStartup.h"
#include "foundation/KwSystemInfo.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltModelStartup.h"
#include "model/render/VltDispMode.h"
#include "platform/Runtime.h"
#include "resources/dispmode/DispModeTemplates.h"
#include "support/TestSupport.h"
#include "tests/model/ModelXmlTestUtil.h"

namespace {

namespace At = DispModeBlockAt;

class DispModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    KwSetProfilePath(KwUtf8ToUtf16((dir / "App.ini").string()).c_str());
  }
  Runtime runtime;
  trh_test::TempDir dir;
};

std::vector<uint8_t> Body(VltDispMode& mode, int32_t flags = VltDispMode::kWriteAll) {
  KwMemFile file;
  EXPECT_EQ(mode.WriteBinary(file, flags), 1);
  return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

int ReadBody(VltDispMode& mode, std::vector<uint8_t> bytes, int32_t* error = nullptr) {
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  return mode.ReadBody(file, error, nullptr) ? 1 : 0;
}

// Offset of the 272-byte header: right after the info block and its checksum.
size_t HeaderAt(const std::vector<uint8_t>& body) {
  uint32_t total;
  std::memcpy(&total, body.data() + 16, 4);
  return total + 8;
}
int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void PutI32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
// Header entry i: {size, count, offset}.
size_t EntryAt(const std::vector<uint8_t>& body, int i) { return HeaderAt(body) + 16 + 16 * size_t(i); }

LayerDispMode Entry(const char16_t* title, int32_t status = 1) {
  LayerDispMode e;
  e.LayerTitle = title;
  e.LayerStatus = status;
  return e;
}

DrawOrderCodes Codes(std::initializer_list<uint16_t> codes) {
  DrawOrderCodes out;
  for (uint16_t c : codes) out.push_back({0, 0, c});
  return out;
}

// ---- the mode -------------------------------------------------------------------------

TEST_F(DispModeTest, NewModeCarriesItsDefaults) {
  VltDispMode mode;
  EXPECT_EQ(mode.GetName(), KwIsJapanese() ? KwString(u"標準") : KwString(u"Standard"));
  EXPECT_FALSE(mode.IsModified());
  const DispModeBlock& b = mode.Block();
  EXPECT_EQ(b.GetInt(At::Size), 520);
  EXPECT_EQ(b.GetInt(At::Version), 5);
  for (int at : {At::Wai, At::WaLine, At::BkPicture, At::GridCoord, At::GridAuto, At::SemiCoordConv, At::Union,
                 At::QuickShape, At::EShapes, At::ShapeFlags})
    EXPECT_EQ(b[at], 1) << at;
  for (int at : {At::Grid, At::GridCross, At::ChukiAlign, At::AgencyTileMode, At::DrawLayerMode, At::GridParams2})
    EXPECT_EQ(b[at], 0) << at;
  const uint8_t* fg = b.FlagSet(At::Foreground);
  const uint8_t* bg = b.FlagSet(At::Background);
  const uint8_t wantFg[19] = {1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1};
  const uint8_t wantBg[19] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
  EXPECT_EQ(std::memcmp(fg, wantFg, 19), 0);
  EXPECT_EQ(std::memcmp(bg, wantBg, 19), 0);
  EXPECT_EQ(mode.GetLayerDispModeCount(), 0);
  EXPECT_TRUE(mode.DrawOrder().empty());
  EXPECT_EQ(mode.GetLayerDispMode(-1), nullptr);
  mode.AddLayerDispMode(Entry(u"\\a"));
  EXPECT_NE(mode.GetLayerDispMode(0), nullptr);
  EXPECT_EQ(mode.GetLayerDispMode(1), nullptr);
}

TEST_F(DispModeTest, FindLayerDispModeTakesThreePasses) {
  VltDispMode mode;
  for (const char16_t* t : {u"\\道路\\国道", u"\\河川", u"国道", u"\\区域\\河川"}) mode.AddLayerDispMode(Entry(t));
  EXPECT_EQ(mode.FindLayerDispMode(u"国道"), mode.GetLayerDispMode(2));  // exact title first
  EXPECT_EQ(mode.FindLayerDispMode(u"河川"), mode.GetLayerDispMode(1));  // without the first backslash
  VltDispMode folders;
  folders.AddLayerDispMode(Entry(u"\\道路\\国道"));
  EXPECT_EQ(folders.FindLayerDispMode(u"国道"), folders.GetLayerDispMode(0));  // after the last backslash
  EXPECT_EQ(folders.FindLayerDispMode(u"\\国道"), nullptr);                    // a leading backslash: exact only
  EXPECT_EQ(folders.FindLayerDispMode(u"国"), nullptr);
  EXPECT_EQ(folders.FindLayerDispMode(u""), nullptr);
  EXPECT_EQ(folders.FindLayerDispMode(nullptr), nullptr);
}

TEST_F(DispModeTest, GridParamsOfSetZeroDropReservedBytes) {
  VltDispMode mode;
  DispModeBlock& b = mode.Block();
  b[At::Grid] = 1;
  b[At::GridType] = 7;
  b[At::GridExtra + 2] = 1;
  b.SetPoint(At::GridSpace, {100, 50, 0});
  GridParams in;
  for (size_t i = 0; i < GridParams::kSize; ++i) in.Bytes[i] = uint8_t(0xA0 + i);
  mode.SetGridParams(1, in);
  GridParams set0, set1;
  set0.Bytes.fill(0xEE);
  mode.GetGridParams(0, set0);
  mode.GetGridParams(1, set1);
  EXPECT_EQ(set1, in);
  EXPECT_EQ(set0.Bytes[0], 1);
  EXPECT_EQ(set0.Bytes[4], 7);
  EXPECT_EQ(set0.Bytes[10], 1);
  for (int i : {6, 7, 12, 13, 14, 15}) EXPECT_EQ(set0.Bytes[size_t(i)], 0) << i;
  double x;
  std::memcpy(&x, set0.Bytes.data() + 16, 8);
  EXPECT_EQ(x, 100);
  set0.Bytes[6] = 9;
  set0.Bytes[5] = 3;
  mode.SetGridParams(0, set0);
  EXPECT_EQ(b[At::GridTypeUsed], 3);
  EXPECT_EQ(b[At::GridTypeUsed + 1], 0);
  EXPECT_FALSE(mode.IsModified());
}

int g_events = 0;
int64_t CountEvents(int32_t code, int32_t, int32_t, int32_t, int64_t, int64_t) {
  if (code == VltDispMode::kModelEvent) ++g_events;
  return 0;
}

TEST_F(DispModeTest, ModifiedFlagEventsCopyAndReadOnly) {
  VltSetModelEventHook(&CountEvents);
  NotifyLevelPush(5);
  g_events = 0;
  VltDispMode source;
  source.SetName(u"元");
  source.DrawOrder() = Codes({2, 41});
  source.AddLayerDispMode(Entry(u"\\a", 2));
  source.SetModified(0);
  g_events = 0;
  source.SetModified(1);
  EXPECT_EQ(g_events, 1);
  source.SetModified(1);
  EXPECT_EQ(g_events, 1);  // unchanged value: no event

  VltDispMode copy;
  copy.CopyFrom(source);
  EXPECT_TRUE(source.IsModified());
  EXPECT_FALSE(copy.IsModified());
  EXPECT_EQ(copy.GetChangeSerial(), source.GetChangeSerial());
  EXPECT_EQ(copy.GetName(), u"元");
  EXPECT_EQ(copy.DrawOrder(), source.DrawOrder());
  ASSERT_EQ(copy.GetLayerDispModeCount(), 1);
  EXPECT_EQ(copy.GetLayerDispMode(0)->LayerStatus, 2);

  VltDispMode locked;
  locked.SetReadOnly(1);
  const int before = g_events;
  locked.SetModified(1);
  EXPECT_FALSE(locked.IsModified());
  EXPECT_EQ(g_events, before);
  NotifyLevelPop();
  VltSetModelEventHook(nullptr);
}

// ---- draw order -------------------------------------------------------------------------

TEST_F(DispModeTest, DrawOrderCompletion) {
  const auto& defaults = DefaultDrawOrderCodes();
  DrawOrderCodes order;
  CompleteDrawOrder(order);
  ASSERT_EQ(order.size(), 90u);
  for (size_t i = 0; i < 90; ++i) EXPECT_EQ(order[i].code, defaults[i]);

  DrawOrderCodes lacking;
  for (uint16_t c : defaults)
    if (c != 9999) lacking.push_back({0, 0, c});
  CompleteDrawOrder(lacking);
  ASSERT_EQ(lacking.size(), 90u);
  EXPECT_EQ(lacking[67].code, 9999);

  DrawOrderCodes two = Codes({2, 41});
  two[1].skip = 1;
  CompleteDrawOrder(two);
  ASSERT_EQ(two.size(), 90u);
  const uint16_t head[] = {2, 42, 43, 44, 45, 31, 21, 511, 1511, 61, 33, 51};
  for (size_t i = 0; i < std::size(head); ++i) EXPECT_EQ(two[i].code, head[i]) << i;
  EXPECT_EQ(two[28].code, 41);
  EXPECT_EQ(two[28].skip, 1);  // a stored skip flag stays
  EXPECT_EQ(two[1].skip, 0);
  std::vector<uint16_t> seen;
  for (const auto& e : two) seen.push_back(e.code);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());

  DrawOrderCodes many(95, _VltPaintDrawOrder{0, 0, 7});
  CompleteDrawOrder(many);
  EXPECT_EQ(many, DrawOrderCodes(95, _VltPaintDrawOrder{0, 0, 7}));
}

// ---- binary form ------------------------------------------------------------------------

LayerDispMode FullEntry() {
  LayerDispMode e = Entry(u"\\道路\\国道", 2);
  e.LayerId = 12;
  e.RenderNames = {u"節点", u"線", u"面", u"点", u"メッシュ"};
  e.Disps[3].LDShape[2] = 1;
  e.Disps[9].FontColor = 0x123456;
  e.BkImage.Disp = 1;
  e.BkImage.Level = 3;
  e.BkImage.ImagePath = u"bk.png";
  e.PolFillLevel = 2;
  e.NoTextAlign = 1;
  e.TextInScreen = 1;
  e.NoAttrInq = 1;
  e.Scale = {3, 50000.0f, 1000.0f};
  LayerDispField f;
  f.Name = u"名称";
  f.DispKeyF = 1;
  f.RenderKey = 1;
  f.Type = 4;
  f.Order = 2;
  e.Fields[1] = {f, f};
  e.Fields[4] = {f};
  return e;
}

void ExpectSameEntry(const LayerDispMode& a, const LayerDispMode& b) {
  EXPECT_EQ(a.LayerId, b.LayerId);
  EXPECT_EQ(a.LayerTitle, b.LayerTitle);
  EXPECT_EQ(a.RenderNames, b.RenderNames);
  for (size_t i = 0; i < a.Disps.size(); ++i) EXPECT_FALSE(a.Disps[i].Differs(b.Disps[i])) << i;
  EXPECT_EQ(a.BkImage.Disp, b.BkImage.Disp);
  EXPECT_EQ(a.BkImage.Level, b.BkImage.Level);
  EXPECT_EQ(a.BkImage.ImagePath, b.BkImage.ImagePath);
  EXPECT_EQ(a.LayerStatus, b.LayerStatus);
  EXPECT_EQ(a.PolFillLevel, b.PolFillLevel);
  EXPECT_EQ(a.NoTextAlign, b.NoTextAlign);
  EXPECT_EQ(a.TextInScreen, b.TextInScreen);
  EXPECT_EQ(a.NoAttrInq, b.NoAttrInq);
  EXPECT_EQ(a.Scale, b.Scale);
  for (size_t k = 0; k < a.Fields.size(); ++k) {
    ASSERT_EQ(a.Fields[k].size(), b.Fields[k].size()) << k;
    for (size_t j = 0; j < a.Fields[k].size(); ++j) {
      EXPECT_EQ(a.Fields[k][j].Name, b.Fields[k][j].Name);
      EXPECT_EQ(a.Fields[k][j].Type, b.Fields[k][j].Type);
      EXPECT_EQ(a.Fields[k][j].Order, b.Fields[k][j].Order);
      EXPECT_EQ(a.Fields[k][j].RenderKey, b.Fields[k][j].RenderKey);
      EXPECT_EQ(a.Fields[k][j].DispKeyF, b.Fields[k][j].DispKeyF);
    }
  }
}

TEST_F(DispModeTest, BinaryRoundTripsAndPartialWrites) {
  VltDispMode mode;
  mode.SetName(u"夜間");
  mode.Block()[At::Grid] = 1;
  mode.Block().SetPoint(At::GridSpaceUsed, {5, 5, 0});
  mode.AddLayerDispMode(FullEntry());
  mode.AddLayerDispMode(Entry(u"\\b"));
  mode.DrawOrder() = Codes({9999, 2});
  mode.DrawOrder()[1].skip = 1;
  mode.SetModified(1);
  const auto body = Body(mode);
  EXPECT_FALSE(mode.IsModified());

  VltDispMode back;
  int32_t error = -1;
  ASSERT_EQ(ReadBody(back, body, &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(back.GetName(), u"夜間");
  EXPECT_EQ(back.Block(), mode.Block());
  EXPECT_EQ(back.DrawOrder(), mode.DrawOrder());
  ASSERT_EQ(back.GetLayerDispModeCount(), 2);
  ExpectSameEntry(*back.GetLayerDispMode(0), *mode.GetLayerDispMode(0));
  EXPECT_EQ(back.GetFormatVersion(), mode.GetFormatVersion());

  // Flags 2: title, block and draw order only.
  VltDispMode noLayers;
  ASSERT_EQ(ReadBody(noLayers, Body(mode, VltDispMode::kWriteDrawOrder)), 1);
  EXPECT_EQ(noLayers.GetLayerDispModeCount(), 0);
  EXPECT_EQ(noLayers.DrawOrder(), mode.DrawOrder());

  // An empty mode: all-zero entries 0, 2, 3; empty title and lists back.
  VltDispMode empty;
  empty.SetName(u"");
  auto emptyBody = Body(empty);
  for (int i : {0, 2, 3})
    for (size_t k = 0; k < 16; ++k) EXPECT_EQ(emptyBody[EntryAt(emptyBody, i) + k], 0) << i;
  VltDispMode emptyBack;
  emptyBack.AddLayerDispMode(Entry(u"x"));
  ASSERT_EQ(ReadBody(emptyBack, emptyBody), 1);
  EXPECT_EQ(emptyBack.GetName(), u"");
  EXPECT_EQ(emptyBack.GetLayerDispModeCount(), 0);
  EXPECT_TRUE(emptyBack.DrawOrder().empty());

  // A block section of another size leaves the block as it was.
  auto odd = Body(mode);
  PutI32(odd, EntryAt(odd, 1), 519);
  VltDispMode keeps;
  keeps.Block()[At::Grid] = 0;
  ASSERT_EQ(ReadBody(keeps, odd), 1);
  EXPECT_EQ(keeps.Block()[At::Grid], 0);
  EXPECT_EQ(keeps.GetName(), u"夜間");

  // Header cut short and wrong header size.
  auto bad = Body(mode);
  PutI32(bad, HeaderAt(bad), 270);
  EXPECT_EQ(ReadBody(keeps, bad, &error), 0);
  EXPECT_EQ(error, 1003);
  std::vector<uint8_t> cut(body.begin(), body.begin() + std::ptrdiff_t(HeaderAt(body) + 100));
  EXPECT_EQ(ReadBody(keeps, cut, &error), 0);
  EXPECT_EQ(error, 102);
}

TEST_F(DispModeTest, OlderAndOddPerLayerRecords) {
  VltDispMode mode;
  mode.AddLayerDispMode(FullEntry());
  mode.AddLayerDispMode(Entry(u"\\second"));
  auto body = Body(mode);
  const size_t table = size_t(I32(body, EntryAt(body, 2) + 8));  // low half of the offset
  const size_t first = size_t(I32(body, table + 8));
  const size_t second = size_t(I32(body, table + 16 + 8));
  {
    auto older = body;
    PutI32(older, first, 640);  // the four-kind record: no mesh name, blocks or fields
    VltDispMode back;
    ASSERT_EQ(ReadBody(back, older), 1);
    ASSERT_EQ(back.GetLayerDispModeCount(), 2);
    const LayerDispMode& e = *back.GetLayerDispMode(0);
    EXPECT_EQ(e.LayerTitle, u"\\道路\\国道");
    EXPECT_EQ(e.RenderNames[3], u"点");
    EXPECT_EQ(e.RenderNames[4], u"");
    EXPECT_EQ(e.Fields[1].size(), 2u);
    EXPECT_TRUE(e.Fields[4].empty());
    EXPECT_FALSE(e.Disps[3].Differs(FullEntry().Disps[3]));
    EXPECT_TRUE(e.Disps[9].Differs(FullEntry().Disps[9]));
  }
  {
    auto odd = body;
    PutI32(odd, second, 700);
    VltDispMode back;
    ASSERT_EQ(ReadBody(back, odd), 1);
    ASSERT_EQ(back.GetLayerDispModeCount(), 1);
    EXPECT_EQ(back.GetLayerDispMode(0)->LayerTitle, u"\\道路\\国道");
  }
}

// Counts read from a body never make more than their section holds.
TEST_F(DispModeTest, HugeCountsAreBoundedByTheirSections) {
  VltDispMode mode;
  mode.AddLayerDispMode(FullEntry());
  mode.DrawOrder() = Codes({1, 2});
  const auto body = Body(mode);
  struct Case {
    int entry;
    size_t field;  // 0 size, 4 count
    int32_t value;
  } cases[] = {{2, 4, 0x7FFFFFFF}, {3, 4, 0x7FFFFFFF}, {3, 0, 0x7FFFFFFF}, {2, 0, 0x7FFFFFF0}};
  for (const Case& c : cases) {
    auto patched = body;
    PutI32(patched, EntryAt(patched, c.entry) + c.field, c.value);
    VltDispMode back;
    EXPECT_EQ(ReadBody(back, patched), 1);
    EXPECT_LE(back.DrawOrder().size(), 2u);
    EXPECT_LE(back.GetLayerDispModeCount(), 1);
  }
  // A field list announcing more fields than its record holds.
  auto fields = body;
  const size_t table = size_t(I32(fields, EntryAt(fields, 2) + 8));
  const size_t record = size_t(I32(fields, table + 8));
  PutI32(fields, record + 320 + 16 + 4, 0x7FFFFFFF);  // arc list count
  VltDispMode back;
  ASSERT_EQ(ReadBody(back, fields), 1);
  ASSERT_EQ(back.GetLayerDispModeCount(), 1);
  EXPECT_EQ(back.GetLayerDispMode(0)->Fields[1].size(), 2u);
}

TEST_F(DispModeTest, OldestFormKeepsEntriesOfAShortList) {
  std::vector<uint8_t> body(528, 0);
  PutI32(body, 0, 528);
  std::memcpy(body.data() + 8, "old", 3);
  body[432] = 1;  // Grid
  body[264] = 1;  // current layer: ArcLine
  PutI32(body, 440, 3);
  std::vector<uint8_t> record(2532, 0);
  std::memcpy(record.data(), "\\layer", 6);
  record[2496] = 1;
  PutI32(record, 2500 + 4, 1);  // one arc field
  body.insert(body.end(), record.begin(), record.end());
  std::vector<uint8_t> field(272, 0);
  std::memcpy(field.data(), "name", 4);
  field[258] = 1;
  field[262] = 5;
  body.insert(body.end(), field.begin(), field.end());
  body.resize(body.size() + 100);  // the second record ends early
  VltDispMode mode;
  int32_t error = -1;
  ASSERT_EQ(ReadBody(mode, body, &error), 1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(mode.GetName(), u"old");
  EXPECT_EQ(mode.GetFormatVersion(), 400);
  EXPECT_EQ(mode.Block()[At::Grid], 1);
  ASSERT_EQ(mode.GetLayerDispModeCount(), 1);
  const LayerDispMode& e = *mode.GetLayerDispMode(0);
  EXPECT_EQ(e.LayerTitle, u"\\layer");
  EXPECT_EQ(e.BkImage.Disp, 1);
  ASSERT_EQ(e.Fields[1].size(), 1u);
  EXPECT_EQ(e.Fields[1][0].Name, u"name");
  EXPECT_EQ(e.Fields[1][0].RenderKey, 1);
  EXPECT_EQ(e.Fields[1][0].Order, 5);
}

std::filesystem::path SourceRoot() { return trh_test::TestDataDir().parent_path().parent_path(); }

TEST_F(DispModeTest, BuiltInTemplatesMatchTheirValuesAndReadBack) {
  for (const DispModeTemplate& t : BuildDispModeTemplates()) {
    const auto stored = SourceRoot() / "resources/data/VLTDISPMODE" / t.resourceName;
    const std::string bytes = trh_test::ReadFileBytes(stored);
    EXPECT_EQ(bytes, std::string(t.body.begin(), t.body.end()))
        << "regenerate with trh_gen_dispmodes resources/data/VLTDISPMODE";
    VltDispMode mode;
    ASSERT_EQ(ReadBody(mode, t.body), 1) << t.resourceName;
    EXPECT_EQ(mode.Block().GetInt(At::Version), 6);
    EXPECT_EQ(mode.Block()[42], 4);
    EXPECT_EQ(mode.GetLayerDispModeCount(), 0);
    EXPECT_TRUE(mode.DrawOrder().empty());
  }
  const auto read = [&](const char* name) {
    auto mode = std::make_unique<VltDispMode>();
    const std::string bytes = trh_test::ReadFileBytes(SourceRoot() / "resources/data/VLTDISPMODE" / name);
    ReadBody(*mode, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return mode;
  };
  auto dxf = read("DXF_DISPMODE");
  EXPECT_EQ(dxf->GetName(), u"DXF");
  EXPECT_EQ(dxf->Block().GetPoint(At::GridSpaceUsed).x, 5.0);
  EXPECT_EQ(dxf->Block()[At::GridAuto], 1);
  EXPECT_EQ(dxf->Block()[At::Wai], 0);
  EXPECT_EQ(read("DM_DISPMODE2")->GetName(), u"DMサンプル");
  auto sxf = read("SXF_DISPMODE");
  EXPECT_EQ(sxf->GetName(), u"標準");
  EXPECT_EQ(sxf->Block().FlagSet(At::Background)[DispFlagAt::Image], 1);
  EXPECT_EQ(sxf->Block().FlagSet(At::Foreground)[DispFlagAt::NodeOption], 1);
}

// ---- XML form ---------------------------------------------------------------------------

std::string WriteXml(VltDispMode& mode) {
  return model_xml_test::WriteDoc([&](VltXmlWrite& w) { mode.WriteXmlElement(w, 1, nullptr); });
}

void ReadXml(VltDispMode& mode, const std::string& text) {
  VltBaseParser parser(1);
  parser.PushTarget(&mode);
  ASSERT_NE(parser.ParseString(KwUtf8ToUtf16(text)), 0);
}

TEST_F(DispModeTest, XmlWritesTheDocumentForm) {
  VltDispMode mode;
  mode.SetName(u"a<b>&\"c\"\x01");
  mode.Block().SetPoint(At::GridSpace, {100, 50, 7});
  const std::string text = WriteXml(mode);
  EXPECT_EQ(text.find("LayerDispModes"), std::string::npos);
  const size_t order = text.find("<DrawOrder>");
  ASSERT_NE(order, std::string::npos);
  EXPECT_EQ(text.find_first_not_of(" \r\n", order + 11), text.find("</DrawOrder>"));
  EXPECT_NE(text.find("GridSpace=\"100,50\""), std::string::npos);
  EXPECT_NE(text.find("<Title>a&lt;b&gt;&amp;&quot;c&quot;</Title>"), std::string::npos) << text;
  EXPECT_TRUE(model_xml_test::XmlLintAcceptsText(text));

  VltDispMode back;
  ReadXml(back, text);
  EXPECT_EQ(back.GetName(), u"a<b>&\"c\"");
  EXPECT_EQ(back.Block().GetPoint(At::GridSpace).x, 100);
  EXPECT_EQ(back.Block().GetPoint(At::GridSpace).y, 50);
  EXPECT_EQ(back.Block().GetPoint(At::GridSpace).z, 0);
  EXPECT_FALSE(back.IsModified());
}

TEST_F(DispModeTest, XmlReadsBothBackgroundSpellingsAndAnyCase) {
  for (const char* element : {"Background", "BackGround"}) {
    const std::string text = std::string("<Doc><VltDispMode><Mode grid=\"1\"><") + element +
                             " arcline=\"0\" PolFill=\"1\"/></Mode><DrawOrder><DOE ID=\"41\" Skip=\"1\"/><DOE/>"
                             "</DrawOrder><LayerDispModes><LayerDispMode><LayerTitle>t</LayerTitle><PntField>"
                             "<Field Name=\"n\"/></PntField></LayerDispMode></LayerDispModes></VltDispMode></Doc>";
    VltDispMode mode;
    ReadXml(mode, text);
    EXPECT_EQ(mode.Block()[At::Grid], 1);
    EXPECT_EQ(mode.Block().FlagSet(At::Background)[DispFlagAt::ArcLine], 0) << element;
    EXPECT_EQ(mode.Block().FlagSet(At::Background)[DispFlagAt::PolFill], 1) << element;
    EXPECT_EQ(mode.Block().FlagSet(At::Foreground)[DispFlagAt::ArcLine], 1);
    EXPECT_EQ(mode.DrawOrder(), (DrawOrderCodes{{1, 0, 41}, {0, 0, 0}}));
    ASSERT_EQ(mode.GetLayerDispModeCount(), 1);
    const auto& f = mode.GetLayerDispMode(0)->Fields[3];
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].Name, u"n");
    EXPECT_EQ(f[0].Type | f[0].Order | f[0].RenderKey, 0);
  }
}

TEST_F(DispModeTest, XmlRoundTripLosesOnlyWhatItDoesNotCarry) {
  VltDispMode mode;
  mode.SetName(u"全体");
  DispModeBlock& b = mode.Block();
  for (int at : {At::Grid, At::ChukiAlign, At::HideBpos, At::BackProject, At::DrawLayerMode, At::GridType}) b[at] = 2;
  // Not carried:
  for (int at :
       {At::AgencyTileMode, At::ItemOptionBits, At::GridTypeUsed, At::HMeshText, At::OverlayFlags, At::GridParams2 + 3})
    b[at] = 9;
  b.FlagSet(At::Foreground)[DispFlagAt::NodeOption] = 1;
  b.FlagSet(At::Background)[DispFlagAt::NodeAttrib] = 1;
  LayerDispMode e = FullEntry();
  e.Disps[8].LDShape[0] = 1;  // mesh blocks are not carried
  mode.AddLayerDispMode(e);
  mode.DrawOrder() = Codes({8102, 2});
  mode.DrawOrder()[0].skip = 5;
  const std::string text = WriteXml(mode);
  EXPECT_TRUE(model_xml_test::XmlLintAcceptsText(text)) << text;

  VltDispMode back;
  ReadXml(back, text);
  DispModeBlock want = b;
  const DispModeBlock fresh = VltDispMode().Block();
  for (int at :
       {At::AgencyTileMode, At::ItemOptionBits, At::GridTypeUsed, At::HMeshText, At::OverlayFlags, At::GridParams2 + 3})
    want[at] = fresh[at];
  want.FlagSet(At::Foreground)[DispFlagAt::NodeOption] = 0;
  EXPECT_EQ(back.Block(), want);
  EXPECT_EQ(back.GetName(), u"全体");
  EXPECT_EQ(back.DrawOrder(), (DrawOrderCodes{{1, 0, 8102}, {0, 0, 2}}));
  ASSERT_EQ(back.GetLayerDispModeCount(), 1);
  LayerDispMode wantEntry = e;
  wantEntry.LayerId = 0;
  wantEntry.NoAttrInq = 0;
  wantEntry.RenderNames[4].clear();
  wantEntry.Disps[8] = LayerDisp();
  wantEntry.Disps[9] = LayerDisp();
  wantEntry.Fields[4].clear();
  wantEntry.BkImage.ImagePath.clear();
  ExpectSameEntry(*back.GetLayerDispMode(0), wantEntry);
}

// ---- storing and applying -----------------------------------------------------------------

// A flat layer tree stand-in: layers with folder paths.
class FakeProject : public VltDispModeProject {
 public:
  struct Item {
    std::unique_ptr<VltLayer> layer;
    KwString folder;  // "\" or "\folder\"
  };
  VltLayer& Add(const char16_t* name, KwString folder = u"\\") {
    auto layer = std::make_unique<VltLayer>();
    layer->SetName(name);
    layer->SetStatus(1);
    for (int32_t kind = 1; kind <= 5; ++kind)
      if (!layer->GetDb(kind)) layer->SetDb(kind, new VltDb(), 0);
    items.push_back({std::move(layer), std::move(folder)});
    return *items.back().layer;
  }
  int32_t GetLayerCount() const override { return int32_t(items.size()); }
  VltLayer* GetLayerBy(int32_t i) const override { return items[size_t(i)].layer.get(); }
  KwString GetItemPath(int32_t i) const override { return items[size_t(i)].folder + items[size_t(i)].layer->GetName(); }
  VltLayer* FindLayer(KwStringView title) const override {
    for (size_t i = 0; i < items.size(); ++i)
      if (GetItemPath(int32_t(i)) == title) return items[i].layer.get();
    for (const Item& it : items)
      if (it.layer->GetName() == title) return it.layer.get();
    return nullptr;
  }
  int32_t GetRootFolderCount() const override { return folders; }
  void UpdateLayerOrder() override { ++orderUpdates; }

  std::vector<Item> items;
  int32_t folders = 0;
  int orderUpdates = 0;
};

void AddField(VltLayer& layer, int32_t kind, const char16_t* name, int32_t type) {
  layer.GetDb(kind)->AddFieldNamed(type, name, 0, 16);
}

TEST_F(DispModeTest, StoringSkipsHiddenLayersAndApplyingRestoresStatus) {
  FakeProject project;
  VltLayer& a = project.Add(u"a");
  VltLayer& b = project.Add(u"b");
  VltLayer& c = project.Add(u"c", u"\\道路\\");
  b.SetStatus(0);
  a.NoAttrInq = 1;
  a.PolFillLevel = 2;
  a.SetRenderName(kVltKindArc, u"線");
  VltDispMode mode;
  mode.StoreFromProject(&project, true);
  ASSERT_EQ(mode.GetLayerDispModeCount(), 3);
  EXPECT_EQ(mode.GetLayerDispMode(0)->LayerTitle, u"\\a");
  EXPECT_EQ(mode.GetLayerDispMode(0)->NoAttrInq, 1);
  EXPECT_EQ(mode.GetLayerDispMode(0)->RenderNames[1], u"線");
  EXPECT_EQ(mode.GetLayerDispMode(1)->LayerTitle, u"");
  EXPECT_EQ(mode.GetLayerDispMode(1)->LayerStatus, 0);
  EXPECT_EQ(mode.GetLayerDispMode(2)->LayerTitle, u"\\道路\\c");
  EXPECT_FALSE(mode.IsModified());

  a.NoAttrInq = 0;
  a.PolFillLevel = 0;
  a.SetRenderName(kVltKindArc, u"");
  b.SetStatus(5);
  mode.GetLayerDispMode(2)->LayerStatus = 2;
  project.items[0].folder = u"\\移動\\";  // moved into a folder since storing
  mode.ApplyToProject(&project, true);
  EXPECT_EQ(a.PolFillLevel, 2);
  EXPECT_EQ(*a.GetRenderName(kVltKindArc), u"線");
  EXPECT_EQ(a.NoAttrInq, 0);  // recorded, not applied
  EXPECT_EQ(b.GetStatus(), 5);
  EXPECT_EQ(c.GetStatus(), 0);
  EXPECT_EQ(project.orderUpdates, 1);
  mode.GetLayerDispMode(2)->LayerStatus = 1;
  project.folders = 1;
  mode.ApplyToProject(&project, true);
  EXPECT_EQ(c.GetStatus(), 1);
  EXPECT_EQ(project.orderUpdates, 1);

  VltDispMode none;
  none.AddLayerDispMode(Entry(u"x"));
  none.StoreFromProject(nullptr, false);
  EXPECT_EQ(none.GetLayerDispModeCount(), 0);
  EXPECT_EQ(FindLayerByTitlePath(&project, u"\\gone\\deeper\\a"), &a);
  EXPECT_EQ(FindLayerByTitlePath(&project, u"\\gone\\z"), nullptr);
}

TEST_F(DispModeTest, ApplyingChoosesFieldsByTypeThenOrderAndKeepsOneRenderKey) {
  FakeProject project;
  VltLayer& layer = project.Add(u"a");
  AddField(layer, kVltKindPnt, u"名前", kVltTypeString);
  AddField(layer, kVltKindPnt, u"名前", kVltTypeString);
  AddField(layer, kVltKindPnt, u"種別", kVltTypeString);
  AddField(layer, kVltKindPnt, u"旧名", kVltTypeString);
  VltDb* db = layer.GetDb(kVltKindPnt);
  const int32_t base = db->GetFieldCount() - 4;
  db->GetField(base + 2)->RenderKey = 1;
  LayerDispMode e = Entry(u"\\a");
  auto field = [&](const char16_t* name, int32_t order, uint8_t renderKey, uint8_t dispKey) {
    LayerDispField f;
    f.Name = name;
    f.Type = kVltTypeString;
    f.Order = order;
    f.RenderKey = renderKey;
    f.DispKeyF = dispKey;
    return f;
  };
  e.Fields[3] = {field(u"名前", base + 1, 0, 1), field(u"名前", 99, 0, 2), field(u"種別", base + 2, 1, 0),
                 field(u"名前", base + 1, 1, 3), field(u"改名", 0, 0, 7)};
  ASSERT_EQ(e.ApplyToLayer(&layer), 1);
  EXPECT_EQ(db->GetField(base)->DispKeyF, 2);       // order 99 matches neither: the first
  EXPECT_EQ(db->GetField(base + 1)->DispKeyF, 3);   // by its stored order
  EXPECT_EQ(db->GetField(base + 1)->RenderKey, 1);  // matched last with the key
  EXPECT_EQ(db->GetField(base + 2)->RenderKey, 0);
  EXPECT_EQ(db->GetField(base + 3)->DispKeyF, 0);  // renamed: not matched
}

TEST_F(DispModeTest, PainterOverridesLetTheLastEntryCount) {
  FakeProject project;
  VltLayer& a = project.Add(u"a");
  VltLayer& b = project.Add(u"b");
  VltDispMode mode;
  mode.AddLayerDispMode(Entry(u"\\a", 1));
  mode.AddLayerDispMode(Entry(u"\\b", 1));
  mode.AddLayerDispMode(Entry(u"a", 2));
  mode.AddLayerDispMode(Entry(u"\\none", 1));
  auto overrides = BuildLayerVisibilityOverrides(&mode, &project);
  EXPECT_EQ(overrides, (std::map<uint32_t, int32_t>{{a.GetId(), 0}, {b.GetId(), 1}}));
  KwWriteProfileInt(u"SystemEnvMgr", u"NoLayerDispMode", 1);
  EXPECT_TRUE(BuildLayerVisibilityOverrides(&mode, &project).empty());

  mode.AddLayerDispMode(Entry(u"_WVEC_"));
  EXPECT_EQ(FindPaintEntry(&mode, u"b", false, u""), mode.GetLayerDispMode(1));
  EXPECT_EQ(FindPaintEntry(&mode, u"zz", false, u"b"), nullptr);
  EXPECT_EQ(FindPaintEntry(&mode, u"zz", true, u"b"), mode.GetLayerDispMode(1));
  EXPECT_EQ(FindPaintEntry(&mode, u"zz", true, u"yy"), mode.GetLayerDispMode(4));
}

}  // namespace
