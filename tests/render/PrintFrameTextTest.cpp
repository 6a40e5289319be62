// Placeholders of frame texts and print templates, as one table of cases over a small
// project, plus the painter's credit-text hook.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/KwAngleText.h"
#include "geometry/mesh/MeshCode.h"
#include "platform/KwFormat.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbField.h"
#include "model/layer/VltLayer.h"
#include "model/project/VltMgr.h"
#include "model/project/VltModelStartup.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/print/FrameText.h"
#include "render/paint/VltMgrPaintProject.h"
#include "render/paint/VltPaint.h"
#include "render/paint/VltPaintNeighbours.h"
#include "tests/model/VltLayerTestUtil.h"

namespace {

SYSTEMTIME PinnedNow() {
  SYSTEMTIME st{};
  st.wYear = 2026;
  st.wMonth = 3;
  st.wDay = 7;
  st.wHour = 9;
  st.wMinute = 5;
  st.wSecond = 0;
  return st;
}

class FrameTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KwFoundationStartup(runtime);
    VltModelStartup(runtime);
    SetFrameTextClock(PinnedNow);
    doc = std::make_unique<VltMgr>(0);
    doc->SetName(u"調査図");
  }
  void TearDown() override { SetFrameTextClock(nullptr); }

  VltLayer* AddLayer(uint8_t type, const char16_t* name) {
    auto* layer = new VltLayer();
    layer->SetName(name);
    layer->SetCoordType(type);
    if (type == CoordInfoData::kTypePlane) layer->SetRectKei(9);
    layer->SetScaleDenominator(2500);
    layer->SetFrame(type == CoordInfoData::kTypeDegrees ? _ROTRECT{139.51, 35.65, 0.02, 0.1, 0}
                                                         : _ROTRECT{0, 0, 1000, 1000, 0});
    doc->AddLayer(layer);
    doc->SetCurrentLayer(int32_t(doc->GetLayerCount()) - 1, true);
    return layer;
  }
  KwString Template(KwStringView text, VltDb* record = nullptr) {
    return ExpandTemplateText(&keys, text, doc.get(), scale, corners, record, u"A3横");
  }

  Runtime runtime;
  std::unique_ptr<VltMgr> doc;
  VltBase keys;  // the template project's keys
  double scale = 2500;
  _FPOINT corners[4] = {{-12345.6789, 34567.8, 0}, {-12345.6789, 34667.8, 0}, {-12245.6789, 34667.8, 0},
                        {-12245.6789, 34567.8, 0}};
};

TEST_F(FrameTextTest, FrameAndTemplatePlaceholdersAsOneTable) {
  AddLayer(CoordInfoData::kTypePlane, u"基図");
  keys.SetKeyInt(u"@PrintFrameScaleMode3", 2);
  keys.SetKeyInt(u"@PrintFrameScaleRate3", 500);
  doc->SetKey(u"発行者", u"市役所");
  struct Case {
    const char16_t* text;
    double scale;
    const char16_t* frame;     // nullptr: not checked
    const char16_t* templ;     // nullptr: not checked
  } cases[] = {
      {u"50%", 2500, u"50%", u"50%"},                      // unclosed sign copied
      {u"a%FOO%b", 2500, u"aFOOb", u"a%FOO%b"},            // unknown name
      {u"%-X+%", 2500, u"-X+", u"%-X+%"},                  // unknown name with signs
      {u"a%%b", 2500, u"ab", u"a%%b"},                     // two adjacent signs
      {u"%CURRENT_SCALE%", 2500, u"1:2,500", u"1:2,500"},
      {u"%CURRENT_SCALE%", 1250000, u"1:1,250,000", u"1:1,250,000"},
      {u"%CURRENT_SCALE%", 0.4, u"", u""},
      {u"%scale%/%SCALEDENOMI%", 10000, u"1:2,500/2,500", u"1:2,500/2,500"},
      {u"%TITLE% %PRINTINFOTITLE%", 2500, u"調査図 A3横", u"調査図 A3横"},
      {u"%DATETIME%", 2500, u"2026年3月7日 9:05:00", u"2026年3月7日 9:05:00"},
      {u"％YEAR％", 2500, nullptr, u"２０２６"},
      {u"%ＹＥＡＲ%/%ＭＩＮＵＴＥ%", 2500, nullptr, u"２０２６/５"},
      {u"%ＤＡＴＥ%", 2500, nullptr, u"%ＤＡＴＥ%"},       // there is no full-width DATE
      {u"%SCALEDENOMI3%", 12345, nullptr, u"500"},
      {u"%CURRENT_SCALE2%", 25000, nullptr, u"1:25,000"},  // no mode for 2
      {u"%SCALEfoo%", 2500, nullptr, u"1:2,500"},          // any SCALE prefix, n = 0
      {u"%M1CODE%", 2500, nullptr, u""},                   // plane corners are no degrees
      {u"%QPOS1X3%", 2500, nullptr, u"34567.800"},
      {u"%QPOS1X3F%", 2500, nullptr, u"34567.8"},
      {u"%QPOS1Y3KFS%", 2500, nullptr, u"-12.346"},
      {u"%QPOS1X3KFS%", 2500, nullptr, u"+34.568"},
      {u"%POS1X2%", 2500, nullptr, u"-12345.68"},          // drawing axes: X east
      {u"%POS3Y1%", 2500, nullptr, u"34667.8"},
      {u"%発行者%", 2500, nullptr, u"市役所"},
      {u"%@PicPath@x%", 2500, nullptr, u"%@PicPath@x%"},  // unknown project key
  };
  for (const Case& c : cases) {
    scale = c.scale;
    if (c.frame) {
      EXPECT_EQ(ExpandFrameText(c.text, doc.get(), c.scale, u"A3横"), c.frame) << KwUtf16ToUtf8(c.text);
    }
    if (c.templ) {
      EXPECT_EQ(Template(c.text), c.templ) << KwUtf16ToUtf8(c.text);
    }
  }
}

TEST_F(FrameTextTest, DegreeCornersKeepEachAxisWhole) {
  AddLayer(CoordInfoData::kTypeDegrees, u"経緯度");
  corners[0] = {139.0 + 5.0 / 60, 35.05, 0};
  corners[2] = {139.52, 35.7, 0};
  KwString both;
  ASSERT_TRUE(doc->GetCurrentLayer()->FormatPoint(corners[2], both, nullptr));
  const size_t gap = both.find(u' ');
  EXPECT_EQ(Template(u"%POS3X2%"), both.substr(0, gap));
  EXPECT_EQ(Template(u"%POS3Y2%"), both.substr(gap + 1));
  EXPECT_EQ(Template(u"%QPOS3X2%"), both.substr(gap + 1)) << "survey axes: X is the latitude";
  // Minutes and seconds below 10 are padded with blanks; the axis text keeps them.
  EXPECT_EQ(Template(u"%POS1X2D%"), u"139° 5′ 0.00″");
  EXPECT_EQ(Template(u"%POS1Y2D%"), u"35° 3′ 0.00″");
  corners[1] = {corners[0].x, corners[2].y, 0};
  corners[3] = {corners[2].x, corners[0].y, 0};
  const _FPOINT mean{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  const int32_t m2 = LonLatToMesh2(mean.x, mean.y);
  EXPECT_EQ(Template(u"%M2CODE%"), KwFormat(u"%d", m2));
  EXPECT_EQ(Template(u"%M1CODE%"), KwFormat(u"%d", m2 / 100));
}

TEST_F(FrameTextTest, LayerAttributesTablesAndTemplateFields) {
  VltLayer* layer = AddLayer(CoordInfoData::kTypePlane, u"地物");
  layer->SetKey(u"担当", u"測量課");
  for (int i = 0; i < 3; ++i) {
    const _FPOINT p{double(i), 0, 0};
    layer->AddPnt(1, &p, 0);
  }
  VltDb* points = layer->GetDb(4);
  auto field = std::make_unique<VltDbField>(kVltTypeString);
  field->Name = u"名称";
  points->AddField(std::move(field));
  points->SetRecordCount(3);
  points->SetValueText(0, 2, u"二番", 0);
  points->SetValueText(0, 3, u"三番", 0);
  // A polygon round the printed area's centre.
  const int32_t ring = layer_test::AddSquareArc(*layer, -13000, 34000, 2000);
  const int32_t pol = layer_test::AddPol(*layer, {ring});
  layer->Arcs().Items[ring].RA = pol;
  VltDb* areas = layer->GetDb(3);
  field = std::make_unique<VltDbField>(kVltTypeString);
  field->Name = u"名称";
  areas->AddField(std::move(field));
  areas->SetRecordCount(pol);
  areas->SetValueText(0, pol, u"中央区", 0);

  EXPECT_EQ(Template(u"[%#地物#名称#0#4%]"), u"[]") << "no flagged point: empty";
  layer->Pnts().Items[3].Flags |= 1;
  layer->Pnts().Items[2].Flags |= 0;
  EXPECT_EQ(Template(u"[%#地物#名称#0#4%]"), u"[三番]");
  EXPECT_EQ(Template(u"[%#地物#名称##4%]"), u"[中央区]") << "empty mode part: the polygon under the centre";
  EXPECT_EQ(Template(u"[%#地物#名称%]"), u"[中央区]");
  EXPECT_EQ(Template(u"[%#無い#名称%]"), u"[%#無い#名称%]");
  EXPECT_EQ(Template(u"[%@地物@4@名称@2%]"), u"[二番]");
  EXPECT_EQ(Template(u"[%@地物@4@無い@2%]"), u"[]");
  EXPECT_EQ(Template(u"[%!担当!%|%!無い!%]"), u"[測量課|%!無い!%]");

  VltDb record;
  for (const char16_t* name : {u"題", u"参照"}) {
    auto f = std::make_unique<VltDbField>(kVltTypeString);
    f->Name = name;
    record.AddField(std::move(f));
  }
  record.SetRecordCount(1);
  record.SetValueText(0, 0, u"題：%TITLE%", 0);
  record.SetValueText(1, 0, u"%<題>%", 0);
  EXPECT_EQ(Template(u"%<題>%", &record), u"題：調査図");
  EXPECT_EQ(Template(u"%{題}%", &record), u"題：調査図");
  EXPECT_EQ(Template(u"%<参照>%", &record), u"%<題>%") << "a reference inside a value is not resolved again";
  EXPECT_EQ(Template(u"[%<無い>%]", &record), u"[]");
  EXPECT_EQ(Template(u"[%<題>%]"), u"[%<題>%]") << "no table: the reference stays";
}

TEST_F(FrameTextTest, LongValuesGrowTheResultAndNullProjectsGiveNothing) {
  const KwString many(30000, u'字');
  EXPECT_EQ(ExpandFrameText(many + u"%TITLE%", nullptr, 0, nullptr), many);
  EXPECT_EQ(Template(many + u"%TITLE%").size(), many.size() + 3);
  EXPECT_EQ(ExpandFrameText(u"%SCALE%|%TITLE%", nullptr, 2500, nullptr), u"|");
  EXPECT_EQ(ExpandTemplateText(nullptr, u"%QPOS1X3%|%発行者%", nullptr, 2500, corners, nullptr, nullptr),
            u"%QPOS1X3%|%発行者%");
  EXPECT_EQ(FormatThousands(999), u"999");
  EXPECT_EQ(FormatThousands(1000), u"1,000");
  EXPECT_EQ(FormatThousands(1000000), u"1,000,000");
  EXPECT_EQ(FormatThousands(0), u"");
}

TEST_F(FrameTextTest, TheCreditTextOfThePainterExpands) {
  PrintLayoutStartup(runtime);
  AddLayer(CoordInfoData::kTypePlane, u"基図");
  VltMgrPaintProject view(*doc);
  VltPaint paint;
  paint.Setup(nullptr, nullptr, &view, _ROTRECT{0, 0, 100, 100, 0}, _FRECT{0, 0, 100, 100}, _FRECT{0, 0, 100, 100},
              0, 96, 5000);
  EXPECT_EQ(VltPaintNeighbours::Of(runtime).Layout().ExpandFrameText(paint, u"%TITLE% %CURRENT_SCALE%"),
            u"調査図 1:5,000");
}

}  // namespace
