#include "graphics/image/GeoTiffTags.h"

#include <tiffio.h>

#include <algorithm>
#include <mutex>

#include "graphics/image/KwImageCodecs.h"
#include "graphics/image/KwImageStream.h"
#include "platform/KwLastError.h"

namespace {

constexpr ttag_t kPixelScale = 33550, kTiepoint = 33922, kTransformation = 34264, kKeyDirectory = 34735,
                 kDoubleParams = 34736, kAsciiParams = 34737;

// Counts beyond these are not georeference data: a file claiming more is read no further.
constexpr uint32_t kMaxDoubles = 1u << 20;
constexpr uint32_t kMaxShorts = 4 * 0x10000;

char kNamePixelScale[] = "ModelPixelScaleTag";
char kNameTiepoint[] = "ModelTiepointTag";
char kNameTransformation[] = "ModelTransformationTag";
char kNameKeyDirectory[] = "GeoKeyDirectoryTag";
char kNameDoubleParams[] = "GeoDoubleParamsTag";
char kNameAsciiParams[] = "GeoASCIIParamsTag";
char kNameNoData[] = "NoDataValue";

const TIFFFieldInfo kGeoFields[] = {
    {kPixelScale, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, kNamePixelScale},
    {kTiepoint, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, kNameTiepoint},
    {kTransformation, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, kNameTransformation},
    {kKeyDirectory, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_SHORT, FIELD_CUSTOM, 1, 1, kNameKeyDirectory},
    {kDoubleParams, TIFF_VARIABLE2, TIFF_VARIABLE2, TIFF_DOUBLE, FIELD_CUSTOM, 1, 1, kNameDoubleParams},
    {kAsciiParams, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, kNameAsciiParams},
    // The no-data text of sample-format rasters (libtiff may know it already; a known tag
    // is left as it is).
    {42113, -1, -1, TIFF_ASCII, FIELD_CUSTOM, 1, 0, kNameNoData},
};

TIFFExtendProc g_parentExtender = nullptr;

void ExtendWithGeoTags(TIFF* tif) {
  TIFFMergeFieldInfo(tif, kGeoFields, sizeof(kGeoFields) / sizeof(kGeoFields[0]));
  if (g_parentExtender) g_parentExtender(tif);
}

template <class T>
void GetArray(TIFF* tif, ttag_t tag, std::vector<T>& out, uint32_t limit) {
  uint32_t count = 0;
  T* values = nullptr;
  if (TIFFGetField(tif, tag, &count, &values) == 1 && values && count > 0 && count <= limit)
    out.assign(values, values + count);
}

void GetText(TIFF* tif, ttag_t tag, std::string& out) {
  const char* text = nullptr;
  if (TIFFGetField(tif, tag, &text) == 1 && text) out = text;
}

template <class T>
void SetArray(TIFF* tif, ttag_t tag, const std::vector<T>& values) {
  if (!values.empty()) TIFFSetField(tif, tag, static_cast<uint32_t>(values.size()), values.data());
}

}  // namespace

void RegisterGeoTiffTagTypes() {
  static std::once_flag once;
  std::call_once(once, [] { g_parentExtender = TIFFSetTagExtender(ExtendWithGeoTags); });
}

void RegisterGeoTiffTagTypesOn(TIFF* tif) {
  RegisterGeoTiffTagTypes();
  if (tif) TIFFMergeFieldInfo(tif, kGeoFields, sizeof(kGeoFields) / sizeof(kGeoFields[0]));
}

bool ReadGeoTiffTags(KwImageStream& in, GeoTiffTags& out) {
  out.Clear();
  uint8_t sig[4] = {};
  if (in.Read(sig, 4) != 4 || !((sig[0] == 'I' && sig[1] == 'I') || (sig[0] == 'M' && sig[1] == 'M')) || !in.Seek(0)) {
    KwSetLastError(kKwErrBadFormat, "not a TIFF image");
    return false;
  }
  TIFF* tif = kwimage::OpenTiffStream(in, "rm");
  if (!tif) {
    KwSetLastError(kKwErrBadFormat, "not a TIFF image");
    return false;
  }
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &out.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &out.height);
  GetArray(tif, kTiepoint, out.tiePoints, kMaxDoubles);
  GetArray(tif, kPixelScale, out.pixelScale, kMaxDoubles);
  GetArray(tif, kTransformation, out.transformation, kMaxDoubles);
  GetArray(tif, kKeyDirectory, out.keyDirectory, kMaxShorts);
  GetArray(tif, kDoubleParams, out.doubleParams, kMaxDoubles);
  GetText(tif, kAsciiParams, out.asciiParams);
  GetText(tif, TIFFTAG_PAGENAME, out.pageName);
  GetText(tif, TIFFTAG_SOFTWARE, out.software);
  TIFFClose(tif);
  return true;
}

bool ReadGeoTiffTagsFile(const KwString& path, GeoTiffTags& out) {
  out.Clear();
  KwFileReadStream stream(path);
  return stream.IsOpen() && ReadGeoTiffTags(stream, out);
}

namespace kwimage {

void WriteGeoTiffTags(TIFF* tif, const GeoTiffTags& tags) {
  SetArray(tif, kPixelScale, tags.pixelScale);
  SetArray(tif, kTiepoint, tags.tiePoints);
  SetArray(tif, kTransformation, tags.transformation);
  SetArray(tif, kKeyDirectory, tags.keyDirectory);
  SetArray(tif, kDoubleParams, tags.doubleParams);
  if (!tags.asciiParams.empty()) TIFFSetField(tif, kAsciiParams, tags.asciiParams.c_str());
  if (!tags.pageName.empty()) TIFFSetField(tif, TIFFTAG_PAGENAME, tags.pageName.c_str());
  if (!tags.software.empty()) TIFFSetField(tif, TIFFTAG_SOFTWARE, tags.software.c_str());
}

}  // namespace kwimage
