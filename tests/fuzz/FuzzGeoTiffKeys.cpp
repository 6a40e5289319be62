// GeoTIFF files from outside: the georeference tags are read through libtiff, the GeoKey
// directory is resolved against the arrays really present, and the record is turned into
// a descriptor (with its projector) for a few image sizes, so that hostile counts,
// offsets, codes and numbers are exercised end to end. The keys written back for the
// descriptor are read again too.
#include <cstddef>
#include <cstdint>

#include "graphics/image/GeoTiffTags.h"
#include "graphics/image/KwImageStream.h"
#include "model/base/CoordInfo.h"
#include "model/base/GeoTiffInfo.h"
#include "model/base/GeoTiffKeys.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  KwMemoryStream stream(std::span<const uint8_t>(data, size));
  GeoTiffTags tags;
  if (!ReadGeoTiffTags(stream, tags)) return 0;
  GeoTiffInfo info;
  info.SetFromTags(tags);
  for (int width : {0, static_cast<int>(tags.width & 0xFFFF)}) {
    GeoTiffInfo copy(info);
    CoordInfo descriptor;
    if (!copy.ToCoordInfo(descriptor, width, static_cast<int>(tags.height & 0xFFFF))) continue;
    _FPOINT ll;
    copy.ProjToLonLat(descriptor.Data().RectCorners[0], ll, 1);
    copy.GetRotation();
    GeoTiffKeys keys;
    keys.FromCoordInfo(&descriptor, width, 2);
    keys.SetPlaneRectangular(1);
    GeoTiffTags written;
    keys.ToTags(written, width, 2);
    GeoTiffInfo back;
    back.SetFromTags(written);
  }
  return 0;
}
