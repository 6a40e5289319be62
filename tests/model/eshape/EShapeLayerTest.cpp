#include <gtest/gtest.h>

#include "model/eshape/EShapeLayer.h"
#include "model/eshape/EShapeTestUtil.h"

using namespace eshape_test;

namespace {

std::unique_ptr<EShapeLayer> ReadLayer(const std::string& text) {
  model_xml_test::Parsed parsed("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Doc>" + text + "</Doc>");
  EXPECT_TRUE(parsed.ok);
  auto layer = std::make_unique<EShapeLayer>();
  const COXParserElement* element = parsed.Find(u"EShapeLayer");
  if (!element) element = parsed.Find(u"ESHAPELAYER");
  EXPECT_TRUE(element);
  if (element) {
    EXPECT_EQ(layer->ReadXml(element), 1);
  }
  return layer;
}

std::string LayerXml(const EShapeLayer& layer) {
  std::string doc = model_xml_test::WriteDoc([&](VltXmlWrite& w) { layer.WriteXml(w, 1); });
  const size_t from = doc.find("<Doc>") + 5, to = doc.find("</Doc>");
  return doc.substr(from, to - from);
}

}  // namespace

TEST(EShapeLayer, NewSubLayerDefaults) {
  const EShapeLayer layer;
  EXPECT_EQ(layer.id, 0u);
  EXPECT_TRUE(layer.title.empty());
  EXPECT_EQ(layer.refScale, 1000);
  EXPECT_EQ(layer.status, 1);
  EXPECT_TRUE(layer.IsVisible());
  EXPECT_EQ(layer.line.type, 0);
  EXPECT_EQ(layer.fill.type, 0);
  EXPECT_EQ(layer.text.bylayer, 0);
  EXPECT_EQ(layer.point.bylayer, 0);
  EXPECT_TRUE(layer.keys.empty());
}

TEST(EShapeLayer, XmlReadsStatusKeysAndStyles) {
  auto layer = ReadLayer(
      "<ESHAPELAYER ID=\"4294967295\" Title=\"道路 &amp; 川\" RefScale=\"2500.5\" Status=\"0\">"
      "<LinePack type=\"3\" width=\"0.5\"/><fillpack type=\"2\"/><textpack size=\"5, 1\" bylayer=\"1\"/>"
      "<pointpack symbol=\"12\"/><Keys Name=\"a\">1</Keys><keys name=\"a\" flags=\"3\">2</keys>"
      "<Keys>nameless</Keys></ESHAPELAYER>");
  EXPECT_EQ(layer->id, 4294967295u);
  EXPECT_EQ(layer->title, u"道路 & 川");
  EXPECT_EQ(layer->refScale, 2500.5);
  EXPECT_FALSE(layer->IsVisible());
  EXPECT_EQ(layer->line.type, 3);
  EXPECT_EQ(layer->line.width, 0.5f);
  EXPECT_EQ(layer->fill.type, 2);
  EXPECT_EQ(layer->text.size[0], 5.0f);
  EXPECT_EQ(layer->text.bylayer, 1);
  EXPECT_EQ(layer->point.symbol, 12);
  ASSERT_EQ(layer->keys.size(), 2u);  // same name twice stays twice; no name, no key
  EXPECT_EQ(layer->keys[0].value, u"1");
  EXPECT_EQ(layer->keys[1].value, u"2");
  EXPECT_EQ(layer->keys[1].flags, 3);
}

TEST(EShapeLayer, XmlFormReadsBack) {
  EShapeLayer layer;
  layer.id = 7;
  layer.title = u"a\"b<c>\td";
  layer.refScale = 25000;
  layer.status = 3;
  layer.line.col = MakeArgb(10, 20, 30, 40);
  layer.text.font.SetFaceName(u"Noto Sans CJK JP");
  layer.point.size = 1.5f;
  layer.keys = {{u"k", u"v1", 0}, {u"k", u"v2", 0}};
  const std::string xml = LayerXml(layer);
  EXPECT_EQ(xml.find("\r\n <EShapeLayer id=\"7\" title=\"a&quot;b&lt;c&gt;&#9;d\" refscale=\"25000\" status=\"3\">"),
            0u)
      << xml;
  auto back = ReadLayer(xml);
  EXPECT_EQ(back->title, layer.title);
  EXPECT_EQ(back->line, layer.line);
  EXPECT_EQ(back->text.font.FaceName(), u"Noto Sans CJK JP");
  EXPECT_EQ(back->keys, layer.keys);
  EXPECT_EQ(LayerXml(*back), xml);
}
