#pragma once
// The note definition of a note attribute B field (type 27): which fields of the same
// table give each record's note text and drawing attributes, and the fixed values used
// where no field is named. The field definition owns it, stores it in its binary record
// and its XML element, and binds the field names to indexes whenever the fields change.
#include <array>
#include <cstdint>

#include "model/base/VltSection.h"
#include "model/db/VltCellText.h"
#include "platform/CFile.h"
#include "platform/KwString.h"

class KwXmlWrite;
class COXParserElement;

// What a note definition needs of its table: the index of a field by exact name, -1 when
// there is none. The attribute table implements it.
class VltFieldIndexLookup {
 public:
  virtual ~VltFieldIndexLookup() = default;
  virtual int32_t FindField(KwStringView name) const = 0;
};

class VltNoteDef : public VltSectionRecord {
 public:
  static constexpr int kSlotCount = 11;
  static constexpr int32_t kRecordSize = 992;
  static constexpr int32_t kRecordSizeV6 = 864;
  static constexpr double kDefaultFactor = 1.1;

  // Slots, read by number by the renderer.
  enum Slot : int {
    kSlotText = 0,
    kSlotFont = 1,
    kSlotTextColor = 2,
    kSlotTextSize = 3,
    kSlotTextAlign = 4,
    kSlotRotation = 5,
    kSlotTextMask = 6,
    kSlotScaleCtrl = 7,
    kSlotTextBox = 8,
    kSlotDisplay = 9,
    kSlotFactor = 10,
  };
  // Slot index values other than field indexes.
  static constexpr int32_t kNoField = -1;
  static constexpr int32_t kFixedValue = -2;
  static constexpr int32_t kMissingField = -3;

  VltNoteDef() { Reset(); }

  void Reset();
  bool IsBound() const { return SlotIndex[kSlotText] >= 0; }
  // Re-derives the slot indexes from the names; IsBound, or 0 without a table.
  int Bind(const VltFieldIndexLookup* table);
  // The slot's index checked against a table of `fieldCount` fields: an index that names
  // no field of it (a stale or damaged one) answers kMissingField.
  int32_t GetSlotField(int slot, int32_t fieldCount) const;

  // The binary form at the file's position (the file is left after it); 1 or 0.
  int Write(CFile& file) const;
  int Read(CFile& file);
  int ReadV6(CFile& file);
  // VltSectionRecord: the binary form as a block record.
  int ReadBlock(CFile& file, int64_t size) override;
  int WriteBlock(CFile& file) override { return Write(file); }

  // The "NoteDef" element at `depth`.
  void WriteXml(KwXmlWrite& writer, int depth) const;
  // 0 when the element is missing, not an element or not named "NoteDef"; else 1.
  static int ReadXml(VltNoteDef& def, const COXParserElement* element);

  std::array<int32_t, kSlotCount> SlotIndex{};
  std::array<KwString, kSlotCount> SlotName{};
  std::array<uint8_t, kVltFontCellSize> Font{};
  int32_t TextColor = 0;  // red in the low byte, then green, then blue
  std::array<uint8_t, kVltTextSizeCellSize> TextSize{};
  double Rotation = 0;
  int32_t TextAlign = 0;
  int32_t TextMask = 0;  // stored as one byte
  std::array<uint8_t, kVltScaleCtrlCellSize> ScaleCtrl{};
  std::array<uint8_t, kVltTextBoxCellSize> TextBox{};
  int32_t DispHide = 0;            // stored as one byte
  double Factor = kDefaultFactor;  // fixed value of slot 10; carried by neither stored form

 private:
  int ReadRecord(CFile& file, int32_t recordSize);
};
