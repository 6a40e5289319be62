#pragma once
// Pieces the picture's body readers and writers share (current and older forms).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/CFile.h"

class VltBase;
class VltBlockHead;
class VltPicture;

// Whether `size` bytes at `start` + `offset` lie inside the file.
bool PictureSectionFits(const CFile& file, int64_t start, int64_t offset, int64_t size);

class VltPictureBodyIo {
 public:
  // The 204-byte table style block of the current form.
  static std::vector<uint8_t> TableStyle(const VltPicture& picture);
  // Takes a 204-byte block, or with `narrow` the older 168-byte one.
  static void TakeTableStyle(VltPicture& picture, const uint8_t* bytes, bool narrow);
  // A new content object of an owned kind; null for other kinds.
  static std::unique_ptr<VltBase> NewContent(int32_t kind);
};

// The 552-byte palette-window block from the older 520-byte one.
void PaletteBlockFromV5(uint8_t out[552], const uint8_t in[520]);
