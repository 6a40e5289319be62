#include "online/geocode/GcOnline.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "foundation/KwCodePage.h"
#include "foundation/KwProfile.h"
#include "net/KwHttpTransport.h"
#include "platform/CFile.h"
#include "platform/Runtime.h"

namespace {

constexpr uint32_t kCodePage932 = 932;
constexpr size_t kMessageChars = 4096;
constexpr size_t kReserveCap = size_t(1) << 20;  // a Content-Length is a hint, not a promise

struct CodeNames {
  GcCodeNameLookup lookup;
};

KwString Setting(const char16_t* key, const char16_t* def) {
  KwString value;
  KwGetProfileString(value, kGcSettingsSection, key, def);
  if (value.empty()) value = def;
  while (!value.empty() && value.back() == u'/') value.pop_back();
  return value;
}

// scheme "://" host [":" port] [path]: the parts the request needs, checked before anything
// is sent.
bool UrlParses(const KwString& url) {
  size_t at;
  if (KwAsciiStartsNoCase(url, u"http://")) at = 7;
  else if (KwAsciiStartsNoCase(url, u"https://")) at = 8;
  else return false;
  const size_t end = std::min(url.find_first_of(u"/?#", at), url.size());
  KwStringView authority = KwStringView(url).substr(at, end - at);
  if (authority.find(u'@') != KwStringView::npos) return false;  // no credentials in the address
  const size_t colon = authority.rfind(u':');
  KwStringView host = authority.substr(0, colon);
  if (colon != KwStringView::npos && !host.starts_with(u'[')) {
    const KwStringView port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    uint32_t value = 0;
    for (char16_t c : port) {
      if (c < u'0' || c > u'9') return false;
      value = value * 10 + (c - u'0');
    }
    if (value == 0 || value > 65535) return false;
  } else {
    host = authority;
  }
  if (host.empty()) return false;
  for (char16_t c : host)
    if (c <= u' ' || c == 0x7F || c == u'\\') return false;
  for (char16_t c : KwStringView(url).substr(end))
    if (c <= u' ' || c == 0x7F) return false;
  return true;
}

class BodySink : public KwHttpSink {
 public:
  explicit BodySink(std::vector<uint8_t>& body) : m_body(body) {}
  bool Begin(int32_t status, int64_t contentLength) override {
    if (status != 200) return false;
    if (contentLength > 0) m_body.reserve(std::min(static_cast<size_t>(contentLength), kReserveCap));
    return true;
  }
  bool Piece(const uint8_t* data, size_t length) override {
    m_body.insert(m_body.end(), data, data + length);
    return true;
  }

 private:
  std::vector<uint8_t>& m_body;
};

// Leading blanks skipped; the longest decimal number there.
template <class T>
bool NumberAt(const char* p, const char* end, T& out) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  if (p < end && *p == '+') ++p;
  return std::from_chars(p, end, out).ec == std::errc();
}

const char* Find(const std::vector<uint8_t>& body, std::string_view what) {
  const char* begin = reinterpret_cast<const char*>(body.data());
  const char* end = begin + body.size();
  const char* at = std::search(begin, end, what.begin(), what.end());
  return at == end ? nullptr : at + what.size();
}

void AppendFixed(std::string& out, double value, int decimals) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec == std::errc()) out.append(buffer, r.ptr);
}

KwString CodeName(int32_t code) {
  Runtime* runtime = Runtime::Current();
  const CodeNames* names = runtime ? runtime->Find<CodeNames>() : nullptr;
  if (!names || !names->lookup) return {};
  KwString name = names->lookup(code);
  if (name.size() > 255) name.resize(255);
  return name;
}

}  // namespace

KwString GcGeocodeServiceUrl() { return Setting(kGcGeocodeHostKey, kGcGeocodeHostDefault) + kGcGeocodePath; }

KwString GcReverseServiceUrl(GcLonLat point) {
  std::string query = "?lon=";
  AppendFixed(query, point.x, 10);
  query += "&lat=";
  AppendFixed(query, point.y, 10);
  return Setting(kGcReverseHostKey, kGcReverseHostDefault) + kGcReversePath + KwAsciiToString(query);
}

int GeocoderHttpRequest(const KwString& url, const std::string* post, std::vector<uint8_t>* body,
                        KwString& contentType) {
  if (url.empty() || !body || !UrlParses(url)) return 0;
  body->clear();
  KwHttpTransferSetup setup;
  setup.url = url;
  setup.proxySource = KwHttpTransferSetup::ProxySource::Session;
  if (post && !post->empty()) {
    setup.post = true;
    setup.body = *post;
    static const std::string kFormType = "Content-Type: application/x-www-form-urlencoded";
    setup.headers.push_back(kFormType);
  }
  BodySink sink(*body);
  KwHttpTransferResult result;
  try {
    result = KwHttpPerform(setup, sink);
  } catch (const CFileException&) {
    result.error = kKwHttpErrInternal;
    result.message = u"The request failed.";
  }
  if (result.error != 0) {
    body->clear();
    contentType = result.message.substr(0, kMessageChars);
    return -1;
  }
  if (result.status == 200) contentType = result.contentType;
  return result.status;
}

std::string UrlEncodeBytes(std::string_view bytes) {
  if (size_t zero = bytes.find('\0'); zero != std::string_view::npos) bytes = bytes.substr(0, zero);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  auto escape = [&](uint8_t c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<uint8_t>(bytes[i]);
    const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (lead && i + 1 < bytes.size()) {
      escape(c);
      escape(static_cast<uint8_t>(bytes[++i]));
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
               c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else {
      escape(c);
    }
  }
  return out;
}

int GeocodeOnline(KwStringView address, GcLonLat& out) {
  const std::string form = "HypEncHint=%E3%81%B7&charset=SJIS&addr=" +
                           UrlEncodeBytes(KwWideToStdString(address, kCodePage932)) +
                           "&geosys=world&series=ADDRESS&submit=%E6%A4%9C%E7%B4%A2";
  std::vector<uint8_t> body;
  KwString contentType;
  GeocoderHttpRequest(GcGeocodeServiceUrl(), &form, &body, contentType);
  if (body.empty()) return -1;
  return GcReadGeocodeAnswer(body, out);
}

int GcReadGeocodeAnswer(const std::vector<uint8_t>& body, GcLonLat& out) {
  const char* end = reinterpret_cast<const char*>(body.data()) + body.size();
  double value = 0;
  if (const char* p = Find(body, "<longitude>"); p && NumberAt(p, end, value)) out.x = value;
  if (const char* p = Find(body, "<latitude>"); p && NumberAt(p, end, value)) out.y = value;
  int level = 0;
  if (const char* p = Find(body, "<iLvl>"); !p || !NumberAt(p, end, level)) level = 0;
  return level;
}

int ExtractJsonValue(const uint8_t* answer, size_t length, std::string_view key, KwString& out, size_t capacity) {
  out.clear();
  if (!answer || key.empty()) return 0;
  const std::string_view text(reinterpret_cast<const char*>(answer), length);
  const size_t at = text.find(key);
  if (at == std::string_view::npos) return 0;
  const size_t delimiterAt = at + key.size();
  if (delimiterAt >= text.size()) return 0;
  const char delimiter = text[delimiterAt];
  const size_t from = delimiterAt + 1;
  size_t to = text.find(delimiter, from);
  if (to == std::string_view::npos) to = text.size();
  out = KwUtf8ToUtf16(text.substr(from, to - from));
  if (capacity == 0) out.clear();
  else if (out.size() > capacity - 1) out.resize(capacity - 1);
  return static_cast<int>(out.size());
}

int ReverseGeocodeOnline(GcLonLat point, KwString& out) {
  out.clear();
  std::vector<uint8_t> body;
  KwString contentType;
  GeocoderHttpRequest(GcReverseServiceUrl(point), nullptr, &body, contentType);
  if (body.empty()) return 0;
  out = GcReadReverseAnswer(body);
  return static_cast<int>(out.size());
}

KwString GcReadReverseAnswer(const std::vector<uint8_t>& body) {
  KwString municipality, town;
  ExtractJsonValue(body.data(), body.size(), "\"muniCd\":", municipality, 256);
  ExtractJsonValue(body.data(), body.size(), "\"lv01Nm\":", town, 256);
  int32_t code = 0;
  const std::string digits = KwUtf16ToUtf8(municipality);
  if (!NumberAt(digits.data(), digits.data() + digits.size(), code)) code = 0;
  return CodeName(code / 1000) + CodeName(code) + town;
}

void GcSetCodeNameLookup(GcCodeNameLookup lookup) {
  if (Runtime* runtime = Runtime::Current()) runtime->Get<CodeNames>().lookup = std::move(lookup);
}

KwString GcOnlineLevelText(int level) {
  static constexpr const char16_t* kLevels[] = {u"都道府県まで", u"郡・支庁まで", u"市区町村まで", u"区まで",
                                                u"大字まで",     u"丁目まで",     u"街区・地番まで", u"号・枝番まで"};
  return level >= 1 && level <= 8 ? KwString(kLevels[level - 1]) : KwString();
}
