#include "model/db/VltDateTime.h"

#include <array>
#include <cmath>
#include <iterator>
#include <string_view>

#include "foundation/KwNumFormat.h"
#include "foundation/KwSystemInfo.h"
#include "platform/KwFormat.h"

namespace {

constexpr int32_t kMonthStart[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr double kHalfSecond = 0.5 / 86400.0;

bool IsLeap(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t MonthLength(int32_t year, int32_t month) { return month == 2 && IsLeap(year) ? 29 : kMonthLength[month - 1]; }

struct EraRow {
  int32_t start;
  const char16_t* name;
};

// Historical eras by start year, rising; searched from the last row down.
constexpr EraRow kHistoricalEras[] = {
    {708, u"和銅"},     {715, u"霊亀"},     {717, u"養老"},     {724, u"神亀"},  {729, u"天平"},  {749, u"天平勝宝"},
    {757, u"天平宝字"}, {765, u"天平神護"}, {767, u"神護景雲"}, {770, u"宝亀"},  {781, u"天応"},  {782, u"延暦"},
    {807, u"大同"},     {810, u"弘仁"},     {824, u"天長"},     {834, u"承和"},  {848, u"嘉祥"},  {851, u"仁寿"},
    {854, u"斉衡"},     {857, u"天安"},     {859, u"貞観"},     {877, u"元慶"},  {885, u"仁和"},  {889, u"寛平"},
    {898, u"昌泰"},     {901, u"延喜"},     {923, u"延長"},     {931, u"承平"},  {938, u"天慶"},  {947, u"天暦"},
    {957, u"天徳"},     {961, u"応和"},     {964, u"康保"},     {968, u"安和"},  {970, u"天禄"},  {973, u"天延"},
    {976, u"貞元"},     {978, u"天元"},     {983, u"永観"},     {985, u"寛和"},  {987, u"永延"},  {989, u"永祚"},
    {990, u"正暦"},     {995, u"長徳"},     {999, u"長保"},     {1004, u"寛弘"}, {1012, u"長和"}, {1017, u"寛仁"},
    {1021, u"治安"},    {1024, u"万寿"},    {1028, u"長元"},    {1037, u"長暦"}, {1040, u"長久"}, {1044, u"寛徳"},
    {1046, u"永承"},    {1053, u"天喜"},    {1058, u"康平"},    {1065, u"治暦"}, {1069, u"延久"}, {1074, u"承保"},
    {1077, u"承暦"},    {1081, u"永保"},    {1084, u"応徳"},    {1087, u"寛治"}, {1094, u"嘉保"}, {1096, u"永長"},
    {1097, u"承徳"},    {1099, u"康和"},    {1104, u"長治"},    {1106, u"嘉承"}, {1108, u"天仁"}, {1110, u"天永"},
    {1113, u"永久"},    {1118, u"元永"},    {1120, u"保安"},    {1124, u"天治"}, {1126, u"大治"}, {1131, u"天承"},
    {1132, u"長承"},    {1135, u"保延"},    {1141, u"永治"},    {1142, u"康治"}, {1144, u"天養"}, {1145, u"久安"},
    {1151, u"仁平"},    {1154, u"久寿"},    {1156, u"保元"},    {1159, u"平治"}, {1160, u"永暦"}, {1161, u"応保"},
    {1163, u"長寛"},    {1165, u"永万"},    {1166, u"仁安"},    {1169, u"嘉応"}, {1171, u"承安"}, {1175, u"安元"},
    {1177, u"治承"},    {1181, u"養和"},    {1182, u"寿永"},    {1184, u"元暦"}, {1185, u"文治"}, {1190, u"建久"},
    {1199, u"正治"},    {1201, u"建仁"},    {1204, u"元久"},    {1206, u"建永"}, {1207, u"承元"}, {1211, u"建暦"},
    {1213, u"建保"},    {1219, u"承久"},    {1222, u"貞応"},    {1224, u"元仁"}, {1225, u"嘉禄"}, {1227, u"安貞"},
    {1229, u"寛喜"},    {1232, u"貞永"},    {1233, u"天福"},    {1234, u"文暦"}, {1235, u"嘉禎"}, {1238, u"暦仁"},
    {1239, u"延応"},    {1240, u"仁治"},    {1243, u"寛元"},    {1247, u"宝治"}, {1249, u"建長"}, {1256, u"康元"},
    {1257, u"正嘉"},    {1259, u"正元"},    {1260, u"文応"},    {1261, u"弘長"}, {1264, u"文永"}, {1275, u"建治"},
    {1278, u"弘安"},    {1288, u"正応"},    {1293, u"永仁"},    {1299, u"正安"}, {1302, u"乾元"}, {1303, u"嘉元"},
    {1306, u"徳治"},    {1308, u"延慶"},    {1311, u"応長"},    {1312, u"正和"}, {1317, u"文保"}, {1319, u"元応"},
    {1321, u"元亨"},    {1324, u"正中"},    {1326, u"嘉暦"},    {1329, u"元徳"}, {1331, u"元弘"}, {1334, u"建武"},
    {1336, u"延元"},    {1340, u"興国"},    {1346, u"正平"},    {1370, u"建徳"}, {1372, u"文中"}, {1375, u"天授"},
    {1381, u"弘和"},    {1384, u"元中"},    {1394, u"応永"},    {1428, u"正長"}, {1429, u"永享"}, {1441, u"嘉吉"},
    {1444, u"文安"},    {1449, u"宝徳"},    {1452, u"享徳"},    {1455, u"康正"}, {1457, u"長禄"}, {1460, u"寛正"},
    {1466, u"文正"},    {1467, u"応仁"},    {1469, u"文明"},    {1487, u"長享"}, {1489, u"延徳"}, {1492, u"明応"},
    {1501, u"文亀"},    {1504, u"永正"},    {1521, u"大永"},    {1528, u"享禄"}, {1532, u"天文"}, {1555, u"弘治"},
    {1558, u"永禄"},    {1570, u"元亀"},    {1573, u"天正"},    {1592, u"文禄"}, {1596, u"慶長"}, {1615, u"元和"},
    {1624, u"寛永"},    {1644, u"正保"},    {1648, u"慶安"},    {1652, u"承応"}, {1655, u"明暦"}, {1658, u"万治"},
    {1661, u"寛文"},    {1673, u"延宝"},    {1681, u"天和"},    {1684, u"貞享"}, {1688, u"元禄"}, {1704, u"宝永"},
    {1711, u"正徳"},    {1716, u"享保"},    {1736, u"元文"},    {1741, u"寛保"}, {1744, u"延享"}, {1748, u"寛延"},
    {1751, u"宝暦"},    {1764, u"明和"},    {1772, u"安永"},    {1781, u"天明"}, {1789, u"寛政"}, {1801, u"享和"},
    {1804, u"文化"},    {1818, u"文政"},    {1830, u"天保"},    {1844, u"弘化"}, {1848, u"嘉永"}, {1854, u"安政"},
    {1860, u"万延"},    {1861, u"文久"},    {1864, u"元治"},    {1865, u"慶応"}, {1868, u"明治"}, {1912, u"大正"},
    {1926, u"昭和"},    {1989, u"平成"},    {2019, u"令和"},
};

// The modern eras with their changeover days. 明治 covers the whole of 1868.
struct ModernEra {
  int32_t year, month, day;
  const char16_t* name;
};
constexpr ModernEra kModernEras[] = {
    {1868, 1, 1, u"明治"}, {1912, 7, 30, u"大正"}, {1926, 12, 25, u"昭和"},
    {1989, 1, 8, u"平成"}, {2019, 5, 1, u"令和"},
};

// Near eras by index: odd the short name, even the full name; 0 is empty.
constexpr const char16_t* kNearEras[7] = {u"", u"B", u"文久", u"G", u"元治", u"K", u"慶応"};

// Era prefixes of the parser, tested in this order: a letter (either case), or the full
// name at the start of a text of four or more characters; the offset turns an era year
// into a western year.
struct EraPrefix {
  char16_t letter;
  const char16_t* name;
  int32_t offset;
};
constexpr EraPrefix kEraPrefixes[] = {
    {u'r', u"令和", 2018}, {u'h', u"平成", 1988}, {u's', u"昭和", 1925}, {u't', u"大正", 1911},
    {u'm', u"明治", 1867}, {u'k', u"慶応", 1864}, {u'g', u"元治", 1863}, {u'b', u"文久", 1860},
};

std::time_t Now() { return std::time(nullptr); }

bool LocalParts(std::time_t t, VltDateTimeParts& out) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return false;
  out.year = tm.tm_year + 1900;
  out.month = tm.tm_mon + 1;
  out.day = tm.tm_mday;
  out.hour = tm.tm_hour;
  out.minute = tm.tm_min;
  out.second = tm.tm_sec;
  out.weekday = tm.tm_wday + 1;
  out.dayOfYear = tm.tm_yday + 1;
  return true;
}

KwString SeparatorText(int code, char16_t other) { return KwString(1, code == 1 ? u'-' : code == 2 ? u'.' : other); }

KwString TimeText(int form, int sepCode, const VltDateTimeParts& p, double serial) {
  const KwString sep = SeparatorText(sepCode, u':');
  switch (form) {
    case 1:
      return KwFormat(u"%2d%s%02d", p.hour, sep, p.minute);
    case 2:
      return KwFormat(u"%2d%s%02d%s%02d", p.hour, sep, p.minute, sep, p.second);
    case 3:
      return KwFormat(u"%2d%s%02d%s", p.hour, u"時", p.minute, u"分");
    case 4:
      return KwFormat(u"%2d%s%02d%s%02d%s", p.hour, u"時", p.minute, u"分", p.second, u"秒");
    case 5:
      return KwFormat(u"%2d", p.hour);
    case 6:
      return KwFormat(u"%2d%s", p.hour, u"時");
    case 15: {
      KwString text;
      KwGetTimeText(text, serial);
      return text;
    }
    default:
      return {};
  }
}

KwString DateText(int form, int sepCode, const VltDateTimeParts& p, double serial) {
  const KwString sep = SeparatorText(sepCode, u'/');
  KwString era;
  int32_t eraYear = p.year;
  switch (form) {
    case 4:
    case 6:
    case 9:
    case 12:
      VltEraOfDate(p.year, p.month, p.day, false, era, eraYear);
      break;
    case 7:
    case 10:
    case 13:
      VltEraOfDate(p.year, p.month, p.day, true, era, eraYear);
      break;
    default:
      break;
  }
  const bool gannen = eraYear == 1 && !era.empty();
  switch (form) {
    case 1:
      return KwFormat(u"%d%s%d%s%d", p.year, sep, p.month, sep, p.day);
    case 2:
      return KwFormat(u"%d%s%d%s%d", p.day, sep, p.month, sep, p.year);
    case 3:
      return KwFormat(u"%d%s%d%s%d", p.month, sep, p.day, sep, p.year);
    case 4:
      return KwFormat(u"%s%d%s%d%s%d", era, eraYear, sep, p.month, sep, p.day);
    case 5:
      return KwFormat(u"%d年%d月%d日", p.year, p.month, p.day);
    case 6:
      return KwFormat(u"%s%d年%d月%d日", era, eraYear, p.month, p.day);
    case 7:
      return gannen ? KwFormat(u"%s元年%d月%d日", era, p.month, p.day)
                    : KwFormat(u"%s%d年%d月%d日", era, eraYear, p.month, p.day);
    case 8:
      return KwFormat(u"%d%s%d", p.year, sep, p.month);
    case 9:
      return KwFormat(u"%s%d年%d月", era, eraYear, p.month);
    case 10:
      return gannen ? KwFormat(u"%s元年%d月", era, p.month) : KwFormat(u"%s%d年%d月", era, eraYear, p.month);
    case 11:
      return KwFormat(u"%d", p.year);
    case 12:
      return KwFormat(u"%s%d年", era, eraYear);
    case 13:
      return gannen ? KwFormat(u"%s元年", era) : KwFormat(u"%s%d年", era, eraYear);
    case 15: {
      KwString text;
      KwGetLongDateText(text, serial);
      return text;
    }
    default:
      return {};
  }
}

bool IsNumberChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'元'; }

bool StartsWith(KwStringView text, KwStringView prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// The era a text begins with: the offset to add to its first number and how many
// characters the era takes (0 for the one-letter forms and no era).
bool FindEraPrefix(KwStringView text, int32_t& offset, size_t& length) {
  for (const EraPrefix& e : kEraPrefixes) {
    const char16_t upper = static_cast<char16_t>(e.letter - u'a' + u'A');
    if (text[0] == e.letter || text[0] == upper) {
      offset = e.offset;
      length = 0;
      return true;
    }
    if (text.size() >= 4 && StartsWith(text, e.name)) {
      offset = e.offset;
      length = KwStringView(e.name).size();
      return true;
    }
  }
  for (size_t i = std::size(kHistoricalEras); i-- > 0;) {
    const KwStringView name(kHistoricalEras[i].name);
    if (name.size() < text.size() && StartsWith(text, name)) {
      offset = kHistoricalEras[i].start - 1;
      length = name.size();
      return true;
    }
  }
  return false;
}

}  // namespace

double DateTimeToSerial(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
  const int32_t y = static_cast<uint16_t>(year), h = static_cast<uint16_t>(hour);
  const int32_t mi = static_cast<uint16_t>(minute), s = static_cast<uint16_t>(second);
  int32_t m = static_cast<uint16_t>(month), d = static_cast<uint16_t>(day);
  if (m == 0) m = 1;
  if (d == 0) d = 1;
  if (y > 9999 || m > 12 || d > MonthLength(y, m) || h > 23 || mi > 59 || s > 59) return kVltInvalidSerial;
  int64_t n = 365LL * y + y / 4 - y / 100 + y / 400 + kMonthStart[m - 1] + d - 693959;
  if (IsLeap(y) && m <= 2) --n;
  const double f = VltTimeToSerial(h, mi, s);
  return n >= 0 ? static_cast<double>(n) + f : static_cast<double>(n) - f;
}

double VltBrokenToSerial(const VltDateTimeParts& p) {
  return DateTimeToSerial(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

double VltTimeToSerial(int32_t hour, int32_t minute, int32_t second) {
  return static_cast<double>(3600 * hour + 60 * minute + second) / 86400.0;
}

double VltTimeTToSerial(int64_t timeValue) {
  // The years are tm_year + 1900 throughout: an instant before 1970 is a date before 1970.
  VltDateTimeParts p;
  if (!LocalParts(static_cast<std::time_t>(timeValue), p)) return kVltInvalidSerial;
  return VltBrokenToSerial(p);
}

int VltDecodeSerial(double serial, VltDateTimeParts& out) {
  if (!std::isfinite(serial) || serial > kVltMaxSerial || serial < kVltMinSerial || serial == 0) return 0;
  const double adjusted = serial > 0 ? serial + kHalfSecond : serial - kHalfSecond;
  const double a = std::floor(std::fabs(adjusted));
  const int64_t d = static_cast<int64_t>(std::trunc(adjusted));
  out.weekday = static_cast<int32_t>((d + 693958) % 7) + 1;

  const int64_t b = d + 693959;
  int64_t c = b % 146097;
  const int64_t century = (c - 1) / 36524;
  int64_t q;
  bool leapBlock;
  if (century != 0) {
    const int64_t r = (c - 1) % 36524;
    q = (r + 1) / 1461;
    c = q != 0 ? (r + 1) % 1461 : r;
    leapBlock = q != 0;
  } else {
    q = c / 1461;
    c = c % 1461;
    leapBlock = true;
  }
  int64_t y;
  if (leapBlock) {
    y = (c - 1) / 365;
    if (y != 0) c = (c - 1) % 365;
  } else {
    y = c / 365;
    c = c % 365;
  }
  out.dayOfYear = static_cast<int32_t>(c + 1);
  out.year = static_cast<int32_t>(y + 4 * q + 100 * century + 400 * (b / 146097));

  if (leapBlock && y == 0 && c == 59) {
    out.month = 2;
    out.day = 29;
  } else {
    if (leapBlock && y == 0 && c >= 60) --c;
    const int64_t e = c + 1;
    int32_t m = static_cast<int32_t>(e / 32 + 1);
    while (m < 12 && kMonthStart[m] < e) ++m;
    out.month = m;
    out.day = static_cast<int32_t>(e - kMonthStart[m - 1]);
  }
  const int64_t s = static_cast<int64_t>(std::trunc((std::fabs(adjusted) - a) * 86400.0));
  out.second = static_cast<int32_t>(s % 60);
  out.minute = static_cast<int32_t>((s / 60) % 60);
  out.hour = static_cast<int32_t>(s / 3600);
  return 1;
}

namespace {
template <class F>
int32_t SerialPart(double serial, F part) {
  VltDateTimeParts p;
  return VltDecodeSerial(serial, p) ? part(p) : 0;
}
}  // namespace

int32_t VltSerialYear(double s) {
  return SerialPart(s, [](const VltDateTimeParts& p) { return p.year; });
}
int32_t VltSerialFiscalYear(double s) {
  return SerialPart(s, [](const VltDateTimeParts& p) { return p.month >= 4 ? p.year : p.year - 1; });
}
int32_t VltSerialMonth(double s) {
  return SerialPart(s, [](const VltDateTimeParts& p) { return p.month; });
}
int32_t VltSerialDay(double s) {
  return SerialPart(s, [](const VltDateTimeParts& p) { return p.day; });
}
int32_t VltSerialHour(double s) {
  return SerialPart(s, [](const VltDateTimeParts& p) { return p.hour; });
}
int32_t VltSerialMinute(double s) {
  return SerialPart(s, [](const VltDateTimeParts& p) { return p.minute; });
}
int32_t VltSerialSecond(double s) {
  return SerialPart(s, [](const VltDateTimeParts& p) { return p.second; });
}
int32_t VltSerialWeekday(double s) {
  return SerialPart(s, [](const VltDateTimeParts& p) { return p.weekday; });
}

double VltDateAdd(double serial, double n, int32_t unit) {
  switch (unit) {
    case kVltDateDays:
      return serial + n;
    case kVltDateHours:
      return serial + n / 24.0;
    case kVltDateMinutes:
      return serial + n / 1440.0;
    case kVltDateSeconds:
      return serial + n / 86400.0;
    case kVltDateYears:
    case kVltDateMonths:
      break;
    default:
      return 0;
  }
  VltDateTimeParts p;
  if (!VltDecodeSerial(serial, p)) return 0;
  const int64_t count = static_cast<int64_t>(n);
  if (unit == kVltDateYears) {
    p.year += static_cast<int32_t>(count);
  } else {
    int64_t year = p.year + count / 12;
    int64_t month = p.month + count % 12;
    while (month > 12) month -= 12, ++year;
    while (month < 1) month += 12, --year;
    p.year = static_cast<int32_t>(year);
    p.month = static_cast<int32_t>(month);
    if (p.year >= 0 && p.year <= 9999 && p.day > MonthLength(p.year, p.month)) p.day = MonthLength(p.year, p.month);
  }
  return VltBrokenToSerial(p);
}

double VltDateDiff(double a, double b, int32_t unit) {
  switch (unit) {
    case kVltDateDays:
      return std::trunc(a - b);
    case kVltDateHours:
      return std::trunc((a - b) * 24.0);
    case kVltDateMinutes:
      return std::trunc((a - b) * 1440.0);
    case kVltDateSeconds:
      return std::trunc((a - b) * 86400.0);
    case kVltDateYears:
    case kVltDateMonths:
      break;
    default:
      return 0;
  }
  const bool forward = !(a < b);
  VltDateTimeParts early, late;
  if (!VltDecodeSerial(forward ? b : a, early) || !VltDecodeSerial(forward ? a : b, late)) return 0;
  int64_t result;
  if (unit == kVltDateYears) {
    result = late.year - early.year;
    if (late.month < early.month || (late.month == early.month && late.day < early.day)) --result;
  } else {
    result = 12LL * (late.year - early.year) + (late.month - early.month);
    if (late.day < early.day) --result;
  }
  return static_cast<double>(forward ? result : -result);
}

bool VltEraOfDate(int32_t year, int32_t month, int32_t day, bool full, KwString& name, int32_t& eraYear) {
  name.clear();
  eraYear = year;
  if (year > 1867) {
    for (size_t i = std::size(kModernEras); i-- > 0;) {
      const ModernEra& e = kModernEras[i];
      if (year > e.year || (year == e.year && (month > e.month || (month == e.month && day >= e.day))) || i == 0) {
        name = e.name;
        eraYear = year - e.year + 1;
        return true;
      }
    }
  }
  if (year >= 1861) {
    const int index = year <= 1863 ? 1 : year == 1864 ? 3 : 5;
    const int32_t offset = year <= 1863 ? 1860 : year == 1864 ? 1863 : 1864;
    name = kNearEras[full ? index + 1 : index];
    eraYear = year - offset;
    return true;
  }
  if (!full) return false;
  for (size_t i = std::size(kHistoricalEras); i-- > 0;) {
    if (kHistoricalEras[i].start < year) {
      name = kHistoricalEras[i].name;
      eraYear = year + 1 - kHistoricalEras[i].start;
      return true;
    }
  }
  return false;
}

int VltFormatDateTime(uint8_t type, uint8_t separators, double serial, KwString& out) {
  return VltFormatDateTimeAt(type, separators, serial, out, Now());
}

int VltFormatDateTimeAt(uint8_t type, uint8_t separators, double serial, KwString& out, std::time_t now) {
  out.clear();
  VltDateTimeParts p;
  if (serial == kVltNowSerial) {
    if (!LocalParts(now, p)) return 0;
    serial = VltBrokenToSerial(p);
  } else if (!VltDecodeSerial(serial, p)) {
    return 0;
  }
  KwString date, time;
  if (type > 15) date = DateText(type / 16, separators / 16, p, serial);
  if (type % 16 != 0) time = TimeText(type % 16, separators % 16, p, serial);
  const bool made = !date.empty() || !time.empty();
  out = date;
  if (!date.empty() && !time.empty()) out += u' ';
  out += time;
  return made ? 1 : 0;
}

KwString VltFormatDateTimeStr(uint8_t type, uint8_t separators, double serial) {
  KwString text;
  VltFormatDateTime(type, separators, serial, text);
  return text;
}

double VltParseDateTime(const char16_t* text, uint8_t separators) {
  return VltParseDateTimeAt(text, separators, Now());
}

double VltParseDateTimeAt(const char16_t* text, uint8_t separators, std::time_t now) {
  if (!text || !*text) return kVltInvalidSerial;
  const KwStringView whole(text);
  const int dateSepCode = separators / 16, timeSepCode = separators % 16;
  const char16_t dateSep = dateSepCode == 1 ? u'-' : dateSepCode == 2 ? u'.' : u'/';
  const char16_t timeSep = timeSepCode == 1 ? u'-' : timeSepCode == 2 ? u'.' : u':';

  // An era name that itself begins with "元" (元治, 元禄, ...) is not the first year's
  // mark: the numbers are read after the era name.
  int32_t eraOffset = 0;
  size_t eraLength = 0;
  const bool hasEra = whole.size() >= 2 && FindEraPrefix(whole, eraOffset, eraLength);

  std::array<int32_t, 6> numbers{};
  int n = 0;
  bool timeSeen = false;
  size_t i = hasEra ? eraLength : 0;
  while (i < whole.size() && n < 6) {
    const char16_t c = whole[i];
    if (c == u':' || (c == timeSep && timeSep != dateSep)) timeSeen = true;
    if (!IsNumberChar(c)) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < whole.size() && IsNumberChar(whole[i])) ++i;
    numbers[n++] = KwParseFixedIntW(whole.data() + start, static_cast<int>(i - start));
  }

  if ((!timeSeen || n > 4) && whole.size() >= 2) {
    if (numbers[0] <= 0) numbers[0] = 1;
    if (hasEra) numbers[0] += eraOffset;
  }
  bool allZero = true;
  for (int32_t v : numbers) allZero = allZero && v == 0;
  if (allZero) return 0;

  if (n > 3) {
    return DateTimeToSerial(numbers[0] % 10000, numbers[1] % 13, numbers[2] % 32, numbers[3] % 24, numbers[4] % 60,
                            numbers[5] % 60);
  }
  if (timeSeen) {
    VltDateTimeParts today;
    if (!LocalParts(now, today)) return kVltInvalidSerial;
    return DateTimeToSerial(today.year, today.month, today.day, numbers[0] % 24, numbers[1] % 60, numbers[2] % 60);
  }
  return DateTimeToSerial(numbers[0] % 10000, numbers[1] % 13, numbers[2] % 32, 0, 0, 0);
}
