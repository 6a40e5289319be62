// Inflation of zlib streams from outside: into a memory block of a capacity picked by the
// first input bytes (the output must never run past it), from a file into a file, and
// through the one-call form.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Env();
  trh_fuzz::Splitter in(data, size);
  const uint64_t capacity = in.U16() % 20000;
  // The exact size, so AddressSanitizer sees a single byte written past the end.
  std::vector<uint8_t> out(capacity);
  int error = 0;
  KwInflateMem(in.data(), in.size(), out.data(), capacity, nullptr, &error);
  KwUncompress(out.data(), in.data(), in.size(), capacity, nullptr);
  {
    trh_fuzz::InputFile source(in.data(), in.size());
    KwMemFile target(true);
    KwInflateFile(&target, source.get(), nullptr, &error);
  }
  {
    trh_fuzz::InputFile source(in.data(), in.size());
    KwInflateFileToMem(source.get(), out.data(), capacity, nullptr, &error);
  }
  return 0;
}
