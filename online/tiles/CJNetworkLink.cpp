#include "online/tiles/CJNetworkLink.h"

#include <algorithm>

#include "foundation/KwFile.h"
#include "model/base/VltSection.h"
#include "online/tiles/CJBodyText.h"
#include "online/tiles/CJTileServices.h"
#include "platform/CFile.h"

namespace {

constexpr size_t kOverlayEntrySize = 16;

std::unique_ptr<VltBlockData> NewOverlay() {
  if (CJTileServices* services = CJTileServicesFind(); services && services->overlayMaker)
    if (auto overlay = services->overlayMaker->NewOverlay()) return overlay;
  return std::make_unique<CJKeptOverlay>();
}

// An overlay read from its stored bytes; one that its own reader refuses is kept as bytes,
// so nothing stored is lost.
std::unique_ptr<VltBlockData> ReadOverlay(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> copy(bytes.begin(), bytes.end());
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::unique_ptr<VltBlockData> overlay = attempt == 0 ? NewOverlay() : std::make_unique<CJKeptOverlay>();
    KwMemFile file(copy.data(), copy.size(), 0, false);
    if (overlay->ReadBlock(file, int64_t(copy.size()))) return overlay;
  }
  return nullptr;
}

}  // namespace

int CJKeptOverlay::ReadBlock(CFile& file, int64_t length) {
  if (length < 0 || uint64_t(length) > VltBytesLeft(file)) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (!VltReadExact(file, bytes.data(), bytes.size())) return 0;
  m_bytes = std::move(bytes);
  return 1;
}

int CJKeptOverlay::WriteBlock(CFile& file) {
  if (!m_bytes.empty()) file.Write(m_bytes.data(), uint32_t(m_bytes.size()));
  return 1;
}

bool CJNetworkLink::Write(CFile& file) const {
  KwBinaryWriter head;
  head.WriteI32(kVersion);
  head.WriteI32(shown);
  head.WriteI32(opacity);
  VltWriteBuffer(file, head);
  CJWriteText(file, title, kCJMaxText);
  CJWriteText(file, url, kCJMaxText);
  const int32_t count = int32_t(std::min<size_t>(overlays.size(), size_t(kMaxOverlays)));
  KwBinaryWriter fields;
  fields.WriteI32(kind);
  fields.WriteI32(lodMinPixels);
  fields.WriteI32(lodMaxPixels);
  for (double v : {region.minx, region.miny, region.maxx, region.maxy}) fields.WriteF64(v);
  fields.WriteI32(count);
  VltWriteBuffer(file, fields);
  if (count < 1) return true;
  // The overlay table is a placeholder until every overlay has written itself.
  const int64_t table = int64_t(file.GetPosition());
  std::vector<uint8_t> zeros(size_t(count) * kOverlayEntrySize, 0);
  file.Write(zeros.data(), uint32_t(zeros.size()));
  KwBinaryWriter entries;
  for (int32_t i = 0; i < count; ++i) {
    const int64_t offset = int64_t(file.GetPosition()) - table;
    overlays[size_t(i)]->WriteBlock(file);
    entries.WriteI32(int32_t(int64_t(file.GetPosition()) - table - offset));
    entries.WriteI32(1);
    entries.WriteI64(offset);
  }
  const int64_t end = int64_t(file.GetPosition());
  file.Seek(table, CFile::begin);
  VltWriteBuffer(file, entries);
  file.Seek(end, CFile::begin);
  return true;
}

size_t CJNetworkLink::Read(std::span<const uint8_t> bytes) {
  KwBinaryReader in(bytes);
  const int32_t version = in.I32();
  if (!in.ok() || version < 1) return 0;
  shown = in.I32();
  opacity = in.I32();
  if (!in.ok() || !CJReadText(in, title, kCJMaxText) || !CJReadText(in, url, kCJMaxText)) return 0;
  if (version == 1) return size_t(in.Position());
  kind = in.I32();
  lodMinPixels = in.I32();
  lodMaxPixels = in.I32();
  region.minx = in.F64();
  region.miny = in.F64();
  region.maxx = in.F64();
  region.maxy = in.F64();
  const int32_t count = in.I32();
  if (!in.ok()) return 0;
  uint64_t end = in.Position();
  if (count < 1) return size_t(end);
  // The record ends where its last overlay ends. A table longer than the reader keeps is
  // still walked for that, so the next record can be found.
  const uint64_t table = in.Position();
  if (uint64_t(count) * kOverlayEntrySize > in.Remaining()) return 0;
  overlays.clear();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t size = in.I32();
    in.I32();
    const int64_t offset = in.I64();
    if (size < 0 || offset < 0 || uint64_t(offset) > bytes.size() - table ||
        uint64_t(size) > bytes.size() - table - uint64_t(offset))
      return 0;
    const uint64_t start = table + uint64_t(offset);
    end = start + uint64_t(size);
    if (count > kMaxOverlays) continue;
    if (auto overlay = ReadOverlay(bytes.subspan(size_t(start), size_t(size)))) overlays.push_back(std::move(overlay));
  }
  return size_t(end);
}
