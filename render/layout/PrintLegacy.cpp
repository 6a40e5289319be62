// The print frames and print settings of older files: fixed records with multibyte texts and
// narrow fonts, read field by field (nothing writes them any more).
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "foundation/KwCodePage.h"
#include "foundation/KwWinApi.h"
#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "render/layout/PrintFrameInfo.h"
#include "render/layout/VltPrintInfo.h"

namespace {

constexpr size_t kRecordSize = 5176;
constexpr size_t kRecordSizeV1 = 5128;
constexpr size_t kBlockFrameSize = 5136;
constexpr size_t kTextSize = 360;

int32_t I32(const uint8_t* b, size_t at) {
  int32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}
float F32(const uint8_t* b, size_t at) {
  float v;
  std::memcpy(&v, b + at, 4);
  return v;
}
double F64(const uint8_t* b, size_t at) {
  double v;
  std::memcpy(&v, b + at, 8);
  return v;
}
_FRECT Rect(const uint8_t* b, size_t at) { return _FRECT{F64(b, at), F64(b, at + 8), F64(b, at + 16), F64(b, at + 24)}; }
_ROTRECT RotRect(const uint8_t* b, size_t at) {
  return _ROTRECT{F64(b, at), F64(b, at + 8), F64(b, at + 16), F64(b, at + 24), F64(b, at + 32)};
}

// A multibyte text of a fixed field: read within the field even without its terminator.
KwString Text(const uint8_t* b, size_t at, size_t field) {
  std::string bytes(reinterpret_cast<const char*>(b + at), field);
  bytes.resize(std::strlen(bytes.c_str()));
  KwString out;
  KwMultiByteToString(out, bytes.c_str());
  return out;
}

LOGFONTW Font(const uint8_t* b, size_t at) {
  LOGFONTA narrow;
  KwBinaryReader r{std::span<const uint8_t>(b + at, LOGFONTA::kSize)};
  narrow.Read(r);
  LOGFONTW wide;
  KwLogFontFromA(&narrow, &wide);
  return wide;
}

// A pen of the older records: the 184-byte form (160-byte forms read as its first bytes); with
// `shortForm` the 164-byte form, of which only the name, the six values, the two bytes and the
// dash values are taken.
ArcPen LegacyPen(const uint8_t* b, bool shortForm) {
  ArcPen pen;
  pen.SetCaption(Text(b, 0, 64));
  pen.Range0 = I32(b, 64);
  pen.Range1 = I32(b, 68);
  pen.Style = uint32_t(I32(b, 72));
  pen.Pattern = I32(b, 76);
  pen.Color = COLORREF(I32(b, 80));
  pen.Width = F32(b, 84);
  pen.DashCount = b[88];
  pen.Alpha = b[91];
  for (size_t i = 0; i < 12; ++i) pen.DashStyle[i] = F32(b, 92 + 4 * i);
  if (shortForm) return pen;
  pen.Line2D = I32(b, 140);
  pen.Scale.Ctrl = I32(b, 148);
  pen.Scale.MinDenomi = F32(b, 152);
  pen.Scale.MaxDenomi = F32(b, 156);
  pen.VpatFactor = F32(b, 168);
  pen.VpatBits = uint32_t(I32(b, 172));
  pen.FixSize = b[176];
  pen.WidthCtrl = b[177];
  return pen;
}

void ApplyText(PrintFrameText& t, const uint8_t* b) {
  t.Disp = I32(b, 0);
  t.Text = Text(b, 8, 256);
  t.Font = Font(b, 264);
  t.Color = COLORREF(I32(b, 324));
  const bool inUse = I32(b, 328) == 32;
  t.Size.Size = inUse ? FontExtension::kInUse : 0;
  t.Size.FontFlag = I32(b, 332);
  t.Size.Unused = {};
  t.Size.FontHeight = F64(b, 336);
  t.Size.FontWidth = F64(b, 344);
  t.Size.FontPitch = F64(b, 352);
}

// The field offsets of the three frame record layouts.
struct FrameLayout {
  size_t pens[2], penSize, spaces[2], coordSpace, font, mantissa, color, texts, km, f3;
  bool shortPens;
};
constexpr FrameLayout kRecord{{276, 460}, 184, {648, 680}, 712, 720, 780, 784, 792, 5112, 5116, false};
constexpr FrameLayout kRecordV1{{276, 436}, 160, {600, 632}, 664, 672, 732, 736, 744, 5064, 5068, false};
constexpr FrameLayout kBlockFrame{{276, 440}, 164, {608, 640}, 672, 680, 740, 744, 752, 5072, 5076, true};

void ApplyLayout(PrintFrameInfo& f, const uint8_t* b, const FrameLayout& l) {
  f.Title = Text(b, 4, 260);
  f.FrameInFlag = I32(b, 264);
  f.FrameOutFlag = I32(b, 268);
  f.CoordFlag = I32(b, 272);
  for (int i = 0; i < 2; ++i) {
    // Pens shorter than the full form read as zero past their end.
    std::vector<uint8_t> pen(184, 0);
    std::memcpy(pen.data(), b + l.pens[i], l.penSize);
    (i == 0 ? f.FrameInPen : f.FrameOutPen) = LegacyPen(pen.data(), l.shortPens);
  }
  f.FrameInSpace = Rect(b, l.spaces[0]);
  f.FrameOutSpace = Rect(b, l.spaces[1]);
  f.CoordSpace = F64(b, l.coordSpace);
  f.CoordFont = Font(b, l.font);
  f.Mantissa = I32(b, l.mantissa);
  f.CoordColor = COLORREF(I32(b, l.color));
  for (size_t i = 0; i < PrintFrameInfo::kTextCount; ++i) ApplyText(f.Texts[i], b + l.texts + kTextSize * i);
  f.Km = I32(b, l.km);
  f.F3 = b[l.f3];
}

}  // namespace

bool PrintFrameInfo::ApplyLegacyRecord(const uint8_t* record, size_t size) {
  if (!record) return false;
  if (size >= kRecordSize && I32(record, 0) == int32_t(kRecordSize)) {
    ApplyLayout(*this, record, kRecord);
    return true;
  }
  if (size >= kRecordSizeV1 && I32(record, 0) == int32_t(kRecordSizeV1)) {
    ApplyLayout(*this, record, kRecordV1);
    return true;
  }
  return false;
}

bool PrintFrameInfo::ApplyLegacyPrintBlockFrame(const uint8_t* record, size_t size) {
  if (!record || size < kBlockFrameSize) return false;
  ApplyLayout(*this, record, kBlockFrame);
  return true;
}

int PrintFrame::ReadLegacyFile(CFile& file) {
  const int64_t position = int64_t(file.GetPosition());
  uint8_t head[4];
  if (!VltReadExact(file, head, 4)) return 0;
  file.Seek(position, CFile::begin);
  const int32_t size = I32(head, 0);
  if (size != int32_t(kRecordSize) && size != int32_t(kRecordSizeV1)) return 0;
  std::vector<uint8_t> record(size_t(size), 0);
  if (!VltReadExact(file, record.data(), record.size())) return 0;
  return Info.ApplyLegacyRecord(record.data(), record.size()) ? 1 : 0;
}

// ---- the older binary print block ------------------------------------------------------------

int VltPrintInfo::ReadLegacyBlock(CFile& file, int32_t* error) {
  constexpr size_t kHead = 208, kBody = 30808;
  const int64_t start = int64_t(file.GetPosition());
  uint8_t head[kHead];
  if (!VltReadExact(file, head, kHead) || I32(head, 0) != int32_t(kHead)) {
    if (error) *error = 102;
    return 0;
  }
  std::vector<uint8_t> body(kBody, 0);
  if (!VltReadExact(file, body.data(), kBody) || I32(body.data(), 0) != int32_t(kBody)) return 0;
  // The variable parts: each read within the file, into a zeroed buffer longer than it.
  auto part = [&](int index) -> std::vector<uint8_t> {
    const int32_t size = I32(head, 16 + 8 * size_t(index));
    const int64_t at = start + I32(head, 20 + 8 * size_t(index));
    if (size <= 0 || at < 0 || uint64_t(at) >= file.GetLength()) return {};
    const size_t count = size_t(std::min<uint64_t>(uint64_t(size), file.GetLength() - uint64_t(at)));
    std::vector<uint8_t> bytes(std::max<size_t>(count, 256) + 4, 0);
    file.Seek(at, CFile::begin);
    file.Read(bytes.data(), uint32_t(count));
    bytes.resize(std::max<size_t>(count, 256) + 4);
    return bytes;
  };
  if (std::vector<uint8_t> name = part(0); !name.empty()) SetName(Text(name.data(), 0, name.size()).c_str());
  const int32_t modeSize = I32(head, 24), namesSize = I32(head, 32);
  if (modeSize > 0 && namesSize > 0) {
    std::vector<uint8_t> mode = part(1), names = part(2);
    if (!mode.empty() && !names.empty()) {
      SetLegacyDevMode(std::span<const uint8_t>(mode.data(), std::min<size_t>(mode.size(), size_t(modeSize))));
      SetLegacyDevNames(std::span<const uint8_t>(names.data(), std::min<size_t>(names.size(), size_t(namesSize))));
    }
  }
  const uint8_t* b = body.data();
  CurType = I32(b, 4);
  PrintView = I32(b, 8);
  // The printer record.
  WinPrintInfo& w = Win;
  w.ScaleDenomi = F64(b, 280), w.SizeX = F64(b, 288), w.SizeY = F64(b, 296);
  w.ImageOut = I32(b, 304), w.ImageMode = I32(b, 308);
  w.PathName = Text(b, 316, 260);
  w.ReadyView = I32(b, 576);
  w.PrintViewRect = RotRect(b, 580);
  w.MenuCenterMode = I32(b, 620), w.NextMenu = I32(b, 624);
  w.FrameMode = I32(b, 628);
  const bool templateMode = w.FrameMode == 4;
  (templateMode ? w.TempMgrFileName : w.FileName) = Text(b, 632, 260);
  w.Frame.ApplyLegacyPrintBlockFrame(b + 892, kBody - 892);
  w.LocalRect = RotRect(b, 6028);
  w.LockScale = I32(b, 6068), w.LockSize = I32(b, 6072), w.PrinterSizeX = I32(b, 6076);
  w.PrinterSizeY = I32(b, 6080), w.PrinterReso = I32(b, 6084);
  w.DataPrintSizeX = F64(b, 6088), w.DataPrintSizeY = F64(b, 6096);
  w.BitmapPrinter = I32(b, 6104) == 1 ? 1 : 0;
  w.FileOut = I32(b, 6108) == 1 ? 1 : 0;
  w.TempDbFileName = Text(b, 6112, 260);
  w.TempDbRec = I32(b, 6372);
  // The image record.
  ImagePrintInfo& im = Image;
  im.SizeX = I32(b, 10476), im.SizeY = I32(b, 10480), im.Bits = I32(b, 10484), im.DPI = I32(b, 10488);
  im.iFileMode = I32(b, 10492);
  im.PathName = Text(b, 10496, 260);
  im.ReadyView = I32(b, 10756);
  im.ViewRect = RotRect(b, 10760);
  im.CenterMode = I32(b, 10800), im.NextMenu = I32(b, 10804);
  im.LocalRect = RotRect(b, 16472);
  im.CheckAspect = I32(b, 16512);
  im.FrameMode = I32(b, 10808);
  if (auto* frame = dynamic_cast<PrintFrameInfo*>(im.Frame.get())) frame->ApplyLegacyPrintBlockFrame(b + 11072, kBody - 11072);
  im.FileName = Text(b, 10812, 260);
  im.TempDbFileName = Text(b, 16208, 260);
  im.TempDbRec = I32(b, 16468);
  // The further record.
  AuxPrintInfo& a = Aux;
  for (size_t i = 0; i < a.Reals.size(); ++i) a.Reals[i] = F64(b, 20616 + 8 * i);
  a.Int1 = I32(b, 20672);
  a.Text1 = Text(b, 20676, 260);
  for (size_t i = 0; i < 4; ++i) a.Ints5[i] = I32(b, 20936 + 4 * i);
  a.Ints5[4] = I32(b, 20952);
  a.Rect1 = RotRect(b, 20956);
  a.Ints2a = {I32(b, 20996), I32(b, 21000)};
  a.Rect2 = RotRect(b, 26668);
  a.Ints2b[0] = I32(b, 26708);
  a.Ints2b[1] = I32(b, 21004);
  if (auto* frame = dynamic_cast<PrintFrameInfo*>(a.Frame.get())) frame->ApplyLegacyPrintBlockFrame(b + 21268, kBody - 21268);
  (templateMode ? a.Texts3[1] : a.Texts3[0]) = Text(b, 21008, 260);
  a.Texts3[2] = Text(b, 26404, 260);
  a.Tail[0] = I32(b, 26664);
  VltBase::SetModified(0);
  return 1;
}
