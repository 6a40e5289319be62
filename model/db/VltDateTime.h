#pragma once
// Date-time values of attribute cells: day serials in the OLE Automation convention (days
// since 1899-12-30, the fraction the time of day), their parts and arithmetic, and the
// date-time texts with the Japanese era (元号) forms, both ways.
//
// Era names for dates from 1868 on come from our own table of the modern eras with their
// changeover days (明治 is taken from 1868-01-01, as the system calendar of the original
// platform does, so every year after 1867 has a modern era); earlier years use the near
// eras 文久/元治/慶応 and the table of historical eras by start year.
#include <cstdint>
#include <ctime>

#include "platform/KwString.h"

// The serial every failed conversion answers.
inline constexpr double kVltInvalidSerial = 2958466.0;
// Given to the date-time text, stands for the current local time.
inline constexpr double kVltNowSerial = 2958467.0;
// Valid serials run from 1 January of the year 0 to 9999-12-31.
inline constexpr double kVltMinSerial = -693959.0;
inline constexpr double kVltMaxSerial = 2958465.0;
// The display form also treats this day (1970-01-01) as no date.
inline constexpr int32_t kVltEpochDay = 25569;

// Broken-down date-time. Weekday 1 = Sunday .. 7 = Saturday.
struct VltDateTimeParts {
  int32_t second = 0;
  int32_t minute = 0;
  int32_t hour = 0;
  int32_t day = 0;
  int32_t month = 0;
  int32_t year = 0;
  int32_t weekday = 0;
  int32_t dayOfYear = 0;
};

// Serial of a calendar date and time; every value is taken as unsigned 16-bit, a month or
// day of 0 counts as 1, and an impossible date gives kVltInvalidSerial.
double DateTimeToSerial(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
double VltBrokenToSerial(const VltDateTimeParts& parts);
// The day fraction of a time of day.
double VltTimeToSerial(int32_t hour, int32_t minute, int32_t second);
// The serial of an instant's local date and time (seconds since 1970, before 1970 too).
double VltTimeTToSerial(int64_t timeValue);
// 1 and the parts, or 0 for 0, a serial outside the valid range, or a non-finite one.
int VltDecodeSerial(double serial, VltDateTimeParts& out);

// Parts of a serial; 0 for a serial that does not decode. The fiscal year of months 1..3
// is the year before.
int32_t VltSerialYear(double serial);
int32_t VltSerialFiscalYear(double serial);
int32_t VltSerialMonth(double serial);
int32_t VltSerialDay(double serial);
int32_t VltSerialHour(double serial);
int32_t VltSerialMinute(double serial);
int32_t VltSerialSecond(double serial);
int32_t VltSerialWeekday(double serial);

// Units of VltDateAdd and VltDateDiff.
enum VltDateUnit : int32_t {
  kVltDateYears = 0,
  kVltDateMonths = 1,
  kVltDateDays = 2,
  kVltDateHours = 3,
  kVltDateMinutes = 4,
  kVltDateSeconds = 5,
};
// 0 for an unknown unit or (years, months) a serial that does not decode.
double VltDateAdd(double serial, double n, int32_t unit);
double VltDateDiff(double a, double b, int32_t unit);

// The date-time text of a field's DateTimeType (date form in the high four bits, time
// form in the low four) and DateTimeTypeEx (date separator high, time separator low).
// 1 when some text was made. `now` stands in for the clock when the serial asks for it.
int VltFormatDateTime(uint8_t type, uint8_t separators, double serial, KwString& out);
int VltFormatDateTimeAt(uint8_t type, uint8_t separators, double serial, KwString& out, std::time_t now);
KwString VltFormatDateTimeStr(uint8_t type, uint8_t separators, double serial);

// Reads a date-time text (western or era years, "元" for the first year, a time alone
// meaning today) into a serial; kVltInvalidSerial for an empty or impossible text.
double VltParseDateTime(const char16_t* text, uint8_t separators);
double VltParseDateTimeAt(const char16_t* text, uint8_t separators, std::time_t now);

// The era of a year as the era date forms show it: `full` selects the full names of the
// near eras (文久, 元治, 慶応) and the historical eras; without it, years before 1861 have
// no era. The era year is 1 in the first year of an era. Month and day pick the era in a
// changeover year from 1868 on. False when no era applies (name empty, year unchanged).
bool VltEraOfDate(int32_t year, int32_t month, int32_t day, bool full, KwString& name, int32_t& eraYear);
