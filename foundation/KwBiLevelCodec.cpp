#include "foundation/KwBiLevelCodec.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/KwInputLimits.h"
#include "foundation/KwProgress.h"
#include "platform/CFile.h"
#include "platform/KwBinary.h"
#include "platform/KwFormat.h"
#include "platform/KwLastError.h"
#include "platform/KwRecords.h"

namespace {

struct Code {
  uint8_t value;
  uint8_t length;
};

// ITU-T T.4 run-length codes: terminating codes for runs 0-63, then make-up codes for
// 64, 128, ..., 1728, then the extended make-up codes for 1792 ... 2560 (both colours).
constexpr Code kWhite[104] = {
    {0x35, 8}, {0x07, 6}, {0x07, 4}, {0x08, 4}, {0x0B, 4}, {0x0C, 4}, {0x0E, 4}, {0x0F, 4},  // 0-7
    {0x13, 5}, {0x14, 5}, {0x07, 5}, {0x08, 5}, {0x08, 6}, {0x03, 6}, {0x34, 6}, {0x35, 6},  // 8-15
    {0x2A, 6}, {0x2B, 6}, {0x27, 7}, {0x0C, 7}, {0x08, 7}, {0x17, 7}, {0x03, 7}, {0x04, 7},  // 16-23
    {0x28, 7}, {0x2B, 7}, {0x13, 7}, {0x24, 7}, {0x18, 7}, {0x02, 8}, {0x03, 8}, {0x1A, 8},  // 24-31
    {0x1B, 8}, {0x12, 8}, {0x13, 8}, {0x14, 8}, {0x15, 8}, {0x16, 8}, {0x17, 8}, {0x28, 8},  // 32-39
    {0x29, 8}, {0x2A, 8}, {0x2B, 8}, {0x2C, 8}, {0x2D, 8}, {0x04, 8}, {0x05, 8}, {0x0A, 8},  // 40-47
    {0x0B, 8}, {0x52, 8}, {0x53, 8}, {0x54, 8}, {0x55, 8}, {0x24, 8}, {0x25, 8}, {0x58, 8},  // 48-55
    {0x59, 8}, {0x5A, 8}, {0x5B, 8}, {0x4A, 8}, {0x4B, 8}, {0x32, 8}, {0x33, 8}, {0x34, 8},  // 56-63
    {0x1B, 5}, {0x12, 5}, {0x17, 6}, {0x37, 7}, {0x36, 8}, {0x37, 8}, {0x64, 8}, {0x65, 8},  // 64-512
    {0x68, 8}, {0x67, 8}, {0xCC, 9}, {0xCD, 9}, {0xD2, 9}, {0xD3, 9}, {0xD4, 9}, {0xD5, 9},  // 576-1024
    {0xD6, 9}, {0xD7, 9}, {0xD8, 9}, {0xD9, 9}, {0xDA, 9}, {0xDB, 9}, {0x98, 9}, {0x99, 9},  // 1088-1536
    {0x9A, 9}, {0x18, 6}, {0x9B, 9},                                                      // 1600-1728
    {0x08, 11}, {0x0C, 11}, {0x0D, 11}, {0x12, 12}, {0x13, 12}, {0x14, 12}, {0x15, 12},     // 1792-2176
    {0x16, 12}, {0x17, 12}, {0x1C, 12}, {0x1D, 12}, {0x1E, 12}, {0x1F, 12},               // 2240-2560
};

constexpr Code kBlack[104] = {
    {0x37, 10}, {0x02, 3},  {0x03, 2},  {0x02, 2},  {0x03, 3},  {0x03, 4},  {0x02, 4},  {0x03, 5},   // 0-7
    {0x05, 6},  {0x04, 6},  {0x04, 7},  {0x05, 7},  {0x07, 7},  {0x04, 8},  {0x07, 8},  {0x18, 9},   // 8-15
    {0x17, 10}, {0x18, 10}, {0x08, 10}, {0x67, 11}, {0x68, 11}, {0x6C, 11}, {0x37, 11}, {0x28, 11},  // 16-23
    {0x17, 11}, {0x18, 11}, {0xCA, 12}, {0xCB, 12}, {0xCC, 12}, {0xCD, 12}, {0x68, 12}, {0x69, 12},  // 24-31
    {0x6A, 12}, {0x6B, 12}, {0xD2, 12}, {0xD3, 12}, {0xD4, 12}, {0xD5, 12}, {0xD6, 12}, {0xD7, 12},  // 32-39
    {0x6C, 12}, {0x6D, 12}, {0xDA, 12}, {0xDB, 12}, {0x54, 12}, {0x55, 12}, {0x56, 12}, {0x57, 12},  // 40-47
    {0x64, 12}, {0x65, 12}, {0x52, 12}, {0x53, 12}, {0x24, 12}, {0x37, 12}, {0x38, 12}, {0x27, 12},  // 48-55
    {0x28, 12}, {0x58, 12}, {0x59, 12}, {0x2B, 12}, {0x2C, 12}, {0x5A, 12}, {0x66, 12}, {0x67, 12},  // 56-63
    {0x0F, 10}, {0xC8, 12}, {0xC9, 12}, {0x5B, 12}, {0x33, 12}, {0x34, 12}, {0x35, 12}, {0x6C, 13},  // 64-512
    {0x6D, 13}, {0x4A, 13}, {0x4B, 13}, {0x4C, 13}, {0x4D, 13}, {0x72, 13}, {0x73, 13}, {0x74, 13},  // 576-1024
    {0x75, 13}, {0x76, 13}, {0x77, 13}, {0x52, 13}, {0x53, 13}, {0x54, 13}, {0x55, 13}, {0x5A, 13},  // 1088-1536
    {0x5B, 13}, {0x64, 13}, {0x65, 13},                                                              // 1600-1728
    {0x08, 11}, {0x0C, 11}, {0x0D, 11}, {0x12, 12}, {0x13, 12}, {0x14, 12}, {0x15, 12},              // 1792-2176
    {0x16, 12}, {0x17, 12}, {0x1C, 12}, {0x1D, 12}, {0x1E, 12}, {0x1F, 12},                        // 2240-2560
};

// Run length of table entry i.
constexpr int RunOf(int i) { return i < 64 ? i : (i - 63) * 64; }

enum Mode : uint8_t { kPass, kHorizontal, kV0, kVR1, kVR2, kVR3, kVL1, kVL2, kVL3, kBadMode };
constexpr Code kModes[9] = {{0x1, 4}, {0x1, 3}, {0x1, 1}, {0x3, 3}, {0x3, 6}, {0x3, 7}, {0x2, 3}, {0x2, 6}, {0x2, 7}};
constexpr int kVerticalOffset[9] = {0, 0, 0, 1, 2, 3, -1, -2, -3};

constexpr size_t kMinBuffer = 1048560;
constexpr size_t kFlushMargin = 16;
constexpr int32_t kMaxWidth = 1 << 28;

int32_t White(const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// Changing elements of a row that starts white: positions where the colour changes, then
// the width as a sentinel (several times, so look-ahead never runs off the end).
void ListChanges(const uint8_t* row, int32_t width, std::vector<int32_t>& out) {
  out.clear();
  int32_t colour = 1;
  for (int32_t x = 0; x < width; ++x) {
    // Whole bytes of one colour are passed over at once.
    if ((x & 7) == 0 && x + 8 <= width && row[x >> 3] == (colour ? 0xFF : 0x00)) {
      x += 7;
      continue;
    }
    if (White(row, x) != colour) {
      out.push_back(x);
      colour ^= 1;
    }
  }
  out.insert(out.end(), 3, width);
}

// b1: the first changing element of the reference row right of a0 whose colour is the
// opposite of a0's colour (even entries turn white to black); returns its index.
size_t FindB1(const std::vector<int32_t>& ref, int32_t a0, int32_t colour) {
  size_t k = static_cast<size_t>(std::upper_bound(ref.begin(), ref.end() - 3, a0) - ref.begin());
  // An entry at index k turns the row to black when k is even.
  if ((k & 1) != (colour ? 0u : 1u)) ++k;
  return std::min(k, ref.size() - 2);
}

// ---- writing -----------------------------------------------------------------------------

class BitWriter {
 public:
  explicit BitWriter(KwBiLevelCodec& s) : m_s(s) {}
  void Put(uint32_t value, int length) {
    m_s.bits = (m_s.bits << length) | (value & ((1u << length) - 1));
    m_s.bitCount += length;
    while (m_s.bitCount >= 8) {
      m_s.bitCount -= 8;
      m_s.buffer[m_s.pos++] = static_cast<uint8_t>(m_s.bits >> m_s.bitCount);
    }
    if (m_s.buffer.size() - m_s.pos < kFlushMargin) Flush();
  }
  void PutRun(int32_t run, const Code* table) {
    while (run >= 2560) {
      Put(table[103].value, table[103].length);
      run -= 2560;
    }
    if (run >= 64) {
      const Code& makeUp = table[63 + run / 64];
      Put(makeUp.value, makeUp.length);
      run %= 64;
    }
    Put(table[run].value, table[run].length);
  }
  void Flush() {
    if (m_s.pos) m_s.file->Write(m_s.buffer.data(), static_cast<uint32_t>(m_s.pos));
    m_s.pos = 0;
  }

 private:
  KwBiLevelCodec& m_s;
};

void EncodeRow(BitWriter& out, const std::vector<int32_t>& cur, const std::vector<int32_t>& ref, int32_t width) {
  int32_t a0 = -1;
  int32_t colour = 1;  // white
  size_t ia1 = 0;      // index of a1 in cur
  while (a0 < width) {
    while (cur[ia1] <= a0 && cur[ia1] < width) ++ia1;
    const int32_t a1 = cur[ia1];
    const size_t ib1 = FindB1(ref, a0, colour);
    const int32_t b1 = ref[ib1];
    const int32_t b2 = ref[ib1 + 1];
    if (b2 < a1) {
      out.Put(kModes[kPass].value, kModes[kPass].length);
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      const int d = a1 - b1;
      const Mode m = d == 0 ? kV0 : d > 0 ? static_cast<Mode>(kVR1 + d - 1) : static_cast<Mode>(kVL1 - d - 1);
      out.Put(kModes[m].value, kModes[m].length);
      a0 = a1;
      colour ^= 1;
    } else {
      const int32_t a2 = cur[ia1 + 1];
      const int32_t start = std::max(a0, 0);
      out.Put(kModes[kHorizontal].value, kModes[kHorizontal].length);
      out.PutRun(a1 - start, colour ? kWhite : kBlack);
      out.PutRun(a2 - a1, colour ? kBlack : kWhite);
      a0 = a2;
    }
  }
}

// ---- reading -----------------------------------------------------------------------------

struct Lookup {
  // For every 13-bit prefix: the table entry it starts with (-1: none) and its length.
  std::array<int16_t, 8192> white{}, black{};
  std::array<uint8_t, 8192> whiteLength{}, blackLength{};
  std::array<uint8_t, 128> mode{};
  std::array<uint8_t, 128> modeLength{};
  Lookup() {
    Fill(kWhite, white, whiteLength);
    Fill(kBlack, black, blackLength);
    mode.fill(kBadMode);
    for (int m = 0; m < 9; ++m) {
      const int shift = 7 - kModes[m].length;
      for (int low = 0; low < (1 << shift); ++low) {
        mode[static_cast<size_t>((kModes[m].value << shift) | low)] = static_cast<uint8_t>(m);
        modeLength[static_cast<size_t>((kModes[m].value << shift) | low)] = kModes[m].length;
      }
    }
  }
  static void Fill(const Code* table, std::array<int16_t, 8192>& entry, std::array<uint8_t, 8192>& length) {
    entry.fill(-1);
    for (int i = 0; i < 104; ++i) {
      const int shift = 13 - table[i].length;
      for (int low = 0; low < (1 << shift); ++low) {
        entry[static_cast<size_t>((table[i].value << shift) | low)] = static_cast<int16_t>(i);
        length[static_cast<size_t>((table[i].value << shift) | low)] = table[i].length;
      }
    }
  }
};

const Lookup& Tables() {
  static const Lookup tables;
  return tables;
}

class BitReader {
 public:
  BitReader(KwBiLevelCodec& s, size_t stride) : m_s(s), m_stride(stride) {}
  // Moves the unread rest to the front and fills the buffer from the file.
  void Refill(size_t margin) {
    std::memmove(m_s.buffer.data(), m_s.buffer.data() + m_s.pos, m_s.fill - m_s.pos);
    m_s.fill -= m_s.pos;
    m_s.pos = 0;
    while (!m_s.fileEnded && m_s.fill < m_s.buffer.size()) {
      const uint32_t n =
          m_s.file->Read(m_s.buffer.data() + m_s.fill, static_cast<uint32_t>(m_s.buffer.size() - m_s.fill));
      if (n == 0) m_s.fileEnded = true;
      m_s.fill += n;
    }
    m_s.threshold = m_s.fill > margin ? m_s.fill - margin : 0;
  }
  void BeforeRow() {
    if (m_s.pos >= m_s.threshold) Refill(2 * m_stride);
  }
  // The next `n` bits (at most 16) without using them; zero bits past the end.
  uint32_t Peek(int n) {
    while (m_s.bitCount < n) {
      if (m_s.pos >= m_s.threshold && !m_s.fileEnded) Refill(64);
      uint8_t byte = 0;
      if (m_s.pos < m_s.fill) {
        byte = m_s.buffer[m_s.pos++];
      } else {
        ++m_pastEnd;
      }
      m_s.bits = (m_s.bits << 8) | byte;
      m_s.bitCount += 8;
    }
    return (m_s.bits >> (m_s.bitCount - n)) & ((1u << n) - 1);
  }
  void Skip(int n) { m_s.bitCount -= n; }
  // True once the reader has handed out bytes that were never in the file.
  bool PastEnd() const { return m_pastEnd > 2; }
  // A run of one colour: make-up codes add up until a terminating code; -1 on a bad code.
  int32_t Run(bool white) {
    const Lookup& t = Tables();
    int64_t total = 0;
    for (;;) {
      const uint32_t prefix = Peek(13);
      const int16_t i = white ? t.white[prefix] : t.black[prefix];
      if (i < 0 || PastEnd()) return -1;
      Skip(white ? t.whiteLength[prefix] : t.blackLength[prefix]);
      total += RunOf(i);
      if (total > kMaxWidth) return -1;
      if (i < 64) return static_cast<int32_t>(total);
    }
  }

 private:
  KwBiLevelCodec& m_s;
  size_t m_stride;
  int m_pastEnd = 0;
};

void FillWhite(uint8_t* row, int32_t from, int32_t to) {
  for (int32_t x = from; x < to; ++x) row[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
}

// Decodes one row against the reference list; false when the data ended or is damaged.
bool DecodeRow(BitReader& in, uint8_t* row, size_t stride, int32_t width, const std::vector<int32_t>& ref,
               std::vector<int32_t>& cur) {
  const Lookup& t = Tables();
  std::memset(row, 0, stride);
  cur.clear();
  int32_t a0 = -1;
  int32_t colour = 1;
  while (a0 < width) {
    const uint32_t bits = in.Peek(7);
    if (bits == 0 || in.PastEnd()) return false;  // end of block (or of the data) before the row is complete
    const Mode m = static_cast<Mode>(t.mode[bits]);
    if (m == kBadMode) return false;
    in.Skip(t.modeLength[bits]);
    const int32_t start = std::max(a0, 0);
    if (m == kHorizontal) {
      const int32_t run1 = in.Run(colour != 0);
      const int32_t run2 = run1 < 0 ? -1 : in.Run(colour == 0);
      if (run2 < 0) return false;
      const int32_t a1 = std::min(start + run1, width);
      const int32_t a2 = std::min(a1 + run2, width);
      FillWhite(row, colour ? start : a1, colour ? a1 : a2);
      cur.push_back(a1);
      cur.push_back(a2);
      a0 = a2;
      continue;
    }
    const size_t ib1 = FindB1(ref, a0, colour);
    if (m == kPass) {
      const int32_t b2 = ref[ib1 + 1];
      if (colour) FillWhite(row, start, std::min(b2, width));
      a0 = b2;
      continue;
    }
    const int32_t a1 = ref[ib1] + kVerticalOffset[m];
    if (a1 < start || a1 > width) return false;
    if (colour) FillWhite(row, start, a1);
    cur.push_back(a1);
    a0 = a1;
    colour ^= 1;
  }
  // The list keeps only real changes below the width, then the sentinels.
  while (!cur.empty() && cur.back() >= width) cur.pop_back();
  cur.insert(cur.end(), 3, width);
  return true;
}

bool ValidSize(int32_t width, int32_t height) { return width > 0 && width <= kMaxWidth && height >= 0; }

bool AllocateBuffer(KwBiLevelCodec& s, size_t stride) {
  try {
    s.buffer.assign(std::max(2 * stride, kMinBuffer) + kFlushMargin, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Reports once in every mask + 1 rows; true when the user asked to stop.
bool Stopped(KwProgress* progress, uint32_t mask, int32_t i, int32_t height) {
  return progress && (static_cast<uint32_t>(i) & mask) == 0 && progress->SetPos(i, height) != 0;
}

// The parts of a packed DIB, checked against its size.
struct DibView {
  BITMAPINFOHEADER header;
  size_t rowsOffset = 0;
  size_t stride = 0;
};

bool ViewDib(const uint8_t* dib, size_t size, DibView& v) {
  if (!dib || size < BITMAPINFOHEADER::kSize) return false;
  KwBinaryReader r(std::span<const uint8_t>(dib, BITMAPINFOHEADER::kSize));
  if (!v.header.Read(r)) return false;
  if (v.header.biBitCount != 1 || v.header.biWidth <= 0 || v.header.biHeight < 0 || v.header.biWidth > kMaxWidth)
    return false;
  v.stride = KwBiLevelStride(v.header.biWidth);
  v.rowsOffset = BITMAPINFOHEADER::kSize + static_cast<size_t>(v.header.biClrUsed) * RGBQUAD::kSize;
  const uint64_t need = v.rowsOffset + static_cast<uint64_t>(v.stride) * static_cast<uint64_t>(v.header.biHeight);
  return v.header.biClrUsed <= (1u << 24) && need <= size;
}

uint64_t Advance(CFile* file, uint64_t start) {
  const uint64_t now = file->GetPosition();
  return now > start ? now - start : 0;
}

// Checks the size and sets up the state, the two lists (the reference one as the
// imaginary white row before the first) and the byte buffer.
int32_t Prepare(KwBiLevelCodec& s, int32_t width, int32_t height, std::vector<int32_t>& ref,
                std::vector<int32_t>& cur) {
  if (!s.file || !ValidSize(width, height)) return kKwBiLevelStopped;
  try {
    ref.reserve(static_cast<size_t>(width) + 4);
    cur.reserve(static_cast<size_t>(width) + 4);
  } catch (const std::bad_alloc&) {
    return kKwBiLevelStopped;
  }
  if (!AllocateBuffer(s, KwBiLevelStride(width))) return kKwBiLevelNoBuffer;
  s.width = width;
  s.height = height;
  s.bits = 0;
  s.bitCount = 0;
  s.pos = s.fill = s.threshold = 0;
  s.fileEnded = false;
  ref.assign(3, width);
  return kKwBiLevelDone;
}

}  // namespace

int32_t KwBiLevelEncode(KwBiLevelCodec& s, const uint8_t* rows, int32_t width, int32_t height, uint32_t flags,
                        KwProgress* progress) {
  if (!rows) return kKwBiLevelStopped;
  std::vector<int32_t> ref, cur;
  if (const int32_t ready = Prepare(s, width, height, ref, cur); ready != kKwBiLevelDone) return ready;
  const size_t stride = KwBiLevelStride(width);
  BitWriter out(s);
  const uint32_t mask = progress ? progress->GetStepMask(static_cast<uint64_t>(height), 0) : 0;
  int32_t result = kKwBiLevelDone;
  for (int32_t i = 0; i < height; ++i) {
    if (Stopped(progress, mask, i, height)) {
      result = kKwBiLevelStopped;
      break;
    }
    const int32_t index = (flags & kKwBiLevelBottomUp) ? height - 1 - i : i;
    ListChanges(rows + static_cast<size_t>(index) * stride, width, cur);
    EncodeRow(out, cur, ref, width);
    std::swap(ref, cur);
  }
  // End of facsimile block, then zero bits up to the next byte boundary.
  out.Put(0x001, 12);
  out.Put(0x001, 12);
  out.Put(0, 7);
  out.Flush();
  s.bitCount = 0;
  return result;
}

namespace {

// The decoder proper; `clearRest` blackens the rows the data did not reach, which a
// caller's own buffer needs and a block about to be freed does not.
int32_t DecodeRows(KwBiLevelCodec& s, uint8_t* rows, int32_t width, int32_t height, KwProgress* progress,
                   bool clearRest) {
  if (!rows) return kKwBiLevelStopped;
  std::vector<int32_t> ref, cur;
  if (const int32_t ready = Prepare(s, width, height, ref, cur); ready != kKwBiLevelDone) return ready;
  const size_t stride = KwBiLevelStride(width);
  BitReader in(s, stride);
  in.Refill(2 * stride);
  const uint32_t mask = progress ? progress->GetStepMask(static_cast<uint64_t>(height), 0) : 0;
  for (int32_t i = 0; i < height; ++i) {
    if (Stopped(progress, mask, i, height)) return kKwBiLevelStopped;
    in.BeforeRow();
    uint8_t* row = rows + static_cast<size_t>(i) * stride;
    if (!DecodeRow(in, row, stride, width, ref, cur)) {
      // The rest of the image is missing: leave it black and say so.
      if (clearRest) std::memset(row, 0, static_cast<size_t>(height - i) * stride);
      return kKwBiLevelDataEnded;
    }
    std::swap(ref, cur);
  }
  return kKwBiLevelDone;
}

}  // namespace

int32_t KwBiLevelDecode(KwBiLevelCodec& s, uint8_t* rows, int32_t width, int32_t height, KwProgress* progress) {
  return DecodeRows(s, rows, width, height, progress, true);
}

int32_t KwBiLevelEncodeDib(KwBiLevelCodec& s, const uint8_t* dib, size_t size, uint32_t flags, KwProgress* progress) {
  DibView v;
  if (!ViewDib(dib, size, v)) return kKwBiLevelStopped;
  return KwBiLevelEncode(s, dib + v.rowsOffset, v.header.biWidth, v.header.biHeight, flags, progress);
}

int32_t KwBiLevelDecodeDib(KwBiLevelCodec& s, uint8_t* dib, size_t size, KwProgress* progress) {
  DibView v;
  if (!ViewDib(dib, size, v)) return kKwBiLevelStopped;
  return KwBiLevelDecode(s, dib + v.rowsOffset, v.header.biWidth, v.header.biHeight, progress);
}

namespace {
// Runs one core call on a file and reports the file position's advance.
template <class Core>
uint64_t OnFile(CFile* file, int32_t* result, Core core) {
  if (!file) {
    if (result) *result = kKwBiLevelStopped;
    return 0;
  }
  const uint64_t start = file->GetPosition();
  KwBiLevelCodec state(file);
  const int32_t r = core(state);
  if (result) *result = r;
  return r == kKwBiLevelDone ? Advance(file, start) : 0;
}
}  // namespace

uint64_t KwBiLevelEncodeDibToFile(const uint8_t* dib, size_t size, CFile* file, uint32_t flags, int32_t* result) {
  return OnFile(file, result, [&](KwBiLevelCodec& s) { return KwBiLevelEncodeDib(s, dib, size, flags, nullptr); });
}

uint64_t KwBiLevelEncodeToFile(const uint8_t* dib, size_t size, CFile* file, KwProgress* progress, int32_t* result) {
  return OnFile(file, result, [&](KwBiLevelCodec& s) {
    DibView v;
    if (!ViewDib(dib, size, v)) return kKwBiLevelStopped;
    s.file->Write(dib, static_cast<uint32_t>(v.rowsOffset));  // header and palette as they are
    return KwBiLevelEncode(s, dib + v.rowsOffset, v.header.biWidth, v.header.biHeight, 0, progress);
  });
}

uint64_t KwBiLevelEncodeBitsToFile(const uint8_t* rows, int32_t width, int32_t height, CFile* file,
                                   KwProgress* progress, int32_t* result) {
  return OnFile(file, result,
                [&](KwBiLevelCodec& s) { return KwBiLevelEncode(s, rows, width, height, 0, progress); });
}

uint64_t KwBiLevelDecodeFile(CFile* file, uint8_t** dib, KwProgress* progress, int32_t* result) {
  if (dib) *dib = nullptr;
  auto fail = [&](int32_t code) -> uint64_t {
    if (result) *result = code;
    return 0;
  };
  if (!file || !dib) return fail(kKwBiLevelStopped);
  uint8_t head[BITMAPINFOHEADER::kSize];
  if (file->Read(head, sizeof(head)) < sizeof(head)) return fail(kKwBiLevelShortHeader);
  KwBinaryReader r(std::span<const uint8_t>(head, sizeof(head)));
  BITMAPINFOHEADER h;
  if (!h.Read(r) || h.biSize != BITMAPINFOHEADER::kSize || h.biWidth <= 0 || h.biHeight < 0 ||
      h.biClrUsed > (1u << 24) || h.biBitCount == 0 || h.biBitCount > 32)
    return fail(kKwBiLevelBadHeader);
  const uint64_t stride = static_cast<uint64_t>((static_cast<int64_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const uint64_t palette = static_cast<uint64_t>(h.biClrUsed) * RGBQUAD::kSize;
  const uint64_t total = BITMAPINFOHEADER::kSize + palette + stride * static_cast<uint64_t>(h.biHeight);
  // The header's sizes are checked against the bytes really there before anything is
  // allocated: the palette must be in the file, and every coded row takes at least one
  // bit of it. The decoded image must also stay within the image size setting.
  const uint64_t position = file->GetPosition();
  const uint64_t length = file->GetLength();
  const uint64_t left = length > position ? length - position : 0;
  if (palette > left || static_cast<uint64_t>(h.biHeight) > (left - palette) * 8) {
    KwSetLastError(kKwErrBadFormat, u"The bi-level image declares more rows than its file holds.");
    return fail(kKwBiLevelBadHeader);
  }
  if (total > KwGetSizeLimit(kKwLimitImageKey, kKwLimitImageDefault)) {
    KwSetLastError(kKwErrTooLarge, KwFormat(u"The bi-level image (%I64u bytes) is larger than the image limit "
                                            u"(setting \"%s\" / \"%s\").",
                                            total, kKwLimitsSection, kKwLimitImageKey));
    return fail(kKwBiLevelNoMemory);
  }
  auto* block = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
  if (!block) return fail(kKwBiLevelNoMemory);
  std::memcpy(block, head, sizeof(head));
  int32_t r2 = kKwBiLevelStopped;
  if (file->Read(block + sizeof(head), static_cast<uint32_t>(palette)) == palette) {
    KwBiLevelCodec state(file);
    DibView v;
    if (ViewDib(block, static_cast<size_t>(total), v))
      r2 = DecodeRows(state, block + v.rowsOffset, v.header.biWidth, v.header.biHeight, progress, false);
  }
  if (result) *result = r2;
  if (r2 != kKwBiLevelDone) {
    std::free(block);
    return 0;
  }
  *dib = block;
  return total;
}

uint64_t KwBiLevelDecodeFileToBits(CFile* file, uint8_t* rows, int32_t width, int32_t height, KwProgress* progress,
                                   int32_t* result) {
  if (!file) {
    if (result) *result = kKwBiLevelStopped;
    return 0;
  }
  KwBiLevelCodec state(file);
  const int32_t r = KwBiLevelDecode(state, rows, width, height, progress);
  if (result) *result = r;
  return r == kKwBiLevelDone ? KwBiLevelStride(width) * static_cast<uint64_t>(height) : 0;
}
