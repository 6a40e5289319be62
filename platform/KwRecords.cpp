#include "platform/KwRecords.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {
template <class LF>
void ReadFontHead(KwBinaryReader& r, LF& f) {
  f.lfHeight = r.I32();
  f.lfWidth = r.I32();
  f.lfEscapement = r.I32();
  f.lfOrientation = r.I32();
  f.lfWeight = r.I32();
  f.lfItalic = r.U8();
  f.lfUnderline = r.U8();
  f.lfStrikeOut = r.U8();
  f.lfCharSet = r.U8();
  f.lfOutPrecision = r.U8();
  f.lfClipPrecision = r.U8();
  f.lfQuality = r.U8();
  f.lfPitchAndFamily = r.U8();
}

template <class LF>
void WriteFontHead(KwBinaryWriter& w, const LF& f) {
  w.WriteI32(f.lfHeight);
  w.WriteI32(f.lfWidth);
  w.WriteI32(f.lfEscapement);
  w.WriteI32(f.lfOrientation);
  w.WriteI32(f.lfWeight);
  w.WriteU8(f.lfItalic);
  w.WriteU8(f.lfUnderline);
  w.WriteU8(f.lfStrikeOut);
  w.WriteU8(f.lfCharSet);
  w.WriteU8(f.lfOutPrecision);
  w.WriteU8(f.lfClipPrecision);
  w.WriteU8(f.lfQuality);
  w.WriteU8(f.lfPitchAndFamily);
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

constexpr int64_t kDaysOleEpochTo1970 = 25569;  // 1899-12-30 -> 1970-01-01
}  // namespace

KwString LOGFONTW::FaceName() const {
  KwString s;
  for (char16_t c : lfFaceName) {
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

void LOGFONTW::SetFaceName(KwStringView name) {
  lfFaceName.fill(0);
  for (size_t i = 0; i < name.size() && i + 1 < LF_FACESIZE; ++i) lfFaceName[i] = name[i];
}

bool LOGFONTW::Read(KwBinaryReader& r) {
  ReadFontHead(r, *this);
  for (auto& c : lfFaceName) c = static_cast<char16_t>(r.U16());
  return r.ok();
}

void LOGFONTW::Write(KwBinaryWriter& w) const {
  WriteFontHead(w, *this);
  for (char16_t c : lfFaceName) w.WriteU16(c);
}

bool LOGFONTA::Read(KwBinaryReader& r) {
  ReadFontHead(r, *this);
  for (auto& c : lfFaceName) c = static_cast<char>(r.U8());
  return r.ok();
}

void LOGFONTA::Write(KwBinaryWriter& w) const {
  WriteFontHead(w, *this);
  for (char c : lfFaceName) w.WriteU8(static_cast<uint8_t>(c));
}

bool RECT::Read(KwBinaryReader& r) {
  left = r.I32();
  top = r.I32();
  right = r.I32();
  bottom = r.I32();
  return r.ok();
}

void RECT::Write(KwBinaryWriter& w) const {
  w.WriteI32(left);
  w.WriteI32(top);
  w.WriteI32(right);
  w.WriteI32(bottom);
}

bool POINT::Read(KwBinaryReader& r) {
  x = r.I32();
  y = r.I32();
  return r.ok();
}

void POINT::Write(KwBinaryWriter& w) const {
  w.WriteI32(x);
  w.WriteI32(y);
}

bool SIZE::Read(KwBinaryReader& r) {
  cx = r.I32();
  cy = r.I32();
  return r.ok();
}

void SIZE::Write(KwBinaryWriter& w) const {
  w.WriteI32(cx);
  w.WriteI32(cy);
}

bool SYSTEMTIME::Read(KwBinaryReader& r) {
  for (uint16_t* f : {&wYear, &wMonth, &wDayOfWeek, &wDay, &wHour, &wMinute, &wSecond, &wMilliseconds}) *f = r.U16();
  return r.ok();
}

void SYSTEMTIME::Write(KwBinaryWriter& w) const {
  for (uint16_t f : {wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds}) w.WriteU16(f);
}

namespace {
constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr uint64_t kSeconds1601To1970 = 11'644'473'600ULL;
}  // namespace

FILETIME FILETIME::FromTicks(uint64_t ticks) {
  return FILETIME{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

FILETIME FILETIME::FromTimePoint(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  int64_t ns100 = duration_cast<duration<int64_t, std::ratio<1, 10'000'000>>>(t.time_since_epoch()).count();
  int64_t ticks = ns100 + static_cast<int64_t>(kSeconds1601To1970 * kTicksPerSecond);
  return FromTicks(ticks < 0 ? 0 : static_cast<uint64_t>(ticks));
}

std::chrono::system_clock::time_point FILETIME::ToTimePoint() const {
  using namespace std::chrono;
  int64_t ns100 = static_cast<int64_t>(Ticks()) - static_cast<int64_t>(kSeconds1601To1970 * kTicksPerSecond);
  return system_clock::time_point(duration_cast<system_clock::duration>(duration<int64_t, std::ratio<1, 10'000'000>>(ns100)));
}

bool FILETIME::Read(KwBinaryReader& r) {
  dwLowDateTime = r.U32();
  dwHighDateTime = r.U32();
  return r.ok();
}

void FILETIME::Write(KwBinaryWriter& w) const {
  w.WriteU32(dwLowDateTime);
  w.WriteU32(dwHighDateTime);
}

bool BITMAPINFOHEADER::Read(KwBinaryReader& r) {
  biSize = r.U32();
  biWidth = r.I32();
  biHeight = r.I32();
  biPlanes = r.U16();
  biBitCount = r.U16();
  biCompression = r.U32();
  biSizeImage = r.U32();
  biXPelsPerMeter = r.I32();
  biYPelsPerMeter = r.I32();
  biClrUsed = r.U32();
  biClrImportant = r.U32();
  return r.ok();
}

void BITMAPINFOHEADER::Write(KwBinaryWriter& w) const {
  w.WriteU32(biSize);
  w.WriteI32(biWidth);
  w.WriteI32(biHeight);
  w.WriteU16(biPlanes);
  w.WriteU16(biBitCount);
  w.WriteU32(biCompression);
  w.WriteU32(biSizeImage);
  w.WriteI32(biXPelsPerMeter);
  w.WriteI32(biYPelsPerMeter);
  w.WriteU32(biClrUsed);
  w.WriteU32(biClrImportant);
}

bool RGBQUAD::Read(KwBinaryReader& r) {
  rgbBlue = r.U8();
  rgbGreen = r.U8();
  rgbRed = r.U8();
  rgbReserved = r.U8();
  return r.ok();
}

void RGBQUAD::Write(KwBinaryWriter& w) const {
  w.WriteU8(rgbBlue);
  w.WriteU8(rgbGreen);
  w.WriteU8(rgbRed);
  w.WriteU8(rgbReserved);
}

bool SystemTimeToVariantTime(const SYSTEMTIME& st, DATE& out) {
  if (st.wYear < 100 || st.wYear > 9999 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wHour > 23 ||
      st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999)
    return false;
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (st.wYear % 4 == 0 && st.wYear % 100 != 0) || st.wYear % 400 == 0;
  unsigned maxDay = kDays[st.wMonth - 1] + ((st.wMonth == 2 && leap) ? 1 : 0);
  if (st.wDay > maxDay) return false;
  int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysOleEpochTo1970;
  double frac = (st.wHour * 3600000.0 + st.wMinute * 60000.0 + st.wSecond * 1000.0 + st.wMilliseconds) / 86400000.0;
  out = days >= 0 ? static_cast<double>(days) + frac : static_cast<double>(days) - frac;
  return true;
}

bool VariantTimeToSystemTime(DATE date, SYSTEMTIME& out) {
  if (!std::isfinite(date) || date < -657434.0 || date >= 2958466.0) return false;
  double whole = std::trunc(date);
  double frac = std::fabs(date - whole);
  int64_t days = static_cast<int64_t>(whole);
  int64_t ms = std::llround(frac * 86400000.0);
  if (ms >= 86400000) {
    ms -= 86400000;
    days += 1;  // the fraction always counts forward from the start of the day
  }
  int64_t y;
  unsigned m, d;
  CivilFromDays(days - kDaysOleEpochTo1970, y, m, d);
  out.wYear = static_cast<uint16_t>(y);
  out.wMonth = static_cast<uint16_t>(m);
  out.wDay = static_cast<uint16_t>(d);
  int64_t dow = (days - kDaysOleEpochTo1970 + 4) % 7;  // 1970-01-01 was a Thursday
  out.wDayOfWeek = static_cast<uint16_t>(dow < 0 ? dow + 7 : dow);
  out.wHour = static_cast<uint16_t>(ms / 3600000);
  out.wMinute = static_cast<uint16_t>(ms / 60000 % 60);
  out.wSecond = static_cast<uint16_t>(ms / 1000 % 60);
  out.wMilliseconds = static_cast<uint16_t>(ms % 1000);
  return true;
}

bool DECIMAL::Read(KwBinaryReader& r) {
  wReserved = r.U16();
  scale = r.U8();
  sign = r.U8();
  Hi32 = r.U32();
  Lo64 = r.U64();
  return r.ok();
}

void DECIMAL::Write(KwBinaryWriter& w) const {
  w.WriteU16(wReserved);
  w.WriteU8(scale);
  w.WriteU8(sign);
  w.WriteU32(Hi32);
  w.WriteU64(Lo64);
}

SYSTEMTIME KwLocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  SYSTEMTIME st;
  st.wYear = uint16_t(tm.tm_year + 1900);
  st.wMonth = uint16_t(tm.tm_mon + 1);
  st.wDay = uint16_t(tm.tm_mday);
  st.wDayOfWeek = uint16_t(tm.tm_wday);
  st.wHour = uint16_t(tm.tm_hour);
  st.wMinute = uint16_t(tm.tm_min);
  st.wSecond = uint16_t(std::min(tm.tm_sec, 59));
  return st;
}
