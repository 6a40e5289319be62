#include "model/base/GeoTiffKeys.h"

#include <cmath>
#include <cstdio>

#include "foundation/KwArray.h"
#include "foundation/KwCodePage.h"
#include "foundation/KwProfile.h"
#include "geometry/fit/KwTransform2D.h"
#include "geometry/georef/GeoKeyDirectory.h"
#include "geometry/georef/PlaneZoneLookup.h"
#include "graphics/image/GeoTiffTags.h"
#include "model/base/CoordInfo.h"
#include "model/base/GeoTiffInfo.h"

namespace {

constexpr double kSouthFalseNorthing = 10000000;
constexpr size_t kCitationBytes = 255;

int SettingJgd2011() { return KwGetProfileInt(u"GeoTiff", u"JGD2011", 0); }
int SettingEpsg6668() { return KwGetProfileInt(u"GeoTiff", u"EPSG6668", 1); }

std::string Clip(std::string text) {
  if (text.size() > kCitationBytes) text.resize(kCitationBytes);
  return text;
}

// A geographic code for the user-defined projected system's base.
int GeographicCodeOf(int code, int jgd) {
  if (code == 4301 || code == 4612 || code == 6668) return code;
  return jgd == 2 ? 6668 : jgd == 1 ? 4612 : 4301;
}

}  // namespace

GeoTiffKeys::GeoTiffKeys() { Reset(); }
GeoTiffKeys::~GeoTiffKeys() = default;

void GeoTiffKeys::Reset() {
  descriptor.reset();
  userDefined = crsCode = projection = coordTransform = linearUnits = 0;
  natOriginLong = natOriginLat = falseEasting = falseNorthing = scale = 0;
  hasTransformation = 0;
  for (double& t : transformation) t = 0;
  geodeticDatum = 6612;
  citation.clear();
}

int GeoTiffKeys::HasCoordInfo() const { return descriptor && !descriptor->IsPaper() ? 1 : 0; }

void GeoTiffKeys::FromCoordInfo(const CoordInfo* source, int W, int H) {
  Reset();
  if (!source || source->IsPaper()) return;
  descriptor = std::make_unique<CoordInfo>();
  CoordInfoData data;
  descriptor->SetCoordParam(source->GetCoordParam(data));
  CoordInfo& copy = *descriptor;
  CoordInfoData& cd = copy.Data();

  // The hemisphere of a UTM frame is that of its centre: a frame reaching over the equator
  // from the north stays northern.
  double centreLat = 0;
  {
    _FRECT extent;
    copy.GetExtent(extent);
    _FPOINT centre{(extent.minx + extent.maxx) / 2, (extent.miny + extent.maxy) / 2, 0}, ll;
    if (copy.NativeToLonLat(centre, ll)) centreLat = ll.y;
  }
  const bool utm = copy.IsUtm();
  const bool southern = utm && centreLat < 0;
  if (southern) {
    for (_FPOINT& p : cd.RectCorners) p.y += kSouthFalseNorthing;
    copy.Recalc();
  }

  const int mode = copy.IsDegree() ? cd.DegFrameMode : cd.RectFrameMode;
  if (mode != 0 || cd.FreeCorners != 0) {
    _FPOINT corners[4];
    copy.GetCorners(corners);
    KwArray<_FPOINT> pixels, targets;
    const _FPOINT pixelCorners[4] = {{0, double(H), 0}, {0, 0, 0}, {double(W), 0, 0}, {double(W), double(H), 0}};
    for (int i = 0; i < 4; ++i) pixels.Add(pixelCorners[i]), targets.Add(corners[i]);
    KwTransform2D fit;
    fit.Init();
    if (fit.FitAffine(pixels, targets, nullptr, 0) == 1) {
      hasTransformation = 1;
      transformation[0] = fit.a, transformation[1] = fit.b, transformation[3] = fit.c;
      transformation[4] = fit.d, transformation[5] = fit.e, transformation[7] = fit.f;
      transformation[15] = 1;
    }
  }

  const bool jgd = copy.IsJgd();
  const bool jgd2011 = copy.IsJgd2011() || (jgd && SettingJgd2011() != 0);
  const bool epsg6668 = SettingEpsg6668() != 0;
  crsCode = jgd ? 4612 : 4301;
  geodeticDatum = jgd ? 6612 : 6301;
  if (jgd2011 && epsg6668) crsCode = 6668, geodeticDatum = 1128;

  char text[kCitationBytes + 1] = {};
  if (utm) {
    const int zone = cd.UtmZone;
    const bool japan = zone >= 51 && zone <= 55 && centreLat >= 20 && centreLat < 50;
    const int generic = zone + (southern ? 32700 : 32600);
    const char hemisphere = southern ? 'S' : 'N';
    if (jgd2011) {
      std::snprintf(text, sizeof text,
                    "PCS Name = JGD_2011_UTM_Zone_%02d%c|GCS Name = GCS_JGD_2011|Datum = JGD_2011| Ellipsoid = "
                    "GRS_1980|Primem = Greenwich||",
                    zone, hemisphere);
      crsCode = japan ? (epsg6668 ? zone + 6637 : zone + 3046) : generic;
    } else if (jgd) {
      std::snprintf(text, sizeof text,
                    "PCS Name = JGD_2000_UTM_Zone_%02d%c|GCS Name = GCS_JGD_2000|Datum = JGD_2000| Ellipsoid = "
                    "GRS_1980|Primem = Greenwich||",
                    zone, hemisphere);
      crsCode = japan ? zone + 3046 : generic;
    } else {
      crsCode = japan ? zone + 3041 : generic;
    }
    citation = Clip(text);
  } else if (copy.IsRectKind(0)) {
    const int k = cd.RectKei;
    if (jgd2011) {
      citation = "Transverse Mercator; Japan Geodetic Datum 2011; GRS80|";
      crsCode = epsg6668 ? k + 6668 : k + 2442;
    } else if (jgd) {
      citation = "Transverse Mercator; Japan Geodetic Datum 2000; GRS80|";
      crsCode = k + 2442;
    } else {
      crsCode = k + 30160;
    }
  } else if (copy.IsDegree()) {
    if (jgd2011)
      citation = "GCS Name = GCS_JGD_2011|Datum = JGD_2011|Ellipsoid = GRS_1980|Primem = Greenwich||";
    else if (jgd)
      citation = "GCS Name = GCS_JGD_2000|Datum = JGD_2000|Ellipsoid = GRS_1980|Primem = Greenwich||";
    if (cd.Projection == 1) citation = "WGS 84 / Pseudo-Mercator|";
  }
  if (cd.Projection == 1 && pageName.find(u"@Pseudo-Mercator") == KwString::npos) pageName += u"@Pseudo-Mercator";
}

void GeoTiffKeys::SetPlaneRectangular(int enable) {
  userDefined = 0;
  if (enable == 0 || !descriptor || descriptor->IsUtm() || !descriptor->IsRectKind(0)) return;
  projection = kGeoKeyUserDefined;
  coordTransform = 1;
  linearUnits = 9001;
  const int k = descriptor->Data().RectKei;
  if (k < 1 || k > 19) return;
  PlaneZoneOriginDegrees(k, natOriginLong, natOriginLat);
  falseEasting = falseNorthing = 0;
  scale = 0.9999;
  if (descriptor->IsJgd2011()) {
    if (citation.empty()) citation = "Transverse Mercator; Japan Geodetic Datum 2011; GRS80|";
    if (SettingEpsg6668() > 0)
      crsCode = 6668, geodeticDatum = 1128;
    else
      crsCode = 4612, geodeticDatum = 6612;
  } else if (descriptor->IsJgd()) {
    crsCode = 4612, geodeticDatum = 6612;
    if (citation.empty()) {
      citation = "Transverse Mercator; Japan Geodetic Datum 2000; GRS80|";
      if (SettingJgd2011() > 0) {
        citation = "Transverse Mercator; Japan Geodetic Datum 2011; GRS80|";
        crsCode = 6668, geodeticDatum = 1128;
      }
    }
  } else {
    geodeticDatum = 6301;
  }
  userDefined = 1;
}

void GeoTiffKeys::FromGeoTiffInfo(const GeoTiffInfo& info) {
  crsCode = static_cast<int32_t>(info.geographicType);
  geodeticDatum = static_cast<int32_t>(info.geodeticDatum);
  projection = info.projection;
  coordTransform = static_cast<int32_t>(info.coordTransform);
  linearUnits = static_cast<int32_t>(info.linearUnits);
  natOriginLong = info.natOriginLong, natOriginLat = info.natOriginLat;
  falseEasting = info.falseEasting, falseNorthing = info.falseNorthing;
  scale = info.scaleAtNatOrigin;
  char buffer[kCitationBytes + 1] = {};
  const int n = KwWideToMultiByteCP(info.citation.c_str(), static_cast<int>(info.citation.size()), buffer,
                                    static_cast<int>(kCitationBytes), kCpUtf8);
  citation.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  hasTransformation = info.hasTransformation;
  for (int i = 0; i < 20; ++i) transformation[i] = info.transformation[i];
}

int GeoTiffKeys::ToTags(GeoTiffTags& tags, int W, int H) const {
  tags.Clear();
  if (!HasCoordInfo()) return 0;
  const CoordInfo& c = *descriptor;
  const CoordInfoData& cd = c.Data();
  GeoKeyDirectory keys;
  keys.SetShort(kGeoKeyRasterType, kRasterPixelIsArea);
  const _FPOINT* corners = cd.RectCorners;
  if (c.IsDegree()) {
    corners = cd.DegCorners;
    keys.SetShort(kGeoKeyModelType, kModelTypeGeographic);
    keys.SetShort(kGeoKeyGeographicType, static_cast<uint16_t>(crsCode));
    keys.SetShort(kGeoKeyGeogAngularUnits, 9102);
    if (!citation.empty()) keys.SetAscii(kGeoKeyGeogCitation, citation);
  } else {
    keys.SetShort(kGeoKeyModelType, kModelTypeProjected);
    if (userDefined) {
      keys.SetShort(kGeoKeyProjectedCSType, kGeoKeyUserDefined);
      keys.SetShort(kGeoKeyGeographicType, static_cast<uint16_t>(GeographicCodeOf(crsCode, cd.JGD)));
      keys.SetShort(kGeoKeyProjection, static_cast<uint16_t>(projection));
      keys.SetShort(kGeoKeyCoordTrans, static_cast<uint16_t>(coordTransform));
      keys.SetDouble(kGeoKeyNatOriginLong, natOriginLong);
      keys.SetDouble(kGeoKeyNatOriginLat, natOriginLat);
      keys.SetDouble(kGeoKeyFalseEasting, falseEasting);
      keys.SetDouble(kGeoKeyFalseNorthing, falseNorthing);
      keys.SetDouble(kGeoKeyScaleAtNatOrigin, scale);
    } else {
      keys.SetShort(kGeoKeyProjectedCSType, static_cast<uint16_t>(crsCode));
    }
    keys.SetShort(kGeoKeyLinearUnits, 9001);
    if (!citation.empty()) keys.SetAscii(kGeoKeyCitation, citation);
  }
  keys.Build(tags.keyDirectory, tags.doubleParams, tags.asciiParams);
  if (hasTransformation) {
    tags.transformation.assign(transformation, transformation + 16);
  } else if (W > 0 && H > 0) {
    // Corner 1 is the top-left, corner 3 the bottom-right of an upright frame.
    const double x0 = std::fmin(corners[0].x, corners[2].x), x1 = std::fmax(corners[0].x, corners[2].x);
    const double y0 = std::fmin(corners[0].y, corners[2].y), y1 = std::fmax(corners[0].y, corners[2].y);
    tags.tiePoints = {0, 0, 0, x0, y1, 0};
    tags.pixelScale = {(x1 - x0) / W, (y1 - y0) / H, 0};
  }
  tags.pageName = KwUtf16ToUtf8(pageName);
  const double denominator = c.GetScaleDenominator();
  if (denominator >= 1 && denominator < 2e9) {
    char software[64];
    std::snprintf(software, sizeof software, "TrHound2 (%d)", static_cast<int>(std::lround(denominator)));
    tags.software = software;
  }
  return 1;
}
