#pragma once
// A KML network link or BBOX link drawn over the web tiles, with the screen overlays it
// owns, as the web tile layer keeps and stores it (list 0 of the layer's body).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "foundation/KwTypes.h"
#include "foundation/VltBlockData.h"
#include "platform/KwString.h"

class CFile;

// A screen overlay kept as the bytes it was stored as, when no drawing library has
// installed a maker of real overlays: it writes them back unchanged.
class CJKeptOverlay : public VltBlockData {
 public:
  int ReadBlock(CFile& file, int64_t length) override;
  int WriteBlock(CFile& file) override;
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

class CJNetworkLink {
 public:
  static constexpr int32_t kVersion = 2;
  static constexpr int32_t kKindKml = 2;
  static constexpr int32_t kKindBbox = 1;
  // The most overlays a link stores and reads.
  static constexpr int32_t kMaxOverlays = 99;

  int32_t working = 0;  // used while drawing, not stored
  int32_t shown = 0;    // greater than 0: drawn
  int32_t kind = 0;
  int32_t opacity = 0;
  KwString title;
  KwString url;  // URL or file path
  int32_t lodMinPixels = 0;
  int32_t lodMaxPixels = -1;
  _FRECT region;
  std::vector<std::unique_ptr<VltBlockData>> overlays;

  // The stored record (version 2) at the file's position; texts beyond 4,094 units are
  // cut and overlays beyond 99 left out. File failures throw CFileException.
  bool Write(CFile& file) const;
  // Reads a record that starts at bytes[0]. Returns the bytes it took, or 0 when the record
  // is damaged (a version below 1, a field or overlay table running past the end).
  size_t Read(std::span<const uint8_t> bytes);
};
