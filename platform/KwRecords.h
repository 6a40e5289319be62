#pragma once
// The original platform's records that the system's files store, with their exact sizes.
// Each is read and written field by field, little-endian (see KwBinary.h); the sizes are
// part of the file formats and pinned by tests.
#include <array>
#include <chrono>
#include <cstdint>

#include "platform/KwBinary.h"
#include "platform/KwString.h"

using COLORREF = uint32_t;  // 0x00BBGGRR
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>(c >> 16); }

constexpr size_t LF_FACESIZE = 32;

struct LOGFONTW {
  static constexpr size_t kSize = 92;
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  std::array<char16_t, LF_FACESIZE> lfFaceName{};

  KwString FaceName() const;
  void SetFaceName(KwStringView name);  // cut to 31 units
  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const LOGFONTW&) const = default;
};

struct LOGFONTA {
  static constexpr size_t kSize = 60;
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  std::array<char, LF_FACESIZE> lfFaceName{};  // bytes in the multibyte code page

  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const LOGFONTA&) const = default;
};

struct RECT {
  static constexpr size_t kSize = 16;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const RECT&) const = default;
};

struct POINT {
  static constexpr size_t kSize = 8;
  int32_t x = 0, y = 0;
  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const POINT&) const = default;
};

struct SIZE {
  static constexpr size_t kSize = 8;
  int32_t cx = 0, cy = 0;
  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const SIZE&) const = default;
};

struct SYSTEMTIME {
  static constexpr size_t kSize = 16;
  uint16_t wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
  uint16_t wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const SYSTEMTIME&) const = default;
};
// The local date and time now, to the second (a leap second reads as 59).
SYSTEMTIME KwLocalNow();

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
  static constexpr size_t kSize = 8;
  uint32_t dwLowDateTime = 0, dwHighDateTime = 0;

  uint64_t Ticks() const { return (static_cast<uint64_t>(dwHighDateTime) << 32) | dwLowDateTime; }
  static FILETIME FromTicks(uint64_t ticks);
  static FILETIME FromTimePoint(std::chrono::system_clock::time_point t);
  std::chrono::system_clock::time_point ToTimePoint() const;
  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const FILETIME&) const = default;
};

struct BITMAPINFOHEADER {
  static constexpr size_t kSize = 40;
  uint32_t biSize = kSize;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const BITMAPINFOHEADER&) const = default;
};

struct RGBQUAD {
  static constexpr size_t kSize = 4;
  uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const RGBQUAD&) const = default;
};

// OLE automation date: days since 1899-12-30 00:00; for negative values the fraction
// counts forward from the day's start (-1.25 is 1899-12-29 06:00).
using DATE = double;
constexpr size_t kDateSize = 8;
// Converts a calendar time (wDayOfWeek ignored) to a DATE; false for an invalid date.
bool SystemTimeToVariantTime(const SYSTEMTIME& st, DATE& out);
// Converts a DATE to a calendar time rounded to the millisecond; false outside 100-9999.
bool VariantTimeToSystemTime(DATE date, SYSTEMTIME& out);

// OLE 96-bit decimal: value = (Hi32:Lo64) / 10^scale, negated when sign is 0x80.
struct DECIMAL {
  static constexpr size_t kSize = 16;
  static constexpr uint8_t kSignNegative = 0x80;
  uint16_t wReserved = 0;
  uint8_t scale = 0;
  uint8_t sign = 0;
  uint32_t Hi32 = 0;
  uint64_t Lo64 = 0;
  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const DECIMAL&) const = default;
};
