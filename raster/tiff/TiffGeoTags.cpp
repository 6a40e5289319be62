#include "raster/tiff/TiffGeoTags.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/KwCodePage.h"
#include "graphics/image/GeoTiffTags.h"
#include "model/base/CoordInfo.h"
#include "model/base/GeoTiffInfo.h"
#include "model/base/GeoTiffKeys.h"
#include "raster/tiff/TiffTagAccess.h"

namespace {

constexpr ttag_t kPixelScale = 33550, kTiepoint = 33922, kTransformation = 34264, kKeyDirectory = 34735,
                 kDoubleParams = 34736, kAsciiParams = 34737;

// The key directory being built: entries in the order added (the callers add them in
// ascending key order), the doubles and the citation they refer to.
struct KeyBuilder {
  std::vector<uint16_t> entries;
  std::vector<double> doubles;
  void Short(uint16_t key, int value) {
    entries.insert(entries.end(), {key, 0, 1, static_cast<uint16_t>(value)});
  }
  void Double(uint16_t key, double value) {
    entries.insert(entries.end(), {key, static_cast<uint16_t>(kDoubleParams), 1, static_cast<uint16_t>(doubles.size())});
    doubles.push_back(value);
  }
  void Citation(uint16_t key, const std::string& citation) {
    if (!citation.empty())
      entries.insert(entries.end(), {key, static_cast<uint16_t>(kAsciiParams), static_cast<uint16_t>(citation.size()), 0});
  }
};

// An entry whose value stands in GeoDoubleParams, kept until the doubles are read.
struct HeldEntry {
  uint16_t location = 0, count = 0, index = 0;
  bool present = false;
};

}  // namespace

void TiffRegisterGeoTags(TIFF* tif) {
  if (tif) RegisterGeoTiffTagTypesOn(tif);
}

TIFF* TiffOpenGeo(const KwString& path, const char* mode) {
  RegisterGeoTiffTagTypes();
  TIFF* tif = TIFFOpen(KwUtf16ToUtf8(path).c_str(), mode);
  TiffRegisterGeoTags(tif);
  return tif;
}

int TiffScaleInSoftware(const char* text) {
  if (!text) return 0;
  const char* p = std::strchr(text, '(');
  if (!p) return 0;
  ++p;
  while (*p == ' ' || *p == '\t') ++p;
  int64_t value = 0;
  while (*p >= '0' && *p <= '9' && value < 0x7FFFFFFF) value = value * 10 + (*p++ - '0');
  return value > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value);
}

int TiffScaleForSoftware(const CoordInfo& c) {
  const double d = c.GetScaleDenominator();
  return std::isfinite(d) && std::fabs(d) < 2e9 ? static_cast<int>(d) : 0;
}

int TiffProjectedCode(const CoordInfo& c) {
  const CoordInfoData& cd = c.Data();
  if (c.IsDegree()) return c.IsJgd2011() ? 6668 : c.IsJgd() ? 4612 : 4301;
  if (c.IsUtm()) {
    const int zone = cd.UtmZone;
    if (zone >= 51 && zone <= 55) return c.IsJgd() ? zone + 3046 : zone + 3041;
    return zone + 32600;
  }
  const int k = cd.RectKei;
  return c.IsJgd2011() ? k + 6668 : c.IsJgd() ? k + 2442 : k + 30160;
}

void TiffBuildGeoArrays(const GeoTiffKeys& keys, int W, int H, int code2048, int code3072, TiffGeoArrays& out) {
  out = TiffGeoArrays();
  const CoordInfo& c = *keys.descriptor;
  _FRECT e;
  c.GetExtent(e);
  if (keys.hasTransformation) {
    out.transformation = true;
    std::copy_n(keys.transformation, 16, out.matrix);
  } else {
    out.pixelScale[0] = (e.maxx - e.minx) / W, out.pixelScale[1] = (e.maxy - e.miny) / H;
    out.tiePoint[3] = e.minx, out.tiePoint[4] = e.maxy;
  }
  KeyBuilder k;
  k.Short(1024, c.IsDegree() ? 2 : 1);
  k.Short(1025, 1);
  if (!keys.userDefined) k.Short(2048, code2048);
  k.Short(2050, keys.geodeticDatum);
  k.Short(2056, c.IsJgd() ? 7019 : 7004);
  if (keys.userDefined) {
    k.Short(3072, 32767);
    k.Citation(3073, keys.citation);
    k.Short(3074, keys.projection);
    k.Short(3075, keys.coordTransform);
    k.Short(3076, keys.linearUnits);
    k.Double(3080, keys.natOriginLong);
    k.Double(3081, keys.natOriginLat);
    k.Double(3082, keys.falseEasting);
    k.Double(3083, keys.falseNorthing);
    k.Double(3092, keys.scale);
  } else {
    k.Short(3072, code3072);
    k.Citation(3073, keys.citation);
  }
  out.directory = {1, 1, 0, static_cast<uint16_t>(k.entries.size() / 4)};
  out.directory.insert(out.directory.end(), k.entries.begin(), k.entries.end());
  out.doubles = std::move(k.doubles);
  out.citation = keys.citation;
}

int TiffWriteGeoKeys(TIFF* tif, const GeoTiffKeys* keys, int W, int H, int options) {
  if (!tif || !keys || !keys->HasCoordInfo()) return 0;
  TiffRegisterGeoTags(tif);
  const CoordInfo& c = *keys->descriptor;
  char text[1024];
  if (!(options & kTiffGeoNoSoftware)) {
    std::snprintf(text, sizeof text, "VLT(%d)", TiffScaleForSoftware(c));
    TIFFSetField(tif, TIFFTAG_SOFTWARE, text);
  }
  std::snprintf(text, sizeof text, "%s", KwWideToStdString(keys->pageName, kCpOem).c_str());
  TIFFSetField(tif, TIFFTAG_PAGENAME, text);

  TiffGeoArrays a;
  TiffBuildGeoArrays(*keys, W, H, keys->crsCode, TiffProjectedCode(c), a);
  if (a.transformation) {
    TIFFSetField(tif, kTransformation, 16u, a.matrix);
  } else {
    TIFFSetField(tif, kPixelScale, 3u, a.pixelScale);
    TIFFSetField(tif, kTiepoint, 6u, a.tiePoint);
  }
  TIFFSetField(tif, kKeyDirectory, static_cast<uint32_t>(a.directory.size()), a.directory.data());
  if (!a.doubles.empty()) TIFFSetField(tif, kDoubleParams, static_cast<uint32_t>(a.doubles.size()), a.doubles.data());
  if (!a.citation.empty()) TIFFSetField(tif, kAsciiParams, a.citation.c_str());
  return 1;
}

int TiffReadGeoKeys(TIFF* tif, GeoTiffInfo* info) {
  if (!tif || !info) return 0;
  GeoTiffInfo& g = *info;
  g.Reset();
  TiffRegisterGeoTags(tif);
  std::string text;
  if (tifftag::GetAscii(tif, TIFFTAG_PAGENAME, text)) g.pageName = KwMultiByteToStdWString(text, kCpOem);
  if (tifftag::GetAscii(tif, TIFFTAG_SOFTWARE, text)) g.scaleDenominator = TiffScaleInSoftware(text.c_str());

  std::vector<double> values;
  if (tifftag::GetArray(tif, kTransformation, values) && values.size() >= 16) {
    std::copy_n(values.begin(), 16, g.transformation);
    g.hasTransformation = 1;
  }
  if (tifftag::GetArray(tif, kTiepoint, values) && values.size() >= 6) {
    g.rasterTie = {values[0], values[1], 0};
    g.modelTie = {values[3], values[4], 0};
    g.hasTiePoint = 1;
  }
  if (tifftag::GetArray(tif, kPixelScale, values) && values.size() >= 3) {
    g.pixelScale = {values[0], values[1], values[2]};
    g.hasPixelScale = 1;
  }

  // Entries whose values are doubles, by key.
  HeldEntry originLong, originLat, falseEasting, falseNorthing, scale, linearSize, angularSize, semiMajor,
      semiMinor, invFlattening, towgs84;
  const auto hold = [](HeldEntry& h, const uint16_t* e) { h = {e[1], e[2], e[3], true}; };
  std::vector<uint16_t> dir;
  if (tifftag::GetArray(tif, kKeyDirectory, dir)) {
    for (size_t i = 1; i + 1 <= dir.size() / 4; ++i) {
      const uint16_t* e = &dir[4 * i];
      const uint16_t v = e[3];
      switch (e[0]) {
        case 1024: g.modelType = v; break;
        case 1025: g.rasterType = v; break;
        case 2048: g.geographicType = v; break;
        case 2050: g.geodeticDatum = v; break;
        case 2052: g.geogLinearUnits = v; break;
        case 2054: g.geogAngularUnits = v; break;
        case 2056: g.ellipsoid = v; break;
        case 3072: g.projectedCsType = v; break;
        case 3074: g.projection = v; break;
        case 3075: g.coordTransform = v; break;
        case 3076: g.linearUnits = v; break;
        case 2053: hold(linearSize, e); break;
        case 2055: hold(angularSize, e); break;
        case 2057: hold(semiMajor, e); break;
        case 2058: hold(semiMinor, e); break;
        case 2059: hold(invFlattening, e); break;
        case 2062: hold(towgs84, e); break;
        case 3080: hold(originLong, e); break;
        case 3081: hold(originLat, e); break;
        case 3082: hold(falseEasting, e); break;
        case 3083: hold(falseNorthing, e); break;
        case 3092: hold(scale, e); break;
        default: break;
      }
    }
  }
  if (tifftag::GetAscii(tif, kAsciiParams, text) && !text.empty()) g.SetCitation(text.c_str());

  std::vector<double> d;
  if (!tifftag::GetArray(tif, kDoubleParams, d)) return 1;
  const auto valid = [&](const HeldEntry& h) { return h.present && h.location == kDoubleParams && h.index < d.size(); };
  const auto take = [&](const HeldEntry& h, double& field) {
    if (valid(h)) field = d[h.index];
  };
  if (valid(originLong)) g.natOriginLong = d[originLong.index];
  else if (!d.empty()) g.natOriginLong = d[0];
  if (valid(originLat)) g.natOriginLat = d[originLat.index];
  else if (d.size() >= 2) g.natOriginLat = d[1];
  take(falseEasting, g.falseEasting);
  take(falseNorthing, g.falseNorthing);
  take(scale, g.scaleAtNatOrigin);
  take(linearSize, g.geogLinearUnitSize);
  take(angularSize, g.geogAngularUnitSize);
  take(semiMajor, g.semiMajorAxis);
  take(semiMinor, g.semiMinorAxis);
  take(invFlattening, g.invFlattening);
  if (valid(towgs84)) {
    // At most seven values, and never past the end of the doubles.
    size_t n = std::min<size_t>(towgs84.count, 7);
    n = std::min(n, d.size() - towgs84.index);
    g.towgs84Count = static_cast<int32_t>(n);
    for (size_t i = 0; i < n; ++i) g.towgs84[i] = d[towgs84.index + i];
  }
  return 1;
}
