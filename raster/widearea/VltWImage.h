#pragma once
// A tiled large image (".wnai"): one very large raster stored as a pyramid of levels, each
// cut into fixed-size tiles that are stored one by one (zlib, JPEG, PNG, the bi-level run
// code or raw). The object opens such a file once and hands out the pixels of any area at
// the level that suits a drawing scale, never holding the whole image. Decoded tiles are
// kept in a byte-limited cache; the file is read from the local disk, or, when the owner is
// a project fetched over the network, as byte ranges that the project's server delivers.
//
// File layout (little-endian): a 3324-byte header (size, magic 0x024B19BF, width, height,
// bits, colour count, tiles across/down, tile width/height, level count, compression codes
// at 52 and 53, CMYK flag at 54, background byte at 56, the 692-byte descriptor at 64, the
// palette at 756, the level table at 1780 and a directory of 16-byte entries at 2812: entry
// 0 the name section, entry 1 the tile index). The tile index holds per level an int32 tile
// count and that many 16-byte entries (stored size, raw size, int64 offset).
//
// One mutex per object guards the file reads, the network fetches and the tile cache; no
// thread is started. One object serves one GetImage at a time: a second call overwrites
// the first one's output.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/KwTypes.h"
#include "graphics/KwDib.h"
#include "model/base/CoordInfo.h"
#include "model/base/VltBase.h"

class KwFile;

class VltWImage : public VltBase, public CoordInfo {
 public:
  static constexpr int32_t kHeaderSize = 3324;
  static constexpr uint32_t kMagic = 0x024B19BF;
  static constexpr uint32_t kDefaultMemoryLimit = 0x10000000;
  static constexpr int32_t kMaxTileCount = 100000000;
  static constexpr int32_t kMaxNameUnits = 0x4000000;

  // One entry of the tile index.
  struct TileEntry {
    int32_t stored = 0;  // bytes in the file; 0 or less: an empty tile
    int32_t raw = 0;     // bytes of the decoded tile
    int64_t offset = 0;  // from the start of the file
  };

  VltWImage();
  ~VltWImage() override;

  // 1 when the file opened with a valid header, else 0 (the object is then without width
  // and height). Set the owner first when the image belongs to a project.
  int Open(const KwString& path);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetBitCount() const { return m_bits; }
  int GetColorCount() const { return m_colors; }
  // Palette entries in use: the colour count, at most 256, for depths up to 8; else 0.
  int GetColorsUsed() const;
  int IsCmyk() const { return m_cmyk ? 1 : 0; }
  int GetLevelCount() const { return m_levels; }
  int GetIndexLevelCount() const { return int(m_index.size()); }
  int GetTileWidth() const { return m_tileW; }
  int GetTileHeight() const { return m_tileH; }
  uint8_t GetBackground() const { return m_background; }
  const std::array<uint8_t, 1024>& GetPalette() const { return m_palette; }

  // Cache limit in bytes; 0: requests keep none of the tiles they read.
  void SetMemoryLimit(uint32_t bytes) { m_limit = bytes; }
  uint32_t GetMemoryLimit() const { return m_limit; }
  uint32_t GetCachedBytes() const { return m_total; }
  size_t GetCachedTileCount() const;

  // Loads into the cache every stored tile that the area needs at the level chosen for the
  // scale; the area (inclusive, base-level pixels) is clipped in place.
  void Prefetch(_LRECT& area, double scale);
  void PreloadArea(_LRECT& area, double scale, int32_t /*flags*/) { Prefetch(area, scale); }
  // The area at the level chosen for the scale as a packed DIB in the object's own output
  // buffer (valid until the next GetImage or the object's end); null when nothing results.
  // The area is clipped in place. The ink colour (0x00BBGGRR) tints grey levels.
  const PackedDib* GetImage(_LRECT& area, double scale, uint32_t ink);
  void ClearCache();

  // Depth of a level: 0 outside 0..min(level count, 16) - 1; else the level table's bits
  // 0-6, or the base depth when the byte is 0.
  int GetLevelBitCount(int level) const;
  int IsGreyLevel(int level) const;
  // The level a scale (output pixels per base pixel) takes among `levels` levels.
  static int ChooseLevel(double scale, int levels);
  // Bytes of one raw tile at a level (0 for a level without depth).
  uint32_t RawTileSize(int level) const;
  bool IsTileCached(int tile, int level);

 private:
  struct CachedTile {
    int32_t stamp = 0;
    std::vector<uint8_t> bytes;
  };

  int OpenNet(const KwString& path);
  bool TakeHeader(const uint8_t* h);
  // Reads the tile index from the file's position; entryCount levels, the section holding
  // `available` bytes. False when a level's count was out of range (the levels read stay).
  bool ReadTileIndex(CFile& file, int32_t entryCount, uint64_t available);
  int ReadBytes(int64_t offset, void* buffer, uint32_t n);
  KwString NetRangeName(int64_t offset, uint32_t length) const;
  int ReadTile(const TileEntry& entry, std::vector<uint8_t>& buffer, int code, int level);
  int DecodeTile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& buffer, int code, int level);
  void FillEmpty(std::vector<uint8_t>& buffer, int depth) const;
  void GetTile(int tile, int level, std::vector<uint8_t>& buffer);
  int TileCode(int depth) const;
  bool TileFits(const TileEntry& entry, int level) const;
  bool CopyCachedTile(int tile, int level, std::vector<uint8_t>& buffer);
  void AddToCache(int tile, int level, const std::vector<uint8_t>& bytes, bool evict);
  void Evict(uint32_t target, bool toFourFifths);
  void TrimCache();
  void PrefetchTiles(const _LRECT& area, int level);
  int FillArea(PackedDib& dib, int left, int top, int level);
  bool ClipArea(_LRECT& area, int level) const;
  uint64_t TileKey(int tile, int level) const { return (uint64_t(uint32_t(level)) << 32) | uint32_t(tile); }
  void Reset();

  int32_t m_width = 0, m_height = 0, m_bits = 0, m_colors = 0;
  int32_t m_tilesAcross = 0, m_tilesDown = 0, m_tileW = 0, m_tileH = 0, m_levels = 0;
  uint8_t m_code = 0, m_code1Bit = 0, m_cmyk = 0, m_background = 255;
  std::array<uint8_t, 1024> m_palette{};
  std::array<uint8_t, 16> m_levelTable{};
  std::unique_ptr<KwFile> m_file;
  uint64_t m_fileSize = 0;
  std::vector<std::vector<TileEntry>> m_index;
  PackedDib m_output;
  std::map<uint64_t, CachedTile> m_cache;
  int32_t m_request = 0;
  uint32_t m_total = 0;
  uint32_t m_limit = kDefaultMemoryLimit;
  std::recursive_mutex m_lock;
};
