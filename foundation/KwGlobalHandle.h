#pragma once
// The program's helpers over global memory handles (platform/KwGlobalMemory.h): validity,
// copies and freeing that ignores null, and the step between a handle and its bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/KwGlobalMemory.h"

// 0 for null or an invalid handle, else 1 when the block holds at least one byte.
int32_t KwIsValidGlobal(HGLOBAL handle);
// A new zero-initialised block of the same size holding the same bytes; null for an invalid
// or empty handle.
HGLOBAL KwGlobalCopy(HGLOBAL handle);
HGLOBAL KwGlobalCopy2(HGLOBAL handle);
// Unlocks a valid handle as often as it is locked and frees it; null and invalid handles are
// ignored.
void KwGlobalFree(HGLOBAL handle);
// The same for the block whose bytes a lock gave; null is ignored.
void KwGlobalFreePtr(const void* pointer);

// A new movable block holding the bytes; null when they are empty or cannot be had.
HGLOBAL KwGlobalFromBytes(std::span<const uint8_t> bytes);
// A copy of a block's bytes; empty for an invalid handle.
std::vector<uint8_t> KwGlobalBytes(HGLOBAL handle);
