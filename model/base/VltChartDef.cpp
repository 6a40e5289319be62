#include "model/base/VltChartDef.h"

#include <algorithm>

#include "model/base/VltBlockHead.h"
#include "platform/KwBinary.h"

namespace {

constexpr size_t kLabelsAt = 424, kFieldsAt = 432, kColorsAt = 440, kAlphaAt = 168, kSortAt = 169;
constexpr uint32_t kOpaque = 0xFF000000u;

// A list entry of the head (offset from the record's start, count) when it fits in the
// record; an entry that points outside gives an empty list.
bool ListFits(int32_t offset, int32_t count, size_t elementSize, int64_t length) {
  return count > 0 && offset >= 0 && int64_t(offset) + int64_t(count) * int64_t(elementSize) <= length;
}

std::vector<uint8_t> ReadAt(CFile& file, int64_t at, size_t size) {
  std::vector<uint8_t> bytes(size);
  if (file.Seek(at, CFile::begin) != at || !VltReadExact(file, bytes.data(), size)) bytes.clear();
  return bytes;
}

}  // namespace

int32_t VltChartDef::GetLayoutKind() const {
  if ((Kind != kPie && Kind != kBar) || Labels.empty() || Colors.empty() || Labels.size() != Colors.size()) return 0;
  return Fields.size() == Labels.size() ? 2 : 1;
}

int VltChartDef::WriteBlock(CFile& file) {
  VltBlockHead head(kHeadSize);
  const bool allOpaque = std::all_of(Colors.begin(), Colors.end(), [](uint32_t c) { return (c & kOpaque) == kOpaque; });
  VltWriteBlockWithParts(file, head, [&](int64_t start) {
    if (!Labels.empty()) {
      const int64_t table = int64_t(file.GetPosition());
      std::vector<int32_t> offsets(Labels.size(), 0);
      std::vector<uint8_t> zeros(4 * Labels.size(), 0);
      file.Write(zeros.data(), static_cast<uint32_t>(zeros.size()));
      for (size_t i = 0; i < Labels.size(); ++i) {
        offsets[i] = static_cast<int32_t>(int64_t(file.GetPosition()) - table);
        WriteString(file, Labels[i], 0);
      }
      const int64_t end = int64_t(file.GetPosition());
      KwBinaryWriter out;
      for (int32_t o : offsets) out.WriteI32(o);
      file.Seek(table, CFile::begin);
      VltWriteBuffer(file, out);
      file.Seek(end, CFile::begin);
      head.PutI32(kLabelsAt, static_cast<int32_t>(table - start));
      head.PutI32(kLabelsAt + 4, static_cast<int32_t>(Labels.size()));
    }
    if (!Fields.empty()) {
      head.PutI32(kFieldsAt, static_cast<int32_t>(int64_t(file.GetPosition()) - start));
      head.PutI32(kFieldsAt + 4, static_cast<int32_t>(Fields.size()));
      KwBinaryWriter out;
      for (int32_t f : Fields) out.WriteI32(f);
      VltWriteBuffer(file, out);
    }
    if (!Colors.empty()) {
      head.PutI32(kColorsAt, static_cast<int32_t>(int64_t(file.GetPosition()) - start));
      head.PutI32(kColorsAt + 4, static_cast<int32_t>(Colors.size()));
      KwBinaryWriter out;
      for (uint32_t c : Colors) out.WriteU32(allOpaque ? (c & 0xFFFFFFu) : c);
      VltWriteBuffer(file, out);
    }
    head.PutI32(4, Kind);
    head.PutF64(8, TransformParam);
    head.PutF64(16, ValueFactor);
    head.PutI32(24, Scale.Ctrl);
    head.PutF32(28, Scale.MinDenomi);
    head.PutF32(32, Scale.MaxDenomi);
    head.PutI32(36, TransformMode);
    head.PutF64(40, Depth3D);
    head.PutF64(48, Factor3D);
    head.PutI32(56, Outline);
    head.PutI32(60, int32_t(OutlineColor));
    head.PutF64(64, OutlineWidth);
    head.PutF64(128, PieStartAngle);
    head.PutF64(136, PieTilt);
    head.PutU8(144, uint8_t(BarHorizontal));
    head.PutU8(145, uint8_t(BarFlag));
    head.PutU8(146, uint8_t(BarStyle));
    head.PutU8(147, uint8_t(PieFixedSize));
    head.PutI32(148, BarStacked);
    head.PutF64(152, BarWidth);
    head.PutF64(160, BarGap);
    head.PutU8(kAlphaAt, allOpaque ? 0 : 1);
    head.PutU8(kSortAt, uint8_t(PieSortMode));
    head.PutF64(176, PieRefValue);
    head.PutF64(184, PieRefSize);
  });
  return 1;
}

int VltChartDef::ReadBlock(CFile& file, int64_t length) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSize);
  if (!head.Read(file, length)) return 0;
  Kind = head.I32(4);
  TransformParam = head.F64(8);
  ValueFactor = head.F64(16);
  Scale.Ctrl = head.I32(24);
  Scale.MinDenomi = head.F32(28);
  Scale.MaxDenomi = head.F32(32);
  TransformMode = head.I32(36);
  Depth3D = head.F64(40);
  Factor3D = head.F64(48);
  Outline = head.I32(56);
  OutlineColor = uint32_t(head.I32(60));
  OutlineWidth = head.F64(64);
  PieStartAngle = head.F64(128);
  PieTilt = head.F64(136);
  BarHorizontal = head.U8(144);
  BarFlag = head.U8(145);
  BarStyle = head.U8(146);
  PieFixedSize = head.U8(147);
  BarStacked = head.I32(148);
  BarWidth = head.F64(152);
  BarGap = head.F64(160);
  const bool alphaStored = head.U8(kAlphaAt) != 0;
  PieSortMode = head.U8(kSortAt);
  PieRefValue = head.F64(176);
  PieRefSize = head.F64(184);

  // Counts come from the file: each list is sized only when its bytes lie inside the record.
  Labels.clear();
  const int32_t labelsAt = head.I32(kLabelsAt), labelCount = head.I32(kLabelsAt + 4);
  if (ListFits(labelsAt, labelCount, 4, length)) {
    std::vector<uint8_t> table = ReadAt(file, start + labelsAt, 4 * size_t(labelCount));
    if (!table.empty()) {
      KwBinaryReader in(table);
      Labels.resize(size_t(labelCount));
      for (KwString& label : Labels) {
        const int32_t at = in.I32();
        if (at >= 0 && int64_t(labelsAt) + at < length && file.Seek(start + labelsAt + at, CFile::begin) >= 0)
          ReadString(file, label, 0);
      }
    }
  }
  Fields.clear();
  const int32_t fieldsAt = head.I32(kFieldsAt), fieldCount = head.I32(kFieldsAt + 4);
  if (ListFits(fieldsAt, fieldCount, 4, length)) {
    std::vector<uint8_t> raw = ReadAt(file, start + fieldsAt, 4 * size_t(fieldCount));
    KwBinaryReader in(raw);
    for (size_t i = 0; i < raw.size() / 4; ++i) Fields.push_back(in.I32());
  }
  Colors.clear();
  const int32_t colorsAt = head.I32(kColorsAt), colorCount = head.I32(kColorsAt + 4);
  if (ListFits(colorsAt, colorCount, 4, length)) {
    std::vector<uint8_t> raw = ReadAt(file, start + colorsAt, 4 * size_t(colorCount));
    KwBinaryReader in(raw);
    for (size_t i = 0; i < raw.size() / 4; ++i) Colors.push_back(alphaStored ? in.U32() : (in.U32() | kOpaque));
  }
  return 1;
}
