// The text file decoder: lines read in every form (wide, bytes, UTF-16) with capacities
// and modes picked by the first input bytes, the whole-file conversion to UTF-16 and the
// encoding guess. Each buffer is exactly the capacity given, so a byte written past it
// is caught.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTextFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

std::unique_ptr<CFile> Copy(const uint8_t* data, size_t size) {
  auto file = std::make_unique<CMemFile>();
  if (size) file->Write(data, static_cast<uint32_t>(size));
  file->SeekToBegin();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::Splitter in(data, size);
  const uint8_t mode = in.Byte();
  const int32_t capacity = in.Byte() % 64 + 1;
  const uint8_t* text = in.data();
  const size_t length = in.size();

  {
    KwTextFile file(Copy(text, length));
    file.SetUtf8Auto(mode & 1);
    file.SetCrLfOnly((mode >> 1) & 1);
    file.SetQuoteMode((mode >> 2) & 1);
    KwString line;
    std::vector<char16_t> wide(static_cast<size_t>(capacity));
    std::vector<char> bytes(static_cast<size_t>(capacity));
    for (int i = 0; i < 10000; ++i) {
      int32_t got = 0;
      switch ((mode >> 3) & 3) {
        case 0: got = file.ReadLine(line, capacity); break;
        case 1: got = file.ReadLine(wide.data(), capacity); break;
        case 2: got = file.ReadLineA(bytes.data(), capacity); break;
        default: got = file.ReadLineW(wide.data(), capacity); break;
      }
      if (got == 0) break;
    }
  }
  {
    KwTextFile file(Copy(text, length));
    KwString line;
    while (file.ReadLine(line)) {
    }
  }
  int32_t kind = 0;
  KwConvertToUnicode(Copy(text, length), &kind);
  KwDetectTextEncoding(text, static_cast<int64_t>(length));
  return 0;
}
