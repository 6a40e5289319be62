#pragma once
// QR code symbols (model 2, versions 1 to 40) for the painters, the map view, the print layout
// and the HTML QR element: a text becomes a 24-bit packed DIB with one pixel per module, white
// with black modules, `margin` modules of quiet zone round it.
//
// How later code uses it: MakeQRCodeDib(text, level, margin) and draw the result scaled; an
// empty result means the text cannot be encoded (empty, or too long for version 40 at the
// level), and the caller draws nothing.
#include <cstdint>
#include <string_view>

#include "graphics/KwDib.h"
#include "platform/KwString.h"

// Error-correction levels.
enum : int32_t { kQrLevelL = 0, kQrLevelM = 1, kQrLevelQ = 2, kQrLevelH = 3 };
// Segment modes.
enum : uint8_t { kQrNumeric = 0, kQrAlnum = 1, kQrByte = 2, kQrKanji = 3 };

struct QRSegment {
  uint8_t mode = 0;
  int32_t length = 0;  // bytes (two per Kanji character)
};

// One encoding's working record, sized for version 40; a caller may keep it on the stack.
struct QREncoder {
  int32_t level = 0;
  int32_t version = 0;
  int32_t mask = -1;
  int32_t size = 0;          // modules per side, 17 + 4 x version
  uint8_t modules[177][177]; // [column][row]: 0x20 function, 0x10 dark function, 0x02 dark data, 0x01 dark masked
  int32_t bitCount = 0;
  uint8_t data[2956];
  int32_t segmentCount = 0;
  QRSegment segments[2956];
  uint8_t codewords[3706];
  uint8_t work[153];
  // Extended channel of the bytes: 0 none (code page 932 bytes, Kanji mode allowed), 26 UTF-8
  // (announced before the first segment; Kanji mode never used).
  int32_t eci = 0;
};

// The symbol of a text at a level (0 L, 1 M, 2 Q, 3 H) with `margin` modules of quiet zone;
// empty when it cannot be encoded. A text that code page 932 holds is encoded as its code page
// 932 bytes; any other text as UTF-8 under the UTF-8 channel indicator, so the symbol always
// says what the text says.
PackedDib MakeQRCodeDib(KwStringView text, int32_t level, int32_t margin);
// The symbol of bytes (code page 932; `eci` 26 for UTF-8); empty when they cannot be encoded.
PackedDib EncodeQRCode(std::string_view bytes, int32_t level, int32_t margin, int32_t eci = 0);
// Builds the matrix of `bytes` (count 0 or less: up to the first zero byte) at a level in the
// requested version (0: the smallest that fits; a larger one when `allowLarger`) with a mask
// (-1: the one with the lowest penalty). The encoder's eci field is kept. 1 when built, 0 when not.
int32_t EncodeQRData(QREncoder& qr, int32_t level, int32_t version, int32_t allowLarger, int32_t mask,
                     const uint8_t* bytes, int32_t count);
// The segments and bit stream of the bytes with the count lengths of a version group (0: 1-9,
// 1: 10-26, 2: 27-40); false when the stream overflows the version-40 capacity.
bool BuildQRSegments(QREncoder& qr, int32_t group, const uint8_t* bytes, int32_t count);
// The smallest version at the level that holds the bytes, from the group of `version` (0: the
// first) upward, with the encoder's segments and bit stream for it; 0 when none does.
int32_t ChooseQRVersion(QREncoder& qr, int32_t version, const uint8_t* bytes, int32_t count);
// The penalty of the finished matrix (modules with bit 0x11 are dark).
int32_t QRMaskPenalty(const QREncoder& qr);
// Data codewords of a version at a level.
int32_t QRDataCodewords(int32_t version, int32_t level);
