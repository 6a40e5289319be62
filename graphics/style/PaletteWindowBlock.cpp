#include "graphics/style/PaletteWindowBlock.h"

bool PaletteWindowBlock::Read(std::span<const uint8_t> bytes) {
  if (bytes.size() < kSize) return false;
  KwBinaryReader r(bytes.first(kSize));
  PaletteWindowBlock b;
  b.BlockSize = r.I32();
  if (b.BlockSize != static_cast<int32_t>(kSize)) return false;
  b.ModeArcPen = r.I32();
  b.ModePolBrush = r.I32();
  b.ModePntPat = r.I32();
  b.ModeArcArrow = r.I32();
  b.ModeTextBox = r.I32();
  r.Skip(44);
  b.ModeCaption = r.I32();
  b.ModeRange = r.I32();
  r.Skip(56);
  b.ModeDan = r.I32();
  b.ModeRetsu = r.I32();
  b.Unnamed140 = r.I32();
  b.Font.Read(r);
  b.FontColor = r.U32();
  b.ModeStretchText = r.I32();
  b.FrameTitle = r.I32();
  b.FrameFrame = r.I32();
  b.FramePolFrame = r.I32();
  b.FrameWidth = r.F64();
  b.FramePolFrameWidth = r.F64();
  b.WindowX = r.I32();
  b.WindowY = r.I32();
  b.WindowWidth = r.I32();
  b.WindowHeight = r.I32();
  b.WindowZoom = r.I32();
  b.WindowNoFrame = r.I32();
  b.HideNullPen = r.U8();
  b.HideNullBrush = r.U8();
  b.HideNullPat = r.U8();
  r.Skip(1);
  b.HideDefPen = r.U8();
  b.HideDefBrush = r.U8();
  b.HideDefPat = r.U8();
  if (!r.ok()) return false;
  *this = b;
  return true;
}

void PaletteWindowBlock::Write(KwBinaryWriter& w) const {
  w.WriteI32(BlockSize);
  w.WriteI32(ModeArcPen);
  w.WriteI32(ModePolBrush);
  w.WriteI32(ModePntPat);
  w.WriteI32(ModeArcArrow);
  w.WriteI32(ModeTextBox);
  w.WriteZeros(44);
  w.WriteI32(ModeCaption);
  w.WriteI32(ModeRange);
  w.WriteZeros(56);
  w.WriteI32(ModeDan);
  w.WriteI32(ModeRetsu);
  w.WriteI32(Unnamed140);
  Font.Write(w);
  w.WriteU32(FontColor);
  w.WriteI32(ModeStretchText);
  w.WriteI32(FrameTitle);
  w.WriteI32(FrameFrame);
  w.WriteI32(FramePolFrame);
  w.WriteF64(FrameWidth);
  w.WriteF64(FramePolFrameWidth);
  w.WriteI32(WindowX);
  w.WriteI32(WindowY);
  w.WriteI32(WindowWidth);
  w.WriteI32(WindowHeight);
  w.WriteI32(WindowZoom);
  w.WriteI32(WindowNoFrame);
  w.WriteU8(HideNullPen);
  w.WriteU8(HideNullBrush);
  w.WriteU8(HideNullPat);
  w.WriteZeros(1);
  w.WriteU8(HideDefPen);
  w.WriteU8(HideDefBrush);
  w.WriteU8(HideDefPat);
  w.WriteZeros(249);
}

std::vector<uint8_t> PaletteWindowBlock::Bytes() const {
  KwBinaryWriter w;
  Write(w);
  return w.TakeBuffer();
}
