#pragma once
// The extended frame of a printer print setting: pictures and texts placed on the print, each
// with its rectangle, and four small setting records. Kept, stored and copied with the print
// setting (nothing else reads its items).
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "foundation/VltBlockData.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltImage;

struct FrameExPicture {
  FrameExPicture();
  FrameExPicture(const FrameExPicture& other);
  FrameExPicture& operator=(const FrameExPicture& other);
  FrameExPicture(FrameExPicture&&) noexcept;
  FrameExPicture& operator=(FrameExPicture&&) noexcept;
  ~FrameExPicture();

  int32_t Kind = 0;  // 0 an image held here, 1 a picture referenced by name
  int32_t Value = 0;
  std::unique_ptr<VltImage> Image;
  KwString Name;
  _FRECT Rect{};
};

struct FrameExText {
  FrameExText();
  KwString Text;
  LOGFONTW Font;
  std::array<int32_t, 5> Values{0, 0x0000FFFF, 0x00FFFFFF, 0, 0};
  _FRECT Rect{};
};

class PrintFrameEx : public VltBlockData {
 public:
  static constexpr int32_t kHeadSize = 528;

  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  // Drops the pictures and texts and switches the three records off (their values stay).
  void Clear();
  void Copy(const PrintFrameEx& other);

  std::vector<FrameExPicture> Pictures;
  std::vector<FrameExText> Texts;
  int32_t FirstSwitch = 0;
  std::array<int32_t, 5> FirstValues{1, 0, 0, 0, 0};
  _FRECT FirstRect{};
  int32_t SecondSwitch = 0;
  std::array<int32_t, 2> SecondValues{0, 0};
  float SecondReal = 0.5f;
  int32_t ThirdSwitch = 0;
  int32_t ThirdValue = 1;
  _FRECT ThirdRect{};
  _FRECT Margins{30, 30, 30, 30};
};
