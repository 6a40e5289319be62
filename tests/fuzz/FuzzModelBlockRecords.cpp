// The settings-block records read from outside files: chart definitions, the print
// settings blocks with their nested records, the saver record in both forms, sign records
// and a sign part under the built-in key. Each reads the whole input as its record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/AuxPrintInfo.h"
#include "model/base/GLLinkBase.h"
#include "model/base/ImagePrintInfo.h"
#include "model/base/VltChartDef.h"
#include "model/base/VltSign.h"
#include "platform/Runtime.h"

namespace {

template <class Record>
void ReadWhole(Record& record, std::vector<uint8_t>& bytes) {
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  record.ReadBlock(file, int64_t(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  std::vector<uint8_t> bytes(data, data + size);
  VltChartDef chart;
  ReadWhole(chart, bytes);
  chart.GetLayoutKind();
  ImagePrintInfo image;
  ReadWhole(image, bytes);
  AuxPrintInfo aux;
  ReadWhole(aux, bytes);
  ClickMapInfo click;
  ReadWhole(click, bytes);
  VltSign sign;
  ReadWhole(sign, bytes);

  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  GLLinkBase link;
  link.Read(file, int64_t(size));
  file.Seek(0, CFile::begin);
  link.ReadOld(file, int64_t(size));
  file.Seek(0, CFile::begin);
  VltSignList list;
  list.Read(file, int64_t(size), nullptr);
  return 0;
}
