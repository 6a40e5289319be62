#include <gtest/gtest.h>

#include "foundation/KwFile.h"
#include "foundation/KwIdRegistry.h"
#include "foundation/KwSystemInfo.h"
#include "model/ModelXmlTestUtil.h"
#include "platform/Runtime.h"
#include "render/view/VltQShape.h"

namespace {

using model_xml_test::Parsed;
using model_xml_test::WriteDoc;

QShapeV Line(std::initializer_list<_FPOINT> pts, int32_t type = 1) {
  QShapeV v;
  v.Type = type;
  for (const _FPOINT& p : pts) v.points.Add(p);
  return v;
}

class QShape : public ::testing::Test {
 protected:
  QShape() { runtime.Add(std::make_unique<KwIdRegistries>()); }
  Runtime runtime;
};

TEST_F(QShape, NamesFollowTheLanguageAndTheId) {
  const KwString word = KwIsJapanese() ? KwString(u"クイックシェイプ") : KwString(u"QuickShape");
  VltQShape first, second;
  EXPECT_EQ(first.GetName(), word + u"-1");
  EXPECT_EQ(second.GetName(), word + u"-2");
  EXPECT_FALSE(first.IsModified());
}

TEST_F(QShape, AddInsertGetAndRemove) {
  VltQShape set;
  EXPECT_EQ(set.AddVector(Line({{0, 0}})), 0) << "one point";
  EXPECT_EQ(set.GetCount(), 0);
  EXPECT_FALSE(set.IsModified());
  QShapeT text;
  text.Type = 91;
  text.Hide = 1;
  text.Mark = 1;
  ASSERT_EQ(set.AddText(text), 1);
  EXPECT_TRUE(set.IsModified());
  const auto* copy = static_cast<const QShapeT*>(set.GetElement(1));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Hide, 0);
  EXPECT_EQ(copy->Mark, 0);
  EXPECT_NE(copy->uID, text.uID);
  EXPECT_EQ(copy->uTm, text.uTm);
  QShapePat invalid;
  EXPECT_EQ(set.AddPattern(invalid), 0);
  EXPECT_EQ(set.GetElement(0), nullptr);
  EXPECT_EQ(set.GetElement(2), nullptr);

  auto v = std::make_unique<QShapeV>(Line({{0, 0}, {1, 1}}));
  QShapeElm* raw = v.get();
  ASSERT_EQ(set.InsertElement(set.GetCount() + 3, std::move(v)), 1);
  EXPECT_EQ(set.GetCount(), 4);
  EXPECT_EQ(set.GetElement(2), nullptr);
  EXPECT_EQ(set.GetElement(3), nullptr);
  EXPECT_EQ(set.GetElement(4), raw);
  EXPECT_EQ(set.InsertElement(0, std::make_unique<QShapeV>(Line({{0, 0}}))), 0);
  EXPECT_EQ(set.InsertElement(0, nullptr), 0);
  std::unique_ptr<QShapeElm> taken;
  ASSERT_EQ(set.RemoveElement(4, 0, &taken), 1);
  EXPECT_EQ(taken.get(), raw) << "kept alive for the caller";
  EXPECT_EQ(set.RemoveElement(4, 1), 0);
  set.RemoveAll();
  EXPECT_FALSE(set.HasElements());
}

TEST_F(QShape, Bounds) {
  _FRECT r;
  ASSERT_TRUE(Line({{0, 0}, {3, 4}}, 3).GetBounds(r));
  EXPECT_EQ(r.minx, -5);
  EXPECT_EQ(r.miny, -5);
  EXPECT_EQ(r.maxx, 5);
  EXPECT_EQ(r.maxy, 5);
  ASSERT_TRUE(Line({{1, 5}, {3, -4}, {-2, 0}}, 4).GetBounds(r));
  EXPECT_EQ(r.minx, -2);
  EXPECT_EQ(r.maxy, 5);
  EXPECT_FALSE(Line({{1, 1}}).GetBounds(r));
  EXPECT_FALSE(QShapeElm().GetBounds(r));
}

TEST_F(QShape, BinaryElementsRoundTrip) {
  QShapeV v = Line({{1, 2, 3}, {4, 5, 6}}, 5);
  v.memo = {7, u"メモ"};
  v.Arrow = 2.5f;
  v.FillType = 2;
  QShapeS s;
  s.Type = 12;
  s.Pos = {1, 2, 3};
  s.Open = 1;
  QShapeT t;
  t.Type = 91;
  t.Hide = 1;
  QShapePat p;
  p.Type = 81;
  p.Size = 1.25;
  p.RenderID = 44;
  KwMemFile file;
  for (const QShapeElm* e : std::initializer_list<const QShapeElm*>{&v, &s, &t, &p}) e->Write(file);
  // The text element with an empty text stores t = 0 as its last field.
  file.Seek(0, CFile::begin);
  auto v2 = ReadQShapeElm(file);
  auto s2 = ReadQShapeElm(file);
  auto t2 = ReadQShapeElm(file);
  auto p2 = ReadQShapeElm(file);
  ASSERT_TRUE(v2 && s2 && t2 && p2);
  ASSERT_TRUE(v2->IsVector());
  const auto& vv = static_cast<QShapeV&>(*v2);
  EXPECT_EQ(vv.uID, v.uID);
  EXPECT_EQ(vv.memo.text, u"メモ");
  EXPECT_EQ(vv.memo.kind, 7);
  EXPECT_EQ(vv.points.GetSize(), 2);
  EXPECT_EQ(vv.points[1].z, 6);
  EXPECT_EQ(vv.Arrow, 2.5f);
  EXPECT_TRUE(s2->IsSymbol());
  EXPECT_EQ(static_cast<QShapeS&>(*s2).Open, 1);
  EXPECT_TRUE(t2->IsText());
  EXPECT_EQ(t2->Hide, 0) << "the binary form does not hold Hide";
  EXPECT_TRUE(static_cast<QShapeT&>(*t2).Text.empty());
  EXPECT_TRUE(p2->IsPattern());
  EXPECT_EQ(static_cast<QShapePat&>(*p2).Size, 1.25);
  EXPECT_EQ(file.GetPosition(), file.GetLength());
}

TEST_F(QShape, BinaryLimitsMatchAndCountsAreBounded) {
  QShapeT t;
  t.Type = 91;
  t.Text.assign(9000, u'x');
  t.memo.text.assign(8000, u'm');
  KwMemFile file;
  t.Write(file);
  QShapeV v = Line({{0, 0}, {1, 1}});
  v.Write(file);
  file.Seek(0, CFile::begin);
  auto back = ReadQShapeElm(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<QShapeT&>(*back).Text.size(), 7999u) << "cut on writing, read back whole";
  EXPECT_EQ(back->memo.text.size(), 7999u);
  EXPECT_TRUE(ReadQShapeElm(file)) << "the next element still lines up";

  // A point count larger than the bytes left is refused before anything is allocated.
  KwMemFile bad;
  v.Write(bad);
  const uint64_t countAt = bad.GetLength() - 2 * 24 - 4;
  bad.Seek(int64_t(countAt), CFile::begin);
  const uint8_t huge[4] = {0xFF, 0xFF, 0xFF, 0x3F};
  bad.Write(huge, 4);
  bad.Seek(0, CFile::begin);
  EXPECT_FALSE(ReadQShapeElm(bad));
}

// ---- XML ---------------------------------------------------------------------------------

std::string Write(VltQShape& set) {
  return WriteDoc([&](VltXmlWrite& w) { set.WriteXmlElement(w, 1, nullptr); });
}

void ReadInto(VltQShape& set, const std::string& xml) {
  Parsed p(xml);
  ASSERT_TRUE(p.ok);
  const COXParserElement* root = p.Find(u"VltQShape");
  ASSERT_TRUE(root);
  for (size_t i = 0; i < root->NumObjects(); ++i) {
    const COXParserObject* o = root->GetObject(i);
    if (o->GetType() == kOxElement) set.ReadXmlElement(static_cast<const COXParserElement*>(o), nullptr);
  }
}

TEST_F(QShape, XmlForms) {
  VltQShape set;
  set.SetName(u"A&B");
  EXPECT_EQ(Write(set), WriteDoc([](VltXmlWrite& w) {
              w.PrintLine(1, u"<VltQShape>");
              w.PrintLine(2, u"<Title>A&amp;B</Title>");
              w.PrintLine(1, u"</VltQShape>");
            }));

  QShapeS sym;
  sym.Type = 11;
  sym.uID = 0x1A2B;
  sym.uTm = 0x10;
  sym.Pos = {1.5, -2};
  auto s = std::make_unique<QShapeS>(sym);
  s->uID = 0x1A2B;
  set.InsertElement(1, std::move(s));
  QShapeV v = Line({{0, 0}, {1, 1}});
  v.uTm = 0x20;
  set.AddVector(v);
  QShapePat pat;
  pat.Type = 81;
  pat.Hide = 1;
  pat.Mark = 1;
  pat.Size = 2;
  pat.memo.text = u"note";
  auto pp = std::make_unique<QShapePat>(pat);
  pp->Hide = 1;
  pp->Mark = 1;
  set.InsertElement(3, std::move(pp));
  QShapeT text;
  text.Type = 91;
  text.Text = u"one\r\ntwo";
  text.ColorBk = 0x00FF00;
  set.AddText(text);
  set.Type = 2;
  set.Std = 1;
  set.Kei = 9;

  const std::string xml = Write(set);
  EXPECT_TRUE(model_xml_test::XmlLintAcceptsText(xml)) << xml;
  EXPECT_NE(xml.find("<Coord Std=\"1\" Type=\"2\" Kei=\"9\" Zone=\"0\"/>"), std::string::npos);
  EXPECT_NE(xml.find("uID=\"1A2B\" uTm=\"10\" Pos=\"1.5 -2\" Color=\"255,0,0\" Fix=\"1\" Hide=\"0\" Mark=\"0\" "
                     "Open=\"0\" Size=\"5.00\" />"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("Alpha=\"1.00\" Mark=\"0\"  >"), std::string::npos) << "no arrow, no fill";
  EXPECT_NE(xml.find("RenderID=\"0\" Size=\"2\">"), std::string::npos);
  EXPECT_NE(xml.find("<QShapeMemo Type=\"0\">note</QShapeMemo>"), std::string::npos);
  EXPECT_NE(xml.find("Color=\"255,0,0\" ColorBk=\"0,255,0\" Fix="), std::string::npos);
  EXPECT_EQ(xml.find("FillType"), std::string::npos);

  VltQShape back;
  ReadInto(back, xml);
  EXPECT_EQ(back.GetName(), u"A&B");
  EXPECT_EQ(back.Kei, 9);
  ASSERT_EQ(back.GetCount(), 4);
  EXPECT_EQ(back.GetElement(1)->uID, 0x1A2Bu);
  const auto& bv = static_cast<const QShapeV&>(*back.GetElement(2));
  EXPECT_EQ(bv.FillType, -1);
  EXPECT_EQ(bv.Arrow, 0);
  EXPECT_EQ(bv.points.GetSize(), 2);
  EXPECT_EQ(bv.uTm, 0x20);
  EXPECT_EQ(back.GetElement(3)->Hide, 1);
  EXPECT_EQ(back.GetElement(3)->Mark, 1);
  EXPECT_EQ(back.GetElement(3)->memo.text, u"note");
  const auto& bt = static_cast<const QShapeT&>(*back.GetElement(4));
  EXPECT_EQ(bt.Text, u"one\r\ntwo");
  EXPECT_EQ(bt.ColorBk, 0x00FF00u);
}

TEST_F(QShape, XmlReaderCases) {
  VltQShape set;
  ReadInto(set,
           "<Doc><VltQShape>"
           "<QShapeV Type=\"1\" color=\"FF0000\" Points=\"0,0 1,1\"><Pos>2,2 3,3</Pos></QShapeV>"
           "<QShapeV Type=\"1\" Color=\"255,0,0\" FILLCOLOR=\"0,0,255\" Points=\"0,0 1,1\"/>"
           "<QShapeT Text=\"attr\" Pos=\"5\"><QShapeText>a\nb</QShapeText>"
           "<QShapeMemo Type=\"3\">m\nn</QShapeMemo></QShapeT>"
           "<QShapePat/><QShapeS/><Other/>"
           "</VltQShape></Doc>");
  ASSERT_EQ(set.GetCount(), 5);
  const auto& hex = static_cast<const QShapeV&>(*set.GetElement(1));
  EXPECT_EQ(hex.Color, 0xFF0000u);
  EXPECT_EQ(hex.points.GetSize(), 4) << "Pos text appended after the Points attribute";
  const auto& text = static_cast<const QShapeV&>(*set.GetElement(2));
  EXPECT_EQ(text.Color, 0x0000FFu);
  EXPECT_EQ(text.FillColor, 0xFF0000u);
  const auto& t = static_cast<const QShapeT&>(*set.GetElement(3));
  EXPECT_EQ(t.Type, 91);
  EXPECT_EQ(t.Text, u"a\r\nb") << "the child wins over the attribute";
  EXPECT_EQ(t.memo.kind, 3);
  EXPECT_EQ(t.memo.text, u"m\r\nn");
  EXPECT_EQ(t.Pos.x, 5);
  EXPECT_EQ(set.GetElement(4)->Type, 81);
  EXPECT_EQ(set.GetElement(5), nullptr) << "a symbol without Type is kept but skipped";
}

TEST_F(QShape, BodyRoundTripsThroughTheSharedXmlBody) {
  VltQShape set;
  set.SetName(u"QSHAPE");
  set.Type = 2;
  set.AddVector(Line({{135, 35}, {136, 36}}));
  KwMemFile file;
  ASSERT_TRUE(set.WriteBody(file, nullptr, nullptr));
  const std::string text(reinterpret_cast<const char*>(file.GetBuffer()), file.GetLength());
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("\r\n\t<Title>QSHAPE</Title>\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<!--"), std::string::npos);
  EXPECT_TRUE(model_xml_test::XmlLintAcceptsText(text));
  VltQShape back;
  back.SetModified(1);
  file.Seek(0, CFile::begin);
  ASSERT_TRUE(back.ReadBody(file, nullptr, nullptr));
  EXPECT_EQ(back.GetName(), u"QSHAPE");
  EXPECT_EQ(back.Type, 2);
  EXPECT_EQ(back.GetCount(), 1);
  EXPECT_FALSE(back.IsModified());
}

}  // namespace
