// Readers of the three older attribute-table bodies: v6 (UTF-16 texts, 16-byte directory
// entries), old and oldest (multibyte texts behind the 496-byte legacy header). Each
// converts what it finds into the current table: fields through the older field records,
// text cells through SetValue into the text heaps, compound cells widened into the
// current records. A body that is not of a reader's layout is handed, from the body
// start, to the next older reader.
//
// Sizes and counts found in the file are checked against the bytes there before anything
// is allocated. A link found in a body is kept, never connected: connecting is the user's
// step (RestoreLinks), where a failure is reported as the warning 1012.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/KwFile.h"
#include "foundation/KwProgress.h"
#include "foundation/KwWinApi.h"
#include "model/base/VltFileError.h"
#include "model/base/VltFileHeader.h"
#include "model/base/VltInfoBlock.h"
#include "model/db/VltCellText.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbFile.h"
#include "model/db/VltDbOldCells.h"
#include "platform/KwBinary.h"

namespace {

constexpr int32_t kV6HeaderSize = 1628;
constexpr int32_t kOldRecordSize = 1116;
constexpr int32_t kOldestRecordSize = 1376;
constexpr int32_t kV6LinkDirSize = 256;
constexpr int32_t kV6FontBlockSize = 236;
constexpr int32_t kOldLinkTag = 56;
constexpr int64_t kRowsWithoutCells = int64_t(1) << 24;
constexpr int kDirEntries = 64;

// A (size-or-count, position) pair of the old and oldest directories, position absolute.
struct OldEntry {
  int32_t size = 0;
  int64_t pos = 0;
};

}  // namespace

class VltDbOldBody {
 public:
  VltDbOldBody(VltDb& db, CFile& file, int32_t* error, KwProgress* progress)
      : m_db(db), m_file(file), m_error(error), m_progress(progress) {}

  int ReadV6(int32_t flags);
  int ReadOld(int32_t flags);
  int ReadOldest();

 private:
  int Fail(int32_t code) {
    if (m_error) *m_error = code;
    return 0;
  }
  uint64_t Length() const { return m_file.GetLength(); }
  uint64_t Left() const {
    const uint64_t at = m_file.GetPosition();
    return at <= Length() ? Length() - at : 0;
  }
  bool Seek(int64_t at) { return at >= 0 && uint64_t(at) <= Length() && m_file.Seek(at, CFile::begin) == at; }
  bool Read(void* out, uint64_t n) { return n <= Left() && (n == 0 || m_file.Read(out, uint32_t(n)) == n); }
  bool ReadAt(int64_t at, std::vector<uint8_t>& out, uint64_t n) {
    if (!Seek(at) || n > Left()) return false;
    out.assign(size_t(n), 0);
    return Read(out.data(), n);
  }
  bool Cancelled(int64_t done, int64_t total) { return m_progress && m_progress->SetPos(done, total) != 0; }
  // True when rows 0..n of the fields' cells (bytes each) can be in the file.
  bool RowsFit(int64_t n, const std::vector<int32_t>& sizes) const;

  // v6 pieces.
  bool V6Inside(const _FILEPTR_S& e) const {
    return e.offset > 0 && e.size >= 0 && uint64_t(m_base + e.offset) <= Length() &&
           uint64_t(e.size) <= Length() - uint64_t(m_base + e.offset);
  }
  bool ReadColumnV6(VltDbField& f, int32_t field, int32_t count);
  void ReadScratchColumnV6(VltDbField& f, int32_t field);
  void ReadLinkV6(const _FILEPTR_S& e, bool ado);

  // old pieces.
  KwString ReadOldName(const OldEntry& e);
  void ReadOldLink(const OldEntry& e);
  void ReadSelection(int64_t at, int32_t count);
  void StoreText(int32_t field, int32_t row, const uint8_t* bytes, size_t size);
  void ReadOldWords(const uint8_t* r, size_t lock, size_t allow, size_t font, size_t link, size_t mode);

  VltDb& m_db;
  CFile& m_file;
  int32_t* m_error;
  KwProgress* m_progress;
  int64_t m_base = 0;
};

bool VltDbOldBody::RowsFit(int64_t n, const std::vector<int32_t>& sizes) const {
  if (n < 0) return false;
  // Every stored row holds one cell of each field: the rows must fit in the file.
  uint64_t perRow = 0;
  for (int32_t s : sizes) perRow += uint64_t(std::max(s, 0));
  if (perRow == 0) return n < kRowsWithoutCells;
  return uint64_t(n) + 1 <= Length() / perRow && n < VltDb::kMaxRows;
}

void VltDbOldBody::StoreText(int32_t field, int32_t row, const uint8_t* bytes, size_t size) {
  const KwString text = VltOldText(bytes, size);
  m_db.SetValue(field, row, text.c_str(), 0);
}

void VltDbOldBody::ReadSelection(int64_t at, int32_t count) {
  std::vector<uint8_t> raw;
  if (count <= 0 || !ReadAt(at, raw, uint64_t(count) * 4)) return;
  std::vector<int32_t> ids(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) ids[size_t(i)] = VltCellI32(raw.data(), uint32_t(i) * 4);
  m_db.Selection = std::move(ids);
}

// ---- v6 -------------------------------------------------------------------------------------

bool VltDbOldBody::ReadColumnV6(VltDbField& f, int32_t field, int32_t count) {
  const int32_t size = f.GetCellSizeV6();
  const int32_t kind = f.GetValueKind();
  if (size <= 0 || kind == 30 || kind == 31) return true;  // BLOB cells stay empty
  const int32_t hold = m_db.TouchHold;
  m_db.TouchHold = 1;
  bool ok = true;
  if (kind == 0) {
    std::vector<uint8_t> block;
    ok = uint64_t(size) * uint64_t(count) <= Left();
    if (ok) {
      block.resize(size_t(size) * size_t(count));
      ok = Read(block.data(), block.size());
    }
    for (int32_t r = 0; ok && r < count; ++r) {
      std::vector<char16_t> text(size_t(size) / 2 + 1, 0);
      const uint8_t* p = block.data() + size_t(r) * size_t(size);
      for (size_t i = 0; i + 1 < text.size(); ++i) text[i] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
      m_db.SetValue(field, r, text.data(), 0);
    }
  } else if (kind == 17) {
    uint8_t old[kVltV6CircleCellSize];
    for (int32_t r = 0; ok && r < count; ++r) {
      ok = Read(old, sizeof old);
      if (ok) V6CircleCellToCurrent(old, f.GetCellSlot(r));
    }
  } else {
    uint8_t* cells = f.GetCellSlot(0);
    ok = cells && f.GetCellSlot(count - 1) && f.GetCellSize() == size && Read(cells, uint64_t(size) * uint64_t(count));
  }
  m_db.TouchHold = hold;
  return ok;
}

void VltDbOldBody::ReadScratchColumnV6(VltDbField& f, int32_t field) {
  const int32_t size = f.GetCellSizeV6();
  const int32_t kind = f.GetValueKind();
  if (size <= 0) return;
  if (kind == 30 || kind == 31) {
    Seek(int64_t(m_file.GetPosition()) + int64_t(size) * VltDb::kScratchRows);
    return;
  }
  std::vector<uint8_t> block;
  if (uint64_t(size) * VltDb::kScratchRows > Left()) return;
  block.resize(size_t(size) * VltDb::kScratchRows);
  if (!Read(block.data(), block.size())) return;
  for (int32_t k = 0; k < VltDb::kScratchRows; ++k) {
    const uint8_t* p = block.data() + size_t(k) * size_t(size);
    if (kind == 0) {
      std::vector<char16_t> text(size_t(size) / 2 + 1, 0);
      for (size_t i = 0; i + 1 < text.size(); ++i) text[i] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
      const int32_t hold = m_db.TouchHold;
      m_db.TouchHold = 1;
      m_db.SetValue(field, -1 - k, text.data(), 0);
      m_db.TouchHold = hold;
    } else if (uint8_t* cell = f.GetCellSlot(-1 - k); cell && f.GetCellSize() == size) {
      std::memcpy(cell, p, size_t(size));
    }
  }
}

void VltDbOldBody::ReadLinkV6(const _FILEPTR_S& e, bool ado) {
  if (e.count <= 0 || e.size != kV6LinkDirSize || !V6Inside(e)) return;
  std::vector<uint8_t> raw;
  if (!ReadAt(m_base + e.offset, raw, kV6LinkDirSize)) return;
  std::array<_FILEPTR_S, 16> dir{};
  KwBinaryReader in(raw);
  for (_FILEPTR_S& d : dir) d.Read(in);
  DbLinkSettings s;
  uint8_t word[4] = {};
  if (ReadSectionV6(m_file, dir[0], word, 4, 1, m_base, 0)) s.Mode = VltCellI32(word, 0);
  static constexpr bool kDaoScrambled[6] = {false, false, true, true, false, false};
  static constexpr bool kAdoScrambled[6] = {true, true, true, false, true, false};
  for (size_t i = 0; i < 6; ++i) {
    const bool scrambled = ado ? kAdoScrambled[i] : kDaoScrambled[i];
    ReadSectionStringV6(m_file, dir[i + 1], s.Texts[i], m_base, scrambled ? kVltSectionScrambled : 0);
  }
  if (ado)
    m_db.SetAdoLink(s, 1, 1);
  else
    m_db.SetDaoLink(s, 1, 1);
}

int VltDbOldBody::ReadV6(int32_t flags) {
  VltNotifyLevelScope quiet(0);
  m_base = int64_t(m_file.GetPosition());
  {
    VltInfoBlockV6 block(VltInfoBlock::kKindDatabase);
    int32_t code = 0;
    if (!block.Read(&m_file, &code) || block.GetKind() != VltInfoBlock::kKindDatabase ||
        block.GetFormat() < VltInfoBlock::kMinOlderFormat) {
      m_file.Seek(m_base, CFile::begin);
      int32_t older = 0;
      const int result = VltDbOldBody(m_db, m_file, &older, m_progress).ReadOld(flags);
      if (m_error) *m_error = result ? 0 : older;
      return result;
    }
  }
  std::vector<uint8_t> header(kV6HeaderSize);
  if (!Read(header.data(), header.size())) return Fail(kVltErrReadFailed);
  if (VltCellI32(header.data(), 0) != kV6HeaderSize) return Fail(kVltErrBroken);
  std::array<_FILEPTR_S, kDirEntries> dir{};
  {
    KwBinaryReader in(std::span<const uint8_t>(header.data() + 604, kDirEntries * _FILEPTR_S::kSize));
    for (_FILEPTR_S& e : dir) e.Read(in);
  }
  KwString name;
  ReadSectionStringV6(m_file, dir[0], name, m_base, 0);
  m_db.SetName(name.c_str());

  // Field definitions, one after another or at the positions entry 17 lists.
  const _FILEPTR_S& fe = dir[1];
  if (fe.count > 0 && fe.offset > 0 && Seek(m_base + fe.offset)) {
    const int32_t n = int32_t(std::min<uint64_t>(uint64_t(fe.count), Length() / 3124));
    std::vector<int64_t> at;
    const _FILEPTR_S& pe = dir[17];
    std::vector<uint8_t> raw;
    if (pe.count == fe.count && pe.offset != 0 && ReadAt(m_base + pe.offset, raw, uint64_t(n) * 8)) {
      for (int32_t i = 0; i < n; ++i)
        at.push_back(int64_t(VltCellU32(raw.data(), uint32_t(i) * 8)) |
                     int64_t(VltCellU32(raw.data(), uint32_t(i) * 8 + 4)) << 32);
    }
    Seek(m_base + fe.offset);
    for (int32_t i = 0; i < n; ++i) {
      if (!at.empty() && !Seek(m_base + at[size_t(i)])) break;
      VltDbField f;
      if (!f.ReadRecordV6(m_file)) break;
      m_db.AddFieldCopy(&f);
    }
  }
  for (auto& f : m_db.Fields)
    if (f->GetStorageClass() == 13) f->RenderSubKey = 0;
  if (m_progress) m_progress->SetStatusText(m_file.GetFilePath());

  const int32_t fields = m_db.GetFieldCount();
  const _FILEPTR_S& ce = dir[2];
  int32_t records = 0;
  if ((flags & VltDb::kRazRecords) && ce.count >= 0 && ce.offset > 0) {
    std::vector<int32_t> sizes;
    for (auto& f : m_db.Fields) sizes.push_back(f->GetCellSizeV6());
    if (!RowsFit(ce.count, sizes)) return Fail(kVltErrBroken);
    records = ce.count;
    if (!m_db.GrowRows(records + 1)) return Fail(kVltDbErrNoMemory);
    m_db.SetRecordCount(records);
    std::vector<uint8_t> raw;
    if (!ReadAt(m_base + ce.offset, raw, uint64_t(fields) * 8)) return Fail(kVltErrReadFailed);
    for (int32_t i = 0; i < fields; ++i) {
      VltDbField& f = *m_db.Fields[size_t(i)];
      const int64_t at =
          int64_t(VltCellU32(raw.data(), uint32_t(i) * 8)) | int64_t(VltCellU32(raw.data(), uint32_t(i) * 8 + 4)) << 32;
      if (f.GetCellSizeV6() > 0 && (!Seek(m_base + at) || !ReadColumnV6(f, i, records + 1)))
        return Fail(kVltErrReadFailed);
      if (Cancelled(i + 1, fields)) return Fail(kVltDbErrCancelled);
    }
  }
  if ((flags & VltDb::kRazScratch) && dir[3].count > 0 && Seek(m_base + dir[3].offset))
    for (int32_t i = 0; i < fields; ++i) ReadScratchColumnV6(*m_db.Fields[size_t(i)], i);
  ReadLinkV6(dir[4], false);

  if ((flags & VltDb::kRazRecords) && (flags & VltDb::kRazRowCaches) && dir[5].count > 0) {
    std::vector<uint8_t> raw;
    if (ReadAt(m_base + dir[5].offset, raw, uint64_t(fields) * _FILEPTR_S::kSize)) {
      KwBinaryReader in(raw);
      for (int32_t i = 0; i < fields; ++i) {
        _FILEPTR_S t;
        t.Read(in);
        std::vector<uint8_t> cells;
        if (t.count <= 0 || !ReadAt(m_base + t.offset, cells, uint64_t(records + 1) * 4)) continue;
        auto& index = m_db.Fields[size_t(i)]->DbLink.IndexArray;
        index.assign(size_t(std::max(m_db.AllocRows, records + 1)), 0);
        for (int32_t r = 0; r <= records; ++r) index[size_t(r)] = VltCellI32(cells.data(), uint32_t(r) * 4);
      }
    }
  }
  if ((flags & VltDb::kRazSelection) && dir[6].count > 0) ReadSelection(m_base + dir[6].offset, dir[6].count);
  if (flags & VltDb::kRazBaseSections) {
    if (dir[8].count > 0) m_db.ReadBlobsSectionV6(m_file, dir[8], m_base);
    if (dir[9].count > 0) m_db.ReadNamedBlobSectionV6(m_file, dir[9], m_base);
    if (dir[16].count > 0) m_db.ReadNamedTextSectionV6(m_file, dir[16], m_base);
  }
  if (dir[10].size == kV6FontBlockSize) {
    std::vector<uint8_t> raw;
    if (ReadAt(m_base + dir[10].offset, raw, kV6FontBlockSize) && VltCellI32(raw.data(), 0) == kV6FontBlockSize &&
        VltCellI32(raw.data(), 16) != 0) {
      KwBinaryReader in(std::span<const uint8_t>(raw.data() + 16, LOGFONTW::kSize));
      LOGFONTW font;
      if (font.Read(in)) {
        m_db.Font = font;
        m_db.FileWords3[0] = VltCellI32(raw.data(), 4) & 1;
      }
    }
  }
  if ((flags & VltDb::kRazScript) && dir[11].count > 0 && Seek(m_base + dir[11].offset))
    m_db.ReadScriptSectionV6(m_file);
  if (dir[12].count > 0) m_db.ReadKeyPairsSectionV6(m_file, dir[12], m_base);
  ReadLinkV6(dir[13], true);
  if (dir[14].count > 0) {
    KwString memo;
    ReadSectionStringV6(m_file, dir[14], memo, m_base, 0);
    m_db.SetMemo(memo);
  }
  if (dir[15].count > 0) m_db.ReadXmlObjectSection(m_file, dir[15].ToFilePtr(), m_base);

  const uint8_t* h = header.data();
  m_db.LockField = VltCellI32(h, 16);
  m_db.DispMode = VltCellI32(h, 20);
  m_db.SetDenyFlags(255, VltCellI32(h, 24));
  m_db.ExtLink[0] = VltCellI32(h, 28);
  const int32_t word = VltCellI32(h, 32);
  m_db.FileWord2 = word < 1 ? 100 : word;
  m_db.SetModified(0);
  m_db.SetFormatVersion(600);
  return 1;
}

// ---- old and oldest -------------------------------------------------------------------------

KwString VltDbOldBody::ReadOldName(const OldEntry& e) {
  std::vector<uint8_t> raw;
  if (e.size <= 0 || !ReadAt(e.pos, raw, std::min<uint64_t>(uint64_t(e.size), Length()))) return {};
  return VltOldText(raw.data(), raw.size());
}

void VltDbOldBody::ReadOldLink(const OldEntry& e) {
  std::vector<uint8_t> tag;
  if (e.size <= 0 || !ReadAt(e.pos, tag, 4)) return;
  if (VltCellI32(tag.data(), 0) != kOldLinkTag || e.size <= 14) return;
  std::vector<uint8_t> raw(size_t(e.size - 8), 0);
  if (!Read(raw.data(), raw.size())) return;
  DbLinkSettings s;
  s.Mode = VltCellI32(raw.data(), 0);
  // Six NUL-terminated texts one after another after the mode word.
  size_t at = 4;
  for (KwString& text : s.Texts) {
    if (at >= raw.size()) break;
    const auto end = std::find(raw.begin() + ptrdiff_t(at), raw.end(), uint8_t(0));
    const size_t length = size_t(end - raw.begin()) - at;
    text = VltOldText(raw.data() + at, length);
    at += length + 1;
  }
  m_db.SetDaoLink(s, 1, 1);
}

void VltDbOldBody::ReadOldWords(const uint8_t* r, size_t lock, size_t allow, size_t font, size_t link, size_t mode) {
  m_db.LockField = VltCellI32(r, uint32_t(lock));
  m_db.SetAllowedA(255, VltCellI32(r, uint32_t(allow)));
  LOGFONTA a;
  KwBinaryReader in(std::span<const uint8_t>(r + font, LOGFONTA::kSize));
  if (a.Read(in)) KwLogFontFromA(&a, &m_db.Font);
  m_db.ExtLink[0] = VltCellI32(r, uint32_t(link));
  m_db.DispMode = VltCellI32(r, uint32_t(mode));
}

int VltDbOldBody::ReadOld(int32_t flags) {
  VltNotifyLevelScope quiet(0);
  m_base = int64_t(m_file.GetPosition());
  VltFileHeader header;
  std::vector<uint8_t> record(kOldRecordSize);
  int32_t code = 0;
  if (!header.ReadFrom(m_file))
    code = kVltErrReadFailed;
  else if (int32_t check = 0; !header.Check(&check, nullptr) || header.GetKind() != VltFileHeader::kLegacyDatabase ||
                              header.GetVersion() < 5)
    code = kVltErrOtherKind;
  else if (!Read(record.data(), record.size()) || VltCellI32(record.data(), 0) != kOldRecordSize)
    code = kVltErrReadFailed;
  if (code != 0) {
    m_file.Seek(m_base, CFile::begin);
    int32_t oldest = 0;
    const int result = VltDbOldBody(m_db, m_file, &oldest, m_progress).ReadOldest();
    if (m_error) *m_error = result ? 0 : code;
    return result;
  }
  const bool before5227 = header.CompareStamp(FileStamp{5, 2, 2, 7, 0}) < 0;
  std::array<OldEntry, kDirEntries> dir{};
  for (int i = 0; i < kDirEntries; ++i) {
    dir[size_t(i)].size = VltCellI32(record.data(), uint32_t(604 + 8 * i));
    dir[size_t(i)].pos = m_base + VltCellI32(record.data(), uint32_t(608 + 8 * i));
  }
  const KwString name = ReadOldName(dir[0]);
  m_db.SetName(name.c_str());

  std::vector<int32_t> indexed;  // fields that announce an index array
  if (dir[1].size > 0 && Seek(dir[1].pos)) {
    const int32_t n = int32_t(std::min<uint64_t>(uint64_t(dir[1].size), Length() / 1764));
    for (int32_t i = 0; i < n; ++i) {
      VltDbField f;
      if (!f.ReadRecordOld(m_file)) break;
      if (f.DbLink.IndexArrayAnnounced) indexed.push_back(m_db.GetFieldCount());
      if (before5227) f.Qdisp = f.DispKeyF;
      m_db.AddFieldCopy(&f);
    }
  }
  if (m_progress) m_progress->SetStatusText(m_file.GetFilePath());

  const int32_t fields = m_db.GetFieldCount();
  std::vector<int32_t> sizes, charSizes(size_t(fields), 0);
  for (auto& f : m_db.Fields) sizes.push_back(f->GetCellSizeOld());
  int32_t records = m_db.RecordCount;
  if ((flags & VltDb::kRazRecords) && dir[2].size >= 0 && dir[2].pos > m_base && Seek(dir[2].pos)) {
    if (!RowsFit(dir[2].size, sizes)) return Fail(kVltErrBroken);
    records = dir[2].size;
    if (!m_db.GrowRows(records + 1)) return Fail(kVltDbErrNoMemory);
    m_db.SetRecordCount(records);
    std::vector<uint8_t> table(size_t(fields) * 4);
    if (!Read(table.data(), table.size())) return Fail(kVltErrReadFailed);
    const int32_t hold = m_db.TouchHold;
    m_db.TouchHold = 1;
    for (int32_t i = 0; i < fields; ++i) {
      VltDbField& f = *m_db.Fields[size_t(i)];
      const int32_t size = sizes[size_t(i)];
      const int32_t kind = f.GetValueKind();
      if (size > 0 && kind == 0) {
        // Text columns follow the previous column wherever the table says they are.
        std::vector<uint8_t> cell(static_cast<size_t>(size));
        for (int32_t r = 0; r <= records && Read(cell.data(), cell.size()); ++r)
          StoreText(i, r, cell.data(), cell.size());
        charSizes[size_t(i)] = size;
      } else if (size > 0 && Seek(m_base + VltCellI32(table.data(), uint32_t(i) * 4))) {
        const uint64_t want = uint64_t(records + 1) * uint64_t(size);
        std::vector<uint8_t> block(size_t(std::min(want, Left())));
        Read(block.data(), block.size());
        const int32_t complete = int32_t(block.size() / size_t(size));
        for (int32_t r = 0; r < complete; ++r)
          if (uint8_t* cell = f.GetCellSlot(r)) ConvertOldCell(kind, block.data() + size_t(r) * size_t(size), cell);
      }
      if (Cancelled(i + 1, fields)) {
        m_db.TouchHold = hold;
        return Fail(kVltDbErrCancelled);
      }
    }
    m_db.TouchHold = hold;
  }
  if ((flags & VltDb::kRazScratch) && dir[3].size > 0 && dir[3].pos > m_base && Seek(dir[3].pos)) {
    const int32_t rows = std::min(dir[3].size, VltDb::kScratchRows);
    for (int32_t i = 0; i < fields; ++i) {
      VltDbField& f = *m_db.Fields[size_t(i)];
      const int32_t size = sizes[size_t(i)];
      if (size <= 0) continue;
      const int32_t kind = f.GetValueKind();
      std::vector<uint8_t> cell(static_cast<size_t>(size));
      for (int32_t k = 0; k < rows && Read(cell.data(), cell.size()); ++k) {
        if (kind == 0)
          StoreText(i, -1 - k, cell.data(), cell.size());
        else if (uint8_t* slot = f.GetCellSlot(-1 - k))
          ConvertOldCell(kind, cell.data(), slot);
      }
      if (kind == 0) charSizes[size_t(i)] = size;
    }
  }
  for (int32_t i = 0; i < fields; ++i)
    if (charSizes[size_t(i)] > 0) m_db.Fields[size_t(i)]->CharSize = charSizes[size_t(i)];
  ReadOldLink(dir[4]);
  if ((flags & VltDb::kRazRecords) && (flags & VltDb::kRazRowCaches) && !indexed.empty() && Seek(dir[5].pos)) {
    for (int32_t i : indexed) {
      std::vector<uint8_t> raw(size_t(records + 1) * 4);
      if (!Read(raw.data(), raw.size())) break;
      auto& index = m_db.Fields[size_t(i)]->DbLink.IndexArray;
      index.assign(size_t(std::max(m_db.AllocRows, records + 1)), 0);
      for (int32_t r = 0; r <= records; ++r) index[size_t(r)] = VltCellI32(raw.data(), uint32_t(r) * 4);
    }
  }
  if ((flags & VltDb::kRazSelection) && dir[6].size > 0) ReadSelection(dir[6].pos, dir[6].size);
  ReadOldWords(record.data(), 16, 20, 32, 24, 28);
  m_db.SetModified(0);
  m_db.SetFormatVersion(500);
  return 1;
}

namespace {

// The oldest field records (1,820 or 1,424 bytes) as the values a field is made from.
VltFieldTransferRecord OldestFieldRecord(const uint8_t* r, bool longForm) {
  VltFieldTransferRecord d;
  d.Name = VltOldText(r, 256);
  d.Head = VltOldText(r + 256, 32);
  d.Tail = VltOldText(r + 288, 32);
  d.Type = VltCellI32(r, 320);
  // Retired codes of this layout: the two short integers and the long one.
  if (d.Type == 19 || d.Type == 20) d.Type = kVltTypeInteger;
  if (d.Type == 21) d.Type = kVltTypeInteger64;
  d.Align = VltCellI32(r, 324);
  d.Flags = VltCellI32(r, 328);
  d.ModeEx = VltCellI32(r, 332);
  d.CharSize = VltCellI32(r, 336);
  d.FieldSize = VltCellI32(r, 340);
  d.Disp1 = VltCellI32(r, 344);
  d.Disp2 = VltCellI32(r, 348);
  d.DispKeyF = r[352];
  d.DispKeyB = r[353];
  d.RenderKey = r[354];
  d.AttachKey = r[355];
  d.Hide[0] = r[longForm ? 360 : 358];
  d.LinkStatus = VltCellI32(r, 368);
  d.LinkMode = VltCellI32(r, 372);
  d.RefField = VltOldText(r + 376, 256);
  d.DbName = VltOldText(r + 632, 256);
  d.KeyField = VltOldText(r + 888, 256);
  d.MapField = VltOldText(r + 1144, 256);
  if (longForm) {
    d.CalcExpr = VltOldText(r + 1436, 384);
    if (d.CalcExpr.size() > 256) d.CalcExpr.resize(256);
  }
  return d;
}

}  // namespace

int VltDbOldBody::ReadOldest() {
  VltNotifyLevelScope quiet(0);
  m_base = int64_t(m_file.GetPosition());
  VltFileHeader header;
  if (!header.ReadFrom(m_file)) return Fail(kVltErrReadFailed);
  if (int32_t check = 0; !header.Check(&check, nullptr) || header.GetKind() != VltFileHeader::kLegacyDatabase)
    return Fail(kVltErrOtherKind);
  std::vector<uint8_t> record(kOldestRecordSize);
  if (!Read(record.data(), record.size())) return Fail(kVltErrReadFailed);
  const uint8_t* rec = record.data();
  const int32_t recordSize = VltCellI32(rec, 272);
  if (VltCellI32(rec, 0) != kOldestRecordSize || (recordSize != 1820 && recordSize != 1424)) return Fail(kVltErrBroken);
  std::array<OldEntry, kDirEntries> dir{};
  for (int i = 0; i < kDirEntries; ++i) {
    dir[size_t(i)].size = VltCellI32(rec, uint32_t(804 + 8 * i));
    dir[size_t(i)].pos = VltCellI32(rec, uint32_t(808 + 8 * i));
  }
  const int32_t count = VltCellI32(rec, 264);
  std::vector<uint8_t> raw(static_cast<size_t>(recordSize));
  for (int32_t i = 0; i < count; ++i) {
    if (!Read(raw.data(), raw.size())) return Fail(kVltErrReadFailed);
    const bool longForm = recordSize == 1820;
    auto f = std::make_unique<VltDbField>();
    f->FromTransferRecord(OldestFieldRecord(raw.data(), longForm));
    f->CalcKind = longForm && VltCellI32(raw.data(), 1424) != 0 ? 1 : 0;
    if (f->Type == kVltTypeDateTime) f->DateTimeType = 18;
    m_db.AddField(std::move(f));
  }

  const int32_t records = VltCellI32(rec, 276);
  if (m_progress) m_progress->SetStatusText(m_file.GetFilePath());
  const int32_t fields = m_db.GetFieldCount();
  std::vector<int32_t> sizes;
  for (auto& f : m_db.Fields) sizes.push_back(f->Type == kVltTypeCircle ? 320 : f->GetCellSizeOld());
  if (records >= 0 && dir[1].size == 0) {
    if (!RowsFit(records, sizes)) return Fail(kVltErrBroken);
    if (!m_db.GrowRows(records + 1)) return Fail(kVltDbErrNoMemory);
    m_db.SetRecordCount(records);
    const int32_t hold = m_db.TouchHold;
    m_db.TouchHold = 1;
    for (int32_t i = 0; i < fields; ++i) {
      VltDbField& f = *m_db.Fields[size_t(i)];
      const int32_t size = sizes[size_t(i)];
      const int32_t kind = f.GetValueKind();
      std::vector<uint8_t> cell(size_t(std::max(size, 1)));
      uint8_t rebuilt[kVltOldCircleCellSize];
      for (int32_t r = 0; size > 0 && r <= records && Read(cell.data(), size_t(size)); ++r) {
        if (kind == 0) {
          StoreText(i, r, cell.data(), size_t(size));
        } else if (uint8_t* slot = f.GetCellSlot(r)) {
          UpgradeOldestCell(kind, cell.data(), rebuilt);
          ConvertOldCell(kind, kind == 17 ? rebuilt : cell.data(), slot);
        }
      }
      if (kind == 0 && size > 0) f.CharSize = size;
      if (Cancelled(i + 1, fields)) {
        m_db.TouchHold = hold;
        return Fail(kVltDbErrCancelled);
      }
    }
    m_db.TouchHold = hold;
  }
  const KwString name = ReadOldName(dir[0]);
  m_db.SetName(name.c_str());
  ReadOldLink(dir[1]);
  if (dir[2].size > 0) Seek(dir[2].pos);
  int64_t furthest = int64_t(m_file.GetPosition());
  const KwString path = ReadOldName(dir[9]);
  m_db.SetPathName(path);
  furthest = std::max(furthest, int64_t(m_file.GetPosition()));
  if (dir[10].size > 0) ReadSelection(dir[10].pos, dir[10].size);
  furthest = std::max(furthest, int64_t(m_file.GetPosition()));
  Seek(furthest);
  ReadOldWords(rec, 268, 280, 1316, 284, 288);
  m_db.SetModified(0);
  m_db.SetFormatVersion(400);
  return 1;
}

// ---- the table's entry points ------------------------------------------------------------

int VltDb::ReadRazV6(CFile& file, int32_t* error, KwProgress* progress, int32_t flags) {
  try {
    return VltDbOldBody(*this, file, error, progress).ReadV6(flags);
  } catch (const CFileException&) {
    return VltFail(error, kVltErrReadFailed, u"attribute table (older form): the file is cut short");
  } catch (const std::bad_alloc&) {
    return VltFail(error, kVltDbErrNoMemory, u"attribute table (older form): too little memory");
  }
}

int VltDb::ReadRazOld(CFile& file, int32_t* error, KwProgress* progress, int32_t flags) {
  try {
    return VltDbOldBody(*this, file, error, progress).ReadOld(flags);
  } catch (const CFileException&) {
    return VltFail(error, kVltErrReadFailed, u"attribute table (older form): the file is cut short");
  } catch (const std::bad_alloc&) {
    return VltFail(error, kVltDbErrNoMemory, u"attribute table (older form): too little memory");
  }
}

int VltDb::ReadRazOldest(CFile& file, int32_t* error, KwProgress* progress) {
  try {
    return VltDbOldBody(*this, file, error, progress).ReadOldest();
  } catch (const CFileException&) {
    return VltFail(error, kVltErrReadFailed, u"attribute table (older form): the file is cut short");
  } catch (const std::bad_alloc&) {
    return VltFail(error, kVltDbErrNoMemory, u"attribute table (older form): too little memory");
  }
}
