#include "xml/KwXmlObject.h"

#include <gtest/gtest.h>

#include "platform/CFile.h"
#include "xml/KwXmlParser.h"
#include "xml/KwXmlWrite.h"

namespace {

std::string Bytes(const CMemFile& f) { return std::string(reinterpret_cast<const char*>(f.GetBuffer()), f.GetLength()); }

}  // namespace

TEST(KwXmlObject, WritesTheKeyTreeForm) {
  KwXmlObject a(u"a", u"1");
  a.AddAttr(KwXmlAttr(u"x", u"2"));
  a.AddChild(std::make_unique<KwXmlObject>(u"b"));
  auto comment = std::make_unique<KwXmlObject>(u"ignored");
  comment->SetComment(u"note");
  comment->AddChild(std::make_unique<KwXmlObject>(u"hidden"));
  a.AddChild(std::move(comment));
  a.AddChild(std::make_unique<KwXmlObject>());  // no name, no comment: nothing
  CMemFile f;
  KwXmlWrite w;
  w.SetFile(&f);
  w.SetIndentChar(u' ');
  EXPECT_EQ(a.WriteKeyTree(&w, 0), 1);
  EXPECT_EQ(Bytes(f),
            "<KEY NAME=\"a\" DATA=\"1\">\r\n <ATTR NAME=\"x\" DATA=\"2\"/>\r\n <KEY NAME=\"b\">\r\n </KEY>\r\n"
            " <KEY COMMENT=\"note\"/>\r\n</KEY>\r\n");
  EXPECT_EQ(a.GetChild(a.GetChildCount()), nullptr);
  EXPECT_EQ(a.WriteKeyTree(nullptr, 0), 0);
}

TEST(KwXmlObject, KeyTreeRoundTripKeepsOrderAndSpecialCharacters) {
  KwXmlObject root(u"root", u"<&\">\r\n\t'");
  for (int i = 0; i < 3; ++i) {
    auto child = KwXmlObject::KwXmlObjectInt(u"item", i);
    child->AddAttr(KwXmlAttr(u"k&", u"v<\"1\">"));
    child->AddAttr(KwXmlAttr(u"z", u"丸"));
    child->AddChild(std::make_unique<KwXmlObject>(u"leaf", u"x"));
    root.AddChild(std::move(child));
  }
  CMemFile f;
  ASSERT_EQ(root.SaveKeyTree(&f), 1);
  std::string bytes = Bytes(f);
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n", 0), 0u);
  EXPECT_NE(bytes.find("<!-- Generated on "), std::string::npos);

  KwXmlObject back(u"old");
  KwString errors;
  ASSERT_EQ(back.LoadKeyTreeBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &errors), 1);
  EXPECT_EQ(back.GetName(), u"root");
  EXPECT_EQ(back.GetData(), root.GetData());
  ASSERT_EQ(back.GetChildCount(), 3);
  for (int i = 0; i < 3; ++i) {
    KwXmlObject* c = back.GetChild(i);
    EXPECT_EQ(c->GetData(), KwAsciiToString(std::to_string(i)));
    ASSERT_EQ(c->GetAttrCount(), 2);
    EXPECT_EQ(c->GetAttrName(0), u"k&");
    EXPECT_EQ(c->GetAttrData(0), u"v<\"1\">");
    EXPECT_EQ(c->GetAttrData(1), u"丸");
    EXPECT_EQ(c->GetChild(0)->GetName(), u"leaf");
    EXPECT_EQ(c->GetParent(), &back);
  }
  // A failed parse leaves the tree unchanged and hands back the parser's log.
  std::string bad = "<KEY NAME='x'><KEY></KEY";
  EXPECT_EQ(back.LoadKeyTreeBuffer(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), &errors), 0);
  EXPECT_EQ(back.GetName(), u"root");
  EXPECT_NE(errors.find(u"XMLParser: Error"), KwString::npos);
}

TEST(KwXmlObject, FromElementTakesTextAttributesAndComments) {
  std::string doc = "<?xml version='1.0'?><meta lang='ja' v='a&amp;b'>text<!--c1--><title>T</title><!--c2--></meta>";
  KwXmlParser p;
  ASSERT_TRUE(p.ParseBuffer(reinterpret_cast<uint8_t*>(doc.data()), doc.size()));
  KwXmlObject o;
  ASSERT_EQ(o.FromElement(p.Root()), 1);
  EXPECT_EQ(o.GetName(), u"meta");
  EXPECT_EQ(o.GetData(), u"text");
  EXPECT_EQ(o.GetAttrData(1), u"a&b");
  ASSERT_EQ(o.GetChildCount(), 3);
  EXPECT_EQ(o.GetChild(0)->GetComment(), u"c1");
  EXPECT_EQ(o.GetChild(1)->GetData(), u"T");
  EXPECT_EQ(o.GetChild(2)->GetComment(), u"c2");
  auto clone = o.Clone();
  EXPECT_EQ(clone->GetChildCount(), 3);
  EXPECT_NE(clone->GetSerial(), o.GetSerial());
  EXPECT_EQ(clone->GetChild(1)->GetParent(), clone.get());
}
