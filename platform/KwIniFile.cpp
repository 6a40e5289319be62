#include "platform/KwIniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/KwReplaceFile.h"

namespace {

std::atomic<KwIniDecodeFn> g_decode{nullptr};
std::atomic<KwIniEncodeFn> g_encode{nullptr};

// Settings are read in bursts (a drawing pass asks for the same keys item after item), and
// each read would load and parse the whole file. The last file parsed is kept and used
// again while its identity, size and change times are what they were. File times tick
// coarsely, so a file changed within the last two seconds when it was read is read again
// each time (a second change in the same tick would otherwise go unseen).
class IniReadCache {
 public:
  std::shared_ptr<const KwIniDocument> Load(const std::string& utf8Path) {
    struct stat st{};
    if (::stat(utf8Path.c_str(), &st) != 0) return nullptr;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_doc && m_settled && m_path == utf8Path && Same(st)) return m_doc;
    }
    auto doc = std::make_shared<KwIniDocument>();
    if (KwIniLoad(utf8Path, *doc) <= 0) return nullptr;
    struct timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stamped with what was seen before the read: a change during it shows at the next one.
    m_path = utf8Path;
    m_stat = st;
    m_doc = doc;
    m_settled = now.tv_sec - std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec) >= 2;
    return doc;
  }
  void Forget() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_doc.reset();
  }

 private:
  bool Same(const struct stat& st) const {
    return st.st_dev == m_stat.st_dev && st.st_ino == m_stat.st_ino && st.st_size == m_stat.st_size &&
           st.st_mtim.tv_sec == m_stat.st_mtim.tv_sec && st.st_mtim.tv_nsec == m_stat.st_mtim.tv_nsec &&
           st.st_ctim.tv_sec == m_stat.st_ctim.tv_sec && st.st_ctim.tv_nsec == m_stat.st_ctim.tv_nsec;
  }
  std::mutex m_mutex;
  std::string m_path;
  struct stat m_stat{};
  std::shared_ptr<const KwIniDocument> m_doc;
  bool m_settled = false;
};

IniReadCache& ReadCache() {
  static IniReadCache cache;
  return cache;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

KwStringView Trim(KwStringView s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The name of a section header line, or nothing when the line is not one.
std::optional<KwStringView> HeaderName(KwStringView line) {
  line = Trim(line);
  if (line.empty() || line.front() != u'[') return std::nullopt;
  line.remove_prefix(1);
  const size_t close = line.find(u']');
  if (close != KwStringView::npos) line = line.substr(0, close);
  return Trim(line);
}

// Splits a "key=value" line; nothing for comments and lines without "=".
bool SplitEntry(KwStringView line, KwStringView& key, KwStringView& value) {
  const KwStringView trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == u';' || trimmed.front() == u'[') return false;
  const size_t eq = line.find(u'=');
  if (eq == KwStringView::npos) return false;
  key = Trim(line.substr(0, eq));
  value = line.substr(eq + 1);
  return true;
}

KwString DecodeLegacy(std::string_view bytes) {
  if (KwIniDecodeFn fn = g_decode.load()) return fn(bytes);
  return KwUtf8ToUtf16(bytes);
}

std::string EncodeLegacy(KwStringView text) {
  if (KwIniEncodeFn fn = g_encode.load()) return fn(text);
  return KwUtf16ToUtf8(text);
}

std::string Utf8Path(const KwString& path) { return KwUtf16ToUtf8(path); }

}  // namespace

bool KwIniSameName(KwStringView a, KwStringView b) {
  return KwAsciiEqualNoCase(a, b);
}

void KwIniSetLegacyCodec(KwIniDecodeFn decode, KwIniEncodeFn encode) {
  g_decode = decode;
  g_encode = encode;
  ReadCache().Forget();  // what was parsed with the old codec no longer holds
}

void KwIniDocument::Parse(std::string_view bytes) {
  KwString text;
  if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
    encoding = Encoding::Utf16Le;
    text.reserve((bytes.size() - 2) / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  } else if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    encoding = Encoding::Utf8Bom;
    text = KwUtf8ToUtf16(bytes.substr(3));
  } else {
    encoding = bytes.empty() ? Encoding::Utf16Le : Encoding::Legacy;
    text = DecodeLegacy(bytes);
  }
  lines.clear();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text, start, i - start);
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text, start);
}

std::string KwIniDocument::Serialize() const {
  KwString text;
  for (const auto& line : lines) {
    text += line;
    text += u"\r\n";
  }
  switch (encoding) {
    case Encoding::Utf16Le: {
      std::string out("\xFF\xFE");
      out.reserve(2 + text.size() * 2);
      for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
      }
      return out;
    }
    case Encoding::Utf8Bom:
      return "\xEF\xBB\xBF" + KwUtf16ToUtf8(text);
    case Encoding::Legacy:
      break;
  }
  return EncodeLegacy(text);
}

ptrdiff_t KwIniDocument::FindSection(KwStringView section) const {
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = HeaderName(lines[i]);
    if (name && KwIniSameName(*name, section)) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

size_t KwIniDocument::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines.size() && !HeaderName(lines[i])) ++i;
  return i;
}

ptrdiff_t KwIniDocument::FindKey(size_t header, KwStringView key) const {
  const size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i) {
    KwStringView k, v;
    if (SplitEntry(lines[i], k, v) && KwIniSameName(k, key)) return static_cast<ptrdiff_t>(i);
  }
  return -1;
}

std::optional<KwString> KwIniDocument::Get(KwStringView section, KwStringView key) const {
  const ptrdiff_t header = FindSection(section);
  if (header < 0) return std::nullopt;
  const ptrdiff_t at = FindKey(static_cast<size_t>(header), key);
  if (at < 0) return std::nullopt;
  KwStringView k, v;
  SplitEntry(lines[static_cast<size_t>(at)], k, v);
  v = Trim(v);
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return KwString(v);
}

void KwIniDocument::Set(KwStringView section, KwStringView key, KwStringView value) {
  const ptrdiff_t header = FindSection(section);
  if (header < 0) {
    lines.push_back(u"[" + KwString(section) + u"]");
    lines.push_back(KwString(key) + u"=" + KwString(value));
    return;
  }
  const ptrdiff_t at = FindKey(static_cast<size_t>(header), key);
  if (at >= 0) {
    KwStringView k, v;
    SplitEntry(lines[static_cast<size_t>(at)], k, v);
    lines[static_cast<size_t>(at)] = KwString(k) + u"=" + KwString(value);
    return;
  }
  // After the last non-blank line of the section, so blank separators stay at its end.
  size_t insert = SectionEnd(static_cast<size_t>(header));
  while (insert > static_cast<size_t>(header) + 1 && Trim(lines[insert - 1]).empty()) --insert;
  lines.insert(lines.begin() + static_cast<ptrdiff_t>(insert), KwString(key) + u"=" + KwString(value));
}

bool KwIniDocument::RemoveKey(KwStringView section, KwStringView key) {
  const ptrdiff_t header = FindSection(section);
  if (header < 0) return false;
  const ptrdiff_t at = FindKey(static_cast<size_t>(header), key);
  if (at < 0) return false;
  lines.erase(lines.begin() + at);
  return true;
}

bool KwIniDocument::RemoveSection(KwStringView section) {
  bool removed = false;
  for (ptrdiff_t header; (header = FindSection(section)) >= 0;) {
    const size_t end = SectionEnd(static_cast<size_t>(header));
    lines.erase(lines.begin() + header, lines.begin() + static_cast<ptrdiff_t>(end));
    removed = true;
  }
  return removed;
}

std::vector<KwString> KwIniDocument::Sections() const {
  std::vector<KwString> names;
  for (const auto& line : lines)
    if (const auto name = HeaderName(line)) names.emplace_back(*name);
  return names;
}

int KwReadWholeFile(const std::string& utf8Path, std::string& bytes) {
  bytes.clear();
  const int fd = open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : -1;
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      bytes.clear();
      return -1;
    }
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  return 1;
}

int KwIniLoad(const std::string& utf8Path, KwIniDocument& doc) {
  doc = KwIniDocument();
  std::string bytes;
  const int result = KwReadWholeFile(utf8Path, bytes);
  if (result > 0) doc.Parse(bytes);
  return result;
}

uint32_t KwIniGetString(const KwString& path, KwStringView section, KwStringView key, const char16_t* def,
                        KwString& out, uint32_t bufferChars) {
  out.clear();
  if (bufferChars == 0) return 0;
  std::optional<KwString> value;
  if (const auto doc = ReadCache().Load(Utf8Path(path))) value = doc->Get(section, key);
  out = value ? std::move(*value) : KwString(def ? def : u"");
  if (out.size() > bufferChars - 1) out.resize(bufferChars - 1);
  return static_cast<uint32_t>(out.size());
}

int KwIniWriteString(const KwString& path, const char16_t* section, const char16_t* key, const char16_t* value,
                     unsigned newMode) {
  if (!section || path.empty()) return 0;
  // The file is line-based: a name or value that would start a new line, a section or a
  // comment is refused rather than written into the structure.
  const auto hasBreak = [](const char16_t* s) { return s && KwStringView(s).find_first_of(u"\r\n") != KwStringView::npos; };
  if (hasBreak(section) || hasBreak(key) || hasBreak(value)) return 0;
  if (KwStringView(section).find(u']') != KwStringView::npos) return 0;
  if (key) {
    const KwStringView k = Trim(key);
    if (k.empty() || k.front() == u'[' || k.front() == u';' || k.find(u'=') != KwStringView::npos) return 0;
  }
  const std::string utf8 = Utf8Path(path);
  KwIniDocument doc;
  const int loaded = KwIniLoad(utf8, doc);
  if (loaded < 0) return 0;
  bool changed = true;
  if (!key) {
    changed = doc.RemoveSection(section);
  } else if (!value) {
    changed = doc.RemoveKey(section, key);
  } else {
    doc.Set(section, key, value);
  }
  if (!changed) return 1;
  ReadCache().Forget();
  return KwReplaceFileContents(utf8, doc.Serialize(), newMode, true) ? 1 : 0;
}
