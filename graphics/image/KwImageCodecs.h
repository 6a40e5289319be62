#pragma once
// The codecs under KwWIC: one decoder and one encoder per format, each on a KwImageStream,
// answering KwWIC's status codes. Decoders hand back the bitmap forms KwWIC promises (24-bit
// BGR, 32-bit BGRA, or 1/2/4/8-bit indexed with a colour table); grey and 16-bit images are
// converted to those forms (grey to an indexed bitmap with a grey ramp, 16-bit samples to
// their high byte) rather than refused.
#include <cstdint>
#include <span>
#include <string_view>

#include "graphics/KwDib.h"
#include "graphics/image/KwImageStream.h"

class KwProgress;
struct GeoTiffTags;
struct tiff;

// Codec names, standing in for the imaging component's class ids.
enum class KwImageCodec { None, Png, Jpeg, Tiff, Gif, Wmp, Heif, Ico, Bmp, Webp };

// The result of a decode.
struct KwImageFrame {
  PackedDib dib;
  double dpiX = 96, dpiY = 96;  // the imaging component reports 96 when a file names none
  int cmyk = 0;
  // PNG and GIF: the picture's single transparent colour. Bit 31 set when there is one; then
  // the low byte is its table index (8 bits per pixel or fewer) or the low 24 bits the
  // colour itself as 0x00BBGGRR (24 bits). 0 when there is none.
  uint32_t transparency = 0;
};

// The largest number of pixels a decoder allocates for (process-wide). Headers claiming more
// are refused with kWicErrNoMemory before anything is allocated.
uint64_t KwImagePixelLimit();
void KwImageSetPixelLimit(uint64_t pixels);

namespace kwimage {

// Makes the frame's bitmap (colour table from `colors`, `count` BGRX entries); false with the
// last error set when the size is past the pixel limit or memory is short.
bool AllocFrame(KwImageFrame& frame, int64_t width, int64_t height, int bits, const uint8_t* colors = nullptr,
                uint32_t count = 0);
// Start of the picture's row `y` counted from the top.
uint8_t* TopRow(KwImageFrame& frame, int y);
// The colour table of a grey ramp of 2^bits levels, white first when `inverted`.
std::vector<uint8_t> GreyTable(int bits, bool inverted = false);
// Exchanges the first and third byte of every `bpp`-byte pixel of a row.
void SwapRedBlue(uint8_t* row, int width, int bpp);
// Sets the last error for a malformed or unreadable image and answers `status`.
int Fail(int status, std::string_view what);

// A libtiff handle on the stream (errors and warnings kept quiet, allocations capped), with
// the GeoTIFF tags known; null when libtiff refuses the stream.
struct tiff* OpenTiffStream(KwImageStream& s, const char* mode);
// Sets the georeference tags that are present (non-empty) on a TIFF being written.
void WriteGeoTiffTags(struct tiff* tif, const GeoTiffTags& tags);

int DecodePng(KwImageStream& in, KwImageFrame& out);
// A progress object, when given, hears the row count (GetStepMask) and then every row r with
// (r & mask) == 1; a nonzero answer stops the decode with kWicErrCancelled.
int DecodeJpeg(KwImageStream& in, KwImageFrame& out, KwProgress* progress = nullptr);
int DecodeTiff(KwImageStream& in, KwImageFrame& out);
int DecodeGif(KwImageStream& in, KwImageFrame& out);
int DecodeBmp(KwImageStream& in, KwImageFrame& out);
int DecodeIco(KwImageStream& in, KwImageFrame& out);
int DecodeWebp(KwImageStream& in, KwImageFrame& out);
// JPEG XR (HD Photo): 24-bit BGR whatever the stored format.
int DecodeWmp(KwImageStream& in, KwImageFrame& out);
// HEIF: the primary picture, 24-bit (32-bit with alpha).
int DecodeHeif(KwImageStream& in, KwImageFrame& out);

// Encoders take a 24- or 32-bit bottom-up DIB (header already checked, `pixels` holding at
// least stride x height bytes) and answer 0 or a KwWIC status.
struct EncodeInput {
  const BITMAPINFOHEADER& header;
  std::span<const uint8_t> pixels;
  float quality;  // 0 to 1
  uint32_t stride;
  const GeoTiffTags* geoTags = nullptr;  // TIFF only: georeference tags to write
  // JPEG only: 0 baseline with 4:2:0 chroma, 1 progressive 4:2:0, 2 baseline 4:4:4, 3
  // progressive 4:4:4; -1 the library's defaults. An 8-bit input is taken as grey levels.
  int jpegMode = -1;
  // JPEG only: hears the row count and the rows as DecodeJpeg's progress does (its answer
  // does not stop an encode: a half-written picture is of no use to anyone).
  KwProgress* progress = nullptr;
  // Start of the picture's row `y` counted from the top.
  const uint8_t* TopRow(int y) const { return pixels.data() + static_cast<size_t>(stride) * (header.biHeight - 1 - y); }
  double DpiX() const { return header.biXPelsPerMeter / 1000.0 * 25.4; }
  double DpiY() const { return header.biYPelsPerMeter / 1000.0 * 25.4; }
};
int EncodePng(const EncodeInput& in, KwImageStream& out);
int EncodeJpeg(const EncodeInput& in, KwImageStream& out);
int EncodeTiff(const EncodeInput& in, KwImageStream& out);
int EncodeGif(const EncodeInput& in, KwImageStream& out);
int EncodeBmp(const EncodeInput& in, KwImageStream& out);
int EncodeWebp(const EncodeInput& in, KwImageStream& out);
// JPEG XR with 4:4:4 chroma; quality 1 is lossless.
int EncodeWmp(const EncodeInput& in, KwImageStream& out);
// HEIF with HEVC at the quality.
int EncodeHeif(const EncodeInput& in, KwImageStream& out);

}  // namespace kwimage
