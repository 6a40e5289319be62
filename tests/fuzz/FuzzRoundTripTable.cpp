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
#include "model/base/VltXmlWrite.h"
#include "model/db/VltDb.h"
#include "support/RoundTripContent.h"

namespace {

void Require(bool ok, const char* what, const std::string& a = {}, const std::string& b = {}) {
  if (ok) return;
  std::fprintf(stderr, "round trip lost content: %s\n--- before\n%s\n--- after\n%s\n", what, a.c_str(), b.c_str());
  std::abort();
}

bool ReadXml(VltDb& db, const std::string& text) {
  KwMemFile file;
  file.Write(text.data(), static_cast<uint32_t>(text.size()));
  file.SeekToBegin();
  return db.ReadXmlFileStream(file, static_cast<int64_t>(text.size()), nullptr, nullptr);
}

std::string WriteXml(VltDb& db) {
  KwMemFile out;
  VltXmlWrite writer;
  writer.SetEncoding(2);
  writer.SetFile(&out);
  writer.WriteDeclaration();
  db.WriteXmlElement(writer, 0, nullptr);
  std::string text(size_t(out.GetLength()), '\0');
  out.SeekToBegin();
  if (!text.empty()) out.Read(text.data(), static_cast<uint32_t>(text.size()));
  return text;
}

}  // namespace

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
    if (!ReadXml(xml, std::string(reinterpret_cast<const char*>(data), size))) return 0;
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

  VltDb xml;
  Require(ReadXml(xml, WriteXml(db)), "the XML form is refused");
  Require(trh_roundtrip::TableContent(xml) == before, "XML form", before, trh_roundtrip::TableContent(xml));
  return 0;
}
