#pragma once
// The 3D drawing parameters a project keeps (at most one set): setting groups, two fonts
// with settings around them and flags. Nothing in the program interprets them here; the
// object carries them unchanged from file to file in one 592-byte save record. The XML
// form of a project does not carry them (the element is written empty).
#include <array>
#include <cstdint>

#include "model/base/VltBase.h"
#include "platform/KwRecords.h"

class Vlt3DPrm : public VltBase {
 public:
  static constexpr int32_t kRecordSize = 592;
  static constexpr int32_t kRecordVersion = 2;

  // The 48-byte setting group.
  struct Group48 {
    int32_t A = 1, B = 1;
    double C = 10.0;
    int32_t D = 0x8000, E = 1, F = 75, G = 0xC8C8C8, H = 1, I = 75, J = 0;
    bool operator==(const Group48&) const = default;
  };
  // The 44-byte setting group.
  struct Group44 {
    int32_t A = 0, B = 2;
    float C = 2.0f, D = 0.4f;
    int32_t E = 1, F = 0, G = 0, H = 1, I = 4, J = 1, K = 0;
    bool operator==(const Group44&) const = default;
  };

  Vlt3DPrm();

  // The save record at the file's position; true.
  bool WriteBody(CFile& file, int32_t* error, KwProgress* progress) override;
  // Reads up to 592 bytes over the record built from the held values and takes it: a
  // record above version 2 changes nothing, version 1 leaves group 3. Always true.
  bool ReadBody(CFile& file, int32_t* error, KwProgress* progress) override;
  bool WriteXmlElement(KwXmlWrite& writer, int32_t depth, KwProgress* progress) override;

  int32_t SettingA = 0;
  Group48 Group1;
  Group48 Group2;
  int32_t SettingB = 1;
  LOGFONTW Font1;
  int32_t SettingC = 0x808080;
  int32_t SettingD = 3;
  int32_t SettingE = 1;
  LOGFONTW Font2;
  std::array<int32_t, 4> SettingsFToI{0, 1, 1, 20};
  std::array<int32_t, 9> Flags{};  // stored as one byte each
  Group44 Group3;

 private:
  std::array<uint8_t, kRecordSize> BuildRecord() const;
};
