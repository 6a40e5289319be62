#pragma once
// The georeference tags of a TIFF image as they stand in the file: model tie points, pixel
// scale and transformation, the GeoKey directory with its double and ASCII parameters, and
// the page name and software texts. The keys themselves are read by GeoKeyDirectory.
// Reading takes the first image of the file; writing goes through the TIFF encoder (set
// KwWIC::m_geoTiffTags, or EncodeInput::geoTags).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/KwString.h"

class KwImageStream;

struct GeoTiffTags {
  std::vector<double> tiePoints;       // ModelTiepointTag: I, J, K, X, Y, Z, ...
  std::vector<double> pixelScale;      // ModelPixelScaleTag: sx, sy, sz
  std::vector<double> transformation;  // ModelTransformationTag: 16 values, row by row
  std::vector<uint16_t> keyDirectory;  // GeoKeyDirectoryTag
  std::vector<double> doubleParams;    // GeoDoubleParamsTag
  std::string asciiParams;             // GeoAsciiParamsTag
  std::string pageName;                // PageName
  std::string software;                // Software
  uint32_t width = 0, height = 0;      // image size in pixels (read only)

  void Clear() { *this = GeoTiffTags(); }
  bool HasGeoreference() const {
    return !keyDirectory.empty() || !tiePoints.empty() || !pixelScale.empty() || !transformation.empty();
  }
};

// The georeference tags of the first image of a TIFF stream. false (last error set) when
// the stream is not a readable TIFF; a TIFF without georeference gives true and empty tags.
bool ReadGeoTiffTags(KwImageStream& in, GeoTiffTags& out);
bool ReadGeoTiffTagsFile(const KwString& path, GeoTiffTags& out);

// Makes libtiff know the GeoTIFF tags (their types and counts) in every file it opens
// from now on. Idempotent and thread-safe; the readers and the encoder call it.
void RegisterGeoTiffTagTypes();
// The same definitions merged into one open handle (for a handle opened before the
// registration); tags the handle already knows are left as they are.
void RegisterGeoTiffTagTypesOn(struct tiff* tif);
