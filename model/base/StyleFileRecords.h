#pragma once
// The line, fill and point-symbol styles as binary model files store them: fixed file
// records shorter than the records in memory (captions cut to 63 characters, no
// pointers, flags saying which image data follows), and in newer files a 652-byte
// extension record after each with the whole caption and the record's reserve area.
// Beside them: the 180-byte block of a raster display's bit-mask colours and the credit
// line of a layer. The order in which records and their image data follow one another
// is the business of the files that hold them (rendering parameters, databases).
#include <array>
#include <cstdint>
#include <span>

#include "graphics/style/StyleRecords.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

class VltBase;

inline constexpr size_t kArcPenFileRecordSize = 260;
inline constexpr size_t kPolBrushFileRecordSize = 188;
inline constexpr size_t kPntPatFileRecordSize = 200;
inline constexpr size_t kStyleExtensionSize = 652;

// Flags a file record hands back: which image data follows it in the file.
enum : int {
  kStyleFollowsDib = 1,     // ArcPen: a pattern DIB; PolBrush, PntPat: pattern or symbol data
  kStyleFollowsSymbol = 2,  // ArcPen: a vector symbol (its size is in the record)
};

// Writers clear the record and fill it from the style; readers clear the style, fill it
// from the record (image pointers stay null; caption beyond 63 characters and the reserve
// area stay empty until an extension is read) and return the kStyleFollows* flags.
void WriteFileRecord(const ArcPen& pen, std::span<uint8_t, kArcPenFileRecordSize> record);
int ReadFileRecord(std::span<const uint8_t, kArcPenFileRecordSize> record, ArcPen& pen);
void WriteFileRecord(const PolBrush& brush, std::span<uint8_t, kPolBrushFileRecordSize> record);
int ReadFileRecord(std::span<const uint8_t, kPolBrushFileRecordSize> record, PolBrush& brush);
void WriteFileRecord(const PntPat& pat, std::span<uint8_t, kPntPatFileRecordSize> record);
int ReadFileRecord(std::span<const uint8_t, kPntPatFileRecordSize> record, PntPat& pat);

// The extension record: the caption (261 characters, zero after its terminator) and the
// reserve area at offset 524. Reading changes only the caption and the reserve area.
template <class Style>
void WriteExtension(const Style& style, std::span<uint8_t, kStyleExtensionSize> record);
template <class Style>
void ReadExtension(std::span<const uint8_t, kStyleExtensionSize> record, Style& style);

// The bit-mask colours of a raster display.
struct BitMaskColors {
  static constexpr int32_t kBlockSize = 180;
  uint8_t BitMask = 0;
  uint8_t BitMaskC = 0;
  std::array<COLORREF, 8> Colors{};

  static void Clear(BitMaskColors& record) { Init(record, 0); }
  // BitMask := value; BitMaskC and the colours cleared.
  static void Init(BitMaskColors& record, uint8_t value);
  static void Copy(BitMaskColors& destination, const BitMaskColors& source) { destination = source; }
  // Writes the 180-byte block at the file's position; 1.
  static int Write(const BitMaskColors& record, CFile& file);
  // 0 (record unchanged) unless the stored size is 180, all 180 bytes arrive and the
  // block's size field is 180.
  static int Read(BitMaskColors& record, CFile& file, int32_t storedSize);
  bool operator==(const BitMaskColors&) const = default;
};

// The credit line of a layer: its named text "Credit", else its key "Credit"; empty for
// no layer.
KwString VltGetCredit(const VltBase* layer);
