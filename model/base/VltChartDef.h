#pragma once
// The chart definition of an attribute field (element name "ChartDef"): a pie or bar
// chart drawn at each feature from the values of a list of fields, with one label and one
// colour per chart item. Stored as a block record: a 552-byte head, then the labels, the
// field numbers and the colours, each only when its list is not empty.
//
// Colours are 32-bit ARGB. When every colour is opaque (alpha 0xFF) they are stored with
// the alpha byte cleared and head byte 168 = 0, and read back opaque; otherwise they are
// stored as they are with the byte = 1.
#include <cstdint>
#include <vector>

#include "foundation/VltBlockData.h"
#include "graphics/style/StyleRecords.h"
#include "platform/KwString.h"

class VltChartDef : public VltBlockData {
 public:
  static constexpr int32_t kHeadSize = 552;
  // Chart kinds.
  static constexpr int32_t kPie = 1, kBar = 2;

  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;

  // 0 when nothing can be drawn (kind not pie or bar, no labels or colours, or their
  // counts differ); 2 when there is a field number per label; else 1.
  int32_t GetLayoutKind() const;

  std::vector<KwString> Labels;
  std::vector<int32_t> Fields;
  std::vector<uint32_t> Colors;

  int32_t Kind = 0;
  double TransformParam = 0;
  double ValueFactor = 1.0;  // millimetres per value unit
  ScaleDispControl Scale;
  int32_t TransformMode = 0;  // 1 reciprocal, 2 square root, 3 ln, 4 log10, other none
  double Depth3D = 0;
  double Factor3D = 0.7;
  int32_t Outline = 0;
  uint32_t OutlineColor = 0;
  double OutlineWidth = 0.2;
  double PieStartAngle = 90;
  double PieTilt = 60;
  int32_t BarHorizontal = 0;
  int32_t BarFlag = 1;
  int32_t BarStyle = 1;
  int32_t PieFixedSize = 0;
  int32_t BarStacked = 0;
  double BarWidth = 5.0;
  double BarGap = 1.0;
  int32_t PieSortMode = 0;
  double PieRefValue = 0;
  double PieRefSize = 0;
};
