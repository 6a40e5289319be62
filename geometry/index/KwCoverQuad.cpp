#include "geometry/index/KwCoverQuad.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "geometry/core/RectOutcode.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"

namespace {

// The quadrant boxes of a node, in child order.
void Quadrants(const _FRECT& b, _FRECT out[4]) {
  const double w = (b.maxx - b.minx) / 2, h = (b.maxy - b.miny) / 2;
  out[0] = {b.minx, b.miny, b.minx + w, b.miny + h};
  out[1] = {b.minx, b.miny + h, b.minx + w, b.maxy};
  out[2] = {b.minx + w, b.miny, b.maxx, b.miny + h};
  out[3] = {b.minx + w, b.miny + h, b.maxx, b.maxy};
}

bool Overlaps(const _FRECT& a, const _FRECT& b) { return RectOutsideRect(a, b) == 0; }
bool Contains(const _FRECT& box, const _FPOINT& p) { return PointRectOutcode(p, box) == 0; }

template <class Node>
void MakeChildren(Node& node) {
  _FRECT q[4];
  Quadrants(node.box, q);
  for (int i = 0; i < 4; ++i) {
    node.children[i] = std::make_unique<Node>();
    node.children[i]->box = q[i];
    node.children[i]->depth = node.depth + 1;
  }
}

int32_t InsertBox(KwCoverQuad::KwCoverQuadNode& node, const KwIdRect& item) {
  if (!Overlaps(item.box, node.box)) return 0;
  if (!node.IsLeaf()) {
    for (auto& c : node.children) InsertBox(*c, item);
    return 1;
  }
  node.items.push_back(item);
  if (node.depth >= KwCoverQuad::MaxDepth || node.items.size() <= KwCoverQuad::MaxLeafItems) return 1;
  node.Split();
  return 1;
}

// Visits the leaves that the query touches, children in order; returns the sum of what
// the leaf visitor returns.
template <class Node, class Touches, class Leaf>
int32_t Query(const Node& node, const Touches& touches, const Leaf& leaf) {
  if (!touches(node.box)) return 0;
  if (node.children[0]) {
    int32_t sum = 0;
    for (const auto& c : node.children) sum += Query(*c, touches, leaf);
    return sum;
  }
  return leaf(node);
}

// Counts matching items of a leaf, last stored first, marking their ids.
template <class Match>
int32_t MarkLeaf(const KwCoverQuad::KwCoverQuadNode& leaf, const Match& match, std::vector<uint8_t>* flags) {
  int32_t count = 0;
  for (auto it = leaf.items.rbegin(); it != leaf.items.rend(); ++it) {
    if (!match(it->box)) continue;
    if (flags && it->id >= 0 && static_cast<size_t>(it->id) < flags->size()) (*flags)[it->id] = 1;
    ++count;
  }
  return count;
}

}  // namespace

void KwCoverQuad::KwCoverQuadNode::Split() {
  MakeChildren(*this);
  for (int c = 0; c < 4; ++c)
    for (auto it = items.rbegin(); it != items.rend(); ++it) InsertBox(*children[c], *it);
  items.clear();
  items.shrink_to_fit();
}

KwCoverQuad::~KwCoverQuad() = default;

void KwCoverQuad::Create(const _FRECT& box, int32_t flagCount) {
  m_root = std::make_unique<KwCoverQuadNode>();
  m_root->box = box;
  m_flags.assign(static_cast<size_t>(std::max(flagCount, 0)), 0);
}

int32_t KwCoverQuad::Insert(int32_t id, const _FRECT& box) {
  if (!m_root) return 0;
  return InsertBox(*m_root, KwIdRect{id, box});
}

namespace {

// A hit test: leaves the query touches, items that match, flags marked in the caller's
// buffer or, without one, in the index's own cleared buffer when it has one.
template <class Touches, class Match>
int32_t Hit(const KwCoverQuad::KwCoverQuadNode* root, std::vector<uint8_t>& own, std::vector<uint8_t>* flags,
            const Touches& touches, const Match& match) {
  if (!root) return 0;
  if (!flags && !own.empty()) {
    std::fill(own.begin(), own.end(), 0);
    flags = &own;
  }
  return Query(*root, touches, [&](const KwCoverQuad::KwCoverQuadNode& leaf) { return MarkLeaf(leaf, match, flags); });
}

}  // namespace

int32_t KwCoverQuad::HitPoint(const _FPOINT& p, std::vector<uint8_t>* flags) {
  const auto inBox = [&](const _FRECT& b) { return Contains(b, p); };
  return Hit(m_root.get(), m_flags, flags, inBox, inBox);
}

int32_t KwCoverQuad::HitRect(const _FRECT& box, std::vector<uint8_t>* flags) {
  const auto overlaps = [&](const _FRECT& b) { return Overlaps(box, b); };
  return Hit(m_root.get(), m_flags, flags, overlaps, overlaps);
}

namespace {

// A hit test into the caller's flags that lists every id it newly flags.
template <class Touches, class Match>
int32_t HitCollect(const KwCoverQuad::KwCoverQuadNode* root, std::vector<uint8_t>& flags,
                   std::vector<int32_t>& marked, const Touches& touches, const Match& match) {
  if (!root) return 0;
  return Query(*root, touches, [&](const KwCoverQuad::KwCoverQuadNode& leaf) {
    int32_t count = 0;
    for (auto it = leaf.items.rbegin(); it != leaf.items.rend(); ++it) {
      if (!match(it->box)) continue;
      ++count;
      if (it->id < 0 || static_cast<size_t>(it->id) >= flags.size() || flags[size_t(it->id)]) continue;
      flags[size_t(it->id)] = 1;
      marked.push_back(it->id);
    }
    return count;
  });
}

}  // namespace

int32_t KwCoverQuad::HitRect(const _FRECT& box, std::vector<uint8_t>& flags, std::vector<int32_t>& marked) {
  const auto overlaps = [&](const _FRECT& b) { return Overlaps(box, b); };
  return HitCollect(m_root.get(), flags, marked, overlaps, overlaps);
}

int32_t KwCoverQuad::HitPoint(const _FPOINT& p, std::vector<uint8_t>& flags, std::vector<int32_t>& marked) {
  const auto inBox = [&](const _FRECT& b) { return Contains(b, p); };
  return HitCollect(m_root.get(), flags, marked, inBox, inBox);
}

int32_t KwCoverQuad::CollectAtPoint(const _FPOINT& p, std::vector<int32_t>& ids) const {
  if (!m_root) return 0;
  return Query(
      *m_root, [&](const _FRECT& b) { return Contains(b, p); },
      [&](const KwCoverQuadNode& leaf) {
        int32_t n = 0;
        for (auto it = leaf.items.rbegin(); it != leaf.items.rend(); ++it)
          if (Contains(it->box, p)) {
            ids.push_back(it->id);
            ++n;
          }
        return n;
      });
}

// ---------------------------------------------------------------------------------------
// Stored form

namespace {

constexpr size_t kArchiveBuffer = 4u << 20;
// Deeper than any index builds (the split limits stop at a few levels); a damaged image
// that claims more is refused rather than followed down.
constexpr int kMaxLoadDepth = 64;

// Collects records in memory and hands them to the file in blocks of 4 MiB.
class ArchiveOut {
 public:
  explicit ArchiveOut(CFile& f) : m_file(f) {}
  KwBinaryWriter& Data() { return m_data; }
  void MaybeFlush() {
    if (m_data.Buffer().size() >= kArchiveBuffer) Flush();
  }
  void Flush() {
    const std::vector<uint8_t> bytes = m_data.TakeBuffer();
    if (!bytes.empty()) m_file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    m_data = KwBinaryWriter();
  }

 private:
  CFile& m_file;
  KwBinaryWriter m_data;
};

void WriteRect(KwBinaryWriter& w, const _FRECT& r) {
  w.WriteF64(r.minx);
  w.WriteF64(r.miny);
  w.WriteF64(r.maxx);
  w.WriteF64(r.maxy);
}

void SaveNode(ArchiveOut& out, const KwCoverQuad::KwCoverQuadNode& node) {
  KwBinaryWriter& w = out.Data();
  w.WriteI32(kCoverQuadNodeSize);
  w.WriteU32(node.IsLeaf() ? static_cast<uint32_t>(node.items.size()) : 0);
  w.WriteI32(node.IsLeaf() ? 0 : 1);
  w.WriteI32(0);
  if (!node.IsLeaf()) {
    for (const auto& c : node.children) SaveNode(out, *c);
    return;
  }
  for (const KwIdRect& item : node.items) {
    w.WriteI32(item.id);
    w.WriteI32(0);
    WriteRect(w, item.box);
    out.MaybeFlush();
  }
  out.MaybeFlush();
}

// Reads the file in blocks of 4 MiB and knows how many bytes remain in the file.
class ArchiveIn {
 public:
  explicit ArchiveIn(CFile& f) : m_file(f) {
    const uint64_t pos = f.GetPosition(), len = f.GetLength();
    m_remaining = len > pos ? len - pos : 0;
  }
  uint64_t Remaining() const { return m_remaining; }
  uint64_t Consumed() const { return m_consumed; }
  // Fills dst with exactly n bytes, or false at the end of the data.
  bool Get(void* dst, size_t n) {
    if (n > m_remaining) return false;
    auto* out = static_cast<uint8_t*>(dst);
    while (n > 0) {
      if (m_at == m_buf.size()) {
        m_buf.resize(static_cast<size_t>(std::min<uint64_t>(kArchiveBuffer, m_remaining)));
        const uint32_t got = m_file.Read(m_buf.data(), static_cast<uint32_t>(m_buf.size()));
        m_buf.resize(got);
        m_at = 0;
        m_unread += got;
        if (got == 0) return false;
      }
      const size_t take = std::min(n, m_buf.size() - m_at);
      std::memcpy(out, m_buf.data() + m_at, take);
      out += take;
      m_at += take;
      n -= take;
      m_remaining -= take;
      m_consumed += take;
      m_unread -= take;
    }
    return true;
  }
  // Leaves the file just after the data consumed.
  void Close() {
    if (m_unread) m_file.Seek(-static_cast<int64_t>(m_unread), CFile::current);
    m_unread = 0;
  }

 private:
  CFile& m_file;
  std::vector<uint8_t> m_buf;
  size_t m_at = 0;
  uint64_t m_remaining = 0;
  uint64_t m_consumed = 0;
  uint64_t m_unread = 0;
};

_FRECT ReadRect(KwBinaryReader& r) {
  _FRECT b;
  b.minx = r.F64();
  b.miny = r.F64();
  b.maxx = r.F64();
  b.maxy = r.F64();
  return b;
}

bool LoadNode(ArchiveIn& in, KwCoverQuad::KwCoverQuadNode& node) {
  uint8_t rec[kCoverQuadNodeSize];
  if (!in.Get(rec, sizeof rec)) return false;
  KwBinaryReader r{std::span<const uint8_t>(rec)};
  const int32_t size = r.I32();
  const uint32_t count = r.U32();
  const int32_t split = r.I32();
  if (size != kCoverQuadNodeSize) return false;
  if (split > 0) {
    if (node.depth >= kMaxLoadDepth) return false;
    MakeChildren(node);
    for (auto& c : node.children)
      if (!LoadNode(in, *c)) return false;
    return true;
  }
  if (static_cast<uint64_t>(count) * kCoverQuadItemSize > in.Remaining()) return false;
  node.items.resize(count);
  uint8_t item[kCoverQuadItemSize];
  for (KwIdRect& it : node.items) {
    if (!in.Get(item, sizeof item)) return false;
    KwBinaryReader ir{std::span<const uint8_t>(item)};
    it.id = ir.I32();
    ir.Skip(4);
    it.box = ReadRect(ir);
  }
  return true;
}

}  // namespace

int64_t KwCoverQuad::Save(CFile* file) {
  if (!file || !m_root) return 0;
  const uint64_t start = file->GetPosition();
  try {
    ArchiveOut out(*file);
    KwBinaryWriter& w = out.Data();
    w.WriteI32(kCoverQuadHeaderSize);
    w.WriteI32(kCoverQuadVersion);
    WriteRect(w, m_root->box);
    w.WriteZeros(64);
    SaveNode(out, *m_root);
    out.Flush();
  } catch (const CFileException&) {
    return 0;
  }
  return static_cast<int64_t>(file->GetPosition() - start);
}

int64_t KwCoverQuad::Load(CFile* file) {
  if (!file) return 0;
  const uint64_t start = file->GetPosition();
  ArchiveIn in(*file);
  uint8_t header[kCoverQuadHeaderSize];
  auto fail = [&] {
    file->Seek(static_cast<int64_t>(start), CFile::begin);
    return int64_t{0};
  };
  if (!in.Get(header, sizeof header)) return fail();
  KwBinaryReader r{std::span<const uint8_t>(header)};
  if (r.I32() != kCoverQuadHeaderSize) return fail();
  r.I32();  // version, not checked
  auto root = std::make_unique<KwCoverQuadNode>();
  root->box = ReadRect(r);
  if (!LoadNode(in, *root)) return fail();
  in.Close();
  m_root = std::move(root);
  return static_cast<int64_t>(in.Consumed());
}

// ---------------------------------------------------------------------------------------
// Point index

namespace {

int32_t InsertPoint(KwCoverQuadP::KwCoverQuadPNode& node, const KwIdPoint& item) {
  if (!Contains(node.box, item.point)) return 0;
  if (node.children[0]) {
    for (auto& c : node.children)
      if (InsertPoint(*c, item)) return 1;
    return 1;
  }
  node.items.push_back(item);
  if (node.depth >= KwCoverQuadP::MaxDepth || node.items.size() <= KwCoverQuadP::MaxLeafItems) return 1;
  MakeChildren(node);
  // Redistributed like boxes: a point on a dividing line goes to every child holding it.
  for (auto& c : node.children)
    for (auto it = node.items.rbegin(); it != node.items.rend(); ++it) InsertPoint(*c, *it);
  node.items.clear();
  node.items.shrink_to_fit();
  return 1;
}

}  // namespace

KwCoverQuadP::~KwCoverQuadP() = default;

void KwCoverQuadP::Create(const _FRECT& box) {
  m_root = std::make_unique<KwCoverQuadPNode>();
  m_root->box = box;
}

int32_t KwCoverQuadP::Insert(int32_t id, const _FPOINT& p) {
  if (!m_root) return 0;
  return InsertPoint(*m_root, KwIdPoint{id, p});
}

int32_t KwCoverQuadP::CollectInRect(const _FRECT& box, std::vector<int32_t>& ids) const {
  if (!m_root) return 0;
  return Query(
      *m_root, [&](const _FRECT& b) { return Overlaps(box, b); },
      [&](const KwCoverQuadPNode& leaf) {
        int32_t n = 0;
        for (auto it = leaf.items.rbegin(); it != leaf.items.rend(); ++it)
          if (Contains(box, it->point)) {
            ids.push_back(it->id);
            ++n;
          }
        return n;
      });
}
