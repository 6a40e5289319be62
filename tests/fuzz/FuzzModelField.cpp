// Field-definition records, note definitions and cell texts from outside: the record
// reader with its nine blocks (counts and sizes as hostile as the bytes make them), both
// note forms, and the cell text parsers and date parser on the same bytes as text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDateTime.h"
#include "model/db/VltDbField.h"
#include "model/db/VltNoteDef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  {
    VltDbField field;
    if (field.FromBytes(bytes.data(), bytes.size())) {
      KwString text;
      std::vector<uint8_t> cell(2048, 0);
      for (size_t i = 0; i < cell.size() && i < bytes.size(); ++i) cell[i] = bytes[i];
      field.FormatValue(cell.data(), text, 8192, static_cast<uint32_t>(cell.size()));
      VltDbField::FormatValueEx(field, field, cell.data(), text, 8192, static_cast<uint32_t>(cell.size()));
      field.ToBytes();
    }
  }
  for (int form = 0; form < 2; ++form) {
    KwMemFile mem(bytes.data(), bytes.size(), 0, false);
    VltNoteDef note;
    if (form == 0)
      note.Read(mem);
    else
      note.ReadV6(mem);
    note.GetSlotField(0, 4);
  }
  KwString text;
  for (size_t i = 0; i + 1 < bytes.size() && text.size() < 4096; i += 2) {
    text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  }
  std::vector<uint8_t> cell(kVltTextAttrCellSize, 0);
  VltParseFont(text.c_str(), cell.data());
  VltParseTextBox(text.c_str(), cell.data());
  VltParseTextAttr(text.c_str(), cell.data());
  uint32_t color = 0;
  VltParseColor(text.c_str(), color, 1);
  const double serial = VltParseDateTime(text.c_str(), bytes.empty() ? 0 : bytes[0]);
  VltFormatDateTimeStr(bytes.empty() ? 0x12 : bytes[0], 0x11, serial);
  return 0;
}
