#include "model/base/VltTextHeap.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "foundation/KwCodePage.h"
#include "foundation/KwScrambler.h"
#include "model/base/VltSection.h"
#include "platform/KwBinary.h"
#include "platform/KwLastError.h"

namespace {

constexpr size_t kIoBufferSize = 0x10000;
constexpr uint64_t kMaxRequest = uint64_t(1) << 60;

using Digest = std::array<uint8_t, 20>;

Digest Sha1(const char* bytes, size_t length) {
  Digest digest{};
  unsigned int size = 0;
  EVP_Digest(bytes, length, digest.data(), &size, EVP_sha1(), nullptr);
  return digest;
}

uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Section output through one 64 KB buffer; a piece larger than the buffer goes straight
// to the file after what is pending.
class BufferedOut {
 public:
  explicit BufferedOut(CFile& file) : m_file(file) { m_buffer.reserve(kIoBufferSize); }
  void Put(const void* data, size_t size) {
    if (m_buffer.size() + size > kIoBufferSize) Flush();
    if (size > kIoBufferSize) {
      m_file.Write(data, static_cast<uint32_t>(size));
      return;
    }
    auto* p = static_cast<const uint8_t*>(data);
    m_buffer.insert(m_buffer.end(), p, p + size);
  }
  void PutU16(uint16_t v) {
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Put(b, 2);
  }
  void PutU32(uint32_t v) {
    uint8_t b[4];
    StoreU32(b, v);
    Put(b, 4);
  }
  void Flush() {
    if (!m_buffer.empty()) m_file.Write(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
    m_buffer.clear();
  }

 private:
  CFile& m_file;
  std::vector<uint8_t> m_buffer;
};

// Section input through a 64 KB buffer; Finish leaves the file right after what was
// consumed.
class BufferedIn {
 public:
  explicit BufferedIn(CFile& file) : m_file(file), m_buffer(kIoBufferSize) {}
  bool Read(void* out, size_t size) {
    auto* p = static_cast<uint8_t*>(out);
    while (size > 0) {
      if (m_pos == m_fill && !Refill()) return false;
      size_t piece = std::min(size, m_fill - m_pos);
      std::memcpy(p, m_buffer.data() + m_pos, piece);
      m_pos += piece;
      p += piece;
      size -= piece;
    }
    return true;
  }
  bool ReadU16(uint16_t& v) {
    uint8_t b[2];
    if (!Read(b, 2)) return false;
    v = uint16_t(b[0] | b[1] << 8);
    return true;
  }
  bool ReadU32(uint32_t& v) {
    uint8_t b[4];
    if (!Read(b, 4)) return false;
    v = LoadU32(b);
    return true;
  }
  uint64_t BytesLeft() const { return (m_fill - m_pos) + VltBytesLeft(m_file); }
  void Finish() { m_file.Seek(-int64_t(m_fill - m_pos), CFile::current); }

 private:
  bool Refill() {
    m_pos = 0;
    m_fill = m_file.Read(m_buffer.data(), static_cast<uint32_t>(m_buffer.size()));
    return m_fill > 0;
  }
  CFile& m_file;
  std::vector<uint8_t> m_buffer;
  size_t m_pos = 0;
  size_t m_fill = 0;
};

struct SectionHead {
  uint32_t headSize = 0;
  uint32_t form = 0;
  int32_t count = 0;
  uint32_t enciphered = 0;
  Digest digest{};
};

bool ReadHead(CFile& file, SectionHead& head) {
  uint8_t bytes[VltTextHeap::kSectionHeadSize];
  if (!VltReadExact(file, bytes, sizeof bytes)) return false;
  KwBinaryReader in(bytes);
  head.headSize = in.U32();
  head.form = in.U32();
  head.count = in.I32();
  head.enciphered = in.U32();
  in.ReadBytes(head.digest.data(), head.digest.size());
  return head.headSize == VltTextHeap::kSectionHeadSize;
}

// One text of a section as UTF-16: the units of the UTF-16 form, or the bytes of the
// 8-bit form through the program's code page.
KwString DecodeText(const uint8_t* bytes, size_t units, uint32_t form) {
  KwString text;
  if (form == VltTextHeap::kFormUtf16) {
    text.resize(units);
    for (size_t i = 0; i < units; ++i) text[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
  }
  text.resize(units + 1);
  int n = KwMultiByteToWide(reinterpret_cast<const char*>(bytes), int(units), text.data(), int(units + 1));
  text.resize(size_t(std::max(n, 0)));
  return text;
}

}  // namespace

VltTextHeap::VltTextHeap(Layout layout) { Init(layout); }

VltTextHeap::~VltTextHeap() { FreeBuffer(); }

VltTextHeap::VltTextHeap(VltTextHeap&& other) noexcept { *this = std::move(other); }

VltTextHeap& VltTextHeap::operator=(VltTextHeap&& other) noexcept {
  if (this == &other) return *this;
  FreeBuffer();
  m_layout = other.m_layout;
  m_data = std::exchange(other.m_data, nullptr);
  m_used = std::exchange(other.m_used, 0);
  m_capacity = std::exchange(other.m_capacity, 0);
  m_streamPositions = std::move(other.m_streamPositions);
  m_streamCount = other.m_streamCount;
  m_streamForm = other.m_streamForm;
  m_streamEnciphered = other.m_streamEnciphered;
  m_streamResult = other.m_streamResult;
  return *this;
}

void VltTextHeap::FreeBuffer() {
  std::free(m_data);
  m_data = nullptr;
  m_used = m_capacity = 0;
}

void VltTextHeap::Init(Layout layout) {
  FreeBuffer();
  m_layout = layout;
  const uint64_t capacity = layout == kTextLayout ? 16 : 256;
  m_data = static_cast<uint8_t*>(std::calloc(capacity, 1));
  if (!m_data) return;  // every addition then fails and returns 0
  m_capacity = capacity;
  m_used = layout == kTextLayout ? 4 : 16;
}

void VltTextHeap::Reset() {
  Init(kTextLayout);
  m_streamCount = 0;
}

void VltTextHeap::ResetCells() { Init(kCellLayout); }

int VltTextHeap::Grow(const uint64_t* sizes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (sizes[i] > std::numeric_limits<size_t>::max()) continue;
    auto* grown = static_cast<uint8_t*>(std::realloc(m_data, size_t(sizes[i])));
    if (!grown) continue;
    std::memset(grown + m_capacity, 0, size_t(sizes[i] - m_capacity));
    m_data = grown;
    m_capacity = sizes[i];
    return 1;
  }
  return 0;
}

int VltTextHeap::Reserve(uint64_t n) {
  if (m_used + n < m_capacity) return 1;
  if (n > kMaxRequest || !m_data) return 0;
  const uint64_t sizes[] = {m_capacity + m_used + n + 1024, m_capacity + m_used / 4 + n + 1024,
                            m_capacity + m_used / 16 + n + 1024, m_capacity + n + 8192};
  return Grow(sizes, std::size(sizes));
}

int VltTextHeap::ReserveCells(uint64_t n) {
  if (m_used + n < m_capacity) return 1;
  if (n > kMaxRequest || !m_data) return 0;
  const uint64_t sizes[] = {m_capacity + m_used + n + 1024, m_capacity + n + 8192};
  return Grow(sizes, std::size(sizes));
}

void VltTextHeap::SetUsed(uint64_t used) {
  if (used <= m_capacity) m_used = used;
}

uint8_t* VltTextHeap::At(uint64_t offset) { return offset < m_used ? m_data + offset : nullptr; }

const uint8_t* VltTextHeap::At(uint64_t offset) const { return offset < m_used ? m_data + offset : nullptr; }

bool VltTextHeap::Owns(const void* p) const {
  auto* b = static_cast<const uint8_t*>(p);
  return m_data && std::less_equal<>()(m_data, b) && std::less<>()(b, m_data + m_capacity);
}

uint32_t VltTextHeap::AddText(const char16_t* text) {
  if (!text) return 0;
  return AddText(KwStringView(text));
}

uint32_t VltTextHeap::AddText(KwStringView text) {
  if (m_used > std::numeric_limits<uint32_t>::max()) return 0;  // no handle left
  const uint64_t size = 2 * (uint64_t(text.size()) + 1);
  KwString aside;
  if (m_used + size >= m_capacity) {
    if (!text.empty() && Owns(text.data())) {
      aside.assign(text);  // the buffer may move while it grows
      text = aside;
    }
    if (!Reserve(size)) return 0;
  }
  const uint64_t handle = m_used;
  std::memcpy(m_data + handle, text.data(), text.size() * 2);
  m_data[handle + size - 2] = 0;
  m_data[handle + size - 1] = 0;
  m_used += size;
  return static_cast<uint32_t>(handle);
}

uint32_t VltTextHeap::AddTextOpt(uint32_t /*previous*/, const char16_t* text) { return text ? AddText(text) : 0; }

KwStringView VltTextHeap::GetText(uint32_t handle) const {
  if (handle == 0 || (handle & 1) || uint64_t(handle) + 2 > m_used) return {};
  const auto* p = reinterpret_cast<const char16_t*>(m_data + handle);
  const size_t limit = size_t((m_used - handle) / 2);
  size_t n = 0;
  while (n < limit && p[n] != 0) ++n;
  return KwStringView(p, n);
}

const uint8_t* VltTextHeap::GetCell(uint32_t index, uint32_t* length) const {
  if (length) *length = 0;
  const uint64_t offset = CellToOffset(index);
  if (index == 0 || offset + 4 > m_used) return nullptr;
  const uint32_t size = LoadU32(m_data + offset);
  if (size == 0 || offset + 4 + size > m_used) return nullptr;
  if (length) *length = size;
  return m_data + offset + 4;
}

uint32_t VltTextHeap::AddCell(const void* data, uint32_t length) {
  if (!data || length == 0) return 0;
  if (OffsetToCell(m_used) > std::numeric_limits<uint32_t>::max()) return 0;
  const uint64_t block = RoundUp16(uint64_t(length) + 4);
  std::vector<uint8_t> aside;
  if (m_used + block >= m_capacity) {
    if (Owns(data)) {
      aside.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
      data = aside.data();
    }
    if (!ReserveCells(block)) return 0;
  }
  const uint64_t offset = m_used;
  StoreU32(m_data + offset, length);
  std::memcpy(m_data + offset + 4, data, length);
  m_used += block;
  return static_cast<uint32_t>(OffsetToCell(offset));
}

uint32_t VltTextHeap::SetCell(uint32_t index, const void* data, uint32_t length) {
  if (!data || length == 0) return 0;
  uint32_t current = 0;
  if (index != 0 && GetCell(index, &current) && current >= length) {
    uint8_t* cell = m_data + CellToOffset(index);
    StoreU32(cell, length);
    std::memmove(cell + 4, data, length);
    return index;
  }
  return AddCell(data, length);
}

int VltTextHeap::WriteTexts(CFile& file, const uint32_t* handles, int32_t count, const char* password) {
  const int32_t n = handles ? std::max(count, 0) : 0;
  // A 16-bit count cannot describe a longer text: refuse the section before writing any
  // of it rather than store a count that disagrees with the units behind it.
  for (int32_t j = 0; j < n; ++j) {
    if (GetText(handles[j]).size() > kMaxSectionText) {
      KwSetLastError(kKwErrTooLarge, u"a text longer than 65535 characters cannot be stored in a text column");
      return 0;
    }
  }
  const bool enciphered = password && *password;
  std::unique_ptr<KwScrambler> scrambler;
  KwBinaryWriter head;
  head.WriteU32(kSectionHeadSize);
  head.WriteU32(kFormUtf16);
  head.WriteI32(n);
  head.WriteU32(enciphered ? 1 : 0);
  if (enciphered) {
    const size_t length = std::strlen(password);
    const Digest digest = Sha1(password, length);
    head.WriteBytes(digest.data(), digest.size());
    scrambler = std::make_unique<KwScrambler>(password, length, kKwScrambleDirEncode);
  } else {
    head.WriteZeros(20);
  }
  head.WriteZeros(kSectionHeadSize - 36);

  BufferedOut out(file);
  out.Put(head.Buffer().data(), head.Buffer().size());
  std::vector<uint8_t> scratch;
  for (int32_t j = 0; j < n; ++j) {
    const KwStringView text = GetText(handles[j]);
    out.PutU16(static_cast<uint16_t>(text.size()));
    if (text.empty()) continue;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    if (!scrambler) {
      out.Put(bytes, text.size() * 2);
      continue;
    }
    scratch.assign(bytes, bytes + text.size() * 2);
    scrambler->Process(scratch.data(), scratch.size());
    out.Put(scratch.data(), scratch.size());
  }
  out.Flush();
  return 1;
}

int32_t VltTextHeap::ReadTexts(CFile& file, uint32_t* handles, int32_t count, const char* password) {
  SectionHead head;
  if (!ReadHead(file, head)) return 0;
  if (!handles || count < 1) return head.count;
  std::fill_n(handles, count, 0u);
  const bool enciphered = head.enciphered == 1;
  bool matched = false;
  std::unique_ptr<KwScrambler> scrambler;
  if (enciphered && password && *password) {
    const size_t length = std::strlen(password);
    matched = Sha1(password, length) == head.digest;
    if (matched) scrambler = std::make_unique<KwScrambler>(password, length, kKwScrambleDirDecode);
  }
  const size_t unitSize = head.form == kFormUtf16 ? 2 : 1;
  BufferedIn in(file);
  std::vector<uint8_t> bytes;
  for (int32_t j = 0; j < head.count && j < count; ++j) {
    uint16_t units = 0;
    if (!in.ReadU16(units)) break;
    if (units == 0) continue;
    bytes.resize(units * unitSize);
    if (!in.Read(bytes.data(), bytes.size())) break;
    KwString text;
    if (!enciphered || matched) {
      if (scrambler) scrambler->Process(bytes.data(), bytes.size());
      text = DecodeText(bytes.data(), units, head.form);
    }
    handles[j] = AddText(KwStringView(text));
  }
  in.Finish();
  return enciphered && !matched ? -1 : head.count;
}

int VltTextHeap::WriteCells(CFile& file, const uint32_t* handles, int32_t count) {
  const int32_t n = handles ? std::max(count, 0) : 0;
  KwBinaryWriter head;
  head.WriteU32(kSectionHeadSize);
  head.WriteU32(0);
  head.WriteI32(n);
  head.WriteZeros(kSectionHeadSize - 12);
  BufferedOut out(file);
  out.Put(head.Buffer().data(), head.Buffer().size());
  for (int32_t j = 0; j < n; ++j) {
    uint32_t length = 0;
    const uint8_t* data = GetCell(handles[j], &length);
    // Every cell with bytes is written whole, whatever its first byte is: a binary cell
    // may well start with 0.
    out.PutU32(data ? length : 0);
    if (data) out.Put(data, length);
  }
  out.Flush();
  return 1;
}

int32_t VltTextHeap::ReadCells(CFile& file, uint32_t* handles, int32_t count) {
  SectionHead head;
  if (!ReadHead(file, head)) return 0;
  if (!handles || count < 1) return head.count;
  std::fill_n(handles, count, 0u);
  BufferedIn in(file);
  std::vector<uint8_t> scratch;
  for (int32_t j = 0; j < head.count && j < count; ++j) {
    uint32_t length = 0;
    if (!in.ReadU32(length)) break;
    if (length == 0) continue;
    if (length > in.BytesLeft()) break;  // a length that promises more than the file holds
    scratch.resize(length);
    if (!in.Read(scratch.data(), length)) break;
    handles[j] = AddCell(scratch.data(), length);
  }
  in.Finish();
  return head.count;
}

uint32_t VltTextHeap::ReadTextsStream(CFile& file, int32_t index) { return StreamValue(file, index, false); }

uint32_t VltTextHeap::ReadCellsStream(CFile& file, int32_t index) { return StreamValue(file, index, true); }

uint32_t VltTextHeap::StreamValue(CFile& file, int32_t index, bool cells) {
  if (index < 0) return 0;
  if (m_streamCount == 0) {
    SectionHead head;
    if (!ReadHead(file, head) || head.count < 1) return 0;
    m_streamCount = head.count;
    m_streamForm = cells ? 0 : head.form;
    m_streamEnciphered = cells ? 0 : head.enciphered;
  }
  // Without the password the scrambler's stream cannot be resumed at a value.
  if (!cells && m_streamEnciphered == 1) return 0;
  if (index >= m_streamCount) return 0;

  int64_t i = 0;
  if (!m_streamPositions.empty()) {
    i = std::min<int64_t>(index, int64_t(m_streamPositions.size()) - 1);
    if (file.Seek(m_streamPositions[size_t(i)], CFile::begin) != m_streamPositions[size_t(i)]) return 0;
  }
  const uint64_t unitSize = cells || m_streamForm != kFormUtf16 ? 1 : 2;
  for (; i < m_streamCount; ++i) {
    if (size_t(i) == m_streamPositions.size()) m_streamPositions.push_back(int64_t(file.GetPosition()));
    uint8_t lengthBytes[4] = {0, 0, 0, 0};
    if (!VltReadExact(file, lengthBytes, cells ? 4 : 2)) return 0;
    const uint64_t length = LoadU32(lengthBytes);
    const uint64_t bytes = length * unitSize;
    if (i < index) {
      if (bytes > VltBytesLeft(file)) return 0;
      file.Seek(int64_t(bytes), CFile::current);
      continue;
    }
    if (length == 0 || bytes > VltBytesLeft(file)) return 0;
    std::vector<uint8_t> value(size_t(bytes) + 256 * unitSize, 0);
    if (!VltReadExact(file, value.data(), size_t(bytes))) return 0;
    if (cells) {
      m_streamResult = SetCell(m_streamResult, value.data(), uint32_t(length));
    } else {
      const KwString text = DecodeText(value.data(), size_t(length), m_streamForm);
      m_streamResult = AddTextOpt(m_streamResult, text.c_str());
    }
    return m_streamResult;
  }
  return 0;
}
