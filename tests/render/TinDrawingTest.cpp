// TIN surfaces drawn at steps 32 (edges), 33 (flat triangles) and 34 (point heights),
// on small in-test TINs, observed through the recording context.
#include <regex>

#include "graphics/gdiplus/KwGdiContext.h"
#include "graphics/gdiplus/KwGdiLib.h"
#include "model/render/RenderParams.h"
#include "tests/render/SurfaceTestSupport.h"

namespace {

using surface_test::FakeTin;

class TinDrawingTest : public surface_test::SurfaceTest {
 protected:
  void SetUp() override {
    SurfaceTest::SetUp();
    ArcPen pen;
    pen.Range0 = pen.Range1 = 143;
    pen.Color = 0x000143;
    params.AddArcPens(&pen, 1, 0);
    PolBrush brush;
    brush.Range0 = brush.Range1 = 203;
    brush.Color = 0x000203;
    params.AddPolBrushes(&brush, 1, 0);
    project.defaultParams = &params;
    // Two triangles sharing the edge 2-3, a deleted third one over them.
    tin.points = {{100, 100, 10}, {300, 100, 10}, {100, 300, 10}, {300, 300, 10.001}};
    tin.triangles = {{1, 0, 1, 2, 3, -1, 2, -1}, {1, 0, 2, 4, 3, -1, -1, 1}, {0, 0, 1, 2, 4, -1, -1, -1}};
    surfaces.tins = {&tin};
  }
  // Runs one TIN step on a fresh painter.
  void Step(uint16_t code, KwGdiContext* gdip = nullptr) {
    VltPaint& p = Begin(_ROTRECT{500, 500, 1000, 1000, 0}, 1000, 1000, gdip);
    p.SetCurrentStep(code);
    p.DrawTins();
  }
  // The segments the polylines drew.
  int Segments() const {
    int n = 0;
    for (const auto& c : dc.Calls())
      if (c.name == "Polyline" || c.name == "PolyPolyline") {
        static const std::regex point(R"(\(-?\d+,-?\d+\))");
        for (std::string part : {c.args}) {
          size_t start = 0;
          while (start <= part.size()) {
            const size_t end = part.find(" / ", start);
            const std::string one = part.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const auto count = std::distance(std::sregex_iterator(one.begin(), one.end(), point), std::sregex_iterator());
            if (count > 1) n += int(count) - 1;
            if (end == std::string::npos) break;
            start = end + 3;
          }
        }
      }
    return n;
  }

  RenderParams params;
  FakeTin tin;
};

TEST_F(TinDrawingTest, ASharedEdgeIsDrawnOnceAndDeletedTrianglesNotAtAll) {
  Step(32);
  // Five edges: the border of both triangles and their shared edge once.
  EXPECT_EQ(Segments(), 5);
  Step(33);
  EXPECT_TRUE(Calls("Polygon").empty()) << "Disp 1 draws edges only";
}

TEST_F(TinDrawingTest, OnlyFlatTrianglesAreFilled) {
  tin.disp = 2;
  // Heights within 1e-10 are flat; 10, 10 and 10.001 is not.
  tin.points[0].z = 10 + 5e-11;
  Step(33);
  const auto polygons = Calls("Polygon");
  ASSERT_EQ(polygons.size(), 1u);
  EXPECT_NE(polygons[0].state.find("#030200"), std::string::npos) << polygons[0].Line();
  EXPECT_NE(polygons[0].state.find("#430100"), std::string::npos) << "outlined by pen 143: " << polygons[0].Line();
  Step(32);
  EXPECT_EQ(Segments(), 0);
}

TEST_F(TinDrawingTest, SynchronisedLayerDecidesWhatIsShown) {
  project.keyInts[u"@TinDispSyncLayer"] = 1;
  tin.disp = 0;
  VltLayer& namesake = project.Add(u"tin");
  // A shown namesake draws the edges of a TIN whose own display mode is 0, and nothing else.
  Step(32);
  EXPECT_EQ(Segments(), 5);
  Step(33);
  Step(34);
  EXPECT_TRUE(paint_test::DrawnShapes(dc).empty());
  // A hidden one hides the TIN whatever its display mode says.
  namesake.SetStatus(0);
  tin.disp = 7;
  for (uint16_t code : {32, 33, 34}) {
    Step(code);
    EXPECT_TRUE(paint_test::DrawnShapes(dc).empty()) << code;
  }
}

TEST_F(TinDrawingTest, OwnScaleRangeHoldsWhenThePassDoesNotTestScales) {
  tin.scale.Ctrl = 1;
  tin.scale.MaxDenomi = 10000;  // the painter draws at 1:2500
  Step(32);
  EXPECT_EQ(Segments(), 0);
  EXPECT_EQ(paint->GetScaleRangeControl(), 0) << "the pass's switch is put back";
  tin.scale.MaxDenomi = 1000;
  Step(32);
  EXPECT_EQ(Segments(), 5);
}

TEST_F(TinDrawingTest, PointHeightsAreWrittenWithTwoDecimals) {
  tin.disp = 4;
  tin.points.push_back({5000, 5000, 1});  // outside the view
  Step(34);
  std::vector<std::string> texts;
  for (const auto& c : Calls("TextOut")) texts.push_back(c.args);
  EXPECT_EQ(texts, (std::vector<std::string>{"100,900 \"10.00\"", "300,900 \"10.00\"", "100,700 \"10.00\"",
                                             "300,700 \"10.00\""}));
}

TEST_F(TinDrawingTest, GdiplusFlagOneFillsThroughPlainDrawing) {
  std::unique_ptr<KwGdiContext> gdip = KwGdiLib::CreateContext(dc);
  ASSERT_TRUE(gdip);
  KwGdiLib::GetInstance()->SetUseForPolygons(1);
  tin.disp = 2;
  auto contexts = [&] {
    std::string s;
    for (const auto& c : dc.Calls())
      if (c.name.find("Polygon") != std::string::npos) s += c.context + ":" + c.name + " ";
    return s;
  };
  Step(33, gdip.get());
  const std::string antiAliased = contexts();
  params.GetPolBrushEntry(0)->Style.GdiplusFlag = 1;
  Step(33, gdip.get());
  const std::string plain = contexts();
  EXPECT_NE(antiAliased, plain);
  EXPECT_EQ(plain, "dc:Polygon ");
}

TEST_F(TinDrawingTest, TrianglesWithMissingCornersAreSkipped) {
  tin.triangles.push_back({1, 0, 1, 2, 99, -1, -1, -1});
  tin.disp = 3;
  Step(32);
  EXPECT_EQ(Segments(), 5);
}

}  // namespace
