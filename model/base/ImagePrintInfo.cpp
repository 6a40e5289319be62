#include "model/base/ImagePrintInfo.h"

#include "model/base/VltBlockHead.h"
#include "model/base/VltPrintFrameSlot.h"

// ---- ClickMapInfo: A at 4, N at 8, B to M at 16 to 60 ----------------------------------

int ClickMapInfo::WriteBlock(CFile& file) {
  VltBlockHead block(kSize);
  block.PutI32(4, Values[0]);
  block.PutI32(8, Values[13]);
  for (size_t i = 1; i <= 12; ++i) block.PutI32(16 + 4 * (i - 1), Values[i]);
  block.Write(file);
  return 1;
}

int ClickMapInfo::ReadBlock(CFile& file, int64_t length) {
  if (length != kSize) return 0;
  VltBlockHead block(kSize);
  if (!block.Read(file, length)) return 0;
  Values[0] = block.I32(4);
  Values[13] = block.I32(8);
  for (size_t i = 1; i <= 12; ++i) Values[i] = block.I32(16 + 4 * (i - 1));
  return 1;
}

// ---- ImagePrintInfo ----------------------------------------------------------------------

namespace {
constexpr size_t kPathAt = 140, kFileAt = 156, kTempDbAt = 172, kFrameAt = 188, kClickAt = 204, kOutputAt = 220;
}

ImagePrintInfo::ImagePrintInfo() : Frame(VltMakePrintFrameInfo()) {}

ImagePrintInfo::ImagePrintInfo(const ImagePrintInfo& other) : VltBlockData(), Frame(VltMakePrintFrameInfo()) {
  Assign(other);
}

void ImagePrintInfo::Assign(const ImagePrintInfo& other) {
  if (&other == this) return;
  SizeX = other.SizeX;
  SizeY = other.SizeY;
  Bits = other.Bits;
  DPI = other.DPI;
  iFileMode = other.iFileMode;
  PathName = other.PathName;
  ReadyView = other.ReadyView;
  ViewRect = other.ViewRect;
  CenterMode = other.CenterMode;
  NextMenu = other.NextMenu;
  LocalRect = other.LocalRect;
  CheckAspect = other.CheckAspect;
  FrameMode = other.FrameMode;
  Frame->CopyFrom(*other.Frame);
  FileName = other.FileName;
  TempDbFileName = other.TempDbFileName;
  TempDbRec = other.TempDbRec;
  ClickMap.CopyFrom(const_cast<ClickMapInfo&>(other.ClickMap));
  GeoTiffUDef = other.GeoTiffUDef;
  CompressMode = other.CompressMode;
  ECWRatio = other.ECWRatio;
  JpegQ = other.JpegQ;
  NaiCompMode = other.NaiCompMode;
  TpColor = other.TpColor;
  bTpColor = other.bTpColor;
  WorldFile = other.WorldFile;
}

int ImagePrintInfo::WriteBlock(CFile& file) {
  VltBlockHead head(kHeadSize);
  VltWriteBlockWithParts(file, head, [&](int64_t start) {
    _FILEPTR_S entry;
    WriteSectionStringV6(file, entry, PathName, start, 0);
    head.PutEntry(kPathAt, entry);
    WriteSectionStringV6(file, entry, FileName, start, 0);
    head.PutEntry(kFileAt, entry);
    WriteSectionStringV6(file, entry, TempDbFileName, start, 0);
    head.PutEntry(kTempDbAt, entry);
    VltWriteNestedRecord(file, entry, Frame.get(), start);
    head.PutEntry(kFrameAt, entry);
    WriteSectionObjectV6(file, entry, &ClickMap, start, 0);
    head.PutEntry(kClickAt, entry);
    VltBlockHead output(kOutputSectionSize);
    const int32_t values[8] = {GeoTiffUDef, CompressMode,     ECWRatio, JpegQ,
                               NaiCompMode, int32_t(TpColor), bTpColor, WorldFile};
    for (size_t i = 0; i < 8; ++i) output.PutI32(4 + 4 * i, values[i]);
    WriteSectionV6(file, entry, output.Data(), kOutputSectionSize, 1, start, 0);
    head.PutEntry(kOutputAt, entry);

    const int32_t fixed[5] = {SizeX, SizeY, Bits, DPI, iFileMode};
    for (size_t i = 0; i < 5; ++i) head.PutI32(16 + 4 * i, fixed[i]);
    head.PutI32(36, ReadyView);
    head.PutRotRect(40, ViewRect);
    head.PutI32(80, CenterMode);
    head.PutI32(84, NextMenu);
    head.PutRotRect(88, LocalRect);
    head.PutI32(128, CheckAspect);
    head.PutI32(132, FrameMode);
  });
  return 1;
}

int ImagePrintInfo::ReadBlock(CFile& file, int64_t length) {
  const int64_t start = int64_t(file.GetPosition());
  VltBlockHead head(kHeadSize);
  if (!head.Read(file, length)) return 0;
  SizeX = head.I32(16);
  SizeY = head.I32(20);
  Bits = head.I32(24);
  DPI = head.I32(28);
  iFileMode = head.I32(32);
  ReadyView = head.I32(36);
  ViewRect = head.RotRect(40);
  CenterMode = head.I32(80);
  NextMenu = head.I32(84);
  LocalRect = head.RotRect(88);
  CheckAspect = head.I32(128);
  FrameMode = head.I32(132);
  ReadSectionStringV6Key7(file, head.Entry(kPathAt), PathName, start, 0);
  ReadSectionStringV6Key7(file, head.Entry(kFileAt), FileName, start, 0);
  ReadSectionStringV6Key7(file, head.Entry(kTempDbAt), TempDbFileName, start, 0);
  ReadSectionObjectV6Key7(file, head.Entry(kFrameAt), Frame.get(), start, 0);
  ReadSectionObjectV6Key7(file, head.Entry(kClickAt), &ClickMap, start, 0);
  // A missing or foreign image-output section keeps the eight values held so far.
  VltBlockHead output(kOutputSectionSize);
  if (ReadSectionV6Key7(file, head.Entry(kOutputAt), output.Data(), kOutputSectionSize, 1, start, 0) &&
      output.I32(0) == kOutputSectionSize) {
    GeoTiffUDef = output.I32(4);
    CompressMode = output.I32(8);
    ECWRatio = output.I32(12);
    JpegQ = output.I32(16);
    NaiCompMode = output.I32(20);
    TpColor = uint32_t(output.I32(24));
    bTpColor = output.I32(28);
    WorldFile = output.I32(32);
  }
  return 1;
}
