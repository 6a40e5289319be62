#pragma once
// Records that the layers keep and the style elements of the model's XML carry: the
// display settings block of one item kind of a layer (shape and attribute-label switches,
// label font and colour; a fixed 184-byte record in the layer file), and the extension of
// a label font.
#include <array>
#include <cstdint>

#include "foundation/VltBlockData.h"
#include "platform/KwRecords.h"

// The fields of a LayerDisp without its base, in record order.
struct LayerDispData {
  std::array<uint8_t, 8> LDShape{};
  std::array<uint8_t, 8> LDAttrib{};
  uint8_t Horzontal = 0;
  uint8_t SizeFix = 0;
  uint8_t NoGdiplus = 0;
  uint8_t NoMark = 0;
  std::array<uint8_t, 4> OptionsA{};
  LOGFONTW Font;
  COLORREF FontColor = 0;
  std::array<uint8_t, 12> OptionsB{};
};

// The LOGFONTW of the stock GUI font, the default of every display block.
LOGFONTW VltStockGuiLogFont();

class LayerDisp : public VltBlockData {
 public:
  static constexpr int32_t kRecordSize = 184;

  std::array<uint8_t, 8> LDShape{};
  std::array<uint8_t, 8> LDAttrib{};
  uint8_t Horzontal = 0;
  uint8_t SizeFix = 0;
  uint8_t NoGdiplus = 0;
  uint8_t NoMark = 0;
  std::array<uint8_t, 4> OptionsA{};
  LOGFONTW Font;
  COLORREF FontColor = 0;
  std::array<uint8_t, 12> OptionsB{};

  LayerDisp();
  LayerDisp(const LayerDisp&) = default;
  LayerDisp& operator=(const LayerDisp&) = default;
  // A block holding a display data record's values.
  static LayerDisp LayerDispCopy(const LayerDispData& data);
  void ToData(LayerDispData& out) const;
  void Assign(const LayerDisp& other);
  bool Equals(const LayerDisp& other) const;
  bool Differs(const LayerDisp& other) const { return !Equals(other); }

  // Writes the 184-byte record at the file's position.
  void Write(CFile& file) const;
  // Reads the 184-byte record; 0 with the block unchanged for a short record or a size
  // field other than 184.
  int Read(CFile& file);

  int ReadBlock(CFile& file, int64_t length) override { return length >= 0 ? Read(file) : 0; }
  int WriteBlock(CFile& file) override {
    Write(file);
    return 1;
  }
};

// A 152-byte display block of the older files (layers and display modes) as a current one.
LayerDisp ConvertOldLayerDisp(const uint8_t* b);

// Number of displays of a layer, and of those the XML carries.
inline constexpr int kLayerDispCount = 10;
inline constexpr int kLayerDispXmlCount = 8;

// The 40-byte extension of a label font.
struct FontExtension {
  static constexpr int32_t kInUse = 40;
  int32_t Size = 0;  // kInUse when the extension applies, else 0
  int32_t FontFlag = 0;
  std::array<uint8_t, 8> Unused{};
  double FontHeight = 0;
  double FontWidth = 0;
  double FontPitch = 0;
  bool operator==(const FontExtension&) const = default;
};
