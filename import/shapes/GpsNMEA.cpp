#include "import/shapes/GpsNMEA.h"

#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/KwCodePage.h"
#include "foundation/KwNumFormat.h"
#include "model/db/VltDateTime.h"

namespace {

constexpr size_t kBufferSize = 4096;
constexpr size_t kMaxLine = 4086;
constexpr int kMaxFields = 30;

double Decimal(const char* field) { return field ? KwAtof(field) : 0; }

int32_t Integer(const char* field) {
  if (!field) return 0;
  const long long v = std::strtoll(field, nullptr, 10);
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

bool Begins(const char* field, char c) { return field && field[0] == c; }
bool Empty(const char* field) { return !field || !field[0]; }

}  // namespace

GpsNMEA::GpsNMEA() { Reset(); }

void GpsNMEA::Reset() {
  flags = 0;
  time = 0;
  speed = 0;
  course = 0;
  quality = 0;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  year = local.tm_year + 1900;
  month = local.tm_mon + 1;
  day = local.tm_mday;
}

DATE GpsNMEA::GetUtcTime() const {
  return DateTimeToSerial(year, month, day, (time / 10000) % 24, (time / 100 % 100) % 60, (time % 100) % 60);
}

DATE GpsNMEA::GetLocalTime() const {
  const DATE utc = GetUtcTime();
  if (utc >= kVltInvalidSerial) return utc;
  // The offset in force at the fix, not today's: fixes from before a daylight-saving
  // change keep their own offset.
  const std::time_t instant = std::time_t(std::llround((utc - 25569.0) * 86400.0));  // 1970-01-01 is 25569
  std::tm local{};
  if (!localtime_r(&instant, &local)) return utc;
  return utc + double(local.tm_gmtoff) / 86400.0;
}

int32_t GpsNMEA::ParseTime(const char* field) { return Integer(field); }

double GpsNMEA::ParseDegrees(const char* field) {
  const double v = Decimal(field);
  const double d = std::trunc(v / 100);
  return d + (v - 100 * d) / 60;
}

double GpsNMEA::ParseLatitude(const char* value, const char* hemisphere) {
  const double v = ParseDegrees(value);
  return Begins(hemisphere, 'S') ? -v : v;
}

double GpsNMEA::ParseLongitude(const char* value, const char* hemisphere) {
  const double v = ParseDegrees(value);
  return Begins(hemisphere, 'W') ? -v : v;
}

char* GpsNMEA::NextField(char* text) {
  char* p = text ? text : m_next;
  if (!p || !*p) return m_next = nullptr;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '"') {
    char* start = ++p;
    char* out = start;
    for (;;) {
      if (!*p) {  // no closing quote: the rest is the last field
        *out = 0;
        m_next = p;
        return start;
      }
      if (KwIsLeadByte(uint8_t(*p)) && p[1]) {
        *out++ = *p++;
        *out++ = *p++;
        continue;
      }
      if (*p == '"') {
        if (p[1] == '"') {
          *out++ = '"';
          p += 2;
          continue;
        }
        *out = 0;
        *p = 0;
        ++p;
        if (*p) ++p;  // the separator after the closing quote
        m_next = p;
        return start;
      }
      *out++ = *p++;
    }
  }
  char* start = p;
  for (;;) {
    if (!*p) {
      m_next = p;
      return start;
    }
    if (KwIsLeadByte(uint8_t(*p)) && p[1]) {
      p += 2;
      continue;
    }
    if (*p == ',') {
      *p = 0;
      m_next = p + 1;
      return start;
    }
    if (*p == '\r' || *p == '\n') {
      *p = 0;
      m_next = p;  // stays on the terminator: the next call gives null
      return start;
    }
    ++p;
  }
}

int32_t GpsNMEA::Parse(const char* line, bool verify) {
  if (!line || !*line) return 0;
  char buffer[kBufferSize];
  char copy[kBufferSize];
  const size_t length = strnlen(line, kMaxLine);
  std::memcpy(buffer, line, length);
  buffer[length] = '\n';
  buffer[length + 1] = 0;
  std::memcpy(copy, buffer, length + 2);

  const char* f[kMaxFields] = {};
  int count = 0;
  for (char* field = NextField(buffer); field && count < kMaxFields; field = NextField(nullptr)) f[count++] = field;
  if (count == 0 || f[0][0] != '$') return 0;

  if (verify) {
    uint8_t sum = 0;
    const char* p = copy + 1;
    for (; *p && *p != '*'; ++p) sum ^= uint8_t(*p);
    if (*p != '*') return kChecksumFailed;
    char lower[3], upper[3];
    std::snprintf(lower, sizeof lower, "%02x", unsigned(sum));
    std::snprintf(upper, sizeof upper, "%02X", unsigned(sum));
    if (std::strncmp(p + 1, lower, 2) != 0 && std::strncmp(p + 1, upper, 2) != 0) return kChecksumFailed;
  }

  const char* address = f[0] + 1;
  if (std::strlen(address) < 2) return 0;
  const char* kind = address + 2;
  auto present = [count](int n) { return count > n; };
  auto at = [&](int n) -> const char* { return n < count ? f[n] : nullptr; };

  if (std::strcmp(kind, "GGA") == 0) {
    if (!present(9) || Begins(f[6], '0')) return kNoFix;
    time = ParseTime(f[1]);
    position.y = ParseLatitude(f[2], f[3]);
    position.x = ParseLongitude(f[4], f[5]);
    quality = Integer(f[6]);
    position.z = Decimal(f[9]);
    flags |= kGGA;
    return kGGA;
  }
  if (std::strcmp(address, "PTNL") == 0) {
    if (!present(8) || std::strcmp(f[1], "GGK") != 0 || Begins(f[8], '0')) return kNoFix;
    time = ParseTime(f[2]);
    position.y = ParseLatitude(f[4], f[5]);
    position.x = ParseLongitude(f[6], f[7]);
    quality = Integer(f[8]);
    flags |= kGGK;
    return kGGK;
  }
  if (std::strcmp(kind, "GLL") == 0) {
    if (!present(6) || Begins(f[6], 'V') || Begins(at(7), 'N')) return kNoFix;
    position.y = ParseLatitude(f[1], f[2]);
    position.x = ParseLongitude(f[3], f[4]);
    time = ParseTime(f[5]);
    flags |= kGLL;
    return kGLL;
  }
  if (std::strcmp(kind, "RMC") == 0) {
    if (!present(11) || !Begins(f[2], 'A')) return kNoFix;
    time = ParseTime(f[1]);
    position.y = ParseLatitude(f[3], f[4]);
    position.x = ParseLongitude(f[5], f[6]);
    if (!Empty(f[7])) speed = Decimal(f[7]) * 1.852;
    if (!Empty(f[8])) course = Decimal(f[8]);
    const int32_t v = Integer(f[9]);
    day = v / 10000;
    month = (v / 100) % 100;
    year = v % 100 + (v % 100 <= 90 ? 2000 : 1900);
    quality = 1;
    flags |= kRMC;
    return kRMC;
  }
  if (std::strcmp(kind, "VTG") == 0) {
    if (!present(6) || !Begins(f[6], 'N')) return kNoFix;
    if (!Empty(f[1])) course = Decimal(f[1]);
    if (!Empty(f[5])) speed = Decimal(f[5]) * 1.852;
    flags |= kVTG;
    return kVTG;
  }
  if (std::strcmp(kind, "ZDA") == 0) {
    if (!present(4)) return kNoFix;
    time = ParseTime(f[1]);
    day = Integer(f[2]);
    month = Integer(f[3]);
    year = Integer(f[4]);
    flags |= kZDA;
    return kZDA;
  }
  if (std::strcmp(kind, "GSV") == 0) {
    const int32_t n = Integer(at(2));
    if (n <= 1) satellites.clear();
    for (int j = 0; j < 4; ++j)
      if (present(4 * j + 7))
        satellites.push_back(
            {Integer(f[4 * j + 4]), Integer(f[4 * j + 5]), Integer(f[4 * j + 6]), Integer(f[4 * j + 7])});
    return n == Integer(at(1)) ? kGsvComplete : 0;
  }
  return 0;
}
