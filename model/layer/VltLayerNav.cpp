// The binary body of a vector layer: the information block, a 3,104-byte directory of
// 24-byte entries, the 1,176-byte information section with its item table, the int pool
// that holds every variable-length item list back to back, one record section per item
// kind, the attribute tables, the display blocks, the background image, the render names,
// the base object's sections, the mesh grid, the arc curves and the link block. Every
// offset counts from the position at which the body begins, so the same body serves a
// ".nav" file, a ".navzz" archive member, a project file and a duplication scratch file.
//
// The reader trusts nothing it finds: every section is checked against the bytes really
// in the file before anything is allocated, every list against what is left of the pool,
// and every reference between items against the counts once the items are in. Records are
// packed and unpacked field by field, little-endian.
#include "model/layer/VltLayerNav.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstring>
#include <type_traits>
#include <vector>

#include "foundation/KwFile.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwProgress.h"
#include "foundation/KwUnzip.h"
#include "model/base/VltBaseFile.h"
#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltSection.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerKeptImage.h"
#include "platform/KwLastError.h"

static_assert(std::endian::native == std::endian::little, "the layer body is packed on a little-endian host");

namespace {

constexpr int64_t kChunkBytes = int64_t(4) << 20;

// Directory offsets.
enum : int32_t {
  kDirName = 32,
  kDirInfo = 56,
  kDirDbs = 80,
  kDirDisp = 104,
  kDirImage = 128,
  kDirRender = 152,
  kDirPath = 176,
  kDirMemo = 200,
  kDirScale = 224,
  kDirCurves = 248,
  kDirAttached = 272,
  kDirBlobs = 296,
  kDirKeys = 320,
  kDirTexts = 344,
  kDirXml = 368,
  kDirMesh = 392,
  kDirLevels = 440,
  kDirLink = 488,
};

// Information section offsets.
enum : int32_t {
  kInfoCoord = 4,
  kInfoPolType = 696,
  kInfoPolCPosType = 697,
  kInfoWritten = 698,
  kInfoOption = 699,
  kInfoPolFillLevel = 700,
  kInfoNoTextAlign = 704,
  kInfoTextInScreen = 705,
  kInfoNoAttrInq = 706,
  kInfoNoQDisp = 707,
  kInfoPoolOffset = 712,
  kInfoPoolSize = 720,
  kInfoItems = 728,
};

void Put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
void Put64(uint8_t* p, int64_t v) { std::memcpy(p, &v, 8); }
int32_t Get32(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
int64_t Get64(const uint8_t* p) {
  int64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

void PutEntry(uint8_t* p, const _FILEPTR& e) {
  Put32(p, e.count);
  Put32(p + 4, 0);
  Put64(p + 8, e.size);
  Put64(p + 16, e.offset);
}
_FILEPTR GetEntry(const uint8_t* p) {
  _FILEPTR e;
  e.count = Get32(p);
  e.size = Get64(p + 8);
  e.offset = Get64(p + 16);
  return e;
}

// ---- records ----

// Each record's layout is written once, as its fields at their byte offsets, and walked
// by a Packer (fields into bytes) or an Unpacker (bytes into fields).
static_assert(sizeof(_FPOINT) == 24 && sizeof(_FRECT) == 32, "points and rectangles are packed as plain doubles");

struct Packer {
  uint8_t* p;
  template <class T>
  void Field(int at, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(p + at, &v, sizeof v);
  }
  void Zero(int at, int n) { std::memset(p + at, 0, size_t(n)); }
};

struct Unpacker {
  const uint8_t* p;
  template <class T>
  void Field(int at, T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(&v, p + at, sizeof v);
  }
  void Zero(int, int) {}  // the record was reset before its fields are read
};

// A record, const when packed, writable when unpacked.
template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// The node keeps its two spare head bytes to itself: they are written as zeros.
void HeadFields(auto& io, auto& h, bool spare) {
  io.Field(0, h.State);
  io.Field(1, h.Mark);
  if (spare)
    io.Field(2, h.Spare);
  else
    io.Zero(2, 2);
  io.Field(4, h.Flags);
  io.Field(8, h.TM);
}

void Fields(auto& io, RecordOf<VltNode> auto& r) {
  HeadFields(io, r, false);
  io.Field(12, r.ArcCount);
  io.Field(16, r.Pos);
}
void Fields(auto& io, RecordOf<VltArc> auto& r) {
  HeadFields(io, r, true);
  io.Field(12, r.N1);
  io.Field(16, r.N2);
  io.Field(20, r.RA);
  io.Field(24, r.LA);
  io.Field(28, r.PointCount);
  io.Field(32, r.Bounds);
  io.Field(64, r.Label);
}
void Fields(auto& io, RecordOf<VltPol> auto& r) {
  HeadFields(io, r, true);
  io.Field(12, r.PAR);
  io.Field(16, r.PBACount);
  io.Field(20, r.PCHCount);
  io.Field(24, r.Bounds);
  io.Field(56, r.Label);
}
void Fields(auto& io, RecordOf<VltPnt> auto& r) {
  HeadFields(io, r, true);
  io.Field(12, r.Pos);
}
void Fields(auto& io, RecordOf<VltNrmPnt> auto& r) {
  HeadFields(io, r, true);
  io.Field(12, r.P);
  io.Field(36, r.R);
  io.Field(60, r.W);
  io.Field(68, r.Reserved);
}
void Fields(auto& io, RecordOf<VltUnion> auto& r) {
  HeadFields(io, r, true);
  io.Field(12, r.Pilot);
  io.Field(16, r.Words);
  io.Field(28, r.MemberCount);
}

template <class T>
void PackRecord(uint8_t* p, const T& r) {
  Packer io{p};
  Fields(io, r);
}
template <class T>
void UnpackRecord(const uint8_t* p, T& r) {
  r = T();
  Unpacker io{p};
  Fields(io, r);
}

template <class T>
constexpr int32_t RecordSize();
template <>
constexpr int32_t RecordSize<VltNode>() {
  return kNavNodeRecordSize;
}
template <>
constexpr int32_t RecordSize<VltArc>() {
  return kNavArcRecordSize;
}
template <>
constexpr int32_t RecordSize<VltPol>() {
  return kNavPolRecordSize;
}
template <>
constexpr int32_t RecordSize<VltPnt>() {
  return kNavPntRecordSize;
}
template <>
constexpr int32_t RecordSize<VltNrmPnt>() {
  return kNavNrmPntRecordSize;
}
template <>
constexpr int32_t RecordSize<VltUnion>() {
  return kNavUnionRecordSize;
}

struct Cancelled {};

void Throw(CFile& file) { throw CFileException(CFileException::genericException, -1, file.GetFilePath()); }

void SeekTo(CFile& file, int64_t position) {
  if (position < 0 || file.Seek(position, CFile::begin) != position) Throw(file);
}

// Buffered writing of many small pieces.
class ChunkOut {
 public:
  explicit ChunkOut(CFile& file) : m_file(file) { m_buffer.reserve(size_t(kChunkBytes)); }
  ~ChunkOut() = default;
  uint8_t* Take(size_t n) {
    if (m_buffer.size() + n > size_t(kChunkBytes)) Flush();
    const size_t at = m_buffer.size();
    m_buffer.resize(at + n);
    return m_buffer.data() + at;
  }
  void Append(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
      const size_t room = size_t(kChunkBytes) - m_buffer.size();
      if (room == 0) {
        Flush();
        continue;
      }
      const size_t k = std::min(room, n);
      m_buffer.insert(m_buffer.end(), p, p + k);
      p += k;
      n -= k;
    }
  }
  void Flush() {
    if (!m_buffer.empty()) m_file.Write(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
    m_written += m_buffer.size();
    m_buffer.clear();
  }
  uint64_t Written() const { return m_written + m_buffer.size(); }

 private:
  CFile& m_file;
  std::vector<uint8_t> m_buffer;
  uint64_t m_written = 0;
};

bool HasExtension(KwStringView path, KwStringView extension) {
  KwString found;
  KwSplitPathW(path, nullptr, nullptr, nullptr, &found);
  return KwAsciiEqualNoCase(found, extension);
}

}  // namespace

// ---- writing -------------------------------------------------------------------------------

class VltLayerNavWriter {
 public:
  VltLayerNavWriter(VltLayer& layer, CFile& file, int32_t* error, KwProgress* progress, int32_t options)
      : L(layer), F(file), m_error(error), m_progress(progress), m_options(options) {}

  int Write();

 private:
  int64_t Here() const { return static_cast<int64_t>(F.GetPosition()) - m_base; }
  void Report(int64_t position) {
    if (m_progress && m_progress->SetPos(position, m_total)) throw Cancelled();
  }
  void WriteItems(uint8_t* info);
  template <class T>
  void WriteRecords(const VltItemStore<T>& s, uint8_t* entry);
  void WriteDbs(_FILEPTR& entry);
  void WriteImage(_FILEPTR& entry);
  void WriteRenderNames(_FILEPTR& entry);
  void WriteMesh(_FILEPTR& entry);
  void WriteLink(_FILEPTR& entry);
  void Rewrite(int64_t at, const uint8_t* data, size_t n) {
    const int64_t end = static_cast<int64_t>(F.GetPosition());
    SeekTo(F, m_base + at);
    F.Write(data, static_cast<uint32_t>(n));
    SeekTo(F, end);
  }

  VltLayer& L;
  CFile& F;
  int32_t* m_error;
  KwProgress* m_progress;
  int32_t m_options;
  int64_t m_base = 0;
  int64_t m_total = 0;
  uint32_t m_mask = 0;
  int64_t m_running = 0;
};

template <class T>
void VltLayerNavWriter::WriteRecords(const VltItemStore<T>& s, uint8_t* entry) {
  if (s.Count <= 0 || !s.Items) return;
  constexpr int32_t size = RecordSize<T>();
  const int64_t offset = Here();
  ChunkOut out(F);
  for (int32_t i = 0; i <= s.Count; ++i) PackRecord(out.Take(size), s.Items[i]);
  out.Flush();
  PutEntry(entry, _FILEPTR{s.Count, 0, int64_t(s.Count + 1) * size, offset});
}

void VltLayerNavWriter::WriteItems(uint8_t* info) {
  // The pool: every list in the order the reader walks them.
  const int64_t poolOffset = Here();
  ChunkOut out(F);
  auto step = [&] {
    ++m_running;
    if (m_progress && (uint64_t(m_running) & m_mask) == 1) Report(m_running);
  };
  for (int32_t i = 1; i <= L.m_nodes.Count; ++i) {
    step();
    const VltNode& n = L.m_nodes.Items[i];
    if (n.IsLive() && n.ArcCount > 0 && n.Arcs) out.Append(n.Arcs, size_t(n.ArcCount) * 4);
  }
  for (int32_t i = 1; i <= L.m_arcs.Count; ++i) {
    step();
    const VltArc& a = L.m_arcs.Items[i];
    if (a.IsLive() && a.PointCount > 0 && a.Points) out.Append(a.Points, size_t(a.PointCount) * sizeof(_FPOINT));
  }
  if (L.m_pols.Count > 0 && L.m_pols.Items) {
    const VltPol& root = L.m_pols.Items[0];
    if (root.PCHCount > 0 && root.PCH) out.Append(root.PCH, size_t(root.PCHCount) * 4);
    for (int32_t i = 1; i <= L.m_pols.Count; ++i) {
      step();
      const VltPol& p = L.m_pols.Items[i];
      if (!p.IsLive()) continue;
      if (p.PBACount > 0 && p.PBA) out.Append(p.PBA, size_t(p.PBACount) * 4);
      if (p.PCHCount > 0 && p.PCH) out.Append(p.PCH, size_t(p.PCHCount) * 4);
    }
  }
  for (int32_t k = 0; k < 4; ++k) {
    const VltItemStore<VltUnion>& s = L.m_unions[size_t(k)];
    for (int32_t i = 1; i <= s.Count; ++i) {
      const VltUnion& u = s.Items[i];
      if (u.IsLive() && u.MemberCount > 0 && u.Members) out.Append(u.Members, size_t(u.MemberCount) * 4);
    }
    Report(m_running);
  }
  out.Flush();
  Put64(info + kInfoPoolOffset, out.Written() ? poolOffset : 0);
  Put64(info + kInfoPoolSize, int64_t(out.Written()));

  uint8_t* table = info + kInfoItems;
  m_running = 0;
  auto section = [&](auto& store, int entry, bool report) {
    WriteRecords(store, table + entry * _FILEPTR::kSize);
    if (store.Count > 0 && report) {
      m_running += store.Count;
      Report(m_running);
    }
  };
  section(L.m_nodes, 0, true);
  section(L.m_arcs, 1, true);
  section(L.m_pols, 2, true);
  section(L.m_pnts, 3, true);
  section(L.m_nrmPnts, 4, false);
  for (int k = 0; k < 4; ++k) section(L.m_unions[size_t(k)], 5 + k, true);
}

void VltLayerNavWriter::WriteDbs(_FILEPTR& entry) {
  uint8_t dir[kNavDbDirSize] = {};
  Put32(dir, kNavDbDirSize);
  const int64_t at = Here();
  F.Write(dir, sizeof dir);
  entry = _FILEPTR{5, 0, kNavDbDirSize, at};
  for (int32_t index = 0; index < kVltKindCount; ++index) {
    VltDb* db = L.GetDb(VltIndexToItemType(index));
    if (!db) continue;
    const int64_t offset = Here();
    if (!db->WriteBody(F, m_error, m_progress)) throw std::runtime_error("table");
    const _FILEPTR e{db->GetCount(0), 0, Here() - offset, offset};
    PutEntry(dir + 20 + index * _FILEPTR::kSize, e);
    db->SetModified(0);
    dir[4 + index] = L.IsDbTitleKept(VltIndexToItemType(index));
  }
  Rewrite(at, dir, sizeof dir);
}

void VltLayerNavWriter::WriteImage(_FILEPTR& entry) {
  uint8_t dir[kNavImageDirSize] = {};
  Put32(dir, kNavImageDirSize);
  const int64_t at = Here();
  F.Write(dir, sizeof dir);
  entry = _FILEPTR{1, 0, kNavImageDirSize, at};
  LayerBkImage& block = L.m_bkImage;
  VltLayerImage* image = L.m_image.get();
  const bool hasDib = image && image->HasDib();
  // A copy of the block goes into the file: while no user file may be written, a
  // modified image that would be saved to its path is embedded in its place.
  LayerBkImage stored = block;
  bool embed = false;
  if (hasDib) {
    if (stored.ImageMode == 0 && !stored.ImagePath.empty() && image->IsModified()) {
      if (L.m_noImageSave) {
        stored.ImageMode = 1;
      } else if (!image->SaveFile(stored.ImagePath)) {
        block.ImageMode = 1;
        stored.ImageMode = 1;
      } else {
        image->SetModified(false);
      }
    }
    embed = stored.ImageMode != 0 || stored.ImagePath.empty();
  }
  _FILEPTR blockEntry;
  WriteSectionObject(F, blockEntry, &stored, m_base, 0);
  PutEntry(dir + 16, blockEntry);
  if (embed) {
    const int64_t offset = Here();
    if (image->WriteBody(F)) PutEntry(dir + 40, _FILEPTR{1, 0, 1, offset});
  }
  Rewrite(at, dir, sizeof dir);
}

void VltLayerNavWriter::WriteRenderNames(_FILEPTR& entry) {
  uint8_t dir[kNavRenderDirSize] = {};
  Put32(dir, kNavRenderDirSize);
  const int64_t at = Here();
  F.Write(dir, sizeof dir);
  entry = _FILEPTR{5, 0, kNavRenderDirSize, at};
  for (int32_t index = 0; index < kVltKindCount; ++index) {
    _FILEPTR e;
    WriteSectionString(F, e, L.m_renderNames[size_t(index)], m_base, 0);
    PutEntry(dir + 16 + index * _FILEPTR::kSize, e);
  }
  Rewrite(at, dir, sizeof dir);
}

void VltLayerNavWriter::WriteMesh(_FILEPTR& entry) {
  const int32_t n = L.m_meshCells.Count;
  uint8_t head[kNavMeshHeadSize] = {};
  Put32(head, kNavMeshHeadSize);
  Put32(head + 4, L.m_meshCols);
  Put32(head + 8, L.m_meshRows);
  Put32(head + 12, n);
  const int64_t at = Here();
  F.Write(head, sizeof head);
  entry = _FILEPTR{1, 0, kNavMeshHeadSize, at};
  ChunkOut out(F);
  for (int32_t i = 1; i <= n; ++i) {
    uint8_t* p = out.Take(8);
    Put32(p, L.m_meshCells.Items[i].Column);
    Put32(p + 4, L.m_meshCells.Items[i].Row);
  }
  out.Flush();
}

void VltLayerNavWriter::WriteLink(_FILEPTR& entry) {
  uint8_t block[kNavLinkBlockSize] = {};
  Put32(block, kNavLinkBlockSize);
  Put32(block + 4, L.LinkWordC);
  std::memcpy(block + 16, L.LinkValues.data(), L.LinkValues.size());
  const int64_t at = Here();
  F.Write(block, sizeof block);
  entry = _FILEPTR{1, 0, kNavLinkBlockSize, at};
}

int VltLayerNavWriter::Write() {
  m_base = static_cast<int64_t>(F.GetPosition());
  if (m_progress) {
    m_total = L.m_nodes.Count + L.m_arcs.Count + L.m_pols.Count + L.m_pnts.Count;
    for (const auto& u : L.m_unions) m_total += u.Count;
    m_total *= 2;
    m_mask = m_progress->GetStepMask(uint64_t(m_total), 0);
    m_progress->ResetTimer(0);
    m_progress->SetStatusText(L.GetName());
  }
  try {
    VltInfoBlock block(VltInfoBlock::kKindLayer);
    if (!block.Write(&F)) Throw(F);
    const int64_t dirAt = Here();
    std::vector<uint8_t> dir(kNavDirSize, 0);
    Put32(dir.data(), kNavDirSize);
    Put32(dir.data() + 4, static_cast<int32_t>(L.GetId()));
    Put32(dir.data() + 12, L.GetDenyFlags());
    Put32(dir.data() + 16, L.GetOrder());
    Put32(dir.data() + 20, L.LinkWordA);
    dir[24] = static_cast<uint8_t>(L.LinkWordB);
    F.Write(dir.data(), kNavDirSize);
    auto entry = [&](int32_t at, const _FILEPTR& e) { PutEntry(dir.data() + at, e); };

    _FILEPTR e;
    WriteSectionString(F, e, L.GetName(), m_base, 0);
    entry(kDirName, e);

    std::vector<uint8_t> info(kNavInfoSize, 0);
    Put32(info.data(), kNavInfoSize);
    CoordInfoData coord;
    const auto coordBytes = L.GetCoordParam(coord).ToBytes();
    std::memcpy(info.data() + kInfoCoord, coordBytes.data(), coordBytes.size());
    info[kInfoPolType] = static_cast<uint8_t>(L.PolType);
    info[kInfoPolCPosType] = static_cast<uint8_t>(L.PolCPosType);
    info[kInfoWritten] = 1;
    info[kInfoOption] = static_cast<uint8_t>(L.OptionWord);
    Put32(info.data() + kInfoPolFillLevel, L.PolFillLevel);
    info[kInfoNoTextAlign] = static_cast<uint8_t>(L.NoTextAlign);
    info[kInfoTextInScreen] = static_cast<uint8_t>(L.TextInScreen);
    info[kInfoNoAttrInq] = static_cast<uint8_t>(L.NoAttrInq);
    info[kInfoNoQDisp] = static_cast<uint8_t>((L.NoQDisp ? 1 : 0) | (L.NoQDispBk ? 2 : 0));
    const int64_t infoAt = Here();
    WriteSection(F, e, info.data(), kNavInfoSize, 1, m_base, 0);
    entry(kDirInfo, e);

    bool refill = false;
    if (m_options & VltLayer::kNavItems) {
      WriteItems(info.data());
      refill = true;
    }
    if (L.m_secondCoord[0] != 0) {
      const int64_t at = Here();
      F.Write(L.m_secondCoord.data(), static_cast<uint32_t>(L.m_secondCoord.size()));
      PutEntry(info.data() + kInfoItems + 9 * _FILEPTR::kSize, _FILEPTR{1, 0, int64_t(L.m_secondCoord.size()), at});
      refill = true;
    }
    if (refill) Rewrite(infoAt, info.data(), info.size());

    if (m_options & VltLayer::kNavDbs) {
      WriteDbs(e);
      entry(kDirDbs, e);
    }

    const int64_t dispAt = Here();
    for (int32_t index = 0; index < kVltKindCount; ++index)
      for (int set = 0; set < 2; ++set) L.m_disp[size_t(2 * index + set)].Write(F);
    entry(kDirDisp, _FILEPTR{5, 0, Here() - dispAt, dispAt});

    if (m_options & VltLayer::kNavImage) {
      WriteImage(e);
      entry(kDirImage, e);
    }
    WriteRenderNames(e);
    entry(kDirRender, e);
    WriteSectionString(F, e, L.GetRawPathName(), m_base, 0);
    entry(kDirPath, e);
    WriteSectionString(F, e, L.GetMemo(), m_base, 0);
    entry(kDirMemo, e);
    KwBinaryWriter scale;
    L.m_scaleDisp.Write(scale);
    WriteSection(F, e, scale.Buffer().data(), int32_t(ScaleDispControl::kSize), 1, m_base, 0);
    entry(kDirScale, e);

    if ((m_options & VltLayer::kNavItems) && (m_options & VltLayer::kNavCurves) && L.m_arcs.Count > 0 &&
        L.m_arcCurves->GetCount() > 0) {
      const int64_t at = Here();
      L.m_arcCurves->Write(F);
      entry(kDirCurves, _FILEPTR{L.m_arcCurves->GetCount(), 0, Here() - at, at});
    }
    if (m_options & VltLayer::kNavBaseSections) {
      e.Clear();
      L.WriteAttachedSection(F, e, m_base);
      entry(kDirAttached, e);
      e.Clear();
      L.WriteNamedBlobSection(F, e, m_base);
      entry(kDirBlobs, e);
    }
    e.Clear();
    L.WriteKeyPairsSection(F, e, m_base);
    entry(kDirKeys, e);
    if (m_options & VltLayer::kNavBaseSections) {
      e.Clear();
      L.WriteNamedTextSection(F, e, m_base);
      entry(kDirTexts, e);
    }
    e.Clear();
    L.WriteXmlObjectSection(F, e, m_base);
    entry(kDirXml, e);
    if (L.HasMeshCells() || L.m_meshCells.Count > 0) {
      WriteMesh(e);
      entry(kDirMesh, e);
    }
    e.Clear();
    L.WriteLevelBlock(F, e, m_base);
    entry(kDirLevels, e);
    if (L.LinkWordC != 0) {
      WriteLink(e);
      entry(kDirLink, e);
    }
    Rewrite(dirAt, dir.data(), dir.size());
  } catch (const Cancelled&) {
    return VltFail(m_error, kVltErrCancelled, u"layer file: the write was cancelled");
  } catch (const std::runtime_error&) {
    return 0;  // a table body failed; its writer set the code
  } catch (const CFileException& ex) {
    KwSetLastErrorFromErrno(ex.m_lOsError > 0 ? static_cast<int>(ex.m_lOsError) : EIO, F.GetFilePath());
    return VltFail(m_error, kVltErrWriteFailed);
  }
  L.SetModified(0);
  L.StampWritten(VltNowDate());
  return 1;
}

int VltLayer::WriteNav(CFile& file, int32_t* error, KwProgress* progress, int32_t options) {
  return VltLayerNavWriter(*this, file, error, progress, options).Write();
}

bool VltLayer::WriteBody(CFile& file, int32_t* error, KwProgress* progress) {
  return WriteNav(file, error, progress, 255) != 0;
}

// ---- reading -------------------------------------------------------------------------------

class VltLayerNavReader {
 public:
  VltLayerNavReader(VltLayer& layer, CFile& file, int32_t* error, KwProgress* progress, int32_t options)
      : L(layer), F(file), m_error(error), m_progress(progress), m_options(options) {}

  int Read();

 private:
  struct Broken {
    int32_t code;
    const char16_t* why;
  };
  [[noreturn]] static void Stop(int32_t code, const char16_t* why) { throw Broken{code, why}; }
  const uint8_t* DirAt(int32_t at) const { return m_dir.data() + at; }
  _FILEPTR Dir(int32_t at) const { return GetEntry(m_dir.data() + at); }
  bool Inside(const _FILEPTR& e) const {
    if (e.offset <= 0 || e.size < 0) return false;
    const uint64_t start = uint64_t(m_base) + uint64_t(e.offset);
    return start <= m_length && uint64_t(e.size) <= m_length - start;
  }
  void SeekBody(int64_t offset) {
    if (offset < 0 || F.Seek(m_base + offset, CFile::begin) != m_base + offset) Stop(kVltErrReadFailed, u"bad offset");
  }
  void Report(int64_t position) {
    if (m_progress && m_progress->SetPos(position, m_total)) Stop(9, u"cancelled");
  }
  void ReadItems();
  template <class T>
  int32_t ReadRecords(VltItemStore<T>& s, int entry, int (VltLayer::*reserve)(int32_t));
  template <class T>
  bool TakeList(int32_t count, T*& out);
  void Validate();
  void ReadDbs();
  void ReadImage();
  int64_t NextSectionAfter(int64_t offset) const;
  void ReadMesh();

  VltLayer& L;
  CFile& F;
  int32_t* m_error;
  KwProgress* m_progress;
  int32_t m_options;
  int64_t m_base = 0;
  uint64_t m_length = 0;
  int64_t m_total = 0;
  int64_t m_running = 0;
  std::vector<uint8_t> m_dir;
  std::vector<uint8_t> m_info;
  // The lists: inside the pool when it was read, else read one by one from the file.
  uint8_t* m_pool = nullptr;
  uint64_t m_poolSize = 0;
  uint64_t m_poolPos = 0;
  int64_t m_poolOffset = 0;
  int32_t m_arcRecords = 0;
  int32_t m_dbFailed = -1;
  int32_t m_dbError = 0;
};

template <class T>
bool VltLayerNavReader::TakeList(int32_t count, T*& out) {
  out = nullptr;
  if (count <= 0) return true;
  const uint64_t bytes = uint64_t(count) * sizeof(T);
  if (bytes > m_poolSize - m_poolPos) Stop(kVltErrBroken, u"an item list runs past the int pool");
  if (m_pool) {
    uint8_t* at = m_pool + m_poolPos;
    m_poolPos += bytes;
    if (reinterpret_cast<uintptr_t>(at) % alignof(T) == 0) {
      out = reinterpret_cast<T*>(at);
      return true;
    }
    // A list that does not lie on its element's alignment gets a block of its own.
    out = static_cast<T*>(VltLayer::AllocBlock(bytes));
    if (!out) Stop(90, u"no memory for an item list");
    std::memcpy(static_cast<void*>(out), at, bytes);
    return true;
  }
  // ReadBlockArray: the list at the running offset, into a block of its own.
  SeekBody(m_poolOffset + int64_t(m_poolPos));
  out = static_cast<T*>(VltLayer::AllocBlock(bytes));
  if (!out) Stop(90, u"no memory for an item list");
  if (!VltReadExact(F, out, bytes)) {
    std::free(out);
    out = nullptr;
    Stop(kVltErrReadFailed, u"an item list is cut short");
  }
  m_poolPos += bytes;
  return true;
}

template <class T>
int32_t VltLayerNavReader::ReadRecords(VltItemStore<T>& s, int entry, int (VltLayer::*reserve)(int32_t)) {
  constexpr int32_t size = RecordSize<T>();
  const _FILEPTR e = GetEntry(m_info.data() + kInfoItems + entry * _FILEPTR::kSize);
  const int32_t n = e.count;
  if (n <= 0) return 0;
  if (e.size != int64_t(n + 1) * size) Stop(kVltErrBroken, u"an item section has the wrong size");
  if (!Inside(e)) Stop(kVltErrReadFailed, u"an item section runs past the end of the file");
  if (reserve ? !(L.*reserve)(n + 16) : !L.ReserveUnions(VltIndexToItemType(entry - 5), n + 16))
    Stop(-1, u"no memory for the items");
  SeekBody(e.offset);
  constexpr int32_t kBatch = 65536;
  std::vector<uint8_t> buffer(size_t(std::min(n + 1, kBatch)) * size);
  for (int32_t first = 0; first <= n; first += kBatch) {
    const int32_t k = std::min(kBatch, n + 1 - first);
    if (!VltReadExact(F, buffer.data(), size_t(k) * size)) Stop(kVltErrReadFailed, u"an item section is cut short");
    for (int32_t i = 0; i < k; ++i) UnpackRecord(buffer.data() + size_t(i) * size, s.Items[first + i]);
  }
  return n;
}

void VltLayerNavReader::ReadItems() {
  L.FreeItems();
  L.SetIntPool(nullptr, 0);
  for (int i = 0; i < 9; ++i) m_total += std::max(0, Get32(m_info.data() + kInfoItems + i * _FILEPTR::kSize));
  m_poolOffset = Get64(m_info.data() + kInfoPoolOffset);
  const int64_t poolSize = Get64(m_info.data() + kInfoPoolSize);
  if (poolSize > 0) {
    if (!Inside(_FILEPTR{1, 0, poolSize, m_poolOffset})) Stop(kVltErrReadFailed, u"the int pool runs past the end");
    m_poolSize = uint64_t(poolSize);
    if (auto* pool = static_cast<uint8_t*>(std::malloc(size_t(poolSize) + 1024))) {
      L.SetIntPool(pool, size_t(poolSize) + 1024);
      SeekBody(m_poolOffset);
      if (KwFileReadProgress(&F, pool, 1, uint64_t(poolSize), nullptr) != uint64_t(poolSize))
        Stop(kVltErrReadFailed, u"the int pool is cut short");
      m_pool = pool;
    }
  }

  // Nodes.
  auto& nodes = L.m_nodes;
  if (int32_t n = ReadRecords(nodes, 0, &VltLayer::ReserveNodes); n > 0) {
    m_running += n;
    Report(m_running);
    for (int32_t i = 1; i <= n; ++i) {
      VltNode& node = nodes.Items[i];
      if (node.IsLive() && node.ArcCount > 0)
        TakeList(node.ArcCount, node.Arcs);
      else
        node.ArcCount = 0;
    }
    nodes.Count = n;
  }
  // Arcs: trailing arcs without points are dropped.
  auto& arcs = L.m_arcs;
  if (int32_t n = ReadRecords(arcs, 1, &VltLayer::ReserveArcs); n > 0) {
    m_arcRecords = n;
    m_running += n;
    Report(m_running);
    int32_t count = 0;
    for (int32_t i = 1; i <= n; ++i) {
      VltArc& arc = arcs.Items[i];
      if (arc.PointCount <= 0) {
        arc.PointCount = 0;
        continue;
      }
      if (arc.IsLive()) {
        count = i;
        arcs.Count = count;  // the list may need the slot counted when it fails
        TakeList(arc.PointCount, arc.Points);
      } else {
        count = i;
        arc.PointCount = 0;  // no list without a live arc
      }
    }
    for (int32_t i = count + 1; i <= n; ++i) arcs.Items[i] = VltArc();
    arcs.Count = count;
  }
  // Polygons, the root first.
  auto& pols = L.m_pols;
  if (int32_t n = ReadRecords(pols, 2, &VltLayer::ReservePols); n > 0) {
    m_running += n;
    Report(m_running);
    pols.Count = n;
    for (int32_t i = 0; i <= n; ++i) {
      VltPol& pol = pols.Items[i];
      if (i == 0 || pol.IsLive()) {
        if (i > 0 && pol.PBACount > 0) {
          TakeList(pol.PBACount, pol.PBA);
        } else {
          pol.State = 0;
          pol.PBACount = 0;
        }
        if (pol.PCHCount > 0)
          TakeList(pol.PCHCount, pol.PCH);
        else
          pol.PCHCount = 0;
        if (i > 0 && !pol.IsLive() && pol.PCH) {
          // A polygon without boundary arcs is deleted and keeps no list.
          L.FreeBlock(pol.PCH);
          pol.PCH = nullptr;
          pol.PCHCount = 0;
        }
      } else {
        pol.PBACount = 0;
        pol.PCHCount = 0;
      }
    }
  }
  // Points and normal points.
  if (int32_t n = ReadRecords(L.m_pnts, 3, &VltLayer::ReservePnts); n > 0) {
    L.m_pnts.Count = n;
    m_running += n;
    Report(m_running);
  }
  if (int32_t n = ReadRecords(L.m_nrmPnts, 4, &VltLayer::ReserveNrmPnts); n > 0) L.m_nrmPnts.Count = n;
  // Unions by member storage index.
  for (int k = 0; k < 4; ++k) {
    VltItemStore<VltUnion>& s = L.m_unions[size_t(k)];
    const int32_t n = ReadRecords(s, 5 + k, nullptr);
    if (n <= 0) continue;
    m_running += n;
    Report(m_running);
    s.Count = n;
    for (int32_t i = 1; i <= n; ++i) {
      VltUnion& u = s.Items[i];
      if (u.IsLive() && u.MemberCount > 0)
        TakeList(u.MemberCount, u.Members);
      else
        u.MemberCount = 0;
    }
  }
  Validate();
  L.m_droppedRefs = L.DropDanglingRefs();
}

// Every reference between items names an item the layer has: arcs by signed id, nodes and
// polygons by id. A file that breaks this is refused, since the painters and the editing
// code index the arrays with these numbers.
void VltLayerNavReader::Validate() {
  // Bounds are the records read: trailing arcs without points are dropped from the count
  // but their slots are there (empty), so a list naming them points at no live arc.
  const int32_t nodes = L.m_nodes.Count, pols = L.m_pols.Count, pnts = L.m_pnts.Count;
  const int32_t arcs = std::max(L.m_arcs.Count, m_arcRecords);
  auto arcRef = [&](int32_t a) { return a != 0 && a != INT32_MIN && (a < 0 ? -a : a) <= arcs; };
  for (int32_t i = 1; i <= nodes; ++i) {
    const VltNode& n = L.m_nodes.Items[i];
    for (int32_t j = 0; j < n.ArcCount; ++j)
      if (!arcRef(n.Arcs[j])) Stop(kVltErrBroken, u"a node names an arc the layer does not have");
  }
  for (int32_t i = 1; i <= L.m_arcs.Count; ++i) {
    const VltArc& a = L.m_arcs.Items[i];
    if (!a.IsLive()) continue;
    if (a.N1 < 0 || a.N1 > nodes || a.N2 < 0 || a.N2 > nodes)
      Stop(kVltErrBroken, u"an arc names a node the layer does not have");
    if (a.RA < 0 || a.RA > pols || a.LA < 0 || a.LA > pols)
      Stop(kVltErrBroken, u"an arc names a polygon the layer does not have");
  }
  for (int32_t i = 0; i <= pols && L.m_pols.Items; ++i) {
    const VltPol& p = L.m_pols.Items[i];
    if (p.PAR < 0 || p.PAR > pols) Stop(kVltErrBroken, u"a polygon names a parent the layer does not have");
    for (int32_t j = 0; j < p.PBACount; ++j)
      if (!arcRef(p.PBA[j])) Stop(kVltErrBroken, u"a polygon names an arc the layer does not have");
    for (int32_t j = 0; j < p.PCHCount; ++j)
      if (p.PCH[j] < 1 || p.PCH[j] > pols) Stop(kVltErrBroken, u"a polygon names a child the layer does not have");
  }
  const int32_t limits[4] = {nodes, arcs, pols, pnts};
  for (int k = 0; k < 4; ++k) {
    const VltItemStore<VltUnion>& s = L.m_unions[size_t(k)];
    for (int32_t i = 1; i <= s.Count; ++i) {
      const VltUnion& u = s.Items[i];
      for (int32_t j = 0; j < u.MemberCount; ++j)
        if (u.Members[j] < 1 || u.Members[j] > limits[k])
          Stop(kVltErrBroken, u"a union names an item the layer does not have");
    }
  }
}

void VltLayerNavReader::ReadDbs() {
  const _FILEPTR e = Dir(kDirDbs);
  if (e.size <= 0) return;
  const int32_t option = (m_options & VltLayer::kNavDbs) ? -1 : -2;
  uint8_t dir[kNavDbDirSize] = {};
  if (Inside(_FILEPTR{1, 0, kNavDbDirSize, e.offset})) {
    SeekBody(e.offset);
    if (VltReadExact(F, dir, sizeof dir) && Get32(dir) == kNavDbDirSize) {
      for (int32_t index = 0; index < kVltKindCount; ++index) {
        const _FILEPTR d = GetEntry(dir + 20 + index * _FILEPTR::kSize);
        VltDb* db = L.GetDb(VltIndexToItemType(index));
        if (d.size <= 0 || !db) continue;
        int32_t code = 0;
        if (!Inside(d)) {
          code = kVltErrReadFailed;
        } else {
          SeekBody(d.offset);
          if (!db->ReadRaz(F, &code, nullptr, option) && code == 0) code = kVltErrBroken;
        }
        if (code != 0 && m_dbFailed < 0) {
          m_dbFailed = index;
          m_dbError = code;
        }
        db->SetModified(0);
        L.m_titleKept[size_t(index)] = dir[4 + index];
      }
    }
  }
  for (int32_t kind = 1; kind <= 4; ++kind) L.SyncDbSelection(kind);
}

// The embedded image body carries no length of its own: it ends where the next piece of the
// body begins, or at the end of the file.
int64_t VltLayerNavReader::NextSectionAfter(int64_t offset) const {
  int64_t next = int64_t(m_length) - m_base;
  auto consider = [&](int64_t o) {
    if (o > offset && o < next) next = o;
  };
  for (int32_t at = 32; at + 24 <= 512; at += 24) consider(Dir(at).offset);
  return next;
}

void VltLayerNavReader::ReadImage() {
  const _FILEPTR e = Dir(kDirImage);
  if (e.size <= 0) return;
  uint8_t dir[kNavImageDirSize] = {};
  if (!ReadSection(F, e, dir, kNavImageDirSize, 1, m_base, 0) || Get32(dir) != kNavImageDirSize) return;
  if (!ReadSectionObject(F, GetEntry(dir + 16), &L.m_bkImage, m_base, 0)) return;
  const _FILEPTR body = GetEntry(dir + 40);
  if (L.m_bkImage.ImageMode != 0 || body.size > 0) {
    if (body.offset > 0 && uint64_t(m_base + body.offset) < m_length) {
      SeekBody(body.offset);
      std::unique_ptr<VltLayerImage> image = VltLayerCreateImage();
      L.m_image.reset();
      if (image->ReadBody(F, NextSectionAfter(body.offset) - body.offset)) L.m_image = std::move(image);
    }
  }
  if (L.m_bkImage.ImageMode == 0 && !L.m_bkImage.ImagePath.empty()) {
    std::unique_ptr<VltLayerImage> image = VltLayerCreateImage();
    if (image->LoadFile(L.m_bkImage.ImagePath)) {
      image->SetModified(false);
      L.m_image = std::move(image);
    }
  }
}

void VltLayerNavReader::ReadMesh() {
  const _FILEPTR e = Dir(kDirMesh);
  if (e.count <= 0 || !Inside(_FILEPTR{1, 0, kNavMeshHeadSize, e.offset})) return;
  uint8_t head[kNavMeshHeadSize];
  SeekBody(e.offset);
  if (!VltReadExact(F, head, sizeof head)) return;
  const int32_t n = Get32(head + 12);
  // A count the bytes after the header cannot hold leaves the mesh as it was.
  if (n < 0 || uint64_t(n) * 8 > VltBytesLeft(F)) return;
  std::vector<uint8_t> cells(size_t(n) * 8);
  if (!VltReadExact(F, cells.data(), cells.size())) return;
  auto* items = static_cast<VltMeshCell*>(std::calloc(size_t(n) + 4, sizeof(VltMeshCell)));
  if (!items) return;
  for (int32_t i = 1; i <= n; ++i) {
    items[i].Column = Get32(cells.data() + size_t(i - 1) * 8);
    items[i].Row = Get32(cells.data() + size_t(i - 1) * 8 + 4);
  }
  std::free(L.m_meshCells.Items);
  L.m_meshCells.Items = items;
  L.m_meshCells.Capacity = n + 4;
  L.m_meshCells.Count = n;
  L.m_meshCols = Get32(head + 4);
  L.m_meshRows = Get32(head + 8);
}

int VltLayerNavReader::Read() {
  m_base = static_cast<int64_t>(F.GetPosition());
  m_length = F.GetLength();
  try {
    VltInfoBlock block;
    int32_t code = 0;
    if (!block.Read(&F, &code) || block.GetKind() != VltInfoBlock::kKindLayer ||
        block.GetFormat() < VltInfoBlock::kMinCurrentFormat) {
      if (m_error) *m_error = kVltErrOtherKind;
      SeekBody(0);
      int32_t older = 0;
      const int result = L.ReadNavV6(F, &older, m_progress, m_options);
      if (m_error) *m_error = result ? 0 : older;
      return result;
    }
    m_dir.assign(kNavDirSize, 0);
    if (!VltReadExact(F, m_dir.data(), m_dir.size())) Stop(kVltErrReadFailed, u"the directory is cut short");
    if (Get32(m_dir.data()) != kNavDirSize) Stop(kVltErrBroken, u"the directory has the wrong size");
    L.SetDenyFlags(0, Get32(DirAt(12)));
    L.m_order = Get32(DirAt(16));
    L.LinkWordA = Get32(DirAt(20));
    L.LinkWordB = m_dir[24];

    KwString name;
    ReadSectionString(F, Dir(kDirName), name, m_base, 0);
    L.VltBase::SetName(name.c_str());
    if (m_progress && !name.empty()) m_progress->SetStatusText(name);

    const _FILEPTR infoEntry = Dir(kDirInfo);
    if (infoEntry.size < 1) Stop(kVltErrBroken, u"the information section is missing");
    m_info.assign(kNavInfoSize, 0);
    if (!ReadSection(F, infoEntry, m_info.data(), kNavInfoSize, 1, m_base, 0) || Get32(m_info.data()) != kNavInfoSize)
      Stop(kVltErrBroken, u"the information section is damaged");
    CoordInfoData coord;
    if (coord.FromBytes(std::span<const uint8_t>(m_info.data() + kInfoCoord, CoordInfoData::kSize)))
      L.SetCoordParam(coord);
    L.PolType = m_info[kInfoPolType];
    L.PolCPosType = m_info[kInfoPolCPosType];
    L.OptionWord = m_info[kInfoOption];
    L.PolFillLevel = Get32(m_info.data() + kInfoPolFillLevel);
    L.NoTextAlign = m_info[kInfoNoTextAlign];
    L.TextInScreen = m_info[kInfoTextInScreen];
    L.NoAttrInq = m_info[kInfoNoAttrInq];
    L.NoQDisp = (m_info[kInfoNoQDisp] & 1) ? 1 : 0;
    L.NoQDispBk = (m_info[kInfoNoQDisp] & 2) ? 1 : 0;
    auto fileCount = [&](int entry) { return std::max(0, Get32(m_info.data() + kInfoItems + entry * 24)); };
    L.m_nodes.FileCount = fileCount(0);
    L.m_arcs.FileCount = fileCount(1);
    L.m_pols.FileCount = fileCount(2);
    L.m_pnts.FileCount = fileCount(3);
    L.m_nrmPnts.FileCount = fileCount(4);
    for (int k = 0; k < 4; ++k) L.m_unions[size_t(k)].FileCount = fileCount(5 + k);

    if (m_options & VltLayer::kNavItems) {
      try {
        ReadItems();
      } catch (const Broken&) {
        // No half-checked list may stay behind to be followed later.
        L.FreeItems();
        throw;
      }
    }
    const _FILEPTR second = GetEntry(m_info.data() + kInfoItems + 9 * _FILEPTR::kSize);
    if (second.count > 0) {
      if (!Inside(_FILEPTR{1, 0, kNavSecondCoordSize, second.offset}))
        Stop(kVltErrReadFailed, u"the second coordinate block is cut short");
      SeekBody(second.offset);
      if (!VltReadExact(F, L.m_secondCoord.data(), L.m_secondCoord.size()))
        Stop(kVltErrReadFailed, u"the second coordinate block is cut short");
    }
    ReadDbs();

    const _FILEPTR disp = Dir(kDirDisp);
    if (disp.count > 0 && disp.offset > 0 && uint64_t(m_base + disp.offset) < m_length) {
      SeekBody(disp.offset);
      for (int32_t index = 0; index < std::min(disp.count, kVltKindCount); ++index)
        for (int set = 0; set < 2; ++set) L.m_disp[size_t(2 * index + set)].Read(F);
    }
    if (m_options & 0x04) ReadImage();

    const _FILEPTR render = Dir(kDirRender);
    if (render.size > 0 && Inside(_FILEPTR{1, 0, kNavRenderDirSize, render.offset})) {
      uint8_t dir[kNavRenderDirSize];
      SeekBody(render.offset);
      if (VltReadExact(F, dir, sizeof dir) && Get32(dir) == kNavRenderDirSize)
        for (int32_t index = 0; index < kVltKindCount; ++index) {
          KwString text;
          ReadSectionString(F, GetEntry(dir + 16 + index * 24), text, m_base, 0);
          L.m_renderNames[size_t(index)] = text;
        }
    }
    KwString text;
    if (Dir(kDirPath).size > 0 && ReadSectionString(F, Dir(kDirPath), text, m_base, 0)) L.SetPathName(text);
    if (Dir(kDirMemo).size > 0 && ReadSectionString(F, Dir(kDirMemo), text, m_base, 0)) L.SetMemo(text);
    if (Dir(kDirScale).size > 0) {
      uint8_t scale[ScaleDispControl::kSize];
      if (ReadSection(F, Dir(kDirScale), scale, int32_t(sizeof scale), 1, m_base, 0)) {
        KwBinaryReader in(std::span<const uint8_t>(scale, sizeof scale));
        L.m_scaleDisp.Read(in);
      }
    }
    const _FILEPTR curves = Dir(kDirCurves);
    if ((m_options & 0x09) == 0x09 && curves.size > 0 && curves.count > 0 && Inside(curves)) {
      SeekBody(curves.offset);
      L.m_arcCurves->Read(F);
      L.m_arcCurves->Prune();
    }
    const bool sections = (m_options & VltLayer::kNavBaseSections) != 0;
    if (sections && Dir(kDirAttached).count > 0) L.ReadAttachedSection(F, Dir(kDirAttached), m_base);
    if (sections && Dir(kDirBlobs).count > 0) L.ReadNamedBlobSection(F, Dir(kDirBlobs), m_base);
    if (Dir(kDirKeys).count > 0) L.ReadKeyPairsSection(F, Dir(kDirKeys), m_base);
    if (sections && Dir(kDirTexts).count > 0) L.ReadNamedTextSection(F, Dir(kDirTexts), m_base);
    if (Dir(kDirXml).count > 0) L.ReadXmlObjectSection(F, Dir(kDirXml), m_base);
    ReadMesh();
    if (Dir(kDirLevels).count > 0) L.ReadLevelBlock(F, Dir(kDirLevels), m_base);
    const _FILEPTR link = Dir(kDirLink);
    if (link.count > 0 && link.offset > 0 && uint64_t(m_base + link.offset) < m_length) {
      uint8_t block[kNavLinkBlockSize] = {};
      SeekBody(link.offset);
      F.Read(block, sizeof block);
      if (Get32(block) == kNavLinkBlockSize) {
        L.LinkWordC = Get32(block + 4);
        std::memcpy(L.LinkValues.data(), block + 16, L.LinkValues.size());
      }
    }
  } catch (const Broken& b) {
    if (b.code >= 0) VltFail(m_error, b.code, KwString(u"layer file: ") + b.why);
    return 0;
  } catch (const CFileException&) {
    return VltFail(m_error, kVltErrReadFailed, u"layer file: a read failed");
  }
  L.Recalc();
  if (L.GetPackOnLoad() && L.LinkWordA == 0 && L.LinkWordB == 0 && L.LinkWordC == 0) L.PackItems();
  // Reading drops trailing arcs without points; packing can leave such arcs last again, and
  // the next read would drop them, so what was read would not be what a save brings back.
  if (auto& arcs = L.m_arcs; arcs.Count > 0 && arcs.Items[arcs.Count].PointCount <= 0) {
    while (arcs.Count > 0 && arcs.Items[arcs.Count].PointCount <= 0) {
      L.FreeBlock(arcs.Items[arcs.Count].Points);
      arcs.Items[arcs.Count--] = VltArc();
    }
    L.m_droppedRefs += L.DropDanglingRefs();
  }
  L.SetModified(0);
  L.StampRead(VltNowDate());
  if (m_dbFailed >= 0) {
    // The rest of the layer is in; the damaged table is reported, not passed over.
    return VltFail(
        m_error, m_dbError ? m_dbError : kVltErrBroken,
        KwString(u"layer file: an attribute table cannot be read (") + KwString(1, char16_t(u'0' + m_dbFailed)) + u")");
  }
  return 1;
}

int VltLayer::ReadNav(CFile& file, int32_t* error, KwProgress* progress, int32_t options) {
  return VltLayerNavReader(*this, file, error, progress, options).Read();
}

bool VltLayer::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  VltNotifyLevelScope quiet(0);
  const int64_t start = static_cast<int64_t>(file.GetPosition());
  if (!ReadNav(file, error, progress, -1)) {
    file.Seek(start, CFile::begin);
    return false;
  }
  StampRead(VltNowDate());
  return true;
}

// ---- file operations -----------------------------------------------------------------------

bool VltLayer::LoadFile(const KwString& path, int32_t* error, KwProgress* progress) {
  if (HasExtension(path, u".navex")) return ReadXmlFilePath(path, error, progress, nullptr);
  return VltBase::LoadFile(path, error, progress);
}

bool VltLayer::SaveFileAs(const KwString& path, int32_t* generation, int32_t flags, int32_t* error,
                          KwProgress* progress) {
  m_saveWarnings.clear();
  if (HasExtension(path, u".navex")) {
    // The form stays as it is; the user is told what its grid loses, and how much.
    if (KwString loss = XmlGridLossText(); !loss.empty()) {
      KwLogPrint(u"VltLayer::SaveFileAs(%s) %s\n", path, loss);
      m_saveWarnings.push_back(std::move(loss));
    }
    return SaveXmlFile(path, error, progress, 0);
  }
  return VltBase::SaveFileAs(path, generation, flags, error, progress);
}

int VltLayer::LoadPath(const KwString& path, int32_t options, int32_t* error) {
  KwUnzip unzip(1);
  std::unique_ptr<CFile> file;
  if (HasExtension(path, u".navzz"))
    file = unzip.ExtractToMemFile(path);
  else if (!path.empty())
    // Local files only: a path read from a project never sends the reader to the network.
    file = KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) {
    if (path.empty()) return VltFail(error, kVltErrCannotOpen, u"no layer file name to read");
    KwSetLastErrorFromErrno(ENOENT, path);
    return VltFail(error, kVltErrCannotOpen);
  }
  const int result = ReadInfoOnly(*file, 0, error);
  file.reset();
  SetPathName(options & 1 ? KwStringView(path) : KwStringView());
  return result;
}

int VltLayer::ReadInfoOnly(CFile& file, int32_t, int32_t* error) {
  const int result = ReadNav(file, error, nullptr, 0);
  SetKeyInt(u"@ReadInfo", 1);
  return result;
}

bool VltLayer::LoadLinked(int32_t ignored, KwProgress* progress) {
  if (!VltBase::LoadLinked(ignored, progress)) return false;
  FixupItems(0xffff);
  return true;
}
