#include "platform/KwGlobalMemory.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

struct KwGlobalBlock {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  uint32_t locks = 0;
};

namespace {

// The live blocks, by handle and by the address of their bytes. This is allocator state, as
// the heap's own is: it serves every Runtime of the process and outlives them all.
struct Blocks {
  std::mutex mutex;
  std::unordered_map<const KwGlobalBlock*, std::unique_ptr<KwGlobalBlock>> byHandle;
  std::unordered_map<const void*, KwGlobalBlock*> byBytes;
};

Blocks& Live() {
  static Blocks* blocks = new Blocks();  // never destroyed: handles may be freed during exit
  return *blocks;
}

KwGlobalBlock* Find(Blocks& live, HGLOBAL handle) {
  if (!handle) return nullptr;
  auto it = live.byHandle.find(handle);
  return it == live.byHandle.end() ? nullptr : it->second.get();
}

}  // namespace

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
  auto block = std::make_unique<KwGlobalBlock>();
  if (bytes) {
    block->bytes.reset(new (std::nothrow) uint8_t[bytes]);
    if (!block->bytes) return nullptr;
    if (flags & GMEM_ZEROINIT) std::memset(block->bytes.get(), 0, bytes);
  }
  block->size = bytes;
  Blocks& live = Live();
  std::lock_guard lock(live.mutex);
  KwGlobalBlock* raw = block.get();
  if (raw->bytes) live.byBytes[raw->bytes.get()] = raw;
  live.byHandle[raw] = std::move(block);
  return raw;
}

void* GlobalLock(HGLOBAL handle) {
  Blocks& live = Live();
  std::lock_guard lock(live.mutex);
  KwGlobalBlock* block = Find(live, handle);
  if (!block || !block->bytes) return nullptr;
  if (block->locks < GMEM_LOCKCOUNT) ++block->locks;
  return block->bytes.get();
}

bool GlobalUnlock(HGLOBAL handle) {
  Blocks& live = Live();
  std::lock_guard lock(live.mutex);
  KwGlobalBlock* block = Find(live, handle);
  if (!block || block->locks == 0) return false;
  return --block->locks != 0;
}

size_t GlobalSize(HGLOBAL handle) {
  Blocks& live = Live();
  std::lock_guard lock(live.mutex);
  KwGlobalBlock* block = Find(live, handle);
  return block ? block->size : 0;
}

uint32_t GlobalFlags(HGLOBAL handle) {
  Blocks& live = Live();
  std::lock_guard lock(live.mutex);
  KwGlobalBlock* block = Find(live, handle);
  return block ? block->locks : GMEM_INVALID_HANDLE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  Blocks& live = Live();
  std::lock_guard lock(live.mutex);
  KwGlobalBlock* block = Find(live, handle);
  if (!block) return handle;
  if (block->bytes) live.byBytes.erase(block->bytes.get());
  live.byHandle.erase(block);
  return nullptr;
}

HGLOBAL GlobalHandle(const void* pointer) {
  if (!pointer) return nullptr;
  Blocks& live = Live();
  std::lock_guard lock(live.mutex);
  auto it = live.byBytes.find(pointer);
  return it == live.byBytes.end() ? nullptr : it->second;
}
