#include "graphics/KwDibFile.h"

#include <limits>

#include "graphics/style/VSymbol.h"
#include "platform/KwBinary.h"

PackedDib DibRead(CFile& file) {
  PackedDib dib(40);
  if (file.Read(dib.data(), 40) != 40) return {};
  KwBinaryReader r(dib);
  BITMAPINFOHEADER h;
  if (!h.Read(r) || h.biSize != 40) return {};
  if (h.biClrUsed == 0 && h.biBitCount >= 1 && h.biBitCount <= 8) {
    h.biClrUsed = 1u << h.biBitCount;
    KwBinaryWriter w;
    h.Write(w);
    std::copy(w.Buffer().begin(), w.Buffer().end(), dib.begin());
  }
  const uint64_t size = PackedDibSize(dib);
  const uint64_t position = file.GetPosition();
  const uint64_t length = file.GetLength();
  const uint64_t left = length > position ? length - position : 0;
  if (size < 40 || size - 40 > left || size > std::numeric_limits<uint32_t>::max()) return {};
  dib.resize(static_cast<size_t>(size));
  const auto rest = static_cast<uint32_t>(size - 40);
  if (rest > 0 && file.Read(dib.data() + 40, rest) != rest) return {};
  return dib;
}

uint32_t DibGetSize(const PackedDib* dib) {
  if (!dib) return 0;
  const uint64_t size = PackedDibSize(*dib);
  return size > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(size);
}

PackedDib DibDuplicate(const PackedDib* dib) {
  const uint32_t size = DibGetSize(dib);
  if (size == 0 || size > dib->size()) return {};
  return PackedDib(dib->begin(), dib->begin() + size);
}
