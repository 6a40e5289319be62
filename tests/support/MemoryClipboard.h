#pragma once
// A clipboard in memory for tests: what is set is kept by format until it is set again.
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/KwClipboardAccess.h"

namespace test_support {

class MemoryClipboard : public KwClipboardAccess {
 public:
  bool SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& formats) override {
    data.clear();
    for (const auto& [format, bytes] : formats) data[format] = bytes;
    return true;
  }
  std::optional<std::vector<uint8_t>> GetData(uint32_t format) override {
    if (!data.count(format)) return std::nullopt;
    return data[format];
  }
  bool HasFormat(uint32_t format) override { return data.count(format) != 0; }
  std::map<uint32_t, std::vector<uint8_t>> data;
};

}  // namespace test_support
