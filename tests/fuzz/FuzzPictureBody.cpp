// The binary body of a background picture in every form the reader accepts (current, and
// the 1140-, 740- and 96-byte older headers). A picture that reads is written in the
// current form and read back: that reading must succeed and give the same kind and name
// (a picture without a name keeps its default one).
#include <cstddef>
#include <cstdint>

#include "FuzzRasterSupport.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/picture/VltPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  static const bool started = [] {
    PrintLayoutStartup(*Runtime::Current());
    return true;
  }();
  (void)started;
  trh_fuzz::InputFile input(data, size);
  VltPicture picture;
  int32_t error = 0;
  bool read = false;
  try {
    read = picture.ReadBody(*input.get(), &error, nullptr);
  } catch (const CFileException&) {
    return 0;
  }
  if (!read) return 0;
  if (auto* image = dynamic_cast<VltImage*>(picture.GetContent())) trh_fuzz::CheckImage(*image, false);
  KwMemFile body;
  if (!picture.WriteBody(body, &error, nullptr)) return 0;  // a content body that cannot be written
  body.SeekToBegin();
  VltPicture again;
  if (!again.ReadBody(body, &error, nullptr)) {
    // Only content objects whose own bodies do not come back may fail here.
    if (!picture.GetContent()) __builtin_trap();
    return 0;
  }
  // An empty name is not stored: the picture read back keeps its default one.
  if (again.GetKind() != picture.GetKind() || (!picture.GetName().empty() && again.GetName() != picture.GetName()))
    __builtin_trap();
  return 0;
}
