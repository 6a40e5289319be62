#pragma once
// Image files and in-memory images of the common formats to packed DIBs and back. The
// format follows the file extension; bytes of unknown type are offered to each decoder in a
// fixed order. One object keeps what its last decode learnt (CMYK flag, resolution), so it
// serves one thread at a time.
#include <cstdint>
#include <span>

#include "graphics/KwDib.h"
#include "graphics/image/KwImageCodecs.h"
#include "platform/KwString.h"

class CFile;

// Status codes of loading and saving.
enum KwWicStatus : int32_t {
  kWicOk = 0,
  kWicErrOpen = -1,           // the file or memory stream could not be opened or created
  kWicErrCreate = -2,         // no decoder or encoder for the format
  kWicErrInit = -3,           // the decoder or encoder refused the stream
  kWicErrFrameCount = -4,     // decode: no frame; encode: no new frame
  kWicErrFrame = -5,          // decode: frame 0 unreadable; encode: frame commit failed
  kWicErrSize = -6,           // decode: frame size unreadable; encode: encoder commit failed
  kWicErrPixelFormat = -7,    // the frame's pixel format could not be read
  kWicErrFormatRefused = -8,  // the frame's pixel format is not accepted
  kWicErrNoMemory = -9,       // no memory for the bitmap (or past the pixel limit)
  kWicErrCopy = -10,          // the pixels could not be copied (data broken)
  kWicErrCancelled = -11,     // the progress object stopped the decode
  kWicErrNoEncoder = -998,    // save: the extension names no encoder
  kWicErrUnknown = -999,      // unknown extension / a DIB that cannot be saved
};

class KwWIC {
 public:
  KwWIC() = default;
  virtual ~KwWIC() = default;

  PackedDib LoadFile(const KwString& path, int32_t* status = nullptr);
  // Whole file object into memory, then LoadMemory; null for a file of 4 GiB or more.
  PackedDib LoadFileObject(const char16_t* extension, CFile* file, int32_t* status = nullptr);
  PackedDib LoadMemory(const char16_t* extension, std::span<const uint8_t> bytes, int32_t* status = nullptr);
  PackedDib Decode(KwImageStream& stream, KwImageCodec decoder, int32_t* status);

  bool SaveDib(const PackedDib* dib, const KwString& path, double quality, int32_t* status = nullptr);
  bool SaveFile(const BITMAPINFOHEADER* header, std::span<const uint8_t> pixels, const KwString& path, double quality,
                int32_t* status = nullptr);
  bool SaveStream(const PackedDib* dib, KwImageStream& stream, KwImageCodec encoder, double quality,
                  int32_t* status = nullptr);
  bool Encode(const BITMAPINFOHEADER* header, std::span<const uint8_t> pixels, KwImageStream& stream,
              KwImageCodec encoder, double quality, int32_t* status);

  // Decoder and encoder of an extension (with its dot, any case); None when not known.
  static KwImageCodec DecoderFor(KwStringView extension);
  static KwImageCodec EncoderFor(KwStringView extension);

  int32_t m_cmyk = 0;        // 1 when the last bitmap still holds CMYK samples
  int32_t m_resolution = 0;  // horizontal dots per inch of the last decode, truncated
  // Georeference tags that the next TIFF saves carry (borrowed; null for none).
  const GeoTiffTags* m_geoTiffTags = nullptr;
};
