#pragma once
// The image blobs of style records, as they are held in memory and stored: the packed DIB
// (first int32 40) and the vector symbol `VSymbol` (first int32 56) made of `VPatSegment`s,
// with the compact pen and brush payloads that a segment carries.
//
// `VSymbol` (56-byte header, then the segments back to back):
//     0 int32 56   4 int32 kept   8 Rect x1, y1, x2, y2 (doubles)   40 float Rotation
//    44 int32 segment count   48 int32 bytes of all segments   52 int32 kept
// `VPatSegment` (116 + 24 n bytes):
//     0 int32 kind (low 4 bits 1 = line with the pen payload, else area with the brush
//       payload; 0x10 = circle: centre point 0, rim through point 1)
//     4 int32 n   8 payload (108 bytes)   116 n points of x, y, z doubles
//
// Every walk over a symbol's segments goes through VSymbol::Segments, which stops at the
// end of the blob: a segment whose counts overrun the bytes present is refused, never read.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwBinary.h"

// Byte size of a packed DIB by its header: 40 + 4 x colours + stride x height, where the
// colours are biClrUsed, or 2^bits for 8 bits or less when biClrUsed is 0 (at least the
// three masks of a bit-field DIB). Depths up to 64 bits (16-bit samples). 0 when the block
// is no DIB (header size not 40, fewer than 40 bytes, negative or absurd sizes).
uint64_t PackedDibSize(std::span<const uint8_t> dib);
// A copy of the DIB in a new block; null for a null DIB or one shorter than its header says.
StyleBlob PackedDibClone(std::span<const uint8_t> dib);
inline StyleBlob PackedDibClone(const StyleBlob& dib) { return dib ? PackedDibClone(BlobBytes(dib)) : nullptr; }

// The 108-byte pen payload of a line segment (the compact pen).
struct SegmentPen {
  static constexpr size_t kSize = 108;
  std::array<char16_t, 16> Caption{};
  int32_t Range0 = 0;
  int32_t Range1 = 0;
  uint32_t Style = 0;
  int32_t Pattern = 0;
  COLORREF Color = 0;
  float Width = 0;
  uint8_t DashCount = 0;
  uint8_t GdiplusFlag = 0;  // bit 4 carries the ArcPen's segment flag
  uint8_t AuroraFlag = 0;
  uint8_t Alpha = 0;
  std::array<float, 12> DashStyle{};

  static SegmentPen FromArcPen(const ArcPen& pen);
  // Fills a zeroed pen; bit 4 of GdiplusFlag becomes the segment flag.
  void ToArcPen(ArcPen& out) const;
  static SegmentPen Read(std::span<const uint8_t, kSize> bytes);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const SegmentPen&) const = default;
};

// The 56-byte brush payload of an area segment (the compact brush); in a segment it is
// followed by 52 zero bytes.
struct SegmentBrush {
  static constexpr size_t kSize = 56;
  std::array<char16_t, 16> Caption{};
  int32_t Range0 = 0;
  int32_t Range1 = 0;
  COLORREF Color = 0;
  COLORREF ColorTP = 0;
  uint8_t Pattern = 0;
  uint8_t Alpha = 0;
  uint8_t Mode = 0;
  uint8_t Alpha2 = 0;
  uint8_t Gamma = 0;
  uint8_t GdiplusFlag = 0;  // bit 4 carries the PolBrush's segment flag

  static SegmentBrush FromPolBrush(const PolBrush& brush);
  void ToPolBrush(PolBrush& out) const;
  static SegmentBrush Read(std::span<const uint8_t, kSize> bytes);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const SegmentBrush&) const = default;
};

// The names the model's style code gives the payloads.
using CompactPen = SegmentPen;
using CompactBrush = SegmentBrush;

// The 56-byte header of a VSymbol.
struct VSymbolHeader {
  static constexpr size_t kSize = 56;
  int32_t HeaderSize = 56;
  int32_t Kept4 = 0;
  double Rect[4] = {0, 0, 0, 0};  // x1, y1, x2, y2 in symbol units
  float Rotation = 0;
  int32_t SegmentCount = 0;
  int32_t SegmentBytes = 0;
  int32_t Kept52 = 0;

  // Fails on fewer than 56 bytes.
  bool Read(std::span<const uint8_t> bytes);
  void Write(KwBinaryWriter& w) const;
};

// One segment of a symbol, checked to lie inside its blob.
struct VPatSegment {
  static constexpr size_t kFixedSize = 116;
  static constexpr size_t kPointSize = 24;
  static constexpr int32_t kLine = 1, kPolygon = 2, kCircle = 0x10;

  int32_t Kind = 0;
  int32_t Count = 0;
  std::span<const uint8_t> Payload;  // 108 bytes
  std::span<const uint8_t> Points;   // 24 x Count bytes

  bool IsLine() const { return (Kind & 0xF) == kLine; }
  bool IsCircle() const { return (Kind & kCircle) != 0; }
  size_t ByteSize() const { return kFixedSize + kPointSize * static_cast<size_t>(Count); }
  _FPOINT Point(int i) const;
  SegmentPen Pen() const { return SegmentPen::Read(Payload.first<SegmentPen::kSize>()); }
  SegmentBrush Brush() const { return SegmentBrush::Read(Payload.first<SegmentBrush::kSize>()); }

  // The line style of a line segment's pen payload, scaled by the factor (ArcPen::ScaleWidth).
  static ArcPen& ToArcPen(const SegmentPen& payload, double factor, ArcPen& out);
};

class VSymbol {
 public:
  static constexpr int32_t kHeaderSize = 56;

  // First int32 56 and a whole header present.
  static bool IsVSymbol(std::span<const uint8_t> blob);
  // The segments the header counts, in order, as far as they lie wholly inside the blob.
  // `complete` (may be null) tells whether every counted segment was found.
  static std::vector<VPatSegment> Segments(std::span<const uint8_t> blob, bool* complete = nullptr);
  // A new blob rebuilt field by field: the header as it is, each segment's kind, count,
  // payload fields (zero beyond the brush payload's 56 bytes) and points. Null (size 0)
  // for no VSymbol. A segment that overruns the blob ends the copy; the header then counts
  // the segments kept and their bytes. `size` (may be null) receives the new size.
  static StyleBlob Normalize(std::span<const uint8_t> blob, int32_t* size);
};
