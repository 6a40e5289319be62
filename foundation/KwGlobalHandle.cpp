#include "foundation/KwGlobalHandle.h"

#include <algorithm>

int32_t KwIsValidGlobal(HGLOBAL handle) {
  if (!handle || (GlobalFlags(handle) & GMEM_INVALID_HANDLE)) return 0;
  return GlobalSize(handle) > 0 ? 1 : 0;
}

HGLOBAL KwGlobalCopy(HGLOBAL handle) {
  if (!KwIsValidGlobal(handle)) return nullptr;
  return KwGlobalFromBytes(KwGlobalBytes(handle));
}

HGLOBAL KwGlobalCopy2(HGLOBAL handle) { return KwGlobalCopy(handle); }

void KwGlobalFree(HGLOBAL handle) {
  if (!handle || (GlobalFlags(handle) & GMEM_INVALID_HANDLE)) return;
  while (GlobalUnlock(handle)) {
  }
  GlobalFree(handle);
}

void KwGlobalFreePtr(const void* pointer) { KwGlobalFree(GlobalHandle(pointer)); }

HGLOBAL KwGlobalFromBytes(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return nullptr;
  HGLOBAL handle = GlobalAlloc(GHND, bytes.size());
  auto* p = static_cast<uint8_t*>(GlobalLock(handle));
  if (!p) {
    GlobalFree(handle);
    return nullptr;
  }
  std::copy(bytes.begin(), bytes.end(), p);
  GlobalUnlock(handle);
  return handle;
}

std::vector<uint8_t> KwGlobalBytes(HGLOBAL handle) {
  const auto* p = static_cast<const uint8_t*>(GlobalLock(handle));
  if (!p) return {};
  std::vector<uint8_t> out(p, p + GlobalSize(handle));
  GlobalUnlock(handle);
  return out;
}
