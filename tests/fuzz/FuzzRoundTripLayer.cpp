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
#include "model/layer/VltLayer.h"
#include "support/RoundTripContent.h"

using trh_roundtrip::Require;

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
    if (!trh_roundtrip::ReadXmlText(xml, std::string(reinterpret_cast<const char*>(data), size))) return 0;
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
  grid.xmlText = true;
  VltLayer once;
  Require(trh_roundtrip::ReadXmlText(once, trh_roundtrip::XmlText(layer)), "the XML form is refused");
  if (layer.CountXmlGridLosses().Empty())
    Require(once.CountPnts() == layer.CountPnts() && once.CountNrmPnts() == layer.CountNrmPnts(),
            "XML form lost points", before, trh_roundtrip::LayerContent(once));
  const std::string first = trh_roundtrip::LayerContent(once, grid);
  VltLayer twice;
  Require(trh_roundtrip::ReadXmlText(twice, trh_roundtrip::XmlText(once)),
          "the XML form of an XML-read layer is refused");
  Require(trh_roundtrip::LayerContent(twice, grid) == first, "XML form read twice", first,
          trh_roundtrip::LayerContent(twice, grid));
  return 0;
}
