#pragma once
// Turns the palette source (the XML form of a rendering-parameter set) into the binary
// body the program carries as resource "SystemPalette": the line, fill and point tables
// only, which is all the system palette loader reads. Shared by the generator and the
// test that checks the stored resource against its source.
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "model/render/RenderParams.h"

// The body, or empty when the source cannot be read or holds no style.
inline std::vector<uint8_t> CompileSystemPalette(const KwString& sourcePath) {
  RenderParams set;
  if (!set.ReadXmlFilePath(sourcePath, nullptr, nullptr, nullptr) || set.GetStyleCount() == 0) return {};
  KwMemFile body;
  int32_t error = 0;
  if (!set.WriteBinary(body, &error, nullptr, RenderParams::kMaskSystemPalette)) return {};
  return std::vector<uint8_t>(body.GetBuffer(), body.GetBuffer() + body.GetLength());
}
