// The print blocks from outside: the printer settings' XML (device modes and names taken
// from it), the frame text and frame blocks, and the frame file loader, each from the same
// hostile bytes; whatever reads must write again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/CFile.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/PrinterInfo.h"

namespace {

template <class Block>
void ReadAndWrite(Block& block, const uint8_t* data, size_t size) {
  CMemFile file;
  file.Write(data, uint32_t(size));
  file.Seek(0, CFile::begin);
  if (block.ReadBlock(file, int64_t(size))) {
    CMemFile out;
    block.WriteBlock(out);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::Environment& env = trh_fuzz::Env();
  PrinterInfo printer;
  ReadAndWrite(printer, data, size);
  PrinterInfo::DevModeFromStored(std::span<const uint8_t>(data, size));
  PrinterInfo::DevNamesAnsiToWide(std::span<const uint8_t>(data, size));
  PrintFrameText text;
  ReadAndWrite(text, data, size);
  PrintFrameInfo frame;
  ReadAndWrite(frame, data, size);
  PrintFrame loaded;
  loaded.LoadBlockFile(env.WriteFile("frame.pfi", data, size));
  return 0;
}
