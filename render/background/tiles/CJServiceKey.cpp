#include "render/background/tiles/CJServiceKey.h"

#include <string>

#include "foundation/KwProfile.h"
#include "net/KwHttpTransport.h"
#include "platform/CFile.h"
#include "render/background/tiles/TileHttpRead.h"

namespace {

constexpr size_t kMaxKey = 1023;

KwString Setting(const char16_t* key) {
  KwString value;
  KwGetProfileString(value, kCJServiceSection, key, u"");
  return value;
}

// Empties the held key, then validates the account; the key stays empty on any failure.
void Validate(CJServiceKey& state) {
  state.key.clear();
  const KwString user = Setting(u"UserName"), auth = Setting(u"AuthKey");
  if (user.empty() || auth.empty()) return;
  KwString endpoint = Setting(kCJServiceEndpointKey);
  // The credentials travel only where the transport lets credentials go (HTTPS, unless
  // the user has allowed plain http).
  if (KwHttpUrlKind(endpoint) == kKwUrlKindNone || !KwHttpCredentialsAllowed(endpoint)) return;
  while (!endpoint.empty() && endpoint.back() == u'/') endpoint.pop_back();
  const KwString url =
      endpoint + u"/auth/Validate/" + CJEncodePathSegment(user) + u"/" + CJEncodePathSegment(auth) + u"/";
  CMemFile answer;
  KwString error;
  if (_HttpReadEx(url, answer, error, 0, KwString(), KwString()) != 1) return;
  const std::string text(reinterpret_cast<const char*>(answer.GetBuffer()), answer.GetLength());
  KwString key = CJServiceKeyFromAnswer(text);
  if (key.size() > kMaxKey) key.resize(kMaxKey);
  state.key = std::move(key);
}

}  // namespace

CJServiceKey& CJServiceKeyState() {
  static CJServiceKey state;
  return state;
}

KwString CJEncodePathSegment(const KwString& text) {
  static const char kHex[] = "0123456789ABCDEF";
  KwString out;
  for (unsigned char c : KwUtf16ToUtf8(text)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '~') {
      out += char16_t(c);
    } else {
      out += u'%';
      out += char16_t(kHex[c >> 4]);
      out += char16_t(kHex[c & 15]);
    }
  }
  return out;
}

KwString CJServiceKeyFromAnswer(const std::string& answer) {
  const std::string name = "authorizeKey";
  size_t at = answer.find(name);
  if (at == std::string::npos) return {};
  at += name.size();
  auto isDelimiter = [](char c) { return c == '"' || c == ':' || c == '}'; };
  auto skipSpace = [&] {
    while (at < answer.size() && (answer[at] == ' ' || answer[at] == '\t' || answer[at] == '\r' || answer[at] == '\n'))
      ++at;
  };
  // The name's closing quote and the colon.
  if (at < answer.size() && answer[at] == '"') ++at;
  skipSpace();
  if (at < answer.size() && answer[at] == ':') ++at;
  skipSpace();
  std::string value;
  if (at < answer.size() && answer[at] == '"') {
    const size_t end = answer.find('"', at + 1);
    if (end == std::string::npos) return {};
    value = answer.substr(at + 1, end - at - 1);
  } else {
    while (at < answer.size() && !isDelimiter(answer[at]) && answer[at] != ',') value += answer[at++];
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
  }
  return KwUtf8ToUtf16(value);
}

KwString CJServiceKeyFor(const KwString& templ, uint32_t ticks) {
  const KwString host = Setting(kCJServiceHostKey);
  if (host.empty() || templ.find(host) == KwString::npos) return {};
  CJServiceKey& state = CJServiceKeyState();
  bool due = state.key.empty();
  if (!due && uint32_t(ticks - state.lastTick) >= kCJServiceKeyLifeMs) {
    due = true;
    state.lastTick = ticks;
  }
  if (due) Validate(state);
  return state.key;
}
