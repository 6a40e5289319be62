#include "online/tiles/CJBodyText.h"

#include "foundation/KwCharClass.h"
#include "model/base/VltSection.h"

bool CJReadText(KwBinaryReader& in, KwString& out, int32_t maxUnits) {
  out.clear();
  int32_t count = 0;
  if (!in.ReadI32(count)) return false;
  if (count <= 0) return true;
  if (uint64_t(count) * 2 > in.Remaining()) return false;
  if (count > maxUnits) return in.Skip(uint64_t(count) * 2);
  out.resize(size_t(count));
  for (char16_t& c : out) c = in.U16();
  return in.ok();
}

void CJWriteText(CFile& file, KwStringView text, int32_t maxUnits) {
  size_t n = text.size();
  if (n > size_t(maxUnits)) {
    n = size_t(maxUnits);
    if (n > 0 && KwIsHighSurrogate(text[n - 1])) --n;
  }
  WriteString(file, text.substr(0, n), 0);
}

KwBinaryReader CJReaderAt(std::span<const uint8_t> bytes, int64_t offset) {
  if (offset < 0 || uint64_t(offset) > bytes.size()) {
    KwBinaryReader failed(std::span<const uint8_t>{});
    uint8_t probe = 0;
    failed.ReadU8(probe);
    return failed;
  }
  return KwBinaryReader(bytes.subspan(size_t(offset)));
}
