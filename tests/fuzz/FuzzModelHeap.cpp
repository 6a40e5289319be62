// Text and cell sections of the model heaps from outside: read whole (with and without a
// password) and value by value from disk, in the order the input asks for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/VltTextHeap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t count = data[0] % 64;
  const uint8_t order = data[1];
  std::vector<uint8_t> bytes(data + 2, data + size);
  KwMemFile file(bytes.data(), bytes.size(), 0, false);
  std::vector<uint32_t> handles(size_t(count) + 1);

  VltTextHeap texts;
  texts.ReadTexts(file, handles.data(), count, (order & 1) ? "pw" : nullptr);
  for (uint32_t h : handles) texts.GetText(h);
  file.Seek(0, CFile::begin);
  VltTextHeap cells = VltTextHeap::VltCellHeap();
  cells.ReadCells(file, handles.data(), count);
  for (uint32_t h : handles) cells.GetCell(h);

  file.Seek(0, CFile::begin);
  VltTextHeap textStream;
  VltTextHeap cellStream = VltTextHeap::VltCellHeap();
  const bool streamCells = order & 2;
  for (int i = 0; i < 6; ++i) {
    const int32_t index = (order >> 2) * (i + 1) % (count + 1);
    if (streamCells) {
      cellStream.GetCell(cellStream.ReadCellsStream(file, index));
    } else {
      textStream.GetText(textStream.ReadTextsStream(file, index));
    }
  }
  return 0;
}
