// Whatever the project readers accept is written back whole: the input is read as a binary
// project body (or, failing that, as the project's XML form), then written in both forms
// and read back. The binary form must bring back every layer, table, link and key as read;
// the XML form every layer, table, link and key, and once read through it the same project
// again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/KwFile.h"
#include "fuzz/FuzzModelSupport.h"
#include "model/project/VltMgr.h"
#include "render/view/VltQShapeStartup.h"
#include "support/RoundTripContent.h"

using trh_roundtrip::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ProjectEnv(VltQShapeStartup);
  VltMgr project(1);
  int32_t error = 0;
  bool read = false;
  {
    trh_fuzz::InputFile input(data, size);
    read = project.ReadBody(*input.get(), &error, nullptr);
  }
  if (!read) {
    VltMgr xml(1);
    if (!trh_roundtrip::ReadXmlText(xml, std::string(reinterpret_cast<const char*>(data), size)) ||
        xml.GetLayerCount() == 0)
      return 0;
    CMemFile body;
    if (!xml.WriteBody(body, &error, nullptr)) return 0;
    body.SeekToBegin();
    Require(project.ReadBody(body, &error, nullptr), "a project read from XML is refused in binary form");
  }
  const std::string before = trh_roundtrip::ProjectContent(project);

  CMemFile body;
  Require(project.WriteBody(body, &error, nullptr), "the binary writer failed");
  body.SeekToBegin();
  VltMgr binary(1);
  Require(binary.ReadBody(body, &error, nullptr), "the binary form is refused");
  Require(trh_roundtrip::ProjectContent(binary) == before, "binary form", before,
          trh_roundtrip::ProjectContent(binary));

  trh_roundtrip::ContentOptions xmlForm;
  xmlForm.grid = true;
  xmlForm.xmlText = true;
  xmlForm.times = false;
  VltMgr once(1);
  Require(trh_roundtrip::ReadXmlText(once, trh_roundtrip::XmlText(project)), "the XML form is refused");
  Require(once.GetLayerCount() == project.GetLayerCount() && once.GetDbCount() == project.GetDbCount(),
          "XML form lost layers or tables", before, trh_roundtrip::ProjectContent(once, xmlForm));
  const std::string first = trh_roundtrip::ProjectContent(once, xmlForm);
  VltMgr twice(1);
  Require(trh_roundtrip::ReadXmlText(twice, trh_roundtrip::XmlText(once)),
          "the XML form of an XML-read project is refused");
  Require(trh_roundtrip::ProjectContent(twice, xmlForm) == first, "XML form read twice", first,
          trh_roundtrip::ProjectContent(twice, xmlForm));
  return 0;
}
