#pragma once
// Element display flags: per-layer rules that decide from an attribute of an item whether
// the item is drawn, and which font its label takes. The painters and the bird's-eye
// overlay consult them when their caller supplies them for the layer being drawn; no
// stored file holds them.
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

// One code range and the value it gives (a code c matches when from <= c <= to).
struct _ELMDISPRANGE {
  int32_t from = 0;
  int32_t to = 0;
  int32_t value = 0;
};

// One element font (164 bytes): code range, label switch, a font record (kind 108, edge
// word, hidden byte, alpha, edge width, LOGFONTW), a text size record and a text colour
// (used when below 0x1000000). Reserved bytes are kept as they came.
struct _ELMFONT {
  static constexpr size_t kSize = 164;
  static constexpr size_t kFontAt = 12, kFontSize = 108;
  static constexpr size_t kTextSizeAt = 120, kTextSizeSize = 40;
  static constexpr size_t kColorAt = 160;
  std::array<uint8_t, kSize> bytes{};

  int32_t From() const { return Int(0); }
  int32_t To() const { return Int(4); }
  int32_t Use() const { return Int(8); }
  uint32_t Color() const { return uint32_t(Int(kColorAt)); }
  void Set(int32_t from, int32_t to, int32_t use) {
    SetInt(0, from);
    SetInt(4, to);
    SetInt(8, use);
  }
  void SetColor(uint32_t colour) { SetInt(kColorAt, int32_t(colour)); }
  std::array<uint8_t, kFontSize> FontRecord() const {
    std::array<uint8_t, kFontSize> r{};
    std::memcpy(r.data(), bytes.data() + kFontAt, kFontSize);
    return r;
  }
  void SetFontRecord(const std::array<uint8_t, kFontSize>& r) { std::memcpy(bytes.data() + kFontAt, r.data(), kFontSize); }
  std::array<uint8_t, kTextSizeSize> TextSizeRecord() const {
    std::array<uint8_t, kTextSizeSize> r{};
    std::memcpy(r.data(), bytes.data() + kTextSizeAt, kTextSizeSize);
    return r;
  }
  void SetTextSizeRecord(const std::array<uint8_t, kTextSizeSize>& r) {
    std::memcpy(bytes.data() + kTextSizeAt, r.data(), kTextSizeSize);
  }

 private:
  int32_t Int(size_t at) const {
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  void SetInt(size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
};

// The rules of one item kind of one layer.
class LayerElmDispFlags {
 public:
  // Filter: the field whose value decides whether an item is drawn (negative: every item
  // is drawn); numeric 1 looks its integer up in the ranges, 0 compares its text with
  // `text` and gives `defaultValue` on a match.
  int32_t codeField = -1;
  int32_t numeric = 1;
  int32_t defaultValue = 0;
  KwString text;  // at most 16 characters
  std::vector<_ELMDISPRANGE> ranges;
  // Fonts: the field whose integer value selects an element font (negative: none).
  int32_t fontField = -1;
  std::vector<_ELMFONT> fonts;

  // The value of the first range holding the code, else the default value.
  int32_t GetRangeValue(int32_t code) const;
  // A copy of the first element font holding the code; false when none does.
  bool GetFont(int32_t code, _ELMFONT& out) const;
};

// The rules of one layer, selected by the layer's name: arcs, nodes, polygons, points.
struct LayerElmDispSet {
  KwString name;
  std::array<LayerElmDispFlags, 4> blocks;
};
