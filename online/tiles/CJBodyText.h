#pragma once
// Texts of the web tile layer's stored records: an int32 count of UTF-16 units, then the
// units. Readers keep texts up to a limit and step over longer ones by their stored size,
// so the fields after them still read; writers cut texts to what the readers keep.
#include <cstdint>
#include <span>

#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "platform/KwString.h"

// Longest texts the readers keep: link titles and addresses, the local folder (4,094
// units) and tile link titles (1,023).
inline constexpr int32_t kCJMaxText = 4094;
inline constexpr int32_t kCJMaxLinkTitle = 1023;

// Reads a counted text: kept when 0 < count <= maxUnits, stepped over when longer, empty
// when the count is 0 or less. False when the count or the stated text runs past the end.
bool CJReadText(KwBinaryReader& in, KwString& out, int32_t maxUnits);
// Writes the text cut to maxUnits units (a surrogate pair is never split).
void CJWriteText(CFile& file, KwStringView text, int32_t maxUnits);

// A reader positioned at `offset` of `bytes`; a failed reader (ok() false) when the offset
// lies outside.
KwBinaryReader CJReaderAt(std::span<const uint8_t> bytes, int64_t offset);
