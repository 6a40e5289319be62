#pragma once
// The pieces every image body reader shares: reading control points, masks, the second
// DIB, the extra block and the pixels in their stored forms, each checked against the
// bytes really in the file before anything is allocated, and the one way a reader fails.
// A reader replaces the image's DIB only at its end, so a failure keeps the old one.
#include <cstdint>
#include <functional>
#include <span>

#include "graphics/KwDib.h"
#include "raster/image/VltImage.h"

class VltImageBodyIo {
 public:
  VltImageBodyIo(VltImage& image, CFile& file, int32_t* error, KwProgress* progress)
      : I(image), F(file), E(error), P(progress) {}

  VltImage& I;
  CFile& F;
  int32_t* E;
  KwProgress* P;

  // Sets the error code (through the one failure rule) and answers false.
  bool Fail(int32_t code, KwStringView detail);
  // Seeks to an absolute position inside the file; false when it lies beyond the end.
  bool SeekTo(int64_t position);
  // True when `bytes` bytes follow the absolute position.
  bool Holds(int64_t position, uint64_t bytes) const;

  // `count` records of `recordSize` bytes (76: current, 64: older) at the position into the
  // image's list (at least 4 kept). Fails with 1003 when they are not all in the file.
  bool ReadCtrlPoints(int64_t position, int64_t count, size_t recordSize);
  // The mask of the image's header size at the position: `stored` bytes inflated when
  // `inflate`, else the rows raw. A stream that does not give the mask's size drops the
  // mask (and is no failure); rows not in the file fail with 102.
  bool ReadMask(int64_t position, uint64_t stored, bool inflate);
  // The second DIB at the position (none when it is not a valid DIB).
  void ReadSubDib(int64_t position);
  // The 160-byte extra block at the position; 102 when it is cut short.
  bool ReadExtra(int64_t position);

  // Pixels at the file's position. Each fills `out` with a valid DIB or fails: 90 when the
  // block cannot be had, `shortCode` (102 or 1003) when the bytes are not there, 1003 when
  // they do not make a DIB of their size.
  bool ReadRawDib(uint64_t size, int32_t shortCode, PackedDib& out);
  // A zlib stream of `stored` bytes that must inflate to exactly `size` bytes.
  bool ReadZlibDib(uint64_t stored, uint64_t size, PackedDib& out);
  // `stored` bytes handed to a decoder returning a kit error.
  bool ReadCodedDib(uint64_t stored, const std::function<int32_t(std::span<const uint8_t>, PackedDib&)>& decode,
                    PackedDib& out);

  // The end of every reader: the new DIB (or none) in place, normalised (no geo reset,
  // mode 1), not modified.
  void Finish(PackedDib dib);

  // Runs an older reader on the body: its error code (0 when it succeeded) becomes this
  // reader's. Returns the older reader's result.
  int32_t PassOn(const std::function<int32_t(int32_t* error)>& reader);

  // The packed DIB size a header announces (0 for a header that makes no DIB).
  static uint64_t ComputedSize(const BITMAPINFOHEADER& h);
};
