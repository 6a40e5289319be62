#include "model/base/VltSign.h"

#include <memory>

#include "foundation/KwCryptEx.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "model/base/VltBase.h"
#include "model/base/VltSection.h"
#include "platform/KwBinary.h"

namespace {

constexpr int64_t kEntriesSize = int64_t(_FILEPTR_S::kSize) * VltSign::kTextCount;

std::unique_ptr<KwCryptEx> MakeSignKeyCipher() {
  const std::string key = VltSignKey();
  return std::make_unique<KwCryptEx>(key.data(), key.size());
}

}  // namespace

const VltSign& VltSignCurrentIdentity() {
  static const VltSign identity;
  return identity;
}

std::string VltSignKey() {
  KwString key;
  KwGetProfileString(key, u"SystemEnvMgr", u"SignKey", u"", nullptr);
  if (key.empty()) return kVltSignKeyDefault;
  return KwUtf16ToUtf8(key);
}

int VltSign::WriteBlock(CFile& file) {
  const int64_t start = int64_t(file.GetPosition());
  std::array<_FILEPTR_S, kTextCount> entries{};
  auto writeHead = [&] {
    KwBinaryWriter head;
    head.WriteI32(kHeadSize);
    head.WriteI32(1);
    head.WriteI32(kTextCount);
    head.WriteI32(0);
    head.WriteI32(number1);
    head.WriteI32(number2);
    head.WriteI64(time);
    for (const _FILEPTR_S& e : entries) e.Write(head);
    VltWriteBuffer(file, head);
  };
  writeHead();
  for (int i = 0; i < kTextCount; ++i) WriteSectionStringV6(file, entries[size_t(i)], texts[size_t(i)], start, 0);
  const int64_t end = int64_t(file.GetPosition());
  file.Seek(start, CFile::begin);
  writeHead();
  file.Seek(end, CFile::begin);
  return 1;
}

int VltSign::ReadBlock(CFile& file, int64_t length) {
  const int64_t start = int64_t(file.GetPosition());
  uint8_t raw[kHeadSize + kEntriesSize];
  if (length < kHeadSize || !VltReadExact(file, raw, kHeadSize)) return 0;
  KwBinaryReader head({raw, size_t(kHeadSize)});
  if (head.I32() != kHeadSize) return 0;
  head.I32();
  const int32_t textCount = head.I32();
  head.I32();
  if (textCount < kTextCount || length < kHeadSize + kEntriesSize ||
      !VltReadExact(file, raw + kHeadSize, size_t(kEntriesSize)))
    return 0;
  number1 = head.I32();
  number2 = head.I32();
  time = head.I64();
  KwBinaryReader dir({raw + kHeadSize, size_t(kEntriesSize)});
  for (int i = 0; i < kTextCount; ++i) {
    _FILEPTR_S entry;
    entry.Read(dir);
    ReadSectionStringV6Key7(file, entry, texts[size_t(i)], start, 0);
  }
  return 1;
}

void VltSignList::Write(CFile& file, KwCryptEx* cipher) const {
  std::unique_ptr<KwCryptEx> own;
  if (!cipher) cipher = (own = MakeSignKeyCipher()).get();
  const int64_t start = int64_t(file.GetPosition());
  KwBinaryWriter head;
  head.WriteI32(kHeadSize);
  head.WriteI32(1);
  head.WriteI32(static_cast<int32_t>(m_records.size()));
  head.WriteI32(0);
  head.WriteBytes(m_digest.data(), m_digest.size());
  std::vector<uint8_t> bytes = head.TakeBuffer();
  bytes.resize(kHeadSize, 0);
  cipher->_Encrypt(bytes.data(), kHeadSize, kHeadSize);
  file.Write(bytes.data(), kHeadSize);
  if (m_records.empty()) return;

  const int64_t directory = int64_t(file.GetPosition());
  std::vector<_FILEPTR_S> entries(m_records.size());
  std::vector<uint8_t> zeros(entries.size() * _FILEPTR_S::kSize, 0);
  file.Write(zeros.data(), static_cast<uint32_t>(zeros.size()));
  for (size_t i = 0; i < m_records.size(); ++i) {
    _FILEPTR_S& entry = entries[i];
    entry.offset = int64_t(file.GetPosition()) - start;
    KwMemFile plain;
    VltSign record = m_records[i];
    record.WriteBlock(plain);
    plain.Seek(0, CFile::begin);
    cipher->EncryptFile(&plain, &file, 0, nullptr);
    entry.count = 1;
    entry.size = static_cast<int32_t>(int64_t(file.GetPosition()) - start - entry.offset);
  }
  const int64_t end = int64_t(file.GetPosition());
  KwBinaryWriter dir;
  for (const _FILEPTR_S& e : entries) e.Write(dir);
  file.Seek(directory, CFile::begin);
  VltWriteBuffer(file, dir);
  file.Seek(end, CFile::begin);
}

int VltSignList::Read(CFile& file, int64_t /*length*/, KwCryptEx* cipher) {
  std::unique_ptr<KwCryptEx> own;
  if (!cipher) cipher = (own = MakeSignKeyCipher()).get();
  const int64_t start = int64_t(file.GetPosition());
  uint8_t head[kHeadSize];
  if (!VltReadExact(file, head, kHeadSize)) return 0;
  if (cipher->_Decrypt(head, kHeadSize) != uint32_t(kHeadSize)) return 0;
  KwBinaryReader in({head, size_t(kHeadSize)});
  if (in.I32() != kHeadSize) return 0;
  in.I32();
  const int32_t count = in.I32();
  std::copy(head + 16, head + 36, m_digest.begin());
  if (count < 1) return 0;
  // The count comes from outside: its directory must be there before anything is sized by it.
  if (uint64_t(count) * _FILEPTR_S::kSize > VltBytesLeft(file)) return 0;
  std::vector<uint8_t> raw(size_t(count) * _FILEPTR_S::kSize);
  if (!VltReadExact(file, raw.data(), raw.size())) return 0;
  KwBinaryReader dir(raw);
  for (int32_t i = 0; i < count; ++i) {
    _FILEPTR_S entry;
    entry.Read(dir);
    if (entry.size <= 0 || entry.offset < 0 || file.Seek(start + entry.offset, CFile::begin) != start + entry.offset ||
        uint64_t(entry.size) > VltBytesLeft(file))
      continue;
    KwMemFile plain;
    if (cipher->DecryptFile(&file, &plain, uint64_t(entry.size), nullptr) != uint64_t(entry.size)) continue;
    plain.Seek(0, CFile::begin);
    VltSign record;
    if (record.ReadBlock(plain, int64_t(plain.GetLength()))) m_records.push_back(std::move(record));
  }
  return 1;
}

int VltSignList::AddOrTouch(int64_t time, int32_t forceNew) {
  if (time == 0) time = VltNowSeconds();
  const VltSign& identity = VltSignCurrentIdentity();
  if (!m_records.empty() && !forceNew && m_records.back().SameIdentity(identity)) {
    m_records.back().time = time;
    return 1;
  }
  VltSign record = identity;
  record.time = time;
  m_records.push_back(std::move(record));
  return 1;
}
