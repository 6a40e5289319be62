#pragma once
// The model's way to the clipboard. The foundation knows no window system: the user
// interface implements this service on the desktop's clipboard and registers it with the
// Runtime at start-up. Without a registered service nothing reaches a clipboard and
// nothing can be pasted.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Runtime;

class KwClipboardAccess {
 public:
  virtual ~KwClipboardAccess() = default;
  // Replaces the clipboard's contents with these formats (registered ids) and bytes;
  // false when the clipboard cannot be opened.
  virtual bool SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& formats) = 0;
  // The bytes under the format; none when the clipboard cannot be opened or lacks it.
  virtual std::optional<std::vector<uint8_t>> GetData(uint32_t format) = 0;
  virtual bool HasFormat(uint32_t format) = 0;
};

// Hands the service to the runtime; false when one is registered already.
bool KwRegisterClipboardAccess(Runtime& runtime, std::unique_ptr<KwClipboardAccess> service);
// The current runtime's service, or null.
KwClipboardAccess* KwFindClipboardAccess();
