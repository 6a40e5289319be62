#pragma once
// Project files of the older frame built byte by byte from their layouts (tests only).
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/KwScrambler.h"
#include "model/base/VltFileHeader.h"
#include "model/project/legacy/VltProjectV5.h"
#include "tests/model/ByteImage.h"

namespace trh_test {

using Bytes = model_test::ByteImage;

// The 496-byte container header of a project; protected headers are scrambled.
inline void ContainerHeader(Bytes& img, size_t at, int version, const std::string& owner = "") {
  std::array<uint8_t, VltFileHeader::kSize> h{};
  h[0] = 0xF0;
  h[1] = 0x01;
  h[4] = VltFileHeader::kLegacyProject;
  const std::string_view identity = version >= 5 ? VltFileHeader::kIdentityVer5 : VltFileHeader::kIdentityVer4;
  std::memcpy(h.data() + 16, identity.data(), identity.size());
  h[32] = uint8_t(version);
  std::memcpy(h.data() + 240, owner.data(), owner.size());
  if (!owner.empty()) KwScrambleBytes(h.data() + 16, 480, VltFileHeader::kHeaderKey);
  const uint32_t sum = VltFileHeader::Checksum(h.data() + 16, 480);
  for (int i = 0; i < 4; ++i) h[8 + size_t(i)] = uint8_t(sum >> (8 * i));
  img.Grow(at + h.size());
  std::memcpy(img.b.data() + at, h.data(), h.size());
}

// A version-5 project under construction; offsets in its directory count from `start`.
struct V5 {
  Bytes img;
  size_t start = 0;
  size_t header = 0;
  V5(size_t at = 0, const std::string& owner = "", int headerSize = kVltV5HeaderSize) : start(at) {
    ContainerHeader(img, at, 5, owner);
    header = at + 496;
    img.I32(header, headerSize);
    img.Grow(header + kVltV5HeaderSize);
    if (!owner.empty()) img.Grow(header + 2 * kVltV5HeaderSize);  // filled by Seal
    owner_ = owner;
  }
  void Entry(int index, int32_t size, size_t offset) {
    img.I32(header + 528 + size_t(index) * 8, size);
    img.I32(header + 532 + size_t(index) * 8, int32_t(offset - start));
  }
  // A list record with item offsets counted from the list's own position.
  size_t List(const std::vector<size_t>& items, int32_t third = 0) {
    const size_t at = img.End();
    img.I32(at, kVltV5ListSize);
    img.I32(at + 4, int32_t(items.size()));
    img.I32(at + 8, third);
    img.Grow(at + kVltV5ListSize + 4 * items.size());
    for (size_t i = 0; i < items.size(); ++i) img.I32(at + kVltV5ListSize + 4 * i, int32_t(items[i]));
    return at;
  }
  void Folder(const std::string& title, int32_t subfolders, int32_t items) {
    const size_t at = img.End();
    img.I32(at, 256);
    img.I32(at + 4, subfolders);
    img.I32(at + 8, items);
    img.Text(at + 12, title);
    img.Grow(at + 256);
  }
  // The password copy: the project header scrambled with the owner text.
  void Seal() {
    if (owner_.empty()) return;
    std::vector<uint8_t> copy(img.b.begin() + long(header), img.b.begin() + long(header + kVltV5HeaderSize));
    KwScrambleBytes(copy.data(), copy.size(), owner_.data(), owner_.size());
    std::memcpy(img.b.data() + header + kVltV5HeaderSize, copy.data(), copy.size());
  }
  std::string owner_;
};

// Linked layers with these paths, the first in the root folder and the rest in the
// subfolder "Sub"; the current layer is flat index 1.
inline void AddLinkedLayers(V5& v5, const std::vector<std::string>& paths) {
  const size_t list = v5.List(std::vector<size_t>(paths.size()), 1);
  for (size_t i = 0; i < paths.size(); ++i) {
    const size_t at = v5.img.End();
    v5.img.I32(at, 160);
    v5.img.I32(at + 16, int32_t(paths[i].size()));
    v5.img.Text(at + 160, paths[i]);
    v5.img.Grow(at + 160 + paths[i].size());
    v5.img.I32(list + kVltV5ListSize + 4 * i, int32_t(at - list));
  }
  v5.Entry(1, kVltV5ListSize, list);
  const size_t tree = v5.img.End();
  v5.Folder("root", 1, 1);
  v5.Folder("Sub", 0, int32_t(paths.size()) - 1);
  v5.Entry(2, 512, tree);
}

}  // namespace trh_test
