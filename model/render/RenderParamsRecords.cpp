#include "model/render/RenderParamsRecords.h"

#include <algorithm>
#include <cstring>

#include "graphics/KwDibFile.h"
#include "model/base/StyleFileRecords.h"
#include "model/base/VltSection.h"

namespace {

using style_bytes::F32At;
using style_bytes::I32At;
using style_bytes::ShortCaption;

constexpr uint32_t kMinBlobSize = 16;

// Reads up to n bytes; the bytes that do not arrive are zero. The count read.
uint32_t ReadUpTo(CFile& file, uint8_t* buffer, uint32_t n) {
  std::memset(buffer, 0, n);
  uint32_t got = 0;
  while (got < n) {
    const uint32_t step = file.Read(buffer + got, n - got);
    if (step == 0) break;
    got += step;
  }
  return got;
}

void WriteBytes(CFile& file, std::span<const uint8_t> bytes) {
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

StyleBlob ToBlob(std::vector<uint8_t> bytes) {
  return bytes.empty() ? nullptr : std::make_shared<std::vector<uint8_t>>(std::move(bytes));
}

// Reads exactly `size` bytes when the file holds them; empty otherwise.
std::vector<uint8_t> ReadBlock(CFile& file, uint64_t size) {
  if (size == 0 || size > VltBytesLeft(file) || size > UINT32_MAX) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!VltReadExact(file, bytes.data(), bytes.size())) return {};
  return bytes;
}

StyleBlob ReadDibBlob(CFile& file) { return ToBlob(DibRead(file)); }

// The extension: 652 bytes; fails when none arrive.
template <class Style>
int ReadExtensionFrom(CFile& file, Style& style) {
  std::array<uint8_t, kStyleExtensionSize> record{};
  if (ReadUpTo(file, record.data(), kStyleExtensionSize) == 0) return 0;
  ReadExtension(std::span<const uint8_t, kStyleExtensionSize>(record), style);
  return 1;
}

template <class Style>
void WriteExtensionTo(CFile& file, const Style& style) {
  std::array<uint8_t, kStyleExtensionSize> record{};
  WriteExtension(style, std::span<uint8_t, kStyleExtensionSize>(record));
  WriteBytes(file, record);
}

template <size_t N>
bool ReadCore(CFile& file, std::array<uint8_t, N>& core) {
  return ReadUpTo(file, core.data(), N) > 0;
}

// The fill style and the point symbol carry one tail the same way: an image (bitmap or symbol)
// follows the core when the style is not an external one, the core flags it and its size is not zero.
template <class Style>
struct ImageTail;

template <>
struct ImageTail<PolBrush> {
  static constexpr size_t kCore = kPolBrushFileRecordSize;
  static constexpr auto Image = &PolBrush::PatternImage;
  static constexpr auto Size = &PolBrush::PatternSize;
  static constexpr auto External = &PolBrush::ExBrush;
};

template <>
struct ImageTail<PntPat> {
  static constexpr size_t kCore = kPntPatFileRecordSize;
  static constexpr auto Image = &PntPat::Image;
  static constexpr auto Size = &PntPat::ImageSize;
  static constexpr auto External = &PntPat::ExPat;
};

template <class Style>
int WriteImageStyleCore(CFile& file, const Style& style) {
  using T = ImageTail<Style>;
  // The stored copy: the size the core carries is that of the image written after it.
  Style stored = style;
  stored.*T::Image = ToBlob(StyleImageBytes(style.*T::Image, style.*T::Size));
  stored.*T::Size = stored.*T::Image ? static_cast<uint32_t>((stored.*T::Image)->size()) : 0;
  std::array<uint8_t, T::kCore> core{};
  WriteFileRecord(stored, std::span<uint8_t, T::kCore>(core));
  WriteBytes(file, core);
  WriteBytes(file, BlobBytes(stored.*T::Image));
  return 1;
}

// `clear` blanks the core bytes a file version does not define; `readImage` reads the tail.
template <class Style, class Clear, class ReadImage>
int ReadImageStyleCore(CFile& file, Style& style, Clear clear, ReadImage readImage) {
  using T = ImageTail<Style>;
  std::array<uint8_t, T::kCore> core;
  if (!ReadCore(file, core)) return 0;
  clear(core);
  const int follows = ReadFileRecord(std::span<const uint8_t, T::kCore>(core), style);
  if (style.*T::External < 1 && (follows & kStyleFollowsDib) && style.*T::Size != 0)
    style.*T::Image = readImage(file, style.*T::Size);
  else
    style.*T::Size = 0;
  return 1;
}

}  // namespace

// ---- image blobs --------------------------------------------------------------------------

std::vector<uint8_t> StyleImageBytes(const StyleBlob& blob, uint32_t size) {
  if (!blob) return {};
  const uint32_t have = static_cast<uint32_t>(std::min<size_t>(blob->size(), UINT32_MAX));
  const uint32_t n = std::min(size, have);
  if (n <= kMinBlobSize) return {};
  const std::span<const uint8_t> bytes(blob->data(), n);
  if (I32At(bytes, 0) == 40) return std::vector<uint8_t>(bytes.begin(), bytes.end());
  StyleBlob normal = VSymbol::Normalize(bytes, nullptr);
  return normal ? *normal : std::vector<uint8_t>();
}

uint32_t WriteStyleImage(CFile& file, const StyleBlob& blob, uint32_t size) {
  const std::vector<uint8_t> bytes = StyleImageBytes(blob, size);
  WriteBytes(file, bytes);
  return static_cast<uint32_t>(bytes.size());
}

StyleBlob ReadStyleImage(CFile& file, uint32_t& size) {
  std::vector<uint8_t> bytes = ReadBlock(file, size);
  if (bytes.empty()) {
    size = 0;
    return nullptr;
  }
  if (I32At(bytes, 0) == 40) return ToBlob(std::move(bytes));
  int32_t normalSize = 0;
  StyleBlob normal = VSymbol::Normalize(bytes, &normalSize);
  size = normal ? static_cast<uint32_t>(normalSize) : 0;
  return normal;
}

StyleBlob ReadVSymbol(CFile& file, int32_t& size) {
  if (size <= 0) {
    size = 0;
    return nullptr;
  }
  std::vector<uint8_t> bytes = ReadBlock(file, static_cast<uint32_t>(size));
  StyleBlob normal = bytes.empty() ? nullptr : VSymbol::Normalize(bytes, &size);
  if (!normal) size = 0;
  return normal;
}

// ---- current records ----------------------------------------------------------------------

int WriteArcPenCore(CFile& file, const ArcPen& pen) {
  // The stored copy: the markers and sizes the core carries are those of its tails.
  ArcPen stored = pen;
  stored.PatternBitmap = PackedDibClone(pen.PatternBitmap);
  stored.VectorPattern = ToBlob(StyleImageBytes(pen.VectorPattern, static_cast<uint32_t>(pen.VectorPatternSize)));
  stored.VectorPatternSize = stored.VectorPattern ? static_cast<int32_t>(stored.VectorPattern->size()) : 0;
  std::array<uint8_t, kArcPenFileRecordSize> core{};
  WriteFileRecord(stored, std::span<uint8_t, kArcPenFileRecordSize>(core));
  WriteBytes(file, core);
  WriteBytes(file, BlobBytes(stored.PatternBitmap));
  WriteBytes(file, BlobBytes(stored.VectorPattern));
  return 1;
}

int WriteArcPen(CFile& file, const ArcPen& pen) {
  WriteArcPenCore(file, pen);
  WriteExtensionTo(file, pen);
  return 1;
}

int ReadArcPenCore(CFile& file, ArcPen& pen) {
  std::array<uint8_t, kArcPenFileRecordSize> core;
  if (!ReadCore(file, core)) return 0;
  const int follows = ReadFileRecord(std::span<const uint8_t, kArcPenFileRecordSize>(core), pen);
  if (follows & kStyleFollowsDib) pen.PatternBitmap = ReadDibBlob(file);
  if (pen.VectorPatternSize != 0) pen.VectorPattern = ReadVSymbol(file, pen.VectorPatternSize);
  return 1;
}

int ReadArcPen(CFile& file, ArcPen& pen) { return ReadArcPenCore(file, pen) && ReadExtensionFrom(file, pen); }

int WritePolBrushCore(CFile& file, const PolBrush& brush) { return WriteImageStyleCore(file, brush); }

int WritePolBrush(CFile& file, const PolBrush& brush) {
  WritePolBrushCore(file, brush);
  WriteExtensionTo(file, brush);
  return 1;
}

int ReadPolBrushCore(CFile& file, PolBrush& brush) {
  return ReadImageStyleCore(
      file, brush, [](auto&) {}, ReadStyleImage);
}

int ReadPolBrush(CFile& file, PolBrush& brush) {
  return ReadPolBrushCore(file, brush) && ReadExtensionFrom(file, brush);
}

int WritePointStyleCore(CFile& file, const PntPat& pat) { return WriteImageStyleCore(file, pat); }

int WritePointStyle(CFile& file, const PntPat& pat) {
  WritePointStyleCore(file, pat);
  WriteExtensionTo(file, pat);
  return 1;
}

int ReadPointStyleCore(CFile& file, PntPat& pat) {
  return ReadImageStyleCore(
      file, pat, [](auto&) {}, ReadStyleImage);
}

int ReadPointStyle(CFile& file, PntPat& pat) { return ReadPointStyleCore(file, pat) && ReadExtensionFrom(file, pat); }

// ---- version-6 records ----------------------------------------------------------------------

namespace {

constexpr size_t kV6SegmentHead = 240;
constexpr int32_t kMaxSegmentPoints = 1000000;

// The 64-unit caption at the start of a payload.
KwString UnitCaption(std::span<const uint8_t> p) {
  KwString caption;
  for (size_t i = 0; i < 64; ++i) {
    const char16_t c = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
    if (!c) break;
    caption += c;
  }
  return caption;
}

SegmentPen PenFromV6(std::span<const uint8_t> p) {
  SegmentPen pen;
  pen.Caption = ShortCaption(UnitCaption(p));
  pen.Range0 = I32At(p, 128);
  pen.Range1 = I32At(p, 132);
  pen.Style = static_cast<uint32_t>(I32At(p, 136));
  pen.Pattern = I32At(p, 140);
  pen.Color = static_cast<uint32_t>(I32At(p, 144));
  pen.Width = F32At(p, 148);
  pen.DashCount = p[152];
  pen.GdiplusFlag = p[153];
  pen.Alpha = p[155];
  for (size_t i = 0; i < 12; ++i) pen.DashStyle[i] = F32At(p, 156 + 4 * i);
  return pen;
}

SegmentBrush BrushFromV6(std::span<const uint8_t> p) {
  SegmentBrush brush;
  brush.Caption = ShortCaption(UnitCaption(p));
  brush.Range0 = I32At(p, 128);
  brush.Range1 = I32At(p, 132);
  brush.Color = static_cast<uint32_t>(I32At(p, 136));
  brush.ColorTP = static_cast<uint32_t>(I32At(p, 140));
  brush.Pattern = p[144];
  brush.Mode = p[148];
  brush.Alpha2 = p[149];
  brush.Gamma = p[150];
  brush.GdiplusFlag = p[151];
  brush.Alpha = p[165];
  return brush;
}

void WriteSegmentPayload(KwBinaryWriter& w, bool line, const SegmentPen& pen, const SegmentBrush& brush) {
  if (line) {
    pen.Write(w);
  } else {
    brush.Write(w);
    w.WriteZeros(SegmentPen::kSize - SegmentBrush::kSize);
  }
}

StyleBlob FinishSymbol(KwBinaryWriter& w, VSymbolHeader header, int32_t count, int32_t* size) {
  header.SegmentCount = count;
  header.SegmentBytes = static_cast<int32_t>(w.Buffer().size());
  KwBinaryWriter out;
  header.Write(out);
  out.WriteBytes(w.Buffer().data(), w.Buffer().size());
  auto blob = std::make_shared<std::vector<uint8_t>>(out.TakeBuffer());
  if (size) *size = static_cast<int32_t>(blob->size());
  return blob;
}

}  // namespace

StyleBlob VSymbolFromV6(std::span<const uint8_t> blob, int32_t* size) {
  if (size) *size = 0;
  VSymbolHeader header;
  if (!header.Read(blob) || header.HeaderSize != VSymbol::kHeaderSize || header.SegmentCount < 0) return nullptr;
  // Every segment is checked before anything is built.
  size_t at = VSymbolHeader::kSize;
  for (int32_t s = 0; s < header.SegmentCount; ++s) {
    const int32_t n = I32At(blob, at + 4);
    if (at + kV6SegmentHead > blob.size() || n < 2 || n > kMaxSegmentPoints) return nullptr;
    const size_t bytes = kV6SegmentHead + VPatSegment::kPointSize * size_t(n);
    if (bytes > blob.size() - at) return nullptr;
    at += bytes;
  }
  KwBinaryWriter w;
  at = VSymbolHeader::kSize;
  for (int32_t s = 0; s < header.SegmentCount; ++s) {
    const int32_t kind = I32At(blob, at);
    const int32_t n = I32At(blob, at + 4);
    const auto payload = blob.subspan(at + 12, kV6SegmentHead - 12);
    w.WriteI32(kind);
    w.WriteI32(n);
    const bool line = (kind & 0xF) == VPatSegment::kLine;
    WriteSegmentPayload(w, line, line ? PenFromV6(payload) : SegmentPen{},
                        line ? SegmentBrush{} : BrushFromV6(payload));
    w.WriteBytes(blob.data() + at + kV6SegmentHead, VPatSegment::kPointSize * size_t(n));
    at += kV6SegmentHead + VPatSegment::kPointSize * size_t(n);
  }
  return FinishSymbol(w, header, header.SegmentCount, size);
}

StyleBlob VSymbolFromV5(std::span<const uint8_t> blob) {
  VSymbolHeader header;
  if (!header.Read(blob) || header.HeaderSize != VSymbol::kHeaderSize) return nullptr;
  constexpr size_t kPointsAt = 176;
  KwBinaryWriter w;
  int32_t converted = 0;
  size_t at = VSymbolHeader::kSize;
  for (int32_t s = 0; s < header.SegmentCount; ++s) {
    if (at + kPointsAt > blob.size()) break;
    const int32_t kind = I32At(blob, at);
    const int32_t n = I32At(blob, at + 4);
    const int32_t segmentSize = I32At(blob, at + 8);
    if (n < 2 || n > kMaxSegmentPoints) break;
    const size_t needed = kPointsAt + VPatSegment::kPointSize * size_t(n);
    if (segmentSize < 0 || static_cast<size_t>(segmentSize) < needed || needed > blob.size() - at) break;
    const bool line = (kind & 1) != 0;
    const auto payload = blob.subspan(at + 12);
    w.WriteI32(kind);
    w.WriteI32(n);
    if (line) {
      WriteSegmentPayload(w, true, ArcPenV5::Unpack(payload.first<ArcPenV5::kSize>()).ToSegmentPen(), {});
    } else {
      WriteSegmentPayload(w, false, {}, PolBrushV5::Unpack(payload.first(PolBrushV5::kSize)).ToSegmentBrush());
    }
    w.WriteBytes(blob.data() + at + kPointsAt, VPatSegment::kPointSize * size_t(n));
    ++converted;
    if (static_cast<size_t>(segmentSize) > blob.size() - at) break;
    at += static_cast<size_t>(segmentSize);
  }
  return FinishSymbol(w, header, converted, nullptr);
}

StyleBlob ReadVSymbolV6(CFile& file, int32_t& size) {
  std::vector<uint8_t> bytes = size > 0 ? ReadBlock(file, static_cast<uint32_t>(size)) : std::vector<uint8_t>();
  StyleBlob symbol = bytes.empty() ? nullptr : VSymbolFromV6(bytes, &size);
  if (!symbol) size = 0;
  return symbol;
}

StyleBlob ReadStyleImageV6(CFile& file, uint32_t& size) {
  std::vector<uint8_t> bytes = ReadBlock(file, size);
  if (bytes.empty()) {
    size = 0;
    return nullptr;
  }
  if (I32At(bytes, 0) == 40) return ToBlob(std::move(bytes));
  int32_t newSize = 0;
  StyleBlob symbol = VSymbolFromV6(bytes, &newSize);
  size = symbol ? static_cast<uint32_t>(newSize) : 0;
  return symbol;
}

int ReadArcPenV6(CFile& file, ArcPen& pen) {
  std::array<uint8_t, kArcPenFileRecordSize> core;
  if (!ReadCore(file, core)) return 0;
  std::fill(core.begin() + 248, core.begin() + 256, uint8_t(0));
  const int follows = ReadFileRecord(std::span<const uint8_t, kArcPenFileRecordSize>(core), pen);
  if (follows & kStyleFollowsDib) pen.PatternBitmap = ReadDibBlob(file);
  if (pen.VectorPatternSize != 0) pen.VectorPattern = ReadVSymbolV6(file, pen.VectorPatternSize);
  return 1;
}

int ReadPolBrushV6(CFile& file, PolBrush& brush) {
  return ReadImageStyleCore(
      file, brush, [](auto& core) { core[145] = core[146] = core[167] = 0; }, ReadStyleImageV6);
}

int ReadPointStyleV6(CFile& file, PntPat& pat) {
  const auto clear = [](auto& core) {
    std::fill(core.begin() + 152, core.begin() + 168, uint8_t(0));
    core[183] = 0;
  };
  if (!ReadImageStyleCore(file, pat, clear, ReadStyleImageV6)) return 0;
  // A bitmap symbol is drawn at its own size.
  if (BlobHeaderSize(pat.Image) == 40) pat.Factor = 1.0f;
  return 1;
}
