#pragma once
// Settings of printing into an image file, one of the three kinds of a project's print
// settings (the view rectangle is the print area, SizeX x SizeY the output size), and the
// fourteen click-map settings it keeps. Both are block records: ImagePrintInfo with a
// 652-byte head, its texts, the nested print frame layout and click-map records and a
// 96-byte image-output section; ClickMapInfo exactly 128 bytes.
#include <array>
#include <cstdint>
#include <memory>

#include "foundation/KwTypes.h"
#include "foundation/VltBlockData.h"
#include "platform/KwString.h"

class ClickMapInfo : public VltBlockData {
 public:
  static constexpr int32_t kSize = 128;

  // Refuses (0) unless exactly 128 bytes are offered.
  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  bool operator==(const ClickMapInfo& other) const { return Values == other.Values; }

  // A to N in held order.
  std::array<int32_t, 14> Values{0, 0, 0, 1, 0, 5, 5, 0, 5, 0, 0, 0, 0, 0};
};

class ImagePrintInfo : public VltBlockData {
 public:
  static constexpr int32_t kHeadSize = 652;
  static constexpr int32_t kOutputSectionSize = 96;

  ImagePrintInfo();
  ImagePrintInfo(const ImagePrintInfo& other);
  ImagePrintInfo& operator=(const ImagePrintInfo& other) {
    Assign(other);
    return *this;
  }

  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  // Copies every held field (TempDbRec too); the nested records through their own copies.
  void Assign(const ImagePrintInfo& other);
  using VltBlockData::Assign;

  const _ROTRECT& GetPrintArea() const { return ViewRect; }

  int32_t SizeX = 800;
  int32_t SizeY = 600;
  int32_t Bits = 1;
  int32_t DPI = 96;
  int32_t iFileMode = 0;
  KwString PathName;
  int32_t ReadyView = 0;
  _ROTRECT ViewRect{};
  int32_t CenterMode = 0;
  int32_t NextMenu = 0;
  _ROTRECT LocalRect{};
  int32_t CheckAspect = 1;
  int32_t FrameMode = 0;
  std::unique_ptr<VltBlockData> Frame;  // the print frame layout record
  KwString FileName;
  KwString TempDbFileName;
  int32_t TempDbRec = 0;  // held and copied, never stored
  ClickMapInfo ClickMap;
  int32_t GeoTiffUDef = 0;
  int32_t CompressMode = 0;
  int32_t ECWRatio = 20;
  int32_t JpegQ = 92;
  int32_t NaiCompMode = 0;
  uint32_t TpColor = 0xC0C0C0;
  int32_t bTpColor = 0;
  int32_t WorldFile = 0;
};
