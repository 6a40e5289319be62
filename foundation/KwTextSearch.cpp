#include "foundation/KwTextSearch.h"

#include <pthread.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/KwCharClass.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"

namespace {

bool StartsFolded(const char16_t* text, const char16_t* pattern) {
  for (; *pattern; ++text, ++pattern)
    if (!*text || KwAsciiLower(*text) != KwAsciiLower(*pattern)) return false;
  return true;
}

std::wstring ToWide(const char16_t* text) {
  const std::u32string u32 = KwUtf16ToUtf32(text ? KwStringView(text) : KwStringView());
  return std::wstring(u32.begin(), u32.end());
}

// The standard matcher recurses once or more per subject character; long subjects run
// on a thread whose stack is sized for them, and subjects beyond any sensible attribute
// value are not matched at all.
constexpr size_t kInlineSubject = 2000;
constexpr size_t kLongestSubject = 1 << 20;
constexpr size_t kStackPerChar = 4096;

struct MatchJob {
  const std::wregex* regex;
  const std::wstring* subject;
  int mode;
  int result = 0;
  std::string error;  // why the matcher failed (the job may run on another thread)
};

void RunMatch(MatchJob& job) {
  try {
    const auto flags = job.mode == 1 ? std::regex_constants::match_continuous : std::regex_constants::match_default;
    if (job.mode == 0 || job.mode == 1)
      job.result = std::regex_search(*job.subject, *job.regex, flags) ? 1 : 0;
    else
      job.result = std::regex_match(*job.subject, *job.regex) ? 1 : 0;
  } catch (const std::exception& e) {
    job.result = 0;
    job.error = e.what();
  }
}

void* RunMatchThread(void* arg) {
  RunMatch(*static_cast<MatchJob*>(arg));
  return nullptr;
}

bool RunOnLargeStack(MatchJob& job);

int MatchWithStack(MatchJob& job) {
  if (job.subject->size() <= kInlineSubject) {
    RunMatch(job);
  } else if (job.subject->size() > kLongestSubject) {
    KwSetLastError(kKwErrTooLarge, KwFormat(u"the text of %u characters is too long for a regular expression",
                                            static_cast<uint32_t>(job.subject->size())));
    return 0;
  } else if (!RunOnLargeStack(job)) {
    KwSetLastErrorFromErrno(EAGAIN, u"regular expression");
    return 0;
  }
  if (!job.error.empty()) KwSetLastError(kKwErrBadFormat, "regular expression: " + job.error);
  return job.result;
}

bool RunOnLargeStack(MatchJob& job) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, (8u << 20) + job.subject->size() * kStackPerChar);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attr, RunMatchThread, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!started) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace

class KwRegex {
 public:
  explicit KwRegex(const char16_t* pattern) : m_regex(ToWide(pattern), std::regex_constants::ECMAScript) {}
  const std::wregex& regex() const { return m_regex; }

 private:
  std::wregex m_regex;
};

const char16_t* KwStrStrI(const char16_t* text, const char16_t* pattern) {
  if (!text || !pattern || !*pattern) return nullptr;
  for (const char16_t* p = text; *p; p += (KwIsHighSurrogate(*p) && p[1]) ? 2 : 1)
    if (StartsFolded(p, pattern)) return p;
  return nullptr;
}

const char16_t* KwMatchText(const char16_t* text, const char16_t* pattern, bool whole, bool matchCase) {
  if (!text) return nullptr;
  if (!pattern || !*pattern) return *text ? nullptr : text;
  if (whole) {
    if (matchCase) return KwStringView(text) == KwStringView(pattern) ? text : nullptr;
    return KwAsciiEqualNoCase(text, pattern) ? text : nullptr;
  }
  if (!matchCase) return KwStrStrI(text, pattern);
  const KwStringView t(text);
  const size_t at = t.find(KwStringView(pattern));
  return at == KwStringView::npos ? nullptr : text + at;
}

KwRegex* KwRegexCreate(const char16_t* pattern) {
  if (!pattern) return nullptr;
  try {
    return new KwRegex(pattern);
  } catch (const std::exception& e) {
    KwSetLastError(kKwErrBadFormat, "regular expression: " + std::string(e.what()));
    return nullptr;
  }
}

void KwRegexDelete(KwRegex* regex) { delete regex; }

int KwRegexMatch(const KwRegex* regex, const char16_t* pattern, const char16_t* subject, int mode) {
  if (!subject) subject = u"";
  if (regex) {
    try {
      const std::wstring wide = ToWide(subject);
      MatchJob job{&regex->regex(), &wide, mode, 0, {}};
      return MatchWithStack(job);
    } catch (...) {
      return 0;
    }
  }
  if (!pattern) pattern = u"";
  switch (mode) {
    case 0: return KwMatchText(subject, pattern, false, false) ? 1 : 0;
    case 1: return *pattern && KwStrStrI(subject, pattern) == subject ? 1 : 0;
    case 2: return KwStringView(subject) == KwStringView(pattern) ? 1 : 0;
    case 3:
      return KwCompareLoose(subject, pattern,
                            kCmpIgnoreCase | kCmpIgnoreNonSpace | kCmpIgnoreSymbols | kCmpIgnoreKanaType |
                                kCmpIgnoreWidth) == kCmpEqual
                 ? 1
                 : 0;
    case 4: return KwTextToFullWidth(subject).find(KwStringView(pattern)) != KwString::npos ? 1 : 0;
    default: return 0;
  }
}

int64_t KwFindBytes(const uint8_t* bytes, int64_t length, const uint8_t* pattern, int64_t patternLength) {
  if (patternLength <= 0) patternLength = pattern ? static_cast<int64_t>(std::strlen(reinterpret_cast<const char*>(pattern))) : 0;
  return KwBoyerMooreFind(bytes, length, pattern, patternLength);
}

int64_t KwBoyerMooreFind(const uint8_t* bytes, int64_t length, const uint8_t* pattern, int64_t patternLength) {
  const int64_t m = patternLength;
  if (m <= 0) return 0;
  if (!bytes || !pattern || m > length) return -1;
  int64_t badChar[256];
  for (auto& e : badChar) e = m;
  for (int64_t i = 0; i < m - 1; ++i) badChar[pattern[i]] = m - 1 - i;

  std::vector<int64_t> goodSuffix(static_cast<size_t>(m));
  auto isPrefix = [&](int64_t p) {  // the suffix starting at p is also a prefix
    for (int64_t i = p, j = 0; i < m; ++i, ++j)
      if (pattern[i] != pattern[j]) return false;
    return true;
  };
  int64_t lastPrefix = m - 1;
  for (int64_t p = m - 1; p >= 0; --p) {
    if (isPrefix(p + 1)) lastPrefix = p + 1;
    goodSuffix[p] = lastPrefix + (m - 1 - p);
  }
  for (int64_t p = 0; p < m - 1; ++p) {
    int64_t s = 0;
    while (s < p && pattern[p - s] == pattern[m - 1 - s]) ++s;
    if (pattern[p - s] != pattern[m - 1 - s]) goodSuffix[m - 1 - s] = m - 1 - p + s;
  }

  for (int64_t end = m - 1; end < length;) {
    int64_t j = m - 1;
    int64_t i = end;
    while (j >= 0 && bytes[i] == pattern[j]) {
      --i;
      --j;
    }
    if (j < 0) return i + 1;
    end = i + std::max(badChar[bytes[i]], goodSuffix[j]);
  }
  return -1;
}
