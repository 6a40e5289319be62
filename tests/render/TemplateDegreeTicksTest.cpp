// Degree ticks along a print template's map frame and its north marks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/Runtime.h"
#include "render/layout/print/DegreeTicks.h"

namespace {

class DegreeTicksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    templ = std::make_unique<VltMgr>(0);
    sheet = PaperLayer(u"用紙");
    templ->SetCurrentLayer(0, true);
    doc = std::make_unique<VltMgr>(0);
  }
  VltLayer* PaperLayer(const char16_t* name) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    layer->SetCoordType(CoordInfoData::kTypePaper);
    layer->SetScaleDenominator(1000);
    layer->SetFrame(_ROTRECT{100, 50, 200, 100, 0});
    templ->AddLayer(layer);
    return layer;
  }
  VltLayer* TickLayer() {
    VltLayer* layer = PaperLayer(u"@DegTick");
    VltDb* points = layer->GetDb(4);
    const int32_t types[] = {kVltTypeString, kVltTypeInteger, kVltTypeInteger};
    for (int32_t type : types) points->AddField(std::make_unique<VltDbField>(type));
    return layer;
  }
  VltLayer* DocLayer(uint8_t type) {
    auto* layer = new VltLayer();
    layer->SetCoordType(type);
    if (type == CoordInfoData::kTypePlane) layer->SetRectKei(9);
    layer->SetJGD(2);
    layer->SetScaleDenominator(2500);
    layer->SetFrame(type == CoordInfoData::kTypeDegrees ? _ROTRECT{139.51, 35.65, 0.02, 0.01, 0}
                                                         : _ROTRECT{-5000, -30000, 2000, 1000, 0});
    doc->AddLayer(layer);
    doc->SetCurrentLayer(0, true);
    return layer;
  }
  static KwString Label(VltLayer& layer, int32_t id) {
    KwString out;
    layer.GetDb(4)->GetValueText(0, id, out, 100, false);
    return out;
  }

  Runtime runtime;
  std::unique_ptr<VltMgr> templ, doc;
  VltLayer* sheet = nullptr;
};

TEST_F(DegreeTicksTest, OneMinuteStepGivesOneTickPerEdgeAtTheWholeMinute) {
  DocLayer(CoordInfoData::kTypeDegrees);
  VltLayer* ticks = TickLayer();
  ticks->SetKeyInt(u"DegTick", 60);
  AddTemplateDegreeTicks(*templ, *doc, _ROTRECT{139.51, 35.65, 0.02, 0.01, 0});
  // Each edge: the tick, and its labelled copy shortened to a third.
  ASSERT_EQ(ticks->GetItemCount(1, true), 8);
  ASSERT_EQ(ticks->GetItemCount(4, true), 4);
  const VltArc& top = ticks->Arcs().Items[1];
  const double t = (139.0 + 31.0 / 60 - 139.5) / 0.02;
  EXPECT_NEAR(top.Points[0].x, t * 200, 1e-6) << "139°31′ five sixths along the top edge";
  EXPECT_NEAR(top.Points[0].y, 100, 1e-9);
  EXPECT_NEAR(top.Points[1].y, 102, 1e-9) << "tick length 2 mm";
  const _FPOINT& label = ticks->Pnts().Items[1].Pos;
  EXPECT_NEAR(label.y, 103, 1e-9) << "the label one unit beyond the tick";
  EXPECT_EQ(Label(*ticks, 1), u"　１３９°３１′");
  EXPECT_EQ(Label(*ticks, 3), u"　３５°３９′") << "the left edge's latitude";

  auto other = std::make_unique<VltMgr>(0);
  std::swap(templ, other);
  sheet = PaperLayer(u"用紙");
  templ->SetCurrentLayer(0, true);
  VltLayer* coarse = TickLayer();
  templ->SetKeyInt(u"DegTick", 3600);
  AddTemplateDegreeTicks(*templ, *doc, _ROTRECT{139.51, 35.65, 0.02, 0.01, 0});
  EXPECT_EQ(coarse->GetItemCount(1, true), 0) << "a whole degree does not cross the frame";
  EXPECT_EQ(coarse->GetItemCount(4, true), 0);
  coarse->SetKeyInt(u"DegTick", 0);
  AddTemplateDegreeTicks(*templ, *doc, _ROTRECT{139.51, 35.65, 0.02, 0.01, 0});
  EXPECT_EQ(coarse->GetItemCount(1, true), 0) << "a step below one second adds nothing (and ends)";
}

TEST_F(DegreeTicksTest, EndLabelsAnchorOutwardsAndTicksAgreeWithProj) {
  VltLayer* plane = DocLayer(CoordInfoData::kTypePlane);
  VltLayer* ticks = TickLayer();
  ticks->SetKeyInt(u"DegTick", 10);
  const _ROTRECT frame{-5000, -30000, 2000, 1000, 0};
  AddTemplateDegreeTicks(*templ, *doc, frame);
  const int32_t points = ticks->GetItemCount(4, true);
  ASSERT_EQ(points, 8) << "first and last of four edges";
  // Points 1 and 2 label the top list: anchor 4 on the first, 6 (right edge) on the last.
  EXPECT_EQ(ticks->GetDb(4)->GetInt(1, 1), 4);
  EXPECT_EQ(ticks->GetDb(4)->GetInt(1, 2), 6);
  EXPECT_EQ(ticks->GetDb(4)->GetInt(2, 1), 0);
  EXPECT_EQ(ticks->GetDb(4)->GetInt(2, 5), 90) << "left edge labels read upwards";

  if (std::system("command -v cs2cs >/dev/null 2>&1") != 0) GTEST_SKIP() << "cs2cs is not installed";
  // The first top tick lies where PROJ says the top edge has a whole ten seconds of longitude.
  const VltArc& first = ticks->Arcs().Items[1];
  const double x = -6000 + first.Points[0].x / 200 * 2000, y = -29500;
  // The zone's own axis order: northing first.
  const std::string command = "echo '" + std::to_string(y) + " " + std::to_string(x) +
                              "' | cs2cs -f %.9f EPSG:6677 EPSG:6668 2>/dev/null";
  std::string reply;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) reply += buf;
    pclose(p);
  }
  double lat = 0, lon = 0;
  ASSERT_EQ(std::sscanf(reply.c_str(), "%lf %lf", &lat, &lon), 2) << reply;
  const double seconds = lon * 3600;
  EXPECT_NEAR(seconds, std::round(seconds / 10) * 10, 0.001) << lon;
  _FPOINT ll;
  plane->NativeToLonLat(_FPOINT{x, y, 0}, ll);
  EXPECT_NEAR(ll.x, lon, 1e-8);
}

TEST(FormatDmsFullWidth, DegreesMinutesAndCarriedSeconds) {
  struct Case {
    double degrees;
    int32_t decimals, flags;
    const char16_t* text;
  } cases[] = {
      {35.5, 0, 1, u"　３５°３０′"},
      {35.5, 0, 0, u"３５°３０′００″"},
      {10.99999, 0, 0, u"１１°００′００″"},
      {-139.25, 1, 0, u"－１３９°１５′００．０″"},
      {139.0 + 5.0 / 60, 0, 1, u"　１３９°０５′"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDmsFullWidth(c.degrees, c.decimals, c.flags), c.text) << c.degrees;
  EXPECT_EQ(FormatDmsFullWidth(NAN, 0, 0), u"");
}

TEST_F(DegreeTicksTest, NorthMarks) {
  DocLayer(CoordInfoData::kTypeDegrees);
  VltLayer* marks = PaperLayer(u"@MDeg");
  doc->SetKeyDouble(u"真北", 1);
  AddTemplateNorthMarks(*templ, *doc);
  EXPECT_EQ(marks->GetItemCount(1, true), 0) << "no true north on a degree document";
  EXPECT_EQ(marks->GetStatus(), 0) << "and the empty layer is hidden";

  auto planeDoc = std::make_unique<VltMgr>(0);
  std::swap(doc, planeDoc);
  DocLayer(CoordInfoData::kTypePlane);
  doc->SetKeyDouble(u"地磁気偏角", 7.5);
  doc->SetKeyDouble(u"真北", 1);
  marks->SetStatus(1);
  AddTemplateNorthMarks(*templ, *doc);
  EXPECT_EQ(marks->GetItemCount(1, true), 3) << "arrow outline, meridian line and star";
  EXPECT_EQ(marks->GetItemCount(3, true), 1) << "the arrow is filled";
  EXPECT_NE(marks->GetStatus(), 0);
  const VltArc& arrow = marks->Arcs().Items[1];
  ASSERT_EQ(arrow.PointCount, 5);
  EXPECT_LT(arrow.Points[1].x, arrow.Points[0].x) << "a positive declination tilts the arrow to the west";
  EXPECT_NEAR(arrow.Points[0].y, 100, 1e-9);
  EXPECT_EQ(marks->Arcs().Items[3].PointCount, 11);

  std::vector<_FPOINT> star;
  MakeStarPolygon(star, 2, 1);
  ASSERT_EQ(star.size(), 11u);
  EXPECT_NEAR(star[0].x, 0, 1e-12);
  EXPECT_NEAR(star[0].y, 2, 1e-12) << "first tip to +y";
  EXPECT_NEAR(std::hypot(star[1].x, star[1].y), 1, 1e-12);
  EXPECT_EQ(star[10].x, star[0].x);
}

TEST_F(DegreeTicksTest, NoDeclinationAndNoTrueNorthLeaveTheMarkLayerEmptyAndHidden) {
  DocLayer(CoordInfoData::kTypePlane);
  VltLayer* marks = PaperLayer(u"@MDeg");
  AddTemplateNorthMarks(*templ, *doc);
  EXPECT_EQ(marks->GetItemCount(1, true), 0);
  EXPECT_EQ(marks->GetStatus(), 0);
}

}  // namespace
