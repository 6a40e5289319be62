#include "model/base/VltInfoBlock.h"

#include <new>
#include <vector>

#include "foundation/KwFile.h"
#include "model/base/VltFileError.h"
#include "platform/KwBinary.h"
#include "platform/Runtime.h"

namespace {

// The process-wide application id, held by the Runtime.
struct InfoBlockAppId {
  KwString appId = kVltInfoBlockAppIdDefault;
};

constexpr size_t kDirectoryBytes = VltInfoBlock::kEntryCount * _FILEPTR::kSize;
constexpr uint32_t kValuesUnset = 0xCCCCCCCCu;

void WriteHead(KwBinaryWriter& out, uint32_t kind, uint32_t format, uint32_t total) {
  out.WriteU32(VltInfoBlock::kHeadSize);
  out.WriteU32(kind);
  out.WriteU32(format);
  out.WriteU32(VltInfoBlock::kEntryCount);
  out.WriteU32(total);
  out.WriteZeros(VltInfoBlock::kHeadSize - 20);
}

struct Head {
  uint32_t headSize = 0;
  uint32_t kind = 0;
  uint32_t format = 0;
  uint32_t entries = 0;
  uint32_t total = 0;
};

Head ParseHead(const uint8_t* bytes) {
  KwBinaryReader in(std::span<const uint8_t>(bytes, VltInfoBlock::kHeadSize));
  Head h;
  h.headSize = in.U32();
  h.kind = in.U32();
  h.format = in.U32();
  h.entries = in.U32();
  h.total = in.U32();
  return h;
}

template <class Entry>
using ReadFixedFn = int (*)(CFile&, const Entry&, void*, int32_t, int32_t, int64_t, uint32_t);
template <class Entry>
using ReadTextFn = int (*)(CFile&, const Entry&, KwString&, int64_t, uint32_t);

// Reads the head, the directory and the sections of either form at the file's position:
// Entry is the form's directory entry, readFixed and readText its section readers. 0 when
// the head or the directory is not there.
template <class Entry>
int ParseBlock(CFile& file, ReadFixedFn<Entry> readFixed, ReadTextFn<Entry> readText, uint32_t& kind, uint32_t& format,
               std::array<int32_t, 16>& values, FileStamp& stamp, std::array<KwString, 8>& texts,
               std::array<uint64_t, 4>& reserved) {
  const int64_t start = int64_t(file.GetPosition());
  uint8_t head[VltInfoBlock::kHeadSize];
  if (!VltReadExact(file, head, VltInfoBlock::kHeadSize)) return 0;
  const Head h = ParseHead(head);
  if (h.headSize != VltInfoBlock::kHeadSize || h.entries != uint32_t(VltInfoBlock::kEntryCount)) return 0;
  std::vector<uint8_t> dirBytes(size_t(VltInfoBlock::kEntryCount) * Entry::kSize);
  if (!VltReadExact(file, dirBytes.data(), dirBytes.size())) return 0;
  std::array<Entry, VltInfoBlock::kEntryCount> directory{};
  KwBinaryReader dirReader(dirBytes);
  for (auto& e : directory) e.Read(dirReader);
  kind = h.kind;
  format = h.format;

  uint8_t valueBytes[64];
  if (readFixed(file, directory[VltInfoBlock::kEntryValues], valueBytes, 4, 16, start, 0u)) {
    KwBinaryReader in(valueBytes);
    for (auto& v : values) v = in.I32();
    if (uint32_t(values[0]) == kValuesUnset) values.fill(0);
  }
  uint8_t stampBytes[FileStamp::kSize];
  if (readFixed(file, directory[VltInfoBlock::kEntryStamp], stampBytes, 8, 1, start, 0u)) {
    KwBinaryReader in(stampBytes);
    stamp.Read(in);
  }
  for (int i = 0; i < VltInfoBlock::kTextCount; ++i) {
    uint32_t flags =
        (i == VltInfoBlock::kTextPassword || i == VltInfoBlock::kTextScrambled2) ? kVltSectionScrambled : 0u;
    KwString text;
    if (readText(file, directory[size_t(VltInfoBlock::kEntryFirstText + i)], text, start, flags))
      texts[size_t(i)] = std::move(text);
  }
  reserved.fill(0);
  uint8_t reservedBytes[32];
  if (readFixed(file, directory[VltInfoBlock::kEntryReserved], reservedBytes, 8, 4, start, kVltSectionScrambled)) {
    KwBinaryReader in(reservedBytes);
    for (auto& v : reserved) v = in.U64();
  }
  return 1;
}

}  // namespace

KwString VltGetInfoBlockAppId() {
  Runtime* runtime = Runtime::Current();
  if (!runtime) return kVltInfoBlockAppIdDefault;
  return runtime->Get<InfoBlockAppId>().appId;
}

void VltSetInfoBlockAppId(KwStringView appId) {
  if (Runtime* runtime = Runtime::Current()) runtime->Get<InfoBlockAppId>().appId = KwString(appId);
}

VltInfoBlock::VltInfoBlock(uint32_t kind) {
  VltInfoBlock::Reset();
  m_kind = kind;
}

VltInfoBlock::~VltInfoBlock() = default;

void VltInfoBlock::ResetCommon(uint32_t format, KwStringView appId) {
  m_kind = 0;
  m_format = format;
  m_values.fill(0);
  m_stamp = FileStamp{};
  for (auto& t : m_texts) t.clear();
  m_texts[kTextAppId] = KwString(appId);
  m_reserved.fill(0);
  m_corrupt = 0;
}

void VltInfoBlock::Reset() { ResetCommon(kFormatCurrent, VltGetInfoBlockAppId()); }

const KwString& VltInfoBlock::GetText(int index) const {
  static const KwString kEmpty;
  return index >= 0 && index < kTextCount ? m_texts[size_t(index)] : kEmpty;
}

void VltInfoBlock::SetText(int index, KwStringView text) {
  if (index >= 0 && index < kTextCount) m_texts[size_t(index)] = KwString(text);
}

void VltInfoBlock::SetPassword(const char16_t* password) {
  m_texts[kTextPassword] = password ? KwString(password) : KwString();
}

uint64_t VltInfoBlock::Checksum(const uint8_t* bytes, size_t length) {
  uint64_t sum = 0;
  for (size_t i = 0; i < length; ++i) sum += bytes[i] & 0xE7u;
  return sum;
}

int VltInfoBlock::Serialize(CFile& file) const {
  const int64_t start = int64_t(file.GetPosition());
  std::array<_FILEPTR, kEntryCount> directory{};
  auto writeHeadAndDirectory = [&](uint32_t total) {
    KwBinaryWriter out;
    WriteHead(out, m_kind, m_format, total);
    for (const auto& e : directory) e.Write(out);
    VltWriteBuffer(file, out);
  };
  writeHeadAndDirectory(0);

  KwBinaryWriter values;
  for (int32_t v : m_values) values.WriteI32(v);
  WriteSection(file, directory[kEntryValues], values.Buffer().data(), 4, 16, start, 0);
  KwBinaryWriter stamp;
  m_stamp.Write(stamp);
  WriteSection(file, directory[kEntryStamp], stamp.Buffer().data(), 8, 1, start, 0);
  for (int i = 0; i < kTextCount; ++i) {
    uint32_t flags = (i == kTextPassword || i == kTextScrambled2) ? kVltSectionScrambled : 0u;
    WriteSectionString(file, directory[size_t(kEntryFirstText + i)], m_texts[size_t(i)], start, flags);
  }
  KwBinaryWriter reserved;
  for (uint64_t v : m_reserved) reserved.WriteU64(v);
  WriteSection(file, directory[kEntryReserved], reserved.Buffer().data(), 8, 4, start, kVltSectionScrambled);

  const int64_t end = int64_t(file.GetPosition());
  file.Seek(start, CFile::begin);
  writeHeadAndDirectory(static_cast<uint32_t>(end - start));
  file.Seek(end, CFile::begin);
  return 1;
}

int VltInfoBlock::Write(CFile* file) const {
  if (!file) return 0;
  try {
    KwMemFile memory;
    if (!Serialize(memory)) return 0;
    const size_t length = size_t(memory.GetLength());
    KwBinaryWriter out;
    out.WriteBytes(memory.GetBuffer(), length);
    out.WriteU64(Checksum(memory.GetBuffer(), length));
    VltWriteBuffer(*file, out);
  } catch (const CFileException&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int VltInfoBlock::Read(CFile* file, int32_t* error) {
  static constexpr const char16_t* kShort = u"information block: cut short";
  Reset();
  if (!file) return 0;
  uint8_t head[kHeadSize];
  if (!VltReadExact(*file, head, kHeadSize)) return VltFail(error, kVltErrReadFailed, kShort);
  const Head h = ParseHead(head);
  if (h.headSize != kHeadSize || h.total <= kHeadSize)
    return VltFail(error, kVltErrBroken, u"information block: the head has the wrong size");
  // The total size comes from the file: it must fit in what is really there (with the
  // checksum behind it) before any memory is taken for it.
  if (uint64_t(h.total - kHeadSize) + kChecksumSize > VltBytesLeft(*file))
    return VltFail(error, kVltErrReadFailed, kShort);

  std::vector<uint8_t> bytes(h.total);
  std::copy(head, head + kHeadSize, bytes.begin());
  if (!VltReadExact(*file, bytes.data() + kHeadSize, h.total - kHeadSize))
    return VltFail(error, kVltErrReadFailed, kShort);
  uint8_t sumBytes[kChecksumSize];
  if (!VltReadExact(*file, sumBytes, kChecksumSize)) return VltFail(error, kVltErrReadFailed, kShort);
  KwBinaryReader sumReader(sumBytes);
  if (sumReader.U64() != Checksum(bytes.data(), bytes.size())) {
    m_corrupt = 1;
    return VltFail(error, kVltErrChecksum, u"information block: the checksum does not match");
  }

  KwMemFile memory(bytes.data(), bytes.size(), 0, false);
  if (!Parse(memory)) {
    Reset();
    return VltFail(error, kVltErrBroken, u"information block: its sections are damaged");
  }
  return 1;
}

int VltInfoBlock::Parse(CFile& file) {
  return ParseBlock(file, ReadSection, ReadSectionString, m_kind, m_format, m_values, m_stamp, m_texts, m_reserved);
}

VltInfoBlockV6::VltInfoBlockV6(uint32_t kind) : VltInfoBlock(kind) {
  VltInfoBlockV6::Reset();
  m_kind = kind;
}

void VltInfoBlockV6::Reset() { ResetCommon(kFormatOlder, kVltInfoBlockAppIdV6); }

int VltInfoBlockV6::Parse(CFile& file) {
  return ParseBlock(file, ReadSectionV6, ReadSectionStringV6, m_kind, m_format, m_values, m_stamp, m_texts, m_reserved);
}

int VltReadInfoBlockAny(CFile& file, uint32_t kind, VltInfoBlock& block, int32_t* error, uint32_t minFormat) {
  const int64_t base = int64_t(file.GetPosition());
  int32_t code = 0;
  VltInfoBlock current;
  if (current.Read(&file, &code) && current.GetKind() == kind && current.GetFormat() >= minFormat) {
    block = current;
    return kVltFrameCurrent;
  }
  VltFail(error, kVltErrOtherKind, u"information block: not a file of this kind");
  file.Seek(base, CFile::begin);
  VltInfoBlockV6 older;
  if (older.Read(&file, &code) && older.GetKind() == kind && older.GetFormat() >= VltInfoBlock::kMinOlderFormat) {
    block = static_cast<const VltInfoBlock&>(older);
    return kVltFrameOlder;
  }
  file.Seek(base, CFile::begin);
  return kVltFrameNone;
}
