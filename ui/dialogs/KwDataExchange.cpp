#include "ui/dialogs/KwDataExchange.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <limits>

#include "foundation/KwAngleText.h"
#include "foundation/KwNumFormat.h"
#include "platform/KwNumText.h"
#include "foundation/KwWinApi.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

void KwDataExchange::Fail(int32_t id, const KwString& message) {
  if (!m_failed) KwGetUiServices().MessageBoxes().Show(message, u"", MB_OK | MB_ICONWARNING);
  m_failed = true;
  m_failedId = id;
}

namespace {

bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// The text cut to `limit` characters, as a fixed buffer reads it.
KwString Cut(KwString text, size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// Spaces skipped and a sign taken: answers whether the number is negative and where its
// digits start.
size_t SkipSign(KwStringView t, bool& negative) {
  size_t i = 0;
  while (i < t.size() && IsSpace(t[i])) ++i;
  negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  return i;
}

std::string Narrow(KwStringView t) {
  std::string out;
  for (char16_t c : t) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

template <class T>
void IntegerExchange(KwDataExchange& dx, int32_t id, T& value) {
  if (dx.Saving()) {
    const KwString text = Cut(dx.Text(id), 255);
    if constexpr (std::is_same_v<T, uint64_t>)
      value = KwWtoui64(text);
    else
      value = static_cast<T>(KwWtoi64(text));
  } else {
    dx.SetTextOf(id, KwUtf8ToUtf16(std::to_string(value)));
  }
}

bool ParseFields(KwStringView text, int* fields, int count) {
  // Numbers separated by any non-digit: "2024/05/01 13:45:00".
  int n = 0;
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  while (n < count) {
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return false;
    int64_t v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < 100000) v = v * 10 + (text[i++] - u'0');
    fields[n++] = static_cast<int>(v);
    if (n < count) {
      if (i >= text.size()) break;
      ++i;
      while (i < text.size() && IsSpace(text[i])) ++i;
    }
  }
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i == text.size() && n >= 3;
}

KwString DateText(const SYSTEMTIME& st, bool withTime) {
  if (!withTime) return KwFormat(u"%04d/%02d/%02d", st.wYear, st.wMonth, st.wDay);
  return KwFormat(u"%04d/%02d/%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

bool ParseDate(KwStringView text, SYSTEMTIME& st) {
  int f[6] = {0, 0, 0, 0, 0, 0};
  if (!ParseFields(text, f, 6)) return false;
  st = SYSTEMTIME{};
  st.wYear = static_cast<uint16_t>(f[0]);
  st.wMonth = static_cast<uint16_t>(f[1]);
  st.wDay = static_cast<uint16_t>(f[2]);
  st.wHour = static_cast<uint16_t>(f[3]);
  st.wMinute = static_cast<uint16_t>(f[4]);
  st.wSecond = static_cast<uint16_t>(f[5]);
  DATE probe = 0;
  return f[3] < 24 && f[4] < 60 && f[5] < 60 && SystemTimeToVariantTime(st, probe);
}

void DateExchange(KwDataExchange& dx, int32_t id, DATE& value, bool withTime) {
  if (dx.Saving()) {
    SYSTEMTIME st;
    if (!ParseDate(dx.Text(id), st) || !SystemTimeToVariantTime(st, value))
      dx.Fail(id, withTime ? u"日付と時刻を正しく入力してください。" : u"日付を正しく入力してください。");
    return;
  }
  SYSTEMTIME st;
  dx.SetTextOf(id, VariantTimeToSystemTime(value, st) ? DateText(st, withTime) : KwString());
}

}  // namespace

int64_t KwWtoi64(KwStringView t) {
  bool negative = false;
  size_t i = SkipSign(t, negative);
  uint64_t v = 0;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
    const uint64_t d = static_cast<uint64_t>(t[i] - u'0');
    v = (v > (limit - d) / 10) ? limit : v * 10 + d;
  }
  return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

uint64_t KwWtoui64(KwStringView t) {
  bool negative = false;
  size_t i = SkipSign(t, negative);
  uint64_t v = 0;
  const uint64_t limit = std::numeric_limits<uint64_t>::max();
  bool overflow = false;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
    const uint64_t d = static_cast<uint64_t>(t[i] - u'0');
    if (v > (limit - d) / 10) overflow = true;
    else v = v * 10 + d;
  }
  if (overflow) return limit;
  return negative ? 0 - v : v;
}

KwString KwDoubleToTextG(double value, int digits) { return KwUtf8ToUtf16(KwDoubleToText(value, 'g', digits)); }

void KwDdxDouble(KwDataExchange& dx, int32_t id, double& value) {
  if (dx.Saving())
    value = KwWtof(Cut(dx.Text(id), 511));
  else
    dx.SetTextOf(id, KwDoubleToTextG(value, 15));
}

void KwDdxFloat(KwDataExchange& dx, int32_t id, float& value) {
  if (dx.Saving())
    value = static_cast<float>(KwWtof(Cut(dx.Text(id), 511)));
  else
    dx.SetTextOf(id, KwDoubleToTextG(value, 6));
}

void KwDdxInt64(KwDataExchange& dx, int32_t id, int64_t& v) { IntegerExchange(dx, id, v); }
void KwDdxUInt64(KwDataExchange& dx, int32_t id, uint64_t& v) { IntegerExchange(dx, id, v); }
void KwDdxLong(KwDataExchange& dx, int32_t id, int32_t& v) { IntegerExchange(dx, id, v); }
void KwDdxULong(KwDataExchange& dx, int32_t id, uint32_t& v) { IntegerExchange(dx, id, v); }
void KwDdxInt(KwDataExchange& dx, int32_t id, int32_t& v) { IntegerExchange(dx, id, v); }
void KwDdxUInt(KwDataExchange& dx, int32_t id, uint32_t& v) { IntegerExchange(dx, id, v); }
void KwDdxShort(KwDataExchange& dx, int32_t id, int16_t& v) { IntegerExchange(dx, id, v); }

void KwDdxByte(KwDataExchange& dx, int32_t id, uint8_t& value) {
  if (dx.Saving()) {
    value = static_cast<uint8_t>(KwWtoi64(Cut(dx.Text(id), 255)));
  } else {
    dx.SetTextOf(id, KwUtf8ToUtf16(std::to_string(unsigned{value})));
  }
}

void KwDdxDms(KwDataExchange& dx, int32_t id, double& degrees, int decimals) {
  if (dx.Saving())
    degrees = KwParseDegrees(dx.Text(id).c_str());
  else
    dx.SetTextOf(id, KwFormatDms(degrees, decimals));
}

void KwDdxString(KwDataExchange& dx, int32_t id, KwString& value) {
  if (dx.Saving())
    value = dx.Text(id);
  else
    dx.SetTextOf(id, value);
}

void KwDdxTextBuffer(KwDataExchange& dx, int32_t id, KwString& value, int maxLength) {
  if (dx.Saving())
    value = Cut(dx.Text(id), maxLength > 0 ? static_cast<size_t>(maxLength - 1) : 0);
  else
    dx.SetTextOf(id, value);
}

void KwDdxFileTime(KwDataExchange& dx, int32_t id, FILETIME& value) {
  if (dx.Saving()) {
    SYSTEMTIME st;
    if (!ParseDate(dx.Text(id), st)) {
      dx.Fail(id, u"日付と時刻を正しく入力してください。");
      return;
    }
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1) && st.wYear != 1969) {
      dx.Fail(id, u"日付と時刻を正しく入力してください。");
      return;
    }
    value = FILETIME::FromTimePoint(std::chrono::system_clock::from_time_t(t));
    return;
  }
  const std::time_t t = std::chrono::system_clock::to_time_t(value.ToTimePoint());
  std::tm tm{};
  localtime_r(&t, &tm);
  SYSTEMTIME st;
  st.wYear = static_cast<uint16_t>(tm.tm_year + 1900);
  st.wMonth = static_cast<uint16_t>(tm.tm_mon + 1);
  st.wDay = static_cast<uint16_t>(tm.tm_mday);
  st.wHour = static_cast<uint16_t>(tm.tm_hour);
  st.wMinute = static_cast<uint16_t>(tm.tm_min);
  st.wSecond = static_cast<uint16_t>(tm.tm_sec);
  dx.SetTextOf(id, DateText(st, true));
}

void KwDdxDecimal(KwDataExchange& dx, int32_t id, DECIMAL& value) {
  if (dx.Saving()) {
    DECIMAL d;
    if (KwVarDecFromStr(dx.Text(id).c_str(), 0, 0, &d) != 0) {
      dx.Fail(id, u"数値を正しく入力してください。");
      return;
    }
    value = d;
    return;
  }
  KwString text;
  KwVarBstrFromDec(&value, 0, 0, &text);
  dx.SetTextOf(id, text);
}

void KwDdxGuid(KwDataExchange& dx, int32_t id, KwGuid& value) {
  if (dx.Saving()) {
    const std::string s = Narrow(dx.Text(id));
    unsigned a = 0, b = 0, c = 0, d[8] = {};
    int used = 0;
    const int n = std::sscanf(s.c_str(), " {%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x} %n", &a, &b, &c, &d[0], &d[1], &d[2],
                              &d[3], &d[4], &d[5], &d[6], &d[7], &used);
    if (n != 11 || static_cast<size_t>(used) != s.size()) {
      dx.Fail(id, u"GUID を正しく入力してください。");
      return;
    }
    value.data1 = a;
    value.data2 = static_cast<uint16_t>(b);
    value.data3 = static_cast<uint16_t>(c);
    for (int i = 0; i < 8; ++i) value.data4[i] = static_cast<uint8_t>(d[i]);
    return;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", value.data1, value.data2,
                value.data3, value.data4[0], value.data4[1], value.data4[2], value.data4[3], value.data4[4],
                value.data4[5], value.data4[6], value.data4[7]);
  dx.SetTextOf(id, KwUtf8ToUtf16(buf));
}

void KwDdxDate(KwDataExchange& dx, int32_t id, DATE& value) { DateExchange(dx, id, value, false); }
void KwDdxDateTime(KwDataExchange& dx, int32_t id, DATE& value) { DateExchange(dx, id, value, true); }
