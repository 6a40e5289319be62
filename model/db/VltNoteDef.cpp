#include "model/db/VltNoteDef.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/KwNumFormat.h"
#include "platform/KwBinary.h"
#include "xml/COXParser.h"
#include "xml/KwXmlValue.h"
#include "xml/KwXmlWrite.h"
#include "platform/KwString.h"

namespace {

constexpr uint32_t kSlotsOffset = 4;
constexpr uint32_t kFontOffset = 64;
constexpr uint32_t kColorOffset = 172;
constexpr uint32_t kSizeOffset = 176;
constexpr uint32_t kRotationOffset = 216;
constexpr uint32_t kAlignOffset = 224;
constexpr uint32_t kMaskOffset = 228;
constexpr uint32_t kHideOffset = 229;
constexpr uint32_t kScaleOffset = 232;
constexpr uint32_t kBoxOffset = 244;
constexpr uint32_t kEntriesOffset = 604;

template <size_t N>
void CopyIn(std::array<uint8_t, N>& dst, const uint8_t* record, uint32_t offset) {
  std::memcpy(dst.data(), record + offset, N);
}

}  // namespace

void VltNoteDef::Reset() {
  SlotIndex.fill(kNoField);
  for (KwString& name : SlotName) name.clear();
  Font.fill(0);
  TextSize.fill(0);
  ScaleCtrl.fill(0);
  TextBox.fill(0);
  TextColor = 0;
  Rotation = 0;
  TextAlign = 0;
  TextMask = 0;
  DispHide = 0;
  Factor = kDefaultFactor;
}

int VltNoteDef::Bind(const VltFieldIndexLookup* table) {
  if (!table) return 0;
  SlotIndex[kSlotText] = SlotName[kSlotText].empty() ? kNoField : std::max(table->FindField(SlotName[kSlotText]), -1);
  for (int slot = 1; slot < kSlotCount; ++slot) {
    int32_t& index = SlotIndex[slot];
    if (index == kNoField || index == kFixedValue) continue;
    if (SlotName[slot].empty()) {
      index = kNoField;
    } else {
      const int32_t found = table->FindField(SlotName[slot]);
      index = found >= 0 ? found : kMissingField;
    }
  }
  return IsBound() ? 1 : 0;
}

int32_t VltNoteDef::GetSlotField(int slot, int32_t fieldCount) const {
  if (slot < 0 || slot >= kSlotCount) return kNoField;
  const int32_t index = SlotIndex[slot];
  if (index >= fieldCount) return kMissingField;
  return index;
}

int VltNoteDef::Write(CFile& file) const {
  const int64_t p0 = static_cast<int64_t>(file.GetPosition());
  auto record = [&](const std::array<_FILEPTR, kSlotCount>& entries) {
    KwBinaryWriter w;
    w.WriteI32(kRecordSize);
    for (int32_t index : SlotIndex) w.WriteI32(index);
    w.WriteZeros(16);
    w.WriteBytes(Font.data(), Font.size());
    w.WriteI32(TextColor);
    w.WriteBytes(TextSize.data(), TextSize.size());
    w.WriteF64(Rotation);
    w.WriteI32(TextAlign);
    w.WriteU8(static_cast<uint8_t>(TextMask));
    w.WriteU8(static_cast<uint8_t>(DispHide));
    w.WriteZeros(2);
    w.WriteBytes(ScaleCtrl.data(), ScaleCtrl.size());
    w.WriteBytes(TextBox.data(), TextBox.size());
    w.WriteZeros(256);
    for (const _FILEPTR& e : entries) e.Write(w);
    w.WriteZeros((16 - kSlotCount) * _FILEPTR::kSize + 4);
    return w;
  };
  std::array<_FILEPTR, kSlotCount> entries{};
  VltWriteBuffer(file, record(entries));
  for (int slot = 0; slot < kSlotCount; ++slot) WriteSectionString(file, entries[slot], SlotName[slot], p0, 0);
  const uint64_t end = file.GetPosition();
  file.Seek(p0, CFile::begin);
  VltWriteBuffer(file, record(entries));
  file.Seek(static_cast<int64_t>(end), CFile::begin);
  return 1;
}

int VltNoteDef::ReadRecord(CFile& file, int32_t recordSize) {
  const int64_t p0 = static_cast<int64_t>(file.GetPosition());
  std::vector<uint8_t> r(static_cast<size_t>(recordSize));
  if (!VltReadExact(file, r.data(), r.size()) || VltCellI32(r.data(), 0) != recordSize) return 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // A damaged index below the reserved values counts as no field; indexes past the
    // table's fields are answered as missing by GetSlotField until the next Bind.
    const int32_t index = VltCellI32(r.data(), kSlotsOffset + 4 * slot);
    SlotIndex[slot] = index < kMissingField ? kNoField : index;
  }
  CopyIn(Font, r.data(), kFontOffset);
  TextColor = VltCellI32(r.data(), kColorOffset);
  CopyIn(TextSize, r.data(), kSizeOffset);
  Rotation = VltCellF64(r.data(), kRotationOffset);
  TextAlign = VltCellI32(r.data(), kAlignOffset);
  TextMask = r[kMaskOffset];
  DispHide = recordSize == kRecordSize ? r[kHideOffset] : 0;
  CopyIn(ScaleCtrl, r.data(), kScaleOffset);
  CopyIn(TextBox, r.data(), kBoxOffset);

  uint64_t end = file.GetPosition();
  for (int slot = 0; slot < kSlotCount; ++slot) {
    KwBinaryReader in(std::span<const uint8_t>(r).subspan(kEntriesOffset));
    if (recordSize == kRecordSize) {
      _FILEPTR entry;
      in.Skip(uint64_t(slot) * _FILEPTR::kSize);
      entry.Read(in);
      ReadSectionString(file, entry, SlotName[slot], p0, 0);
    } else {
      _FILEPTR_S entry;
      in.Skip(uint64_t(slot) * _FILEPTR_S::kSize);
      entry.Read(in);
      ReadSectionStringV6Key7(file, entry, SlotName[slot], p0, 0);
    }
    end = std::max<uint64_t>(end, file.GetPosition());
  }
  file.Seek(static_cast<int64_t>(end), CFile::begin);
  return 1;
}

int VltNoteDef::Read(CFile& file) {
  if (!ReadRecord(file, kRecordSize)) return 0;
  if (Factor == 0) Factor = kDefaultFactor;
  return 1;
}

int VltNoteDef::ReadV6(CFile& file) {
  if (!ReadRecord(file, kRecordSizeV6)) return 0;
  Factor = kDefaultFactor;
  return 1;
}

int VltNoteDef::ReadBlock(CFile& file, int64_t size) {
  if (size < kRecordSize) return 0;
  return Read(file);
}

void VltNoteDef::WriteXml(KwXmlWrite& w, int depth) const {
  w.PrintLine(depth, u"<NoteDef  N=\"%d\">", kSlotCount);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    w.PrintLine(depth + 1, u"<NoteField  id=\"%d\" Index=\"%d\" Name=\"%s\" />", slot, SlotIndex[slot],
                XmlEscapeAttr(SlotName[slot]));
  }
  w.PrintLine(depth + 1, u"<NoteFontFace>%s</NoteFontFace>", XmlEscape(VltFontCellText(Font.data())));
  w.PrintLine(depth + 1, u"<NoteTextColor>RGB(%d,%d,%d)</NoteTextColor>", TextColor & 0xFF, (TextColor >> 8) & 0xFF,
              (TextColor >> 16) & 0xFF);
  w.PrintLine(depth + 1, u"<NoteFontSize>%s</NoteFontSize>", VltTextSizeCellText(TextSize.data()));
  w.PrintLine(depth + 1, u"<NoteRot>%s</NoteRot>", KwFormatDouble(Rotation, 1));
  w.PrintLine(depth + 1, u"<NoteTextAlign>%d</NoteTextAlign>", TextAlign);
  w.PrintLine(depth + 1, u"<NoteTextMask>%d</NoteTextMask>", TextMask);
  w.PrintLine(depth + 1, u"<NoteScaleCtrl>%s</NoteScaleCtrl>", VltScaleCtrlCellText(ScaleCtrl.data()));
  w.PrintLine(depth + 1, u"<NoteTextBox>%s</NoteTextBox>", VltTextBoxCellText(TextBox.data()));
  w.PrintLine(depth + 1, u"<NoteDispHide>%d</NoteDispHide>", DispHide);
  w.PrintLine(depth, u"</NoteDef>");
}

int VltNoteDef::ReadXml(VltNoteDef& def, const COXParserElement* element) {
  if (!element || element->GetType() != kOxElement || !KwAsciiEqualNoCase(element->GetName(), u"NoteDef")) return 0;
  for (size_t i = 0; i < element->NumObjects(); ++i) {
    const COXParserObject* object = element->GetObject(i);
    if (!object || object->GetType() != kOxElement) continue;
    const auto* child = static_cast<const COXParserElement*>(object);
    const KwString& name = child->GetName();
    if (KwAsciiEqualNoCase(name, u"NoteField")) {
      int slot = 0;
      for (size_t a = 0; a < child->NumAttributes(); ++a) {
        const COXAttribute* attr = child->GetAttribute(a);
        if (KwAsciiEqualNoCase(attr->GetName(), u"id")) {
          slot = KwXmlGetAttrInt(attr);
          if (slot < 0 || slot >= kSlotCount) break;
        } else if (KwAsciiEqualNoCase(attr->GetName(), u"Index")) {
          def.SlotIndex[slot] = KwXmlGetAttrInt(attr);
        } else if (KwAsciiEqualNoCase(attr->GetName(), u"Name")) {
          def.SlotName[slot] = KwXmlGetAttr(attr);
        }
      }
    } else if (KwAsciiEqualNoCase(name, u"NoteFontFace")) {
      VltParseFont(KwXmlGetText(child).c_str(), def.Font.data());
    } else if (KwAsciiEqualNoCase(name, u"NoteTextColor")) {
      // The shared colour reader does not take the "RGB(r,g,b)" form this element is
      // written in; the colour cell parser does, and the reader serves the other forms.
      uint32_t color = 0;
      if (!VltParseColor(KwXmlGetText(child).c_str(), color, 0)) color = KwXmlGetTextColor(child);
      def.TextColor = static_cast<int32_t>(color);
    } else if (KwAsciiEqualNoCase(name, u"NoteFontSize")) {
      VltParseTextSize(KwXmlGetText(child).c_str(), def.TextSize.data());
    } else if (KwAsciiEqualNoCase(name, u"NoteRot")) {
      def.Rotation = KwXmlGetTextDouble(child);
    } else if (KwAsciiEqualNoCase(name, u"NoteTextAlign")) {
      def.TextAlign = KwXmlGetTextInt(child);
    } else if (KwAsciiEqualNoCase(name, u"NoteTextMask")) {
      def.TextMask = KwXmlGetTextInt(child);
    } else if (KwAsciiEqualNoCase(name, u"NoteDispHide")) {
      def.DispHide = KwXmlGetTextInt(child);
    } else if (KwAsciiEqualNoCase(name, u"NoteScaleCtrl")) {
      VltParseScaleCtrl(KwXmlGetText(child).c_str(), def.ScaleCtrl.data());
    } else if (KwAsciiEqualNoCase(name, u"NoteTextBox")) {
      VltParseTextBox(KwXmlGetText(child).c_str(), def.TextBox.data());
    }
  }
  return 1;
}
