#pragma once
// Values of custom and standard tags of the current libtiff directory, whatever way the
// tag is defined (with a counted value or a plain one, a 16- or 32-bit count).
#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

namespace tifftag {

// True with the text when the tag is present with a non-null value.
inline bool GetAscii(TIFF* tif, ttag_t tag, std::string& out) {
  out.clear();
  const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
  if (!field) return false;
  const char* text = nullptr;
  if (TIFFFieldPassCount(field)) {
    if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
      uint32_t n = 0;
      if (TIFFGetField(tif, tag, &n, &text) != 1 || !text) return false;
      out.assign(text, strnlen(text, n));
    } else {
      uint16_t n = 0;
      if (TIFFGetField(tif, tag, &n, &text) != 1 || !text) return false;
      out.assign(text, strnlen(text, n));
    }
    return true;
  }
  if (TIFFGetField(tif, tag, &text) != 1 || !text) return false;
  out = text;
  return true;
}

// True with the values when the tag is present with a counted array of T.
template <class T>
bool GetArray(TIFF* tif, ttag_t tag, std::vector<T>& out) {
  out.clear();
  const TIFFField* field = TIFFFindField(tif, tag, TIFF_ANY);
  if (!field || !TIFFFieldPassCount(field)) return false;
  const TIFFDataType want = std::is_same_v<T, double> ? TIFF_DOUBLE : std::is_same_v<T, uint16_t> ? TIFF_SHORT : TIFF_NOTYPE;
  if (TIFFFieldDataType(field) != want) return false;
  T* values = nullptr;
  uint32_t n = 0;
  if (TIFFFieldReadCount(field) == TIFF_VARIABLE2) {
    if (TIFFGetField(tif, tag, &n, &values) != 1) return false;
  } else {
    uint16_t n16 = 0;
    if (TIFFGetField(tif, tag, &n16, &values) != 1) return false;
    n = n16;
  }
  if (!values || n == 0) return false;
  out.assign(values, values + n);
  return true;
}

}  // namespace tifftag
