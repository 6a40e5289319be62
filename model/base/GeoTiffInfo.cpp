#include "model/base/GeoTiffInfo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/KwCodePage.h"
#include "geometry/core/VectorAngle.h"
#include "geometry/georef/GeoKeyDirectory.h"
#include "geometry/georef/GeoRefProjector.h"
#include "geometry/georef/PlaneZoneLookup.h"
#include "geometry/projection/ConformalProjection.h"
#include "graphics/image/EpsgProjection.h"
#include "graphics/image/GeoTiffTags.h"
#include "model/base/CoordInfo.h"

namespace {

constexpr double kDegPerRad = 57.29577951308232;
constexpr double kSouthFalseNorthing = 10000000;

bool Has(const KwString& text, KwStringView what) { return text.find(what) != KwString::npos; }

// Removes the first occurrence of `what` from text.
void Remove(KwString& text, KwStringView what) {
  const size_t at = text.find(what);
  if (at != KwString::npos) text.erase(at, what.size());
}

// The UTM zone of a ProjectionGeoKey code: 16001..16060 north, 16101..16160 south.
int UtmZoneOfProjection(int code, int& south) {
  const int zone = code % 100;
  if (zone < 1 || zone > 60) return 0;
  if (code / 100 == 160) return zone;
  if (code / 100 == 161) {
    south = 1;
    return zone;
  }
  return 0;
}

// The number in parentheses of the Software text, 0 when there is none.
int32_t ScaleInSoftware(const std::string& software) {
  const size_t open = software.find('(');
  if (open == std::string::npos) return 0;
  int64_t value = 0;
  size_t i = open + 1;
  for (; i < software.size() && software[i] >= '0' && software[i] <= '9' && value < 1000000000; ++i)
    value = value * 10 + (software[i] - '0');
  return i > open + 1 && i < software.size() && software[i] == ')' ? static_cast<int32_t>(value) : 0;
}

void SetFrameCorners(_FPOINT corners[4], double x0, double y0, double x1, double y1) {
  corners[0] = {x0, y0, 0};
  corners[1] = {x0, y1, 0};
  corners[2] = {x1, y1, 0};
  corners[3] = {x1, y0, 0};
}

// The frame of a plane or degree descriptor: the four corners of a rotated frame as they
// are, else the upright rectangle.
void PlaceFrame(CoordInfoData& cd, bool degrees, const _FPOINT* rotatedCorners, double x0, double y0, double x1,
                double y1) {
  _FPOINT* corners = degrees ? cd.DegCorners : cd.RectCorners;
  int32_t& mode = degrees ? cd.DegFrameMode : cd.RectFrameMode;
  if (rotatedCorners) {
    std::copy(rotatedCorners, rotatedCorners + 4, corners);
    mode = 1, cd.FreeCorners = 1;
  } else {
    mode = 0, cd.FreeCorners = 0;
    SetFrameCorners(corners, x0, y0, x1, y1);
  }
}

}  // namespace

GeoTiffInfo::GeoTiffInfo() { Reset(); }
GeoTiffInfo::~GeoTiffInfo() = default;

void GeoTiffInfo::Reset() {
  projector.reset();
  rasterTie = modelTie = _FPOINT();
  pixelScale = {1, 1, 0};
  modelType = 0;
  rasterType = 1;
  geographicType = geodeticDatum = ellipsoid = projectedCsType = 0;
  projection = 0;
  coordTransform = linearUnits = 0;
  natOriginLong = natOriginLat = falseEasting = falseNorthing = scaleAtNatOrigin = 0;
  geogLinearUnits = geogAngularUnits = 0;
  geogLinearUnitSize = geogAngularUnitSize = 0;
  semiMajorAxis = semiMinorAxis = invFlattening = 0;
  towgs84Count = 0;
  std::fill(std::begin(towgs84), std::end(towgs84), 0.0);
  hasTiePoint = hasPixelScale = hasTransformation = 0;
  std::fill(std::begin(transformation), std::end(transformation), 0.0);
  scaleDenominator = 0;
  pageName.clear();
  citation.clear();
  datumShift = 0;
  sourceEllipsoid = targetEllipsoid = EllipsoidParams();
  shiftParams = DatumShiftParams();
  shiftParams.scale = 0;
}

void GeoTiffInfo::Copy(const GeoTiffInfo& o) {
  rasterTie = o.rasterTie, modelTie = o.modelTie, pixelScale = o.pixelScale;
  modelType = o.modelType, rasterType = o.rasterType, geographicType = o.geographicType;
  geodeticDatum = o.geodeticDatum, ellipsoid = o.ellipsoid, projectedCsType = o.projectedCsType;
  projection = o.projection, coordTransform = o.coordTransform, linearUnits = o.linearUnits;
  natOriginLong = o.natOriginLong, natOriginLat = o.natOriginLat;
  falseEasting = o.falseEasting, falseNorthing = o.falseNorthing, scaleAtNatOrigin = o.scaleAtNatOrigin;
  geogLinearUnits = o.geogLinearUnits, geogLinearUnitSize = o.geogLinearUnitSize;
  geogAngularUnits = o.geogAngularUnits, geogAngularUnitSize = o.geogAngularUnitSize;
  semiMajorAxis = o.semiMajorAxis, semiMinorAxis = o.semiMinorAxis, invFlattening = o.invFlattening;
  towgs84Count = o.towgs84Count;
  std::copy(std::begin(o.towgs84), std::end(o.towgs84), towgs84);
  hasTiePoint = o.hasTiePoint, hasPixelScale = o.hasPixelScale, hasTransformation = o.hasTransformation;
  std::copy(std::begin(o.transformation), std::end(o.transformation), transformation);
  scaleDenominator = o.scaleDenominator;
  pageName = o.pageName;
  citation = o.citation;
  datumShift = o.datumShift;
  sourceEllipsoid = o.sourceEllipsoid, targetEllipsoid = o.targetEllipsoid, shiftParams = o.shiftParams;
  BuildProjector();
}

void GeoTiffInfo::SetCitation(const char* utf8) {
  if (utf8) citation = KwMultiByteToStdWString(utf8, static_cast<int>(kCpUtf8));
}

int GeoTiffInfo::SetFromTags(const GeoTiffTags& tags) {
  Reset();
  const auto finite = [](const std::vector<double>& v, size_t n) {
    return v.size() >= n && std::all_of(v.begin(), v.begin() + n, [](double x) { return std::isfinite(x); });
  };
  if (finite(tags.tiePoints, 6)) {
    const auto& t = tags.tiePoints;
    rasterTie = {t[0], t[1], t[2]};
    modelTie = {t[3], t[4], t[5]};
    hasTiePoint = 1;
  }
  if (finite(tags.pixelScale, 2)) {
    pixelScale = {tags.pixelScale[0], tags.pixelScale[1], finite(tags.pixelScale, 3) ? tags.pixelScale[2] : 0};
    hasPixelScale = 1;
  }
  if (finite(tags.transformation, 16)) {
    std::copy_n(tags.transformation.begin(), 16, transformation);
    hasTransformation = 1;
  }
  GeoKeyDirectory keys;
  keys.Parse(tags.keyDirectory, tags.doubleParams, tags.asciiParams);
  const auto getShort = [&](uint16_t key, auto& field) {
    uint32_t v = 0;
    if (keys.GetShort(key, v)) field = static_cast<std::remove_reference_t<decltype(field)>>(v);
  };
  const auto getDouble = [&](uint16_t key, double& field) {
    double v = 0;
    if (keys.GetDouble(key, v) && std::isfinite(v)) field = v;
  };
  getShort(kGeoKeyModelType, modelType);
  getShort(kGeoKeyRasterType, rasterType);
  getShort(kGeoKeyGeographicType, geographicType);
  getShort(kGeoKeyGeodeticDatum, geodeticDatum);
  getShort(kGeoKeyEllipsoid, ellipsoid);
  getShort(kGeoKeyProjectedCSType, projectedCsType);
  getShort(kGeoKeyProjection, projection);
  getShort(kGeoKeyCoordTrans, coordTransform);
  getShort(kGeoKeyLinearUnits, linearUnits);
  getShort(kGeoKeyGeogLinearUnits, geogLinearUnits);
  getShort(kGeoKeyGeogAngularUnits, geogAngularUnits);
  getDouble(kGeoKeyNatOriginLong, natOriginLong);
  getDouble(kGeoKeyNatOriginLat, natOriginLat);
  getDouble(kGeoKeyFalseEasting, falseEasting);
  getDouble(kGeoKeyFalseNorthing, falseNorthing);
  getDouble(kGeoKeyScaleAtNatOrigin, scaleAtNatOrigin);
  getDouble(kGeoKeyGeogLinearUnitSize, geogLinearUnitSize);
  getDouble(kGeoKeyGeogAngularUnitSize, geogAngularUnitSize);
  getDouble(kGeoKeySemiMajorAxis, semiMajorAxis);
  getDouble(kGeoKeySemiMinorAxis, semiMinorAxis);
  getDouble(kGeoKeyInvFlattening, invFlattening);
  double shift[7] = {};
  const int n = std::min(keys.GetDoubles(kGeoKeyTOWGS84, shift, 7), 7);
  if (std::all_of(shift, shift + n, [](double x) { return std::isfinite(x); })) {
    towgs84Count = n;
    std::copy_n(shift, n, towgs84);
  }
  scaleDenominator = ScaleInSoftware(tags.software);
  pageName = KwMultiByteToStdWString(tags.pageName, static_cast<int>(kCpUtf8));
  SetCitation(tags.asciiParams.c_str());
  return tags.HasGeoreference() ? 1 : 0;
}

int GeoTiffInfo::ToCoordInfo(CoordInfo& descriptor, int W, int H) {
  CoordInfoData& cd = descriptor.Data();
  const double sx = pixelScale.x, sy = pixelScale.y;
  const bool tieAndScale = hasTiePoint && hasPixelScale;
  // 1. The model type, when the file does not give it.
  if (modelType <= 0) {
    if (tieAndScale) {
      modelType = kModelProjected;
      double x0 = modelTie.x - rasterTie.x * sx, y0 = modelTie.y - (H - rasterTie.y) * sy;
      double x1 = x0 + W * sx, y1 = y0 + H * sy;
      if (rasterType == 2) {
        x0 -= sx / 2, y0 -= sy / 2;
        x1 = x0 + W * sx + sx, y1 = y0 + H * sy + sy;
      }
      if (x0 >= -180.1 && x1 <= 180.1 && y0 > -90 && y1 < 90) modelType = kModelGeographic;
    } else if (W > 0) {
      return 0;
    } else {
      modelType = projectedCsType == 4612 || projectedCsType == 6668 ? kModelGeographic : kModelProjectedByCode;
    }
  }
  // 2. The frame.
  int bits = 0;
  double width = sx * W, height = sy * H;
  double x0 = modelTie.x - rasterTie.x * sx, y0 = modelTie.y - (H - rasterTie.y) * sy;
  bool rotated = false;
  _FPOINT rotatedCorners[4];
  if (tieAndScale) {
    bits |= kFrameKnown;
  } else if (hasTransformation) {
    const double* t = transformation;
    const auto image = [t](double i, double j) {
      return _FPOINT{t[0] * i + t[1] * j + t[3], t[4] * i + t[5] * j + t[7], 0};
    };
    const _FPOINT origin = image(0, 0), right = image(W, 0), down = image(0, H);
    width = std::hypot(right.x - origin.x, right.y - origin.y);
    height = std::hypot(down.x - origin.x, down.y - origin.y);
    const _FPOINT centre = image(W / 2.0, H / 2.0);
    if (t[1] != 0 || t[4] != 0) {
      rotated = true;
      rotatedCorners[0] = image(0, H), rotatedCorners[1] = image(0, 0);
      rotatedCorners[2] = image(W, 0), rotatedCorners[3] = image(W, H);
    }
    x0 = centre.x - width / 2, y0 = centre.y - height / 2;
    bits |= kFrameKnown;
  }
  // 3. The datum; each rule overrides the earlier ones.
  int d = CoordInfoData::kDatumTokyo;
  switch (ellipsoid) {
    case 7019:
    case 7025:
    case 7030:
    case 7031:
    case 7032:
    case 7033:
    case 7041:
    case 7043:
    case 7049:
      d = 1, bits |= kDatumKnown;
      break;
    default:
      break;
  }
  if (geographicType == 4612 || geographicType == 4019 || geographicType == 4326) d = 1, bits |= kDatumKnown;
  if (geographicType == 6668) d = 2, bits |= kDatumKnown;
  if (projectedCsType != 0 && projectedCsType != kGeoKeyUserDefined) bits |= kDatumKnown;
  if (std::fabs(semiMajorAxis - 6378137) < 0.001) d = 1, bits |= kDatumKnown;
  // 4. A pixel that is a point reaches half a pixel further each way.
  if (rasterType == 2) {
    x0 -= sx / 2, y0 -= sy / 2;
    width += sx, height += sy;
  }
  // A frame that overflows (huge tie points or scales) is no frame: the descriptor is
  // left alone rather than given corners it cannot compute with.
  bool finite = std::isfinite(x0 + width) && std::isfinite(y0 + height) && std::isfinite(x0) && std::isfinite(y0);
  for (int i = 0; rotated && i < 4; ++i) finite = finite && std::isfinite(rotatedCorners[i].x + rotatedCorners[i].y);
  if (!finite) return 0;
  // 5, 6. Datum and Web Mercator from the datum code and the citation.
  if (geodeticDatum == 6612) d = 1;
  if (geodeticDatum == 6668 || geodeticDatum == 1128) d = 2;
  if (!citation.empty()) {
    if ((Has(citation, u"2011") && Has(citation, u"Japan")) || Has(citation, u"JGD_2011") || Has(citation, u"JGD2011"))
      d = 2;
    else if (Has(citation, u"JGD_2000") || Has(citation, u"JGD2000"))
      d = 1;
    if (Has(citation, u"Pseudo-Mercator") || Has(citation, u"Web_Mercator")) cd.Projection = 1;
  }
  // 7. The page name may carry the Web Mercator mark.
  if (!pageName.empty()) {
    if (Has(pageName, u"@Pseudo-Mercator")) {
      cd.Projection = 1;
      Remove(pageName, u"@Pseudo-Mercator");
    } else if (Has(pageName, u"Web_Mercator")) {
      cd.Projection = 1;
      Remove(pageName, u"Web_Mercator");
    }
  }
  const int datumOr4612 = d == 0 && projectedCsType == 4612 ? 1 : d;
  // 8. Web Mercator, its frame in degrees or in Web Mercator metres.
  if (cd.Projection == 1) {
    descriptor.SetCoordType(CoordInfoData::kTypeDegrees);
    bits |= kCoordTypeSet;
    double lon0 = x0, lat0 = y0, lon1 = x0 + width, lat1 = y0 + height;
    if (!(x0 > -360 && x0 < 360 && y0 > -90 && y0 < 90 && width <= 360 && height <= 180)) {
      lon0 = WebMercatorXToLon(x0), lat0 = WebMercatorYToLat(y0);
      lon1 = WebMercatorXToLon(x0 + width), lat1 = WebMercatorYToLat(y0 + height);
    }
    PlaceFrame(cd, true, nullptr, lon0, lat0, lon1, lat1);
    cd.JGD = static_cast<uint8_t>(datumOr4612);
    descriptor.Recalc();
    return bits;
  }
  // 9. Projected.
  if (modelType == kModelProjected || modelType == kModelProjectedByCode) {
    descriptor.SetCoordType(CoordInfoData::kTypePlane);
    bits |= kCoordTypeSet;
    PlaceFrame(cd, false, rotated ? rotatedCorners : nullptr, x0, y0, x0 + width, y0 + height);
    int south = 0;
    int found = CoordInfoFromEpsg(descriptor, static_cast<int>(projectedCsType), natOriginLong, natOriginLat, d, south);
    if (found == 0)
      found = CoordInfoFromEpsg(descriptor, static_cast<int>(geographicType), natOriginLong, natOriginLat, d, south);
    if (found == 0 && Has(citation, u"Japan") && Has(citation, u"Rectangular")) {
      const int zone = PlaneZoneFromRomanNumeral(citation);
      if (zone > 0) cd.RectKei = zone;
    }
    if (found != 0) bits |= kSystemIdentified;
    if (const int zone = UtmZoneOfProjection(projection, south)) {
      cd.RectKei = 0;
      cd.UtmZone = zone;
      bits |= kSystemIdentified;
    }
    if (scaleDenominator > 0) {
      cd.RectScaleDenomi = scaleDenominator;
      bits |= kScaleKnown;
    }
    // Southern UTM northings are kept without their false northing.
    if (descriptor.IsUtm() && south == 1) {
      for (_FPOINT& p : cd.RectCorners) p.y -= kSouthFalseNorthing;
    }
    if (cd.JGD == 0) cd.JGD = static_cast<uint8_t>(datumOr4612);
    descriptor.Recalc();
    BuildProjector();
    if (modelType == kModelProjectedByCode) return found != 0 ? bits : 0;
    return bits;
  }
  // 10. Geographic.
  if (modelType == kModelGeographic) {
    descriptor.SetCoordType(CoordInfoData::kTypeDegrees);
    bits |= kCoordTypeSet;
    PlaceFrame(cd, true, rotated ? rotatedCorners : nullptr, x0, y0, x0 + width, y0 + height);
    if (geodeticDatum == 6612 || projectedCsType == 4612) d = 1;
    if (geodeticDatum == 1128 || projectedCsType == 6668) d = 2;
    cd.JGD = static_cast<uint8_t>(d);
    if (scaleDenominator > 0) {
      cd.DegScaleDenomi = scaleDenominator;
      bits |= kScaleKnown;
    }
    descriptor.Recalc();
    return bits;
  }
  return 0;
}

void GeoTiffInfo::BuildProjector() {
  projector.reset();
  if (!(semiMajorAxis > 0)) return;
  if (invFlattening <= 0 && semiMinorAxis > 0 && semiMajorAxis != semiMinorAxis)
    invFlattening = semiMajorAxis / (semiMajorAxis - semiMinorAxis);
  projector = MakeTmProjector(semiMajorAxis, 1 / invFlattening, natOriginLat, natOriginLong, falseEasting,
                              falseNorthing, scaleAtNatOrigin);
  if (!projector) return;
  sourceEllipsoid = EllipsoidFromAxis(semiMajorAxis, invFlattening);
  targetEllipsoid = EllipsoidFromAxis(6378137, 298.257222101);
  if (std::fabs(semiMajorAxis - 6378137) > 0.1 && towgs84Count > 2) {
    datumShift = 1;
    shiftParams = ShiftFromTowgs84(towgs84);
  }
}

int GeoTiffInfo::GetProjectorKind() const {
  if (!projector) return 0;
  return datumShift == 1 ? 2 : 1;
}

int GeoTiffInfo::ProjToLonLat(const _FPOINT& xy, _FPOINT& out, int flags) const {
  if (!projector) return 0;
  double lat = 0, lon = 0;
  projector->Inverse(xy.x, xy.y, lat, lon);
  if ((flags & 1) != 0 || datumShift == 1) {
    DatumTransform(lat, lon, out.y, out.x, sourceEllipsoid, targetEllipsoid, towgs84Count, &shiftParams);
  } else {
    out.x = lon * kDegPerRad;
    out.y = lat * kDegPerRad;
  }
  return 1;
}

double GeoTiffInfo::GetRotation() const {
  if (transformation[0] == 0 && transformation[1] == 0) return 0;
  return DirectionAngle2Pi(transformation[0], transformation[1]);
}

int CoordInfoFromEpsg(CoordInfo& descriptor, int code, double natOriginLong, double natOriginLat, int datum,
                      int& south) {
  CoordInfoData& cd = descriptor.Data();
  const int datumOr1 = datum > 0 ? datum : 1;
  if (code == kGeoKeyUserDefined) {
    cd.Type = CoordInfoData::kTypePlane;
    cd.RectKei = FindPlaneZoneByOrigin(natOriginLong, natOriginLat);
    cd.UtmZone = 0;
    cd.JGD = static_cast<uint8_t>(datum);
    return 2;
  }
  // Only the real plane rectangular and UTM code families name a system here: another
  // projected code's last digits are not a zone.
  EpsgProjection epsg;
  if (epsg.SetCode(code) != EpsgProjection::kSupported || (epsg.RectKei <= 0 && epsg.UtmZone <= 0)) return 0;
  cd.Type = CoordInfoData::kTypePlane;
  cd.RectKei = epsg.RectKei;
  cd.UtmZone = epsg.UtmZone;
  int jgd = datumOr1;
  if (epsg.Datum == EpsgProjection::kDatumJgd2011) {
    jgd = 2;
  } else if (epsg.Datum == EpsgProjection::kDatumTokyo) {
    // Tokyo plane systems take the datum the file's other keys tell; Tokyo UTM is Tokyo.
    jgd = epsg.RectKei > 0 ? datum : 0;
  }
  cd.JGD = static_cast<uint8_t>(jgd);
  if (epsg.South) south = 1;
  return 1;
}
