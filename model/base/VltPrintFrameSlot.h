#pragma once
// The print frame layout record nested in the print-settings blocks belongs to the print
// layout code above the model. That code installs a maker for it at start-up; without one
// the nested record is kept as the bytes it was read from, so files pass through unchanged.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/VltBlockData.h"
#include "model/base/VltSection.h"

// A block record held as its stored bytes.
class VltRawBlock : public VltBlockData {
 public:
  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  bool Empty() const { return m_bytes.empty(); }

 private:
  std::vector<uint8_t> m_bytes;
};

// The Runtime service through which the print layout code installs its maker.
class VltPrintFrameMaker {
 public:
  using Make = std::unique_ptr<VltBlockData> (*)();
  void Set(Make make) { m_make = make; }
  Make Get() const { return m_make; }

 private:
  Make m_make = nullptr;
};

// A new print frame layout record: the installed maker's, else a VltRawBlock.
std::unique_ptr<VltBlockData> VltMakePrintFrameInfo();
// Writes the nested record as a compact object section (nothing for an empty raw record).
void VltWriteNestedRecord(CFile& file, _FILEPTR_S& entry, VltBlockData* record, int64_t base);
