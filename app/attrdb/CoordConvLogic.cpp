#include "app/attrdb/CoordConvLogic.h"

#include <charconv>
#include <cmath>
#include <thread>

#include "app/attrdb/AttrDbLogic.h"
#include "app/shell/AppGeodata.h"
#include "foundation/KwAngleText.h"
#include "foundation/KwProfile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwTypes.h"
#include "geometry/projection/BLXYConv2.h"
#include "geometry/projection/Mgrs.h"
#include "geometry/projection/TmProjection.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "online/geocode/GcOnline.h"
#include "online/tiles/CJElevation.h"
#include "online/geocode/VltGeocoder.h"
#include "platform/KwFormat.h"

namespace {

constexpr char16_t kSection[] = u"CoordConvDlg";

// A new coordinate field from the template (real, CharSize 8, FieldSize 64, Disp1 0,
// Disp2 8), or the existing field of that name.
int32_t FindOrAddCoordField(VltDb& db, const char16_t* name, int32_t type) {
  const int32_t existing = db.FindField(name);
  if (existing >= 0) return existing;
  const int32_t index = FindOrAddField(db, name, type);
  if (type == kVltTypeReal) {
    if (VltDbField* f = db.GetField(index)) {
      f->CharSize = 8;
      f->FieldSize = 64;
      f->Disp1 = 0;
      f->Disp2 = 8;
    }
  }
  return index;
}

double LeadingDecimal(const KwString& text) {
  const std::string narrow = KwUtf16ToUtf8(text);
  size_t start = narrow.find_first_not_of(" \t");
  if (start == std::string::npos) return 0;
  const char* first = narrow.c_str() + start;
  if (*first == '+') ++first;
  double value = 0;
  std::from_chars(first, narrow.c_str() + narrow.size(), value);
  return value;
}

}  // namespace

double ReadCoordinateCell(VltDb& db, int32_t field, int32_t record) {
  KwString text;
  db.GetValueText(field, record, text, 1024, true);
  if (text.size() > 1024) text.resize(1024);
  if (text.find(u':') != KwString::npos) return KwParseDegrees(text.c_str());
  return LeadingDecimal(text);
}

std::function<std::chrono::steady_clock::time_point()>& CoordConvClock() {
  static std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
  return clock;
}

std::function<void(std::chrono::milliseconds)>& CoordConvSleep() {
  static std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds d) {
    std::this_thread::sleep_for(d);
  };
  return sleep;
}

bool ThrottledQuery(const std::function<bool()>& query) {
  static std::chrono::steady_clock::time_point last{};
  static bool any = false;
  if (any && CoordConvClock()() - last < std::chrono::milliseconds(50)) CoordConvSleep()(std::chrono::milliseconds(50));
  const bool result = query();
  last = CoordConvClock()();
  any = true;
  return result;
}

int ReverseGeocodePoint(double lon, double lat, KwString& text, int32_t service) {
  if (service == 0) return ReverseGeocodeOnline(GcLonLat{lon, lat}, text);
  VltGeocoder* geocoder = GetGeocodeDb(0);
  if (!geocoder) return -1;
  GcReverseResult found;
  if (geocoder->ReverseLookup(found, GcLonLat{lon, lat}, GcLonLat{1.0 / 60, 1.0 / 60}, 1.0 / 3600, 0) == 0) return 0;
  text = found.prefecture + found.name1 + found.name2 + found.town;
  KwString numbers;
  for (int32_t n : {found.chome, found.banchi, found.go}) {
    if (n <= 0) continue;
    if (!numbers.empty()) numbers += u"-";
    numbers += KwFormat(u"%d", n);
  }
  text += numbers;
  return 1;
}

bool GetElevationAt(double lon, double lat, double& value) {
  // Height meshes of the project are not kept by this program yet: the online service answers.
  return ThrottledQuery([&] {
    const double point[3] = {lon, lat, 0};
    return CJElevationQuerySync(point, &value) > 0;
  });
}

CoordConvLogic::CoordConvLogic() {
  src = KwGetProfileInt(kSection, u"Src", 0);
  dest = KwGetProfileInt(kSection, u"Dest", 4);
  const int32_t srcDefaults[4] = {0, 1, 2, 8}, destDefaults[3] = {0, 0, 1};
  for (int32_t i = 0; i < 4; ++i)
    srcField[size_t(i)] = KwGetProfileInt(kSection, KwFormat(u"%s%d", u"Src", i + 1).c_str(), srcDefaults[i]);
  for (int32_t i = 0; i < 3; ++i)
    destField[size_t(i)] = KwGetProfileInt(kSection, KwFormat(u"%s%d", u"Dest", i + 1).c_str(), destDefaults[i]);
  selectedOnly = KwGetProfileInt(kSection, u"Sel", 0);
  mode = KwGetProfileInt(kSection, u"Mode", 0);
}

void CoordConvLogic::Save() const {
  KwWriteProfileInt(kSection, u"Src", src);
  KwWriteProfileInt(kSection, u"Dest", dest);
  for (int32_t i = 0; i < 4; ++i)
    KwWriteProfileInt(kSection, KwFormat(u"%s%d", u"Src", i + 1).c_str(), srcField[size_t(i)]);
  for (int32_t i = 0; i < 3; ++i)
    KwWriteProfileInt(kSection, KwFormat(u"%s%d", u"Dest", i + 1).c_str(), destField[size_t(i)]);
  KwWriteProfileInt(kSection, u"Sel", selectedOnly);
  KwWriteProfileInt(kSection, u"Mode", mode);
}

KwString CoordConvLogic::Validate() const {
  KwString out;
  const int32_t s1 = srcField[0], s2 = srcField[1], s3 = srcField[2];
  const int32_t d1 = destField[0], d2 = destField[1], d3 = destField[2];
  int32_t sources = 0, targets = 0;
  switch (src) {
    case 0:
      if (dest == 0) out += u"緯度経度 (BL)　から　緯度経度 (BL)　：有効な変換処理になりません\r\n";
      if (s2 == s1) out += u"変換元 緯度、経度 　同一フィールドが指定されています\r\n";
      sources = 2;
      break;
    case 1:
      if (dest == 1) out += u"直角座標 (XY)　から　直角座標 (XY)　：有効な変換処理になりません\r\n";
      if (s2 == s1) out += u"変換元 X、Y 　同一フィールドが指定されています\r\n";
      if (s3 == s1 + 1 || s3 == s2 + 1) out += u"変換元 XまたはY と　系　同一フィールドが指定されています\r\n";
      sources = 3;
      break;
    case 2:
      if (dest == 2) out += u"UTM座標 (EN)　から　UTM座標 (EN)　：有効な変換処理になりません\r\n";
      if (s2 == s1) out += u"変換元 UTM座標 E、UTM座標 N 　同一フィールドが指定されています\r\n";
      if (s3 == s1 + 1 || s3 == s2 + 1)
        out += u"変換元 UTM座標 E、UTM座標 N  と　UTゾーン 　同一フィールドが指定されています\r\n";
      sources = 3;
      break;
    case 3:
      if (dest == 3) out += u"UTMポイント　から　UTMポイント　：有効な変換処理になりません\r\n";
      sources = 1;
      break;
    default:
      break;
  }
  switch (dest) {
    case 0:
      if (d2 == d1 && d1 > 0) out += u"変換先 緯度、経度 　同一フィールドが指定されています\r\n";
      targets = 2;
      break;
    case 1:
      if (d2 == d1 && d1 > 0) out += u"変換先  X、Y 　同一フィールドが指定されています\r\n";
      if (d1 > 0 && (d3 == d1 + 1 || d3 == d2 + 1)) out += u"変換先 XまたはY と　系　同一フィールドが指定されています\r\n";
      targets = 3;
      break;
    case 2:
      if (d2 == d1 && d1 > 0) out += u"変換先 UTM座標 E、UTM座標 N 　同一フィールドが指定されています\r\n";
      if (d1 > 0 && (d3 == d1 + 1 || d3 == d2 + 1))
        out += u"変換先 UTM座標 E、UTM座標 N  と　UTゾーン 　同一フィールドが指定されています\r\n";
      targets = 3;
      break;
    default:
      targets = 1;
      break;
  }
  const int32_t sourceFields[3] = {s1, s2, s3 - 1};
  const int32_t targetFields[3] = {d1 - 1, d2 - 1, d3 - 2};
  int32_t overlaps = 0;
  for (int32_t j = 0; j < targets; ++j) {
    if (targetFields[j] < 0) continue;
    for (int32_t i = 0; i < sources; ++i)
      if (sourceFields[i] >= 0 && sourceFields[i] == targetFields[j]) {
        ++overlaps;
        break;
      }
  }
  if (overlaps > 0) out += KwFormat(u"%d 個所で、変換元フィールドと変換先フィールドにダブりがあります\r\n", overlaps);
  return out;
}

int CoordConvLogic::Convert(const CoordConvServices& services, const std::function<void(const KwString&)>& report) {
  if (!db) return 1;
  db->RecordUndoEx(VltDb::kUndoSnapshot, 0, 0, 0, 0, u"座標セット");
  int32_t t1 = destField[0] - 1, t2 = destField[1] - 1, t3 = destField[2] - 2;
  switch (dest) {
    case 0:
      if (t1 < 0) t1 = FindOrAddCoordField(*db, kAttrLatField, kVltTypeReal);
      if (t2 < 0) t2 = FindOrAddCoordField(*db, kAttrLonField, kVltTypeReal);
      break;
    case 1:
      if (t1 < 0) t1 = FindOrAddCoordField(*db, u"X", kVltTypeReal);
      if (t2 < 0) t2 = FindOrAddCoordField(*db, u"Y", kVltTypeReal);
      if (t3 == -1) t3 = FindOrAddCoordField(*db, u"系", kVltTypeInteger);
      break;
    case 2:
      if (t1 < 0) t1 = FindOrAddCoordField(*db, u"Easting", kVltTypeReal);
      if (t2 < 0) t2 = FindOrAddCoordField(*db, u"Norhing", kVltTypeReal);
      if (t3 == -1) t3 = FindOrAddCoordField(*db, u"Zone", kVltTypeInteger);
      break;
    default:
      if (t1 < 0)
        t1 = FindOrAddCoordField(*db, dest == 3 ? u"UTMポイント" : dest == 4 ? u"住所" : u"標高値", kVltTypeString);
      break;
  }
  auto reverse = services.reverseGeocode ? services.reverseGeocode
                                         : [](double lon, double lat, KwString& text, int32_t service) {
                                             return ReverseGeocodePoint(lon, lat, text, service);
                                           };
  auto elevation = services.elevation ? services.elevation
                                      : [](double lon, double lat, double& value) { return GetElevationAt(lon, lat, value); };
  auto planeZone = services.planeZone ? services.planeZone
                                      : [](double lon, double lat) { return FindPlaneRectZone(lon, lat); };
  KwProgress* progress = services.progress;
  if (progress) progress->Begin(0x11, 1, -1, -1, -1);
  BLXYConv2 plane;
  TmProjection utm;
  int32_t badZone = 0, badUtmZone = 0, noAddress = 0, noElevation = 0;
  bool cancelled = false;
  const int32_t count = db->GetRecordCount();
  KwString text;
  for (int32_t m = 1; m <= count; ++m) {
    if ((m & 15) == 1 && progress && progress->SetPos(m, count)) {
      cancelled = true;
      break;
    }
    if (selectedOnly && !db->IsSelected(m)) continue;
    double lat = 0, lon = 0;
    switch (src) {
      case 0:
        lat = ReadCoordinateCell(*db, srcField[0], m);
        lon = ReadCoordinateCell(*db, srcField[1], m);
        break;
      case 1: {
        const double x = db->GetDouble(srcField[0], m), y = db->GetDouble(srcField[1], m);
        const int32_t zone = srcField[2] > 0 ? db->GetInt(srcField[2] - 1, m) : srcField[3] + 1;
        if (zone < 0 || zone > 19) {
          ++badZone;
          continue;
        }
        plane.XYToBL(x, y, zone, &lat, &lon, nullptr, nullptr);
        break;
      }
      case 2: {
        const double e = db->GetDouble(srcField[0], m), n = db->GetDouble(srcField[1], m);
        const int32_t zone = srcField[2] > 0 ? db->GetInt(srcField[2] - 1, m) : srcField[3] + 51;
        if (zone < 50 || zone > 59) {
          ++badUtmZone;
          continue;
        }
        utm.SetZoneFromLon(UtmZoneCentralMeridian(zone));
        utm.UtmToLonLatDatum(e, n, lon, lat, 1);
        break;
      }
      case 3: {
        text.clear();
        db->GetValueText(srcField[0], m, text, 2048, true);
        if (text.size() > 2048) text.resize(2048);
        _FPOINT p;
        // A text that is no grid reference leaves its record as it is.
        if (!ParseMgrs(text.c_str(), p)) continue;
        lon = p.x;
        lat = p.y;
        break;
      }
      default:
        continue;
    }
    switch (dest) {
      case 0:
        db->SetDouble(t1, m, lat);
        db->SetDouble(t2, m, lon);
        break;
      case 1: {
        const int32_t zone = planeZone(lon, lat);
        double x = 0, y = 0;
        plane.BLToXY(lat, lon, zone, &x, &y, nullptr, nullptr);
        db->SetDouble(t1, m, x);
        db->SetDouble(t2, m, y);
        if (t3 >= 0) db->SetInt(t3, m, zone);
        break;
      }
      case 2:
      case 3: {
        const int32_t zone = UtmZoneOfLon(lon);
        double e = 0, n = 0;
        utm.LonLatToUtmDatum(lon, lat, e, n, 1, 1);
        if (dest == 2) {
          db->SetDouble(t1, m, e);
          db->SetDouble(t2, m, n);
          if (t3 >= 0) db->SetInt(t3, m, zone);
        } else {
          const KwString grid = FormatMgrs(unsigned(zone), UtmLatitudeBand(lat), long(std::floor(e + 1e-10)),
                                           long(std::floor(n + 1e-10)), 10);
          db->SetValueText(t1, m, grid.c_str(), 0);
        }
        break;
      }
      case 4:
        text.clear();
        if (reverse(lon, lat, text, mode) > 0)
          db->SetValueText(t1, m, text.c_str(), 0);
        else
          ++noAddress;
        break;
      case 5: {
        double value = 0;
        if (elevation(lon, lat, value))
          db->SetDouble(t1, m, value);
        else
          ++noElevation;
        break;
      }
      default:
        break;
    }
  }
  KwString message;
  if (badZone > 0) message += KwFormat(u"系情報が不正で変換できないレコード %d \r\n", badZone);
  if (badUtmZone > 0) message += KwFormat(u"UTMゾーン情報が不正で変換できないレコード %d \r\n", badUtmZone);
  if (noAddress > 0) message += KwFormat(u"逆ジオコーディングできないレコード %d \r\n", noAddress);
  if (noElevation > 0) message += KwFormat(u"標高値付与できないレコード %d \r\n", noElevation);
  if (cancelled) {
    db->UndoSimple(1, nullptr, nullptr, nullptr, nullptr);
    message += u"中断しました";
  }
  if (progress) progress->End();
  if (!message.empty() && report) report(message);
  return 1;
}
