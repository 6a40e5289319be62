#pragma once
// Packed DIBs as files hold them: read at a file's position by their own header, sized and
// copied. Every size comes from the header and is checked against the bytes left in the
// file before anything is allocated.
#include <cstdint>

#include "graphics/KwDib.h"
#include "platform/CFile.h"

// Reads a packed DIB at the file's position: the 40-byte header (a palette DIB with
// biClrUsed 0 gets 2^biBitCount there), then the colour table and rows its header
// describes. Null (empty) when the header cannot be read or is no DIB header, or when
// the rest is larger than what is left in the file or does not arrive whole.
PackedDib DibRead(CFile& file);
// Byte size of a packed DIB by its header; 0 for a null or malformed one.
uint32_t DibGetSize(const PackedDib* dib);
// A copy of exactly DibGetSize bytes; empty for a null, malformed or short DIB.
PackedDib DibDuplicate(const PackedDib* dib);
