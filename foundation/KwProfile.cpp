#include "foundation/KwProfile.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/KwCodePage.h"
#include "foundation/KwLog.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "foundation/KwScrambler.h"
#include "foundation/KwTextCodec.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "platform/KwIniFile.h"
#include "platform/KwReplaceFile.h"
#include "platform/KwXdg.h"

namespace {

constexpr size_t kMaxProgramPath = 2047;
constexpr int kTextBlockBytes = 16384;
constexpr int kFontBytes = 92;

bool IsEmpty(const char16_t* s) { return !s || !*s; }

bool IsReg(KwStringView p) { return KwIniSameName(p, kKwProfileReg); }
bool IsNone(KwStringView p) { return KwIniSameName(p, kKwProfileNone); }

// The default settings file: the program's name with ".ini" in the per-user settings folder.
KwString DefaultProgramPath() {
  const KwString folder = KwAppConfigFolder(true);
  const KwString program = KwSplitPath(KwGetModulePath(nullptr, nullptr, true)).name;
  return (folder.empty() ? KwAppConfigFolder(false) : folder) + u"/" + program + u".ini";
}

// The "@Reg" store is written under its own lock file, whatever the settings lock mode.
bool LockRegistryStore(KwFileLock& lock, const KwString& path, const char16_t* section, const char16_t* key) {
  if (path.empty()) return false;
  const std::string lockFile = KwUtf16ToUtf8(path) + ".lock";
  if (KwProfileLockWait([&] { return lock.TryLock(lockFile); })) return true;
  KwLogPrint(u"@Reg [%s] %s: lock NG, not written", section ? section : u"", key ? key : u"");
  return false;
}

int WriteRegistryStore(const char16_t* section, const char16_t* key, const char16_t* value) {
  const KwString path = KwGetRegistryStorePath();
  KwFileLock lock(KwFileLock::Kind::kFlock);
  if (!LockRegistryStore(lock, path, section, key)) return 0;
  return KwIniWriteString(path, section, key, value, 0600);
}

// Reads a value's text as every typed read does. False when the value counts as absent
// (no store, "@None", an unset path, or an empty text); `def` is what the store yields
// for an absent key (typed reads pass empty, plain texts the caller's default).
bool ReadValue(const char16_t* section, const char16_t* key, const char16_t* path, const char16_t* def,
               KwString& out, int bufferChars = kKwProfileBufferChars) {
  out.assign(def ? def : u"");
  _csLock lock;
  KwProfileState* state = KwProfileStateFind();
  if (!state || IsEmpty(section) || IsEmpty(key)) return !out.empty();
  const KwString resolved = IsEmpty(path) ? state->programPath : KwString(path);
  if (resolved.empty() || IsNone(resolved)) return !out.empty();
  if (IsReg(resolved)) {
    KwIniGetString(KwGetRegistryStorePath(), section, key, def, out, static_cast<uint32_t>(bufferChars));
  } else {
    KwGetPrivateProfileString(section, key, def, out, bufferChars, resolved.c_str());
  }
  return !out.empty();
}

int WriteValue(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* path) {
  _csLock lock;
  if (!KwProfileStateFind()) return 0;
  const KwString resolved = IsEmpty(path) ? KwGetProfilePath(1) : KwString(path);
  if (IsNone(resolved)) return 1;
  if (IsReg(resolved)) return WriteRegistryStore(section, key, value);
  return KwWritePrivateProfileString(section, key, value, resolved.c_str());
}

// The run-time library's _wtoi64: blanks, a sign and digits; saturates.
int64_t WtoI64(KwStringView s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= u'\t' && s[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  uint64_t v = 0;
  bool overflow = false;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(s[i] - u'0');
    if (v > (static_cast<uint64_t>(INT64_MAX) + 1 - digit) / 10) overflow = true;
    if (!overflow) v = v * 10 + digit;
  }
  if (negative) return overflow || v > static_cast<uint64_t>(INT64_MAX) ? INT64_MIN : -static_cast<int64_t>(v);
  return overflow || v > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(v);
}

// The C library's token splitter: runs of delimiters count as one, leading ones skipped.
// `pos` moves past the token's ending delimiter; `end` receives where the token ended.
bool NextToken(KwStringView text, size_t& pos, KwStringView delimiters, KwStringView& token, size_t* end = nullptr) {
  while (pos < text.size() && delimiters.find(text[pos]) != KwStringView::npos) ++pos;
  if (pos >= text.size()) return false;
  const size_t start = pos;
  while (pos < text.size() && delimiters.find(text[pos]) == KwStringView::npos) ++pos;
  token = text.substr(start, pos - start);
  if (end) *end = pos;
  if (pos < text.size()) ++pos;
  return true;
}

uint8_t ByteOf(KwStringView token) { return static_cast<uint8_t>(KwWtol(token) & 0xFF); }
int Rounded(KwStringView token) { return static_cast<int>(KwWtof(token) + 0.5); }

COLORREF ParseColor(KwString text, COLORREF def) {
  text = KwAsciiUpper(text);
  size_t pos = 0, firstEnd = 0;
  KwStringView t[4];
  if (!NextToken(text, pos, u"ARGBCMYK(,)", t[0], &firstEnd)) return def;
  if (t[0].front() == u'#') {
    const size_t hash = static_cast<size_t>(t[0].data() - text.data());
    const uint32_t v = KwHexToInt(text.c_str() + hash);
    return (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF);
  }
  int count = 1;
  while (count < 4 && NextToken(text, pos, u"(,)", t[count])) ++count;
  if (count < 3) return static_cast<COLORREF>(KwWtol(t[0]));
  const KwStringView head = KwStringView(text).substr(0, firstEnd);
  const auto holds = [&](KwStringView word) { return head.find(word) != KwStringView::npos; };
  const KwStringView missing;
  if (holds(u"CMYK")) return KwCmykToRgb(Rounded(t[0]), Rounded(t[1]), Rounded(t[2]), count > 3 ? Rounded(t[3]) : 0);
  if (holds(u"CMY")) return KwCmykToRgb(Rounded(t[0]), Rounded(t[1]), Rounded(t[2]), 0);
  if (holds(u"ARGB"))
    return static_cast<COLORREF>(ByteOf(t[0])) << 24 | RGB(ByteOf(t[1]), ByteOf(t[2]), ByteOf(count > 3 ? t[3] : missing));
  return RGB(ByteOf(t[0]), ByteOf(t[1]), ByteOf(t[2]));
}

// Letter text of bytes on one line.
KwString Letters(const void* bytes, size_t count) { return KwTextCodec().EncodeW(bytes, static_cast<int64_t>(count), 0); }

KwString EscapeText(KwStringView text) {
  KwString out;
  for (char16_t c : text) {
    if (out.size() >= kKwProfileBufferChars - 2) break;  // nothing starts at 8190 or later
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      case u' ': out += u"\\t"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

KwString UnescapeText(KwStringView text) {
  KwString out;
  for (size_t i = 0; i < text.size() && out.size() < kKwProfileBufferChars - 1; ++i) {
    if (text[i] != u'\\' || i + 1 >= text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char16_t next = text[i + 1];
    const char16_t plain = next == u'r' ? u'\r' : next == u'n' ? u'\n' : next == u'\\' ? u'\\' : next == u't' ? u' ' : 0;
    if (plain) {
      out.push_back(plain);
      ++i;
    } else {
      out.push_back(u'\\');  // the next character follows on the next round
    }
  }
  return out;
}

}  // namespace

namespace {
int ToUtf16(const KwString& path, int flags);
}  // namespace

// ---- paths ----

void KwSetProfilePath(const char16_t* path) {
  _csLock lock;
  KwProfileState* state = KwProfileStateFind();
  if (!state) return;
  KwString p = IsEmpty(path) ? DefaultProgramPath() : KwString(path);
  if (p.size() > kMaxProgramPath) p.resize(kMaxProgramPath);
  state->programPath = p;
  state->utf16 = KwGetProfileInt(u"Profile", u"UTF16", 0, nullptr);
  state->lockMode = KwGetProfileInt(u"Profile", u"Semaphore", state->lockMode, nullptr);
  ToUtf16(p, state->utf16);
}

KwString KwGetProfilePath(int initialise) {
  _csLock lock;
  KwProfileState* state = KwProfileStateFind();
  if (!state) return {};
  if (initialise && state->programPath.empty()) KwSetProfilePath(nullptr);
  return state->programPath;
}

KwString& KwGetProfileSiblingPath(KwString& out, const char16_t* fileName, const char16_t* extension) {
  const KwString path = KwGetProfilePath(1);
  if (IsEmpty(fileName) && IsEmpty(extension)) return out = path;
  const KwSplitPath split(path);
  out = KwFormat(u"%s%s%s%s", split.drive, split.folder, IsEmpty(fileName) ? split.name : KwString(fileName),
                 IsEmpty(extension) ? split.extension : KwString(extension));
  return out;
}

KwString KwGetRegistryStorePath() {
  _csLock lock;
  KwProfileState* state = KwProfileStateFind();
  if (!state) return {};
  if (state->registryPath.empty()) {
    const KwString folder = KwAppConfigFolder(true);
    if (!folder.empty()) state->registryPath = folder + u"/" + kKwRegistryStoreName;
  }
  return state->registryPath;
}

void KwSetRegistryStorePath(const char16_t* path) {
  _csLock lock;
  if (KwProfileState* state = KwProfileStateFind()) state->registryPath = path ? path : u"";
}

int KwRegistryStoreDeleteTree(const char16_t* section) {
  if (IsEmpty(section)) return 0;
  _csLock storeLock;
  const KwString path = KwGetRegistryStorePath();
  KwFileLock lock(KwFileLock::Kind::kFlock);
  if (!LockRegistryStore(lock, path, section, nullptr)) return 0;
  KwIniDocument doc;
  const std::string utf8 = KwUtf16ToUtf8(path);
  if (KwIniLoad(utf8, doc) < 0) return 0;
  const KwString prefix = KwString(section) + u"\\";
  bool changed = false;
  for (const KwString& name : doc.Sections()) {
    if (KwIniSameName(name, section) || (name.size() > prefix.size() && KwIniSameName(KwStringView(name).substr(0, prefix.size()), prefix)))
      changed = doc.RemoveSection(name) || changed;
  }
  return !changed || KwReplaceFileContents(utf8, doc.Serialize(), 0600, true) ? 1 : 0;
}

std::string KwProfileTextKey() {
  KwString key;
  KwGetProfileString(key, u"Profile", u"TextKey", nullptr, nullptr);
  return key.empty() ? std::string(kKwProfileTextKeyDefault) : KwStringToSjis(key);
}

namespace {

// Prepares the settings file: creates an absent one empty in UTF-16LE, and converts a
// file in another encoding when asked (flag bit 0), keeping a ".bak" copy. 1 when the file
// was created or rewritten, 0 when nothing was done, -1 on a lock or create failure.
int ToUtf16(const KwString& path, int flags) {
  _csLock lock;
  KwProfileState* state = KwProfileStateFind();
  if (!state) return 0;
  if (!path.empty()) state->mutex.Create(path);
  if (path.empty() || IsReg(path) || IsNone(path)) return 0;
  _autoLock mutex;
  if (state->lockMode == kKwLockModeMutex && !mutex.Lock()) {
    KwLogPrint(u"__ToUTF16(%s) Mutex NG", path);
    return 0;
  }
  KwSemaphore semaphore(path.c_str());
  if (!semaphore.IsLocked()) {
    KwLogPrint(u"__ToUTF16(%s) セマフォーNG", path);
    return -1;
  }
  const std::string utf8 = KwUtf16ToUtf8(path);
  std::string bytes;
  const int read = KwReadWholeFile(utf8, bytes);
  if (read < 0) return 0;
  KwIniDocument converted;
  converted.lines.emplace_back();
  if (read > 0) {
    if (!(flags & 1)) return 0;
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0) return 0;
    KwIniDocument old;
    old.Parse(bytes);
    converted.lines.insert(converted.lines.end(), old.lines.begin(), old.lines.end());
    if (!KwReplaceFileContents(utf8 + ".bak", bytes, 0666, true)) return -1;
  }
  converted.encoding = KwIniDocument::Encoding::Utf16Le;
  return KwReplaceFileContents(utf8, converted.Serialize(), 0666, true) ? 1 : -1;
}

}  // namespace

// ---- low level ----

int KwGetPrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* def, KwString& out,
                              int bufferChars, const char16_t* path) {
  _csLock lock;
  if (IsEmpty(path) || IsEmpty(section) || IsEmpty(key) || bufferChars <= 0) {
    out.assign(def ? def : u"");
    if (bufferChars > 0 && out.size() > static_cast<size_t>(bufferChars - 1)) out.resize(static_cast<size_t>(bufferChars - 1));
    return static_cast<int>(out.size());
  }
  return static_cast<int>(KwIniGetString(path, section, key, def, out, static_cast<uint32_t>(bufferChars)));
}

int KwWritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                                const char16_t* path) {
  _csLock lock;
  KwProfileState* state = KwProfileStateFind();
  if (!state) return 0;
  if (state->readOnly > 0) return 2;
  const KwString target = IsEmpty(path) ? KwGetProfilePath(1) : KwString(path);
  const auto write = [&] { return KwIniWriteString(target, section, key, value); };
  const auto dropped = [&] {
    KwLogPrint(u"KwWritePrivateProfileString(%s) [%s] %s: lock NG, not written", target, section ? section : u"",
               key ? key : u"");
    return 0;
  };
  switch (state->lockMode) {
    case kKwLockModeMutex: {
      _autoLock mutex;
      return mutex.Lock() ? write() : dropped();
    }
    case kKwLockModeSemaphore: {
      // One semaphore attempt is quick to fail while another instance writes; a write is
      // kept trying for the same time a mode-2 writer waits rather than lost at once.
      int result = 0;
      const bool written = KwProfileLockWait([&] {
        KwSemaphore semaphore(target.c_str());
        if (!semaphore.IsLocked()) {
          semaphore.Release();
          KwSemaphore::Pause();
          return false;
        }
        result = write();
        return true;
      });
      return written ? result : dropped();
    }
    default:
      return write();
  }
}

// ---- typed reads ----

int32_t KwGetProfileInt(const char16_t* section, const char16_t* key, int32_t def, const char16_t* path) {
  KwString text;
  return ReadValue(section, key, path, nullptr, text) ? KwWtol(text) : def;
}

int64_t KwGetProfileInt64(const char16_t* section, const char16_t* key, int64_t def, const char16_t* path) {
  KwString text;
  return ReadValue(section, key, path, nullptr, text) ? WtoI64(text) : def;
}

uint32_t KwGetProfileHex(const char16_t* section, const char16_t* key, uint32_t def, const char16_t* path) {
  KwString text;
  return ReadValue(section, key, path, nullptr, text) ? KwHexToInt(text.c_str()) : def;
}

double KwGetProfileDouble(const char16_t* section, const char16_t* key, double def, const char16_t* path) {
  KwString text;
  if (!ReadValue(section, key, path, nullptr, text)) return def;
  size_t pos = 0;
  KwStringView number, letters;
  if (!NextToken(text, pos, u"()", number)) return def;
  if (NextToken(text, pos, u"()", letters)) {
    const std::vector<uint8_t> bytes = KwTextCodec().Decode(letters);
    if (bytes.size() == sizeof(double)) {
      double v;
      std::memcpy(&v, bytes.data(), sizeof v);
      return v;
    }
  }
  return KwWtof(number);
}

COLORREF KwGetProfileColor(const char16_t* section, const char16_t* key, COLORREF def, const char16_t* path) {
  KwString text;
  return ReadValue(section, key, path, nullptr, text) ? ParseColor(std::move(text), def) : def;
}

KwString& KwGetProfileString(KwString& out, const char16_t* section, const char16_t* key, const char16_t* def,
                             const char16_t* path) {
  ReadValue(section, key, path, def, out);
  return out;
}

int KwGetProfileBinary(const char16_t* section, const char16_t* key, void* buffer, int bufferLength,
                       const char16_t* path) {
  if (!buffer || bufferLength <= 0) return 0;
  KwString text;
  if (!ReadValue(section, key, path, nullptr, text, 4 * bufferLength + 256)) return 0;
  const std::vector<uint8_t> bytes = KwTextCodec().Decode(text);
  if (bytes.empty() || bytes.size() > static_cast<size_t>(bufferLength)) return 0;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

void KwGetProfileFont(LOGFONTW& out, const char16_t* section, const char16_t* key, const LOGFONTW& def,
                      const char16_t* path) {
  uint8_t bytes[kFontBytes];
  LOGFONTW font;
  if (KwGetProfileBinary(section, key, bytes, kFontBytes, path) == kFontBytes) {
    KwBinaryReader reader(std::span<const uint8_t>(bytes, kFontBytes));
    if (font.Read(reader)) {
      out = font;
      return;
    }
  }
  out = def;
}

KwString& KwGetProfileText(KwString& out, const char16_t* section, const char16_t* key, int scrambled,
                           const char16_t* def, const char16_t* path) {
  _csLock lock;
  KwString text;
  if (scrambled) {
    std::vector<uint8_t> bytes(kTextBlockBytes);
    const int count = KwGetProfileBinary(section, key, bytes.data(), kTextBlockBytes, path);
    if (count < 1) return out.assign(def ? def : u"");
    const std::string keyBytes = KwProfileTextKey();
    KwUnscrambleBytes(bytes.data(), static_cast<size_t>(count), keyBytes);
    for (int i = 0; i + 1 < count; i += 2) text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  } else {
    KwGetProfileString(text, section, key, def, path);
  }
  out = UnescapeText(text);
  if (out.empty()) out.assign(def ? def : u"");
  return out;
}

// ---- typed writes ----

int KwWriteProfileInt(const char16_t* section, const char16_t* key, int32_t value, const char16_t* path) {
  return WriteValue(section, key, KwFormat(u"%d", value).c_str(), path);
}

int KwWriteProfileString(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* path) {
  return WriteValue(section, key, value, path);
}

int KwWriteProfileColor(const char16_t* section, const char16_t* key, COLORREF value, const char16_t* path) {
  const KwString text = value == static_cast<COLORREF>(-1)
                            ? KwString(u"-1")
                            : KwFormat(u"RGB(%d,%d,%d)", GetRValue(value), GetGValue(value), GetBValue(value));
  return WriteValue(section, key, text.c_str(), path);
}

int KwWriteProfileDouble(const char16_t* section, const char16_t* key, double value, const char16_t* path) {
  const KwString text = KwFormat(u"%s(%s)", KwFormatDouble(value, 15), Letters(&value, sizeof value));
  return WriteValue(section, key, text.c_str(), path);
}

int KwWriteProfileBinary(const char16_t* section, const char16_t* key, const void* bytes, int count,
                         const char16_t* path) {
  const KwString text = (bytes && count > 0) ? Letters(bytes, static_cast<size_t>(count)) : KwString();
  return WriteValue(section, key, text.c_str(), path);
}

int KwWriteProfileText(const char16_t* section, const char16_t* key, const char16_t* text, int scrambled,
                       const char16_t* path) {
  if (!text) return WriteValue(section, key, nullptr, path);
  _csLock lock;
  const KwString escaped = EscapeText(text);
  if (!scrambled) return WriteValue(section, key, escaped.c_str(), path);
  std::string bytes = KwTextCodec::Utf16LeBytes(escaped);
  KwScrambleBytes(bytes.data(), bytes.size(), KwProfileTextKey());
  return KwWriteProfileBinary(section, key, bytes.data(), static_cast<int>(bytes.size()), path);
}

COLORREF KwCmykToRgb(int cyan, int magenta, int yellow, int black) {
  const auto part = [](int v) { return static_cast<double>(v % 256) / 100.0; };
  const double k = part(black);
  const auto channel = [&](int v) {
    const double c = 1.0 - std::min(1.0, part(v) * (1.0 - k) + k);
    return static_cast<uint8_t>(std::clamp(static_cast<int>(c * 255.0 + 0.5), 0, 255));
  };
  return RGB(channel(cyan), channel(magenta), channel(yellow));
}

// ---- KwProfile ----

KwProfile::KwProfile(const char16_t* section, const char16_t* defaultKey)
    : m_section(section ? section : u""), m_defaultKey(defaultKey ? defaultKey : u"") {}

const KwString& KwProfile::GetString(const char16_t* key, const char16_t* def) {
  if (m_section.empty()) return m_value.assign(def ? def : u"");
  return KwGetProfileString(m_value, m_section.c_str(), IsEmpty(key) ? m_defaultKey.c_str() : key, def, nullptr);
}

void KwProfile::WriteString(const char16_t* value, const char16_t* key) {
  if (m_section.empty()) return;
  KwWriteProfileString(m_section.c_str(), IsEmpty(key) ? m_defaultKey.c_str() : key, value, nullptr);
}
