#pragma once
// The benchmarks' large-image fixture: a tiled, LZW-compressed RGB TIFF with reduced levels,
// each pixel coloured by a smooth pattern of its full-resolution position, written beside
// the benchmark under a ".part" name and put in place once complete.
#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench_tiff {

// The smooth pattern at full-resolution position (x, y): red, green, blue.
inline void Pattern(uint64_t x, uint64_t y, uint8_t* rgb) {
  rgb[0] = uint8_t(x / 157);
  rgb[1] = uint8_t(y / 113);
  rgb[2] = uint8_t((x + y) / 211);
}

// Writes `path` (`levels` levels, the first `width` × `height`, tiles of `tile` pixels); the
// pattern is taken at the position shifted by (offsetX, offsetY), so that several files can
// be pieces of one picture. BigTIFF when asked. False when the file cannot be written.
inline bool WritePyramidTiff(const std::filesystem::path& path, uint32_t width, uint32_t height, uint32_t tile,
                             int levels, bool bigTiff, uint64_t offsetX = 0, uint64_t offsetY = 0) {
  const std::string part = path.string() + ".part";
  TIFF* tif = TIFFOpen(part.c_str(), bigTiff ? "w8" : "w");
  if (!tif) return false;
  std::vector<uint8_t> pixels(size_t(tile) * tile * 3);
  for (int level = 0; level < levels; ++level) {
    const uint32_t w = (width + (1u << level) - 1) >> level, h = (height + (1u << level) - 1) >> level;
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(level ? FILETYPE_REDUCEDIMAGE : 0));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
    for (uint32_t ty = 0; ty < h; ty += tile)
      for (uint32_t tx = 0; tx < w; tx += tile) {
        for (uint32_t r = 0; r < tile; ++r)
          for (uint32_t c = 0; c < tile; ++c)
            Pattern((uint64_t(tx + c) << level) + offsetX, (uint64_t(ty + r) << level) + offsetY,
                    &pixels[(size_t(r) * tile + c) * 3]);
        TIFFWriteTile(tif, pixels.data(), tx, ty, 0, 0);
      }
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  std::error_code error;
  std::filesystem::rename(part, path, error);
  return !error;
}

}  // namespace bench_tiff
