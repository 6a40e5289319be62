#include "model/base/VltPrintFrameSlot.h"

#include "model/base/VltSection.h"
#include "platform/Runtime.h"

int VltRawBlock::ReadBlock(CFile& file, int64_t length) {
  if (length < 0 || uint64_t(length) > VltBytesLeft(file)) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (!VltReadExact(file, bytes.data(), bytes.size())) return 0;
  m_bytes = std::move(bytes);
  return 1;
}

int VltRawBlock::WriteBlock(CFile& file) {
  if (!m_bytes.empty()) file.Write(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()));
  return 1;
}

std::unique_ptr<VltBlockData> VltMakePrintFrameInfo() {
  Runtime* runtime = Runtime::Current();
  VltPrintFrameMaker* maker = runtime ? runtime->Find<VltPrintFrameMaker>() : nullptr;
  if (maker && maker->Get())
    if (std::unique_ptr<VltBlockData> record = maker->Get()()) return record;
  return std::make_unique<VltRawBlock>();
}

void VltWriteNestedRecord(CFile& file, _FILEPTR_S& entry, VltBlockData* record, int64_t base) {
  entry.Clear();
  auto* raw = dynamic_cast<VltRawBlock*>(record);
  if (!record || (raw && raw->Empty())) return;
  WriteSectionObjectV6(file, entry, record, base, 0);
}
