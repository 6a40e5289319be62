#include "model/layer/LayerDisp.h"

#include <cstring>
#include <span>

#include "model/base/VltSection.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"

LOGFONTW VltStockGuiLogFont() {
  LOGFONTW font;
  font.lfHeight = -12;
  font.lfWeight = 400;
  font.lfCharSet = 128;
  font.SetFaceName(u"MS UI Gothic");
  return font;
}

// ---- LayerDisp -------------------------------------------------------------------------------

LayerDisp::LayerDisp() : Font(VltStockGuiLogFont()) {}

LayerDisp LayerDisp::LayerDispCopy(const LayerDispData& data) {
  LayerDisp block;
  block.LDShape = data.LDShape;
  block.LDAttrib = data.LDAttrib;
  block.Horzontal = data.Horzontal;
  block.SizeFix = data.SizeFix;
  block.NoGdiplus = data.NoGdiplus;
  block.NoMark = data.NoMark;
  block.OptionsA = data.OptionsA;
  block.Font = data.Font;
  block.FontColor = data.FontColor;
  block.OptionsB = data.OptionsB;
  return block;
}

void LayerDisp::ToData(LayerDispData& out) const {
  out.LDShape = LDShape;
  out.LDAttrib = LDAttrib;
  out.Horzontal = Horzontal;
  out.SizeFix = SizeFix;
  out.NoGdiplus = NoGdiplus;
  out.NoMark = NoMark;
  out.OptionsA = OptionsA;
  out.Font = Font;
  out.FontColor = FontColor;
  out.OptionsB = OptionsB;
}

void LayerDisp::Assign(const LayerDisp& other) {
  if (&other != this) *this = other;
}

bool LayerDisp::Equals(const LayerDisp& other) const {
  return LDShape == other.LDShape && LDAttrib == other.LDAttrib && Horzontal == other.Horzontal &&
         SizeFix == other.SizeFix && NoGdiplus == other.NoGdiplus && NoMark == other.NoMark &&
         OptionsA == other.OptionsA && FontColor == other.FontColor && Font == other.Font && OptionsB == other.OptionsB;
}

void LayerDisp::Write(CFile& file) const {
  KwBinaryWriter w;
  w.WriteI32(kRecordSize);
  w.WriteZeros(12);
  w.WriteBytes(LDShape.data(), LDShape.size());
  w.WriteBytes(LDAttrib.data(), LDAttrib.size());
  w.WriteU8(Horzontal);
  w.WriteU8(SizeFix);
  w.WriteU8(NoGdiplus);
  w.WriteU8(NoMark);
  w.WriteBytes(OptionsA.data(), OptionsA.size());
  w.WriteU32(FontColor);
  Font.Write(w);
  w.WriteBytes(OptionsB.data(), OptionsB.size());
  w.WriteZeros(36);
  file.Write(w.Buffer().data(), static_cast<uint32_t>(w.Buffer().size()));
}

int LayerDisp::Read(CFile& file) {
  uint8_t buffer[kRecordSize];
  if (file.Read(buffer, kRecordSize) != kRecordSize) return 0;
  KwBinaryReader r(std::span<const uint8_t>(buffer, kRecordSize));
  if (r.I32() != kRecordSize) return 0;
  LayerDisp block;
  r.Skip(12);
  r.ReadBytes(block.LDShape.data(), 8);
  r.ReadBytes(block.LDAttrib.data(), 8);
  block.Horzontal = r.U8();
  block.SizeFix = r.U8();
  block.NoGdiplus = r.U8();
  block.NoMark = r.U8();
  r.ReadBytes(block.OptionsA.data(), 4);
  block.FontColor = r.U32();
  block.Font.Read(r);
  r.ReadBytes(block.OptionsB.data(), 12);
  if (!r.ok()) return 0;
  *this = block;
  return 1;
}

// ---- LayerBkImage ----------------------------------------------------------------------------

LayerBkImage::LayerBkImage() {
  BitMask.Clear();
  Init();
}

void LayerBkImage::Init() {
  ImagePath.clear();
  Disp = 0;
  Level = 0;
  TransparentFlag = 0;
  Preview = 1;
  AlphaFlag = 0;
  Color = 0x808080;
  TransparentColor = 0xFFFFFF;
  ImageMode = 0;
  Alpha = 0;
  OptionsC = {1, 0, 0};
  OptionWord = 0;
}

void LayerBkImage::Assign(const LayerBkImage& other) {
  if (&other == this) return;
  SmallStyleRecord mask;
  mask.Copy(other.BitMask);
  *this = other;
  BitMask = mask;
}

namespace {

void FillBkRecord(const LayerBkImage& b, uint8_t (&rec)[LayerBkImage::kRecordSize], int32_t blockSize, int32_t follows,
                  int64_t offset) {
  KwBinaryWriter w;
  w.WriteI32(LayerBkImage::kRecordSize);
  w.WriteZeros(12);
  w.WriteU8(b.Disp);
  w.WriteU8(b.Level);
  w.WriteU8(b.TransparentFlag);
  w.WriteU8(b.Preview);
  w.WriteU8(b.BitMask.Byte0);
  w.WriteU8(b.AlphaFlag);
  // The record keeps only the low bytes of alpha and of the image mode.
  w.WriteU8(static_cast<uint8_t>(b.Alpha));
  w.WriteU8(static_cast<uint8_t>(b.ImageMode));
  w.WriteU32(b.Color);
  w.WriteU32(b.TransparentColor);
  w.WriteBytes(b.OptionsC.data(), 3);
  w.WriteU8(0);
  w.WriteI32(b.OptionWord);
  w.WriteZeros(24);
  w.WriteI32(blockSize);
  w.WriteI32(follows);
  w.WriteI64(offset);
  std::memcpy(rec, w.Buffer().data(), LayerBkImage::kRecordSize);
}

}  // namespace

void LayerBkImage::Write(CFile& file) const {
  const int64_t start = static_cast<int64_t>(file.GetPosition());
  uint8_t rec[kRecordSize];
  FillBkRecord(*this, rec, 0, 0, 0);
  file.Write(rec, kRecordSize);
  WriteString(file, ImagePath, 0);
  const int64_t blockStart = static_cast<int64_t>(file.GetPosition());
  BitMask.Write(file);
  const int64_t end = static_cast<int64_t>(file.GetPosition());
  FillBkRecord(*this, rec, static_cast<int32_t>(end - blockStart), 1, blockStart - start);
  file.Seek(start, CFile::begin);
  file.Write(rec, kRecordSize);
  file.Seek(end, CFile::begin);
}

int LayerBkImage::Read(CFile& file) {
  const int64_t start = static_cast<int64_t>(file.GetPosition());
  uint8_t rec[kRecordSize];
  if (file.Read(rec, kRecordSize) != kRecordSize) return 0;
  KwBinaryReader r(std::span<const uint8_t>(rec, kRecordSize));
  if (r.I32() != kRecordSize) return 0;
  r.Skip(12);
  Disp = r.U8();
  Level = r.U8();
  TransparentFlag = r.U8();
  Preview = r.U8();
  BitMask.Byte0 = r.U8();
  AlphaFlag = r.U8();
  Alpha = r.U8();
  ImageMode = r.U8();
  Color = r.U32();
  TransparentColor = r.U32();
  r.ReadBytes(OptionsC.data(), 3);
  r.Skip(1);
  OptionWord = r.I32();
  r.Skip(24);
  const int32_t blockSize = r.I32();
  const int32_t follows = r.I32();
  const int64_t offset = r.I64();
  ReadString(file, ImagePath, 0);
  if (follows == 1) {
    const uint64_t length = file.GetLength();
    // A stored offset that points outside the file is not followed.
    if (offset > 0 && uint64_t(start + offset) < length) {
      file.Seek(start + offset, CFile::begin);
      BitMask.Read(file, blockSize);
    }
  }
  return 1;
}
