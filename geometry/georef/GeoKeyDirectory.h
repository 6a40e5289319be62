#pragma once
// The GeoKey directory of a GeoTIFF file: the key table (tag 34735) with its values held
// in the table itself, in the double parameters (tag 34736) or in the ASCII parameters
// (tag 34737). Parsing resolves every key to its value, checking each reference against
// the arrays really present; building lays a key set out as the three tag arrays again.
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// GeoKey numbers of the GeoTIFF 1.0 standard.
enum : uint16_t {
  kGeoKeyModelType = 1024,
  kGeoKeyRasterType = 1025,
  kGeoKeyCitation = 1026,
  kGeoKeyGeographicType = 2048,
  kGeoKeyGeogCitation = 2049,
  kGeoKeyGeodeticDatum = 2050,
  kGeoKeyGeogPrimeMeridian = 2051,
  kGeoKeyGeogLinearUnits = 2052,
  kGeoKeyGeogLinearUnitSize = 2053,
  kGeoKeyGeogAngularUnits = 2054,
  kGeoKeyGeogAngularUnitSize = 2055,
  kGeoKeyEllipsoid = 2056,
  kGeoKeySemiMajorAxis = 2057,
  kGeoKeySemiMinorAxis = 2058,
  kGeoKeyInvFlattening = 2059,
  kGeoKeyTOWGS84 = 2062,
  kGeoKeyProjectedCSType = 3072,
  kGeoKeyPCSCitation = 3073,
  kGeoKeyProjection = 3074,
  kGeoKeyCoordTrans = 3075,
  kGeoKeyLinearUnits = 3076,
  kGeoKeyNatOriginLong = 3080,
  kGeoKeyNatOriginLat = 3081,
  kGeoKeyFalseEasting = 3082,
  kGeoKeyFalseNorthing = 3083,
  kGeoKeyCenterLong = 3088,
  kGeoKeyCenterLat = 3089,
  kGeoKeyScaleAtNatOrigin = 3092,
  kGeoKeyScaleAtCenter = 3093,
};

// Values of the model and raster type keys, and the user-defined code.
enum : uint16_t {
  kModelTypeProjected = 1,
  kModelTypeGeographic = 2,
  kRasterPixelIsArea = 1,
  kRasterPixelIsPoint = 2,
  kGeoKeyUserDefined = 32767,
};

// The TIFF tags that carry a georeference.
enum : uint16_t {
  kTagPageName = 285,
  kTagSoftware = 305,
  kTagModelPixelScale = 33550,
  kTagModelTiepoint = 33922,
  kTagModelTransformation = 34264,
  kTagGeoKeyDirectory = 34735,
  kTagGeoDoubleParams = 34736,
  kTagGeoAsciiParams = 34737,
};

class GeoKeyDirectory {
 public:
  enum : int { kParseOk = 1, kParseBadHeader = 0 };

  // Reads the three tag arrays. Keys whose values lie outside the arrays, or that name
  // an unknown location, are skipped; a directory whose header is missing or claims more
  // keys than the table holds keeps the keys that are there. kParseBadHeader (nothing
  // kept) when even the header is missing or is not version 1.
  int Parse(std::span<const uint16_t> directory, std::span<const double> doubles, std::string_view ascii);
  void Clear() { m_keys.clear(); }
  bool Has(uint16_t key) const { return m_keys.count(key) != 0; }
  size_t Size() const { return m_keys.size(); }

  // A short key's value (or the first of a short array); false when absent or of
  // another kind.
  bool GetShort(uint16_t key, uint32_t& out) const;
  // A double key's first value; false when absent or of another kind.
  bool GetDouble(uint16_t key, double& out) const;
  // Up to `capacity` values of a double key; the number of values the key holds.
  int GetDoubles(uint16_t key, double* out, int capacity) const;
  // An ASCII key's text without the closing "|".
  bool GetAscii(uint16_t key, std::string& out) const;

  void SetShort(uint16_t key, uint16_t value);
  void SetDoubles(uint16_t key, std::span<const double> values);
  void SetDouble(uint16_t key, double value) { SetDoubles(key, std::span<const double>(&value, 1)); }
  void SetAscii(uint16_t key, std::string_view text);

  // Version 1.1.0 directory, keys in ascending order; ASCII values end in "|".
  void Build(std::vector<uint16_t>& directory, std::vector<double>& doubles, std::string& ascii) const;

 private:
  struct Value {
    int kind = 0;  // 1 shorts, 2 doubles, 3 text
    std::vector<uint16_t> shorts;
    std::vector<double> doubles;
    std::string text;
  };
  std::map<uint16_t, Value> m_keys;
};
