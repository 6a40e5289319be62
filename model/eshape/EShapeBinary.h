#pragma once
// Reading the element classes' binary bodies from a file: fixed blocks read whole, and
// point lists whose count is checked against the bytes the file still holds before
// anything is allocated.
#include <cstdint>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "platform/KwBinary.h"
#include "platform/KwString.h"

class CFile;

inline constexpr size_t kEShapePointSize = 24;

// Bytes between the file's position and its end.
uint64_t EShapeBytesLeft(CFile& file);
// Exactly n bytes from the file's position; false (position unspecified) when fewer are left.
bool EShapeReadBlock(CFile& file, uint64_t n, std::vector<uint8_t>& out);

// A text as the element bodies hold it: an int32 count of UTF-16 units, then the units
// (little-endian). Reading fails when the count is negative or larger than what the file
// still holds.
bool EShapeGetString(CFile& file, KwString& out);

void EShapePutPoint(KwBinaryWriter& w, const _FPOINT& p);
_FPOINT EShapeGetPoint(KwBinaryReader& r);
// int32 count, then the points.
void EShapePutPoints(KwBinaryWriter& w, const KwArray<_FPOINT>& points);
// The counterpart: a count of 0 or less, or one that needs more bytes than are left,
// empties the list and fails.
bool EShapeGetPoints(CFile& file, KwArray<_FPOINT>& points);
