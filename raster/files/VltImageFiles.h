#pragma once
// Image files of a VltImage: what loading, saving and the XML form share (status codes,
// options, the storage-code names) and the system's own BMP reader.
#include <array>
#include <cstdint>

#include "graphics/KwDib.h"
#include "platform/KwString.h"

class CFile;
class KwProgress;
class VltImage;

// Status codes of loading and saving image files.
enum : int32_t {
  kImageErrCancelled = 9,
  kImageErrNoMemory = 90,
  kLoadErrOpen = 100,
  kSaveErrCreate = 101,
  kImageErrShortFile = 102,
  kImageErrWrite = 103,
  kSaveErrReplace = 111,
  kImageErrFormat = 1003,
  kLoadErrUnknownFormat = 1009,
};

// Options of VltImage::LoadFileEx: no EXIF record, no orientation turn.
enum : int32_t { kLoadNoExif = 4 };

// Reads a BMP file (40-byte or 124-byte info header, no compression, bottom-up rows) at
// the file's position into a new packed DIB; empty with 102 (short file), 1003 (not a BMP
// this reader understands), 90 (top-down rows or no memory) or 9 (cancelled).
PackedDib DibReadBmpFile(CFile& file, int32_t* error, KwProgress* progress);

// The XML names of the storage codes ("LZ77", "JPEG", "NONE", "CCITTG4", "ZLIB", "ZPPK");
// empty text for any other code, and 0 for any other name.
KwString ImageCompressToName(int32_t code);
int32_t ImageCompressFromName(const char16_t* name);

// The 88-byte encoder record of the wavelet codecs: size, 3 bands, the compression ratio,
// the cell kind (2 degrees, else 1), cell size and origin from the frame, and the datum and
// projection texts ("JGD2000"/"TOKYO" with "GEODETIC" or the zone's EPSG number; "RAW" for
// pictures without map position).
std::array<uint8_t, 88> MakeExtRasterEncodeRecord(VltImage& image);
