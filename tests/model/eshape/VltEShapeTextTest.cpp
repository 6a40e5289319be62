#include <gtest/gtest.h>

#include "model/eshape/EShapeTestUtil.h"
#include "model/eshape/VltEShapeText.h"
#include "platform/DrawTestSupport.h"
#include "platform/gfx/FontResolver.h"

using namespace eshape_test;

namespace {

// The fake measurer's sizes, and the fonts it was asked about.
class RecordingMeasurer : public gfx::FakeTextMeasurer {
 public:
  SIZE Extent(const LOGFONTW& lf, KwStringView text) const override {
    heights.push_back(lf.lfHeight);
    return FakeTextMeasurer::Extent(lf, text);
  }
  mutable std::vector<int32_t> heights;
};

// A view that puts map point (0, 0) at device (100, 100), x to the right and y up.
EShapeViewMap View(double rotationDeg = 0) {
  return {[](const _FPOINT& p) { return _FPOINT{100 + p.x, 100 - p.y, 0}; }, rotationDeg * 3.14159265358979 / 180};
}

// A pick at device point q that asks only for inside hits, with a text 10 pixels high.
EShapePick DevicePick(_FPOINT q, const EShapeViewMap& view, const gfx::TextMeasurer& measurer) {
  EShapePick pick = Pick({0, 0, 0}, 1, kEShapeHitInside);
  pick.view = &view;
  pick.measurer = &measurer;
  pick.dpi = 254;
  pick.scale = 1000;
  pick.deviceQ = q;
  return pick;
}

VltEShapeText TenPixelText(const char16_t* s) {
  VltEShapeText text(true);
  text.text = s;
  text.style.fix = 1;
  text.style.size[0] = 1.05f;  // 10.5 pixels at 254 dpi
  return text;
}

}  // namespace

TEST(VltEShapeText, XmlNeedsAPositionAndAText) {
  const struct {
    const char* children;
    int accepted;
  } cases[] = {
      {"<pos>1, 2</pos><string>abc</string>", 1},
      {"<pos>1, 2</pos>", 0},
      {"<pos>1, 2</pos><string></string>", 0},
      {"<string>abc</string>", 0},
  };
  for (const auto& c : cases) {
    int accepted = -1;
    auto text = ReadXml<VltEShapeText>(std::string("<Text Type=\"9\">") + c.children + "</Text>",
                                       &VltEShapeText::ReadTextXml, &accepted);
    EXPECT_EQ(accepted, c.accepted) << c.children;
  }
}

TEST(VltEShapeText, TextPackAndTextOpCarryStyleAndRotation) {
  auto text = ReadXml<VltEShapeText>(
      "<TEXT Type=\"9\"><POS>5, 7, 9</POS><String>a&amp;b</String>"
      "<TextPack size=\"3.5, 1\" fix=\"1\" shadow=\"1\" col=\"255,0,0,255\" facename=\"MS Gothic\" weight=\"700\" "
      "italic=\"1\" angle=\"0, 30\" align=\"2\" direction=\"1\"/></TEXT>",
      &VltEShapeText::ReadTextXml);
  EXPECT_EQ(text->Type, kEShapeText);
  ExpectPoint(text->pos, 5, 7);
  EXPECT_EQ(text->pos.z, 9);
  EXPECT_EQ(text->text, u"a&b");
  EXPECT_FLOAT_EQ(text->style.size[0], 3.5f);
  EXPECT_FLOAT_EQ(text->style.size[1], 1.0f);
  EXPECT_EQ(text->style.size[2], 0.0f);
  EXPECT_EQ(text->style.fix, 1);
  EXPECT_EQ(text->style.shadow, 1);
  EXPECT_EQ(text->style.col, kArgbOpaqueBlue);
  EXPECT_EQ(text->style.font.FaceName(), u"MS Gothic");
  EXPECT_EQ(text->style.font.lfWeight, 700);
  EXPECT_EQ(text->style.font.lfItalic, 1);
  EXPECT_EQ(text->angle[1], 30.0f);
  EXPECT_EQ(text->align, 2);
  EXPECT_EQ(text->direction, 1);

  auto op = ReadXml<VltEShapeText>(
      "<Text><pos>0, 0</pos><string>x</string><textop angle=\"0, 30\" align=\"1\" direction=\"2\" /></Text>",
      &VltEShapeText::ReadTextXml);
  EXPECT_EQ(op->angle[1], 30.0f);
  EXPECT_EQ(op->align, 1);
  EXPECT_EQ(op->direction, 2);
}

TEST(VltEShapeText, XmlFormReadsBack) {
  VltEShapeText text(true);
  text.pos = {1.25, -2.5, 3};
  text.text = u"日本 <&>";
  text.style.size[0] = 4.5f;
  text.style.font.SetFaceName(u"Noto \"Sans\"");
  text.angle[0] = 1.5f;
  text.angle[1] = -45;
  text.align = 3;
  text.SetKey(u"k", u"v", 2);
  const std::string xml = Xml(text);
  EXPECT_NE(xml.find("<textop angle=\"1.5, -45\" align=\"3\" direction=\"0\" />"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<pos>1.25, -2.5</pos>"), std::string::npos) << xml;
  int accepted = 0;
  auto back = ReadXml<VltEShapeText>(xml, &VltEShapeText::ReadTextXml, &accepted);
  ASSERT_EQ(accepted, 1);
  EXPECT_EQ(Xml(*back), xml);
  EXPECT_EQ(back->pos.z, 0);  // z is not written
}

TEST(VltEShapeText, BinaryFormKeepsStyleAnglesAlignDirectionAndText) {
  VltEShapeText text(true);
  text.pos = {10.5, -3, 7};
  text.text = u"地図 text";
  text.style.size[0] = 6;
  text.style.frame = 1;
  text.style.bylayer = 0;
  text.style.font.SetFaceName(u"IPAGothic");
  text.style.font.lfWeight = 700;
  text.style.font.lfItalic = 1;
  text.angle[0] = 12;
  text.angle[1] = 90;
  text.align = 4;
  text.direction = 1;
  text.Layer = 3;
  auto back = RoundTrip(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->style, text.style);
  EXPECT_EQ(back->pos.x, 10.5);
  EXPECT_EQ(back->pos.z, 7);
  EXPECT_EQ(back->angle[0], 12);
  EXPECT_EQ(back->angle[1], 90);
  EXPECT_EQ(back->align, 4);
  EXPECT_EQ(back->direction, 1);
  EXPECT_EQ(back->text, text.text);
  EXPECT_EQ(back->Layer, 3);
  EXPECT_EQ(Bytes(*back), Bytes(text));

  // A text count beyond the bytes left fails the read.
  std::vector<uint8_t> cut = Bytes(text);
  cut.resize(cut.size() - 2);
  VltEShapeText shortened;
  EXPECT_EQ(ReadInto(shortened, cut), 0);
}

TEST(VltEShapeText, ExtentIsItsPosition) {
  VltEShapeText text(true);
  text.pos = {5, 7, 0};
  _FRECT box;
  EXPECT_EQ(text.GetExtent(nullptr), 1);
  EXPECT_EQ(text.GetExtent(&box), 1);
  ExpectRect(box, 5, 7, 5, 7);
  text.Type = 0;
  EXPECT_EQ(text.GetExtent(&box), 0);
}

TEST(VltEShapeText, SmallTextsAreMeasuredWithASixPixelFont) {
  // size mm, fix, scale of the map -> font height asked of the measurer (96 dpi,
  // reference scale 1000 of a missing sub-layer).
  const struct {
    float size;
    uint8_t fix;
    double scale;
    int32_t height;
  } cases[] = {
      {0.5f, 1, 1000, -6}, {2.5f, 1, 500, -9}, {2.5f, 0, 500, -18}, {2.5f, 0, 4000, -6}, {0.5f, 0, 100, -18},
  };
  const EShapeViewMap view = View();
  for (const auto& c : cases) {
    VltEShapeText text = TenPixelText(u"A");
    text.style.size[0] = c.size;
    text.style.fix = c.fix;
    RecordingMeasurer measurer;
    EShapePick pick = DevicePick({0, 0, 0}, view, measurer);
    pick.dpi = 96;
    pick.scale = c.scale;
    _FPOINT box[4];
    ASSERT_TRUE(text.TextBox(pick, box));
    ASSERT_FALSE(measurer.heights.empty());
    EXPECT_EQ(measurer.heights[0], c.height) << c.size << " " << int(c.fix) << " " << c.scale;
  }
}

TEST(VltEShapeText, InsideHitsFollowTheRotatedBox) {
  gfx::FakeTextMeasurer measurer;
  const EShapeViewMap view = View();
  // "ABCD" is 20 by 10 pixels with its top left corner at device (100, 100).
  VltEShapeText text = TenPixelText(u"ABCD");
  const struct {
    float angle;
    _FPOINT device;
    int hit;
  } cases[] = {
      {0, {115, 105, 0}, kEShapeHitInside},
      {0, {105, 90, 0}, 0},
      {90, {105, 90, 0}, kEShapeHitInside},
      {90, {115, 105, 0}, 0},  // turned upwards
      {90, {105, 75, 0}, 0},
  };
  for (const auto& c : cases) {
    text.angle[1] = c.angle;
    EShapePick pick = DevicePick(c.device, view, measurer);
    EXPECT_EQ(text.HitTest(pick), c.hit) << c.angle << " " << c.device.x << "," << c.device.y;
    EXPECT_EQ(pick.hits.size(), c.hit ? 1u : 0u);
  }
  // The view's rotation adds to the text's.
  text.angle[1] = 45;
  const EShapeViewMap turned = View(45);
  EShapePick pick = DevicePick({105, 90, 0}, turned, measurer);
  EXPECT_EQ(text.HitTest(pick), kEShapeHitInside);

  // Lines below one another make the box taller.
  VltEShapeText lines = TenPixelText(u"AB\r\nC\nD");
  pick = DevicePick({103, 128, 0}, view, measurer);
  EXPECT_EQ(lines.HitTest(pick), kEShapeHitInside);
  pick = DevicePick({103, 131, 0}, view, measurer);
  EXPECT_EQ(lines.HitTest(pick), 0);
}

TEST(VltEShapeText, WithoutABoxOnlyItsPositionIsHit) {
  VltEShapeText text = TenPixelText(u"ABCD");
  text.pos = {1, 1, 0};
  EShapePick pick = Pick({1.5, 1, 0}, 2, kEShapeHitInside | kEShapeHitVertex);
  EXPECT_EQ(text.HitTest(pick), kEShapeHitVertex);  // no view and no measurer
  ASSERT_EQ(pick.hits.size(), 1u);
  EXPECT_DOUBLE_EQ(pick.hits[0].distance, 0.5);
  ExpectPoint(pick.hits[0].point, 1, 1);
  pick = Pick({1.5, 1, 0}, 2, kEShapeHitVertex);
  pick.limit = 1;
  pick.T = 0.4;
  EXPECT_EQ(text.HitTest(pick), 0);
}

TEST(VltEShapeText, APinnedFontGivesTheBoxOfItsText) {
  draw_test::PinFonts();
  gfx::FontResolver::Instance().SetSubstitute(u"Trh EShape Probe", "DejaVu Sans");
  const gfx::PangoTextMeasurer measurer(254);
  const EShapeViewMap view = View();
  VltEShapeText text = TenPixelText(u"Survey");
  text.style.size[0] = 2.05f;  // 20 pixels
  text.style.font.SetFaceName(u"Trh EShape Probe");
  EShapePick pick = DevicePick({}, view, measurer);
  _FPOINT box[4];
  ASSERT_TRUE(text.TextBox(pick, box));
  const SIZE expected = measurer.Extent(
      [&] {
        LOGFONTW font = text.style.font;
        font.lfHeight = -20;
        return font;
      }(),
      u"Survey");
  EXPECT_NEAR(box[2].x - box[1].x, expected.cx, 1e-9);
  EXPECT_NEAR(box[0].y - box[1].y, expected.cy, 1e-9);
  EXPECT_GT(expected.cx, 40);
  EXPECT_LT(expected.cx, 120);
  pick.deviceQ = {100 + expected.cx / 2.0, 110, 0};
  EXPECT_EQ(text.HitTest(pick), kEShapeHitInside);
  pick.deviceQ = {100 + expected.cx + 2.0, 110, 0};
  EXPECT_EQ(text.HitTest(pick), 0);
}
