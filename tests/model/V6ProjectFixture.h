#pragma once
// Version-6 project files built byte by byte from their layouts (tests and fuzz seeds):
// the older info block with its 16-byte directory and checksum, the 1056-byte project
// header with 64 compact entries, and the sections the tests need.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/KwScrambler.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltSection.h"
#include "tests/model/ByteImage.h"

namespace trh_v6 {

struct Image : model_test::ByteImage {
  void Raw(const std::vector<uint8_t>& bytes) { Append(bytes); }
  // An int32 count and UTF-16LE units, scrambled with the older section key when asked.
  size_t Text(const std::u16string& text, bool scrambled = false) {
    const size_t at = End();
    I32(at, int32_t(text.size()));
    std::vector<uint8_t> units(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
      units[2 * i] = uint8_t(text[i]);
      units[2 * i + 1] = uint8_t(text[i] >> 8);
    }
    if (scrambled) KwScrambleBytes(units.data(), units.size(), kVltSectionKeyV6);
    Raw(units);
    return at;
  }
  // A 64-byte block with the given int32 fields (by byte offset).
  size_t Block(std::initializer_list<std::pair<int, int32_t>> fields) {
    const size_t at = End();
    Grow(at + 64);
    I32(at, 64);
    for (auto [offset, value] : fields) I32(at + size_t(offset), value);
    return at;
  }
};

// The info block of the older form: head, 32 compact entries, values, application id,
// the password (scrambled) and the checksum.
inline std::vector<uint8_t> InfoBlock(const std::u16string& password, uint32_t format = 1538, uint32_t kind = 1) {
  Image img;
  img.Grow(96 + 32 * 16);
  auto entry = [&](int n, int32_t size, int32_t count, size_t offset) {
    const size_t at = 96 + size_t(n) * 16;
    img.I32(at, size);
    img.I32(at + 4, count);
    img.I64(at + 8, int64_t(offset));
  };
  const size_t values = img.End();
  img.Grow(values + 64);
  entry(0, 64, 16, values);
  const std::u16string app = u"Vlt6App";
  entry(10, int32_t(4 + 2 * app.size()), int32_t(app.size()), img.Text(app));
  if (!password.empty())
    entry(14, int32_t(4 + 2 * password.size()), int32_t(password.size()), img.Text(password, true));
  img.I32(0, 96);
  img.I32(4, int32_t(kind));
  img.I32(8, int32_t(format));
  img.I32(12, 32);
  img.I32(16, int32_t(img.End()));
  const uint64_t sum = VltInfoBlock::Checksum(img.b.data(), img.b.size());
  img.I64(img.End(), int64_t(sum));
  return img.b;
}

// A version-6 project under construction. Offsets count from `start`, the position of
// the info block.
struct Project {
  static constexpr size_t kHeaderSize = 1056;
  Image img;
  size_t start = 0;
  size_t header = 0;
  std::string narrowPassword;

  explicit Project(const std::u16string& password = u"", size_t lead = 0, uint32_t format = 1538) {
    img.Grow(lead);
    start = lead;
    img.Raw(InfoBlock(password, format));
    header = img.End();
    img.Grow(header + kHeaderSize);
    img.I32(header, int32_t(kHeaderSize));
    for (char16_t c : password) narrowPassword.push_back(char(c));
    if (!password.empty()) img.Grow(header + 2 * kHeaderSize);  // the copy, made by Seal
  }
  int64_t Off(size_t at) const { return int64_t(at - start); }
  void Entry(int n, int32_t size, int32_t count, size_t at) {
    const size_t e = header + 32 + size_t(n) * 16;
    img.I32(e, size);
    img.I32(e + 4, count);
    img.I64(e + 8, Off(at));
  }
  void Field(int offset, int32_t value) { img.I32(header + size_t(offset), value); }
  void TextEntry(int n, const std::u16string& text) {
    const size_t at = img.Text(text);
    Entry(n, int32_t(4 + 2 * text.size()), int32_t(text.size()), at);
  }
  // An item table of `count` items; returns its position. Item i is filled by SetItem.
  size_t Items(size_t count) {
    const size_t at = img.End();
    img.Grow(at + 16 * count);
    return at;
  }
  void SetItem(size_t table, size_t i, int32_t kind, size_t objectAt) {
    img.I32(table + 16 * i + 4, kind);
    img.I64(table + 16 * i + 8, Off(objectAt));
  }
  // One folder title record (depth-first order is the caller's).
  void Folder(const std::u16string& title, int32_t children, int32_t items) {
    const size_t at = img.Block({{4, children}, {8, items}, {12, int32_t(title.size())}, {16, 1}});
    (void)at;
    for (char16_t c : title) {
      img.b.push_back(uint8_t(c));
      img.b.push_back(uint8_t(c >> 8));
    }
  }
  // The password copy: the header scrambled with the narrow password.
  void Seal() {
    if (narrowPassword.empty()) return;
    std::vector<uint8_t> copy(img.b.begin() + long(header), img.b.begin() + long(header + kHeaderSize));
    KwScrambleBytes(copy.data(), copy.size(), narrowPassword.data(), narrowPassword.size());
    std::memcpy(img.b.data() + header + kHeaderSize, copy.data(), copy.size());
  }
};

// Layers as a list head, an item table and 64-byte layer blocks; a linked layer has its
// path after the block, an embedded one its body. Returns the list head's position.
struct LayerSpec {
  LayerSpec(const char16_t* linkedPath, int32_t layerStatus = 0) : path(linkedPath), status(layerStatus) {}
  explicit LayerSpec(std::vector<uint8_t> embeddedBody) : body(std::move(embeddedBody)) {}
  std::u16string path;        // linked when not empty
  std::vector<uint8_t> body;  // embedded body otherwise
  int32_t status = 0;
  int32_t deny = 0;
};
inline size_t AddLayers(Project& v6, const std::vector<LayerSpec>& layers, int32_t current) {
  const size_t head = v6.img.Block({{4, current}, {8, int32_t(layers.size())}});
  const size_t table = v6.Items(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    const LayerSpec& l = layers[i];
    const size_t at = v6.img.Block({{4, l.status}, {12, int32_t(l.path.size())}, {20, l.deny}});
    if (!l.path.empty())
      v6.img.Text(l.path);
    else
      v6.img.Raw(l.body);
    v6.SetItem(table, i, 0, at);
  }
  v6.Entry(1, int32_t(v6.img.End() - head), 1, head);
  return head;
}

}  // namespace trh_v6
