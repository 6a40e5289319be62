#include "model/layer/SmallStyleRecord.h"

#include <cstring>

#include "platform/CFile.h"

void SmallStyleRecord::Write(CFile& file) const {
  uint8_t block[kBlockSize] = {};
  const int32_t size = kBlockSize;
  for (int i = 0; i < 4; ++i) block[i] = uint8_t(uint32_t(size) >> (8 * i));
  block[16] = Byte0;
  block[17] = Byte1;
  std::memcpy(block + 18, Data.data(), Data.size());
  file.Write(block, kBlockSize);
}

bool SmallStyleRecord::Read(CFile& file, int64_t size) {
  if (size != kBlockSize) return false;
  uint8_t block[kBlockSize];
  if (file.Read(block, kBlockSize) != kBlockSize) return false;
  const uint32_t stored =
      uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24;
  if (stored != uint32_t(kBlockSize)) return false;
  Byte0 = block[16];
  Byte1 = block[17];
  std::memcpy(Data.data(), block + 18, Data.size());
  return true;
}
