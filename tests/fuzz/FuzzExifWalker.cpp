// Photos from outside through the EXIF directory walker (both readers) and the splice of a
// new EXIF segment: every offset and count stays inside the segment, and a spliced JPEG
// holds exactly one EXIF segment that the walker reads back.
#include "FuzzRasterSupport.h"
#include "raster/files/JpegInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  const std::span<const uint8_t> bytes(data, size);
  JpegInfo a, b;
  a.ParseExif(bytes);
  b.ParseGdiplus(bytes);
  ExifGpsRecord record;
  b.GetRecord(record);
  if (record.mapDatum[31] != 0 || record.dateTime[31] != 0) __builtin_trap();
  _FPOINT p;
  p.x = 139.5, p.y = 35.25, p.z = 12;
  const auto spliced = SpliceExifSegment(bytes, BuildGpsExifSegment(&p, 90, u"1:2:3", u"2020:01:02", u"c"));
  if (spliced.empty()) return 0;
  JpegInfo back;
  if (back.ParseExif(spliced) != 1) __builtin_trap();
  return 0;
}
