#pragma once
// The bridge to the raster decoders that sit outside the image codecs: a table of entry
// slots and the operations the raster image layer and the wide-area raster reader call to
// learn an image's size and georeference, read it whole or a reduced region of it into a
// packed DIB, and save a DIB. JPEG 2000 is bound to our openjpeg reader; ECW and MrSID have
// no free decoder, so their slots stay empty (ECW) or answer "not available" (MrSID), and
// the operations say so through the last error.
#include <array>
#include <cstdint>
#include <string>

#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "platform/KwString.h"

class KwProgress;

// First decoder's information record: 88 bytes.
struct ExtRasterInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bands = 0;
  std::array<uint8_t, 76> rest{};  // passed through to the caller unread
};
static_assert(sizeof(ExtRasterInfo) == 88);

// Second decoder's size record.
struct ExtRaster2Size {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerPixel = 0;
};
// Second decoder's georeference record: four doubles passed through unread.
using ExtRaster2Geo = std::array<double, 4>;

// Progress callback handed to a decoder: percent done in, nonzero back when cancelled.
using ExtRasterProgressFn = int (*)(int percent);

struct ExtRasterSlots {
  // First decoder, narrow paths.
  int (*save)(const char* path, PackedDib* dib, const void* params, ExtRasterProgressFn) = nullptr;
  int (*info)(const char* path, ExtRasterInfo* info) = nullptr;
  int (*load)(const char* path, PackedDib* dib, ExtRasterProgressFn) = nullptr;
  int (*loadEx)(const char* path, PackedDib* dib, int left, int top, int right, int bottom,
                ExtRasterProgressFn) = nullptr;
  // First decoder, UTF-16 paths.
  int (*infoW)(const char16_t* path, ExtRasterInfo* info) = nullptr;
  int (*loadW)(const char16_t* path, PackedDib* dib, ExtRasterProgressFn) = nullptr;
  int (*loadExW)(const char16_t* path, PackedDib* dib, int left, int top, int right, int bottom,
                 ExtRasterProgressFn) = nullptr;
  // Second decoder (MrSID and JPEG 2000), narrow paths; nonzero is success.
  int (*sidInfo)(const char* path, ExtRaster2Size* size, ExtRaster2Geo* geo) = nullptr;
  int (*sidRead)(const char* path, PackedDib* dib, int left, int top, double scale, ExtRasterProgressFn) = nullptr;
  int (*j2kInfo)(const char* path, ExtRaster2Size* size, ExtRaster2Geo* geo) = nullptr;
  int (*j2kRead)(const char* path, PackedDib* dib, int left, int top, double scale, ExtRasterProgressFn) = nullptr;
};

// The process-wide slots, bound on first use to the decoders this build has. Decoder calls
// are made from one thread at a time.
ExtRasterSlots& ExtRasterBindings();
// The slots as first bound (tests put them back after changing them).
ExtRasterSlots ExtRasterDefaultBindings();

enum : int32_t {
  kExtRasterNoLibrary = -9,  // first decoder: no library entry
  kExtRasterNoPath = -1,
  kExtRaster2NoLibrary = -1,  // second decoder codes
  kExtRaster2NoPath = -2,
  kExtRaster2InfoFailed = -3,
  kExtRaster2NoMemory = -4,
  kExtRaster2ReadFailed = -5,
};

// First decoder.
int ExtRasterSave(const KwString& path, PackedDib* dib, const void* params, KwProgress* progress);
int ExtRasterGetInfo(const KwString& path, ExtRasterInfo* info, BITMAPINFOHEADER* header);
int ExtRasterGetInfoW(const KwString& path, ExtRasterInfo* info, BITMAPINFOHEADER* header);
PackedDib ExtRasterReadImage(const KwString& path, ExtRasterInfo* info, int32_t* status, KwProgress* progress);
PackedDib ExtRasterReadImageW(const KwString& path, ExtRasterInfo* info, int32_t* status, KwProgress* progress);
// Reads region (image pixels, inclusive) at `factor` output pixels per image pixel; the
// region fitted to the image is left in `region`.
PackedDib ExtRasterReadRegion(const KwString& path, _LRECT& region, double factor, int32_t* status,
                              KwProgress* progress);
PackedDib ExtRasterReadRegionW(const KwString& path, _LRECT& region, double factor, int32_t* status,
                               KwProgress* progress);

// Second decoder.
bool IsJp2Path(const KwString& path);
int ExtRaster2GetInfo(const KwString& path, BITMAPINFOHEADER* header, ExtRaster2Geo* geo, std::string& narrowPath);
int ExtRaster2ReadInfo(const KwString& path, BITMAPINFOHEADER* header, ExtRaster2Geo* geo);
PackedDib ExtRaster2ReadImage(const KwString& path, ExtRaster2Geo* geo, int32_t* status, KwProgress* progress);
PackedDib ExtRaster2ReadRegion(const KwString& path, _LRECT& region, double factor, int32_t* status,
                               KwProgress* progress);
// The factor the second decoder reads at: powers of two from 2 up, 0.5 or 0.25 below, else 1.
double ExtRaster2SnapFactor(double factor);

// The JPEG 2000 entries (openjpeg), as bound to the second decoder's slots.
int J2kReadInfo(const char* path, ExtRaster2Size* size, ExtRaster2Geo* geo);
int J2kRead(const char* path, PackedDib* dib, int left, int top, double scale, ExtRasterProgressFn progress);
