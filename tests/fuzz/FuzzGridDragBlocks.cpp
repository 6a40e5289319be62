// The blocks the attribute grid accepts from drags of any process: a cell block, a counted
// field list, a record row and a range block. Each is read as it stands and dropped onto
// every cell of a small table of each storage kind; nothing may read past the bytes or
// write outside the table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/attrdb/DbDragBlocks.h"
#include "app/attrdb/DbGridModel.h"
#include "foundation/KwStartup.h"
#include "model/db/VltDb.h"
#include "model/db/VltFieldType.h"
#include "platform/Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Runtime runtime;
  static const bool started = (KwFoundationStartup(runtime), true);
  (void)started;
  const std::vector<uint8_t> bytes(data, data + size);
  ReadLongBlock(bytes.data(), bytes.size());
  if (const auto list = ReadLongListBlock(bytes.data(), bytes.size()); list && list->size() > (size - 4) / 4)
    __builtin_trap();
  if (const auto range = ReadLongArrayBlock(bytes.data(), bytes.size(), 3, 4); range && !range->Empty()) {
    if (range->firstRow < 0 || range->lastRow > 2 || range->firstField < 0 || range->lastField > 3 ||
        range->firstTarget < 0 || range->firstTarget + range->lastField - range->firstField > 3)
      __builtin_trap();
  }
  ReadCellDataBlock(bytes.data(), bytes.size());

  VltDb db;
  for (int32_t type : {kVltTypeString, kVltTypeInteger, kVltTypeColor, kVltTypeBlob})
    db.AddFieldNamed(type, u"f", 0, 16);
  db.AddRecords(3, -1);
  DbGridModel model;
  model.SetDb(&db);
  model.BuildColumnList();
  for (int32_t col = -1; col <= 4; ++col)
    for (int32_t row = -1; row <= 3; ++row) model.DropCell(col, row, bytes.data(), bytes.size());
  model.DropLongArray(bytes.data(), bytes.size());
  return 0;
}
