#pragma once
// The line, fill and point-symbol records of the oldest files, in the program's multibyte
// code page (the version-5 and 532-byte forms), and their conversion to the current
// styles. Rendering parameters, layer display blocks and the compound cells of old
// attribute tables all carry them.
#include <array>
#include <cstdint>
#include <span>

#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"
#include "platform/KwString.h"

// Little-endian fields of a stored record; a field that runs past the record reads 0.
namespace style_bytes {
int32_t I32At(std::span<const uint8_t> b, size_t offset);
float F32At(std::span<const uint8_t> b, size_t offset);
ScaleDispControl ScaleAt(std::span<const uint8_t> b, size_t offset);
// The first 15 characters of a caption, zero-filled.
std::array<char16_t, 16> ShortCaption(const KwString& text);
}  // namespace style_bytes

// The 160-byte line record.
struct ArcPenV5 {
  static constexpr size_t kSize = 160;
  std::array<uint8_t, kSize> bytes{};

  static ArcPenV5 Unpack(std::span<const uint8_t, kSize> record);
  bool HasDib() const;
  // Caption, Range0 to Width, dash count, Alpha and dash values only.
  void ToArcPen(ArcPen& out) const;
  // ToArcPen and the scale range.
  void ToArcPenFull(ArcPen& out) const;
  SegmentPen ToSegmentPen() const;
};

// The fill record: 124 bytes (108 in the oldest form).
struct PolBrushV5 {
  static constexpr size_t kSize = 124;
  static constexpr size_t kSizeV4 = 108;
  std::array<uint8_t, kSize> bytes{};
  StyleBlob image;

  static PolBrushV5 Unpack(std::span<const uint8_t> record);
  // The record says it has no image (offset 88 above 0).
  bool NoImage() const;
  bool HasDib() const;
  void ToPolBrush(PolBrush& out) const;
  SegmentBrush ToSegmentBrush() const;
};

// The point record: 136 bytes, or 140 for arrows and text boxes of the version-5 form.
struct PntPatV5 {
  static constexpr size_t kSize = 136;
  static constexpr size_t kWideSize = 140;
  std::array<uint8_t, kWideSize> bytes{};
  bool wide = false;
  StyleBlob image;

  static PntPatV5 Unpack(std::span<const uint8_t> record, bool wide);
  int32_t ImageSize() const;
  int32_t ExPat() const;
  bool HasImage() const;
  void ToPntPat(PntPat& out) const;
};

// Text of an ANSI field, zero-terminated within it, in the program's multibyte code page.
KwString AnsiFieldText(std::span<const uint8_t> field);
