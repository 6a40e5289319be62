#pragma once
// The picture files that XML documents reference (pattern bitmaps of styles, pictures of
// raster images) are read and written through one codec. The built-in codec uses the
// graphics library's image files; the raster-image library, which also writes one-bit
// pictures as CCITT group 4 TIFF, installs its own at start-up.
#include <cstdint>

#include "graphics/KwDib.h"
#include "platform/KwString.h"

class VltImageFileCodec {
 public:
  virtual ~VltImageFileCodec() = default;
  // The picture of the file as a packed DIB; empty when it cannot be read.
  virtual PackedDib Load(const KwString& path) = 0;
  // Writes the DIB in the format the extension names; tiffCompress 4 asks for CCITT group
  // 4 in a TIFF. False (with the last error set) when the file could not be written.
  virtual bool Save(const PackedDib& dib, const KwString& path, int32_t tiffCompress) = 0;
};

// The installed codec, or the built-in one.
VltImageFileCodec& VltGetImageFileCodec();
// Installs a codec (not owned; null: the built-in one again); returns the previous one.
VltImageFileCodec* VltSetImageFileCodec(VltImageFileCodec* codec);
