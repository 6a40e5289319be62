// The binary body of an attribute table: the information block, the 1,636-byte header
// with its directory of 64 entries, and the sections (fields, the cells column by column,
// null flags, scratch rows, link settings, selection, font, colours, bulk state, the base
// object's sections). The same body is a ".raz" file, a table inside a layer or project
// file, and the memory copy a duplicate is made through; every offset counts from the
// base position B at which the information block begins.
//
// Reading trusts nothing it finds: each entry is checked against the bytes really in the
// file before anything is allocated, counts are capped by the sizes of their sections, an
// entry of zeros is an absent section, and a column that cannot be read makes the read a
// reported failure (what was read stays). A read never connects an external link: that
// is RestoreLinks, on the user's request.
#include "model/db/VltDbFile.h"

#include <algorithm>
#include <cstring>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwInputLimits.h"
#include "foundation/KwLog.h"
#include "foundation/KwPath.h"
#include "foundation/KwProgress.h"
#include "model/base/VltFileError.h"
#include "model/base/VltInfoBlock.h"
#include "model/base/VltLinkedFiles.h"
#include "model/db/VltDb.h"
#include "model/db/VltDbRaw.h"
#include "platform/KwLastError.h"
#include "platform/KwString.h"

namespace {

int32_t g_undeciphered = 0;

constexpr uint32_t kChunk = 1u << 30;

enum Entry : int {
  kEntTitle = 0,
  kEntFields = 1,
  kEntCells = 2,
  kEntScratch = 3,
  kEntDao = 4,
  kEntRowCaches = 5,
  kEntSelection = 6,
  kEntSearch = 7,
  kEntAttached = 8,
  kEntBlobs = 9,
  kEntFont = 10,
  kEntScript = 11,
  kEntKeys = 12,
  kEntAdo = 13,
  kEntMemo = 14,
  kEntXml = 15,
  kEntTexts = 16,
  kEntLevel = 17,
  kEntBulkState = 18,
  kEntColors = 19,
  kEntScratchFile = 20,
  kEntNulls = 21,
  kEntScratchNulls = 22,
  kEntBulkBlock = 23,
  kEntNamedLists = 24,
};

using Directory = std::array<_FILEPTR, kVltDbDirEntries>;

// Thrown when the progress object cancels a write.
struct CancelWrite {};

void Throw(CFile& file) { throw CFileException(CFileException::genericException, -1, file.GetFilePath()); }

void SeekTo(CFile& file, int64_t position) {
  if (position < 0 || file.Seek(position, CFile::begin) != position) Throw(file);
}

void WriteBytes(CFile& file, const void* data, uint64_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, kChunk));
    file.Write(p, n);
    p += n;
    count -= n;
  }
}

bool ReadBytes(CFile& file, void* data, uint64_t count) {
  auto* p = static_cast<uint8_t*>(data);
  while (count > 0) {
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(count, kChunk));
    if (file.Read(p, n) != n) return false;
    p += n;
    count -= n;
  }
  return true;
}

int64_t Here(CFile& file, int64_t base) { return static_cast<int64_t>(file.GetPosition()) - base; }

// True when the section of the entry lies wholly inside the file.
bool Inside(const CFile& file, int64_t base, const _FILEPTR& e) {
  if (e.offset <= 0 || e.size < 0) return false;
  const uint64_t length = file.GetLength();
  const uint64_t start = uint64_t(base) + uint64_t(e.offset);
  return start <= length && uint64_t(e.size) <= length - start;
}

// An entry that names a section: a count above 0, a size and an offset inside the file.
bool Usable(const CFile& file, int64_t base, const _FILEPTR& e) {
  return e.count > 0 && e.size > 0 && Inside(file, base, e);
}

void WriteTable(CFile& file, int64_t at, const std::vector<uint64_t>& table) {
  const int64_t end = static_cast<int64_t>(file.GetPosition());
  KwBinaryWriter out;
  for (uint64_t v : table) out.WriteU64(v);
  SeekTo(file, at);
  if (!table.empty()) VltWriteBuffer(file, out);
  SeekTo(file, end);
}

void WriteEntries(CFile& file, int64_t at, const _FILEPTR* entries, size_t count) {
  const int64_t end = static_cast<int64_t>(file.GetPosition());
  KwBinaryWriter out;
  for (size_t i = 0; i < count; ++i) entries[i].Write(out);
  SeekTo(file, at);
  if (count) VltWriteBuffer(file, out);
  SeekTo(file, end);
}

// Writes a zeroed table of n entries, to be rewritten once they are known; its position.
int64_t PlaceEntries(CFile& file, std::vector<_FILEPTR>& table, size_t n) {
  table.assign(n, _FILEPTR{});
  const int64_t at = static_cast<int64_t>(file.GetPosition());
  const std::vector<uint8_t> zeros(n * _FILEPTR::kSize);
  WriteBytes(file, zeros.data(), zeros.size());
  return at;
}

bool ReadTable(CFile& file, int64_t base, const _FILEPTR& e, size_t fields, std::vector<uint64_t>& table) {
  table.assign(fields, 0);
  if (uint64_t(e.size) < 8 * uint64_t(fields)) return false;
  if (file.Seek(base + e.offset, CFile::begin) < 0) return false;
  std::vector<uint8_t> bytes(8 * fields);
  if (!ReadBytes(file, bytes.data(), bytes.size())) return false;
  KwBinaryReader in(bytes);
  for (auto& v : table) v = in.U64();
  return true;
}

// An offset from a column table, checked to lie inside its section.
bool InSection(const _FILEPTR& e, uint64_t offset, uint64_t bytes) {
  const uint64_t start = uint64_t(e.offset), end = start + uint64_t(e.size);
  return offset >= start && offset <= end && bytes <= end - offset;
}

// The fewest bytes one row takes in a stored column of the field.
uint64_t MinRowBytes(const VltDbField& f) {
  const int32_t size = f.GetCellSize();
  if (size <= 0) return 0;
  switch (f.GetValueKind()) {
    case 0:
      return 2;
    case 30:
    case 31:
      return 4;
    case 17:
      return kVltDbStyleDiskSize;
    default:
      return uint64_t(size);
  }
}

void PutWord(uint8_t (&b)[4], int32_t v) { VltPutI32(b, 0, v); }

bool HasSettings(const DbLinkSettings& s) {
  if (s.Mode != 0 || s.Word2 != 0) return true;
  return std::any_of(s.Texts.begin(), s.Texts.end(), [](const KwString& t) { return !t.empty(); });
}

}  // namespace

// ---- shared pieces ---------------------------------------------------------------------

const char* VltDbProtectKey() { return ""; }
bool VltDbIsProtected(const VltDbField& field) { return field.Private != 0; }
int32_t VltDbUndecipheredColumns() { return g_undeciphered; }

int DbColumnHasRawStyleCells(CFile& file, int32_t count) {
  const int64_t at = static_cast<int64_t>(file.GetPosition());
  int result = 0;
  uint8_t block[kVltCircleCellSize];
  for (int32_t i = 0; i < std::min(count, 1024); ++i) {
    if (file.Read(block, sizeof block) != sizeof block) break;
    if (VltCellI32(block, 0) == static_cast<int32_t>(kVltCircleCellSize)) {
      result = 1;
      break;
    }
  }
  file.Seek(at, CFile::begin);
  return result;
}

int DbReadStyleCell(CFile& file, uint8_t* cell) {
  uint8_t disk[kVltDbStyleDiskSize];
  if (file.Read(disk, sizeof disk) != sizeof disk) return 0;
  std::memset(cell, 0, kVltCircleCellSize);
  VltPutI32(cell, 0, VltCellI32(disk, 0) == kVltDbStyleDiskSize ? int32_t(kVltCircleCellSize) : 0);
  std::memcpy(cell + 1512, disk + 452, 28);
  return 1;
}

int DbWriteStyleCell(CFile& file, const uint8_t* cell) {
  uint8_t disk[kVltDbStyleDiskSize] = {};
  VltPutI32(disk, 0, VltCellI32(cell, 0) == static_cast<int32_t>(kVltCircleCellSize) ? kVltDbStyleDiskSize : 0);
  std::memcpy(disk + 452, cell + 1512, 28);
  file.Write(disk, sizeof disk);
  return 1;
}

static std::vector<KwString> SplitItems(KwStringView text) {
  std::vector<KwString> items;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u';') {
      items.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return items;
}

static bool IsPasswordItem(KwStringView item) {
  if (item.size() < 4) return false;
  const KwStringView head = item.substr(0, 4);
  return (head[0] == u'P' || head[0] == u'p') && (head[1] == u'W' || head[1] == u'w') &&
         (head[2] == u'D' || head[2] == u'd') && head[3] == u'=';
}

KwString DbConnectPasswordItem(KwStringView connect) {
  if (connect.empty()) return {};
  KwString found;
  for (const KwString& item : SplitItems(connect))
    if (IsPasswordItem(item)) found = item;
  return u";" + found;
}

KwString DbConnectWithoutPassword(KwStringView connect) {
  KwString out;
  bool first = true;
  for (const KwString& item : SplitItems(connect)) {
    if (IsPasswordItem(item)) continue;
    if (!first) out += u';';
    out += item;
    first = false;
  }
  return out;
}

// ---- the body ----------------------------------------------------------------------------

// The reader and writer of the body; a friend of the table.
class VltDbBody {
 public:
  VltDbBody(VltDb& db, CFile& file, int32_t* error, KwProgress* progress)
      : m_db(db), m_file(file), m_error(error), m_progress(progress) {}

  int Write(int32_t flags);
  int Read(int32_t flags);
  int OpenStreamed();
  int LoadRecord(int32_t record);

 private:
  // ---- writing ----
  void WriteColumn(VltDbField& f, int32_t first, int32_t count);
  bool WriteNullFlags(VltDbField& f, int32_t first, int32_t count);
  void WriteLinkBlock(_FILEPTR& entry, bool ado);
  void WriteCellTable(_FILEPTR& entry, int32_t count, bool scratch, bool nulls, int32_t rows);
  void WriteNamedLists(_FILEPTR& entry);

  // ---- reading ----
  bool ReadHeader(bool streamed);
  bool ReadFields();
  bool CheckRecordCount(int32_t count);
  bool ReadColumn(VltDbField& f, int32_t first, int32_t count);
  bool ReadCells(int32_t flags);
  void ReadNullTable(const _FILEPTR& e, bool scratch, int32_t bytes);
  void ReadScratch();
  void ReadLinkBlock(const _FILEPTR& e, bool ado);
  void ReadRowCaches();
  void ReadSelection();
  void ReadSearch();
  void ReadFont();
  void ReadBaseSections(int32_t flags, bool streamed);
  void ReadBulkAndColours();
  void ReadNamedLists();
  void ReadHeaderWords();
  bool Fail(int32_t code) {
    VltFail(m_error, code);
    return false;
  }
  bool Cancelled(int64_t done, int64_t total) { return m_progress && m_progress->SetPos(done, total) != 0; }

  VltDb& m_db;
  CFile& m_file;
  int32_t* m_error;
  KwProgress* m_progress;
  int64_t m_base = 0;
  Directory m_dir{};
  std::vector<uint8_t> m_header;
  bool m_damaged = false;
};

// ---- writing -----------------------------------------------------------------------------

void VltDbBody::WriteColumn(VltDbField& f, int32_t first, int32_t count) {
  const int32_t size = f.GetCellSize();
  if (size <= 0 || count <= 0) return;
  uint8_t* cells = f.GetCellSlot(first);
  const int32_t last = first >= 0 ? first + count - 1 : first - count + 1;
  if (!cells || !f.GetCellSlot(last)) Throw(m_file);
  const int32_t kind = f.GetValueKind();
  if (kind == 0 || kind == 30 || kind == 31) {
    std::vector<uint32_t> handles(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) handles[size_t(i)] = VltCellU32(cells + size_t(i) * 4, 0);
    VltTextHeap empty(kind == 0 ? VltTextHeap::kTextLayout : VltTextHeap::kCellLayout);
    VltTextHeap* heap = kind == 0 ? f.GetTextHeap() : f.GetCellHeap();
    if (!heap) {
      heap = &empty;
      std::fill(handles.begin(), handles.end(), 0);
    }
    int ok = 0;
    if (kind == 0) {
      const bool cipher = VltDbIsProtected(f) && (kVltDbProtectSwitches & 4);
      ok = heap->WriteTexts(m_file, handles.data(), count, cipher ? VltDbProtectKey() : nullptr);
    } else {
      ok = heap->WriteCells(m_file, handles.data(), count);
    }
    // A column that could not be written would shift every column after it.
    if (!ok) Throw(m_file);
    return;
  }
  // Style cells are written in their memory form, which the reader recognises: the
  // 480-byte form would drop the two style records (see DbWriteStyleCell).
  WriteBytes(m_file, cells, uint64_t(size) * uint64_t(count));
}

bool VltDbBody::WriteNullFlags(VltDbField& f, int32_t first, int32_t count) {
  if (!(f.StoreFlags & 1) || f.GetCellSize() <= 0) return false;
  std::vector<uint8_t> flags(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) flags[size_t(i)] = f.GetRecordFlag(first >= 0 ? first + i : first - i);
  WriteBytes(m_file, flags.data(), flags.size());
  return true;
}

void VltDbBody::WriteCellTable(_FILEPTR& entry, int32_t count, bool scratch, bool nulls, int32_t rows) {
  const int32_t fields = m_db.GetFieldCount();
  entry.count = count;
  entry.offset = Here(m_file, m_base);
  const int64_t tableAt = static_cast<int64_t>(m_file.GetPosition());
  std::vector<uint64_t> table(size_t(fields), 0);
  WriteBytes(m_file, std::vector<uint8_t>(8 * table.size()).data(), 8 * table.size());
  for (int32_t j = 0; j < fields; ++j) {
    if (!scratch && Cancelled(j, fields)) {
      throw CancelWrite{};
    }
    VltDbField& f = *m_db.Fields[size_t(j)];
    table[size_t(j)] = uint64_t(Here(m_file, m_base));
    const int32_t first = scratch ? -1 : 0;
    if (nulls) {
      if (!WriteNullFlags(f, first, rows)) table[size_t(j)] = 0;
    } else {
      WriteColumn(f, first, rows);
    }
  }
  entry.size = Here(m_file, m_base) - entry.offset;
  WriteTable(m_file, tableAt, table);
}

void VltDbBody::WriteLinkBlock(_FILEPTR& entry, bool ado) {
  const DbLinkSettings& s = ado ? m_db.ADOLink : m_db.DAOLink;
  const bool on = ado ? m_db.IsAdoLinked() : m_db.IsDaoLinked();
  entry.offset = Here(m_file, m_base);
  entry.count = ado ? 9 : 8;
  entry.size = kVltDbLinkDirSize;
  std::vector<_FILEPTR> dir;
  const int64_t dirAt = PlaceEntries(m_file, dir, 16);
  uint8_t word[4];
  PutWord(word, s.Mode);
  WriteSection(m_file, dir[0], word, 4, 1, m_base, 0);
  // Which texts are scrambled differs between the two forms.
  static constexpr uint32_t kDaoScramble[6] = {0, 0, 1, 1, 0, 0};
  static constexpr uint32_t kAdoScramble[6] = {1, 1, 1, 0, 1, 0};
  for (int i = 0; i < 6; ++i) {
    const uint32_t scramble = ado ? kAdoScramble[i] : kDaoScramble[i];
    WriteSectionString(m_file, dir[size_t(i) + 1], s.Texts[size_t(i)], m_base, scramble ? kVltSectionScrambled : 0);
  }
  PutWord(word, on ? 0 : s.Mode);
  WriteSection(m_file, dir[7], word, 4, 1, m_base, 0);
  if (ado) {
    PutWord(word, s.Word2);
    WriteSection(m_file, dir[8], word, 4, 1, m_base, 0);
  }
  WriteEntries(m_file, dirAt, dir.data(), dir.size());
}

void VltDbBody::WriteNamedLists(_FILEPTR& entry) {
  const auto& lists = *m_db.NamedLists;
  KwBinaryWriter out;
  out.WriteI32(kVltDbNamedListHeadSize);
  out.WriteZeros(32);
  out.WriteI32(static_cast<int32_t>(lists.size()));
  out.WriteI32(kVltDbNamedListHeadSize);
  out.WriteZeros(kVltDbNamedListHeadSize - 44);
  for (const VltNamedList& list : lists) {
    out.WriteString(list.Name);
    out.WriteI32(static_cast<int32_t>(list.Records.size()));
    for (int32_t r : list.Records) out.WriteI32(r);
  }
  entry.count = 1;
  entry.offset = Here(m_file, m_base);
  VltWriteBuffer(m_file, out);
  entry.size = Here(m_file, m_base) - entry.offset;
}

int VltDbBody::Write(int32_t flags) {
  VltDb& db = m_db;
  m_base = static_cast<int64_t>(m_file.GetPosition());
  Directory dir{};
  try {
    VltInfoBlock block(VltInfoBlock::kKindDatabase);
    if (!block.Write(&m_file)) Throw(m_file);
    const int64_t headerAt = static_cast<int64_t>(m_file.GetPosition());
    std::vector<uint8_t> header(kVltDbHeaderSize, 0);
    VltPutI32(header.data(), 0, kVltDbHeaderSize);
    header[37] = static_cast<uint8_t>(db.LinkLocked);
    WriteBytes(m_file, header.data(), header.size());

    WriteSectionString(m_file, dir[kEntTitle], db.GetName(), m_base, 0);

    // Field definitions: a table of one entry per field, then the records.
    const int32_t fields = db.GetFieldCount();
    {
      _FILEPTR& e = dir[kEntFields];
      e.count = fields;
      e.offset = Here(m_file, m_base);
      std::vector<_FILEPTR> table;
      const int64_t tableAt = PlaceEntries(m_file, table, static_cast<size_t>(fields));
      for (int32_t i = 0; i < fields; ++i) {
        _FILEPTR& t = table[size_t(i)];
        t.count = 1;
        t.offset = Here(m_file, m_base);
        if (!db.Fields[size_t(i)]->Write(m_file)) Throw(m_file);
        t.size = Here(m_file, m_base) - t.offset;
      }
      e.size = Here(m_file, m_base) - e.offset;
      WriteEntries(m_file, tableAt, table.data(), table.size());
    }

    int32_t n = db.RecordCount;
    if (db.IsDaoLinked() || db.IsDaoConfigured()) {
      WriteLinkBlock(dir[kEntDao], false);
      if (db.IsDaoLinked()) n = 0;
    }
    if (db.IsAdoLinked() || db.IsAdoConfigured()) {
      WriteLinkBlock(dir[kEntAdo], true);
      if (db.IsAdoLinked()) n = 0;
    }
    if (m_progress) m_progress->SetStatusText(m_file.GetFilePath());

    const bool records = (flags & VltDb::kRazRecords) && db.AllocRows > 0;
    if (records) {
      WriteCellTable(dir[kEntCells], n, false, false, n + 1);
      WriteCellTable(dir[kEntNulls], n, false, true, n + 1);
    }
    if (flags & VltDb::kRazScratch) {
      WriteCellTable(dir[kEntScratch], VltDb::kScratchRows, true, false, VltDb::kScratchRows);
      WriteCellTable(dir[kEntScratchNulls], n, true, true, VltDb::kScratchRows);
    }
    if (records) {
      _FILEPTR& e = dir[kEntRowCaches];
      e.offset = Here(m_file, m_base);
      std::vector<_FILEPTR> table;
      const int64_t tableAt = PlaceEntries(m_file, table, static_cast<size_t>(fields));
      for (int32_t i = 0; i < fields; ++i) {
        const DataBaseLink& link = db.Fields[size_t(i)]->DbLink;
        if (link.Status == 0 || link.IndexArray.size() < size_t(n) + 1) continue;
        std::vector<uint8_t> bytes(4 * (size_t(n) + 1));
        for (int32_t r = 0; r <= n; ++r) VltPutI32(bytes.data() + size_t(r) * 4, 0, link.IndexArray[size_t(r)]);
        if (WriteSection(m_file, table[size_t(i)], bytes.data(), 4, n + 1, m_base, 0)) ++e.count;
      }
      e.size = Here(m_file, m_base) - e.offset;
      WriteEntries(m_file, tableAt, table.data(), table.size());
    }
    if ((flags & VltDb::kRazSelection) && !db.Selection.empty()) {
      KwBinaryWriter out;
      for (int32_t r : db.Selection) out.WriteI32(r);
      WriteSection(m_file, dir[kEntSelection], out.Buffer().data(), 4, static_cast<int32_t>(db.Selection.size()),
                   m_base, 0);
    }
    if ((flags & VltDb::kRazSearch) && !db.SearchSettings.empty()) {
      _FILEPTR& e = dir[kEntSearch];
      e.count = 1;
      e.offset = Here(m_file, m_base);
      WriteBytes(m_file, db.SearchSettings.data(), db.SearchSettings.size());
      e.size = Here(m_file, m_base) - e.offset;
    }
    if (flags & VltDb::kRazBaseSections) {
      db.WriteAttachedSection(m_file, dir[kEntAttached], m_base);
      db.WriteNamedBlobSection(m_file, dir[kEntBlobs], m_base);
    }
    {
      KwBinaryWriter out;
      out.WriteI32(kVltDbFontBlockSize);
      out.WriteI32(db.FileWords3[0] != 0 ? 1 : 0);
      out.WriteI32(db.FileWords3[1]);
      out.WriteI32(db.FileWords3[2]);
      db.Font.Write(out);
      out.WriteZeros(128);
      WriteSection(m_file, dir[kEntFont], out.Buffer().data(), kVltDbFontBlockSize, 1, m_base, 0);
    }
    if (flags & VltDb::kRazScript) {
      _FILEPTR& e = dir[kEntScript];
      e.count = 1;
      e.offset = Here(m_file, m_base);
      db.WriteScriptSection(m_file);
      e.size = Here(m_file, m_base) - e.offset;
    }
    if (db.GetKeyList().GetCount() > 0) db.WriteKeyPairsSection(m_file, dir[kEntKeys], m_base);
    WriteSectionString(m_file, dir[kEntMemo], db.GetMemo(), m_base, 0);
    if (db.GetXmlObject()) db.WriteXmlObjectSection(m_file, dir[kEntXml], m_base);
    if (flags & VltDb::kRazBaseSections) db.WriteNamedTextSection(m_file, dir[kEntTexts], m_base);
    db.WriteLevelBlock(m_file, dir[kEntLevel], m_base);

    if (db.BulkLinked || db.BulkMode) {
      _FILEPTR& e = dir[kEntBulkState];
      e.offset = Here(m_file, m_base);
      e.count = static_cast<int32_t>(db.BulkState.size());
      e.size = int64_t(kVltDbBulkEntrySize) * e.count;
      for (const auto& s : db.BulkState) WriteBytes(m_file, s.data(), s.size());
    }
    if (!db.CellColors.empty()) {
      _FILEPTR& e = dir[kEntColors];
      KwBinaryWriter out;
      for (const auto& [key, colour] : db.CellColors) {
        out.WriteI64(key);
        out.WriteI32(colour);
        out.WriteI32(0);
      }
      e.offset = Here(m_file, m_base);
      e.count = static_cast<int32_t>(db.CellColors.size());
      e.size = int64_t(kVltDbCellColorSize) * e.count;
      VltWriteBuffer(m_file, out);
    }
    if (!db.ScratchFile.empty()) {
      _FILEPTR& e = dir[kEntScratchFile];
      e.offset = Here(m_file, m_base);
      e.count = 1;
      e.size = static_cast<int64_t>(db.ScratchFile.size());
      WriteBytes(m_file, db.ScratchFile.data(), db.ScratchFile.size());
    }
    if (db.BulkMode) {
      KwBinaryWriter out;
      out.WriteI32(kVltDbBulkBlockSize);
      out.WriteI32(db.BulkMode);
      out.WriteZeros(8);
      out.WriteI64(db.BulkPtrs[0]);
      out.WriteI64(db.BulkPtrs[1]);
      out.WriteZeros(kVltDbBulkBlockSize - 32);
      WriteSection(m_file, dir[kEntBulkBlock], out.Buffer().data(), kVltDbBulkBlockSize, 1, m_base, 0);
    }
    if ((flags & VltDb::kRazSearch) && !db.NamedLists->empty()) WriteNamedLists(dir[kEntNamedLists]);

    VltPutI32(header.data(), 16, db.LockField);
    VltPutI32(header.data(), 20, db.DispMode);
    VltPutI32(header.data(), 24, db.GetDenyFlags());
    VltPutI32(header.data(), 28, db.ExtLink[0]);
    VltPutI32(header.data(), 32, db.FileWord2);
    header[36] = static_cast<uint8_t>(db.FileWord1);
    KwBinaryWriter d;
    for (const _FILEPTR& e : dir) e.Write(d);
    std::memcpy(header.data() + 100, d.Buffer().data(), d.Buffer().size());
    const int64_t end = static_cast<int64_t>(m_file.GetPosition());
    SeekTo(m_file, headerAt);
    WriteBytes(m_file, header.data(), header.size());
    SeekTo(m_file, end);
  } catch (const CFileException&) {
    return Fail(kVltErrWriteFailed);
  } catch (const CancelWrite&) {
    return Fail(kVltDbErrCancelled);
  } catch (const std::bad_alloc&) {
    return Fail(kVltErrWriteFailed);
  }

  if (db.IsAdoLinked() && db.RecordCount > 0 && db.ADOLink.Texts[0].find(u"{SQL Server}") != KwString::npos &&
      (db.ADOLink.Word2 & 2)) {
    VltDbServices* services = VltDbServicesFind();
    KwString message = u"no link library";
    if (!services || !services->links || !services->links->LinkUpdateBulk(db, message)) {
      if (m_progress) m_progress->PrintF2(u"VltDb::LinkUpdateBulk failed. %s ", message);
      KwLogPrint(u"VltDb::LinkUpdateBulk failed. %s ", message);
      return Fail(kVltDbErrBulkPushFailed);
    }
  }
  db.SetModified(0);
  return 1;
}

// ---- reading -----------------------------------------------------------------------------

bool VltDbBody::ReadHeader(bool streamed) {
  m_header.assign(kVltDbHeaderSize, 0);
  if (!ReadBytes(m_file, m_header.data(), m_header.size())) return Fail(kVltErrReadFailed);
  if (VltCellI32(m_header.data(), 0) != kVltDbHeaderSize) return Fail(kVltErrBroken);
  KwBinaryReader in(std::span<const uint8_t>(m_header.data() + 100, kVltDbDirEntries * _FILEPTR::kSize));
  for (_FILEPTR& e : m_dir) e.Read(in);
  // Entries that point outside the file are absent sections.
  for (_FILEPTR& e : m_dir)
    if (e.offset != 0 && !Inside(m_file, m_base, e)) e.Clear();
  (void)streamed;
  m_db.LinkLocked = m_header[37];
  KwString name;
  ReadSectionString(m_file, m_dir[kEntTitle], name, m_base, 0);
  m_db.SetName(name.c_str());
  return true;
}

bool VltDbBody::ReadFields() {
  const _FILEPTR& e = m_dir[kEntFields];
  if (e.count <= 0) return true;
  if (!Usable(m_file, m_base, e) || uint64_t(e.count) * _FILEPTR::kSize > uint64_t(e.size)) return Fail(kVltErrBroken);
  m_db.DeleteAllFields();
  std::vector<uint8_t> bytes(size_t(e.count) * _FILEPTR::kSize);
  SeekTo(m_file, m_base + e.offset);
  if (!ReadBytes(m_file, bytes.data(), bytes.size())) return Fail(kVltErrReadFailed);
  KwBinaryReader in(bytes);
  for (int32_t i = 0; i < e.count; ++i) {
    _FILEPTR t;
    t.Read(in);
    // The fields before a damaged record stay, so the columns still match their cells; the
    // caller learns that the table is incomplete.
    VltDbField field;
    if (!InSection(e, uint64_t(t.offset), 0) || m_file.Seek(m_base + t.offset, CFile::begin) < 0 ||
        !field.Read(m_file)) {
      m_damaged = true;
      break;
    }
    m_db.AddFieldCopy(&field);
  }
  return true;
}

bool VltDbBody::CheckRecordCount(int32_t count) {
  const _FILEPTR& e = m_dir[kEntCells];
  uint64_t perRow = 0;
  for (const auto& f : m_db.Fields) perRow += MinRowBytes(*f);
  if (perRow == 0)
    return int64_t(count) <= KwGetCountLimit(kKwLimitRowsWithoutCellsKey, kKwLimitRowsWithoutCellsDefault);
  const uint64_t need = (uint64_t(count) + 1) * perRow + 8 * m_db.Fields.size();
  return Inside(m_file, m_base, e) && need <= uint64_t(e.size);
}

bool VltDbBody::ReadColumn(VltDbField& f, int32_t first, int32_t count) {
  const int32_t size = f.GetCellSize();
  if (size <= 0) return true;
  uint8_t* cells = f.GetCellSlot(first);
  const int32_t last = first >= 0 ? first + count - 1 : first - count + 1;
  if (!cells || !f.GetCellSlot(last)) return false;
  const int32_t kind = f.GetValueKind();
  if (kind == 0 || kind == 30 || kind == 31) {
    VltTextHeap* heap = kind == 0 ? f.GetTextHeap() : f.GetCellHeap();
    if (!heap) return false;
    std::vector<uint32_t> handles(size_t(count), 0);
    int32_t result = 0;
    if (kind == 0) {
      const bool isProtected = VltDbIsProtected(f);
      result = heap->ReadTexts(m_file, handles.data(), count, isProtected ? VltDbProtectKey() : nullptr);
      if (result < 0 && isProtected) ++g_undeciphered;
    } else {
      result = heap->ReadCells(m_file, handles.data(), count);
    }
    for (int32_t i = 0; i < count; ++i) VltPutU32(cells + size_t(i) * 4, 0, handles[size_t(i)]);
    return result > 0;
  }
  if (kind == 17 && !DbColumnHasRawStyleCells(m_file, count)) {
    for (int32_t i = 0; i < count; ++i)
      if (!DbReadStyleCell(m_file, cells + size_t(i) * size_t(size))) return false;
    return true;
  }
  return ReadBytes(m_file, cells, uint64_t(size) * uint64_t(count));
}

void VltDbBody::ReadNullTable(const _FILEPTR& e, bool scratch, int32_t bytes) {
  if (e.count < 0 || e.offset <= 0 || !Inside(m_file, m_base, e)) return;
  std::vector<uint64_t> table;
  if (!ReadTable(m_file, m_base, e, m_db.Fields.size(), table)) return;
  std::vector<uint8_t> flags(static_cast<size_t>(bytes));
  for (size_t k = 0; k < table.size(); ++k) {
    if (table[k] == 0) continue;
    VltDbField& f = *m_db.Fields[k];
    if (!InSection(e, table[k], flags.size()) || !(f.StoreFlags & 1)) continue;
    if (m_file.Seek(m_base + int64_t(table[k]), CFile::begin) < 0 || !ReadBytes(m_file, flags.data(), flags.size()))
      continue;
    for (int32_t r = 0; r < bytes; ++r) f.SetRecordFlag(scratch ? -1 - r : r, flags[size_t(r)]);
  }
}

bool VltDbBody::ReadCells(int32_t flags) {
  const _FILEPTR& e = m_dir[kEntCells];
  const int32_t c = e.count;
  m_db.ViewState = c;
  if (m_progress) m_progress->SetStatusText(m_file.GetFilePath());
  if (c < 0) return true;
  // A body written without records has a zero entry: there is no column to read. A table
  // without fields has an empty column table that still carries its record count.
  const bool present = e.offset > 0 && (e.size > 0 || m_db.Fields.empty());
  if (present && !CheckRecordCount(c)) return Fail(kVltErrBroken);
  const bool all = (flags & VltDb::kRazRecords) != 0 && present;
  const int32_t rows = all ? c + 1 : 1;
  if (!m_db.GrowRows(rows)) return Fail(kVltDbErrNoMemory);
  m_db.RecordCount = all ? c : 0;
  if (!present) return true;
  std::vector<uint64_t> table;
  if (!ReadTable(m_file, m_base, e, m_db.Fields.size(), table)) {
    m_damaged = true;
    return true;
  }
  const int32_t fields = m_db.GetFieldCount();
  for (int32_t i = 0; i < fields; ++i) {
    VltDbField& f = *m_db.Fields[size_t(i)];
    const bool placed =
        InSection(e, table[size_t(i)], 0) && m_file.Seek(m_base + int64_t(table[size_t(i)]), CFile::begin) >= 0;
    if (f.GetCellSize() > 0 && (!placed || !ReadColumn(f, 0, rows))) m_damaged = true;
    if (all && Cancelled(i + 1, fields)) return Fail(kVltDbErrCancelled);
  }
  ReadNullTable(m_dir[kEntNulls], false, m_db.RecordCount + 1);
  return true;
}

void VltDbBody::ReadScratch() {
  const _FILEPTR& e = m_dir[kEntScratch];
  if (e.count <= 0 || !Inside(m_file, m_base, e)) return;
  std::vector<uint64_t> table;
  if (!ReadTable(m_file, m_base, e, m_db.Fields.size(), table)) return;
  for (size_t i = 0; i < table.size(); ++i) {
    VltDbField& f = *m_db.Fields[i];
    if (f.GetCellSize() <= 0) continue;
    if (!InSection(e, table[i], 0) || m_file.Seek(m_base + int64_t(table[i]), CFile::begin) < 0 ||
        !ReadColumn(f, -1, VltDb::kScratchRows))
      m_damaged = true;
  }
  ReadNullTable(m_dir[kEntScratchNulls], true, VltDb::kScratchRows);
}

void VltDbBody::ReadLinkBlock(const _FILEPTR& e, bool ado) {
  if (e.count <= 0 || e.size != kVltDbLinkDirSize || !Inside(m_file, m_base, e)) return;
  std::vector<uint8_t> bytes(kVltDbLinkDirSize);
  SeekTo(m_file, m_base + e.offset);
  if (!ReadBytes(m_file, bytes.data(), bytes.size())) return;
  std::array<_FILEPTR, 16> dir{};
  KwBinaryReader in(bytes);
  for (_FILEPTR& d : dir) d.Read(in);
  DbLinkSettings s;
  uint8_t word[4] = {};
  if (ReadSection(m_file, dir[0], word, 4, 1, m_base, 0)) s.Mode = VltCellI32(word, 0);
  static constexpr uint32_t kDaoScramble[6] = {0, 0, 1, 1, 0, 0};
  static constexpr uint32_t kAdoScramble[6] = {1, 1, 1, 0, 1, 0};
  for (int i = 0; i < 6; ++i) {
    const uint32_t scramble = ado ? kAdoScramble[i] : kDaoScramble[i];
    ReadSectionString(m_file, dir[size_t(i) + 1], s.Texts[size_t(i)], m_base, scramble ? kVltSectionScrambled : 0);
  }
  int32_t inactive = 0;
  if (e.count > 7 && ReadSection(m_file, dir[7], word, 4, 1, m_base, 0)) inactive = VltCellI32(word, 0);
  if (inactive != 0) s.Mode = inactive;
  if (ado && e.count > 8 && ReadSection(m_file, dir[8], word, 4, 1, m_base, 0)) s.Word2 = VltCellI32(word, 0);
  if (ado)
    m_db.SetAdoLink(s, inactive == 0 ? 1 : 0, 1);
  else
    m_db.SetDaoLink(s, inactive == 0 ? 1 : 0, 1);
}

void VltDbBody::ReadRowCaches() {
  const _FILEPTR& e = m_dir[kEntRowCaches];
  const size_t fields = m_db.Fields.size();
  if (e.count <= 0 || !Inside(m_file, m_base, e) || uint64_t(e.size) < fields * _FILEPTR::kSize) return;
  std::vector<uint8_t> bytes(fields * _FILEPTR::kSize);
  SeekTo(m_file, m_base + e.offset);
  if (!ReadBytes(m_file, bytes.data(), bytes.size())) return;
  KwBinaryReader in(bytes);
  const int32_t n = m_db.RecordCount + 1;
  for (size_t i = 0; i < fields; ++i) {
    _FILEPTR t;
    t.Read(in);
    if (t.count <= 0) continue;
    if (t.count != n || t.size != int64_t(n) * 4 || !InSection(e, uint64_t(t.offset), uint64_t(t.size))) continue;
    std::vector<uint8_t> raw(size_t(n) * 4);
    if (m_file.Seek(m_base + t.offset, CFile::begin) < 0 || !ReadBytes(m_file, raw.data(), raw.size())) continue;
    auto& cache = m_db.Fields[i]->DbLink.IndexArray;
    cache.assign(size_t(std::max(m_db.AllocRows, n)), 0);
    for (int32_t r = 0; r < n; ++r) cache[size_t(r)] = VltCellI32(raw.data() + size_t(r) * 4, 0);
  }
}

void VltDbBody::ReadSelection() {
  const _FILEPTR& e = m_dir[kEntSelection];
  if (e.count <= 0 || e.size != int64_t(e.count) * 4 || !Inside(m_file, m_base, e)) return;
  std::vector<uint8_t> raw(size_t(e.size));
  SeekTo(m_file, m_base + e.offset);
  if (!ReadBytes(m_file, raw.data(), raw.size())) return;
  // Only records the body holds can be selected; the stored count bounds them even when
  // the records themselves are not read.
  const int32_t limit = std::max(m_db.ViewState, m_db.RecordCount);
  std::vector<int32_t> selection;
  for (int32_t i = 0; i < e.count; ++i) {
    const int32_t r = VltCellI32(raw.data() + size_t(i) * 4, 0);
    if (r >= 1 && r <= limit) selection.push_back(r);
  }
  m_db.SetSelection(selection);
}

void VltDbBody::ReadSearch() {
  const _FILEPTR& e = m_dir[kEntSearch];
  if (e.count <= 0 || !Inside(m_file, m_base, e)) return;
  std::vector<uint8_t> raw(size_t(e.size));
  SeekTo(m_file, m_base + e.offset);
  if (ReadBytes(m_file, raw.data(), raw.size())) m_db.SearchSettings = std::move(raw);
}

void VltDbBody::ReadFont() {
  const _FILEPTR& e = m_dir[kEntFont];
  if (e.size != kVltDbFontBlockSize || !Inside(m_file, m_base, e)) return;
  std::vector<uint8_t> raw(kVltDbFontBlockSize);
  SeekTo(m_file, m_base + e.offset);
  if (!ReadBytes(m_file, raw.data(), raw.size())) return;
  if (VltCellI32(raw.data(), 0) != kVltDbFontBlockSize || VltCellI32(raw.data(), 16) == 0) return;
  KwBinaryReader in(std::span<const uint8_t>(raw.data() + 16, LOGFONTW::kSize));
  LOGFONTW font;
  if (!font.Read(in)) return;
  m_db.Font = font;
  m_db.FileWords3 = {VltCellI32(raw.data(), 4) & 1, VltCellI32(raw.data(), 8), VltCellI32(raw.data(), 12)};
}

void VltDbBody::ReadBaseSections(int32_t flags, bool streamed) {
  VltDb& db = m_db;
  if (flags & VltDb::kRazBaseSections) {
    if (m_dir[kEntAttached].count > 0) db.ReadAttachedSection(m_file, m_dir[kEntAttached], m_base);
    if (m_dir[kEntBlobs].count > 0) db.ReadNamedBlobSection(m_file, m_dir[kEntBlobs], m_base);
    ReadFont();
  }
  if ((flags & VltDb::kRazScript) && m_dir[kEntScript].count > 0 && Inside(m_file, m_base, m_dir[kEntScript])) {
    SeekTo(m_file, m_base + m_dir[kEntScript].offset);
    const KwString basePath = streamed ? KwString() : db.GetCurrentFilePath();
    // A linked script file beside the table is read; one elsewhere only with approval, its
    // link kept and its file left alone otherwise.
    db.ReadScriptSection(m_file, basePath.empty() ? nullptr : basePath.c_str(), nullptr, false, VltMayReadLinked);
  }
  if ((flags & VltDb::kRazBaseSections) && m_dir[kEntKeys].count > 0)
    db.ReadKeyPairsSection(m_file, m_dir[kEntKeys], m_base);
  ReadLinkBlock(m_dir[kEntAdo], true);
  if (flags & VltDb::kRazBaseSections) {
    KwString memo;
    if (m_dir[kEntMemo].count > 0 && ReadSectionString(m_file, m_dir[kEntMemo], memo, m_base, 0)) db.SetMemo(memo);
    if (m_dir[kEntXml].count > 0) db.ReadXmlObjectSection(m_file, m_dir[kEntXml], m_base);
    if (m_dir[kEntTexts].count > 0) db.ReadNamedTextSection(m_file, m_dir[kEntTexts], m_base);
  }
  if (m_dir[kEntLevel].count > 0) db.ReadLevelBlock(m_file, m_dir[kEntLevel], m_base);
}

void VltDbBody::ReadBulkAndColours() {
  VltDb& db = m_db;
  const _FILEPTR& bulk = m_dir[kEntBulkState];
  if (bulk.count > 0 && bulk.size == int64_t(bulk.count) * kVltDbBulkEntrySize && Inside(m_file, m_base, bulk)) {
    std::vector<std::array<uint8_t, 24>> state(size_t(bulk.count));
    SeekTo(m_file, m_base + bulk.offset);
    if (ReadBytes(m_file, state.data(), state.size() * 24)) {
      db.BulkState = std::move(state);
      db.BulkLinked = 1;
    }
  }
  const _FILEPTR& colours = m_dir[kEntColors];
  if (colours.count > 0 && Inside(m_file, m_base, colours)) {
    const int64_t n = std::min<int64_t>(colours.count, colours.size / kVltDbCellColorSize);
    std::vector<uint8_t> raw(size_t(n) * kVltDbCellColorSize);
    SeekTo(m_file, m_base + colours.offset);
    if (ReadBytes(m_file, raw.data(), raw.size())) {
      for (int64_t i = 0; i < n; ++i) {
        const uint8_t* rec = raw.data() + size_t(i) * kVltDbCellColorSize;
        db.CellColors.emplace(VltCellI64(rec), VltCellI32(rec, 8));
      }
    }
  }
  const _FILEPTR& scratch = m_dir[kEntScratchFile];
  if (scratch.count > 0 && Inside(m_file, m_base, scratch)) {
    std::vector<uint8_t> raw(size_t(scratch.size));
    SeekTo(m_file, m_base + scratch.offset);
    if (ReadBytes(m_file, raw.data(), raw.size())) db.ScratchFile = std::move(raw);
  }
  const _FILEPTR& block = m_dir[kEntBulkBlock];
  if (block.count > 0 && block.size >= kVltDbBulkBlockSize && Inside(m_file, m_base, block)) {
    std::vector<uint8_t> raw(kVltDbBulkBlockSize);
    SeekTo(m_file, m_base + block.offset);
    if (ReadBytes(m_file, raw.data(), raw.size()) && VltCellI32(raw.data(), 0) == kVltDbBulkBlockSize) {
      db.BulkMode = VltCellI32(raw.data(), 4);
      db.BulkPtrs = {VltCellI64(raw.data() + 16), VltCellI64(raw.data() + 24)};
      if (db.BulkMode) db.BulkLinked = 0;
    }
  }
}

void VltDbBody::ReadNamedLists() {
  const _FILEPTR& e = m_dir[kEntNamedLists];
  if (e.count <= 0 || e.size < kVltDbNamedListHeadSize || !Inside(m_file, m_base, e)) return;
  std::vector<uint8_t> raw(size_t(e.size));
  SeekTo(m_file, m_base + e.offset);
  if (!ReadBytes(m_file, raw.data(), raw.size())) return;
  if (VltCellI32(raw.data(), 0) != kVltDbNamedListHeadSize) return;
  const int32_t count = VltCellI32(raw.data(), 36);
  const int32_t first = VltCellI32(raw.data(), 40);
  if (count <= 0 || first < kVltDbNamedListHeadSize || uint64_t(first) > raw.size()) return;
  KwBinaryReader in(std::span<const uint8_t>(raw.data() + first, raw.size() - size_t(first)));
  std::vector<VltNamedList> lists;
  for (int32_t i = 0; i < count; ++i) {
    VltNamedList list;
    const int32_t units = in.I32();
    if (!in.ok() || units < 0 || uint64_t(units) * 2 > in.Remaining()) break;
    list.Name.resize(size_t(units));
    for (char16_t& c : list.Name) c = static_cast<char16_t>(in.U16());
    const int32_t n = in.I32();
    if (!in.ok() || n < 0 || uint64_t(n) * 4 > in.Remaining()) break;
    list.Records.resize(size_t(n));
    for (int32_t& r : list.Records) r = in.I32();
    lists.push_back(std::move(list));
  }
  *m_db.NamedLists = std::move(lists);
}

void VltDbBody::ReadHeaderWords() {
  const uint8_t* h = m_header.data();
  m_db.LockField = VltCellI32(h, 16);
  m_db.SetDenyFlags(255, VltCellI32(h, 24));
  m_db.ExtLink[0] = VltCellI32(h, 28);
  m_db.DispMode = VltCellI32(h, 20);
  const int32_t word2 = VltCellI32(h, 32);
  m_db.FileWord2 = word2 < 1 ? 100 : word2;
  m_db.FileWord1 = h[36];
}

int VltDbBody::Read(int32_t flags) {
  VltNotifyLevelScope quiet(0);
  m_base = static_cast<int64_t>(m_file.GetPosition());
  try {
    VltInfoBlock block(VltInfoBlock::kKindDatabase);
    int32_t code = 0;
    if (!block.Read(&m_file, &code) || block.GetKind() != VltInfoBlock::kKindDatabase ||
        block.GetFormat() < VltInfoBlock::kMinCurrentFormat) {
      m_file.Seek(m_base, CFile::begin);
      return m_db.ReadRazV6(m_file, m_error, m_progress, flags);
    }
    if (!ReadHeader(false)) return 0;
    const KwString wanted = m_db.GetKey(u"_@tmpdbsel@_");
    if (!wanted.empty() && wanted != m_db.GetName()) return 0;
    if (!ReadFields()) return 0;
    if (!ReadCells(flags)) return 0;
    if (flags & VltDb::kRazScratch) ReadScratch();
    ReadLinkBlock(m_dir[kEntDao], false);
    if ((flags & VltDb::kRazRecords) && (flags & VltDb::kRazRowCaches)) ReadRowCaches();
    if (flags & VltDb::kRazSelection) ReadSelection();
    if (flags & VltDb::kRazSearch) ReadSearch();
    ReadBaseSections(flags, false);
    ReadBulkAndColours();
    if (flags & VltDb::kRazSearch) ReadNamedLists();
    ReadHeaderWords();
  } catch (const CFileException&) {
    return Fail(kVltErrReadFailed);
  } catch (const std::bad_alloc&) {
    return Fail(kVltDbErrNoMemory);
  }
  if (m_damaged) {
    // What could be read stays; the caller learns that the table is incomplete.
    KwSetLastError(kKwErrBadFormat, u"a column of the attribute table is damaged");
    if (m_error) *m_error = kVltErrReadFailed;
    return 0;
  }
  m_db.SetModified(0);
  return 1;
}

int VltDbBody::OpenStreamed() {
  VltNotifyLevelScope quiet(0);
  m_base = 0;
  try {
    VltInfoBlock block(VltInfoBlock::kKindDatabase);
    int32_t code = 0;
    if (!block.Read(&m_file, &code)) return Fail(kVltErrReadFailed);
    if (block.GetKind() != VltInfoBlock::kKindDatabase || block.GetFormat() < VltInfoBlock::kMinCurrentFormat)
      return Fail(kVltErrOtherKind);
    if (!ReadHeader(true) || !ReadFields()) return 0;
    const _FILEPTR& e = m_dir[kEntCells];
    const int32_t c = e.count;
    m_db.ViewState = c;
    if (c >= 0) {
      const bool present = e.offset > 0 && (e.size > 0 || m_db.Fields.empty());
      if (present && !CheckRecordCount(c)) return Fail(kVltErrBroken);
      if (!m_db.GrowRows(present ? c + 1 : 1)) return Fail(kVltDbErrNoMemory);
      m_db.RecordCount = present ? c : 0;
      if (present) {
        std::vector<uint64_t> table;
        if (!ReadTable(m_file, m_base, e, m_db.Fields.size(), table)) return Fail(kVltErrReadFailed);
        for (uint64_t& v : table)
          if (!InSection(e, v, 0)) v = 0;
        m_db.StreamOffsets = table;
        if (!m_db.Fields.empty() && m_db.Fields[0]->GetCellSize() > 0) {
          if (table[0] == 0 || m_file.Seek(int64_t(table[0]), CFile::begin) < 0 ||
              !ReadColumn(*m_db.Fields[0], 0, c + 1))
            return Fail(kVltErrReadFailed);
        }
        ReadNullTable(m_dir[kEntNulls], false, std::min(c + 1, VltDb::kScratchRows));
      }
    }
    ReadScratch();
    ReadLinkBlock(m_dir[kEntDao], false);
    ReadRowCaches();
    ReadSelection();
    ReadSearch();
    ReadBaseSections(-1, true);
    ReadHeaderWords();
  } catch (const CFileException&) {
    return Fail(kVltErrReadFailed);
  } catch (const std::bad_alloc&) {
    return Fail(kVltDbErrNoMemory);
  }
  m_db.SetModified(0);
  return 1;
}

int VltDbBody::LoadRecord(int32_t record) {
  VltDb& db = m_db;
  if (db.Fields.empty() || record < 0 || record > db.RecordCount) return 0;
  if (record == db.StreamRecord) return 1;
  if (db.StreamOffsets.size() < db.Fields.size()) return 0;
  try {
    for (size_t i = 0; i < db.Fields.size(); ++i) {
      VltDbField& f = *db.Fields[i];
      const int32_t size = f.GetCellSize();
      uint8_t* cell = f.GetCellSlot(0);
      if (size <= 0 || !cell || db.StreamOffsets[i] == 0) continue;
      const int32_t kind = f.GetValueKind();
      if (kind == 0 || kind == 30 || kind == 31) {
        VltTextHeap* heap = kind == 0 ? f.GetTextHeap() : f.GetCellHeap();
        if (!heap) return 0;
        SeekTo(m_file, int64_t(db.StreamOffsets[i]));
        const uint32_t handle =
            kind == 0 ? heap->ReadTextsStream(m_file, record) : heap->ReadCellsStream(m_file, record);
        VltPutU32(cell, 0, handle);
      } else {
        SeekTo(m_file, int64_t(db.StreamOffsets[i]) + int64_t(record) * size);
        if (!ReadBytes(m_file, cell, uint64_t(size))) return 0;
      }
    }
  } catch (const CFileException&) {
    return 0;
  }
  db.StreamRecord = record;
  return 1;
}

// ---- the table's operations ----------------------------------------------------------

bool VltDb::ReadBody(CFile& file, int32_t* error, KwProgress* progress) {
  VltNotifyLevelScope quiet(0);
  return ReadRaz(file, error, progress, -1) != 0;
}

bool VltDb::WriteBody(CFile& file, int32_t* error, KwProgress* progress) {
  return WriteRaz(file, error, progress, -1) != 0;
}

int VltDb::ReadRaz(CFile& file, int32_t* error, KwProgress* progress, int32_t flags) {
  return VltDbBody(*this, file, error, progress).Read(flags);
}

int VltDb::WriteRaz(CFile& file, int32_t* error, KwProgress* progress, int32_t flags) {
  return VltDbBody(*this, file, error, progress).Write(flags);
}

int VltDb::ReadBodyInfo(CFile& file, int32_t* error) {
  const int result = ReadRaz(file, error, nullptr, -2);
  SetKeyInt(u"@ReadInfo", 1);
  return result;
}

int VltDb::ReadInfoFromFile(const KwString& path, int32_t* error) {
  std::unique_ptr<KwFile> file = path.empty() ? nullptr : KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) return VltFail(error, kVltErrCannotOpen, u"cannot open the table file " + path);
  const int result = ReadBodyInfo(*file, error);
  file.reset();
  SetPathName(u"");
  return result;
}

int VltDb::OpenStreamed(const KwString& path, int32_t* error) {
  std::unique_ptr<KwFile> file = path.empty() ? nullptr : KwOpenFileEx(path, KwFile::kBuffered);
  if (!file) return VltFail(error, kVltErrReadFailed, u"cannot open the table file " + path);
  if (!VltDbBody(*this, *file, error, nullptr).OpenStreamed()) return 0;
  SetPathName(path);
  StreamRecord = kNoRecord;
  StreamFile = std::move(file);
  return 1;
}

int VltDb::LoadStreamRecord(int32_t record) {
  if (!StreamFile) return 0;
  return VltDbBody(*this, *StreamFile, nullptr, nullptr).LoadRecord(record);
}

// ---- external links ----------------------------------------------------------------------

void VltDb::SetDaoLink(const DbLinkSettings& settings, int32_t on, int32_t configured) {
  DAOLink = settings;
  ExtLink[0] = on;
  ExtLink[1] = configured;
  ExtLink[3] = 0;  // ready again only once connected
  SetModified(1);
}

void VltDb::SetAdoLink(const DbLinkSettings& settings, int32_t on, int32_t configured) {
  ADOLink = settings;
  ExtLink[0] = on;
  ExtLink[1] = configured;
  ExtLink[3] = 0;
  SetModified(1);
}

bool VltDb::IsAdoLinked() const { return ExtLink[0] != 0 && ADOLink.Mode != 0; }
bool VltDb::IsDaoLinked() const { return ExtLink[0] != 0 && ADOLink.Mode == 0 && HasSettings(DAOLink); }
bool VltDb::IsDaoConfigured() const { return ExtLink[1] != 0 && HasSettings(DAOLink); }
bool VltDb::IsAdoConfigured() const { return ExtLink[1] != 0 && HasSettings(ADOLink); }

// ADO settings for a DAO link to a workbook or an Access file; 0 when none apply.
static int DbLinkDaoToAdo(const DbLinkSettings& dao, DbLinkSettings& ado) {
  if (dao.Mode != 1 || dao.Texts[1].empty()) return 0;
  ado = DbLinkSettings();
  ado.Mode = 1;
  ado.Texts[3] = dao.Texts[4];
  KwString extension;
  KwSplitPathW(dao.Texts[1], nullptr, nullptr, nullptr, &extension);
  const KwString ext = KwAsciiLower(extension);
  const char16_t* format = nullptr;
  if (ext == u".xls")
    format = u"Driver={Microsoft Excel Driver (*.xls)};dbq=%s;ReadOnly=false;";
  else if (ext == u".xlsx")
    format = u"Driver={Microsoft Excel Driver (*.xls, *.xlsx, *.xlsm, *.xlsb)};dbq=%s;ReadOnly=false;";
  else if (ext == u".mdb" || ext == u".accdb")
    format = u"Driver={Microsoft Access Driver (*.mdb, *.accdb)};dbq=%s;ReadOnly=false;";
  if (format) ado.Texts[0] = KwFormat(format, dao.Texts[1]);
  return 1;
}

namespace {

// The detail of a link that did not connect.
KwString LinkFailure(const VltDb& db, KwStringView target) {
  return u"attribute table " + db.GetName() + u": the link to " + KwString(target.empty() ? u"(none)" : target) +
         u" did not connect";
}

}  // namespace

int VltDb::RestoreLinks(int32_t* error, KwProgress* progress) {
  VltDbServices* services = VltDbServicesFind();
  VltDbLinkConnector* links = services ? services->links : nullptr;
  DbErrorInfo info;
  if (IsDaoLinked()) {
    const bool connected = links && links->DaoConnect(*this, info);
    if (!connected) {
      if (info.Code == 3031)
        return VltFail(
            error, kVltErrPassword,
            u"attribute table " + GetName() + u": the linked database " + DAOLink.Texts[1] + u" refused the password");
      if (error) *error = kVltDbErrLinkFailed;  // unless a fallback below connects
      const DbLinkSettings dao = DAOLink;
      DbLinkSettings ado;
      if (DbLinkDaoToAdo(dao, ado)) {
        SetAdoLink(ado, 1, 1);
        if (links && links->AdoConnect(*this, 0, progress, info)) {
          if (error) *error = 0;
          SetModified(0);
          return 1;
        }
        SetAdoLink(DbLinkSettings(), 1, 1);
        SetDaoLink(dao, 1, 1);
        return VltFail(error, kVltDbErrLinkFailed, LinkFailure(*this, dao.Texts[1]));
      }
      KwString extension;
      KwSplitPathW(dao.Texts[1], nullptr, nullptr, nullptr, &extension);
      const KwString ext = KwAsciiLower(extension);
      if (links && (ext == u".xls" || ext == u".xlsx")) {
        KwString path = dao.Texts[1];
        if (!KwFileExists(path)) path = KwMakeFullPath(dao.Texts[1], GetPathName());
        if (!KwFileExists(path))
          if (VltBase* owner = OwnerProjectBase()) path = KwMakeFullPath(dao.Texts[1], owner->GetPathName());
        if (!KwFileExists(path)) path = KwMakeFullPath(dao.Texts[1], GetCurrentFilePath());
        std::unique_ptr<VltDb> sheet =
            links->ReadWorkbookSheet(path, dao.Texts[4], DbConnectPasswordItem(dao.Texts[2]));
        if (sheet) {
          const int32_t count = sheet->RecordCount;
          if (count > 0) AddRecords(count, kNoRecord);
          for (int32_t r = 1; r <= count; ++r) CopyRecordFrom(r, r, *sheet);
          if (error) *error = 0;
          SetModified(0);
          return 1;
        }
      }
      return VltFail(error, kVltDbErrLinkFailed, LinkFailure(*this, dao.Texts[1]));
    }
  }
  if (IsAdoLinked()) {
    KwString message;
    bool ok = false;
    if (links && (ADOLink.Word2 & 1)) ok = links->LinkRefreshBulk(*this, message) != 0;
    if (!ok) ok = links && links->AdoConnect(*this, 0, progress, info);
    // The connection text may carry a password: the detail does not quote it.
    if (!ok) return VltFail(error, kVltDbErrLinkFailed, LinkFailure(*this, u"its database connection"));
  }
  return 1;
}
