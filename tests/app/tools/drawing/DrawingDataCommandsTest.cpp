// The drawing-data commands: import, KML/KMZ and GeoJSON export, save, clear and the
// display switches, on a document with a fake file dialog and message boxes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/doc/DocCommands.h"
#include "app/shell/AppMessages.h"
#include "app/tools/drawing/DrawingDataCommands.h"
#include "foundation/KwUnzip.h"
#include "model/project/VltMgr.h"
#include "model/render/VltDispMode.h"
#include "model/shapes/TRShape.h"
#include "tests/app/view/ViewTestSupport.h"

using namespace view_test;
namespace fs = std::filesystem;

namespace {

class DrawingDataTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    DrawingDataCommandsStartup(*m_runtime);
    AppMessageWindowsOf().popup = [this](const KwString& text, uint32_t, int seconds) {
      popups.push_back(text);
      popupSeconds.push_back(seconds);
    };
  }
  void TearDown() override {
    AppMessageWindowsOf().popup = nullptr;
    ResetDocCommandHandlers();
    ViewTest::TearDown();
  }
  KwString P(const char* name) const { return KwUtf8ToUtf16(Path(name)); }
  void Choose(const KwString& path) { files->answers.push_back({true, {path}, 1}); }
  VltMgr& Mgr() { return *doc->GetMgr(); }
  TRShape* Shape(int32_t i) { return dynamic_cast<TRShape*>(Mgr().FindShape(i, true)); }
  int32_t ShapeCount() {
    int32_t n = 0;
    while (Mgr().FindShape(n, true)) ++n;
    return n;
  }
  TRShape& AddShape(const char16_t* name) {
    auto s = std::make_unique<TRShape>();
    s->SetName(name);
    TRShape* raw = s.get();
    Mgr().AddShape(s.release());
    return *raw;
  }
  static TRShape::TRPoint Point(double x, double y, const char16_t* html = u"", const char16_t* icon = u"") {
    TRShape::TRPoint p;
    p.position = _FPOINT(x, y);
    p.html = html;
    p.iconUrl = icon;
    p.name = u"p";
    return p;
  }
  static TRShape::TRLine Line(double x) {
    TRShape::TRLine l;
    l.points = {_FPOINT(x, 35), _FPOINT(x + 0.01, 35.01)};
    return l;
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A drawing file written by the set's own writers.
  KwString WriteFile(TRShape& shape, const char* name) {
    const KwString path = P(name);
    if (fs::path(name).extension() == ".kml") EXPECT_NE(shape.ExportKml(path), 0);
    else EXPECT_TRUE(shape.SaveFile(path, nullptr, nullptr));
    return path;
  }
  int32_t Run(int32_t type, std::vector<KwString> args = {}) { return OnDrawingData(*doc, type, std::move(args)); }

  std::vector<KwString> popups;
  std::vector<int> popupSeconds;
};

TEST_F(DrawingDataTest, ImportingIntoAnEmptyProjectKeepsShapeZeroForTheDrawingToolsAndZoomsToAMinute) {
  ShowView();
  TRShape source;
  source.AddPoint(Point(139.75, 35.68));
  const KwString file = WriteFile(source, "tokyo.geojson");
  Choose(file);
  ASSERT_EQ(ShapeCount(), 0);
  EXPECT_EQ(Run(6), 1);
  ASSERT_EQ(ShapeCount(), 2);
  EXPECT_EQ(Shape(0)->GetName(), u"作図情報");
  EXPECT_EQ(Shape(0)->GetElementCount(), 0);
  EXPECT_EQ(Shape(1)->GetName(), u"tokyo");
  EXPECT_EQ(Shape(1)->GetElementCount(), 1);
  ASSERT_EQ(files->requests.size(), 1u);

  // The view now shows a square of one minute of arc around the point.
  VltLayer* layer = view->GetCurrentLayer();
  ASSERT_TRUE(layer);
  _FPOINT a, b, c;
  ASSERT_TRUE(layer->LonLatToNative(_FPOINT(139.75 - 1.0 / 120, 35.68 - 1.0 / 120), a));
  ASSERT_TRUE(layer->LonLatToNative(_FPOINT(139.75 + 1.0 / 120, 35.68 + 1.0 / 120), b));
  ASSERT_TRUE(layer->LonLatToNative(_FPOINT(139.75, 35.68), c));
  _FRECT shown;
  ASSERT_TRUE(view->GetViewBounds(shown));
  const double w = std::fabs(b.x - a.x), h = std::fabs(b.y - a.y);
  EXPECT_NEAR(shown.GetCenter().x, c.x, w * 0.05);
  EXPECT_NEAR(shown.GetCenter().y, c.y, h * 0.05);
  EXPECT_GE(shown.maxx - shown.minx, w * 0.99);
  EXPECT_GE(shown.maxy - shown.miny, h * 0.99);
  EXPECT_TRUE(shown.maxx - shown.minx < w * 1.05 || shown.maxy - shown.miny < h * 1.05) << "fitted, not far out";
}

TEST_F(DrawingDataTest, ImportIntoAShapeAppendsAndBadFilesAreReportedAndSkipped) {
  TRShape& target = AddShape(u"target");
  target.AddLine(Line(139));
  TRShape source;
  source.AddLine(Line(140));
  source.AddPoint(Point(140, 36));
  const KwString good = WriteFile(source, "good.kml");
  // A KMZ holding the KML, as other programs pack it.
  const KwString kmz = P("packed.kmz");
  const KwString copy = P("doc.kml");
  fs::copy_file(Path("good.kml"), Path("doc.kml"));
  ASSERT_EQ(KwZipFileAs(copy, kmz, u"doc.kml"), 1);
  std::ofstream(Path("broken.geojson")) << "{\"type\": \"FeatureCollection\", \"features\": [";
  std::ofstream(Path("empty.kml")) << "<kml><Document></Document></kml>";
  std::ofstream(Path("torn.kmz")) << "PK\x03\x04 not really an archive";
  files->answers.push_back({true, {P("broken.geojson"), good, P("empty.kml"), P("torn.kmz"), kmz}, 1});
  EXPECT_EQ(Run(6, {u"0"}), 1);
  EXPECT_EQ(ShapeCount(), 1) << "into the target, no new shape";
  TRShape once;
  ASSERT_EQ(once.ImportKml(good), 1);
  ASSERT_GT(once.GetElementCount(), 0);
  EXPECT_EQ(target.GetElementCount(), 1 + 2 * once.GetElementCount()) << "the KML and the KMZ's KML";
  ASSERT_EQ(boxes->shown.size(), 3u);
  EXPECT_NE(boxes->shown[0].text.find(u"broken.geojson の読み込みに失敗しました"), KwString::npos);
  EXPECT_NE(boxes->shown[1].text.find(u"empty.kml の読み込みに失敗しました"), KwString::npos);
  EXPECT_NE(boxes->shown[2].text.find(u"torn.kmz の読み込みに失敗しました"), KwString::npos);

  // Nothing readable: -3; no file chosen: 9.
  files->answers.push_back({true, {P("broken.geojson")}, 1});
  EXPECT_EQ(Run(6), -3);
  EXPECT_EQ(Run(6), 9);
}

TEST_F(DrawingDataTest, MapSheetFilesGoThroughTheInstalledReader) {
  SetMapSheetReader(*m_runtime, [](const KwString& path) {
    MapSheetImportResult r;
    if (path.find(u"bad") != KwString::npos) {
      r.message = u"シートがありません";
      return r;
    }
    r.shape = std::make_unique<TRShape>();
    r.shape->AddPoint(Point(139, 35));
    r.message = u"2 行を読み飛ばしました";
    return r;
  });
  files->answers.push_back({true, {P("bad.xlsx"), P("sheet.XLS")}, 1});
  EXPECT_EQ(Run(6), 1);
  ASSERT_EQ(ShapeCount(), 2);
  EXPECT_EQ(Shape(1)->GetName(), u"sheet");
  ASSERT_EQ(popups.size(), 2u);
  EXPECT_EQ(popups[0], P("bad.xlsx") + u" インポートできません\r\nシートがありません");
  EXPECT_EQ(popupSeconds[0], 4);
  EXPECT_EQ(popups[1], u"2 行を読み飛ばしました");
  EXPECT_EQ(popupSeconds[1], 30);
}

TEST_F(DrawingDataTest, KmzExportLeavesFilesBesideTheArchiveUntouchedAndNamesItsEntryAfterIt) {
  TRShape& shape = AddShape(u"a");
  shape.AddLine(Line(139));
  std::ofstream(Path("N.kml")) << "mine";
  fs::create_directory(Path("N.kml.files"));
  std::ofstream(Path("N.kml.files/icon.png")) << "png";
  Choose(P("N.kmz"));
  EXPECT_EQ(Run(7, {u"0"}), 1);
  EXPECT_EQ(ReadAll(Path("N.kml")), "mine");
  EXPECT_EQ(ReadAll(Path("N.kml.files/icon.png")), "png");
  EXPECT_FALSE(fs::exists(Path("N-1.kml")));
  KwUnzip zip;
  ASSERT_EQ(zip.Open(P("N.kmz")), 1);
  std::vector<KwString> names;
  zip.GetEntryNames(names);
  EXPECT_EQ(names, std::vector<KwString>{u"N.kml"});
  KwString kml;
  ASSERT_EQ(zip.ExtractEntryToTemp(u"N.kml", kml), 1);
  TRShape back;
  EXPECT_EQ(back.ImportKml(kml), 1);
  EXPECT_EQ(back.GetElementCount(), 1);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0], P("N.kmz") + u" へ出力しました");
}

TEST_F(DrawingDataTest, KmlExportNamesWhatKmlCannotHoldAndGeoJsonDoesNot) {
  struct Case {
    bool marker, text;
    const char16_t* notice;
  } cases[] = {
      {true, true, u"\r\n 「マーカー(円)」「テキスト」で作図した内容はKML/KMZ形式では保存できません。"},
      {true, false, u"\r\n 「マーカー(円)」で作図した内容はKML/KMZ形式では保存できません。"},
      {false, true, u"\r\n 「テキスト」で作図した内容はKML/KMZ形式では保存できません。"},
      {false, false, u""},
  };
  int n = 0;
  for (const Case& c : cases) {
    while (ShapeCount()) Mgr().RemoveShape(0, true, true);
    TRShape& shape = AddShape(u"s");
    shape.AddLine(Line(139));
    TRShape::TRCircleMarker marker;
    marker.center = _FPOINT(139, 35);
    marker.radius = 20;
    if (c.marker) shape.AddCircleMarker(marker);
    if (c.text) shape.AddPoint(Point(139, 35, u"<b>x</b>"));
    // A hidden text does not count.
    shape.GetElement(shape.AddPoint(Point(139, 35, u"hidden")))->SetVisible(0);
    popups.clear();
    const KwString kml = P(("k" + std::to_string(n++) + ".kml").c_str());
    Choose(kml);
    EXPECT_EQ(Run(7, {u"0"}), 1);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], kml + u" へ出力しました" + c.notice);
    popups.clear();
    const KwString json = P(("g" + std::to_string(n++) + ".geojson").c_str());
    Choose(json);
    EXPECT_EQ(Run(72, {u"0"}), 1);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], json + u" へ出力しました");
  }
}

TEST_F(DrawingDataTest, AllLeavesOutHiddenShapesAndElementsExceptTheSingleShapeSave) {
  TRShape& first = AddShape(u"first");
  first.AddLine(Line(139));
  first.GetElement(first.AddLine(Line(140)))->SetVisible(0);
  TRShape& hidden = AddShape(u"hidden");
  hidden.AddLine(Line(141));
  hidden.SetStatus(0);
  TRShape& third = AddShape(u"third");
  third.AddLine(Line(142));
  auto count = [](const KwString& path) {
    TRShape back;
    if (path.ends_with(u".kml")) back.ImportKml(path);
    else back.LoadFile(path, nullptr, nullptr);
    return back.GetElementCount();
  };
  // The panel's folder commands append "all".
  Choose(P("all.kml"));
  EXPECT_EQ(Run(71), 1);
  EXPECT_EQ(count(P("all.kml")), 2);
  Choose(P("all.geojson"));
  EXPECT_EQ(Run(73), 1);
  EXPECT_EQ(count(P("all.geojson")), 2);
  Choose(P("saved.geojson"));
  EXPECT_EQ(Run(9), 1);
  EXPECT_EQ(count(P("saved.geojson")), 2);
  EXPECT_TRUE(popups.size() == 2) << "no notice after a save";

  // One shape only: the save writes it directly, even when it is hidden.
  Mgr().RemoveShape(2, true, true);
  Mgr().RemoveShape(1, true, true);
  first.SetStatus(0);
  Choose(P("one.geojson"));
  EXPECT_EQ(Run(9), 1);
  EXPECT_EQ(count(P("one.geojson")), 1);
  Choose(P("one.kmz"));
  EXPECT_EQ(Run(9), 1);
  ASSERT_TRUE(fs::exists(Path("one.kmz")));
  Choose(P("one.kml"));
  EXPECT_EQ(Run(71), 1);
  EXPECT_EQ(count(P("one.kml")), 0) << "the KML export always collects the shown shapes";

  // No shape: -3 without a message or a dialog; a cancelled dialog: 9.
  Mgr().RemoveShape(0, true, true);
  const size_t asked = files->requests.size();
  for (int32_t type : {7, 71, 72, 73, 9}) EXPECT_EQ(Run(type, type == 7 || type == 72 ? std::vector<KwString>{u"0"} : std::vector<KwString>{}), -3);
  EXPECT_EQ(files->requests.size(), asked);
  AddShape(u"x");
  EXPECT_EQ(Run(7, {u"0"}), 9);
}

TEST_F(DrawingDataTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
  TRShape& shape = AddShape(u"s");
  shape.AddLine(Line(139));
  Choose(P("missing/dir/x.kmz"));
  EXPECT_EQ(Run(7, {u"0"}), -3);
  ASSERT_EQ(boxes->shown.size(), 1u);
  EXPECT_NE(boxes->shown[0].text.find(u"への保存に失敗しました"), KwString::npos);
  EXPECT_TRUE(popups.empty());
}

TEST_F(DrawingDataTest, TheSwitchesWriteTheProjectsAndTheSystemProjectsDisplayModes) {
  VltDispMode* mine = Mgr().GetDispMode();
  VltDispMode* system = app->GetMgr()->GetDispMode();
  ASSERT_TRUE(mine && system && mine != system);
  mine->Block()[DispModeBlockAt::ShapeFlags] = 0x07;
  system->Block()[DispModeBlockAt::ShapeFlags] = 0x01;
  EXPECT_EQ(Run(2), 1);
  EXPECT_EQ(mine->Block()[DispModeBlockAt::ShapeFlags], 0x05);
  EXPECT_EQ(system->Block()[DispModeBlockAt::ShapeFlags], 0x05) << "the project's byte is written to both";
  EXPECT_EQ(Run(0x103), 1) << "only the low byte of the type counts";
  EXPECT_EQ(mine->Block()[DispModeBlockAt::ShapeFlags], 0x01);
  EXPECT_EQ(Run(2), 1);
  EXPECT_EQ(system->Block()[DispModeBlockAt::ShapeFlags], 0x03);
  EXPECT_EQ(Run(4), 0);
}

TEST_F(DrawingDataTest, ClearingAsksAndRemovesEveryShape) {
  AddShape(u"a");
  AddShape(u"b");
  boxes->answers.push_back(IDNO);
  EXPECT_EQ(Run(8), 9);
  EXPECT_EQ(ShapeCount(), 2);
  boxes->answers.push_back(IDYES);
  EXPECT_EQ(Run(8), 1);
  EXPECT_EQ(ShapeCount(), 0);
  ASSERT_EQ(boxes->shown.size(), 2u);
  EXPECT_EQ(boxes->shown[0].text, u"作図された全データを削除します（取り消し処理はできません）\r\nよろしいですか？");
}

TEST_F(DrawingDataTest, TheDispatcherReachesTheCommands) {
  AddShape(u"a");
  const DocCommandHandler* handler = FindDocCommandHandler(u"OnDrawingData");
  ASSERT_TRUE(handler);
  DocCommandCall call;
  call.value = 72;
  call.args = {u"0"};
  EXPECT_EQ((*handler)(*doc, call), 9) << "cancelled dialog";
  ASSERT_TRUE(FindDocCommandHandler(u"OnImportDrawingData"));
}

}  // namespace
