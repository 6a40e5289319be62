#include "raster/widearea/VltWImage.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwBiLevelCodec.h"
#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "model/base/VltSection.h"
#include "model/project/VltMgr.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"
#include "raster/kit/KitCodecs.h"

namespace {

constexpr size_t kDirOffset = 2812;
// A raw tile larger than this is no tile a writer makes; refusing it keeps a damaged
// header from asking for gigabytes per tile.
constexpr uint64_t kMaxRawTile = 64ull << 20;

bool ValidDepth(int d) { return d == 1 || d == 4 || d == 8 || d == 16 || d == 24 || d == 32; }

struct DirEntry {
  int32_t size = 0;
  int32_t count = 0;
  int64_t offset = 0;
};

DirEntry ReadDir(const uint8_t* h, int index) {
  KwBinaryReader r(std::span<const uint8_t>(h + kDirOffset + size_t(index) * 16, 16));
  DirEntry e;
  e.size = r.I32();
  e.count = r.I32();
  e.offset = r.I64();
  return e;
}

KwString Hex(uint64_t v) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  KwString out;
  do {
    out.insert(out.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return out;
}

VltMgr* NetOwner(const VltBase& object) {
  VltMgr* owner = object.GetOwner();
  return owner && owner->IsNetProject() ? owner : nullptr;
}

}  // namespace

VltWImage::VltWImage() = default;

VltWImage::~VltWImage() {
  ClearCache();
  if (m_file) m_file->Abort();
}

void VltWImage::Reset() {
  if (m_file) m_file->Abort();
  m_file.reset();
  m_fileSize = 0;
  m_width = m_height = m_bits = m_colors = 0;
  m_tilesAcross = m_tilesDown = m_tileW = m_tileH = m_levels = 0;
  m_index.clear();
}

int VltWImage::GetColorsUsed() const {
  if (m_bits > 8) return 0;
  return std::clamp(m_colors, 0, 256);
}

bool VltWImage::TakeHeader(const uint8_t* h) {
  KwBinaryReader r(std::span<const uint8_t>(h, size_t(kHeaderSize)));
  if (r.I32() != kHeaderSize || r.U32() != kMagic) return false;
  r.Skip(8);
  const int32_t width = r.I32(), height = r.I32(), bits = r.I32(), colors = r.I32();
  const int32_t across = r.I32(), down = r.I32(), tw = r.I32(), th = r.I32(), levels = r.I32();
  // A header whose geometry cannot describe a tiled image is refused outright, so that no
  // later step sizes a buffer or a loop from it.
  if (width <= 0 || height <= 0 || tw <= 0 || th <= 0 || !ValidDepth(bits) || levels < 0) {
    KwSetLastError(kKwErrBadFormat, u"the tiled image's header is damaged");
    return false;
  }
  if (uint64_t(((uint64_t(tw) * 32 + 31) / 32) * 4) * uint64_t(th) > kMaxRawTile) {
    KwSetLastError(kKwErrBadFormat, u"the tiled image's tiles are too large");
    return false;
  }
  m_width = width;
  m_height = height;
  m_bits = bits;
  m_colors = colors;
  m_tilesAcross = across;
  m_tilesDown = down;
  m_tileW = tw;
  m_tileH = th;
  m_levels = levels;
  m_code = h[52];
  m_code1Bit = h[53];
  m_cmyk = h[54];
  m_background = h[56];
  m_palette.fill(0);
  if (colors > 0) std::memcpy(m_palette.data(), h + 756, size_t(std::min(colors, 256)) * 4);
  CoordInfoData data;
  if (data.FromBytes(std::span<const uint8_t>(h + 64, CoordInfoData::kSize))) SetCoordParam(data);
  std::memcpy(m_levelTable.data(), h + 1780, 16);
  return true;
}

bool VltWImage::ReadTileIndex(CFile& file, int32_t entryCount, uint64_t available) {
  m_index.clear();
  for (int32_t l = 0; l < entryCount; ++l) {
    uint8_t countBytes[4];
    if (available < 4 || file.Read(countBytes, 4) != 4) return false;
    available -= 4;
    const int32_t n = int32_t(uint32_t(countBytes[0]) | uint32_t(countBytes[1]) << 8 | uint32_t(countBytes[2]) << 16 |
                              uint32_t(countBytes[3]) << 24);
    // The count is checked against what the section really holds before anything is
    // allocated for it.
    if (n < 1 || n > kMaxTileCount || uint64_t(n) * 16 > available) return false;
    std::vector<uint8_t> raw(size_t(n) * 16);
    if (file.Read(raw.data(), uint32_t(raw.size())) != raw.size()) return false;
    available -= raw.size();
    std::vector<TileEntry> level(static_cast<size_t>(n));
    KwBinaryReader r(raw);
    for (TileEntry& e : level) {
      e.stored = r.I32();
      e.raw = r.I32();
      e.offset = r.I64();
    }
    m_index.push_back(std::move(level));
  }
  return true;
}

int VltWImage::Open(const KwString& path) {
  std::lock_guard guard(m_lock);
  Reset();
  ClearCache();
  if (path.empty()) return 0;
  if (NetOwner(*this)) return OpenNet(path);
  auto file = std::make_unique<KwFile>();
  if (!file->Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary | CFile::osRandomAccess)) return 0;
  std::vector<uint8_t> h(static_cast<size_t>(kHeaderSize));
  try {
    m_fileSize = file->GetLength();
    if (file->Read(h.data(), uint32_t(h.size())) != h.size() || !TakeHeader(h.data())) {
      file->Abort();
      Reset();
      return 0;
    }
    // The name section: a damaged or absent one leaves the name empty.
    const DirEntry nameEntry = ReadDir(h.data(), 0);
    KwString name;
    if (nameEntry.count > 0 && nameEntry.size > 0 && nameEntry.count <= kMaxNameUnits && nameEntry.offset > 0 &&
        uint64_t(nameEntry.offset) < m_fileSize) {
      _FILEPTR_S entry;
      entry.size = nameEntry.size;
      entry.count = nameEntry.count;
      entry.offset = nameEntry.offset;
      ReadSectionStringV6Key7(*file, entry, name, 0, kVltSectionScrambled);
    }
    SetName(name.c_str());
    const DirEntry indexEntry = ReadDir(h.data(), 1);
    if (indexEntry.offset > 0 && indexEntry.size > 0 && indexEntry.count > 0 &&
        uint64_t(indexEntry.offset) < m_fileSize) {
      file->Seek(indexEntry.offset, CFile::begin);
      const uint64_t available = std::min<uint64_t>(uint64_t(indexEntry.size), m_fileSize - uint64_t(indexEntry.offset));
      ReadTileIndex(*file, indexEntry.count, available);
    }
    file->Seek(0, CFile::begin);
  } catch (const CFileException&) {
    file->Abort();
    Reset();
    return 0;
  }
  m_file = std::move(file);
  SetPathName(path);
  return 1;
}

KwString VltWImage::NetRangeName(int64_t offset, uint32_t length) const {
  KwString drive, folder, name, ext;
  KwSplitPathW(const_cast<VltWImage*>(this)->GetPathName(), &drive, &folder, &name, &ext);
  return drive + folder + name + u"$" + Hex(uint64_t(offset)) + u"$" + Hex(length) + ext;
}

int VltWImage::OpenNet(const KwString& path) {
  VltMgr* owner = NetOwner(*this);
  if (!owner) return 0;
  // The range names are built from the object's path, so it is set first.
  SetPathName(path);
  std::vector<uint8_t> h(static_cast<size_t>(kHeaderSize));
  {
    std::unique_ptr<KwFile> part = owner->OpenNetFile(NetRangeName(0, kHeaderSize).c_str(), 48, nullptr);
    if (!part) return 0;
    part->Seek(0, CFile::begin);
    const bool whole = part->Read(h.data(), uint32_t(h.size())) == h.size();
    part->Abort();
    if (!whole || !TakeHeader(h.data())) {
      Reset();
      return 0;
    }
  }
  const DirEntry indexEntry = ReadDir(h.data(), 1);
  if (indexEntry.offset <= 0 || indexEntry.size <= 0) return 0;
  std::unique_ptr<KwFile> part =
      owner->OpenNetFile(NetRangeName(indexEntry.offset, uint32_t(indexEntry.size)).c_str(), 48, nullptr);
  if (!part) return 0;
  bool complete = false;
  try {
    const uint64_t length = part->GetLength();
    part->Seek(0, CFile::begin);
    complete = ReadTileIndex(*part, indexEntry.count, std::min<uint64_t>(length, uint64_t(indexEntry.size)));
  } catch (const CFileException&) {
  }
  part->Abort();
  return indexEntry.count > 0 && complete ? 1 : 0;
}

int VltWImage::ReadBytes(int64_t offset, void* buffer, uint32_t n) {
  if (m_file) {
    std::lock_guard guard(m_lock);
    try {
      if (offset < 0 || uint64_t(offset) + n > m_fileSize) return 0;
      m_file->Seek(offset, CFile::begin);
      return m_file->Read(buffer, n) == n ? 1 : 0;
    } catch (const CFileException&) {
      return 0;
    }
  }
  if (GetPathName().empty()) return 0;
  VltMgr* owner = NetOwner(*this);
  if (!owner) return 0;
  std::unique_ptr<KwFile> part;
  {
    std::lock_guard guard(m_lock);
    part = owner->OpenNetFile(NetRangeName(offset, n).c_str(), 48, nullptr);
  }
  if (!part) return 0;
  bool ok = false;
  try {
    part->Seek(0, CFile::begin);
    ok = part->Read(buffer, n) == n;
  } catch (const CFileException&) {
  }
  part->Abort();
  return ok ? 1 : 0;
}

int VltWImage::GetLevelBitCount(int level) const {
  if (level < 0 || level >= m_levels || level > 15) return 0;
  const uint8_t b = m_levelTable[size_t(level)];
  if (b == 0) return m_bits;
  const int d = b & 0x7F;
  return ValidDepth(d) ? d : 0;
}

int VltWImage::IsGreyLevel(int level) const {
  if (level < 0 || level >= m_levels || level > 15) return 0;
  return (m_levelTable[size_t(level)] & 0x80) ? 1 : 0;
}

uint32_t VltWImage::RawTileSize(int level) const {
  const int d = GetLevelBitCount(level);
  if (d == 0) return 0;
  return uint32_t(((uint64_t(m_tileW) * uint64_t(d) + 31) / 32) * 4 * uint64_t(m_tileH));
}

int VltWImage::ChooseLevel(double scale, int levels) {
  int level = 0;
  double threshold = 0.5;
  while (level < levels - 1 && scale <= threshold) {
    ++level;
    threshold *= 0.5;
  }
  return level;
}

int VltWImage::TileCode(int depth) const { return depth == 1 && m_code1Bit != 0 ? m_code1Bit : m_code; }

bool VltWImage::TileFits(const TileEntry& entry, int level) const {
  // A tile whose sizes do not fit the level's raw tile is damaged: it is never read into a
  // buffer of another size.
  const uint32_t raw = RawTileSize(level);
  return raw != 0 && entry.raw > 0 && uint32_t(entry.raw) == raw && entry.stored > 0 && uint32_t(entry.stored) <= raw &&
         entry.offset >= 0;
}

int VltWImage::DecodeTile(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& buffer, int code, int level) {
  const int d = GetLevelBitCount(level);
  const uint32_t raw = RawTileSize(level);
  switch (code) {
    case 0:
    case 9: {
      int error = 0;
      const uint64_t n = KwInflateMem(bytes.data(), bytes.size(), buffer.data(), buffer.size(), nullptr, &error);
      return error == 0 && n == raw ? 1 : 0;
    }
    case 5: {
      KwMemFile mem(const_cast<uint8_t*>(bytes.data()), bytes.size(), 0, false);
      int32_t result = 0;
      const uint64_t n = KwBiLevelDecodeFileToBits(&mem, buffer.data(), m_tileW, m_tileH, nullptr, &result);
      return d == 1 && n == raw ? 1 : 0;
    }
    case 1:
    case 7:
    case 8: {
      PackedDib dib;
      const int32_t status = code == 8 ? KitPngDecode(bytes, dib) : KitJpegDecode(bytes, nullptr, dib);
      if (status != 0 || dib.size() < BITMAPINFOHEADER::kSize) return 0;
      const BITMAPINFOHEADER info = DibHeader(dib);
      // A picture of another size or depth than the level's tile does not fit its buffer.
      if (info.biWidth != m_tileW || std::abs(info.biHeight) != m_tileH || info.biBitCount != d) return 0;
      const std::span<const uint8_t> bits = DibBits(&dib);
      const size_t stride = ((size_t(m_tileW) * size_t(d) + 31) / 32) * 4;
      if (bits.size() < stride * size_t(m_tileH)) return 0;
      const bool bottomUp = info.biHeight > 0;
      for (int r = 0; r < m_tileH; ++r) {
        // Memory row r of the decoded DIB; code 1 keeps memory order (its picture is stored
        // upside down), codes 7 and 8 turn it so that buffer row 0 is the picture's top.
        int memRow = r;
        if (code != 1) memRow = bottomUp ? m_tileH - 1 - r : r;
        else if (!bottomUp) memRow = m_tileH - 1 - r;
        std::memcpy(buffer.data() + size_t(r) * stride, bits.data() + size_t(memRow) * stride, stride);
      }
      return 1;
    }
    default:
      return 0;
  }
}

int VltWImage::ReadTile(const TileEntry& entry, std::vector<uint8_t>& buffer, int code, int level) {
  if (!TileFits(entry, level)) return 0;
  if (entry.stored >= entry.raw) return ReadBytes(entry.offset, buffer.data(), uint32_t(entry.raw));
  std::vector<uint8_t> stored(static_cast<size_t>(entry.stored));
  if (!ReadBytes(entry.offset, stored.data(), uint32_t(stored.size()))) return 0;
  return DecodeTile(stored, buffer, code, level);
}

void VltWImage::FillEmpty(std::vector<uint8_t>& buffer, int depth) const {
  if (depth == 32 && !m_cmyk) {
    for (size_t i = 0; i + 3 < buffer.size(); i += 4) {
      buffer[i] = buffer[i + 1] = buffer[i + 2] = 255;
      buffer[i + 3] = 0;
    }
    return;
  }
  std::fill(buffer.begin(), buffer.end(), depth <= 8 ? m_background : uint8_t(255));
}

void VltWImage::GetTile(int tile, int level, std::vector<uint8_t>& buffer) {
  const int d = GetLevelBitCount(level);
  // A tile the index does not list shows as an empty tile (never the previous tile's pixels).
  if (level < 0 || size_t(level) >= m_index.size() || tile < 0 || size_t(tile) >= m_index[size_t(level)].size()) {
    FillEmpty(buffer, d);
    return;
  }
  const TileEntry& entry = m_index[size_t(level)][size_t(tile)];
  if (entry.stored <= 0) {
    FillEmpty(buffer, d);
    return;
  }
  if (CopyCachedTile(tile, level, buffer)) return;
  if (ReadTile(entry, buffer, TileCode(d), level)) {
    AddToCache(tile, level, buffer, true);
    return;
  }
  std::fill(buffer.begin(), buffer.end(), d <= 8 ? m_background : uint8_t(255));
}

size_t VltWImage::GetCachedTileCount() const {
  std::lock_guard guard(const_cast<std::recursive_mutex&>(m_lock));
  return m_cache.size();
}

bool VltWImage::IsTileCached(int tile, int level) {
  std::lock_guard guard(m_lock);
  return m_cache.count(TileKey(tile, level)) != 0;
}

bool VltWImage::CopyCachedTile(int tile, int level, std::vector<uint8_t>& buffer) {
  std::lock_guard guard(m_lock);
  auto it = m_cache.find(TileKey(tile, level));
  if (it == m_cache.end() || it->second.bytes.size() != buffer.size()) return false;
  std::memcpy(buffer.data(), it->second.bytes.data(), buffer.size());
  it->second.stamp = m_request;
  return true;
}

void VltWImage::Evict(uint32_t target, bool toFourFifths) {
  std::vector<std::pair<int32_t, uint64_t>> old;
  for (const auto& [key, tile] : m_cache)
    if (tile.stamp < m_request) old.emplace_back(tile.stamp, key);
  std::stable_sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const uint32_t stop = toFourFifths ? uint32_t(uint64_t(target) * 4 / 5) : target;
  for (const auto& [stamp, key] : old) {
    if (m_total < stop) break;
    auto it = m_cache.find(key);
    m_total -= uint32_t(it->second.bytes.size());
    m_cache.erase(it);
  }
}

void VltWImage::AddToCache(int tile, int level, const std::vector<uint8_t>& bytes, bool evict) {
  if (evict && m_limit == 0) return;
  std::lock_guard guard(m_lock);
  const uint64_t key = TileKey(tile, level);
  if (m_cache.count(key)) return;
  const uint64_t newTotal = uint64_t(m_total) + bytes.size();
  if (evict && newTotal > m_limit) {
    bool any = false;
    for (const auto& entry : m_cache) any = any || entry.second.stamp < m_request;
    if (!any) return;
    m_total = uint32_t(std::min<uint64_t>(newTotal, UINT32_MAX));
    Evict(m_limit, true);
    m_total -= uint32_t(bytes.size());
  }
  CachedTile& cached = m_cache[key];
  cached.stamp = m_request;
  cached.bytes = bytes;
  m_total += uint32_t(bytes.size());
}

void VltWImage::TrimCache() {
  std::unique_lock guard(m_lock, std::try_to_lock);
  if (!guard.owns_lock()) return;
  if (m_total > m_limit) Evict(m_limit, false);
}

void VltWImage::ClearCache() {
  std::lock_guard guard(m_lock);
  m_cache.clear();
  m_total = 0;
}

bool VltWImage::ClipArea(_LRECT& a, int level) const {
  if (a.right < 0 || a.bottom < 0) return false;
  if (a.left < 0) a.left = 0;
  else if (a.left >= m_width || a.left >= a.right) return false;
  if (a.right >= m_width) a.right = m_width - 1;
  if (a.top < 0) a.top = 0;
  else if (a.top >= m_height || a.top >= a.bottom) return false;
  if (a.bottom >= m_height) a.bottom = m_height - 1;
  (void)level;
  return true;
}

void VltWImage::PrefetchTiles(const _LRECT& area, int level) {
  ++m_request;
  const uint32_t raw = RawTileSize(level);
  if (raw == 0 || size_t(level) >= m_index.size()) return;
  std::vector<uint8_t> buffer(raw);
  const int levelW = (m_width - 1) / (1 << level) + 1, levelH = (m_height - 1) / (1 << level) + 1;
  const int across = (levelW - 1) / m_tileW + 1, down = (levelH - 1) / m_tileH + 1;
  const int d = GetLevelBitCount(level);
  const std::vector<TileEntry>& entries = m_index[size_t(level)];
  for (int r = area.top / m_tileH; r <= area.bottom / m_tileH && r < down; ++r)
    for (int c = area.left / m_tileW; c <= area.right / m_tileW && c < across; ++c) {
      const int t = r * across + c;
      if (size_t(t) >= entries.size() || entries[size_t(t)].stored <= 0 || IsTileCached(t, level)) continue;
      if (ReadTile(entries[size_t(t)], buffer, TileCode(d), level)) AddToCache(t, level, buffer, false);
    }
}

void VltWImage::Prefetch(_LRECT& area, double scale) {
  if (m_width <= 0 || m_height <= 0) return;
  if (GetIndexLevelCount() < m_levels) m_levels = GetIndexLevelCount();
  const int level = ChooseLevel(scale, m_levels);
  if (!ClipArea(area, level)) return;
  const _LRECT shifted{area.left >> level, area.top >> level, area.right >> level, area.bottom >> level};
  PrefetchTiles(shifted, level);
}

const PackedDib* VltWImage::GetImage(_LRECT& area, double scale, uint32_t ink) {
  if (m_width <= 0 || m_height <= 0) return nullptr;
  if (GetIndexLevelCount() < m_levels) m_levels = GetIndexLevelCount();
  if (m_levels <= 0) return nullptr;
  const int level = ChooseLevel(scale, m_levels);
  if (!ClipArea(area, level)) return nullptr;
  const _LRECT s{area.left >> level, area.top >> level, area.right >> level, area.bottom >> level};
  const int d = GetLevelBitCount(level);
  if (d == 0) return nullptr;
  const int g = IsGreyLevel(level);
  const uint32_t n = d > 8 ? 0 : g ? (1u << d) : uint32_t(GetColorsUsed());
  const uint32_t w = uint32_t(s.right - s.left + 1), h = uint32_t(s.bottom - s.top + 1);
  const uint64_t rowBytes = ((uint64_t(w) * uint64_t(d) + 31) / 32) * 4;
  const uint64_t imageBytes = rowBytes * h;
  try {
    m_output.resize(size_t(40 + 4 * n + imageBytes));
  } catch (const std::bad_alloc&) {
    m_output.clear();
    return nullptr;
  }
  KwBinaryWriter out;
  BITMAPINFOHEADER info;
  info.biWidth = int32_t(w);
  info.biHeight = int32_t(h);
  info.biBitCount = uint16_t(d);
  info.biSizeImage = uint32_t(imageBytes);
  info.biClrUsed = n;
  info.Write(out);
  if (g) {
    const int k = n == 16 ? 15 : 255;
    const int R = int(ink & 0xFF), G = int((ink >> 8) & 0xFF), B = int((ink >> 16) & 0xFF);
    for (uint32_t i = 0; i < n; ++i) {
      out.WriteU8(uint8_t(B + int(i) * (255 - B) / k));
      out.WriteU8(uint8_t(G + int(i) * (255 - G) / k));
      out.WriteU8(uint8_t(R + int(i) * (255 - R) / k));
      out.WriteU8(0);
    }
  } else {
    out.WriteBytes(m_palette.data(), size_t(n) * 4);
  }
  std::memcpy(m_output.data(), out.Buffer().data(), out.Buffer().size());
  if (g && n > 0) {
    uint8_t* last = m_output.data() + 40 + size_t(n - 1) * 4;
    last[0] = last[1] = last[2] = 255;
  }
  if (!FillArea(m_output, s.left, s.top, level)) return nullptr;
  return &m_output;
}

int VltWImage::FillArea(PackedDib& dib, int left, int top, int level) {
  if (m_width <= 0 || m_height <= 0 || dib.size() < BITMAPINFOHEADER::kSize) return 0;
  const BITMAPINFOHEADER info = DibHeader(dib);
  const int d = GetLevelBitCount(level);
  if (info.biBitCount != d || d == 0 || size_t(level) >= m_index.size()) return 0;
  ++m_request;
  const int dw = info.biWidth, dh = info.biHeight;
  const int levelW = (m_width - 1) / (1 << level) + 1, levelH = (m_height - 1) / (1 << level) + 1;
  const int across = (levelW - 1) / m_tileW + 1, down = (levelH - 1) / m_tileH + 1;
  const size_t tileStride = ((size_t(m_tileW) * size_t(d) + 31) / 32) * 4;
  const size_t dibStride = ((size_t(dw) * size_t(d) + 31) / 32) * 4;
  const std::span<uint8_t> bits = DibBits(&dib);
  if (bits.size() < dibStride * size_t(dh)) return 0;
  std::vector<uint8_t> tile(RawTileSize(level));
  const int right = left + dw - 1, bottom = top + dh - 1;
  for (int r = top / m_tileH; r <= bottom / m_tileH && r < down; ++r) {
    for (int c = left / m_tileW; c <= right / m_tileW && c < across; ++c) {
      GetTile(r * across + c, level, tile);
      // The part of this tile inside the area: tile pixel (tx, ty) is area pixel
      // (c * tw + tx - left, r * th + ty - top).
      const int y0 = std::max(0, top - r * m_tileH), y1 = std::min(m_tileH - 1, bottom - r * m_tileH);
      const int x0 = std::max(0, left - c * m_tileW), x1 = std::min(m_tileW - 1, right - c * m_tileW);
      for (int ty = y0; ty <= y1; ++ty) {
        const int ay = r * m_tileH + ty - top;
        if (ay < 0 || ay >= dh) continue;
        const uint8_t* src = tile.data() + size_t(ty) * tileStride;
        uint8_t* dst = bits.data() + size_t(dh - 1 - ay) * dibStride;
        const int ax0 = c * m_tileW + x0 - left;
        if (d >= 8) {
          const size_t bpp = size_t(d) / 8;
          std::memcpy(dst + size_t(ax0) * bpp, src + size_t(x0) * bpp, size_t(x1 - x0 + 1) * bpp);
          continue;
        }
        for (int tx = x0; tx <= x1; ++tx) {
          const int ax = c * m_tileW + tx - left;
          if (ax < 0 || ax >= dw) continue;
          if (d == 1) {
            const int v = (src[tx >> 3] >> (7 - (tx & 7))) & 1;
            uint8_t& o = dst[ax >> 3];
            o = uint8_t((o & ~(0x80 >> (ax & 7))) | (v << (7 - (ax & 7))));
          } else {
            const int v = (src[tx >> 1] >> ((tx & 1) ? 0 : 4)) & 0xF;
            uint8_t& o = dst[ax >> 1];
            o = (ax & 1) ? uint8_t((o & 0xF0) | v) : uint8_t((o & 0x0F) | (v << 4));
          }
        }
      }
    }
  }
  TrimCache();
  return 1;
}
