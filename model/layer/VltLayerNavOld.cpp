// Readers of the layer files written by earlier generations (format versions 600, 500
// and 400). They fill a freshly constructed layer and never write these layouts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/KwCodePage.h"
#include "foundation/KwCompress.h"
#include "foundation/KwProgress.h"
#include "model/base/CoordInfoData.h"
#include "model/base/LayerDisp.h"
#include "model/base/VltFileError.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltSection.h"
#include "model/db/VltDb.h"
#include "model/layer/VltLayer.h"
#include "model/layer/VltLayerKeptImage.h"
#include "platform/KwLastError.h"

namespace {

int32_t I32(const uint8_t* b) {
  int32_t v;
  std::memcpy(&v, b, 4);
  return v;
}
double F64(const uint8_t* b) {
  double v;
  std::memcpy(&v, b, 8);
  return v;
}
_LPOINT Grid(const uint8_t* b) { return _LPOINT{I32(b), I32(b + 4), I32(b + 8)}; }

void ToNative(const VltLayer& layer, const uint8_t* b, _FPOINT& p) { layer.GridToNative(Grid(b), p); }

void ToBounds(const VltLayer& layer, const uint8_t* b, _FRECT& r) {
  _FPOINT a, c;
  layer.GridToNative(_LPOINT{I32(b), I32(b + 4), 0}, a);
  layer.GridToNative(_LPOINT{I32(b + 8), I32(b + 12), 0}, c);
  r.minx = a.x;
  r.miny = a.y;
  r.maxx = c.x;
  r.maxy = c.y;
}

void Head(const uint8_t* rec, VltItemHead& h) {
  h.State = rec[0];
  h.Flags = uint32_t(I32(rec + 4));
  h.TM = uint32_t(I32(rec + 8));
}

constexpr int32_t kOldNodeSize = 32, kOldArcSize = 52, kV6ArcSize = 64, kOldPolSize = 60, kOldestPolSize = 48,
                  kOldPntSize = 24, kOldNrmPntSize = 64, kOldUnionSize = 68;
constexpr int32_t kOldDirSize = 2064, kOldestDirSize = 1544, kOldInfoSize = 1916, kOldestInfoSize = 1648;
constexpr int32_t kOldDbDirSize = 1108, kOldestDbDirSize = 1092, kOldRenderSize = 2088;
// Databases of the oldest layout written before this version may have lost their
// title-kept mark.
constexpr int32_t kTitleKeptVersion = 4512;

}  // namespace

void VltLayer::ConvertOldNode(const uint8_t* rec, VltNode& out, const VltLayer& layer) {
  out = VltNode{};
  Head(rec, out);
  ToNative(layer, rec + 12, out.Pos);
  out.ArcCount = I32(rec + 24);
}

void VltLayer::ConvertOldArc(const uint8_t* rec, VltArc& out, const VltLayer& layer, bool withLabel) {
  out = VltArc{};
  Head(rec, out);
  out.N1 = I32(rec + 12);
  out.N2 = I32(rec + 16);
  out.RA = I32(rec + 20);
  out.LA = I32(rec + 24);
  out.PointCount = I32(rec + 28);
  ToBounds(layer, rec + 36, out.Bounds);
  if (withLabel && I32(rec + 60) > 0) ToNative(layer, rec + 52, out.Label);
}

void VltLayer::ConvertOldPol(const uint8_t* rec, VltPol& out, const VltLayer& layer, bool withLabel) {
  out = VltPol{};
  Head(rec, out);
  out.PAR = I32(rec + 12);
  out.PBACount = I32(rec + 16);
  out.PCHCount = I32(rec + 20);
  ToBounds(layer, rec + 32, out.Bounds);
  if (withLabel && I32(rec + 56) > 0) ToNative(layer, rec + 48, out.Label);
}

void VltLayer::ConvertOldPnt(const uint8_t* rec, VltPnt& out, const VltLayer& layer) {
  out = VltPnt{};
  Head(rec, out);
  ToNative(layer, rec + 12, out.Pos);
}

void VltLayer::ConvertOldNrmPnt(const uint8_t* rec, VltNrmPnt& out, const VltLayer* layer) {
  out = VltNrmPnt{};
  Head(rec, out);
  out.Mark = rec[1];
  out.Spare[0] = rec[2];
  out.Spare[1] = rec[3];
  if (layer) {
    ToNative(*layer, rec + 12, out.P);
  } else {
    const _LPOINT g = Grid(rec + 12);
    out.P = _FPOINT{double(g.x), double(g.y), double(g.z)};
  }
  out.R = _FPOINT{F64(rec + 24), F64(rec + 32), F64(rec + 40)};
  out.W = F64(rec + 48);
}

uint8_t VltLayer::OldestDbTitleKept(const KwString& title, uint8_t kept, int32_t version) {
  if (kept != 0 || version >= kTitleKeptVersion) return kept;
  // A file written in either language may be opened here, so both languages' default
  // titles count whatever language the user interface has.
  for (const char16_t* base : {u"属性データベース", u"レイヤー", u"DB", u"Layer"}) {
    const KwStringView prefix(base);
    if (title.size() > prefix.size() && KwStringView(title).substr(0, prefix.size()) == prefix) return 1;
  }
  return 0;
}

// Reads one layer of the old (500) or oldest (400) layout.
class VltLayerNavOldReader {
 public:
  VltLayerNavOldReader(VltLayer& layer, CFile& file, int32_t* error, KwProgress* progress, int32_t options, bool oldest)
      : L(layer), F(file), m_error(error), m_progress(progress), m_options(options), m_oldest(oldest) {}

  int Read();
  // The v6 layout, its information block already read at `start`.
  int ReadV6(int64_t start);

 private:
  struct Stop {
    int32_t code;
  };
  struct Entry {
    int32_t count;
    int64_t offset;
    int32_t size;
  };

  [[noreturn]] void Fail(int32_t code, const char16_t* why) {
    KwSetLastError(code == 9 ? kKwErrCancelled : kKwErrBadFormat, KwString(u"layer file: ") + why);
    throw Stop{code};
  }
  // A directory entry (size, offset); offsets of the old layout are from the layer's start.
  // A section the directory names; one that runs past the file is noted as cut.
  bool DirEntry(int index, int32_t& size, int64_t& offset) {
    const uint8_t* e = m_dir.data() + (m_oldest ? 520 : 1040) + index * 8;
    size = I32(e);
    offset = I32(e + 4) + (m_oldest ? 0 : m_base);
    if (size <= 0) return false;
    if (offset >= 0 && uint64_t(offset) + uint64_t(size) <= m_length) return true;
    if (m_cutSection < 0) m_cutSection = index;
    return false;
  }
  bool SeekTo(int64_t position) {
    return position >= 0 && uint64_t(position) <= m_length && F.Seek(position, CFile::begin) == position;
  }
  bool ReadAt(int64_t position, void* buffer, size_t count) {
    return SeekTo(position) && VltReadExact(F, buffer, count);
  }
  KwString TextAt(int index) {
    int32_t size;
    int64_t offset;
    if (!DirEntry(index, size, offset)) return KwString();
    std::vector<char> bytes(size_t(size) + 1, 0);
    if (!ReadAt(offset, bytes.data(), size_t(size))) return KwString();
    KwString text;
    return KwMultiByteToString(text, bytes.data());
  }
  void Report() {
    if (m_progress && m_progress->SetPos(m_done, m_total)) Fail(9, u"cancelled");
  }
  // The next list of the int pool; an item may not keep a count without its list.
  const int32_t* Take(int32_t n) {
    if (n < 0 || size_t(n) > (m_poolInts - m_cursor)) Fail(kVltErrBroken, u"an item list runs past the int pool");
    const int32_t* list = m_pool + m_cursor;
    m_cursor += size_t(n);
    return list;
  }
  template <class T>
  int32_t Records(const Entry& e, int32_t recordSize, std::vector<uint8_t>& out) {
    if (e.count <= 0) return 0;
    if ((uint64_t(e.count) + 1) * uint64_t(recordSize) > m_length)
      Fail(kVltErrReadFailed, u"an item block is cut short");
    out.resize(size_t(e.count + 1) * size_t(recordSize));
    if (!ReadAt(e.offset, out.data(), out.size())) Fail(kVltErrReadFailed, u"an item block is cut short");
    return e.count;
  }
  void ReadPool();
  void ReadItems();
  void ReadDbs();
  void ReadDisps();
  void ReadV6Body();
  _FILEPTR_S EntryV6(const uint8_t* p) const {
    _FILEPTR_S e;
    e.size = I32(p);
    e.count = I32(p + 4);
    std::memcpy(&e.offset, p + 8, 8);
    return e;
  }
  bool InsideV6(const _FILEPTR_S& e) const {
    return e.size > 0 && e.offset > 0 && uint64_t(m_base + e.offset) < m_length &&
           uint64_t(e.size) <= m_length - uint64_t(m_base + e.offset);
  }
  // The common end of every successful read.
  int Finish(int32_t version);
  // Runs a layout's reading and turns its failure into the caller's error code.
  template <class Body>
  int Run(Body body, int32_t version) {
    try {
      body();
    } catch (const Stop& s) {
      if (s.code >= 0) VltFail(m_error, s.code);  // the reason is the one Fail set
      return 0;
    } catch (const CFileException&) {
      return VltFail(m_error, kVltErrReadFailed, u"layer file: a read failed");
    }
    return Finish(version);
  }
  void ReadImage();

  VltLayer& L;
  CFile& F;
  int32_t* m_error;
  KwProgress* m_progress;
  int32_t m_options;
  bool m_oldest;
  int64_t m_base = 0;
  uint64_t m_length = 0;
  std::vector<uint8_t> m_dir, m_info;
  Entry m_items[6] = {};
  int64_t m_poolOffset = 0;
  int32_t m_poolLength = 0, m_poolPacked = 0;
  bool m_v6 = false;
  int32_t* m_pool = nullptr;
  size_t m_poolInts = 0, m_cursor = 0;
  int64_t m_done = 0, m_total = 0;
  // The first attribute table that could not be read (its index and code): the rest of
  // the layer is read, then the read fails with it rather than pass the loss over.
  int32_t m_dbFailed = -1, m_dbError = 0;
  // The first section that runs past the end of the file; the read fails with it too.
  int32_t m_cutSection = -1;
  void TableFailed(int32_t index, int32_t code) {
    if (m_dbFailed >= 0) return;
    m_dbFailed = index;
    m_dbError = code ? code : kVltErrBroken;
  }
};

void VltLayerNavOldReader::ReadPool() {
  const int64_t offset = m_poolOffset;
  const int32_t length = m_poolLength;
  const int32_t packed = m_poolPacked;
  if (length <= 0) return;
  if (length < 0 || uint64_t(length) > 64 * m_length + (1u << 20)) Fail(kVltErrBroken, u"the int pool size is absurd");
  const size_t bytes = size_t(length) + 1024;
  auto* pool = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!pool) Fail(kVltErrReadFailed, u"no memory for the int pool");
  L.SetIntPool(pool, bytes);
  if (packed > 0) {
    if (uint64_t(packed) > m_length) Fail(kVltErrReadFailed, u"the int pool is cut short");
    std::vector<uint8_t> in(static_cast<size_t>(packed));
    if (!ReadAt(offset, in.data(), in.size())) Fail(kVltErrReadFailed, u"the int pool is cut short");
    if (KwUncompress(pool, in.data(), in.size(), uint64_t(length), nullptr) != uint64_t(length))
      Fail(kVltErrBroken, u"the int pool cannot be inflated");
  } else if (uint64_t(length) > m_length || !ReadAt(offset, pool, size_t(length))) {
    Fail(kVltErrReadFailed, u"the int pool is cut short");
  }
  m_pool = reinterpret_cast<int32_t*>(pool);
  m_poolInts = size_t(length) / 4;
}

void VltLayerNavOldReader::ReadItems() {
  // A reader tried before this one may have left items whose lists point into its pool.
  L.FreeItems();
  L.SetIntPool(nullptr, 0);
  ReadPool();
  std::vector<uint8_t> recs;
  // Nodes.
  if (const int32_t n = Records<VltNode>(m_items[0], kOldNodeSize, recs); n > 0) {
    if (!L.ReserveNodes(n + 16)) Fail(kVltErrReadFailed, u"no memory for the nodes");
    for (int32_t i = 0; i <= n; ++i)
      VltLayer::ConvertOldNode(recs.data() + size_t(i) * kOldNodeSize, L.m_nodes.Items[i], L);
    m_done += n;
    Report();
    for (int32_t i = 1; i <= n; ++i) {
      VltNode& node = L.m_nodes.Items[i];
      node.Arcs = nullptr;
      if (node.IsLive() && node.ArcCount > 0)
        node.Arcs = const_cast<int32_t*>(Take(node.ArcCount));
      else
        node.ArcCount = 0;
      L.m_nodes.Count = i;
    }
  }
  // Arcs: the points are converted into arrays of their own.
  const int32_t arcSize = m_v6 ? kV6ArcSize : kOldArcSize;
  if (!m_v6 && m_items[1].count > 0 && int64_t(m_items[1].size) != (int64_t(m_items[1].count) + 1) * kOldArcSize)
    Fail(kVltErrBroken, u"the arc block has the wrong size");
  if (const int32_t n = Records<VltArc>(m_items[1], arcSize, recs); n > 0) {
    if (!L.ReserveArcs(n + 16)) Fail(kVltErrReadFailed, u"no memory for the arcs");
    for (int32_t i = 0; i <= n; ++i)
      VltLayer::ConvertOldArc(recs.data() + size_t(i) * size_t(arcSize), L.m_arcs.Items[i], L, m_v6);
    m_done += n;
    Report();
    for (int32_t i = 1; i <= n; ++i) {
      VltArc& arc = L.m_arcs.Items[i];
      if (arc.IsLive() && arc.PointCount > 0) {
        if (arc.PointCount > int32_t((m_poolInts - m_cursor) / 3))
          Fail(kVltErrBroken, u"arc points run past the int pool");
        const int32_t* g = Take(arc.PointCount * 3);
        auto* points = static_cast<_FPOINT*>(VltLayer::AllocBlock(size_t(arc.PointCount) * sizeof(_FPOINT)));
        if (!points) {
          arc.PointCount = 0;
          Fail(kVltErrReadFailed, u"no memory for the arc points");
        }
        for (int32_t k = 0; k < arc.PointCount; ++k) {
          points[k] = _FPOINT{};
          L.GridToNative(_LPOINT{g[3 * k], g[3 * k + 1], g[3 * k + 2]}, points[k]);
        }
        arc.Points = points;
      } else {
        arc.PointCount = 0;
      }
      L.m_arcs.Count = i;
    }
  }
  // Polygons, the root first: it keeps only its child list.
  const int32_t polSize = m_oldest ? kOldestPolSize : kOldPolSize;
  if (const int32_t n = Records<VltPol>(m_items[2], polSize, recs); n > 0) {
    if (!L.ReservePols(n + 16)) Fail(kVltErrReadFailed, u"no memory for the polygons");
    for (int32_t i = 0; i <= n; ++i)
      VltLayer::ConvertOldPol(recs.data() + size_t(i) * size_t(polSize), L.m_pols.Items[i], L, !m_oldest);
    m_done += n;
    Report();
    for (int32_t i = 0; i <= n; ++i) {
      VltPol& pol = L.m_pols.Items[i];
      if (i == 0 || pol.IsLive()) {
        if (i > 0 && pol.PBACount > 0)
          pol.PBA = const_cast<int32_t*>(Take(pol.PBACount));
        else
          pol.PBACount = 0;
        if (pol.PCHCount > 0)
          pol.PCH = const_cast<int32_t*>(Take(pol.PCHCount));
        else
          pol.PCHCount = 0;
      } else {
        pol.PBACount = pol.PCHCount = 0;
      }
      L.m_pols.Count = i;
    }
  }
  // Points.
  if (const int32_t n = Records<VltPnt>(m_items[3], kOldPntSize, recs); n > 0) {
    if (!L.ReservePnts(n + 16)) Fail(kVltErrReadFailed, u"no memory for the points");
    for (int32_t i = 0; i <= n; ++i)
      VltLayer::ConvertOldPnt(recs.data() + size_t(i) * kOldPntSize, L.m_pnts.Items[i], L);
    m_done += n;
    Report();
    L.m_pnts.Count = n;
  }
  // Normal points.
  if (const int32_t n = Records<VltNrmPnt>(m_items[4], kOldNrmPntSize, recs); n > 0) {
    if (!L.ReserveNrmPnts(n + 16)) Fail(kVltErrReadFailed, u"no memory for the normal points");
    for (int32_t i = 0; i <= n; ++i)
      VltLayer::ConvertOldNrmPnt(recs.data() + size_t(i) * kOldNrmPntSize, L.m_nrmPnts.Items[i], &L);
    L.m_nrmPnts.Count = n;
  }
  // Unions are added afresh: each takes the next id of its members' kind.
  if (const int32_t n = Records<VltUnion>(m_items[5], kOldUnionSize, recs); n > 0) {
    m_done += n;
    Report();
    std::vector<int32_t> ids;
    for (int32_t i = 1; i <= n; ++i) {
      const uint8_t* rec = recs.data() + size_t(i) * kOldUnionSize;
      const int32_t members = I32(rec + 44);
      if (rec[0] != kVltLive || members <= 0) continue;
      if (size_t(members) > (m_poolInts - m_cursor) / 2) Fail(kVltErrBroken, u"union members run past the int pool");
      const int32_t* list = Take(members * 2);
      const int32_t kind = reinterpret_cast<const uint8_t*>(list)[0];
      ids.resize(size_t(members));
      for (int32_t k = 0; k < members; ++k) ids[size_t(k)] = list[2 * k + 1];
      const int32_t id = L.AddUnion(kind, kVltLive, members, ids.data());
      if (VltUnion* un = id ? L.GetUnion(kind, id, true) : nullptr) {
        un->TM = uint32_t(I32(rec + 8));
        un->Pilot = I32(rec + 12);
      }
    }
  }
  // Older bodies carry no guarantee that their references agree.
  L.m_droppedRefs = L.DropDanglingRefs();
}

void VltLayerNavOldReader::ReadDbs() {
  int32_t size;
  int64_t offset;
  const int32_t dirSize = m_oldest ? kOldestDbDirSize : kOldDbDirSize;
  if (!DirEntry(2, size, offset)) return;
  std::vector<uint8_t> dir(static_cast<size_t>(dirSize));
  if (!ReadAt(offset, dir.data(), dir.size()) || I32(dir.data()) != dirSize) return TableFailed(0, kVltErrReadFailed);
  const int32_t version = m_oldest ? I32(dir.data() + 84) : 0;
  static const int32_t kKinds[5] = {kVltKindNode, kVltKindArc, kVltKindPol, kVltKindPnt, kVltKindMeshCell};
  for (int index = 0; index < 5; ++index) {
    const int32_t at = I32(dir.data() + 4 + index * 4);
    VltDb* db = L.GetDb(kKinds[index]);
    if (at == 0 || !db) continue;
    const int64_t position = at + (m_oldest ? 0 : m_base);
    if (!SeekTo(position)) {
      TableFailed(index, kVltErrReadFailed);
      continue;
    }
    int32_t code = 0;
    const int ok = m_oldest ? db->ReadRazOldest(F, &code, nullptr) : db->ReadRazOld(F, &code, nullptr, 255);
    if (!ok) {
      TableFailed(index, code);
      continue;
    }
    db->SetModified(0);
    uint8_t kept = dir[size_t(68 + index)];
    if (m_oldest) kept = VltLayer::OldestDbTitleKept(db->GetName(), kept, version);
    L.SetDbTitleKept(kKinds[index], kept);
  }
  for (int32_t kind = 1; kind <= 4; ++kind) L.SyncDbSelection(kind);
}

void VltLayerNavOldReader::ReadDisps() {
  constexpr int32_t kRecord = 152, kRecords = 12;
  int32_t size;
  int64_t offset;
  if (!DirEntry(3, size, offset)) return;
  const int32_t headSize = m_oldest ? 84 : 80;
  uint8_t head[84] = {};
  if (!ReadAt(offset, head, size_t(headSize)) || I32(head) != headSize || I32(head + 4) != kRecord) return;
  const int64_t records = m_oldest ? int64_t(I32(head + 16)) : offset + headSize;
  std::vector<uint8_t> blocks(static_cast<size_t>(kRecord * kRecords));
  if (!ReadAt(records, blocks.data(), blocks.size())) return;
  // Node, arc, polygon, point and mesh cell, each normal then background.
  for (size_t i = 0; i < 10; ++i) L.m_disp[i] = ConvertOldLayerDisp(blocks.data() + i * kRecord);
}

void VltLayerNavOldReader::ReadImage() {
  constexpr int32_t kSection = 748;
  int32_t size;
  int64_t offset;
  if (!DirEntry(4, size, offset)) return;
  std::vector<uint8_t> section(static_cast<size_t>(kSection));
  if (!ReadAt(offset, section.data(), section.size()) || I32(section.data()) != kSection) return;
  const uint8_t* r = section.data() + 4;
  LayerBkImage& image = L.m_bkImage;
  image.Disp = r[0];
  image.Level = r[1];
  image.TransparentFlag = r[2];
  image.Preview = r[3];
  char path[261] = {};
  std::memcpy(path, r + 8, 260);
  KwString text;
  image.ImagePath = KwMultiByteToString(text, path);
  image.Color = COLORREF(I32(r + 268));
  image.TransparentColor = COLORREF(I32(r + 272));
  image.ImageMode = I32(r + 276);
  image.Alpha = I32(r + 284);
  if (image.ImageMode != 1) return;
  const bool relative = !m_oldest && I32(section.data() + 684) != 0;
  const int64_t body = I32(r + 280) + (relative ? m_base : 0);
  if (body <= 0 || !SeekTo(body)) return;
  std::unique_ptr<VltLayerImage> kept = VltLayerCreateImage();
  L.m_image.reset();
  if (kept->ReadBody(F, int64_t(m_length) - body)) L.m_image = std::move(kept);
}

int VltLayerNavOldReader::Read() {
  m_base = int64_t(F.GetPosition());
  m_length = F.GetLength();
  return Run(
      [&] {
        VltFileHeader header;
        if (!header.ReadFrom(F)) Fail(kVltErrReadFailed, u"the header is cut short");
        int32_t code = 0;
        const bool layer = header.Check(&code, nullptr) && header.GetKind() == VltFileHeader::kLegacyLayer;
        if (!layer || (!m_oldest && header.GetVersion() < 5)) {
          if (m_error) *m_error = kVltErrOtherKind;
          throw Stop{-1};
        }
        const int32_t dirSize = m_oldest ? kOldestDirSize : kOldDirSize;
        m_dir.assign(size_t(dirSize), 0);
        if (!VltReadExact(F, m_dir.data(), m_dir.size())) Fail(kVltErrReadFailed, u"the directory is cut short");
        if (I32(m_dir.data()) != dirSize) Fail(kVltErrBroken, u"the directory has the wrong size");

        const KwString name = TextAt(0);
        L.VltBase::SetName(name.c_str());
        if (m_progress && !name.empty()) m_progress->SetStatusText(name);

        const int32_t infoSize = m_oldest ? kOldestInfoSize : kOldInfoSize;
        int32_t size;
        int64_t offset;
        if (!DirEntry(1, size, offset) || size != infoSize) Fail(kVltErrBroken, u"the information block is missing");
        m_info.assign(size_t(infoSize), 0);
        if (!ReadAt(offset, m_info.data(), m_info.size()) || I32(m_info.data()) != infoSize)
          Fail(kVltErrBroken, u"the information block is damaged");
        const uint8_t* info = m_info.data();
        CoordInfoData coord;
        double z[2];
        const double* zp = nullptr;
        if (!m_oldest) {
          z[0] = F64(info + 424);
          z[1] = F64(info + 432);
          zp = z;
        } else if (I32(info + 636) == 1) {
          z[0] = F64(info + 640);
          z[1] = F64(info + 648);
          zp = z;
        }
        CoordInfoData::FromLegacy(
            coord, std::span<const uint8_t, CoordInfoData::kLegacySize>(info + 4, CoordInfoData::kLegacySize), zp);
        L.SetCoordParam(coord);
        L.Recalc();
        const int32_t itemsAt = m_oldest ? 432 : 688;
        const bool relative = !m_oldest && I32(info + 892) != 0;
        int64_t total = 0;
        for (int k = 0; k < 6; ++k) {
          const uint8_t* e = info + itemsAt + k * 12;
          m_items[k] = Entry{I32(e), I32(e + 4) + (relative ? m_base : 0), I32(e + 8)};
          total += std::max(0, m_items[k].count);
        }
        {
          const int32_t at = m_oldest ? 424 : 680;
          m_poolOffset = I32(info + at) + (relative ? m_base : 0);
          m_poolLength = I32(info + at + 4);
          m_poolPacked = I32(info + (m_oldest ? 624 : 880));
        }
        L.m_nodes.FileCount = std::max(0, m_items[0].count);
        L.m_arcs.FileCount = std::max(0, m_items[1].count);
        L.m_pols.FileCount = std::max(0, m_items[2].count);
        L.m_pnts.FileCount = std::max(0, m_items[3].count);
        if (m_oldest) {
          L.PolType = I32(info + 628);
          L.PolFillLevel = I32(info + 632);
        } else {
          L.PolType = info[884];
          L.PolCPosType = info[885];
          L.PolFillLevel = I32(info + 888);
          L.NoTextAlign = I32(info + 896);
          L.TextInScreen = I32(info + 900);
          L.NoAttrInq = I32(info + 904);
        }
        m_total = total;
        if (m_options & VltLayer::kNavItems) ReadItems();
        if (m_oldest || (m_options & VltLayer::kNavDbs)) ReadDbs();
        ReadDisps();
        if (m_options & VltLayer::kNavImage) ReadImage();

        if (DirEntry(5, size, offset) && size >= kOldRenderSize) {
          std::vector<uint8_t> names(static_cast<size_t>(kOldRenderSize));
          if (ReadAt(offset, names.data(), names.size()) && I32(names.data()) == kOldRenderSize) {
            const int32_t count = std::min(I32(names.data() + 4), 4);
            static const int32_t kKinds[4] = {kVltKindNode, kVltKindArc, kVltKindPol, kVltKindPnt};
            for (int32_t k = 0; k < count; ++k) {
              char text[257] = {};
              std::memcpy(text, names.data() + 8 + k * 256, 256);
              KwString name16;
              L.SetRenderName(kKinds[k], KwMultiByteToString(name16, text).c_str());
            }
          }
        }
        if (DirEntry(6, size, offset)) L.SetPathName(TextAt(6));
        if (DirEntry(7, size, offset)) L.SetMemo(TextAt(7));
        if (DirEntry(8, size, offset) && size >= int32_t(ScaleDispControl::kSize)) {
          uint8_t scale[ScaleDispControl::kSize];
          if (ReadAt(offset, scale, sizeof scale)) {
            KwBinaryReader in(std::span<const uint8_t>(scale, sizeof scale));
            L.m_scaleDisp.Read(in);
          }
        }
        if (m_oldest) {
          const int32_t end = I32(m_dir.data() + 16);
          if (end > 0) SeekTo(end);
        }
      },
      m_oldest ? 400 : 500);
}

int VltLayerNavOldReader::Finish(int32_t version) {
  L.Recalc();
  if (L.GetPackOnLoad()) L.PackItems();
  L.SetModified(0);
  if (m_progress) m_progress->End();
  L.StampRead(VltNowDate());
  L.SetFormatVersion(version);
  if (m_cutSection >= 0)
    return VltFail(m_error, kVltErrReadFailed,
                   KwFormat(u"layer file: section %d runs past the end of the file", m_cutSection));
  if (m_dbFailed >= 0)
    return VltFail(
        m_error, m_dbError,
        KwString(u"layer file: an attribute table cannot be read (") + KwString(1, char16_t(u'0' + m_dbFailed)) + u")");
  if (m_error) *m_error = 0;
  return 1;
}

int VltLayerNavOldReader::ReadV6(int64_t start) {
  constexpr int32_t kDirSize = 3088, kInfoSize = 1996;
  m_v6 = true;
  m_base = start;
  m_length = F.GetLength();
  return Run(
      [&] {
        m_dir.assign(size_t(kDirSize), 0);
        if (!VltReadExact(F, m_dir.data(), m_dir.size())) Fail(kVltErrReadFailed, u"the directory is cut short");
        if (I32(m_dir.data()) != kDirSize) Fail(kVltErrBroken, u"the directory has the wrong size");
        L.SetDenyFlags(0, I32(m_dir.data() + 12));
        L.m_order = I32(m_dir.data() + 16);
        auto dir = [&](int index) { return EntryV6(m_dir.data() + 1040 + index * 16); };

        KwString name;
        ReadSectionStringV6(F, dir(0), name, m_base, 0);
        L.VltBase::SetName(name.c_str());
        if (m_progress && !name.empty()) m_progress->SetStatusText(name);

        m_info.assign(size_t(kInfoSize), 0);
        if (!dir(1).IsPresent() || !ReadSectionV6(F, dir(1), m_info.data(), kInfoSize, 1, m_base, 0) ||
            I32(m_info.data()) != kInfoSize)
          Fail(kVltErrBroken, u"the information section is damaged");
        const uint8_t* info = m_info.data();
        CoordInfoData coord;
        if (coord.FromBytes(std::span<const uint8_t>(info + 4, CoordInfoData::kSize))) L.SetCoordParam(coord);
        L.Recalc();
        L.PolType = info[696];
        L.PolCPosType = info[697];
        L.PolFillLevel = I32(info + 700);
        L.NoTextAlign = info[704];
        L.TextInScreen = info[705];
        L.NoAttrInq = info[706];
        L.NoQDisp = info[707] & 1;
        L.NoQDispBk = (info[707] >> 1) & 1;
        m_poolOffset = m_base + I32(info + 708);
        m_poolLength = I32(info + 712);
        m_poolPacked = 0;
        for (int k = 0; k < 6; ++k) {
          const _FILEPTR_S e = EntryV6(info + 716 + k * 16);
          m_items[k] = Entry{e.count, m_base + e.offset, e.size};
          if (k < 5) m_total += std::max(0, e.count);
        }
        L.m_nodes.FileCount = std::max(0, m_items[0].count);
        L.m_arcs.FileCount = std::max(0, m_items[1].count);
        L.m_pols.FileCount = std::max(0, m_items[2].count);
        L.m_pnts.FileCount = std::max(0, m_items[3].count);
        L.m_nrmPnts.FileCount = std::max(0, m_items[4].count);
        if (m_options & VltLayer::kNavItems) ReadItems();
        ReadV6Body();
      },
      600);
}

// Everything after the items; a damaged section here is passed over and what was read stays.
void VltLayerNavOldReader::ReadV6Body() {
  auto dir = [&](int index) { return EntryV6(m_dir.data() + 1040 + index * 16); };
  static const int32_t kKinds[5] = {kVltKindNode, kVltKindArc, kVltKindPol, kVltKindPnt, kVltKindMeshCell};
  if ((m_options & VltLayer::kNavDbs) && InsideV6(dir(2))) {
    std::vector<uint8_t> dbs(static_cast<size_t>(1300));
    if (ReadSectionV6(F, dir(2), dbs.data(), 1300, 1, m_base, 0) && I32(dbs.data()) == 1300) {
      for (int index = 0; index < 5; ++index) {
        const _FILEPTR_S e = EntryV6(dbs.data() + 20 + index * 16);
        VltDb* db = L.GetDb(kKinds[index]);
        if (!db || e.size == 0) continue;
        if (!InsideV6(e) || !SeekTo(m_base + e.offset)) {
          TableFailed(index, kVltErrReadFailed);
          continue;
        }
        int32_t code = 0;
        if (!db->ReadBody(F, &code, nullptr)) {
          TableFailed(index, code);
          continue;
        }
        db->SetModified(0);
        L.SetDbTitleKept(kKinds[index], dbs[size_t(4 + index)]);
      }
      for (int32_t kind = 1; kind <= 4; ++kind) L.SyncDbSelection(kind);
    }
  }
  const _FILEPTR_S disp = dir(3);
  if (disp.count > 0 && disp.offset > 0 && SeekTo(m_base + disp.offset)) {
    for (int32_t index = 0; index < std::min(disp.count, 5); ++index)
      for (int set = 0; set < 2; ++set) L.m_disp[size_t(2 * index + set)].Read(F);
  }
  if ((m_options & VltLayer::kNavImage) && InsideV6(dir(4))) {
    uint8_t image[144] = {};
    if (ReadSectionV6(F, dir(4), image, 144, 1, m_base, 0) && I32(image) == 144 &&
        ReadSectionObjectV6(F, EntryV6(image + 16), &L.m_bkImage, m_base, 0)) {
      const _FILEPTR_S body = EntryV6(image + 32);
      if (L.m_bkImage.ImageMode == 1 && InsideV6(body) && SeekTo(m_base + body.offset)) {
        std::unique_ptr<VltLayerImage> kept = VltLayerCreateImage();
        L.m_image.reset();
        if (kept->ReadBody(F, body.size)) L.m_image = std::move(kept);
      }
    }
  }
  if (InsideV6(dir(5))) {
    uint8_t names[176] = {};
    if (ReadSectionV6(F, dir(5), names, 176, 1, m_base, 0) && I32(names) == 176)
      for (int k = 0; k < 4; ++k) {
        KwString text;
        ReadSectionStringV6(F, EntryV6(names + 16 + k * 16), text, m_base, 0);
        L.SetRenderName(kKinds[k], text.c_str());
      }
  }
  KwString text;
  if (ReadSectionStringV6(F, dir(6), text, m_base, 0)) L.SetPathName(text);
  if (ReadSectionStringV6(F, dir(7), text, m_base, 0)) L.SetMemo(text);
  if (InsideV6(dir(8))) {
    uint8_t scale[ScaleDispControl::kSize] = {};
    if (ReadSectionV6(F, dir(8), scale, int32_t(sizeof scale), 1, m_base, 0)) {
      KwBinaryReader in(std::span<const uint8_t>(scale, sizeof scale));
      L.m_scaleDisp.Read(in);
    }
  }
  const _FILEPTR_S curves = dir(9);
  if ((m_options & 0x09) == 0x09 && curves.count > 0 && InsideV6(curves) && SeekTo(m_base + curves.offset)) {
    L.m_arcCurves->ReadOld(F, L);
    L.m_arcCurves->Prune();
  }
  const bool sections = (m_options & VltLayer::kNavBaseSections) != 0;
  if (sections && dir(10).count > 0) L.ReadBlobsSectionV6(F, dir(10), m_base);
  if (sections && dir(11).count > 0) L.ReadNamedBlobSectionV6(F, dir(11), m_base);
  if (dir(12).count > 0) L.ReadKeyPairsSectionV6(F, dir(12), m_base);
  if (sections && dir(13).count > 0) L.ReadNamedTextSectionV6(F, dir(13), m_base);
  if (dir(14).count > 0) L.ReadXmlObjectSection(F, dir(14).ToFilePtr(), m_base);
}

int VltLayer::ReadNavV6(CFile& file, int32_t* error, KwProgress* progress, int32_t options) {
  const int64_t start = int64_t(file.GetPosition());
  VltInfoBlockV6 block;
  int32_t code = 0;
  bool v6 = false;
  try {
    v6 = block.Read(&file, &code) && block.GetKind() == VltInfoBlock::kKindLayer && block.GetFormat() > 1535;
  } catch (const CFileException&) {
    v6 = false;
  }
  if (v6) return VltLayerNavOldReader(*this, file, error, progress, options, false).ReadV6(start);
  file.Seek(start, CFile::begin);
  return ReadNavOld(file, error, progress, options);
}

int VltLayer::ReadNavOld(CFile& file, int32_t* error, KwProgress* progress, int32_t options) {
  const int64_t start = int64_t(file.GetPosition());
  int32_t code = 0;
  if (VltLayerNavOldReader(*this, file, &code, progress, options, false).Read()) {
    if (error) *error = 0;
    return 1;
  }
  if (code != kVltErrOtherKind) return VltFail(error, code ? code : kVltErrBroken);
  file.Seek(start, CFile::begin);
  code = 0;
  if (!ReadNavOldest(file, &code, progress, options)) return VltFail(error, kVltErrOtherKind);
  if (error) *error = 0;
  return 1;
}

int VltLayer::ReadNavOldest(CFile& file, int32_t* error, KwProgress* progress, int32_t options) {
  return VltLayerNavOldReader(*this, file, error, progress, options, true).Read();
}

int VltLayer::ReadOldBody(CFile& file, int32_t* error, KwProgress* progress, int32_t options) {
  VltNotifyLevelScope quiet(0);
  const int64_t start = int64_t(file.GetPosition());
  int result = ReadNavOld(file, error, progress, options);
  if (!result) {
    file.Seek(start, CFile::begin);
    result = ReadNavOldest(file, error, progress, options);
  }
  if (result) StampRead(VltNowDate());
  return result;
}
