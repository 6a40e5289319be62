#include "online/tiles/CJZoomMapTable.h"

#include <vector>

#include "model/base/VltBlockHead.h"
#include "model/base/VltSection.h"
#include "online/tiles/CJBodyText.h"
#include "online/tiles/CJTileCatalog.h"

namespace {

constexpr size_t kEntrySize = 16;
constexpr size_t kEntriesOffset = 16;

size_t EntryAt(int index) { return kEntriesOffset + size_t(index) * kEntrySize; }

// A text section of the record: the entry's offset (from the record start) holds an int32
// count and the units. An absent entry, or one that points outside, gives an empty text.
KwString ReadSectionText(std::span<const uint8_t> record, const _FILEPTR_S& entry) {
  KwString text;
  if (entry.count <= 0 || entry.size <= 0) return text;
  KwBinaryReader in = CJReaderAt(record, entry.offset);
  if (!in.ok() || !CJReadText(in, text, kVltMaxStringUnits)) text.clear();
  return text;
}

_FILEPTR_S ReadEntry(KwBinaryReader& in) {
  _FILEPTR_S entry;
  entry.Read(in);
  return entry;
}

}  // namespace

bool CJZoomMapTable::Write(CFile& file) const {
  VltBlockHead head(kRecordSize);
  head.PutI32(4, kVersion);
  VltWriteBlockWithParts(file, head, [&](int64_t start) {
    _FILEPTR_S entry;
    WriteSectionStringV6(file, entry, title, start, 0);
    head.PutEntry(EntryAt(0), entry);
    for (int z = 0; z < kCJZoomMapZooms; ++z) {
      const std::vector<KwString>& ids = zooms[size_t(z)];
      _FILEPTR_S list;
      list.offset = int64_t(file.GetPosition()) - start;
      list.count = int32_t(ids.size());
      if (!ids.empty()) {
        // The id entries are a placeholder until every id is written.
        const int64_t table = int64_t(file.GetPosition());
        std::vector<uint8_t> zeros(ids.size() * kEntrySize, 0);
        file.Write(zeros.data(), uint32_t(zeros.size()));
        KwBinaryWriter entries;
        for (const KwString& id : ids) {
          _FILEPTR_S idEntry;
          WriteSectionStringV6(file, idEntry, id, start, 0);
          idEntry.Write(entries);
        }
        const int64_t end = int64_t(file.GetPosition());
        file.Seek(table, CFile::begin);
        VltWriteBuffer(file, entries);
        file.Seek(end, CFile::begin);
      }
      list.size = int32_t(int64_t(file.GetPosition()) - start - list.offset);
      head.PutEntry(EntryAt(1 + z), list);
    }
  });
  return true;
}

bool CJZoomMapTable::Read(std::span<const uint8_t> bytes) {
  KwBinaryReader in(bytes);
  if (in.I32() != kRecordSize || bytes.size() < size_t(kRecordSize)) return false;
  const int32_t version = in.I32();
  in.Skip(8);
  std::vector<_FILEPTR_S> entries;
  for (int i = 0; i < 32; ++i) entries.push_back(ReadEntry(in));
  title = ReadSectionText(bytes, entries[0]);
  for (int z = 0; z < kCJZoomMapZooms; ++z) {
    std::vector<KwString>& ids = zooms[size_t(z)];
    ids.clear();
    const _FILEPTR_S& list = entries[size_t(1 + z)];
    if (version <= 1) {
      // The oldest form: one id per zoom, the text itself.
      KwString id = ReadSectionText(bytes, list);
      if (CJIsSafeMapId(id)) ids.push_back(std::move(id));
      continue;
    }
    if (list.count <= 0) continue;
    KwBinaryReader table = CJReaderAt(bytes, list.offset);
    if (!table.ok() || uint64_t(list.count) * kEntrySize > table.Remaining()) continue;
    for (int32_t i = 0; i < list.count; ++i) {
      KwString id = ReadSectionText(bytes, ReadEntry(table));
      // Ids name cache folders: one that could leave its folder is dropped.
      if (CJIsSafeMapId(id)) ids.push_back(std::move(id));
    }
  }
  return true;
}
