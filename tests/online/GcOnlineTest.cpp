// The address search and reverse geocoding services against the loopback server: the form
// and query sent, the answers read, and requests that must never leave.
#include <gtest/gtest.h>

#include "OnlineTestFixture.h"
#include "foundation/KwProfile.h"
#include "online/geocode/GcOnline.h"
#include "support/LoopbackTileServer.h"

using trh_test::LoopbackTileServer;

namespace {

class GcOnlineTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    const KwString host = KwUtf8ToUtf16(m_server.Url(""));
    KwWriteProfileString(kGcSettingsSection, kGcGeocodeHostKey, host.c_str());
    KwWriteProfileString(kGcSettingsSection, kGcReverseHostKey, host.c_str());
  }
  LoopbackTileServer m_server;
};

const std::string kGeocodePath = "/cgi-bin/simple_geocode.cgi";
const std::string kReversePath = "/reverse-geocoder/LonLatToAddress";

}  // namespace

TEST(GcOnlineText, UrlEncodeBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a b", "a%20b"},
      {"*-._+/~", "*-._%2B%2F%7E"},
      {"\x93\x73", "%93%73"},      // a lead byte escapes its trail byte too, even a letter
      {"x\x93", "x%93"},           // a lone final lead byte is escaped alone
      {std::string("\x93\0z", 3), "%93"},  // the text ends at its zero byte
      {"\xA0\xE0\x40", "%A0%E0%40"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlEncodeBytes(c.in), c.out) << c.in;
}

TEST(GcOnlineText, ExtractJsonValue) {
  const std::string answer = R"({"results":{"muniCd":"13101","lv01Nm":"丸の内"}})";
  const auto* bytes = reinterpret_cast<const uint8_t*>(answer.data());
  KwString out;
  EXPECT_EQ(ExtractJsonValue(bytes, answer.size(), "\"lv01Nm\":", out, 256), 3);
  EXPECT_EQ(out, u"丸の内");
  EXPECT_EQ(ExtractJsonValue(bytes, answer.size(), "\"muniCd\":", out, 3), 2);
  EXPECT_EQ(out, u"13");
  EXPECT_EQ(ExtractJsonValue(bytes, answer.size(), "\"none\":", out, 256), 0);
  EXPECT_EQ(out, u"");
  // No closing delimiter: the value runs to the end; a key at the very end has none.
  const std::string open = R"({"lv01Nm":"丸)";
  EXPECT_EQ(ExtractJsonValue(reinterpret_cast<const uint8_t*>(open.data()), open.size(), "\"lv01Nm\":", out, 256), 1);
  EXPECT_EQ(ExtractJsonValue(reinterpret_cast<const uint8_t*>(open.data()), 10, "\"lv01Nm\":", out, 256), 0);
}

TEST_F(GcOnlineTest, GeocodePostsTheFormAndReadsTheAnswer) {
  m_server.SetAnswer(kGeocodePath,
                     "<result><longitude>139.753</longitude><latitude> 35.685</latitude><iLvl>7</iLvl></result>",
                     "text/xml");
  GcLonLat out{1, 2};
  EXPECT_EQ(GeocodeOnline(u"東京都 千代田区", out), 7);
  EXPECT_DOUBLE_EQ(out.x, 139.753);
  EXPECT_DOUBLE_EQ(out.y, 35.685);
  const auto log = m_server.Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].target, kGeocodePath);
  EXPECT_EQ(log[0].body,
            "HypEncHint=%E3%81%B7&charset=SJIS&addr=%93%8C%8B%9E%93%73%20%90%E7%91%E3%93%63%8B%E6"
            "&geosys=world&series=ADDRESS&submit=%E6%A4%9C%E7%B4%A2");

  // A level without a longitude leaves that coordinate as it was.
  m_server.SetAnswer(kGeocodePath, "<latitude>35.5</latitude><iLvl>5</iLvl>", "text/xml");
  out = {1, 2};
  EXPECT_EQ(GeocodeOnline(u"丸の内", out), 5);
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(out.y, 35.5);
  m_server.SetAnswer(kGeocodePath, "<nothing/>", "text/xml");
  EXPECT_EQ(GeocodeOnline(u"丸の内", out), 0);
  // No answer at all.
  m_server.Script(kGeocodePath, {LoopbackTileServer::Fault::ServerError});
  EXPECT_EQ(GeocodeOnline(u"丸の内", out), -1);
  EXPECT_EQ(out.y, 35.5);
}

TEST_F(GcOnlineTest, ReverseGeocodeJoinsTheCodeTableNames) {
  GcSetCodeNameLookup([](int32_t code) -> KwString {
    if (code == 13) return u"東京都";
    if (code == 13101) return u"千代田区";
    return {};
  });
  m_server.SetAnswer(kReversePath, R"({"results":{"muniCd":"13101","lv01Nm":"丸の内"}})", "application/json");
  KwString address;
  EXPECT_EQ(ReverseGeocodeOnline({139.7, 35.68}, address), 10);
  EXPECT_EQ(address, u"東京都千代田区丸の内");
  EXPECT_EQ(m_server.Log().back().target, kReversePath + "?lon=139.7000000000&lat=35.6800000000");
  // A code the table does not know: the town name alone.
  m_server.SetAnswer(kReversePath, R"({"results":{"muniCd":"99999","lv01Nm":"丸の内"}})", "application/json");
  EXPECT_EQ(ReverseGeocodeOnline({139.7, 35.68}, address), 3);
  EXPECT_EQ(address, u"丸の内");
  m_server.Script(kReversePath, {LoopbackTileServer::Fault::NotFound});
  EXPECT_EQ(ReverseGeocodeOnline({139.7, 35.68}, address), 0);
  EXPECT_EQ(address, u"");
}

TEST_F(GcOnlineTest, RequestResultsAndUrlsThatSendNothing) {
  m_server.SetAnswer("/plain", "body", "text/plain; charset=utf-8");
  std::vector<uint8_t> body;
  KwString type;
  EXPECT_EQ(GeocoderHttpRequest(KwUtf8ToUtf16(m_server.Url("/plain")), nullptr, &body, type), 200);
  EXPECT_EQ(std::string(body.begin(), body.end()), "body");
  EXPECT_EQ(type, u"text/plain; charset=utf-8");
  EXPECT_EQ(m_server.Log().back().method, "GET");
  // An empty post is a GET; a status other than 200 leaves the body empty.
  const std::string empty;
  EXPECT_EQ(GeocoderHttpRequest(KwUtf8ToUtf16(m_server.Url("/missing")), &empty, &body, type), 404);
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(m_server.Log().back().method, "GET");

  const size_t sent = m_server.Log().size();
  const std::string port = std::to_string(m_server.Port());
  for (const std::string& url : std::vector<std::string>{"", "http://", "http://127.0.0.1:99999/x",
                                 "http://127.0.0.1:" + port + "/a b", "ftp://127.0.0.1:" + port + "/x",
                                 "127.0.0.1:" + port + "/plain", "http://user@127.0.0.1:" + port + "/plain"})
    EXPECT_EQ(GeocoderHttpRequest(KwUtf8ToUtf16(url), nullptr, &body, type), 0) << url;
  EXPECT_EQ(GeocoderHttpRequest(KwUtf8ToUtf16(m_server.Url("/plain")), nullptr, nullptr, type), 0);
  EXPECT_EQ(m_server.Log().size(), sent);

  // https goes through TLS: the loopback twin's self-signed certificate is refused, which
  // is a network failure with its message.
  LoopbackTileServer secure(LoopbackTileServer::Https());
  type.clear();
  EXPECT_EQ(GeocoderHttpRequest(KwUtf8ToUtf16(secure.Url("/plain")), nullptr, &body, type), -1);
  EXPECT_FALSE(type.empty());
  // Nothing listens at the address: -1 and the transport's message.
  std::string closed;
  {
    LoopbackTileServer gone;
    closed = gone.Url("/plain");
  }
  type.clear();
  EXPECT_EQ(GeocoderHttpRequest(KwUtf8ToUtf16(closed), nullptr, &body, type), -1);
  EXPECT_FALSE(type.empty());
}
