// The stored body of the web tile layer: a fixed 684-byte header with the layer's mode, map
// words and display options and a directory of 16 entries, then the network links, the
// zoom-map tables (behind a table of their offsets), the tile links (likewise), the local
// folder and the key/value list. Offsets are from the body's first byte.
#include <cstdint>
#include <vector>

#include "model/base/VltBlockHead.h"
#include "model/base/VltFileError.h"
#include "model/base/VltSection.h"
#include "online/tiles/CJBodyHeader.h"
#include "online/tiles/CJBodyText.h"
#include "online/tiles/VltCJBK.h"
#include "platform/CFile.h"

namespace {

constexpr int32_t kBodyVersion = 300;
// Bit 1 of the stored local mode: the local folder text follows the lists.
constexpr int32_t kFolderFollows = 2;

enum : size_t {
  kOffVersion = 4,
  kOffTileMode = 16,
  kOffVectorTiles = 28,
  kOffReserved = 32,
  kOffLocalMode = 464,
};

// The int32 fields of the header that hold a field of the layer as it is.
struct HeaderWord {
  size_t offset;
  int32_t VltCJBK::*field;
};
constexpr HeaderWord kHeaderWords[] = {
    {20, &VltCJBK::showGridTileNames},  {24, &VltCJBK::showXyzTileNames}, {428, &VltCJBK::gridMapWord},
    {432, &VltCJBK::mapSetWord},        {436, &VltCJBK::substituteMap},   {440, &VltCJBK::saboMap},
    {444, &VltCJBK::mapSetNumber},      {448, &VltCJBK::optionWord},      {452, &VltCJBK::monotone},
    {456, &VltCJBK::contrastReduction}, {460, &VltCJBK::whitening},       {468, &VltCJBK::elevationOption},
    {472, &VltCJBK::xyzMapWord},        {476, &VltCJBK::zoomBandWord},    {480, &VltCJBK::drawMode},
    {484, &VltCJBK::drawModeValue},     {488, &VltCJBK::zoomEffect},
};

enum { kListNetworkLinks = 0, kListZoomMapTables = 1, kListTileLinks = 2, kListKeys = 3 };

size_t EntryOffset(int index) { return kCJBodyDirectoryOffset + size_t(index) * _FILEPTR::kSize; }

void PutEntry(VltBlockHead& head, int index, const _FILEPTR& e) {
  const size_t at = EntryOffset(index);
  head.PutI32(at, e.count);
  head.PutI32(at + 4, 0);
  head.PutI64(at + 8, e.size);
  head.PutI64(at + 16, e.offset);
}

_FILEPTR GetEntry(const VltBlockHead& head, int index) {
  const size_t at = EntryOffset(index);
  _FILEPTR e;
  e.count = head.I32(at);
  e.size = head.I64(at + 8);
  e.offset = head.I64(at + 16);
  return e;
}

// Writes a list of records behind a table of their body offsets (int64 each).
template <class Record>
_FILEPTR WriteOffsetList(CFile& file, int64_t start, const std::vector<Record>& records) {
  _FILEPTR entry;
  if (records.empty()) return entry;
  entry.offset = int64_t(file.GetPosition()) - start;
  entry.count = int32_t(records.size());
  const int64_t table = int64_t(file.GetPosition());
  std::vector<uint8_t> zeros(records.size() * 8, 0);
  file.Write(zeros.data(), uint32_t(zeros.size()));
  KwBinaryWriter offsets;
  for (const Record& record : records) {
    offsets.WriteI64(int64_t(file.GetPosition()) - start);
    record.Write(file);
  }
  const int64_t end = int64_t(file.GetPosition());
  file.Seek(table, CFile::begin);
  VltWriteBuffer(file, offsets);
  file.Seek(end, CFile::begin);
  entry.size = end - start - entry.offset;
  return entry;
}

// Reads the records of a list kept behind an offset table; records their readers refuse
// are left out, the rest still read.
template <class Record>
void ReadOffsetList(std::span<const uint8_t> body, const _FILEPTR& entry, std::vector<Record>& out) {
  if (entry.count <= 0) return;
  KwBinaryReader table = CJReaderAt(body, entry.offset);
  if (!table.ok() || uint64_t(entry.count) * 8 > table.Remaining()) return;
  for (int32_t i = 0; i < entry.count; ++i) {
    const int64_t offset = table.I64();
    if (offset < 0 || uint64_t(offset) >= body.size()) continue;
    Record record;
    if (record.Read(body.subspan(size_t(offset)))) out.push_back(std::move(record));
  }
}

}  // namespace

void CJBodyHeaderInit(VltBlockHead& header) {
  for (int i = 0; i < kCJBodyDirectoryEntries; ++i) PutEntry(header, i, _FILEPTR{});
}

bool VltCJBK::WriteBody(CFile& file, int32_t* error, KwProgress*) {
  VltBlockHead head(kCJBodyHeaderSize);
  CJBodyHeaderInit(head);
  head.PutI32(kOffVersion, kBodyVersion);
  head.PutI32(kOffTileMode, tileMode);
  head.PutI32(kOffVectorTiles, vectorTiles);
  for (size_t i = 0; i < reserved.size(); ++i) head.PutU8(kOffReserved + i, reserved[i]);
  for (const HeaderWord& word : kHeaderWords) head.PutI32(word.offset, this->*word.field);
  head.PutI32(kOffLocalMode, (m_localMode & ~kFolderFollows) | (m_localFolder.empty() ? 0 : kFolderFollows));
  try {
    VltWriteBlockWithParts(file, head, [&](int64_t start) {
      if (!networkLinks.empty()) {
        _FILEPTR links;
        links.offset = int64_t(file.GetPosition()) - start;
        links.count = int32_t(networkLinks.size());
        for (const CJNetworkLink& link : networkLinks) link.Write(file);
        links.size = int64_t(file.GetPosition()) - start - links.offset;
        PutEntry(head, kListNetworkLinks, links);
      }
      PutEntry(head, kListZoomMapTables, WriteOffsetList(file, start, zoomMapTables));
      PutEntry(head, kListTileLinks, WriteOffsetList(file, start, tileLinks));
      if (!m_localFolder.empty()) CJWriteText(file, m_localFolder, kCJMaxText);
      _FILEPTR keys;
      WriteKeyPairsSection(file, keys, start);
      PutEntry(head, kListKeys, keys);
    });
  } catch (const CFileException& e) {
    return VltFail(error, kVltErrWriteFailed, u"VltCJBK::WriteBody: " + KwUtf8ToUtf16(e.what()));
  }
  ClearModified();
  if (error) *error = kVltErrNone;
  return true;
}

bool VltCJBK::ReadBody(CFile& file, int32_t* error, KwProgress*) {
  const int64_t start = int64_t(file.GetPosition());
  // The lists are found by offsets from the body's start: the body is read whole, and every
  // offset and count is checked against it.
  const uint64_t left = VltBytesLeft(file);
  if (left < kCJBodyHeaderSize) return VltFail(error, kVltErrReadFailed, u"VltCJBK::ReadBody: shorter than its header");
  std::vector<uint8_t> bytes(static_cast<size_t>(left));
  if (!VltReadExact(file, bytes.data(), bytes.size()))
    return VltFail(error, kVltErrReadFailed, u"VltCJBK::ReadBody: the body cannot be read");
  const std::span<const uint8_t> body(bytes);
  VltBlockHead head(kCJBodyHeaderSize);
  {
    CMemFile headFile(bytes.data(), kCJBodyHeaderSize, 0);
    if (!head.Read(headFile, kCJBodyHeaderSize))
      return VltFail(error, kVltErrBroken, u"VltCJBK::ReadBody: the header's record size is not 684");
  }
  tileMode = uint8_t(head.I32(kOffTileMode) & 0xFF);
  vectorTiles = uint8_t(head.I32(kOffVectorTiles) & 0xFF);
  for (size_t i = 0; i < reserved.size(); ++i) reserved[i] = head.U8(kOffReserved + i);
  for (const HeaderWord& word : kHeaderWords) this->*word.field = head.I32(word.offset);
  const int32_t storedLocalMode = head.I32(kOffLocalMode);

  const _FILEPTR links = GetEntry(head, kListNetworkLinks);
  networkLinks.clear();
  if (links.count > 0 && links.offset >= 0 && uint64_t(links.offset) <= body.size()) {
    // Records follow one another: a damaged one ends the list, as the next cannot be found.
    uint64_t at = uint64_t(links.offset);
    for (int32_t i = 0; i < links.count && at < body.size(); ++i) {
      CJNetworkLink link;
      const size_t used = link.Read(body.subspan(size_t(at)));
      if (!used) break;
      at += used;
      if (!link.url.empty()) networkLinks.push_back(std::move(link));
    }
  }
  zoomMapTables.clear();
  ReadOffsetList(body, GetEntry(head, kListZoomMapTables), zoomMapTables);
  tileLinks.clear();
  ReadOffsetList(body, GetEntry(head, kListTileLinks), tileLinks);

  m_localMode = storedLocalMode & ~kFolderFollows;
  m_localFolder.clear();
  if (storedLocalMode & kFolderFollows) {
    // The folder text begins where the last list that has records ends.
    int64_t at = kCJBodyHeaderSize;
    for (int list : {kListNetworkLinks, kListZoomMapTables, kListTileLinks}) {
      const _FILEPTR e = GetEntry(head, list);
      if (e.count > 0) at = e.offset >= 0 && e.size >= 0 && e.offset <= INT64_MAX - e.size ? e.offset + e.size : -1;
    }
    KwBinaryReader in = CJReaderAt(body, at);
    KwString folder;
    if (in.ok() && CJReadText(in, folder, kCJMaxText)) m_localFolder = folder;
  }

  const _FILEPTR keys = GetEntry(head, kListKeys);
  if (keys.count > 0) ReadKeyPairsSection(file, keys, start);
  ClearModified();
  if (error) *error = kVltErrNone;
  return true;
}
