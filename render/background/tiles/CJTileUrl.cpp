#include "render/background/tiles/CJTileUrl.h"

#include "foundation/KwDirectory.h"
#include "foundation/KwLog.h"
#include "foundation/KwProfile.h"
#include "online/tiles/CJTileDiskCache.h"
#include "platform/KwFormat.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

size_t LastSeparator(const KwString& s) {
  const size_t a = s.rfind(u'/'), b = s.rfind(u'\\');
  if (a == KwString::npos) return b;
  if (b == KwString::npos) return a;
  return std::max(a, b);
}

bool EqualsNoCase(KwStringView a, KwStringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

}  // namespace

int32_t CJMaxTileUrlLength() { return KwGetProfileInt(u"CJBK", u"MaxTileUrlLength", kCJMaxTileUrlDefault); }

void CJReplaceTag(KwString& text, KwStringView tag, int32_t value) {
  const size_t at = text.find(tag);
  if (at == KwString::npos || tag.empty()) return;
  text.replace(at, tag.size(), KwFormat(u"%d", value));
}

bool CJBuildTileUrl(const KwString& templ, int32_t z, int32_t x, int32_t y, const KwString& ext, KwString& out,
                    bool local, const KwString& key) {
  if (templ.find(u"{x}") != KwString::npos) {
    out = templ;
    CJReplaceTag(out, u"{x}", x);
    CJReplaceTag(out, u"{y}", y);
    CJReplaceTag(out, u"{z}", z);
  } else {
    out = KwFormat(u"%s%d/%d/%d%s", templ, z, x, y, ext);
  }
  if (!local && !key.empty()) out += u"?key=" + key;
  if (out.size() > size_t(std::max(0, CJMaxTileUrlLength()))) {
    KwLogPrint(u"Tile URL of %d characters refused (longer than %d).", int32_t(out.size()), CJMaxTileUrlLength());
    out.clear();
    return false;
  }
  return true;
}

int32_t CJTakeUrlExtension(const KwString& templ, KwString& ext) {
  const KwString kept = ext;
  const size_t dot = templ.rfind(u'.');
  const size_t sep = LastSeparator(templ);
  if (dot == KwString::npos || dot == 0 || (sep != KwString::npos && sep > dot)) return 0;
  KwString found = templ.substr(dot);
  const size_t q = found.find(u'?');
  if (q != KwString::npos && q >= 2) found.resize(q);
  ext = EqualsNoCase(found, u".php") ? kept : found;
  return 1;
}

void CJSanitizePath(KwString& text) {
  for (char16_t& c : text)
    if (c == u'?' || c == u'&' || c == u'/') c = u'_';
}

void CJSanitizePathStr(KwString& text) { CJSanitizePath(text); }

KwString CJSafeFolderName(KwStringView name) {
  KwString out(name);
  CJSanitizePath(out);
  for (char16_t& c : out)
    if (c == u'\\' || c == u':' || c < 0x20 || c == 0x7F) c = u'_';
  for (size_t at = out.find(u".."); at != KwString::npos; at = out.find(u"..", at)) out.replace(at, 2, u"__");
  if (out.empty() || out == u".") out = u"_";
  return out;
}

CJUrlTemplate CJAnalyseUrlTemplate(const KwString& templ, const KwString& ext) {
  CJUrlTemplate t;
  t.url = templ;
  t.ext = ext;
  CJTakeUrlExtension(t.url, t.ext);
  KwString folder = CJUrlCacheName(t.url);
  t.web = t.url.rfind(u"http", 0) == 0;
  const size_t brace = t.url.find(u'{', 1);
  if (!t.web) {
    if (t.url.find(u"{x}", 1) == KwString::npos) {
      if (!t.url.empty() && IsSeparator(t.url.back())) t.url.pop_back();
      const size_t sep = LastSeparator(t.url);
      folder = sep == KwString::npos ? t.url : t.url.substr(sep + 1);
      // Local paths take the platform's separator.
      t.url += u'/';
    }
  } else if (brace == KwString::npos) {
    if (!t.url.empty() && t.url.back() == u'/') t.url.pop_back();
    const size_t sep = t.url.rfind(u'/');
    folder = sep == KwString::npos ? t.url : t.url.substr(sep + 1);
    t.url += u'/';
  } else {
    const size_t q = t.url.find(u"//", 1);
    if (q != KwString::npos && q + 2 <= brace) {
      folder = t.url.substr(q + 2, brace - (q + 2));
    } else if (q == KwString::npos && brace >= 2) {
      for (size_t k = brace - 2; k >= 1; --k)
        if (t.url[k] == u'/') {
          folder = t.url.substr(k + 1, brace - 1 - (k + 1));
          break;
        }
    }
  }
  t.folder = CJSafeFolderName(folder);
  return t;
}

KwString CJUrlTileCacheFile(const KwString& cacheFolder, const CJUrlTemplate& t, int32_t z, int32_t x, int32_t y) {
  return KwFormat(u"%s%s/%d/%d/%d%s", cacheFolder, t.folder, z, x, y, t.ext);
}

KwString CJUrlTileCachePath(const KwString& cacheFolder, const CJUrlTemplate& t, int32_t z, int32_t x, int32_t y) {
  if (!KwCreateDirectories(KwFormat(u"%s%s/%d/%d", cacheFolder, t.folder, z, x))) return {};
  return CJUrlTileCacheFile(cacheFolder, t, z, x, y);
}
