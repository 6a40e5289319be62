#pragma once
// A wide-area layer file (".wnav"): one very large vector layer cut into parts, each a
// complete layer body with a bounding box, so that a view loads only the parts it shows.
// The container reads the part index once and hands out parts on demand, keeping the 64
// most recently used. The program reads these files and never writes them.
//
// Parts are shared: a part dropped from the container's list stays valid for a caller
// that still holds it.
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/base/CoordInfo.h"
#include "model/base/LayerDisp.h"
#include "model/base/VltBase.h"
#include "platform/KwString.h"

class VltLayer;

class VltWLayer : public VltBase, public CoordInfo {
 public:
  static constexpr int32_t kHeaderSize = 1808;
  static constexpr int32_t kDirOffset = 272;
  static constexpr int32_t kDirEntries = 64;
  static constexpr int32_t kPartRecordSize = 256;
  static constexpr uint32_t kPartMagic = 0x0219A350;
  static constexpr int32_t kDefaultPartLimit = 64;

  struct Part {
    int32_t size = 0;
    int32_t second = 0;
    int64_t offset = 0;
    _FRECT box;
    std::array<int32_t, 4> counts{};
  };

  VltWLayer();
  ~VltWLayer() override;

  int32_t Open(const KwString& path, int32_t ignored);
  int32_t ReadIndex(CFile& file);
  int32_t CollectParts(const _FRECT& area, std::vector<int32_t>& out) const;
  std::shared_ptr<VltLayer> LoadPart(int32_t n);

  int32_t GetPartCount() const { return int32_t(m_parts.size()); }
  const Part* GetPart(int32_t n) const { return n >= 0 && n < GetPartCount() ? &m_parts[size_t(n)] : nullptr; }
  const std::array<int32_t, 4>& GetTotals() const { return m_totals; }
  const LayerDisp& GetDisplayBlock(int32_t k) const { return m_disp[size_t(k)]; }
  int32_t IsCompressed() const { return m_compressed; }
  int32_t GetPartLimit() const { return m_partLimit; }
  // Part numbers kept, least recently used first.
  std::vector<int32_t> GetLoadedParts() const;

 private:
  std::array<LayerDisp, 5> m_disp;
  int32_t m_partLimit = kDefaultPartLimit;
  std::array<int32_t, 4> m_totals{};
  std::list<std::pair<std::shared_ptr<VltLayer>, int32_t>> m_loaded;
  std::vector<Part> m_parts;
  int32_t m_compressed = 0;
};
