#pragma once
// The image kit's TIFF road (used when "SystemEnvMgr"/"LibTIFF" is 0): a save that writes
// its own little-endian directory (strips of 16,384 bytes, its own GeoTIFF key choices,
// PageName, Software with the map scale, DocumentName), an information call and a load
// that read the directory themselves with fixed caps. The codecs are libtiff's. Every call
// keeps its key set and georeference record to itself, so calls may run side by side.
// Results: 0 success or a negative code: -3 a strip not written, -4 not opened, -6 not a
// TIFF or a damaged directory, -9 a compression the depth cannot have, -10 not created,
// -14 no memory, -998 a JPEG-compressed file (not loaded).
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "raster/kit/KitImage.h"

class CoordInfo;
class GeoTiffInfo;
class KwProgress;

enum : int {
  kKitTiffErrStrip = -3,
  kKitTiffErrOpen = -4,
  kKitTiffErrFormat = -6,
  kKitTiffErrCompression = -9,
  kKitTiffErrCreate = -10,
  kKitTiffErrMemory = -14,
  kKitTiffErrJpeg = -998,
};
// Options word of a save: bits 0-7 the compression index (0 none, 1 LZW, 2 PackBits, 3
// and 4 CCITT modified Huffman, 5 CCITT group 4), 0x200 CMYK.
inline constexpr int kKitTiffCmyk = 0x200;

// One image file directory as the road reads it.
struct KitTiffDir {
  uint32_t width = 0, height = 0;
  uint16_t bitsPerSample = 1, samples = 1, compression = 1, photometric = 0, planar = 1;
  int bits = 1;  // samples x bits per sample, 8 x 3 = 24, 8 x 4 = 32
  uint32_t colorMapCount = 0;
  double xres = 72, yres = 72;
  uint16_t unit = 2;
  uint16_t entries = 0;
  uint64_t nextDirectory = 0;
  uint64_t pageNumberEntryAt = 0, nextFieldAt = 0;
};

// The bytes of a TIFF file, by offset.
class KitTiffSource {
 public:
  virtual ~KitTiffSource() = default;
  virtual bool Read(uint64_t offset, void* buffer, size_t size) = 0;
};
class KitTiffMemorySource : public KitTiffSource {
 public:
  KitTiffMemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Read(uint64_t offset, void* buffer, size_t size) override;

 private:
  const uint8_t* m_data;
  size_t m_size;
};

// The header of a TIFF ("II" or "MM", 42): the byte order and the first directory's
// offset. -6 for anything else.
int KitReadTiffHeader(KitTiffSource& in, bool& bigEndian, uint64_t& firstDirectory);
// Reads the directory at `offset` into `dir` and its georeference into `info` (reset
// first). 0 or -6.
int KitReadTiffDirGeo(KitTiffSource& in, bool bigEndian, uint64_t offset, KitTiffDir& dir, GeoTiffInfo& info);

// Writes the packed DIB as a new one-page TIFF (through a sibling of the target that
// replaces it only when complete). `name` may be null; `citation` is accepted and not
// written.
int KitSaveTifGeo(const KwString& path, const PackedDib& dib, KwProgress* progress, int options, int dpi, int page,
                  const CoordInfo* descriptor, int planeSwitch, const char* citation, const char16_t* name);
// The directory of the page (-1 the first) without pixels: a 40-byte header, the x
// resolution, the georeference (optional) and 512 in cmyk for an 8-bit CMYK file.
int KitTiffInfoGeo(const KwString& path, BITMAPINFOHEADER* header, int* xres, int page, GeoTiffInfo* georef,
                   int* cmyk);
// The page's pixels into `image`, with the compression index it was stored with (plus
// 0x200 for 8-bit CMYK), the x resolution and the georeference (optional).
int KitLoadTifGeo(const KwString& path, KitImage* image, KwProgress* progress, int* compressionIndex, int* xres,
                  int page, GeoTiffInfo* georef);

// The code the road writes in GeographicTypeGeoKey and ProjectedCSTypeGeoKey.
int KitRoadCode(const CoordInfo& descriptor);
