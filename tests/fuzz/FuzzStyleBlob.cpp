// Style image blobs as they come from files: the checked segment walk, the field-by-field
// rebuild of a vector symbol, record copies over blobs whose size fields lie, and the
// palette-window block.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/style/PaletteWindowBlock.h"
#include "graphics/style/StyleRecords.h"
#include "graphics/style/VSymbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  for (const VPatSegment& s : VSymbol::Segments(bytes)) {
    s.Point(s.Count - 1);
    if (s.IsLine())
      s.Pen();
    else
      s.Brush();
  }
  int32_t normalized = 0;
  if (StyleBlob norm = VSymbol::Normalize(bytes, &normalized)) VSymbol::Segments(*norm);
  PackedDibClone(bytes);

  auto blob = std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
  const uint32_t claimed = size >= 4 ? static_cast<uint32_t>(data[size - 1]) << 24 | data[size - 2] : 0;
  PntPat pat;
  pat.Image = blob;
  pat.ImageSize = claimed;
  PntPat patCopy;
  PntPat::Copy(&patCopy, &pat);
  PolBrush brush;
  brush.PatternImage = blob;
  brush.PatternSize = claimed;
  brush.Pattern = PolBrush::kBitmap;
  PolBrush brushCopy;
  PolBrush::Copy(&brushCopy, &brush);
  PolBrush::GetPatternSize(&brush, 96);
  brush.ToLogBrush();
  ArcPen pen;
  pen.VectorPattern = blob;
  pen.VectorPatternSize = static_cast<int32_t>(claimed);
  pen.PatternBitmap = blob;
  ArcPen penCopy;
  ArcPen::Copy(&penCopy, &pen);

  PaletteWindowBlock block;
  block.Read(bytes);
  return 0;
}
