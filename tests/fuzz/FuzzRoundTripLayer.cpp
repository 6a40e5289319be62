// Whatever a layer reader accepts is written back whole: the input is read as a binary
// layer body (or, failing that, as the layer's XML form), then saved in each form the layer
// has and read back. The binary and zipped forms must bring back exactly what was read; the
// XML form (positions on the layer's grid, topology checked on reading) must bring back
// every point and, once read through it, the same layer again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzModelSupport.h"
#include "foundation/KwFile.h"
#include "model/base/VltBaseParser.h"
#include "model/base/VltXmlWrite.h"
#include "model/layer/VltLayer.h"
#include "support/RoundTripContent.h"

namespace {

void Require(bool ok, const char* what, const std::string& a = {}, const std::string& b = {}) {
  if (ok) return;
  std::fprintf(stderr, "round trip lost content: %s\n--- before\n%s\n--- after\n%s\n", what, a.c_str(), b.c_str());
  std::abort();
}

bool ReadXml(VltLayer& layer, const std::string& text) {
  KwMemFile file;
  file.Write(text.data(), static_cast<uint32_t>(text.size()));
  file.SeekToBegin();
  return layer.ReadXmlFileStream(file, static_cast<int64_t>(text.size()), nullptr, nullptr);
}

std::string WriteXml(VltLayer& layer) {
  KwMemFile out;
  VltXmlWrite writer;
  writer.SetEncoding(2);
  writer.SetFile(&out);
  writer.WriteDeclaration();
  layer.WriteXmlElement(writer, 0, nullptr);
  std::string text(size_t(out.GetLength()), '\0');
  out.SeekToBegin();
  if (!text.empty()) out.Read(text.data(), static_cast<uint32_t>(text.size()));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  VltLayer layer;
  int32_t error = 0;
  bool read = false;
  {
    trh_fuzz::InputFile input(data, size);
    read = layer.ReadNav(*input.get(), &error, nullptr, -1) != 0;
  }
  if (!read) {
    VltLayer xml;
    if (!ReadXml(xml, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    KwMemFile body;
    if (!xml.WriteNav(body, &error, nullptr, 255)) return 0;
    body.SeekToBegin();
    Require(layer.ReadNav(body, &error, nullptr, -1) != 0, "a layer read from XML is refused in binary form");
  }
  const std::string before = trh_roundtrip::LayerContent(layer);

  // Binary body.
  KwMemFile body;
  Require(layer.WriteNav(body, &error, nullptr, 255) != 0, "the binary writer failed");
  body.SeekToBegin();
  VltLayer binary;
  Require(binary.ReadNav(body, &error, nullptr, -1) != 0, "the binary form is refused");
  Require(trh_roundtrip::LayerContent(binary) == before, "binary form", before, trh_roundtrip::LayerContent(binary));

  // Zipped file.
  const std::filesystem::path zipped = trh_fuzz::Env().Dir() / "layer.navzz";
  int32_t code = 0;
  if (layer.SaveFileAs(KwUtf8ToUtf16(zipped.string()), nullptr, 0, &code, nullptr)) {
    VltLayer unzipped;
    Require(unzipped.LoadFile(KwUtf8ToUtf16(zipped.string()), &code, nullptr), "the zipped form is refused");
    Require(trh_roundtrip::LayerContent(unzipped) == before, "zipped form", before,
            trh_roundtrip::LayerContent(unzipped));
  }

  // XML: what the grid merges the save reports; every point stays.
  trh_roundtrip::ContentOptions grid;
  grid.grid = true;
  VltLayer once;
  Require(ReadXml(once, WriteXml(layer)), "the XML form is refused");
  if (layer.CountXmlGridLosses().Empty())
    Require(once.CountPnts() == layer.CountPnts() && once.CountNrmPnts() == layer.CountNrmPnts(),
            "XML form lost points", before, trh_roundtrip::LayerContent(once));
  const std::string first = trh_roundtrip::LayerContent(once, grid);
  VltLayer twice;
  Require(ReadXml(twice, WriteXml(once)), "the XML form of an XML-read layer is refused");
  Require(trh_roundtrip::LayerContent(twice, grid) == first, "XML form read twice", first,
          trh_roundtrip::LayerContent(twice, grid));
  return 0;
}
