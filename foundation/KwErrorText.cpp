#include "foundation/KwErrorText.h"

#include <cerrno>
#include <cstring>
#include <string>

KwString& KwGetErrorText(KwString& out, uint32_t code) {
  const int err = code == 0 ? errno : static_cast<int>(code);
  out.clear();
  if (err < 0) return out;
  // strerrordesc_np gives null for codes the C library does not know, where strerror
  // would invent "Unknown error N".
  if (const char* text = strerrordesc_np(err)) out = KwUtf8ToUtf16(text);
  return out;
}
