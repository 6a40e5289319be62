#include "online/tiles/CJKmlLink.h"

#include "model/base/VltSection.h"
#include "online/tiles/CJBodyText.h"

bool CJKmlLink::Write(CFile& file) const {
  KwBinaryWriter fields;
  fields.WriteI32(kVersion);
  fields.WriteI32(shown);
  fields.WriteI32(opacity);
  fields.WriteI32(kind);
  // Each zoom and byte option takes 8 bits of its word.
  fields.WriteI32(int32_t((uint32_t(lowestZoom) & 0xFF) << 8 | (uint32_t(highestZoom) & 0xFF)));
  fields.WriteI32(int32_t((uint32_t(byteOption1) & 0xFF) << 8 | (uint32_t(byteOption2) & 0xFF)));
  fields.WriteI32(option);
  fields.WriteZeros(8);
  VltWriteBuffer(file, fields);
  CJWriteText(file, url, kCJMaxText);
  CJWriteText(file, third, kCJMaxText);
  CJWriteText(file, title, kCJMaxLinkTitle);
  return true;
}

bool CJKmlLink::Read(std::span<const uint8_t> bytes) {
  KwBinaryReader in(bytes);
  const int32_t version = in.I32();
  if (!in.ok() || version < 1) return false;
  shown = in.I32();
  opacity = in.I32();
  kind = in.I32();
  const int32_t zoomsWord = in.I32();
  const int32_t optionsWord = in.I32();
  const int32_t optionWord = in.I32();
  in.Skip(8);
  if (!in.ok()) return false;
  if (version >= 2) {
    lowestZoom = (zoomsWord >> 8) & 0xFF;
    highestZoom = zoomsWord & 0xFF;
  }
  if (version >= 3) {
    byteOption1 = (optionsWord >> 8) & 0xFF;
    byteOption2 = optionsWord & 0xFF;
    option = optionWord;
  }
  if (!CJReadText(in, url, kCJMaxText) || !CJReadText(in, third, kCJMaxText)) return false;
  if (version >= 4 && !CJReadText(in, title, kCJMaxLinkTitle)) title.clear();
  return true;
}
