#include "model/base/CoordInfoData.h"

#include <algorithm>

namespace {

void WritePoint(KwBinaryWriter& out, const _FPOINT& p) {
  out.WriteF64(p.x);
  out.WriteF64(p.y);
  out.WriteF64(p.z);
}

void ReadPoint(KwBinaryReader& in, _FPOINT& p) {
  p.x = in.F64();
  p.y = in.F64();
  p.z = in.F64();
}

}  // namespace

void CoordInfoData::Write(KwBinaryWriter& out) const {
  out.WriteU8(Type);
  out.WriteU8(JGD);
  out.WriteU16(reserved2);
  out.WriteI32(RectFrameMode);
  for (const _FPOINT& p : RectCorners) WritePoint(out, p);
  for (double v : RectResolution) out.WriteF64(v);
  out.WriteI32(RectKei);
  out.WriteI32(UtmZone);
  out.WriteF64(RectScaleDenomi);
  out.WriteI32(DegFrameMode);
  for (const _FPOINT& p : DegCorners) WritePoint(out, p);
  for (double v : DegPixelsPerDegree) out.WriteF64(v);
  out.WriteF64(HorizontalUnit);
  out.WriteF64(VerticalUnit);
  out.WriteF64(HorizontalPixel);
  out.WriteF64(VerticalPixel);
  out.WriteF64(DegScaleDenomi);
  WritePoint(out, DegCenter);
  WritePoint(out, DegOriginUtm);
  for (double v : DegMetresPerDegree) out.WriteF64(v);
  for (double v : PaperSize) out.WriteF64(v);
  for (double v : PaperResolution) out.WriteF64(v);
  out.WriteF64(PaperScaleDenomi);
  WritePoint(out, PaperOrigin);
  out.WriteF64(ZOffset);
  out.WriteF64(ZFactor);
  out.WriteF64(Tolerance);
  out.WriteI32(FixedTolerance);
  out.WriteI32(FreeCorners);
  out.WriteI32(Projection);
  WritePoint(out, OrgPos);
  out.WriteI32(iEP);
  out.WriteF64(MO);
  out.WriteBytes(reserved492.data(), reserved492.size());
}

std::array<uint8_t, CoordInfoData::kSize> CoordInfoData::ToBytes() const {
  KwBinaryWriter w;
  Write(w);
  std::array<uint8_t, kSize> bytes{};
  std::copy_n(w.Buffer().begin(), std::min(w.Buffer().size(), kSize), bytes.begin());
  return bytes;
}

bool CoordInfoData::Read(KwBinaryReader& in) {
  if (in.Remaining() < kSize) return false;
  CoordInfoData d;
  d.Type = in.U8();
  d.JGD = in.U8();
  d.reserved2 = in.U16();
  d.RectFrameMode = in.I32();
  for (_FPOINT& p : d.RectCorners) ReadPoint(in, p);
  for (double& v : d.RectResolution) v = in.F64();
  d.RectKei = in.I32();
  d.UtmZone = in.I32();
  d.RectScaleDenomi = in.F64();
  d.DegFrameMode = in.I32();
  for (_FPOINT& p : d.DegCorners) ReadPoint(in, p);
  for (double& v : d.DegPixelsPerDegree) v = in.F64();
  d.HorizontalUnit = in.F64();
  d.VerticalUnit = in.F64();
  d.HorizontalPixel = in.F64();
  d.VerticalPixel = in.F64();
  d.DegScaleDenomi = in.F64();
  ReadPoint(in, d.DegCenter);
  ReadPoint(in, d.DegOriginUtm);
  for (double& v : d.DegMetresPerDegree) v = in.F64();
  for (double& v : d.PaperSize) v = in.F64();
  for (double& v : d.PaperResolution) v = in.F64();
  d.PaperScaleDenomi = in.F64();
  ReadPoint(in, d.PaperOrigin);
  d.ZOffset = in.F64();
  d.ZFactor = in.F64();
  d.Tolerance = in.F64();
  d.FixedTolerance = in.I32();
  d.FreeCorners = in.I32();
  d.Projection = in.I32();
  ReadPoint(in, d.OrgPos);
  d.iEP = in.I32();
  d.MO = in.F64();
  in.ReadBytes(d.reserved492.data(), d.reserved492.size());
  if (!in.ok()) return false;
  *this = d;
  return true;
}

bool CoordInfoData::FromBytes(std::span<const uint8_t> bytes) {
  KwBinaryReader in(bytes);
  return Read(in);
}
