// The wide-area layer file: its part index is read once; parts are read one seek each
// (and inflated when the file says so) and kept most recently used last.
#include "online/widearea/VltWLayer.h"

#include <algorithm>
#include <cerrno>

#include "foundation/KwCompress.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwUrlFile.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltSection.h"
#include "model/layer/VltLayer.h"
#include "online/widearea/VltWaLine.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"

namespace {

struct DirEntry {
  int64_t count = 0, size = 0, offset = 0;
};

// A section lies wholly inside the file.
bool InFile(int64_t offset, int64_t size, uint64_t length) {
  return offset >= 0 && size >= 0 && uint64_t(offset) <= length && uint64_t(size) <= length - uint64_t(offset);
}

// Inflation into a growing memory file that stops taking input once the output passes
// the cap, so a stream that inflates beyond it ends as a failure without growing further.
uint32_t CappedRead(uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  if (c.produced > c.capacity) return 0;
  const uint64_t n = std::min<uint64_t>(count, c.sourceSize - c.taken);
  if (n) std::copy_n(c.sourceMemory + c.taken, size_t(n), buffer);
  c.taken += n;
  return uint32_t(n);
}

void CappedWrite(const uint8_t* buffer, uint32_t count, KwZStreamContext& c) {
  if (c.produced + count <= c.capacity) c.targetFile->Write(buffer, count);
  c.produced += count;
}

}  // namespace

VltWLayer::VltWLayer() {
  RegisterIn(KwIdFamily::VltWLayer);
  SetName(KwFormat(u"WLayer%d", int32_t(GetId())).c_str());
}

VltWLayer::~VltWLayer() {
  m_loaded.clear();
  UnregisterFrom(KwIdFamily::VltWLayer);
}

int32_t VltWLayer::Open(const KwString& path, int32_t) {
  std::unique_ptr<CFile> file = KwOpenFile(path, kKwOpenAllowUrl);
  if (!file) {
    KwSetLastErrorFromErrno(ENOENT, path);
    return 0;
  }
  const int32_t ok = ReadIndex(*file);
  file.reset();
  if (!ok) return 0;
  SetPathName(path);
  return 1;
}

int32_t VltWLayer::ReadIndex(CFile& file) {
  auto fail = [](const char16_t* why) {
    KwSetLastError(kKwErrBadFormat, why);
    return 0;
  };
  const uint64_t length = file.GetLength();
  const int64_t base = int64_t(file.GetPosition());
  VltInfoBlock info;
  if (!info.Read(&file)) return fail(u"the wide-area layer file has no readable information block");
  if (info.GetKind() != VltInfoBlock::kKindWLayer || info.GetFormat() < VltInfoBlock::kMinCurrentFormat)
    return fail(u"the file is no wide-area layer file");
  uint8_t header[kHeaderSize];
  if (!VltReadExact(file, header, kHeaderSize)) return fail(u"the wide-area layer header is short");
  KwBinaryReader r(std::span<const uint8_t>(header, kHeaderSize));
  if (r.I32() != kHeaderSize) return fail(u"the wide-area layer header has a wrong size");
  m_compressed = r.I32();
  r.Skip(kDirOffset - 8);
  std::array<DirEntry, kDirEntries> dir;
  for (DirEntry& e : dir) {
    e.count = r.I64();
    e.size = r.I64();
    e.offset = r.I64();
  }

  // 0: the title.
  KwString title;
  if (dir[0].count > 0 && dir[0].count <= kVltMaxStringUnits && InFile(dir[0].offset, dir[0].size, length)) {
    _FILEPTR e;
    e.count = int32_t(dir[0].count);
    e.size = dir[0].size;
    e.offset = dir[0].offset;
    ReadSectionString(file, e, title, base, 0);
  }
  SetName(title.c_str());

  // 1: the part records, checked against the file and the cap before anything is made.
  m_parts.clear();
  m_totals = {};
  if (dir[1].count > 0) {
    const uint64_t records = uint64_t(dir[1].count);
    if (dir[1].offset < 0 || uint64_t(dir[1].offset) > length ||
        records > (length - uint64_t(dir[1].offset)) / kPartRecordSize ||
        records > uint64_t(KwGetCountLimit(kVltWaLimitPartsKey, kVltWaLimitPartsDefault)))
      return fail(u"the wide-area layer's part index does not fit the file");
    file.Seek(base + dir[1].offset, CFile::begin);
    std::vector<uint8_t> bytes(size_t(records) * kPartRecordSize);
    if (!VltReadExact(file, bytes.data(), bytes.size())) return fail(u"the wide-area layer's part index is short");
    m_parts.resize(size_t(records));
    for (size_t i = 0; i < m_parts.size(); ++i) {
      KwBinaryReader p(std::span<const uint8_t>(bytes.data() + i * kPartRecordSize, kPartRecordSize));
      if (p.U32() != kPartMagic) continue;
      Part part;
      part.size = p.I32();
      part.second = p.I32();
      part.offset = p.I64();
      part.box.minx = p.F64();
      part.box.miny = p.F64();
      part.box.maxx = p.F64();
      part.box.maxy = p.F64();
      for (int32_t& c : part.counts) c = p.I32();
      m_parts[i] = part;
      for (size_t k = 0; k < 4; ++k) m_totals[k] += part.counts[k];
    }
  }

  // 2: the coordinate descriptor.
  if (dir[2].count == 1 && dir[2].size == int64_t(CoordInfoData::kSize) &&
      InFile(dir[2].offset, dir[2].size, length)) {
    uint8_t bytes[CoordInfoData::kSize];
    file.Seek(base + dir[2].offset, CFile::begin);
    CoordInfoData data;
    if (VltReadExact(file, bytes, sizeof bytes) && data.FromBytes(bytes)) SetCoordParam(data);
  }

  // 3: display blocks, a pair per item kind; the second of a pair replaces the first.
  if (dir[3].count > 0 && dir[3].offset >= 0 && uint64_t(dir[3].offset) <= length) {
    file.Seek(base + dir[3].offset, CFile::begin);
    const int64_t kinds = std::min<int64_t>(dir[3].count, int64_t(m_disp.size()));
    for (int64_t k = 0; k < kinds; ++k) {
      m_disp[size_t(k)].Read(file);
      m_disp[size_t(k)].Read(file);
    }
  }
  m_loaded.clear();
  SetPathName(file.GetFilePath());
  return 1;
}

int32_t VltWLayer::CollectParts(const _FRECT& area, std::vector<int32_t>& out) const {
  for (size_t i = 0; i < m_parts.size(); ++i) {
    const _FRECT& b = m_parts[i].box;
    // Boxes that only touch the area meet it.
    if (b.maxx < area.minx || b.minx > area.maxx || b.maxy < area.miny || b.miny > area.maxy) continue;
    out.push_back(int32_t(i));
  }
  return int32_t(out.size());
}

std::vector<int32_t> VltWLayer::GetLoadedParts() const {
  std::vector<int32_t> out;
  for (const auto& [layer, n] : m_loaded) out.push_back(n);
  return out;
}

std::shared_ptr<VltLayer> VltWLayer::LoadPart(int32_t n) {
  if (n < 0 || n >= GetPartCount()) return nullptr;
  for (auto it = m_loaded.rbegin(); it != m_loaded.rend(); ++it) {
    if (it->second != n) continue;
    auto entry = std::next(it).base();
    m_loaded.splice(m_loaded.end(), m_loaded, entry);
    return m_loaded.back().first;
  }
  const Part& part = m_parts[size_t(n)];
  std::unique_ptr<CFile> file = KwOpenFile(GetPathName(), kKwOpenAllowUrl);
  if (!file) return nullptr;
  const uint64_t length = file->GetLength();
  // An empty record (wrong magic, short read) and one pointing outside the file load nothing.
  if (part.size <= 0 || !InFile(part.offset, part.size, length)) {
    KwSetLastError(kKwErrBadFormat, KwFormat(u"part %d of the wide-area layer lies outside the file", n));
    return nullptr;
  }
  const uint64_t cap = KwGetSizeLimit(kVltWaLimitPartKey, kVltWaLimitPartDefault);
  file->Seek(part.offset, CFile::begin);
  auto layer = std::make_shared<VltLayer>();
  bool read = false;
  int32_t error = 0;
  try {
    if (m_compressed) {
      std::vector<uint8_t> stored(size_t(part.size));
      if (VltReadExact(*file, stored.data(), stored.size())) {
        KwMemFile plain;
        KwZStreamContext c;
        c.sourceMemory = stored.data();
        c.sourceSize = stored.size();
        c.targetFile = &plain;
        c.capacity = cap;
        const int status = KwInflateStream(CappedRead, CappedWrite, c);
        if (status == 0 && c.produced <= cap) {
          plain.SeekToBegin();
          read = layer->ReadBody(plain, &error, nullptr);
        } else {
          KwSetLastError(kKwErrBadFormat, KwFormat(u"part %d of the wide-area layer does not inflate", n));
        }
      }
    } else {
      read = layer->ReadBody(*file, &error, nullptr);
    }
  } catch (const CFileException&) {
    read = false;
  }
  file.reset();
  if (!read) return nullptr;
  m_loaded.emplace_back(layer, n);
  if (int32_t(m_loaded.size()) > m_partLimit) m_loaded.pop_front();
  return layer;
}
