#pragma once
// Global memory blocks, the form in which print settings travel between the print set-up,
// the printer helpers and the stored print settings: a handle to a block of bytes with a
// lock count. Handles are checked against the set of live blocks, so a freed or made-up
// handle reads as invalid (GlobalFlags answers GMEM_INVALID_HANDLE) and is never used.
//
// How later code uses it:
//   HGLOBAL h = GlobalAlloc(GHND, bytes.size());
//   if (auto* p = static_cast<uint8_t*>(GlobalLock(h))) { std::copy(..., p); GlobalUnlock(h); }
//   KwGlobalFree(h);   // foundation/KwGlobalHandle.h: unlocks and frees, ignores null
#include <cstddef>
#include <cstdint>

struct KwGlobalBlock;
using HGLOBAL = KwGlobalBlock*;

inline constexpr uint32_t GMEM_FIXED = 0x0000;
inline constexpr uint32_t GMEM_MOVEABLE = 0x0002;
inline constexpr uint32_t GMEM_ZEROINIT = 0x0040;
inline constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr uint32_t GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr uint32_t GMEM_LOCKCOUNT = 0x00FF;
inline constexpr uint32_t GMEM_INVALID_HANDLE = 0x8000;

// A new block of `bytes` (zero-filled with GMEM_ZEROINIT); null when it cannot be had.
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
// The block's bytes, counting one more lock; null for an invalid handle or an empty block.
void* GlobalLock(HGLOBAL handle);
// Counts one lock less; true while the block stays locked.
bool GlobalUnlock(HGLOBAL handle);
// The block's size in bytes; 0 for an invalid handle.
size_t GlobalSize(HGLOBAL handle);
// The lock count (low byte), or GMEM_INVALID_HANDLE.
uint32_t GlobalFlags(HGLOBAL handle);
// Frees the block: null on success, the handle itself when it was not valid.
HGLOBAL GlobalFree(HGLOBAL handle);
// The block whose bytes start at `pointer` (as GlobalLock gave them), or null.
HGLOBAL GlobalHandle(const void* pointer);
