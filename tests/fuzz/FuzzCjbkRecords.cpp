// The link and zoom-map records of the web tile layer's body, read on their own: the first
// byte picks the record, the rest is the record. A record that reads is written; that
// writing must read back whole and write the very same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "online/tiles/CJKmlLink.h"
#include "online/tiles/CJNetworkLink.h"
#include "online/tiles/CJZoomMapTable.h"
#include "platform/CFile.h"

namespace {

template <class Record>
std::vector<uint8_t> Written(const Record& record) {
  CMemFile file;
  if (!record.Write(file)) __builtin_trap();
  std::vector<uint8_t> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  if (!bytes.empty() && file.Read(bytes.data(), uint32_t(bytes.size())) != bytes.size()) __builtin_trap();
  return bytes;
}

// Readers that say only whether they succeeded; the network link reader also says how
// many bytes its record took.
bool ReadAll(CJNetworkLink& link, std::span<const uint8_t> bytes, bool whole) {
  const size_t took = link.Read(bytes);
  return took > 0 && (!whole || took == bytes.size());
}
bool ReadAll(CJKmlLink& link, std::span<const uint8_t> bytes, bool) { return link.Read(bytes); }
bool ReadAll(CJZoomMapTable& table, std::span<const uint8_t> bytes, bool) { return table.Read(bytes); }

template <class Record>
void RoundTrip(std::span<const uint8_t> bytes) {
  Record record;
  if (!ReadAll(record, bytes, false)) return;
  const std::vector<uint8_t> first = Written(record);
  Record again;
  if (!ReadAll(again, first, true)) __builtin_trap();
  if (Written(again) != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  if (size < 1) return 0;
  const std::span<const uint8_t> record(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      RoundTrip<CJNetworkLink>(record);
      break;
    case 1:
      RoundTrip<CJKmlLink>(record);
      break;
    default:
      RoundTrip<CJZoomMapTable>(record);
      break;
  }
  return 0;
}
