#include "foundation/KwTextSearch.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/KwCharClass.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/KwProcess.h"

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
  return KwRunOnThreadWithStack((8u << 20) + job.subject->size() * kStackPerChar, [&job] { RunMatch(job); });
}

// First occurrence of a pattern of two bytes or more. Candidate start positions are
// filtered a vector at a time by the pattern's first and last bytes, and only the
// survivors are compared in full: the data is read once, in wide loads, whatever the
// pattern. `i` is the first position not yet tried; the scalar tail finishes the rest.
const uint8_t* FindFirstLastTail(const uint8_t* bytes, size_t i, size_t positions, const uint8_t* pattern,
                                 size_t m) {
  const size_t last = m - 1;
  while (i < positions) {
    const void* f = std::memchr(bytes + i, pattern[0], positions - i);
    if (!f) return nullptr;
    i = static_cast<size_t>(static_cast<const uint8_t*>(f) - bytes);
    if (bytes[i + last] == pattern[last] && std::memcmp(bytes + i + 1, pattern + 1, m - 2) == 0) return bytes + i;
    ++i;
  }
  return nullptr;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) const uint8_t* FindFirstLastAvx2(const uint8_t* bytes, size_t length,
                                                                  const uint8_t* pattern, size_t m) {
  const size_t last = m - 1;
  const size_t positions = length - m + 1;
  const __m256i first32 = _mm256_set1_epi8(static_cast<char>(pattern[0]));
  const __m256i last32 = _mm256_set1_epi8(static_cast<char>(pattern[last]));
  // Positions before the first 32-byte boundary one by one, so that the main loads align.
  size_t i = std::min(positions, (32 - (reinterpret_cast<uintptr_t>(bytes) & 31)) & 31);
  if (const uint8_t* found = FindFirstLastTail(bytes, 0, i, pattern, m)) return found;
  for (; i + 64 <= positions; i += 64) {
    const uint8_t* p = bytes + i;
    const __m256i a0 = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), first32);
    const __m256i b0 = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + last)), last32);
    const __m256i a1 = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), first32);
    const __m256i b1 =
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 + last)), last32);
    const __m256i hit0 = _mm256_and_si256(a0, b0), hit1 = _mm256_and_si256(a1, b1);
    if (_mm256_testz_si256(_mm256_or_si256(hit0, hit1), _mm256_or_si256(hit0, hit1))) continue;
    uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(hit0)) |
                    static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hit1))) << 32;
    while (mask) {
      const size_t at = i + static_cast<size_t>(__builtin_ctzll(mask));
      if (std::memcmp(bytes + at + 1, pattern + 1, m - 2) == 0) return bytes + at;
      mask &= mask - 1;
    }
  }
  return FindFirstLastTail(bytes, i, positions, pattern, m);
}
#endif

const uint8_t* FindFirstLast(const uint8_t* bytes, size_t length, const uint8_t* pattern, size_t m) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return FindFirstLastAvx2(bytes, length, pattern, m);
#endif
  const size_t last = m - 1;
  const size_t positions = length - m + 1;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i first16 = _mm_set1_epi8(static_cast<char>(pattern[0]));
  const __m128i last16 = _mm_set1_epi8(static_cast<char>(pattern[last]));
  for (; i + 32 <= positions; i += 32) {
    const uint8_t* p = bytes + i;
    const __m128i a0 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), first16);
    const __m128i b0 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + last)), last16);
    const __m128i a1 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), first16);
    const __m128i b1 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 + last)), last16);
    uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(a0, b0))) |
                    static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(a1, b1))) << 16;
    while (mask) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
      if (std::memcmp(bytes + at + 1, pattern + 1, m - 2) == 0) return bytes + at;
      mask &= mask - 1;
    }
  }
#endif
  return FindFirstLastTail(bytes, i, positions, pattern, m);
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
  const void* at = m == 1 ? std::memchr(bytes, pattern[0], static_cast<size_t>(length))
                          : FindFirstLast(bytes, static_cast<size_t>(length), pattern, static_cast<size_t>(m));
  return at ? static_cast<const uint8_t*>(at) - bytes : -1;
}
