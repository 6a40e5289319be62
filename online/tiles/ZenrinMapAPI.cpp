#include "online/tiles/ZenrinMapAPI.h"

#include <algorithm>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwJson.h"
#include "foundation/KwProfile.h"
#include "net/KwHttpClient.h"
#include "online/ogc/OgcCommon.h"
#include "online/ogc/VltWMTSclient.h"
#include "online/tiles/CJHttpGet.h"
#include "online/tiles/CJTileMath.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/Runtime.h"
#include "raster/image/VltImage.h"

namespace {

constexpr const char16_t* kStyleLayers[5] = {u"hWeH6ZPY", u"ZpcFaeMB", u"w2nhkFRc", u"XDwDmdBN", u"etbwKXjB"};

// The parser's message for a text that is not JSON (comments allowed).
std::string JsonErrorMessage(const std::string& text) {
  struct Sax : nlohmann::json_sax<nlohmann::ordered_json> {
    std::string message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
      message = e.what();
      return false;
    }
  } sax;
  nlohmann::ordered_json::sax_parse(text, &sax, nlohmann::ordered_json::input_format_t::json, true, true);
  return sax.message.empty() ? std::string("The answer is not JSON.") : sax.message;
}

// A member of an object (null for anything else or a missing member).
const KwJsonValue& Member(const KwJsonValue& value, const char* name) {
  static const KwJsonValue kNull;
  if (!value.is_object()) return kNull;
  auto it = value.find(name);
  return it == value.end() ? kNull : *it;
}

KwString Text(const KwJsonValue& value, const char* name) {
  const KwJsonValue& m = Member(value, name);
  return m.is_string() ? KwUtf8ToUtf16(m.get_ref<const std::string&>()) : KwString();
}

KwString Encoded(const KwString& text) {
  KwString out;
  UrlEncodeUtf8(out, text);
  return out;
}

std::vector<uint8_t> Bytes(CMemFile& file) {
  std::vector<uint8_t> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty()) file.Read(bytes.data(), uint32_t(bytes.size()));
  return bytes;
}

}  // namespace

ZenrinMapAPI* ZenrinMapAPI::GetInstance() {
  Runtime* runtime = Runtime::Current();
  if (!runtime || KwGetProfileInt(kZMapApiSection, u"Enable", 0) <= 0) return nullptr;
  return &runtime->Get<ZenrinMapAPI>();
}

ZenrinMapAPI::ZenrinMapAPI() : m_queue(kCJMapApiRetries) {
  KwGetProfileString(m_domain, kZMapApiSection, u"Domain", u"");
  KwGetProfileString(m_domain2, kZMapApiSection, u"Domain2", u"");
  KwGetProfileString(m_user, kZMapApiSection, u"User", u"");
  KwGetProfileString(m_passwd, kZMapApiSection, u"Passwd", u"");
  KwGetProfileString(m_serviceId, kZMapApiSection, u"ServiceID", u"");
  m_cacheMB = KwGetProfileInt(kZMapApiSection, u"CacheMB", 256);
}

ZenrinMapAPI::~ZenrinMapAPI() {
  m_queue.End();
  Logout();
}

const char16_t* ZenrinMapAPI::StyleLayer(int32_t row) { return kStyleLayers[std::clamp(row, 0, 4)]; }

void ZenrinMapAPI::SetMapStyle(int32_t number) {
  if (number >= 1 && number <= 5) m_style = number - 1;
  else if (number > 5) m_style = 4;
}

int ZenrinMapAPI::Login() {
  const KwString url = u"https://" + m_domain + u"/api/auth/login?user_id=" + Encoded(m_user) + u"&password=" +
                       Encoded(m_passwd) + u"&service_id=" + Encoded(m_serviceId) + u"&device_flag=1";
  CMemFile body;
  const int answer = CJHttpGet(url, &body);
  // Only a 200 answer is read: an error page says nothing about the session.
  if (answer != 200) {
    m_lastError = answer > 0 ? KwFormat(u"HTTP %d", answer) : KwFormat(u"Network error %d", -answer);
    return 0;
  }
  const std::vector<uint8_t> bytes = Bytes(body);
  return ReadLoginAnswer(std::string(bytes.begin(), bytes.end()));
}

int ZenrinMapAPI::ReadLoginAnswer(const std::string& text) {
  KwJsonValue root;
  if (!KwJsonParse(text, root)) {
    m_lastError = KwUtf8ToUtf16(JsonErrorMessage(text));
    return 0;
  }
  const KwJsonValue& status = Member(root, "status");
  if (!status.is_null() && Text(status, "code") != u"10100000") {
    m_lastError = Text(status, "text");
    return 0;
  }
  const KwJsonValue& result = Member(root, "result");
  if (!result.is_null()) {
    m_aid = Text(result, "aid");
    m_kid = Text(result, "kid");
  }
  const KwJsonValue& func = Member(Member(result, "items"), "func");
  if (func.is_array()) {
    for (const KwJsonValue& item : func) {
      if (Text(item, "id") != u"0007" || Text(item, "subid") != u"0008") continue;
      m_areaCode = Text(item, "areaCode");
      m_funcInfo = Text(item, "funcInfo");
      m_loggedIn = 1;
      m_authQuery = u"zis_zips_authkey=" + Encoded(m_kid) + u"&zis_authtype=aid&zis_aid=" + Encoded(m_aid) +
                    u"&zis_lmtinf=" + Encoded(m_areaCode) + u"," + Encoded(m_funcInfo);
    }
  }
  return m_loggedIn;
}

int ZenrinMapAPI::Logout() {
  if (m_aid.empty()) return 0;
  CMemFile body;
  const int status = CJHttpGet(u"https://" + m_domain + u"/api/auth/logout?aid=" + Encoded(m_aid), &body);
  m_loggedIn = 0;
  m_aid.clear();
  return status == 200 ? 1 : 0;
}

KwString ZenrinMapAPI::TileCachePath(int32_t x, int32_t y, int32_t zoom) const {
  return VltWMTSclient::GetCacheFolder() + KwFormat(u"zm%d/%d/%d/%d.png", m_style, zoom, y, x);
}

VltImage* ZenrinMapAPI::LoadTileFile(const KwString& path, int32_t x, int32_t y, int32_t zoom) {
  std::unique_ptr<VltImage> image = OgcLoadImage(path);
  if (!image) {
    KwDeleteFile(path, kKwDeleteOutright);
    return nullptr;
  }
  _FRECT rect;
  ::TileToLonLatRect(x, y, zoom, &rect);
  image->SetCoordType(CoordInfoData::kTypeDegrees);
  OgcSetFrame(*image, rect);
  std::lock_guard lock(m_lock);
  return m_cache.Add(std::move(image), path);
}

intptr_t ZenrinMapAPI::GetTile(int32_t x, int32_t y, int32_t zoom, int32_t flags) {
  if (x < 0 || y < 0) return 0;
  KwString format;
  UrlEncode(u"image/png", format);
  const KwString url = u"https://" + m_domain2 + u"api/zips/general/wmts?" + m_authQuery +
                       KwFormat(u"&service=WMTS&request=GetTile&version=1.0.0&layer=%s&style=default&format=%s"
                                u"&tileMatrixSet=Z3857_3_21&tileMatrix=%d&tileRow=%d&tileCol=%d",
                                StyleLayer(m_style), format, zoom, y, x);
  const KwString path = TileCachePath(x, y, zoom);
  {
    std::lock_guard lock(m_lock);
    if (VltImage* hit = m_cache.Find(path, uint64_t(std::max(m_cacheMB, 0)) * 1048576u))
      return reinterpret_cast<intptr_t>(hit);
  }
  if (KwFileExists(path))
    if (VltImage* image = LoadTileFile(path, x, y, zoom)) return reinterpret_cast<intptr_t>(image);
  {
    std::lock_guard lock(m_lock);
    if (m_failed.count(path)) return 0;
  }
  const KwString folder = path.substr(0, path.rfind(u'/'));
  if (!KwIsDirectory(folder) && !KwCreateDirectories(folder)) return 0;
  if (flags & kQueue) return QueueDownload(url, path, x, y, zoom, 0) ? 1 : 0;
  CMemFile body;
  const int status = CJHttpGet(url, &body);
  if (status == 404) {
    std::lock_guard lock(m_lock);
    m_failed.insert(path);
    return 0;
  }
  if (status != 200 || body.GetLength() == 0) return 0;
  const std::vector<uint8_t> bytes = Bytes(body);
  if (KwWriteFileReplacing(path, [&](KwFile& f) {
        f.Write(bytes.data(), uint32_t(bytes.size()));
        return true;
      }) != 1)
    return 0;
  return reinterpret_cast<intptr_t>(LoadTileFile(path, x, y, zoom));
}

VltImage* ZenrinMapAPI::LoadFinishedTile(WmtsTileRequest& request) {
  uint64_t length = 0;
  const KwString path = WmtsTakeFinishedTarget(request, length);
  if (path.empty()) return nullptr;
  if (request.result != 200 || length == 0) {
    KwDeleteFile(path, kKwDeleteOutright);
    std::lock_guard lock(m_lock);
    m_failed.insert(path);
    return nullptr;
  }
  return LoadTileFile(path, request.tag1, request.tag2, request.tag3);
}

void ZenrinMapAPI::ForgetImage(VltImage* image) {
  std::lock_guard lock(m_lock);
  if (image && !m_cache.Holds(image)) delete image;
}
