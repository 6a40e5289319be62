// The GeoJSON form of drawing-shape sets, their byte buffers, the clipboard and the
// project's stored sets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/KwClipboardAccess.h"
#include "foundation/KwFile.h"
#include "foundation/KwStartup.h"
#include "foundation/KwTempFile.h"
#include "model/shapes/TRShapeTestUtil.h"
#include "support/TestSupport.h"

using namespace shapes_test;

namespace {

constexpr char kR1[] =
    "{ \"type\": \"FeatureCollection\", \"features\": [ { \"type\": \"Feature\", \"properties\": {\"name\": "
    "\"R1\",\"_color\": \"#ff0000\",\"_opacity\": 0.50,\"_weight\": 5 }, \"geometry\": { \"type\": "
    "\"LineString\", \"coordinates\": [ [139.5000000000, 35.2500000000], [139.7500000000, 35.5000000000] ] } "
    "}\r\n]\r\n}\r\n";

std::string Feature(const std::string& properties, const std::string& geometry) {
  return "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{" + properties +
         "},\"geometry\":" + geometry + "}]}";
}

const char kPointGeometry[] = "{\"type\":\"Point\",\"coordinates\":[139.5,35.25]}";

template <class T>
T& At(TRShape& set, int i) {
  T* elm = dynamic_cast<T*>(set.GetElement(i));
  if (!elm) throw std::runtime_error("element of another kind");
  return *elm;
}

KwString Property(const Elm& elm, const KwString& key) {
  for (const auto& [k, v] : elm.properties)
    if (k == key) return v;
  return u"<none>";
}

}  // namespace

TEST_F(ShapesTest, TheLineExampleIsWrittenByteForByteAndReadBack) {
  TRShape set;
  auto line = Line({{139.5, 35.25}, {139.75, 35.5}}, u"R1");
  set.AddElement(std::move(line));
  EXPECT_EQ(Text(set), kR1);
  auto back = Read(kR1);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetElementCount(), 1);
  auto& r1 = At<TRShape::TRLine>(*back, 1);
  EXPECT_EQ(r1.name, u"R1");
  EXPECT_EQ(r1.color, 0x7F0000FFu);
  EXPECT_EQ(r1.width, 5.0);
  EXPECT_TRUE(r1.properties.empty());
  EXPECT_EQ(Text(*back), kR1);
}

TEST_F(ShapesTest, EmptyAndHiddenSetsAreTheEmptyCollection) {
  TRShape set;
  EXPECT_EQ(Text(set), "{ \"type\": \"FeatureCollection\", \"features\": [ ]\r\n}\r\n");
  set.AddElement(Point(1, 2));
  set.GetElement(1)->SetVisible(0);
  EXPECT_EQ(Read(Text(set))->GetElementCount(), 0);
}

TEST_F(ShapesTest, PointsAndCirclesOfEveryKind) {
  TRShape set;
  auto div = Point(139.5, 35.25);
  div->html = u"<b>x</b>";
  div->iconUrl = u"https://e.org/1.png";
  set.AddElement(std::move(div));
  auto icon = Point(139.5, 35.25);
  icon->iconScale = 1.5;
  icon->iconUrl = u"https://e.org/2.png";
  set.AddElement(std::move(icon));
  auto bare = Point(139.5, 35.25);
  bare->iconScale = 0;
  bare->textScale = -1;
  set.AddElement(std::move(bare));
  auto circle = std::make_unique<TRShape::TRCircle>();
  circle->center = {139, 35};
  circle->radius = 250.75;
  set.AddElement(std::move(circle));
  auto marker = std::make_unique<TRShape::TRCircleMarker>();
  marker->radius = 12.4;
  marker->lineColor = 0x80112233;
  set.AddElement(std::move(marker));

  const std::string text = Text(set);
  EXPECT_NE(text.find("\"_markerType\": \"DivIcon\",\"_html\": \"<b>x</b>\" }"), std::string::npos);
  EXPECT_NE(text.find("\"_iconSize\": [ 30, 30 ],\"_iconAnchor\": [ 15, 15 ],\"_textFactor\": 20 ,"),
            std::string::npos);
  EXPECT_NE(text.find("\"properties\": {\"_markerType\": \"Icon\",\"_textColor\": \"#0000aa\" }"), std::string::npos);
  EXPECT_NE(text.find("\"_fillOpacity\": 0.50,\"_radius\": 250.8 }"), std::string::npos);
  EXPECT_NE(text.find("\"_color\": \"#332211\",\"_opacity\": 0.50,"), std::string::npos);
  EXPECT_NE(text.find("\"_radius\": 12 }"), std::string::npos);

  auto back = Read(text);
  ASSERT_EQ(back->GetElementCount(), 5);
  auto& readDiv = At<TRShape::TRPoint>(*back, 1);
  EXPECT_EQ(readDiv.html, u"<b>x</b>");
  EXPECT_EQ(readDiv.iconUrl, u"");  // not written for a text marker
  EXPECT_EQ(At<TRShape::TRPoint>(*back, 2).iconScale, 1.5);
  EXPECT_EQ(At<TRShape::TRPoint>(*back, 2).textScale, 1.0);
  EXPECT_EQ(At<TRShape::TRPoint>(*back, 2).textColor, 0xFFAA0000u);
  EXPECT_EQ(At<TRShape::TRPoint>(*back, 3).iconScale, 1.0);
  EXPECT_EQ(At<TRShape::TRCircle>(*back, 4).radius, 250.8);
  EXPECT_EQ(typeid(*back->GetElement(4)), typeid(TRShape::TRCircle));
  EXPECT_EQ(At<TRShape::TRCircleMarker>(*back, 5).lineColor, 0x7F112233u);  // 0.50 x 255 = 127.5
  EXPECT_EQ(At<TRShape::TRCircleMarker>(*back, 5).radius, 12);
}

TEST_F(ShapesTest, MultiLinesBecomeLinesThatCarryTheirCasing) {
  TRShape set;
  auto two = std::make_unique<TRShape::TRMLine>();
  two->parts = {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}};
  two->widthB = 9;
  set.AddElement(std::move(two));
  auto one = std::make_unique<TRShape::TRMLine>();
  one->parts = {{{1, 2}, {3, 4}}};
  set.AddElement(std::move(one));
  const std::string text = Text(set);
  EXPECT_NE(text.find("\"MultiLineString\", \"coordinates\": [ [ [1.0000000000, 2.0000000000], [3.0000000000, "
                      "4.0000000000] ],[ [5.0000000000, 6.0000000000], [7.0000000000, 8.0000000000] ] ] }"),
            std::string::npos);
  auto back = Read(text);
  ASSERT_EQ(back->GetElementCount(), 3);
  for (int i = 1; i <= 3; ++i) {
    auto& line = At<TRShape::TRLine>(*back, i);
    EXPECT_EQ(Property(line, u"_colorB"), u"#ffffff");
    EXPECT_EQ(Property(line, u"_opacityB"), u"0.00000000000000");
  }
  EXPECT_EQ(Property(*back->GetElement(1), u"_weightB"), u"9");
  EXPECT_NE(Text(*back).find("\"_colorB\": \"#ffffff\",\"_opacityB\": \"0.00000000000000\""), std::string::npos);
}

TEST_F(ShapesTest, ReadingCasesOfTheWebMapsDrawings) {
  struct Case {
    const char* what;
    std::string text;
    int count;
    std::function<void(TRShape&)> check;
  };
  const std::string green = "\"_color\":\"#00ff00\"";
  const std::vector<Case> cases = {
      {"polygon with a hole", Feature("", "{\"type\":\"Polygon\",\"coordinates\":[[[0,0],[4,0],[4,4],[0,0]],[[1,1],[2,1],[1,1]]]}"), 1,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRPolygon>(s, 1).points.size(), 4u); }},
      {"multipolygon", Feature("", "{\"type\":\"MultiPolygon\",\"coordinates\":[[[[0,0],[1,0],[1,1]]],[[[5,5],[6,5],[5,5]]]]}"), 2,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRPolygon>(s, 1).points.size(), 4u); }},  // ring closed on adding
      {"no opacity", Feature(green, "{\"type\":\"LineString\",\"coordinates\":[[0,0],[1,1]]}"), 1,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRLine>(s, 1).color, 0x0000FF00u); }},
      {"opacity 1", Feature(green + ",\"_opacity\":1", "{\"type\":\"LineString\",\"coordinates\":[[0,0]]}"), 1,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRLine>(s, 1).color, 0xFF00FF00u); }},
      {"opacity 2", Feature(green + ",\"_opacity\":2", "{\"type\":\"LineString\",\"coordinates\":[[0,0]]}"), 1,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRLine>(s, 1).color, 0xFE00FF00u); }},
      {"icon size 40 x 30", Feature("\"_iconSize\":[40,30]", kPointGeometry), 1,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRPoint>(s, 1).iconScale, 2.0); }},
      {"icon size as text", Feature("\"_iconSize\":\"40, 30\"", kPointGeometry), 1,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRPoint>(s, 1).iconScale, 2.0); }},
      {"icon size 0", Feature("\"_iconSize\":[0,30]", kPointGeometry), 1,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRPoint>(s, 1).iconScale, 1.0); }},
      {"icon size single", Feature("\"_iconSize\":[40]", kPointGeometry), 1,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRPoint>(s, 1).iconScale, 1.0); }},
      {"lower-case feature", "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"feature\",\"geometry\":" +
                                 std::string(kPointGeometry) + "}]}", 0, nullptr},
      {"topojson", "{\"type\":\"Topology\",\"objects\":{\"a\":{\"type\":\"GeometryCollection\",\"geometries\":[]}},\"arcs\":[]}", 0, nullptr},
      {"bare geometry", kPointGeometry, 0, nullptr},
      {"array root", "[1, 2]", 0, nullptr},
      {"geometry collection", Feature("", "{\"type\":\"GeometryCollection\",\"geometries\":[" + std::string(kPointGeometry) + "]}"), 0, nullptr},
      {"multipoint of circles", Feature("\"name\":\"c\",\"_markerType\":\"Circle\",\"_radius\":50,\"k\":true",
                                        "{\"type\":\"MultiPoint\",\"coordinates\":[[1,2],[3,4]]}"), 2,
       [](TRShape& s) {
         for (int i = 1; i <= 2; ++i) {
           EXPECT_EQ(At<TRShape::TRCircle>(s, i).radius, 50);
           EXPECT_EQ(s.GetElement(i)->name, u"c");
           EXPECT_EQ(Property(*s.GetElement(i), u"k"), u"true");
         }
       }},
      {"carried z", Feature("", "{\"type\":\"LineString\",\"coordinates\":[[139.5,35.25,12.0],[139.6,35.3]]}"), 1,
       [](TRShape& s) { EXPECT_EQ(At<TRShape::TRLine>(s, 1).points[1].z, 12.0); }},
      {"properties in order, flattened, big integers whole",
       Feature("\"z\":null,\"a\":[1,[2.5,\"x\"],{\"q\":false}],\"e\":[],\"big\":8589934593,\"neg\":-8589934593,"
               "\"_stroke\":\"true\"", kPointGeometry), 1,
       [](TRShape& s) {
         const TRPropertyList want = {{u"z", u""}, {u"a", u"1 2.50000000000000 x false"}, {u"big", u"8589934593"},
                                      {u"neg", u"-8589934593"}};
         EXPECT_EQ(s.GetElement(1)->properties, want);
       }},
      {"geometry id and properties", Feature("\"p\":1", "{\"type\":\"Point\",\"id\":7,\"properties\":{\"g\":2},\"coordinates\":[1,2]}"), 1,
       [](TRShape& s) {
         const TRPropertyList want = {{u"p", u"1"}, {u"id", u"7"}, {u"g", u"2"}};
         EXPECT_EQ(s.GetElement(1)->properties, want);
       }},
      {"comments", "// drawn\n{\"type\":\"FeatureCollection\",/* x */\"features\":[]}", 0, nullptr},
      {"bad features skipped", "{\"features\":[1,{\"type\":\"Feature\"},{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":\"x\"}},"
                               "{\"type\":\"Feature\",\"geometry\":" + std::string(kPointGeometry) + "}]}", 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto set = Read(c.text);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetElementCount(), c.count);
    if (c.check) c.check(*set);
  }
  EXPECT_EQ(Read("{\"features\": [ oops"), nullptr);
  EXPECT_EQ(Read(std::string(600, '[') + std::string(600, ']')), nullptr);  // deeper than any walker goes
}

TEST_F(ShapesTest, TextsAreEscapedSoThatTheyComeBackUnchanged) {
  TRShape set;
  auto point = Point(1, 2);
  point->name = u"a\"b\\c\r\nd\te\x01\\\\f";
  point->description = KwString(u"lone ") + char16_t(0xD800) + u" 😀";
  point->properties = {{u"k\"", u"v\\"}};
  set.AddElement(std::move(point));
  const std::string text = Text(set);
  EXPECT_NE(text.find("\"name\": \"a\\\"b\\\\c\\r\\nd\\te\\u0001\\\\\\\\f\""), std::string::npos);
  auto back = Read(text);
  ASSERT_EQ(back->GetElementCount(), 1);
  EXPECT_EQ(back->GetElement(1)->name, u"a\"b\\c\r\nd\te\x01\\\\f");
  EXPECT_EQ(back->GetElement(1)->description, u"lone \uFFFD 😀");
  EXPECT_EQ(back->GetElement(1)->properties, (TRPropertyList{{u"k\"", u"v\\"}}));
}

TEST_F(ShapesTest, CancellingKeepsTheFeaturesReadSoFar) {
  struct StopAtTwo : KwProgress {
    int32_t SetPos(int64_t done, int64_t) override { return done >= 2 ? 1 : 0; }
  } stop;
  TRShape set;
  for (int i = 0; i < 4; ++i) set.AddElement(Point(i, i));
  TRShape back;
  EXPECT_EQ(back.ReadJsonText(Text(set), &stop), 1);
  EXPECT_EQ(back.GetElementCount(), 2);
}

TEST_F(ShapesTest, FilesCopiesAndProjectBodies) {
  trh_test::TempDir dir;
  TRShape set;
  set.AddElement(Line({{139.5, 35.25}, {139.75, 35.5}}, u"R1"));
  const KwString path = KwUtf8ToUtf16((dir.path() / "drawn.geojson").string());
  ASSERT_TRUE(set.SaveFile(path, nullptr, nullptr));
  EXPECT_EQ(trh_test::ReadFileBytes(dir.path() / "drawn.geojson"), std::string("\xEF\xBB\xBF") + kR1);
  TRShape loaded;
  ASSERT_TRUE(loaded.LoadFile(path, nullptr, nullptr));
  EXPECT_EQ(Text(loaded), kR1);
  int32_t error = 0;
  EXPECT_FALSE(loaded.LoadFile(path + u".none", &error, nullptr));
  EXPECT_NE(error, 0);

  set.SetModified(1);
  auto copy = set.Dup();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->GetId(), set.GetId());
  EXPECT_EQ(Text(*copy), kR1);
  EXPECT_EQ(set.GetPathName(), path);  // the copy's temporary file never became the set's

  // A body inside a container carries no byte-order mark; read back over its size.
  KwMemFile body;
  body.Write("head", 4);
  ASSERT_TRUE(set.WriteBody(body, nullptr, nullptr));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.GetBuffer()) + 4, size_t(body.GetLength()) - 4), kR1);
  body.Seek(4, CFile::begin);
  TRShape fromProject;
  EXPECT_EQ(TRShape::ReadFromProject(fromProject, body, int64_t(body.GetLength()) - 4, nullptr, nullptr), 1);
  EXPECT_EQ(Text(fromProject), kR1);
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(KwUtf16ToUtf8(KwGetTempFolder())))
    EXPECT_EQ(entry.path().filename().string().rfind("tr", 0), std::string::npos) << entry.path();
}

TEST_F(ShapesTest, ByteBuffersCarryTheCollection) {
  TRShape set;
  std::vector<uint8_t> bytes;
  EXPECT_EQ(set.SaveToBuffer(bytes), int32_t(std::string("{ \"type\": \"FeatureCollection\", \"features\": [ ]\r\n}\r\n").size()));
  TRShape target;
  target.AddElement(Point(1, 1));
  EXPECT_EQ(target.LoadFromBuffer(bytes), 1);
  EXPECT_EQ(target.GetElementCount(), 0);

  target.AddElement(Point(1, 1));
  target.GetElement(1)->SetVisible(0);
  set.AddElement(Point(2, 2));
  set.SaveToBuffer(bytes);
  EXPECT_EQ(target.LoadFromBuffer(bytes), 1);
  EXPECT_EQ(target.GetElementCount(), 2);  // the hidden one stays
  const std::string junk = "not json";
  target.GetElement(2)->SetVisible(1);
  EXPECT_EQ(target.LoadFromBuffer(std::vector<uint8_t>(junk.begin(), junk.end())), 0);
  EXPECT_EQ(target.GetElementCount(), 0);
}

namespace {

// Records what reaches the clipboard; `busy` refuses to open it.
class RecordingClipboard : public KwClipboardAccess {
 public:
  bool SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& formats) override {
    if (busy) return false;
    data.clear();
    for (const auto& [format, bytes] : formats) data[format] = bytes;
    ++sets;
    return true;
  }
  std::optional<std::vector<uint8_t>> GetData(uint32_t format) override {
    if (busy || !data.count(format)) return std::nullopt;
    return data[format];
  }
  bool HasFormat(uint32_t format) override { return data.count(format) != 0; }
  std::map<uint32_t, std::vector<uint8_t>> data;
  bool busy = false;
  int sets = 0;
};

}  // namespace

TEST_F(ShapesTest, CopyAndPasteThroughTheClipboard) {
  TRShape set;
  EXPECT_EQ(set.CopyToClipboard(), 0);  // no clipboard service
  auto owned = std::make_unique<RecordingClipboard>();
  RecordingClipboard& clipboard = *owned;
  ASSERT_TRUE(KwRegisterClipboardAccess(runtime, std::move(owned)));
  EXPECT_EQ(set.CopyToClipboard(), 0);  // the format is not registered yet
  runtime.Get<KwRegisteredNames>().Bind([next = 0xC000u](const char16_t*, bool) mutable { return next++; });
  const uint32_t format = g_cfTrShape();
  ASSERT_NE(format, 0u);

  set.AddElement(Line({{1, 2}, {3, 4}}, u"線"));
  auto polygon = std::make_unique<TRShape::TRPolygon>();
  polygon->points = {{0, 0}, {1, 0}, {1, 1}};
  set.AddElement(std::move(polygon));
  set.AddElement(Point(5, 6, u"点"));
  set.AddElement(Point(7, 8, u"hidden"));
  set.GetElement(4)->SetVisible(0);
  const std::string text = Text(set);
  EXPECT_EQ(set.CopyToClipboard(), int32_t(text.size()));
  EXPECT_EQ(clipboard.data.size(), 1u);
  EXPECT_EQ(clipboard.data[format], std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(TRShape::CanPaste(), 1);

  clipboard.data[format].resize(text.size() + 16, 0);  // blocks may be longer, zero-filled
  auto pasted = TRShape::PasteFromClipboard();
  ASSERT_NE(pasted, nullptr);
  EXPECT_NE(pasted->GetId(), set.GetId());
  ASSERT_EQ(pasted->GetElementCount(), 3);
  EXPECT_EQ(pasted->GetElement(1)->name, u"線");
  EXPECT_EQ(pasted->GetElement(3)->name, u"点");

  clipboard.busy = true;
  EXPECT_EQ(set.CopyToClipboard(), 0);
  EXPECT_EQ(TRShape::PasteFromClipboard(), nullptr);
  clipboard.busy = false;

  const uint32_t live = KwIdRegistryOf(KwIdFamily::TRShape).GetCount();
  const std::string junk = "plain text";
  clipboard.data[format] = std::vector<uint8_t>(junk.begin(), junk.end());
  EXPECT_EQ(TRShape::PasteFromClipboard(), nullptr);
  EXPECT_EQ(KwIdRegistryOf(KwIdFamily::TRShape).GetCount(), live);  // no set left behind
  clipboard.data.clear();
  clipboard.data[format + 1] = {'x'};
  EXPECT_EQ(TRShape::CanPaste(), 0);
}

TEST_F(ShapesTest, OtherReadersReadEveryWrittenFileAlike) {
  TRShape set;
  set.AddElement(Line({{139.5, 35.25}, {139.75, 35.5}}, u"R1"));
  auto point = Point(139.1, 35.1, u"名前 \"q\" \\ \t");
  point->html = u"<p>x</p>";
  set.AddElement(std::move(point));
  auto circle = std::make_unique<TRShape::TRCircle>();
  circle->center = {139.2, 35.2};
  set.AddElement(std::move(circle));
  auto mline = std::make_unique<TRShape::TRMLine>();
  mline->parts = {{{1, 2}, {3, 4}}, {{5, 6}}};
  set.AddElement(std::move(mline));
  auto polygon = std::make_unique<TRShape::TRPolygon>();
  polygon->points = {{0, 0}, {1, 0}, {1, 1}};
  polygon->properties = {{u"big", u"8589934593"}};
  set.AddElement(std::move(polygon));
  const std::string text = Text(set);
  trh_test::TempDir dir;
  const auto file = dir.path() / "drawn.geojson";
  trh_test::WriteFileBytes(file, text);

  if (trh_test::HaveSystemPythonModule("json")) {
    const auto names = trh_test::RunSystemPython(
        "import sys, json\nd = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "print(len(d['features']), d['features'][1]['properties']['name'] == '名前 \"q\" \\\\ \\t')\n",
        text);
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, "5 True\n");
  }
  if (std::system("ogrinfo --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ogrinfo is not installed";
  const std::string out = (dir.path() / "ogr.txt").string();
  ASSERT_EQ(std::system(("ogrinfo -ro -al -q '" + file.string() + "' > '" + out + "' 2>&1").c_str()), 0);
  const std::string listing = trh_test::ReadFileBytes(out);
  EXPECT_EQ(listing.find("ERROR"), std::string::npos) << listing;
  size_t features = 0;
  for (size_t at = listing.find("OGRFeature("); at != std::string::npos; at = listing.find("OGRFeature(", at + 1))
    ++features;
  EXPECT_EQ(features, 5u) << listing;
}
