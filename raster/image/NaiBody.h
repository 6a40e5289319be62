#pragma once
// The image body's own records: the 1692-byte image header of the current body (after the
// information block of kind 4), and the counts of the further images a body's container
// announces. The body itself is written and read by VltImage::WriteBody / ReadBody.
//
// NaiHeader layout (little-endian): 0 record size 1692, 4 the DIB's 40-byte header, 44
// u64 packed DIB size, 52 u64 stored size (0 uncompressed), 60 key colour, 64 key colour in
// use, 68 resolution, 72 TIFF compression, 76 storage code, 80 JPEG mode, 84 JPEG quality,
// 88 u8 header flag, 89 u8 CMYK, 90 u8 BigTIFF, 91 reserved, 92 coordinate descriptor
// (692), 784 f64 rotation, 792 wavelet ratio, 796 sample format, 800 reserved (124), 924
// directory of 32 entries of 24 bytes.
#include <array>
#include <cstddef>
#include <cstdint>

#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

struct NaiHeader {
  static constexpr int32_t kSize = 1692;
  static constexpr size_t kDirectory = 924;
  static constexpr int kEntries = 32;
  // Directory entries.
  enum : int {
    kEntryName = 0,
    kEntryCtrlPoints = 1,
    kEntryMask = 2,
    kEntrySubDib = 3,
    kEntrySubImages = 4,
    kEntryMemo = 7,
    kEntryKeys = 8,
    kEntryXml = 9,
    kEntryExtra = 10,
    kEntryAttached = 11,
    kEntryNamedBlobs = 12,
    kEntryNamedTexts = 13,
    kEntryPixels = 31,
  };
  // Storage kinds of the pixel section (the count of entry 31).
  enum : int32_t { kKindNone = -1, kKindJpeg = 1, kKindRaw = 2, kKindG4 = 5, kKindZlib = 6, kKindJpegXr = 7 };

  std::array<uint8_t, kSize> bytes{};

  // A record prepared for reading: the descriptor at 92 with its points zeroed, the
  // directory empty.
  void Init();
  _FILEPTR Entry(int i) const;
  void SetEntry(int i, const _FILEPTR& e);
};

// The number of further images a body announces (its entry 4), 0 when it is none or the
// header is not there; bodies of the older forms are answered by CountSubImagesV6. The
// file is positioned at the start of the body.
int32_t CountSubImages(CFile& file);
// The older containers' counts (0 when none or unreadable).
int32_t CountSubImagesV6(CFile& file);
int32_t CountSubImagesV2(CFile& file);
// 1 + CountSubImages of the file; 0 when it cannot be opened.
int32_t CountNaiPages(const KwString& path);
