#pragma once
// The project's system environment: the project-wide settings of how values are shown
// and picked that belong to no layer (units and decimals of lengths, areas and heights,
// text and symbol limits, mark sizes and forms, the pick aperture, cross-hairs, view scale
// limits, status-bar panes, attribute tips, the credit text, the picture cache size).
// Stored as one binary block in the project file and as <SystemEnvParams> in its XML.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/VltBlockData.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class COXParserElement;
class KwXmlWrite;

// Size limits of point and node symbols, kept as the 96 bytes the block stores.
struct VltSymbolSizeLimits {
  static constexpr int32_t kSize = 96;
  int32_t Size = kSize;  // the painter honours the record only when this is 96
  int32_t Reserved = 0;
  double MinSymbolSize = 0;  // mm; 0 or less: no minimum
  double MaxSymbolSize = 0;  // mm; 0 or less: no maximum
  int32_t MinSymbolHide = 0;
  int32_t MaxSymbolHide = 0;
  std::array<uint8_t, 64> Spare{};
  bool operator==(const VltSymbolSizeLimits&) const = default;
};

// The fields, in declaration order, with their defaults (the fonts are set by VltSysEnv).
struct VltSysEnvFields {
  int32_t CrossHair1 = 0;
  int32_t CrossHair2 = 0;
  double MinTextSize = 1.0;
  double MaxTextSize = 50.0;
  int32_t MinTextFix = 0;
  int32_t MaxTextFix = 0;
  VltSymbolSizeLimits SymbolSizeLimits;
  KwString Separator = u" ";
  int32_t AttrInqMode = 0;
  double MinScaleDenomi = 100.0;
  double MinScaleRate = 0.0001;
  int32_t ApertureMode = 0;
  int32_t DispAperture = 0;
  double ApertureSize = 3.0;
  int32_t RotSymbol = 1;
  int32_t RotText = 1;
  // [0] vertex, [1] arrow, [2] node, [3] point, [4] cursor; the rest reserved.
  std::array<double, 16> MarkSizes{2.5, 2.5, 2.5, 2.5, 2.5};
  // [0] vertex, [1] arrow, [2] node (TNode), [3] point (JNode), [4] PntPattern.
  std::array<int32_t, 16> MarkForms{};
  int32_t LengthDecimal = 2;
  int32_t LengthRound = 0;
  double LengthUnit = 1.0;
  KwString LengthUnitText = u"(m)";
  int32_t AreaDecimal = 2;
  int32_t AreaRound = 0;
  double AreaUnit = 1.0;
  KwString AreaUnitText = u"(m2)";
  int32_t HeightDecimal = 3;
  int32_t HeightRound = 0;
  double HeightUnit = 1.0;
  KwString HeightUnitText = u"(m)";
  int32_t StatusBar1 = 1;
  int32_t StatusBar2 = 0;
  int32_t StatusBar3 = 0;
  int32_t StatusBar1_Decimal = 2;
  int32_t StatusBar2_Decimal = 2;
  int32_t StatusBar3_Decimal = 0;
  int32_t StatusBar1_Zone = 0;
  int32_t StatusBar2_Zone = 0;
  int32_t StatusBar3_Zone = 0;  // carried by neither stored form
  uint32_t SnapFlag = 0;
  int32_t ImageDrawMode = 1;
  int32_t DrawAttrWnd = 0;
  int32_t LupeWnd = 0;
  int32_t AttrTip = 1;
  int32_t AttrTipBk = 1;
  int32_t AttrTipQShape = 1;
  std::array<int32_t, 4> Tip{4, 2, 1, 3};
  LOGFONTW TipFont;
  COLORREF TipFontColor = 0;
  double MinViewScaleDenomi = 0;
  double MaxViewScaleDenomi = 0;
  int32_t ReservedInt1 = 0;
  KwString CreditText;
  int32_t CreditFlags = 0;
  int32_t CreditPosition = 1;
  LOGFONTW CreditFont;
  COLORREF CreditTextColor = 0x800000;
  COLORREF CreditBkColor = 0xFFFFFF;
  int32_t PictureCacheSize = 8;
  int32_t ReservedInt2 = 0;

  bool operator==(const VltSysEnvFields&) const = default;
};

class VltSysEnv : public VltBlockData, public VltSysEnvFields {
 public:
  static constexpr int32_t kHeaderSize = 32;
  static constexpr int32_t kSlotCount = 64;
  static constexpr int32_t kVersion = 0x6000;
  static constexpr int32_t kFirstEntry = kHeaderSize + kSlotCount * 4;  // 288

  VltSysEnv();

  // The block at the file's position; 1 on success, 0 (no field changed, the last error
  // set) when it is short, not a block, or has sizes or offsets that leave the block.
  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  // The same over bytes held in memory.
  int ReadBlockBytes(std::span<const uint8_t> block);
  std::vector<uint8_t> WriteBlockBytes() const;

  // <SystemEnvParams> at the given level; 1.
  int32_t WriteXml(KwXmlWrite& writer, int level) const;
  // 1 when the element is <SystemEnvParams> (any case), 0 and nothing changed otherwise.
  int32_t ReadXml(const COXParserElement* element);
  // One ENV1, ENV2 or ENV3 child; any other element is ignored.
  void ReadXmlEnv(const COXParserElement* element);
  // Unit factors from the unit texts where a table row names the text.
  void ApplyUnitFactors();
  // The 936-byte environment block of the older project forms: the fields it carries are
  // copied, every other field keeps its value.
  static constexpr int32_t kOldBlockSize = 936;
  void ReadOldBlock(std::span<const uint8_t> block);

  bool operator==(const VltSysEnv& other) const {
    return static_cast<const VltSysEnvFields&>(*this) == static_cast<const VltSysEnvFields&>(other);
  }
};

// The unit tables: how many units make one metre (one square metre).
struct VltUnitRow {
  const char16_t* text;
  double factor;
};
std::span<const VltUnitRow> LengthUnitTable();
std::span<const VltUnitRow> AreaUnitTable();
