#include "model/eshape/EShapeBinary.h"

#include <algorithm>

#include "platform/CFile.h"

uint64_t EShapeBytesLeft(CFile& file) {
  const uint64_t at = file.GetPosition(), length = file.GetLength();
  return length > at ? length - at : 0;
}

bool EShapeReadBlock(CFile& file, uint64_t n, std::vector<uint8_t>& out) {
  if (n > EShapeBytesLeft(file)) return false;
  out.resize(size_t(n));
  constexpr uint64_t kPiece = uint64_t(1) << 30;
  for (uint64_t done = 0; done < n;) {
    const auto piece = uint32_t(std::min(kPiece, n - done));
    if (file.Read(out.data() + done, piece) != piece) return false;
    done += piece;
  }
  return true;
}

bool EShapeGetString(CFile& file, KwString& out) {
  std::vector<uint8_t> bytes;
  if (!EShapeReadBlock(file, 4, bytes)) return false;
  const int32_t n = KwBinaryReader(bytes).I32();
  if (n < 0 || !EShapeReadBlock(file, uint64_t(n) * 2, bytes)) return false;
  out.resize(size_t(n));
  for (size_t i = 0; i < out.size(); ++i) out[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return true;
}

void EShapePutPoint(KwBinaryWriter& w, const _FPOINT& p) {
  w.WriteF64(p.x);
  w.WriteF64(p.y);
  w.WriteF64(p.z);
}

_FPOINT EShapeGetPoint(KwBinaryReader& r) {
  _FPOINT p;
  p.x = r.F64();
  p.y = r.F64();
  p.z = r.F64();
  return p;
}

void EShapePutPoints(KwBinaryWriter& w, const KwArray<_FPOINT>& points) {
  w.WriteI32(int32_t(points.GetSize()));
  for (const _FPOINT& p : points) EShapePutPoint(w, p);
}

bool EShapeGetPoints(CFile& file, KwArray<_FPOINT>& points) {
  points.RemoveAll();
  std::vector<uint8_t> bytes;
  if (!EShapeReadBlock(file, 4, bytes)) return false;
  const int32_t n = KwBinaryReader(bytes).I32();
  if (n <= 0 || !EShapeReadBlock(file, uint64_t(n) * kEShapePointSize, bytes)) return false;
  KwBinaryReader r(bytes);
  points.SetSize(n);
  for (_FPOINT& p : points) p = EShapeGetPoint(r);
  return true;
}
