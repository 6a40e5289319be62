// The <VltPicture> element of a project's XML form. A picture that reads is written again
// (without its content objects) and read back to the same kind and written form.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRasterSupport.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/picture/VltPicture.h"

namespace {
std::string Written(VltPicture& picture) {
  KwMemFile file;
  VltXmlWrite writer;
  writer.SetFile(&file);
  writer.SetEncoding(2);
  writer.SetOption(u"NoData", 1);
  if (!picture.WriteXmlElement(writer, 0, nullptr)) return {};
  std::string out(size_t(file.GetLength()), '\0');
  file.SeekToBegin();
  file.Read(out.data(), uint32_t(out.size()));
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::RasterEnv();
  static const bool started = [] {
    PrintLayoutStartup(*Runtime::Current());
    return true;
  }();
  (void)started;
  VltPicture picture;
  {
    VltBaseParser parser(0);
    parser.PushTarget(&picture);
    if (!parser.ParseString(KwUtf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size)))) return 0;
  }
  const std::string first = Written(picture);
  if (first.empty()) return 0;
  VltPicture again;
  VltBaseParser parser(0);
  parser.PushTarget(&again);
  if (!parser.ParseString(KwUtf8ToUtf16(first))) __builtin_trap();
  // Characters XML cannot hold are dropped on writing, so the first written form is the
  // one that must come back unchanged.
  if (again.GetKind() != picture.GetKind() || Written(again) != first) __builtin_trap();
  return 0;
}
