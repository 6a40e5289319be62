#pragma once
// Auxiliary print settings, one of the three kinds of a project's print settings. When
// the print settings use this kind they take the first rotated rectangle as the print area
// and the third pair of reals (width, height) as the output size. Stored as a block record
// with a 772-byte head, its texts and the nested print frame layout record.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "foundation/VltBlockData.h"
#include "platform/KwString.h"

class AuxPrintInfo : public VltBlockData {
 public:
  static constexpr int32_t kHeadSize = 772;

  AuxPrintInfo();
  AuxPrintInfo(const AuxPrintInfo& other);
  AuxPrintInfo& operator=(const AuxPrintInfo& other) {
    Assign(other);
    return *this;
  }

  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  // Copies every held field; the nested frame record through its own copy.
  void Assign(const AuxPrintInfo& other);
  using VltBlockData::Assign;

  const _ROTRECT& GetPrintArea() const { return Rect1; }
  double GetOutputWidth() const { return Reals[5]; }
  double GetOutputHeight() const { return Reals[6]; }

  std::array<double, 7> Reals{2500, 800, 600, 800, 600, 800, 600};
  int32_t Int1 = 1;
  KwString Text1;
  std::array<int32_t, 5> Ints5{0, 0, 400, 0, 0};
  _ROTRECT Rect1{};
  std::array<int32_t, 2> Ints2a{0, 0};
  _ROTRECT Rect2{};
  std::array<int32_t, 2> Ints2b{1, 0};
  std::unique_ptr<VltBlockData> Frame;  // the print frame layout record
  std::array<KwString, 3> Texts3;
  std::array<int32_t, 2> Tail{0, 0};
};
