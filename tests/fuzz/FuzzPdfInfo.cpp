// The PDF byte scan on outside files: georeference (raw bytes and inflated streams), the
// document information and the XMP packet, through the file reader as the image loader
// calls it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "raster/pdf/VltPdfInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  const std::span<const uint8_t> bytes(data, size);
  _FPOINT corners[4];
  int32_t system = 0;
  std::vector<_BPOS> points;
  std::vector<double> params;
  PdfReadGeoreference(bytes, corners, system, &points, &params);
  PdfInflateAllStreams(bytes, 1 << 20);
  PdfDatumFromWkt(bytes);
  VltPdfInfo info;
  PdfReadMetadataBytes(info, bytes, kPdfReadGeo | kPdfReadInfo | kPdfReadXmp);
  return 0;
}
