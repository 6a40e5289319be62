#include "model/base/LayerDisp.h"

#include <algorithm>
#include <span>

#include "foundation/KwWinApi.h"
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

LayerDisp ConvertOldLayerDisp(const uint8_t* b) {
  LayerDisp d;
  std::copy_n(b, 8, d.LDShape.begin());
  std::copy_n(b + 8, 8, d.LDAttrib.begin());
  d.Horzontal = b[16];
  d.SizeFix = b[17];
  d.NoMark = b[19];
  std::copy_n(b + 20, 4, d.OptionsA.begin());
  LOGFONTA font;
  KwBinaryReader r{std::span<const uint8_t>(b + 24, LOGFONTA::kSize)};
  if (font.Read(r)) KwLogFontFromA(&font, &d.Font);
  d.FontColor = static_cast<COLORREF>(KwBinaryReader{std::span<const uint8_t>(b + 84, 4)}.U32());
  return d;
}
