#pragma once
// The display settings blocks of a vector layer: one LayerDisp per item kind and display
// set (shape and attribute-label switches, label font and colour), and one LayerBkImage
// for the layer's background raster. Both keep fixed-size binary records that the layer
// file stores.
#include <array>
#include <cstdint>

#include "foundation/VltBlockData.h"
#include "model/base/LayerDisp.h"
#include "model/layer/SmallStyleRecord.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class LayerBkImage : public VltBlockData {
 public:
  static constexpr int32_t kRecordSize = 80;

  KwString ImagePath;
  uint8_t Disp = 0;
  uint8_t Level = 0;
  uint8_t TransparentFlag = 0;
  uint8_t Preview = 1;
  uint8_t AlphaFlag = 0;
  COLORREF Color = 0x808080;
  COLORREF TransparentColor = 0xFFFFFF;
  int32_t ImageMode = 0;  // 0 referred to by ImagePath, 1 kept with the layer
  int32_t Alpha = 0;
  SmallStyleRecord BitMask;
  std::array<uint8_t, 3> OptionsC{1, 0, 0};
  int32_t OptionWord = 0;

  LayerBkImage();
  LayerBkImage(const LayerBkImage& other) = default;
  LayerBkImage& operator=(const LayerBkImage& other) = default;
  static LayerBkImage LayerBkImageCopy(const LayerBkImage& other) { return other; }
  // The defaults of every field but the bit-mask record.
  void Init();
  void Assign(const LayerBkImage& other);

  // Record, path and bit-mask block; the position ends after the block.
  void Write(CFile& file) const;
  // 0 only for a bad 80-byte record (nothing changed then).
  int Read(CFile& file);

  int ReadBlock(CFile& file, int64_t length) override { return length >= 0 ? Read(file) : 0; }
  int WriteBlock(CFile& file) override {
    Write(file);
    return 1;
  }
};
