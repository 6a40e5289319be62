#include "model/base/PrjInfo.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "foundation/KwCodePage.h"
#include "geometry/georef/GeoRefProjector.h"
#include "geometry/georef/PlaneZoneLookup.h"
#include "geometry/georef/WktText.h"
#include "geometry/projection/PlaneRectProjection.h"
#include "model/base/CoordInfo.h"
#include "platform/KwFormat.h"
#include "platform/KwIniFile.h"
#include "platform/KwLastError.h"
#include "platform/KwReplaceFile.h"

namespace {

constexpr double kDegPerRad = 57.29577951308232;
// A coordinate system in text is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxPrjBytes = 1 << 20;

bool AnyOf(KwStringView text, std::initializer_list<KwStringView> keywords) {
  for (KwStringView k : keywords)
    if (WktContains(text, k)) return true;
  return false;
}

// The number written after a keyword such as "JAPAN_ZONE_"; 0 when none follows.
int NumberAfter(KwStringView text, KwStringView keyword) {
  const size_t at = WktFind(text, keyword);
  if (at == KwStringView::npos) return 0;
  int value = 0;
  for (size_t i = at + keyword.size(); i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 1000; ++i)
    value = value * 10 + (text[i] - u'0');
  return value;
}

// The value after a quoted parameter name; present tells whether the name occurs.
double ParameterValue(KwStringView text, KwStringView name, bool* present = nullptr) {
  KwString value;
  GetWktValue(value, text, KwString(u"\"") + KwString(name) + u"\"");
  if (present) *present = !value.empty();
  return WktNumber(value);
}

struct DatumNames {
  const char* geographic;
  const char* datum;
  const char* spheroid;
  const char* axis;
  const char* inverseFlattening;
};

const DatumNames& NamesOf(int jgd) {
  static const DatumNames kNames[3] = {
      {"GCS_Tokyo", "D_Tokyo", "Bessel_1841", "6377397.155", "299.1528128"},
      {"GCS_JGD_2000", "D_JGD_2000", "GRS_1980", "6378137.0", "298.257222101"},
      {"GCS_JGD_2011", "D_JGD_2011", "GRS_1980", "6378137.0", "298.257222101"},
  };
  return kNames[jgd == 2 ? 2 : jgd == 1 ? 1 : 0];
}

// Up to `decimals` decimals, trailing zeros and a trailing point dropped.
std::string Trimmed(double value, int decimals) {
  std::string s = KwFormatA("%.*f", decimals, value);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string GeogcsText(const DatumNames& n, const char* angularUnit) {
  return KwFormatA("GEOGCS[\"%s\",DATUM[\"%s\",SPHEROID[\"%s\",%s,%s]],PRIMEM[\"Greenwich\",0.0],UNIT[\"%s\",%s]]",
                   n.geographic, n.datum, n.spheroid, n.axis, n.inverseFlattening, angularUnit, "0.0174532925199433");
}

}  // namespace

PrjInfo::PrjInfo() = default;
PrjInfo::~PrjInfo() = default;

int PrjInfo::Read(const KwString& path, CoordInfo* descriptor) {
  std::string bytes;
  if (KwReadWholeFile(KwUtf16ToUtf8(path), bytes) != 1) {
    KwSetLastError(kKwErrBadArgument, u"cannot read the projection file " + path);
    return kNothing;
  }
  if (bytes.size() > kMaxPrjBytes) {
    KwSetLastError(kKwErrTooLarge, u"the projection file is too large: " + path);
    return kNothing;
  }
  // UTF-8 (with or without its mark) or the system's multibyte code page, as detected.
  return ReadText(KwMultiByteToStdWString(bytes, -1), descriptor);
}

void PrjInfo::ReadSpheroid() {
  KwString value;
  GetWktValue(value, text, u"SPHEROID");
  // "name",a,F]... split at commas, brackets and quotes: the name, a, F.
  std::vector<KwString> pieces;
  KwString piece;
  for (char16_t c : value) {
    if (c == u',' || c == u'[' || c == u']' || c == u'"') {
      pieces.push_back(piece);
      piece.clear();
      if (pieces.size() > 4) break;
    } else {
      piece.push_back(c);
    }
  }
  pieces.push_back(piece);
  // Empty pieces between adjacent separators do not count.
  std::vector<KwString> kept;
  for (KwString& p : pieces)
    if (!p.empty()) kept.push_back(std::move(p));
  a = kept.size() > 1 ? WktNumber(kept[1]) : 0;
  const double inverse = kept.size() > 2 ? WktNumber(kept[2]) : 0;
  f = inverse > 0 ? 1 / inverse : 0;
}

int PrjInfo::ReadText(const KwString& wkt, CoordInfo* descriptor) {
  text = wkt;
  wgs = 0;
  stereographic = 0;
  std::set<int> codes;
  CollectEpsgAuthorities(text, codes);
  const int top = WktTopAuthority(text);

  // Datum and the forms that end the reading at once.
  bool datumKnown = false;
  if (AnyOf(text, {u"JGD_2000", u"JGD2000"})) {
    datum = 1, datumKnown = true;
  } else if (AnyOf(text, {u"JGD_2011", u"JGD2011"})) {
    datum = 2, datumKnown = true;
  } else if (codes.count(3857)) {
    datum = 1, projection = 1, mercator = 1;
    return kSystemOnly;
  } else if (codes.count(3395) || codes.count(54004)) {
    datum = 1, projection = 1, mercator = 2;
    return kSystemOnly;
  } else if (top == 4326 || top == 6326) {
    // Only a text that is itself WGS 84 longitude/latitude: a projected system built on
    // WGS 84 names 4326 inside it too.
    datum = 1, coordType = 2;
    return kSystemOnly;
  } else if (WktContains(text, u"WEB") && WktContains(text, u"メルカトル")) {
    datum = 1, projection = 1, mercator = 1;
    return kSystemOnly;
  } else if (AnyOf(text, {u"PSEUDO_MERCATOR", u"PSEUDO-MERCATOR", u"WEB_MERCATOR", u"WEB-MERCATOR",
                          u"MERCATOR_AUXILIARY_SPHERE"})) {
    datum = 1, mercator = 1;
    return kSystemOnly;
  } else if (AnyOf(text, {u"WORLD_MERCATOR", u"WORLD-MERCATOR"})) {
    datum = 1, mercator = 2;
    return kSystemOnly;
  } else if (AnyOf(text, {u"WGS_1984", u"WGS 1984"})) {
    datum = 1, wgs = 1, datumKnown = true;
  } else if (AnyOf(text, {u"GRS_1980", u"GRS 1980"})) {
    datum = 1, datumKnown = true;
  } else if (AnyOf(text, {u"ITRF_1994", u"ITRF 1994"})) {
    datum = 1, wgs = 2, datumKnown = true;
  } else if (WktContains(text, u"TOKYO")) {
    datum = 0, datumKnown = true;
  }

  std::vector<KwString> pieces;
  towgs84.clear();
  GetWktList(text, u"TOWGS84", pieces);
  for (const KwString& p : pieces) towgs84.push_back(WktNumber(p));

  // The coordinate system.
  bool found = false;
  bool parametersRead = false;
  const int japanZone = NumberAfter(text, u"JAPAN_ZONE_");
  // The UTM zone of an ESRI name (UTM_Zone_54N) or an OGC one (UTM zone 54N).
  int utm = NumberAfter(text, u"UTM_ZONE_");
  if (utm < 1 || utm > 60) utm = NumberAfter(text, u"UTM ZONE ");
  if (japanZone >= 1 && japanZone <= 19) {
    coordType = 1, zone = japanZone, found = true;
  } else if (utm >= 1 && utm <= 60) {
    coordType = 1, zone = 0, utmZone = utm, found = true;
  } else if (WktContains(text, u"TRANSVERSE_MERCATOR")) {
    ReadSpheroid();
    latitudeOfOrigin = ParameterValue(text, u"LATITUDE_OF_ORIGIN");
    falseEasting = ParameterValue(text, u"FALSE_EASTING");
    falseNorthing = ParameterValue(text, u"FALSE_NORTHING");
    scaleFactor = ParameterValue(text, u"SCALE_FACTOR");
    centralMeridian = ParameterValue(text, u"CENTRAL_MERIDIAN");
    parametersRead = true;
    projectorKind = 1, coordType = 1, found = true;
    if (falseEasting == 0 && falseNorthing == 0) {
      const int system = FindPlaneZone(_FPOINT{centralMeridian, latitudeOfOrigin, 0}, nullptr, kFindZoneByOrigin);
      if (system) {
        zone = system;
      } else {
        zone = 0, utmZone = 0, projection = 2;
      }
      projectorKind = 0;
    }
  } else if (WktContains(text, u"STEREOGRAPHIC")) {
    stereographic = WktContains(text, u"SOUTH") ? 1 : 2;
    coordType = 2;
  } else if (WktContains(text, u"LAMBERT_CONFORMAL")) {
    latitudeOfOrigin = ParameterValue(text, u"LATITUDE_OF_ORIGIN");
    falseEasting = ParameterValue(text, u"FALSE_EASTING");
    falseNorthing = ParameterValue(text, u"FALSE_NORTHING");
    centralMeridian = ParameterValue(text, u"CENTRAL_MERIDIAN");
    standardParallel1 = ParameterValue(text, u"STANDARD_PARALLEL_1");
    standardParallel2 = ParameterValue(text, u"STANDARD_PARALLEL_2");
    coordType = 2, projectorKind = 2;
    ReadSpheroid();
  } else {
    coordType = 2;
    bool hasLat = false, hasMeridian = false;
    const double lat = ParameterValue(text, u"LATITUDE_OF_ORIGIN", &hasLat);
    const double lon = ParameterValue(text, u"CENTRAL_MERIDIAN", &hasMeridian);
    if (hasLat && hasMeridian) {
      found = true;
      if (const int system = FindPlaneZone(_FPOINT{lon, lat, 0}, nullptr, kFindZoneByArea)) {
        coordType = 1, zone = system;
      }
    } else if (WktTopKeyword(text) == u"GEOGCS") {
      // A plain longitude/latitude system (the form written for degree descriptors).
      found = true;
    }
  }

  if (descriptor) {
    CoordInfoData& cd = descriptor->Data();
    if (datumKnown) cd.JGD = static_cast<uint8_t>(datum);
    if (found) {
      cd.Type = static_cast<uint8_t>(coordType);
      cd.RectKei = zone;
      cd.UtmZone = utmZone;
      cd.Projection = projection;
      cd.iEP = cd.JGD != 0 ? 1 : 0;
      // Only the transverse Mercator form reads the origin and scale; the other forms
      // leave the descriptor's own values alone.
      if (parametersRead) {
        cd.OrgPos = _FPOINT{centralMeridian, latitudeOfOrigin, cd.OrgPos.z};
        cd.MO = scaleFactor;
      }
      descriptor->Recalc();
    }
  }
  if (projectorKind == 1) BuildProjector();
  if (found) return datumKnown ? kSystemAndDatum : kSystemOnly;
  return kNothing;
}

void PrjInfo::BuildProjector() {
  projector = MakeTmProjector(a, f, latitudeOfOrigin, centralMeridian, falseEasting, falseNorthing, scaleFactor);
  if (!projector) return;
  sourceEllipsoid = EllipsoidFromAxis(a, f > 0 ? 1 / f : 0);
  destinationEllipsoid = EllipsoidFromAxis(6378137, 298.257222101);
  if (towgs84.size() == 3 || towgs84.size() == 7) {
    double values[7] = {0, 0, 0, 0, 0, 0, 0};
    std::copy(towgs84.begin(), towgs84.end(), values);
    if (towgs84.size() == 7) {
      shift = ShiftFromTowgs84(values);
    } else {
      shift.tx = values[0], shift.ty = values[1], shift.tz = values[2];
    }
  }
}

int PrjInfo::GetProjectorKind() const {
  if (!projector) return 0;
  return towgs84.empty() ? 1 : 2;
}

int PrjInfo::ProjToLonLat(const _FPOINT& xy, _FPOINT& out, int flags) const {
  if (!projector) return 0;
  double lat = 0, lon = 0;
  projector->Inverse(xy.x, xy.y, lat, lon);
  if ((flags & 1) != 0 && towgs84.size() > 2) {
    DatumTransform(lat, lon, out.y, out.x, sourceEllipsoid, destinationEllipsoid, static_cast<int>(towgs84.size()),
                   &shift);
  } else {
    out.x = lon * kDegPerRad;
    out.y = lat * kDegPerRad;
  }
  return 1;
}

std::string PrjTextOf(CoordInfo& descriptor) {
  const CoordInfoData& cd = descriptor.Data();
  if (descriptor.IsPaper()) return {};
  const int jgd = cd.JGD;
  const DatumNames& names = NamesOf(jgd);
  if (cd.Projection == 1) {
    return "PROJCS[\"WGS 84 / Pseudo-Mercator\",GEOGCS[\"Popular Visualisation CRS\",DATUM[\"Popular_Visualisation_"
           "Datum\",SPHEROID[\"Popular Visualisation Sphere\",6378137,0,AUTHORITY[\"EPSG\",\"7059\"]],TOWGS84[0,0,0,0,"
           "0,0,0],AUTHORITY[\"EPSG\",\"6055\"]],PRIMEM[\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\","
           "0.01745329251994328,AUTHORITY[\"EPSG\",\"9122\"]],AUTHORITY[\"EPSG\",\"4055\"]],UNIT[\"metre\",1,"
           "AUTHORITY[\"EPSG\",\"9001\"]],PROJECTION[\"Mercator_1SP\"],PARAMETER[\"central_meridian\",0],PARAMETER["
           "\"scale_factor\",1],PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],AUTHORITY[\"EPSG\","
           "\"3785\"],AXIS[\"X\",EAST],AXIS[\"Y\",NORTH]]";
  }
  if (descriptor.IsDegree()) return GeogcsText(names, "Degree");
  if (descriptor.IsUtm()) {
    // The hemisphere is that of the frame's centre.
    _FRECT extent;
    descriptor.GetExtent(extent);
    _FPOINT centre{(extent.minx + extent.maxx) / 2, (extent.miny + extent.maxy) / 2, 0}, ll;
    const bool north = !descriptor.NativeToLonLat(centre, ll) || ll.y >= 0;
    const char* zoneName = jgd == 2 ? "JGD_2011_UTM_Zone" : jgd == 1 ? "JGD_2000_UTM_Zone" : "Tokyo_UTM_Zone";
    return KwFormatA("PROJCS[\"%s_%d%c\",", zoneName, cd.UtmZone, north ? 'N' : 'S') + GeogcsText(names, "Degree") +
           KwFormatA(
               ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER["
               "\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",%d.0],PARAMETER[\"Scale_Factor\",0.9996],"
               "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"%s\",%s]]",
               6 * cd.UtmZone - 183, "Meter", "1.0");
  }
  if (descriptor.IsRectKind(1) == 1) {
    double lon = 0, lat = 0;
    if (!PlaneZoneOriginDegrees(cd.RectKei, lon, lat)) return {};
    const char* zoneName = jgd == 2 ? "JGD2011_Japan_Zone" : jgd == 1 ? "JGD2000_Japan_Zone" : "Japan_Zone";
    return KwFormatA("PROJCS[\"%s_%d\",", zoneName, cd.RectKei) + GeogcsText(names, "Degree") +
           KwFormatA(
               ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",0.0],PARAMETER["
               "\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",%s],PARAMETER[\"Scale_Factor\",0.9999],"
               "PARAMETER[\"Latitude_Of_Origin\",%s],UNIT[\"%s\",%s]]",
               Trimmed(lon, 13), Trimmed(lat, 13), "Meter", "1.0");
  }
  if (descriptor.IsRectKind(1) == 2) {
    // A transverse Mercator on an origin of its own, on the descriptor's datum.
    const char* systemName = jgd == 2   ? "JGD_2011_Transverse_Mercator"
                             : jgd == 1 ? "JGD_2000_Transverse_Mercator"
                                        : "Tokyo_Transverse_Mercator";
    return KwFormatA("PROJCS[\"%s\",", systemName) + GeogcsText(names, "Degree") +
           KwFormatA(
               ",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",0.0],PARAMETER["
               "\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",%s],PARAMETER[\"Scale_Factor\",%s],"
               "PARAMETER[\"Latitude_Of_Origin\",%s],UNIT[\"%s\",%s]]",
               KwFormatA("%.13f", cd.OrgPos.x), KwFormatA("%.6f", cd.MO), KwFormatA("%.13f", cd.OrgPos.y), "Meter",
               "1.0");
  }
  return {};
}

int WritePrjFile(const KwString& path, CoordInfo* descriptor) {
  if (!descriptor) return 0;
  const std::string wkt = PrjTextOf(*descriptor);
  if (wkt.empty()) return 0;
  return KwReplaceFileContents(KwUtf16ToUtf8(path), wkt) ? 1 : 0;
}
