#pragma once
// The header record shared by the web tile layer's body and the wide-area image layer's:
// 684 bytes, the record size first, a directory of 16 entries of 24 bytes at offset 44.
#include <cstddef>

class VltBlockHead;

inline constexpr size_t kCJBodyHeaderSize = 684;
inline constexpr size_t kCJBodyDirectoryOffset = 44;
inline constexpr int kCJBodyDirectoryEntries = 16;

// Zeroes the 16 directory entries of a header.
void CJBodyHeaderInit(VltBlockHead& header);
