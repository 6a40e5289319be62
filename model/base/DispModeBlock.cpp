#include "model/base/DispModeBlock.h"

#include <cstring>

void DispModeBlock::SetDefaults() {
  namespace At = DispModeBlockAt;
  Bytes.fill(0);
  SetInt(At::Size, int32_t(kSize));
  SetInt(At::Version, 5);
  for (int at : {At::Wai, At::WaLine, At::BkPicture, At::GridCoord, At::GridAuto, At::SemiCoordConv, At::Union,
                 At::QuickShape, At::EShapes, At::ShapeFlags})
    Bytes[size_t(at)] = 1;
  for (int set : {At::Foreground, At::Background}) {
    uint8_t* f = FlagSet(set);
    for (int b : {DispFlagAt::ArcLine, DispFlagAt::Pnt, DispFlagAt::Frame, DispFlagAt::Image, DispFlagAt::ScaleCtrl})
      f[b] = 1;
  }
  uint8_t* current = FlagSet(At::Foreground);
  current[DispFlagAt::TNode] = current[DispFlagAt::JNode] = current[DispFlagAt::PolFill] = 1;
}

int32_t DispModeBlock::GetInt(int offset) const {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(Bytes[size_t(offset + i)]) << (8 * i);
  return static_cast<int32_t>(v);
}

void DispModeBlock::SetInt(int offset, int32_t value) {
  for (int i = 0; i < 4; ++i) Bytes[size_t(offset + i)] = uint8_t(uint32_t(value) >> (8 * i));
}

double DispModeBlock::GetDouble(int offset) const {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(Bytes[size_t(offset + i)]) << (8 * i);
  double d;
  std::memcpy(&d, &v, sizeof d);
  return d;
}

void DispModeBlock::SetDouble(int offset, double value) {
  uint64_t v;
  std::memcpy(&v, &value, sizeof v);
  for (int i = 0; i < 8; ++i) Bytes[size_t(offset + i)] = uint8_t(v >> (8 * i));
}

_FPOINT DispModeBlock::GetPoint(int offset) const {
  _FPOINT p;
  p.x = GetDouble(offset);
  p.y = GetDouble(offset + 8);
  p.z = GetDouble(offset + 16);
  return p;
}

void DispModeBlock::SetPoint(int offset, const _FPOINT& p) {
  SetDouble(offset, p.x);
  SetDouble(offset + 8, p.y);
  SetDouble(offset + 16, p.z);
}
