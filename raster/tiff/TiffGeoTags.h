#pragma once
// GeoTIFF tags of the TIFF files written and read through libtiff: the tag definitions,
// the key set of a coordinate descriptor written into the current directory, and the
// tags of the current directory read back into a georeference record.
#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/KwString.h"

class GeoTiffKeys;
class GeoTiffInfo;

// Option bit of TiffWriteGeoKeys: no Software text.
inline constexpr int kTiffGeoNoSoftware = 1;

// Makes the GeoTIFF tags (and the no-data text 42113) known to the handle; nothing for
// null. Harmless when repeated.
void TiffRegisterGeoTags(TIFF* tif);
// Opens the path (UTF-16; handed to libtiff as UTF-8) with the mode text ("r", "w", "w8")
// and registers the tags. Null when libtiff cannot open it.
TIFF* TiffOpenGeo(const KwString& path, const char* mode);
// Sets the GeoTIFF tags, PageName and (unless kTiffGeoNoSoftware) Software of the
// directory being written, for an image of width x height pixels. 1 when set; 0 (nothing
// set) for a null handle or key set, or a key set without a usable descriptor.
int TiffWriteGeoKeys(TIFF* tif, const GeoTiffKeys* keys, int width, int height, int options);
// Resets the record and fills it from the current directory: 1, also without any GeoTIFF
// tag; 0 only for a null handle or record.
int TiffReadGeoKeys(TIFF* tif, GeoTiffInfo* info);

// The GeoTIFF values of a key set for an image of width x height pixels, as both TIFF
// roads write them: the frame (transformation, or pixel scale and tie point), the key
// directory in ascending key order, its doubles and the citation. `code2048` goes to
// GeographicTypeGeoKey (left out for user-defined keys), `code3072` to
// ProjectedCSTypeGeoKey unless the keys are user-defined.
struct TiffGeoArrays {
  bool transformation = false;
  double matrix[16] = {};
  double pixelScale[3] = {};
  double tiePoint[6] = {};
  std::vector<uint16_t> directory;
  std::vector<double> doubles;
  std::string citation;
};
void TiffBuildGeoArrays(const GeoTiffKeys& keys, int width, int height, int code2048, int code3072,
                        TiffGeoArrays& out);

// The map scale denominator in a Software text: the decimal number right after the first
// "(" (leading blanks skipped), 0 without "(" or digits.
int TiffScaleInSoftware(const char* text);
// The ProjectedCSTypeGeoKey the writer derives from a descriptor that is not user-defined.
class CoordInfo;
int TiffProjectedCode(const CoordInfo& descriptor);
// The map scale denominator written as "VLT(%d)", truncated (0 when out of range).
int TiffScaleForSoftware(const CoordInfo& descriptor);
