#include "model/base/AuxPrintInfo.h"

#include "model/base/VltBlockHead.h"
#include "model/base/VltPrintFrameSlot.h"

namespace {
constexpr size_t kText1At = 196, kTexts3At = 212, kFrameAt = 260, kTail1At = 452;
}

AuxPrintInfo::AuxPrintInfo() : Frame(VltMakePrintFrameInfo()) {}

AuxPrintInfo::AuxPrintInfo(const AuxPrintInfo& other) : VltBlockData(), Frame(VltMakePrintFrameInfo()) {
  Assign(other);
}

void AuxPrintInfo::Assign(const AuxPrintInfo& other) {
  if (&other == this) return;
  Reals = other.Reals;
  Int1 = other.Int1;
  Text1 = other.Text1;
  Ints5 = other.Ints5;
  Rect1 = other.Rect1;
  Ints2a = other.Ints2a;
  Rect2 = other.Rect2;
  Ints2b = other.Ints2b;
  Frame->CopyFrom(*other.Frame);
  Texts3 = other.Texts3;
  Tail = other.Tail;
}

int AuxPrintInfo::WriteBlock(CFile& file) {
  VltBlockHead head(kHeadSize);
  VltWriteBlockWithParts(file, head, [&](int64_t start) {
    _FILEPTR_S entry;
    WriteSectionStringV6(file, entry, Text1, start, 0);
    head.PutEntry(kText1At, entry);
    for (size_t i = 0; i < Texts3.size(); ++i) {
      WriteSectionStringV6(file, entry, Texts3[i], start, 0);
      head.PutEntry(kTexts3At + 16 * i, entry);
    }
    VltWriteNestedRecord(file, entry, Frame.get(), start);
    head.PutEntry(kFrameAt, entry);
    for (size_t i = 0; i < Reals.size(); ++i) head.PutF64(16 + 8 * i, Reals[i]);
    head.PutI32(72, Int1);
    for (size_t i = 0; i < Ints5.size(); ++i) head.PutI32(76 + 4 * i, Ints5[i]);
    head.PutRotRect(96, Rect1);
    head.PutI32(136, Ints2a[0]);
    head.PutI32(140, Ints2a[1]);
    head.PutRotRect(144, Rect2);
    head.PutI32(184, Ints2b[0]);
    head.PutI32(188, Ints2b[1]);
    head.PutI32(192, Tail[0]);
    head.PutI32(kTail1At, Tail[1]);
  });
  return 1;
}

int AuxPrintInfo::ReadBlock(CFile& file, int64_t length) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSize);
  if (!head.Read(file, length)) return 0;
  for (size_t i = 0; i < Reals.size(); ++i) Reals[i] = head.F64(16 + 8 * i);
  Int1 = head.I32(72);
  for (size_t i = 0; i < Ints5.size(); ++i) Ints5[i] = head.I32(76 + 4 * i);
  Rect1 = head.RotRect(96);
  Ints2a = {head.I32(136), head.I32(140)};
  Rect2 = head.RotRect(144);
  Ints2b = {head.I32(184), head.I32(188)};
  Tail = {head.I32(192), head.I32(kTail1At)};
  ReadSectionStringV6Key7(file, head.Entry(kText1At), Text1, start, 0);
  for (size_t i = 0; i < Texts3.size(); ++i)
    ReadSectionStringV6Key7(file, head.Entry(kTexts3At + 16 * i), Texts3[i], start, 0);
  ReadSectionObjectV6Key7(file, head.Entry(kFrameAt), Frame.get(), start, 0);
  return 1;
}
