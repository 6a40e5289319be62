#pragma once
// The kit's image file readers and writers: BMP (RLE too), GIF with its transparent
// index, PCX, TGA, JPEG with its density and mode, PNG with its transparency word and
// resolution unit. Readers take the file's bytes and give a packed DIB with the values the
// file states; writers give the bytes of a file. Answers are the kit's error numbers
// (KitImage.h). Every size read from a file is checked against the bytes there.
#include <cstdint>
#include <span>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwString.h"
#include "raster/kit/KitImage.h"

class KwProgress;

// The whole file into memory; kKitErrOpen when it cannot be read, kKitErrNoMemory past
// `limit` bytes.
int32_t KitReadFileBytes(const KwString& path, std::vector<uint8_t>& bytes, uint64_t limit = uint64_t(1) << 32);

// A PNG resolution: per inch (unit 0) or per metre (unit 1).
struct KitPngResolution {
  double x = 0, y = 0;
  int32_t unit = 1;
};

// ---- readers (kKitErrUnknown when the bytes are not of the reader's format) ----
int32_t KitReadBmp(std::span<const uint8_t> bytes, KitImage& image);
// `transparent`: the transparent colour 0x00BBGGRR, or 0x1000000 (past any colour) when
// the picture names none.
int32_t KitReadGif(std::span<const uint8_t> bytes, KitImage& image, uint32_t& transparent);
// `resolution`: the horizontal dots per inch the header states (0 when none).
int32_t KitReadPcx(std::span<const uint8_t> bytes, KitImage& image, int32_t& resolution);
int32_t KitReadTga(std::span<const uint8_t> bytes, KitImage& image);
// `mode`: the JPEG mode (kKitJpegBaseline..kKitJpegProgressive444) of the file; `dpi`: its
// density in dots per inch (dots per centimetre times 2.54), 0 when unknown or 1.
int32_t KitReadJpeg(std::span<const uint8_t> bytes, KitImage& image, KwProgress* progress, int32_t& mode,
                    int32_t& dpi);
// `transparency`: bit 31 set when the picture names one transparent colour; then the low
// byte is its table index (palette pictures) or the low 24 bits the colour as 0x00RRGGBB.
// `resolution`: the pHYs values (per metre), zero when the file has none.
int32_t KitReadPng(std::span<const uint8_t> bytes, KitImage& image, uint32_t& transparency,
                   KitPngResolution& resolution);

// The JPEG mode and density of JPEG bytes from their markers alone; false when no frame
// header is found before the data.
bool KitJpegFileInfo(std::span<const uint8_t> bytes, int32_t& mode, int32_t& dpi);

// ---- writers ----
// GIF of a palette DIB (1, 4 or 8 bits; other depths kKitErrUnsupported); mode 2 marks
// `index` transparent, mode 0 none.
int32_t KitWriteGif(const PackedDib& dib, int32_t mode, int32_t index, std::vector<uint8_t>& out);
int32_t KitWritePcx(const PackedDib& dib, int32_t resolution, std::vector<uint8_t>& out);
int32_t KitWriteTga(const PackedDib& dib, std::vector<uint8_t>& out);
// Quality 0..100, mode AND 3; a density below 2 writes none.
int32_t KitWriteJpeg(const PackedDib& dib, int32_t quality, int32_t mode, int32_t density, KwProgress* progress,
                     std::vector<uint8_t>& out);
// `transparency`: 0 none; bit 31 set: the low byte the table index (palette DIBs) or the
// low 24 bits the colour as 0x00BBGGRR. A resolution of x 0 writes none.
int32_t KitWritePng(const PackedDib& dib, uint32_t transparency, const KitPngResolution& resolution,
                    std::vector<uint8_t>& out);
