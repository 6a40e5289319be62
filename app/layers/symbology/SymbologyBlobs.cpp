#include "app/layers/symbology/SymbologyBlobs.h"

#include <cstring>

namespace {

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(std::span<const uint8_t> in, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
  return v;
}

// The header as read: up to `size` bytes of the blob, the rest zero.
std::vector<uint8_t> Header(std::span<const uint8_t> bytes, size_t size) {
  std::vector<uint8_t> header(size, 0);
  std::memcpy(header.data(), bytes.data(), std::min(size, bytes.size()));
  return header;
}

// The m words after the header when the blob holds them all and m is sensible.
std::optional<std::vector<int32_t>> Words(std::span<const uint8_t> bytes, size_t header, uint32_t m) {
  if (m == 0 || m > kMaxBlobWords || bytes.size() < header || (bytes.size() - header) / 4 < m) return std::nullopt;
  std::vector<int32_t> words(m);
  for (uint32_t i = 0; i < m; ++i) words[i] = static_cast<int32_t>(Get32(bytes, header + 4 * size_t(i)));
  return words;
}

}  // namespace

std::vector<uint8_t> ColorCodeBlob::Write() const {
  std::vector<uint8_t> out(kHeaderSize + 4 * colors.size(), 0);
  Put32(out, 0, kHeaderSize);
  Put32(out, 16, static_cast<uint32_t>(keyField));
  Put32(out, 32, static_cast<uint32_t>(transparencyIndex));
  Put32(out, 36, static_cast<uint32_t>(lineWidthIndex));
  Put32(out, 48, static_cast<uint32_t>(colors.size()));
  for (size_t i = 0; i < colors.size(); ++i) Put32(out, kHeaderSize + 4 * i, static_cast<uint32_t>(colors[i]));
  return out;
}

std::optional<ColorCodeBlob> ColorCodeBlob::Read(std::span<const uint8_t> bytes, int32_t fieldCount) {
  const std::vector<uint8_t> h = Header(bytes, kHeaderSize);
  if (Get32(h, 0) != kHeaderSize) return std::nullopt;
  ColorCodeBlob blob;
  blob.keyField = static_cast<int32_t>(Get32(h, 16));
  if (blob.keyField < 0 || blob.keyField >= fieldCount) return std::nullopt;
  auto words = Words(bytes, kHeaderSize, Get32(h, 48));
  if (!words) return std::nullopt;
  blob.transparencyIndex = static_cast<int32_t>(Get32(h, 32));
  blob.lineWidthIndex = static_cast<int32_t>(Get32(h, 36));
  blob.colors = std::move(*words);
  return blob;
}

std::vector<uint8_t> SymbolCodeBlob::Write() const {
  std::vector<uint8_t> out(kHeaderSize + 4 * ids.size(), 0);
  Put32(out, 0, kHeaderSize);
  Put32(out, 16, static_cast<uint32_t>(keyField));
  Put32(out, 32, static_cast<uint32_t>(sizeCheck));
  uint64_t bits = 0;
  std::memcpy(&bits, &iconSize, 8);
  Put32(out, 48, static_cast<uint32_t>(bits));
  Put32(out, 52, static_cast<uint32_t>(bits >> 32));
  Put32(out, 56, static_cast<uint32_t>(ids.size()));
  for (size_t i = 0; i < ids.size(); ++i) Put32(out, kHeaderSize + 4 * i, static_cast<uint32_t>(ids[i]));
  return out;
}

std::optional<SymbolCodeBlob> SymbolCodeBlob::Read(std::span<const uint8_t> bytes, int32_t fieldCount) {
  const std::vector<uint8_t> h = Header(bytes, kHeaderSize);
  if (Get32(h, 0) != kHeaderSize) return std::nullopt;
  SymbolCodeBlob blob;
  blob.keyField = static_cast<int32_t>(Get32(h, 16));
  if (blob.keyField < 0 || blob.keyField >= fieldCount) return std::nullopt;
  auto words = Words(bytes, kHeaderSize, Get32(h, 56));
  if (!words) return std::nullopt;
  blob.sizeCheck = static_cast<int32_t>(Get32(h, 32));
  const uint64_t bits = Get32(h, 48) | static_cast<uint64_t>(Get32(h, 52)) << 32;
  std::memcpy(&blob.iconSize, &bits, 8);
  blob.ids = std::move(*words);
  return blob;
}
