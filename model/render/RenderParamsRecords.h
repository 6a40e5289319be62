#pragma once
// Style records as a rendering-parameter body stores them, one at a time at a file's
// position: the fixed core (StyleFileRecords.h), then the image data it announces (the
// tails), then, in the extension forms, the 652-byte extension with the whole caption.
// The readers of the older forms (version 6 and the ANSI records) are here too.
//
// Writers keep the core and its tails in step: the sizes and markers the core carries are
// those of the bytes actually written after it (a blob of 16 bytes or less, or a pattern
// bitmap that is no packed DIB, is stored as none). Readers check every image size
// against the bytes left in the file before allocating; an image that cannot be read is
// left out and the record kept.
#include <array>
#include <cstdint>
#include <span>

#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"
#include "model/base/StyleRecordsV5.h"
#include "platform/CFile.h"

// ---- image blobs ----

// Writes the blob as it is stored: a packed DIB as it is, anything else normalised as a
// VSymbol; nothing for a null blob or one of 16 bytes or less. Returns the bytes written.
uint32_t WriteStyleImage(CFile& file, const StyleBlob& blob, uint32_t size);
// The bytes WriteStyleImage writes (empty for none).
std::vector<uint8_t> StyleImageBytes(const StyleBlob& blob, uint32_t size);
// Reads `size` bytes: a packed DIB is kept as it is, anything else normalised. Null and
// size 0 on a short read, a size beyond the file or a blob that is no VSymbol.
StyleBlob ReadStyleImage(CFile& file, uint32_t& size);
// A line symbol of `size` bytes, normalised; null and size 0 when it cannot be had.
StyleBlob ReadVSymbol(CFile& file, int32_t& size);

// ---- current records ----

int WriteArcPenCore(CFile& file, const ArcPen& pen);
int WriteArcPen(CFile& file, const ArcPen& pen);
int ReadArcPenCore(CFile& file, ArcPen& pen);
int ReadArcPen(CFile& file, ArcPen& pen);
int WritePolBrushCore(CFile& file, const PolBrush& brush);
int WritePolBrush(CFile& file, const PolBrush& brush);
int ReadPolBrushCore(CFile& file, PolBrush& brush);
int ReadPolBrush(CFile& file, PolBrush& brush);
int WritePointStyleCore(CFile& file, const PntPat& pat);
int WritePointStyle(CFile& file, const PntPat& pat);
int ReadPointStyleCore(CFile& file, PntPat& pat);
int ReadPointStyle(CFile& file, PntPat& pat);

// ---- version-6 records ----

int ReadArcPenV6(CFile& file, ArcPen& pen);
int ReadPolBrushV6(CFile& file, PolBrush& brush);
int ReadPointStyleV6(CFile& file, PntPat& pat);
StyleBlob ReadVSymbolV6(CFile& file, int32_t& size);
StyleBlob ReadStyleImageV6(CFile& file, uint32_t& size);
// A version-6 symbol (240-byte segment heads) rebuilt with 116-byte heads; null when a
// segment has fewer than 2 or more than 1000000 points or runs past the blob.
StyleBlob VSymbolFromV6(std::span<const uint8_t> blob, int32_t* size);
// A version-5 symbol (ANSI record payloads, segment sizes of their own) rebuilt in the
// current form; conversion stops at the first segment with fewer than 2 points or one
// that does not fit the blob. Null when the blob is no symbol.
StyleBlob VSymbolFromV5(std::span<const uint8_t> blob);
