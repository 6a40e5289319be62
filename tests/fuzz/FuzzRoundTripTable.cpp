// Whatever the table readers accept is written back whole: the input is read as a binary
// table body (or, failing that, as the table's XML form), then written in both forms and
// read back; fields, records and every stored value must come back as they were read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzModelSupport.h"
#include "foundation/KwFile.h"
#include "model/db/VltDb.h"
#include "support/RoundTripContent.h"

using trh_roundtrip::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  trh_fuzz::ModelEnv();
  VltDb db;
  int32_t error = 0;
  bool read = false;
  {
    trh_fuzz::InputFile input(data, size);
    read = db.ReadRaz(*input.get(), &error, nullptr, -1) != 0;
  }
  if (!read) {
    VltDb xml;
    if (!trh_roundtrip::ReadXmlText(xml, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    KwMemFile body;
    if (!xml.WriteRaz(body, &error, nullptr, -1)) return 0;
    body.SeekToBegin();
    Require(db.ReadRaz(body, &error, nullptr, -1) != 0, "a table read from XML is refused in binary form");
  }
  const std::string before = trh_roundtrip::TableContent(db);

  KwMemFile body;
  Require(db.WriteRaz(body, &error, nullptr, -1) != 0, "the binary writer failed");
  body.SeekToBegin();
  VltDb binary;
  Require(binary.ReadRaz(body, &error, nullptr, -1) != 0, "the binary form is refused");
  Require(trh_roundtrip::TableContent(binary) == before, "binary form", before, trh_roundtrip::TableContent(binary));

  // The XML form carries neither the words of a link to an outside record source nor the
  // records of such a table.
  if (db.GetExtLink()[0] != 0) return 0;
  // The XML form: every text as XML can carry it.
  trh_roundtrip::ContentOptions xmlForm;
  xmlForm.xmlText = true;
  const std::string carried = trh_roundtrip::TableContent(db, nullptr, xmlForm);
  VltDb xml;
  Require(trh_roundtrip::ReadXmlText(xml, trh_roundtrip::XmlText(db)), "the XML form is refused");
  Require(trh_roundtrip::TableContent(xml, nullptr, xmlForm) == carried, "XML form", carried,
          trh_roundtrip::TableContent(xml, nullptr, xmlForm));
  return 0;
}
