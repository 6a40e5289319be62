#include "online/ogc/OgcCommon.h"

#include <algorithm>
#include <vector>

#include "foundation/KwDirectory.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwSha1.h"
#include "foundation/KwTextCodec.h"
#include "graphics/image/KwWIC.h"
#include "net/KwHttpTransport.h"
#include "online/tiles/CJTileDiskCache.h"
#include "platform/CFile.h"
#include "platform/KwFormat.h"
#include "platform/KwXdg.h"
#include "raster/image/VltImage.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"

namespace {

constexpr char16_t kUserAgent[] = u"TrHound2";

class FileSink : public KwHttpSink {
 public:
  FileSink(CFile& target, const std::function<bool()>& keepGoing) : m_target(target), m_keepGoing(keepGoing) {}
  bool Begin(int32_t status, int64_t) override { return status == 200; }
  bool Piece(const uint8_t* data, size_t length) override {
    m_target.Write(data, static_cast<uint32_t>(length));
    return true;
  }
  bool KeepGoing() override { return !m_keepGoing || m_keepGoing(); }

 private:
  CFile& m_target;
  const std::function<bool()>& m_keepGoing;
};

}  // namespace

int OgcHttpGet(const KwString& url, CFile& target, const OgcHttpRequest& request, KwString& error) {
  error.clear();
  const int32_t kind = KwHttpUrlKind(url);
  if (kind == kKwUrlKindNone) return 0;
  KwHttpTransferSetup setup;
  setup.url = url;
  setup.userAgent = kUserAgent;
  setup.user = request.user;
  setup.password = request.password;
  setup.pieceSize = 1048576;
  setup.acceptInvalidCert = kind == kKwUrlKindHttps && request.acceptInvalidCert != 0;
  static const std::string kNoCache = "Cache-Control: no-cache";
  if (request.noCache) setup.headers.push_back(kNoCache);
  if (request.proxyName.empty()) {
    setup.proxySource = KwHttpTransferSetup::ProxySource::Environment;
  } else {
    setup.proxySource = KwHttpTransferSetup::ProxySource::Named;
    setup.proxy = request.proxyName;
  }
  FileSink sink(target, request.keepGoing);
  KwHttpTransferResult result;
  try {
    result = KwHttpPerform(setup, sink);
  } catch (const CFileException&) {
    error = u"The answer could not be written.";
    return 0;
  }
  if (result.error != 0) {
    error = result.message.empty() ? KwFormat(u"Network error %d", result.error) : result.message.substr(0, 4096);
    return 0;
  }
  if (result.status != 200) {
    error = KwFormat(u"HTTP %d", result.status);
    return 0;
  }
  return 1;
}

KwString OgcCacheSubFolder(KwString base, const char16_t* name) {
  if (base.empty() || !KwIsDirectory(base)) base = KwAppCacheFolder(true);
  if (base.empty()) return {};
  if (base.back() != u'/') base += u'/';
  base += name;
  if (!KwIsDirectory(base)) KwCreateDirectories(base);
  return base + u'/';
}

KwString OgcDigestName(KwStringView text) {
  KwSha1 sha;
  for (char16_t c : text) {
    const uint8_t le[2] = {uint8_t(c & 0xFF), uint8_t(c >> 8)};
    sha.Add(le, 2);
  }
  uint8_t digest[20] = {};
  sha.Finish(digest);
  KwString out;
  static const char16_t kHex[] = u"0123456789abcdef";
  for (uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::unique_ptr<VltImage> OgcLoadImage(const KwString& path) {
  // A PNG's transparent colour or entry becomes alpha 0 there, so that it stays
  // transparent when the image is drawn.
  std::vector<uint8_t> bytes;
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (CJReadTileFile(path, bytes) && bytes.size() > 8 && std::equal(kPngSignature, kPngSignature + 8, bytes.begin())) {
    uint32_t word = 0;
    PackedDib dib = CJDecodeTile(bytes, false, &word);
    if (dib.empty()) return nullptr;
    if (word & 0x80000000u) dib = CJConvertTileDib(std::move(dib), nullptr, nullptr, word);
    auto image = std::make_unique<VltImage>();
    image->SetDib(std::move(dib));
    if (!image->HasDib()) return nullptr;
    return image;
  }
  KwWIC wic;
  int32_t status = 0;
  PackedDib dib = wic.LoadFile(path, &status);
  if (dib.empty() || status != kWicOk) return nullptr;
  auto image = std::make_unique<VltImage>();
  image->SetDib(std::move(dib));
  if (!image->HasDib()) return nullptr;
  return image;
}

KwStringView OgcLocalName(KwStringView name) {
  const size_t colon = name.rfind(u':');
  return colon == KwStringView::npos ? name : name.substr(colon + 1);
}

KwString OgcElementText(const COXParserElement* element) {
  if (!element) return {};
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* o = element->GetObject(i);
    if (o && (o->GetType() == kOxText || o->GetType() == kOxCData)) return o->GetText();
  }
  return {};
}

bool OgcAttribute(const COXParserElement* element, KwStringView name, KwString& value) {
  for (size_t i = 0; element && i < element->NumAttributes(); ++i) {
    const COXAttribute* a = element->GetAttribute(i);
    if (!KwAsciiEqualNoCase(a->GetName(), name)) continue;
    value = a->GetKind() == COXAttribute::kInteger ? KwFormat(u"%d", a->GetInt()) : XmlUnescape(a->GetText());
    return true;
  }
  return false;
}

int32_t OgcToInt(KwStringView text) { return KwWtol(text); }
double OgcToDouble(KwStringView text) { return KwWtof(text); }

// The password's stored form: its UTF-16LE bytes scrambled under the key, as letters.
KwString OgcScramblePassword(const KwString& password, const KwString& key, int lineWidth) {
  if (password.empty()) return {};
  const std::string le = KwTextCodec::Utf16LeBytes(password);
  KwTextCodec codec;
  codec.SetKey(key);
  return codec.EncodeW(le.data(), int64_t(le.size()), lineWidth);
}

KwString OgcUnscramblePassword(KwStringView text, const KwString& key) {
  KwTextCodec codec;
  codec.SetKey(key);
  const std::vector<uint8_t> bytes = codec.Decode(text);
  KwString out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out += char16_t(bytes[i] | bytes[i + 1] << 8);
  while (!out.empty() && out.back() == 0) out.pop_back();
  return out;
}


void OgcSetFrame(CoordInfo& coord, const _FRECT& r) {
  _ROTRECT rot;
  rot.cx = (r.minx + r.maxx) / 2, rot.cy = (r.miny + r.maxy) / 2;
  rot.width = r.maxx - r.minx, rot.height = r.maxy - r.miny;
  coord.SetFrame(rot);
}
