// The sections that the base part of every model object stores in its container body:
// attached data, named blobs, named texts, the extra XML tree, the object script and the
// access-level block. The subclasses' body writers call them with a directory entry of
// their own header and the base position from which offsets count.
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/KwCryptEx.h"
#include "foundation/KwFile.h"
#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "foundation/KwScript.h"
#include "model/base/VltBase.h"
#include "platform/KwBinary.h"
#include "xml/KwXmlObject.h"

namespace {

constexpr size_t kRowSize = 24;
constexpr size_t kRowSizeV6 = 16;
// Extra zero bytes behind an XML tree's text, so the parser always meets a terminator.
constexpr size_t kXmlSlack = 256;

using Digest = std::array<uint8_t, 20>;

Digest Sha1(const uint8_t* data, size_t length) {
  Digest digest{};
  unsigned int size = 0;
  EVP_Digest(data, length, digest.data(), &size, EVP_sha1(), nullptr);
  return digest;
}

bool SeekTo(CFile& file, int64_t base, int64_t offset) {
  if (base < 0 || offset < 0 || offset > std::numeric_limits<int64_t>::max() - base) return false;
  return file.Seek(base + offset, CFile::begin) == base + offset;
}

// One row of a row table in either form.
struct Row {
  int32_t first = 0;  // id, or a name's character count
  int64_t length = 0;
  int64_t offset = 0;
};

// Writes count x 24 zero bytes as the table, lets `body` write each entry's data and fill
// its row, then rewrites the filled table. `body` is called with the row to fill.
template <class Entries, class WriteOne>
int WriteRowTable(CFile& file, _FILEPTR& entry, int64_t base, const Entries& entries, WriteOne writeOne) {
  if (entries.empty()) return 0;
  entry.count = static_cast<int32_t>(entries.size());
  entry.reserved = 0;
  entry.offset = int64_t(file.GetPosition()) - base;
  std::vector<uint8_t> zeros(entries.size() * kRowSize, 0);
  file.Write(zeros.data(), static_cast<uint32_t>(zeros.size()));
  std::vector<Row> rows;
  rows.reserve(entries.size());
  for (const auto& item : entries) {
    Row row;
    row.offset = int64_t(file.GetPosition()) - base;
    writeOne(item, row);
    rows.push_back(row);
  }
  const int64_t end = int64_t(file.GetPosition());
  entry.size = end - base - entry.offset;
  KwBinaryWriter table;
  for (const Row& row : rows) {
    table.WriteI32(row.first);
    table.WriteI32(0);
    table.WriteI64(row.length);
    table.WriteI64(row.offset);
  }
  file.Seek(base + entry.offset, CFile::begin);
  VltWriteBuffer(file, table);
  file.Seek(end, CFile::begin);
  return 1;
}

// The rows of a table, or none when the table is absent or does not fit in the file.
std::vector<Row> ReadRows(CFile& file, int32_t count, int64_t offset, int64_t base, bool older) {
  std::vector<Row> rows;
  const size_t rowSize = older ? kRowSizeV6 : kRowSize;
  if (count <= 0 || !SeekTo(file, base, offset) || uint64_t(count) * rowSize > VltBytesLeft(file)) return rows;
  std::vector<uint8_t> raw(size_t(count) * rowSize);
  if (!VltReadExact(file, raw.data(), raw.size())) return rows;
  KwBinaryReader in(raw);
  rows.resize(size_t(count));
  for (Row& row : rows) {
    if (older) {
      row.length = in.I32();
      row.first = in.I32();
      row.offset = in.I64();
    } else {
      row.first = in.I32();
      in.I32();
      row.length = in.I64();
      row.offset = in.I64();
    }
  }
  return rows;
}

// A memory file with `length` bytes read from the file's position; a length beyond what
// the file holds is cut to it (nothing is allocated for bytes that are not there).
std::unique_ptr<KwMemFile> ReadMemFile(CFile& file, int64_t length) {
  auto memory = std::make_unique<KwMemFile>();
  if (length <= 0) return memory;
  const uint64_t wanted = std::min<uint64_t>(uint64_t(length), VltBytesLeft(file));
  std::vector<uint8_t> bytes(static_cast<size_t>(wanted));
  const uint32_t got = bytes.empty() ? 0 : file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (got) memory->Write(bytes.data(), got);
  memory->Seek(0, CFile::begin);
  return memory;
}

void WriteMemFile(CFile& file, const KwMemFile& memory) {
  if (memory.GetLength()) file.Write(memory.GetBuffer(), static_cast<uint32_t>(memory.GetLength()));
}

template <class Map>
std::vector<typename Map::const_iterator> HeldEntries(const Map& map) {
  std::vector<typename Map::const_iterator> held;
  for (auto it = map.begin(); it != map.end(); ++it)
    if (it->second) held.push_back(it);
  return held;
}

}  // namespace

// ---- attached data, named blobs, named texts -------------------------------------------

int VltBase::WriteAttachedSection(CFile& file, _FILEPTR& entry, int64_t base) const {
  return WriteRowTable(file, entry, base, HeldEntries(m_attached), [&](auto it, Row& row) {
    row.first = it->first;
    row.length = int64_t(it->second->GetLength());
    WriteMemFile(file, *it->second);
  });
}

int VltBase::WriteNamedBlobSection(CFile& file, _FILEPTR& entry, int64_t base) const {
  return WriteRowTable(file, entry, base, HeldEntries(m_namedBlobs), [&](auto it, Row& row) {
    row.first = static_cast<int32_t>(it->first.size());
    row.length = int64_t(it->second->GetLength());
    WriteString(file, it->first, 0);
    WriteMemFile(file, *it->second);
  });
}

int VltBase::WriteNamedTextSection(CFile& file, _FILEPTR& entry, int64_t base) const {
  std::vector<decltype(m_namedTexts)::const_iterator> all;
  for (auto it = m_namedTexts.begin(); it != m_namedTexts.end(); ++it) all.push_back(it);
  return WriteRowTable(file, entry, base, all, [&](auto it, Row& row) {
    row.first = static_cast<int32_t>(it->first.size());
    row.length = int64_t(it->second.size());
    WriteString(file, it->first, 0);
    WriteString(file, it->second, 0);
  });
}

namespace {

// The entries of a row table, stored through the object's own setters (entries already
// present under the same id or name are replaced).
int StoreAttachedRows(VltBase& object, CFile& file, const std::vector<Row>& rows, int64_t base) {
  for (const Row& row : rows)
    if (SeekTo(file, base, row.offset)) object.SetAttachedFile(row.first, ReadMemFile(file, row.length));
  return static_cast<int>(rows.size());
}

int StoreBlobRows(VltBase& object, CFile& file, const std::vector<Row>& rows, int64_t base) {
  for (const Row& row : rows) {
    if (!SeekTo(file, base, row.offset)) continue;
    KwString name;
    ReadString(file, name, 0);
    object.SetNamedBlob(name, ReadMemFile(file, row.length));
  }
  return static_cast<int>(rows.size());
}

int StoreTextRows(VltBase& object, CFile& file, const std::vector<Row>& rows, int64_t base) {
  for (const Row& row : rows) {
    if (!SeekTo(file, base, row.offset)) continue;
    KwString name, text;
    ReadString(file, name, 0);
    ReadString(file, text, 0);
    object.SetNamedText(name, text.c_str());
  }
  return static_cast<int>(rows.size());
}

}  // namespace

int VltBase::ReadAttachedSection(CFile& file, const _FILEPTR& entry, int64_t base) {
  return StoreAttachedRows(*this, file, ReadRows(file, entry.count, entry.offset, base, false), base);
}

int VltBase::ReadNamedBlobSection(CFile& file, const _FILEPTR& entry, int64_t base) {
  return StoreBlobRows(*this, file, ReadRows(file, entry.count, entry.offset, base, false), base);
}

int VltBase::ReadNamedTextSection(CFile& file, const _FILEPTR& entry, int64_t base) {
  return StoreTextRows(*this, file, ReadRows(file, entry.count, entry.offset, base, false), base);
}

int VltBase::ReadBlobsSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base) {
  return StoreAttachedRows(*this, file, ReadRows(file, entry.count, entry.offset, base, true), base);
}

int VltBase::ReadNamedBlobSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base) {
  return StoreBlobRows(*this, file, ReadRows(file, entry.count, entry.offset, base, true), base);
}

int VltBase::ReadNamedTextSectionV6(CFile& file, const _FILEPTR_S& entry, int64_t base) {
  return StoreTextRows(*this, file, ReadRows(file, entry.count, entry.offset, base, true), base);
}

// ---- extra XML tree ----------------------------------------------------------------------

int VltBase::WriteXmlObjectSection(CFile& file, _FILEPTR& entry, int64_t base) const {
  entry.count = 0;
  entry.reserved = 0;
  if (!m_xmlObject) return 0;
  entry.count = 1;
  entry.offset = int64_t(file.GetPosition()) - base;
  m_xmlObject->SaveKeyTree(&file, 0);
  entry.size = int64_t(file.GetPosition()) - base - entry.offset;
  return 1;
}

int VltBase::ReadXmlObjectSection(CFile& file, const _FILEPTR& entry, int64_t base) {
  if (entry.count <= 0 || entry.size <= 0 || !SeekTo(file, base, entry.offset)) return 0;
  if (uint64_t(entry.size) > VltBytesLeft(file)) return 0;
  std::vector<uint8_t> text(size_t(entry.size) + kXmlSlack, 0);
  if (!VltReadExact(file, text.data(), size_t(entry.size))) return 0;
  auto tree = std::make_unique<KwXmlObject>();
  if (!tree->LoadKeyTreeBuffer(text.data(), size_t(entry.size))) return 0;
  m_xmlObject = std::move(tree);
  return 1;
}

// ---- object script -----------------------------------------------------------------------

void ScriptSectionHeaderInit(uint8_t (&header)[kVltScriptHeaderSize]) {
  std::memset(header, 0, sizeof(header));
  header[0] = uint8_t(kVltScriptHeaderSize);
}

void ScriptSectionHeaderInitV6(uint8_t (&header)[kVltScriptHeaderSizeV6]) {
  std::memset(header, 0, sizeof(header));
  header[0] = uint8_t(kVltScriptHeaderSizeV6);
}

namespace {

void PutI32(uint8_t* at, int32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(uint32_t(v) >> (8 * i));
}

int32_t GetI32(const uint8_t* at) {
  return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

// Reads `count` key/value pairs at the file's position; the map is replaced only when
// all of them came (a repeated key keeps its first value).
void ReadScriptValues(CFile& file, int32_t count, std::map<int32_t, int32_t>& values) {
  if (count <= 0 || uint64_t(count) * 8 > VltBytesLeft(file)) return;
  std::vector<uint8_t> raw(size_t(count) * 8);
  if (!VltReadExact(file, raw.data(), raw.size())) return;
  values.clear();
  for (size_t i = 0; i < size_t(count); ++i) values.emplace(GetI32(&raw[8 * i]), GetI32(&raw[8 * i + 4]));
}

}  // namespace

int VltBase::WriteScriptSection(CFile& file) {
  uint8_t header[kVltScriptHeaderSize];
  ScriptSectionHeaderInit(header);
  PutI32(header + 4, static_cast<int32_t>(m_scriptText.size()));
  PutI32(header + 8, m_scriptFlags);
  PutI32(header + 12, static_cast<int32_t>(m_scriptValues.size()));
  bool linked = false;
  if (m_scriptLinked == kScriptLinkUnread && !m_scriptPath.empty()) {
    // The file was never read here: the link is written, the file left as it is.
    linked = true;
    PutI32(header + 16, 1);
  } else if (m_scriptLinked && !m_scriptPath.empty()) {
    int32_t mode = m_scriptFlags ? 1 : 0;
    if (KwGetProfileInt(u"SystemEnvMgr", u"ScriptUTF8", 0)) mode |= 2;
    linked = KwWriteScriptFile(m_scriptPath.c_str(), m_scriptText.c_str(), mode) != 0;
    if (linked) PutI32(header + 16, 1);
  }
  file.Write(header, sizeof(header));
  if (linked)
    WriteString(file, m_scriptPath, 0);
  else
    WriteString(file, m_scriptText, m_scriptFlags ? kVltSectionScrambled : 0);
  if (!m_scriptValues.empty()) {
    KwBinaryWriter values;
    for (const auto& [key, value] : m_scriptValues) {
      values.WriteI32(key);
      values.WriteI32(value);
    }
    VltWriteBuffer(file, values);
  }
  return 1;
}

int VltBase::ReadScriptSection(CFile& file, const char16_t* basePath, KwString* storedPath, bool resolve,
                               bool (*mayRead)(const KwString&, const KwString&)) {
  const int64_t start = int64_t(file.GetPosition());
  uint8_t header[kVltScriptHeaderSize];
  if (!VltReadExact(file, header, sizeof(header)) || GetI32(header) != kVltScriptHeaderSize) {
    file.Seek(start, CFile::begin);
    return ReadScriptSectionV6(file);
  }
  m_scriptFlags = GetI32(header + 8);
  int result = 0;
  if (GetI32(header + 16) < 1) {
    result = ReadString(file, m_scriptText, m_scriptFlags ? kVltSectionScrambled : 0);
    m_scriptLinked = 0;
    m_scriptPath.clear();
  } else {
    KwString stored;
    ReadString(file, stored, 0);
    if (storedPath) *storedPath = stored;
    const KwString path = basePath ? KwResolveExisting(stored, basePath, resolve) : stored;
    if (mayRead && !mayRead(basePath ? KwString(basePath) : KwString(), path)) {
      m_scriptLinked = kScriptLinkUnread;
    } else {
      KwString text;
      int32_t scrambled = 0;
      result = KwReadScriptFile(path.c_str(), text, &scrambled);
      // A missing external file keeps the text held so far; the next save writes it there.
      if (result) {
        m_scriptText = text;
        m_scriptFlags |= scrambled;
      }
      m_scriptLinked = 1;
    }
    m_scriptPath = path;
  }
  ReadScriptValues(file, GetI32(header + 12), m_scriptValues);
  return result;
}

int VltBase::ReadScriptSectionV6(CFile& file) {
  uint8_t header[kVltScriptHeaderSizeV6];
  if (!VltReadExact(file, header, sizeof(header)) || GetI32(header) != kVltScriptHeaderSizeV6) return 0;
  m_scriptFlags = GetI32(header + 8);
  ReadStringV6(file, m_scriptText, m_scriptFlags ? kVltSectionScrambled : 0);
  ReadScriptValues(file, GetI32(header + 12), m_scriptValues);
  return 1;
}

// ---- access-level block ------------------------------------------------------------------

std::string VltLevelPassPhrase() {
  KwString phrase;
  KwGetProfileString(phrase, u"SystemEnvMgr", u"LevelBlockPassPhrase", u"", nullptr);
  return phrase.empty() ? std::string(kVltLevelPassPhraseDefault) : KwUtf16ToUtf8(phrase);
}

namespace {

constexpr size_t kLevelDigestAt = 128;

std::unique_ptr<KwCryptEx> LevelCipher() {
  const std::string phrase = VltLevelPassPhrase();
  auto cipher = std::make_unique<KwCryptEx>(phrase.data(), phrase.size());
  if (!cipher->HasKey()) return nullptr;
  return cipher;
}

}  // namespace

int VltBase::WriteLevelBlock(CFile& file, _FILEPTR& entry, int64_t base) const {
  uint8_t block[kVltLevelBlockSize] = {};
  PutI32(block, kVltLevelBlockSize);
  PutI32(block + 4, m_levelWord);
  std::copy(m_levels.begin(), m_levels.end(), block + 8);
  const Digest digest = Sha1(block, kLevelDigestAt);
  std::copy(digest.begin(), digest.end(), block + kLevelDigestAt);
  uint8_t sealed[kVltLevelBlockSize];
  std::memcpy(sealed, block, sizeof(block));
  std::unique_ptr<KwCryptEx> cipher = LevelCipher();
  const bool enciphered =
      cipher && cipher->_Encrypt(sealed, kVltLevelBlockSize, kVltLevelBlockSize) == uint32_t(kVltLevelBlockSize);
  WriteSection(file, entry, enciphered ? sealed : block, kVltLevelBlockSize, 1, base, 0);
  return 1;
}

int VltBase::ReadLevelBlock(CFile& file, const _FILEPTR& entry, int64_t base) {
  uint8_t stored[kVltLevelBlockSize];
  if (!ReadSection(file, entry, stored, kVltLevelBlockSize, 1, base, 0)) return 0;
  std::unique_ptr<KwCryptEx> cipher = LevelCipher();
  if (!cipher) return 0;
  uint8_t plain[kVltLevelBlockSize];
  std::memcpy(plain, stored, sizeof(stored));
  const bool deciphered = cipher->_Decrypt(plain, kVltLevelBlockSize) == uint32_t(kVltLevelBlockSize);
  // A block that was written plain (the cipher was not available then) is used as stored.
  const uint8_t* block =
      deciphered && (GetI32(plain) == kVltLevelBlockSize || GetI32(stored) != kVltLevelBlockSize) ? plain : stored;
  const Digest digest = Sha1(block, kLevelDigestAt);
  if (!std::equal(digest.begin(), digest.end(), block + kLevelDigestAt)) {
    m_levels.fill(kVltDamagedLevel);
    m_levelWord = 0;
    return 0;
  }
  std::copy(block + 8, block + 12, m_levels.begin());
  m_levelWord = GetI32(block + 4);
  return 1;
}
