// Metafile pictures from outside data: the first byte chooses the 956-byte body, the older
// 684-byte body, or a Windows metafile (placeable or not) translated into an enhanced one.
// Whatever is accepted must be a whole enhanced metafile, and a body that reads is written
// and read back to the same drawing.
#include <cstddef>
#include <cstdint>

#include "FuzzModelSupport.h"
#include "foundation/KwFile.h"
#include "render/background/images/EmfPlayer.h"
#include "render/layout/picture/VltMetafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  trh_fuzz::Splitter in(data, size);
  const uint8_t form = in.Byte() % 3;
  VltMetafile metafile;
  bool read = false;
  if (form == 2) {
    read = metafile.LoadMetafileBytes(std::span<const uint8_t>(in.data(), in.size()));
  } else {
    trh_fuzz::InputFile input(in.data(), in.size());
    try {
      read = form == 0 ? metafile.ReadBody(*input.get(), nullptr, nullptr) : metafile.ReadLegacyBody(*input.get());
    } catch (const CFileException&) {
      return 0;
    }
  }
  if (!read) return 0;
  if (!metafile.GetHandle() || !EmfPicture::Parse(*metafile.GetHandle())) __builtin_trap();
  KwMemFile body;
  if (!metafile.WriteBody(body, nullptr, nullptr)) __builtin_trap();
  body.SeekToBegin();
  VltMetafile again;
  if (!again.ReadBody(body, nullptr, nullptr) || *again.GetHandle() != *metafile.GetHandle() ||
      again.GetName() != metafile.GetName())
    __builtin_trap();
  return 0;
}
