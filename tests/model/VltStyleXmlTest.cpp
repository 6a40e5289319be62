#include <gtest/gtest.h>

#include <string>

#include "ModelXmlTestUtil.h"
#include "foundation/KwStartup.h"
#include "graphics/style/VSymbol.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "platform/Runtime.h"

using namespace model_xml_test;

namespace {

class StyleXml : public ::testing::Test {
 protected:
  void SetUp() override { KwFoundationStartup(runtime); }
  Runtime runtime;
};

// A vector symbol with a polyline (pen) and a circle polygon (brush) segment.
StyleBlob MakeSymbol(int32_t& size) {
  Parsed parsed(
      "<Doc><VSymbol Rotation=\"30\" Rect=\"-1,-2,3,4\">"
      "<VPatSegment Type=\"Polyline\" Circle=\"0\"><ArcPen Caption=\"line\" Color=\"1,2,3\" Width=\"0.5\"/>"
      "<POS>0,0, 1,1, 2,0</POS></VPatSegment>"
      "<VPatSegment Type=\"Polygon\" Circle=\"1\"><PolBrush Caption=\"fill\" Pattern=\"CROSS\" Color=\"9,8,7\"/>"
      "<POS>0,0, 1,0</POS></VPatSegment>"
      "<VPatSegment Type=\"Polyline\"><POS>5,5</POS></VPatSegment>"
      "</VSymbol></Doc>");
  return parsed.parser.ReadVSymbol(parsed.Find(u"VSymbol"), size);
}

template <class Record, class WriteFn, class ReadFn>
Record RoundTrip(const Record& in, const char16_t* name, WriteFn write, ReadFn read, std::string* text = nullptr) {
  const std::string xml = WriteDoc([&](VltXmlWrite& w) { write(w, in); });
  if (text) *text = xml;
  EXPECT_TRUE(XmlLintAcceptsText(xml)) << xml;
  Parsed parsed(xml);
  const COXParserElement* element = parsed.Find(name);
  Record out;
  if (element) read(parsed.parser, element, out);
  return out;
}

ArcPen PenRoundTrip(const ArcPen& pen, std::string* text = nullptr) {
  return RoundTrip(
      pen, u"ArcPen", [](VltXmlWrite& w, const ArcPen& p) { w.WriteArcPen(1, p, 0); },
      [](VltBaseParser& p, const COXParserElement* e, ArcPen& out) { p.ReadArcPen(e, out); }, text);
}

PolBrush BrushRoundTrip(const PolBrush& brush, std::string* text = nullptr, int level = 0) {
  return RoundTrip(
      brush, u"PolBrush", [level](VltXmlWrite& w, const PolBrush& b) { w.WritePolBrush(1, b, level); },
      [](VltBaseParser& p, const COXParserElement* e, PolBrush& out) { p.ReadPolBrush(e, out); }, text);
}

}  // namespace

TEST_F(StyleXml, PenRoundTripsWithItsVectorPatternAndTopByteColours) {
  ArcPen pen;
  pen.SetCaption(u"道路<主>&\"線\"");
  pen.Range0 = -5;
  pen.Range1 = 99;
  pen.Style = 0x10000 | 512 | 8192 | 2;  // geometric, flat, miter, dot
  pen.Pattern = 1;
  pen.Color = 0x7F030201;  // a top byte: written and read as a fourth number
  pen.Color2 = RGB(10, 20, 30);
  pen.Width = 0.35f;
  pen.DashCount = 3;
  pen.DashStyle = {1.5f, 0.25f, 3.0f};
  pen.Alpha = 40;
  pen.Alpha2 = 41;
  pen.Gamma = 42;
  pen.AuroraFlag = 2;
  pen.GdiplusFlag = 3;
  pen.Line2D = 7;
  pen.Scale = {1, 25000.0f, 500.0f};
  int32_t size = 0;
  pen.VectorPattern = MakeSymbol(size);
  pen.VectorPatternSize = size;
  pen.VpatFactor = 1.25f;
  pen.FixSize = 1;
  pen.WidthCtrl = 2;
  pen.VpatBits = kVpatInUse | 512 | 16 | 1;  // polyline fit, bevel, square

  std::string text;
  const ArcPen back = PenRoundTrip(pen, &text);
  EXPECT_NE(text.find("Color=\"1,2,3,127\""), std::string::npos);
  EXPECT_EQ(back.CaptionText(), pen.CaptionText());
  EXPECT_EQ(back.Range0, -5);
  EXPECT_EQ(back.Range1, 99);
  EXPECT_EQ(back.Style, pen.Style);
  EXPECT_EQ(back.Pattern, 1);
  EXPECT_EQ(back.Color, pen.Color);
  EXPECT_EQ(back.Color2, pen.Color2);
  EXPECT_FLOAT_EQ(back.Width, 0.35f);
  EXPECT_EQ(back.DashCount, 3);
  EXPECT_FLOAT_EQ(back.DashStyle[1], 0.25f);
  EXPECT_EQ(back.Alpha, 40);
  EXPECT_EQ(back.Alpha2, 41);
  EXPECT_EQ(back.Gamma, 42);
  EXPECT_EQ(back.Line2D, 7);
  EXPECT_EQ(back.Scale, pen.Scale);
  EXPECT_FLOAT_EQ(back.VpatFactor, 1.25f);
  EXPECT_EQ(back.FixSize, 1);
  EXPECT_EQ(back.WidthCtrl, 2);
  EXPECT_EQ(back.VpatBits, pen.VpatBits);
  ASSERT_TRUE(back.VectorPattern);
  EXPECT_EQ(*back.VectorPattern, *pen.VectorPattern);
}

TEST_F(StyleXml, PenStyleWords) {
  ArcPen pen;
  pen.Style = 8 | 3;  // bit 3: no Style attribute
  std::string text;
  EXPECT_EQ(PenRoundTrip(pen, &text).Style, 0u);
  EXPECT_EQ(text.find("Style="), std::string::npos);

  pen.Style = 1;  // cosmetic
  PenRoundTrip(pen, &text);
  EXPECT_EQ(text.find("Geometric"), std::string::npos);
  EXPECT_EQ(text.find("EndCap"), std::string::npos);

  EXPECT_EQ(PenStyleAttr(0x10000 | 256 | 4096 | 4, 7),
            u"Style=\"DASHDOTDOT\" Geometric=\"1\" EndCap=\"SQUARE\" Join=\"BEVEL\" Pattern=\"VERTICAL\"");

  // A cosmetic pen's VpatPen cap and join also go into the style word.
  Parsed parsed("<Doc><ArcPen style=\"dash\"><VpatPen EndCap=\"flat\" Join=\"miter\"/></ArcPen></Doc>");
  ArcPen read;
  parsed.parser.ReadArcPen(parsed.Find(u"ArcPen"), read);
  EXPECT_EQ(read.Style, 1u | 512 | 8192);
  EXPECT_EQ(read.VpatBits, 2u | 32);
}

TEST_F(StyleXml, DashListsAreCutToTwelve) {
  Parsed parsed(
      "<Doc><ArcPen><DashStyle>1,2,3,4,5,6,7,8,9,10,11,12,13,14,15</DashStyle></ArcPen>"
      "<PolBrush/><ArcPen><DashStyle></DashStyle></ArcPen></Doc>");
  ArcPen pen;
  parsed.parser.ReadArcPen(parsed.Find(u"ArcPen"), pen);
  EXPECT_EQ(pen.DashCount, 12);
  EXPECT_FLOAT_EQ(pen.DashStyle[11], 12.0f);
}

TEST_F(StyleXml, BrushPatternsAndModes) {
  struct Case {
    uint8_t pattern;
    const char* attribute;  // null: no pattern attribute at all
    uint8_t readBack;
  };
  const Case cases[] = {{2, "Pattern=\"BDIAGONAL\"", 2},
                        {40, "ExHatch=\"40\"", 40},
                        {63, "Pattern=\"AURORA\"", 63},
                        {64, nullptr, 0},
                        {8, "Pattern=\"HOLLOW\"", 8}};
  for (const Case& c : cases) {
    PolBrush brush;
    brush.Pattern = c.pattern;
    brush.Mode = 15;
    std::string text;
    const PolBrush back = BrushRoundTrip(brush, &text);
    EXPECT_EQ(back.Pattern, c.readBack) << int(c.pattern);
    EXPECT_EQ(back.Mode, 15);
    EXPECT_NE(text.find("Mode=\"LINEARGRADIENT_225\""), std::string::npos);
    if (c.attribute)
      EXPECT_NE(text.find(c.attribute), std::string::npos) << text;
    else
      EXPECT_TRUE(text.find("Pattern=") == std::string::npos && text.find("ExHatch") == std::string::npos) << text;
  }
}

TEST_F(StyleXml, BrushLevelsSymbolsAndNoData) {
  PolBrush brush;
  brush.SetCaption(u"水面");
  brush.Color = 0x01FFEEDD;
  brush.ColorTP = RGB(1, 1, 1);
  brush.Alpha = 9;
  brush.AuroraWidth = 2.5f;
  brush.ExBrush = 3;
  brush.Scale = {1, 0, 1000};
  std::string text;
  const PolBrush back = BrushRoundTrip(brush, &text);
  EXPECT_EQ(back.CaptionText(), u"水面");
  EXPECT_EQ(back.Color, brush.Color);
  EXPECT_EQ(back.Scale, brush.Scale);
  EXPECT_FLOAT_EQ(back.AuroraWidth, 2.5f);
  EXPECT_EQ(back.ExBrush, 3);

  BrushRoundTrip(brush, &text, 1);
  EXPECT_EQ(text.find("ScaleDispControl"), std::string::npos);
  EXPECT_EQ(WriteDoc([&](VltXmlWrite& w) { w.WritePolBrush(1, brush, 4); }), WriteDoc([](VltXmlWrite&) {}));

  int32_t size = 0;
  brush.Pattern = PolBrush::kSymbol;
  brush.PatternImage = MakeSymbol(size);
  brush.PatternSize = static_cast<uint32_t>(size);
  brush.Factor = 2;
  brush.SizeFix = 1;
  const PolBrush withSymbol = BrushRoundTrip(brush, &text);
  EXPECT_NE(text.find("  Factor=\"2\" SizeFix=\"1\">"), std::string::npos) << text;
  ASSERT_TRUE(withSymbol.PatternImage);
  EXPECT_EQ(*withSymbol.PatternImage, *brush.PatternImage);
  EXPECT_EQ(withSymbol.PatternSize, brush.PatternSize);

  const std::string noData = WriteDoc([&](VltXmlWrite& w) {
    w.SetOption(u"NoData", 1);
    w.WritePolBrush(1, brush, 0);
  });
  EXPECT_EQ(noData.find("Factor"), std::string::npos);
  EXPECT_EQ(noData.find("VSymbol"), std::string::npos);
}

TEST_F(StyleXml, PointSymbolRoundTrips) {
  PntPat pat;
  pat.SetCaption(u"駅");
  pat.Range0 = 1;
  pat.Range1 = 2;
  pat.Spot = {0.5, -0.25};
  pat.Alpha = 3;
  pat.ExPat = 4;
  pat.GdiplusFlag = 5;
  int32_t size = 0;
  pat.Image = MakeSymbol(size);
  pat.ImageSize = static_cast<uint32_t>(size);
  pat.Factor = 1.5f;
  PntPat back = RoundTrip(
      pat, u"PntPat", [](VltXmlWrite& w, const PntPat& p) { w.WritePntPatTop(1, p); },
      [](VltBaseParser& p, const COXParserElement* e, PntPat& out) { p.ReadPntPat(e, out); });
  EXPECT_EQ(back.CaptionText(), u"駅");
  EXPECT_EQ(back.Spot, pat.Spot);
  EXPECT_EQ(back.ExPat, 4);
  EXPECT_FLOAT_EQ(back.Factor, 1.5f);
  ASSERT_TRUE(back.Image);
  EXPECT_EQ(*back.Image, *pat.Image);
  EXPECT_EQ(back.ImageSize, pat.ImageSize);
}

TEST_F(StyleXml, VectorSymbolReading) {
  int32_t size = 0;
  StyleBlob symbol = MakeSymbol(size);
  ASSERT_TRUE(symbol);
  EXPECT_EQ(size_t(size), symbol->size());
  VSymbolHeader header;
  ASSERT_TRUE(header.Read(*symbol));
  EXPECT_EQ(header.HeaderSize, 56);
  EXPECT_FLOAT_EQ(header.Rotation, 30);
  EXPECT_EQ(header.Rect[3], 4);
  const auto segments = VSymbol::Segments(*symbol);
  ASSERT_EQ(segments.size(), 2u);  // the one-point segment is dropped
  EXPECT_EQ(header.SegmentBytes, int32_t(116 + 3 * 24 + 116 + 2 * 24));
  EXPECT_TRUE(segments[0].IsLine());
  EXPECT_EQ(segments[0].Pen().Color, RGB(1, 2, 3));
  EXPECT_EQ(segments[1].Kind, VPatSegment::kPolygon | VPatSegment::kCircle);
  EXPECT_EQ(segments[1].Brush().Pattern, 3);

  Parsed parsed(
      "<Doc><VSymbol Rect=\"5,6\"><VPatSegment Type=\"Polyline\" Circle=\"1\"><PolBrush/><POS>0,0,1,1</POS>"
      "</VPatSegment><VPatSegment><POS>0,0,1,1</POS></VPatSegment></VSymbol><Other/></Doc>");
  StyleBlob other = parsed.parser.ReadVSymbol(parsed.Find(u"VSymbol"), size);
  ASSERT_TRUE(other);
  VSymbolHeader h2;
  h2.Read(*other);
  EXPECT_EQ(h2.Rect[0], 0);  // a single point leaves the rectangle at zero
  const auto only = VSymbol::Segments(*other);
  ASSERT_EQ(only.size(), 1u);  // no type and no circle: no segment
  EXPECT_EQ(only[0].Kind, VPatSegment::kPolygon | VPatSegment::kCircle);
  EXPECT_EQ(parsed.parser.ReadVSymbol(parsed.Find(u"Other"), size), nullptr);
  EXPECT_EQ(size, 0);
}

TEST_F(StyleXml, LayerDisplaysRoundTripAndReadTolerantly) {
  LayerDisp displays[kLayerDispCount];
  for (int i = 0; i < kLayerDispXmlCount; ++i) {
    displays[i].LDShape = {uint8_t(i), 1, 2, 3, 4, 5, 6, 7};
    displays[i].LDAttrib[7] = uint8_t(100 + i);
    displays[i].NoMark = uint8_t(i & 1);
    displays[i].Font.SetFaceName(u"IPAGothic");
    displays[i].Font.lfHeight = -16;
    displays[i].FontColor = RGB(uint8_t(i), 0, 0);
  }
  const std::string text = WriteDoc([&](VltXmlWrite& w) { w.WriteLayerDisp(1, displays); });
  EXPECT_TRUE(XmlLintAcceptsText(text));
  EXPECT_LT(text.find("Type=\"ARC\" BK=\"0\""), text.find("Type=\"NODE\" BK=\"0\""));
  Parsed parsed(text);
  LayerDisp back[kLayerDispCount];
  int read = 0;
  const COXParserElement* doc = parsed.Find(u"Doc");
  for (size_t i = 0; i < doc->NumObjects(); ++i)
    if (doc->GetObject(i)->GetType() == kOxElement)
      read += VltBaseParser::ReadLayerDisp(static_cast<const COXParserElement*>(doc->GetObject(i)), back);
  EXPECT_EQ(read, 8);
  for (int i = 0; i < kLayerDispXmlCount; ++i) {
    EXPECT_EQ(back[i].LDShape, displays[i].LDShape) << i;
    EXPECT_EQ(back[i].LDAttrib, displays[i].LDAttrib) << i;
    EXPECT_EQ(back[i].NoMark, displays[i].NoMark) << i;
    EXPECT_EQ(back[i].Font.lfHeight, -16);
    EXPECT_EQ(back[i].FontColor, displays[i].FontColor);
  }

  Parsed odd(
      "<Doc><LayerDisp Type=\"pnt\" BK=\"2\"><LDShape>9,9,9</LDShape></LayerDisp>"
      "<LayerDisp Type=\"LINE\" BK=\"0\"/><LayerDisp BK=\"0\"/></Doc>");
  LayerDisp some[kLayerDispCount];
  some[7].LDShape = {1, 1, 1, 1, 1, 1, 1, 1};
  const COXParserElement* first = odd.Find(u"LayerDisp");
  EXPECT_EQ(VltBaseParser::ReadLayerDisp(first, some), 1);
  EXPECT_EQ(some[7].LDShape, (std::array<uint8_t, 8>{9, 9, 9, 1, 1, 1, 1, 1}));
  const COXParserElement* docOdd = odd.Find(u"Doc");
  EXPECT_EQ(VltBaseParser::ReadLayerDisp(static_cast<const COXParserElement*>(docOdd->GetObject(1)), some), 0);
  EXPECT_EQ(VltBaseParser::ReadLayerDisp(static_cast<const COXParserElement*>(docOdd->GetObject(2)), some), 0);
}

TEST_F(StyleXml, ExtendedFontHeights) {
  Parsed parsed("<Doc><FontEx Name=\"游ゴシック\" Height=\"9\" Width=\"0\" FontSize=\"1\" FontPitch=\"1.5\"/></Doc>");
  LOGFONTW font;
  COLORREF color = 0x80000000u;
  FontExtension extension;
  EXPECT_EQ(VltBaseParser::ReadFontEx(parsed.Find(u"FontEx"), font, color, extension), 1);
  EXPECT_EQ(font.lfHeight, -12);
  EXPECT_EQ(font.lfWidth, 0);
  EXPECT_EQ(font.FaceName(), u"游ゴシック");
  EXPECT_EQ(color, 0x80000000u);  // no Color: the caller's value stays
  EXPECT_EQ(extension.Size, 40);
  EXPECT_EQ(extension.FontPitch, 1.5);

  LOGFONTW out = font;
  out.lfHeight = -16;
  out.lfWeight = 700;
  FontExtension ext;
  ext.Size = 40;
  ext.FontFlag = 3;
  ext.FontHeight = 2.25;
  const std::string text = WriteDoc([&](VltXmlWrite& w) { w.WriteFontEx(1, out, RGB(1, 2, 3), ext); });
  EXPECT_NE(text.find("Height=\"12.00\""), std::string::npos);
  EXPECT_TRUE(XmlLintAcceptsText(text));
  Parsed again(text);
  LOGFONTW back;
  COLORREF backColor = 0;
  FontExtension backExt;
  VltBaseParser::ReadFontEx(again.Find(u"FontEx"), back, backColor, backExt);
  EXPECT_EQ(back.lfHeight, -16);
  EXPECT_EQ(back.lfWeight, 700);
  EXPECT_EQ(backColor, RGB(1, 2, 3));
  EXPECT_EQ(backExt, ext);
}

TEST_F(StyleXml, ScaleControlNeedsAllThreeAttributes) {
  Parsed parsed("<Doc><ScaleDispControl Ctrl=\"1\" MinDenomi=\"25000\"/></Doc>");
  ScaleDispControl control{5, 5, 5};
  EXPECT_EQ(VltBaseParser::ReadScaleDispControl(parsed.Find(u"ScaleDispControl"), control), 0);
  EXPECT_EQ(control.Ctrl, 1);
  EXPECT_EQ(control.MinDenomi, 25000.0f);
  EXPECT_EQ(control.MaxDenomi, 0.0f);
}
