// The JSON reader: member order, comments, scalar texts, flattened properties, nesting cap,
// escaping and leading numbers.
#include <gtest/gtest.h>

#include "foundation/KwJson.h"

TEST(KwJsonTest, MembersKeepTheirOrderAndScalarsTheirTexts) {
  KwJsonValue root;
  ASSERT_TRUE(KwJsonParse("/* c */ {\"z\": 1, \"a\": -8589934593, \"u\": 18446744073709551615, \"r\": 0.5,\n"
                          "\"s\": \"日本\", \"t\": true, \"n\": null, \"o\": {\"y\": [1, {\"k\": \"v\"}], \"x\": []},"
                          "\"e\": {}} // end",
                          root));
  JsonPropertyList list;
  EXPECT_EQ(ReadJsonProperties(root, list, 1), 8u);  // the empty object adds nothing
  const std::vector<std::pair<KwString, KwString>> want = {
      {u"z", u"1"}, {u"a", u"-8589934593"}, {u"u", u"18446744073709551615"}, {u"r", u"0.50000000000000"},
      {u"s", u"日本"}, {u"t", u"true"}, {u"n", u""}, {u"o", u"1 v"}};
  ASSERT_EQ(list.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(list[i].key, want[i].first);
    EXPECT_EQ(list[i].text, want[i].second);
  }
  EXPECT_EQ(list[0].type, KwJsonType::Int);
  EXPECT_EQ(list[1].integer, -8589934593);
  EXPECT_EQ(list[2].type, KwJsonType::UInt);
  EXPECT_EQ(list[7].type, KwJsonType::String);
  JsonPropertyList ids;
  ASSERT_TRUE(KwJsonParse("{\"a\":1,\"id\":\"x\"}", root));
  EXPECT_EQ(ReadJsonProperties(root, ids, 0), 1u);
  EXPECT_EQ(ids[0].text, u"x");
}

TEST(KwJsonTest, BadAndTooDeepTextsAreRefused) {
  KwJsonValue root;
  for (const char* text : {"", "{", "{\"a\":}", "[1,]x", "\"\xFF\""}) EXPECT_FALSE(KwJsonParse(text, root)) << text;
  EXPECT_TRUE(KwJsonParse(std::string(kKwJsonMaxDepth, '[') + std::string(kKwJsonMaxDepth, ']'), root));
  EXPECT_FALSE(KwJsonParse(std::string(kKwJsonMaxDepth + 1, '[') + std::string(kKwJsonMaxDepth + 1, ']'), root));
  EXPECT_TRUE(KwJsonParse("\"[[[[\"", root));  // brackets in strings do not count
}

TEST(KwJsonTest, EscapedTextsParseBackToThemselves) {
  const KwString texts[] = {u"plain", u"q\"b\\\\s/", u"\r\n\t\x01\x1f", u"日本語 😀",
                            KwString(u"lone ") + char16_t(0xDC00) + u"!"};
  for (const KwString& text : texts) {
    std::string json = "\"";
    JsonEscapeInto(json, text);
    json += "\"";
    KwJsonValue value;
    ASSERT_TRUE(KwJsonParse(json, value)) << json;
    const KwString back = KwJsonString(value);
    if (text.find(char16_t(0xDC00)) != KwString::npos)
      EXPECT_EQ(back, u"lone \uFFFD!");
    else
      EXPECT_EQ(back, text);
  }
}

TEST(KwJsonTest, LeadingNumbers) {
  const std::pair<const char16_t*, double> cases[] = {
      {u"12.5px", 12.5}, {u"  -3e2x", -300}, {u"1e", 1}, {u".5", 0.5}, {u"abc", 0}, {u"", 0}, {u"1e999", 0}, {u"+7", 7}};
  for (const auto& [text, value] : cases) EXPECT_EQ(KwLeadingNumber(text), value) << KwUtf16ToUtf8(text);
  EXPECT_EQ(KwLeadingInt(u"40, 30"), 40);
  EXPECT_EQ(KwLeadingInt(u"99999999999"), INT32_MAX);
}
