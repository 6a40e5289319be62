#include "ui/qr/KwQrCode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/KwCodePage.h"

namespace {

// Error-correction codewords per block and number of blocks, by level (L, M, Q, H) and version.
constexpr int8_t kEccPerBlock[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr int8_t kBlocks[4][41] = {
    {-1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};
// Alignment pattern centres by version (after 6, ascending; 0 ends a list).
constexpr uint8_t kAlign[41][7] = {
    {},
    {},
    {6, 18},
    {6, 22},
    {6, 26},
    {6, 30},
    {6, 34},
    {6, 22, 38},
    {6, 24, 42},
    {6, 26, 46},
    {6, 28, 50},
    {6, 30, 54},
    {6, 32, 58},
    {6, 34, 62},
    {6, 26, 46, 66},
    {6, 26, 48, 70},
    {6, 26, 50, 74},
    {6, 30, 54, 78},
    {6, 30, 56, 82},
    {6, 30, 58, 86},
    {6, 34, 62, 90},
    {6, 28, 50, 72, 94},
    {6, 26, 50, 74, 98},
    {6, 30, 54, 78, 102},
    {6, 28, 54, 80, 106},
    {6, 32, 58, 84, 110},
    {6, 30, 58, 86, 114},
    {6, 34, 62, 90, 118},
    {6, 26, 50, 74, 98, 122},
    {6, 30, 54, 78, 102, 126},
    {6, 26, 52, 78, 104, 130},
    {6, 30, 56, 82, 108, 134},
    {6, 34, 60, 86, 112, 138},
    {6, 30, 58, 86, 114, 142},
    {6, 34, 62, 90, 118, 146},
    {6, 30, 54, 78, 102, 126, 150},
    {6, 24, 50, 76, 102, 128, 154},
    {6, 28, 54, 80, 106, 132, 158},
    {6, 32, 58, 84, 110, 136, 162},
    {6, 26, 54, 82, 110, 138, 166},
    {6, 30, 58, 86, 114, 142, 170},
};

constexpr int32_t kMaxBits = 2956 * 8;

// Character-count lengths by mode and version group.
constexpr int32_t kCountBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};

int32_t GroupOf(int32_t version) { return version <= 9 ? 0 : version <= 26 ? 1 : 2; }

int32_t AlnumValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    case ':': return 44;
    default: return -1;
  }
}

bool IsKanjiPair(uint8_t lead, uint8_t trail) {
  if (trail < 0x40) return false;
  if (lead >= 0x81 && lead <= 0x9F) return lead < 0x9F || trail <= 0xFC;
  if (lead >= 0xE0 && lead <= 0xEB) return lead < 0xEB || trail < 0xC0;
  return false;
}

int32_t SegmentBits(uint8_t mode, int32_t length, int32_t group) {
  int32_t bits = 4 + kCountBits[mode][group];
  switch (mode) {
    case kQrNumeric: bits += 10 * (length / 3) + (length % 3 == 1 ? 4 : length % 3 == 2 ? 7 : 0); break;
    case kQrAlnum: bits += 11 * (length / 2) + 6 * (length % 2); break;
    case kQrByte: bits += 8 * length; break;
    default: bits += 13 * (length / 2); break;
  }
  return bits;
}

void RemoveSegment(QREncoder& qr, int32_t at) {
  std::memmove(&qr.segments[at], &qr.segments[at + 1], sizeof(QRSegment) * size_t(qr.segmentCount - at - 1));
  --qr.segmentCount;
}

// Absorbs segment `at + 1` into segment `at`.
void FoldNext(QREncoder& qr, int32_t at) {
  qr.segments[at].length += qr.segments[at + 1].length;
  RemoveSegment(qr, at + 1);
}

bool PutBits(QREncoder& qr, uint32_t value, int32_t count) {
  if (qr.bitCount + count > kMaxBits) return false;
  for (int32_t i = count - 1; i >= 0; --i, ++qr.bitCount)
    if ((value >> i) & 1) qr.data[qr.bitCount >> 3] |= uint8_t(0x80 >> (qr.bitCount & 7));
  return true;
}

// ---- Reed-Solomon over GF(256), polynomial 0x11D ----
struct Galois {
  uint8_t exp[512];
  uint8_t log[256];
  Galois() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[i] = uint8_t(x);
      log[x] = uint8_t(i);
      x <<= 1;
      if (x & 0x100) x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
    log[0] = 0;
  }
  uint8_t Mul(uint8_t a, uint8_t b) const { return a && b ? exp[log[a] + log[b]] : 0; }
};
const Galois& Gf() {
  static const Galois gf;
  return gf;
}

// The generator polynomial of `degree` (coefficients from x^(degree-1) down, leading 1 left out).
void Generator(int32_t degree, uint8_t* out) {
  const Galois& gf = Gf();
  std::memset(out, 0, size_t(degree));
  out[degree - 1] = 1;
  uint8_t root = 1;
  for (int32_t i = 0; i < degree; ++i) {
    for (int32_t j = 0; j < degree; ++j) {
      out[j] = gf.Mul(out[j], root);
      if (j + 1 < degree) out[j] ^= out[j + 1];
    }
    root = gf.Mul(root, 2);
  }
}

void Remainder(const uint8_t* data, int32_t count, const uint8_t* gen, int32_t degree, uint8_t* out) {
  const Galois& gf = Gf();
  std::memset(out, 0, size_t(degree));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t factor = data[i] ^ out[0];
    std::memmove(out, out + 1, size_t(degree - 1));
    out[degree - 1] = 0;
    for (int32_t j = 0; j < degree; ++j) out[j] ^= gf.Mul(gen[j], factor);
  }
}

int32_t TotalCodewords(int32_t version) {
  int32_t modules = (16 * version + 128) * version + 64;
  if (version >= 2) {
    const int32_t n = version / 7 + 2;
    modules -= (25 * n - 10) * n - 55;
    if (version >= 7) modules -= 36;
  }
  return modules / 8;
}

// ---- matrix ----
void SetFunction(QREncoder& qr, int32_t x, int32_t y, bool dark) { qr.modules[x][y] = dark ? 0x30 : 0x20; }

void PlaceFinder(QREncoder& qr, int32_t cx, int32_t cy) {
  for (int32_t dy = -4; dy <= 4; ++dy)
    for (int32_t dx = -4; dx <= 4; ++dx) {
      const int32_t x = cx + dx, y = cy + dy;
      if (x < 0 || y < 0 || x >= qr.size || y >= qr.size) continue;
      const int32_t d = std::max(std::abs(dx), std::abs(dy));
      SetFunction(qr, x, y, d != 2 && d != 4);
    }
}

uint32_t FormatBits(int32_t level, int32_t mask) {
  static constexpr uint32_t kLevelBits[4] = {1, 0, 3, 2};
  const uint32_t value = kLevelBits[level] << 3 | uint32_t(mask);
  uint32_t rem = value;
  for (int i = 0; i < 10; ++i) rem = (rem << 1) ^ ((rem >> 9) * 0x537);
  return ((value << 10) | rem) ^ 0x5412;
}

void PlaceFormat(QREncoder& qr, int32_t mask) {
  const uint32_t bits = FormatBits(qr.level, mask);
  const int32_t n = qr.size;
  for (int32_t i = 0; i < 15; ++i) {
    const bool dark = (bits >> i) & 1;
    // Beside the top-left finder.
    if (i < 6)
      SetFunction(qr, 8, i, dark);
    else if (i == 6)
      SetFunction(qr, 8, 7, dark);
    else if (i == 7)
      SetFunction(qr, 8, 8, dark);
    else if (i == 8)
      SetFunction(qr, 7, 8, dark);
    else
      SetFunction(qr, 14 - i, 8, dark);
    // Beside the other two.
    if (i < 8)
      SetFunction(qr, n - 1 - i, 8, dark);
    else
      SetFunction(qr, 8, n - 15 + i, dark);
  }
  SetFunction(qr, 8, n - 8, true);
}

void PlaceVersion(QREncoder& qr) {
  if (qr.version < 7) return;
  uint32_t rem = uint32_t(qr.version);
  for (int i = 0; i < 12; ++i) rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
  const uint32_t bits = uint32_t(qr.version) << 12 | rem;
  for (int32_t i = 0; i < 18; ++i) {
    const bool dark = (bits >> i) & 1;
    const int32_t a = qr.size - 11 + i % 3, b = i / 3;
    SetFunction(qr, a, b, dark);
    SetFunction(qr, b, a, dark);
  }
}

void BuildFunctionPatterns(QREncoder& qr) {
  std::memset(qr.modules, 0, sizeof qr.modules);
  const int32_t n = qr.size;
  PlaceFinder(qr, 3, 3);
  PlaceFinder(qr, n - 4, 3);
  PlaceFinder(qr, 3, n - 4);
  PlaceFormat(qr, 0);  // reserves the format modules; written again after masking
  PlaceVersion(qr);
  const uint8_t* align = kAlign[qr.version];
  for (int32_t i = 0; i < 7 && align[i]; ++i)
    for (int32_t j = 0; j < 7 && align[j]; ++j) {
      if (qr.modules[align[i]][align[j]] & 0x20) continue;
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
          SetFunction(qr, align[i] + dx, align[j] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }
  for (int32_t i = 8; i < n - 8; ++i) {
    SetFunction(qr, i, 6, i % 2 == 0);
    SetFunction(qr, 6, i, i % 2 == 0);
  }
}

void PlaceCodewords(QREncoder& qr, int32_t count) {
  const int32_t n = qr.size;
  int32_t bit = 0;
  const int32_t total = count * 8;
  for (int32_t right = n - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    const bool upward = ((right + 1) & 2) == 0;
    for (int32_t v = 0; v < n; ++v)
      for (int32_t j = 0; j < 2; ++j) {
        const int32_t x = right - j, y = upward ? n - 1 - v : v;
        if (qr.modules[x][y] & 0x20) continue;
        if (bit < total && ((qr.codewords[bit >> 3] >> (7 - (bit & 7))) & 1)) qr.modules[x][y] = 0x02;
        ++bit;
      }
  }
}

inline bool MaskHit(int32_t mask, int32_t x, int32_t y) {
  switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (y / 2 + x / 3) % 2 == 0;
    case 5: return (x * y) % 2 + (x * y) % 3 == 0;
    case 6: return ((x * y) % 2 + (x * y) % 3) % 2 == 0;
    default: return ((x + y) % 2 + (x * y) % 3) % 2 == 0;
  }
}

// One loop per mask, so the mask condition is compiled into it.
template <int32_t M>
void ApplyMaskN(QREncoder& qr) {
  for (int32_t x = 0; x < qr.size; ++x)
    for (int32_t y = 0; y < qr.size; ++y) {
      uint8_t& m = qr.modules[x][y];
      if (m & 0x20) continue;
      m = uint8_t((m & 0x02) | uint8_t(((m & 0x02) != 0) != MaskHit(M, x, y)));
    }
}

void ApplyMask(QREncoder& qr, int32_t mask) {
  static constexpr void (*kApply[8])(QREncoder&) = {ApplyMaskN<0>, ApplyMaskN<1>, ApplyMaskN<2>, ApplyMaskN<3>,
                                                    ApplyMaskN<4>, ApplyMaskN<5>, ApplyMaskN<6>, ApplyMaskN<7>};
  kApply[mask & 7](qr);
  PlaceFormat(qr, mask);
}

}  // namespace

int32_t QRDataCodewords(int32_t version, int32_t level) {
  if (version < 1 || version > 40 || level < 0 || level > 3) return 0;
  return TotalCodewords(version) - kEccPerBlock[level][version] * kBlocks[level][version];
}

bool BuildQRSegments(QREncoder& qr, int32_t group, const uint8_t* bytes, int32_t count) {
  // 1. Runs of one class.
  qr.segmentCount = 0;
  for (int32_t i = 0; i < count;) {
    uint8_t mode;
    int32_t len = 1;
    const uint8_t c = bytes[i];
    if (qr.eci == 0 && i + 1 < count && IsKanjiPair(c, bytes[i + 1])) {
      mode = kQrKanji;
      len = 2;
    } else if (c >= '0' && c <= '9') {
      mode = kQrNumeric;
    } else if (AlnumValue(c) >= 0) {
      mode = kQrAlnum;
    } else {
      mode = kQrByte;
    }
    if (qr.segmentCount > 0 && qr.segments[qr.segmentCount - 1].mode == mode)
      qr.segments[qr.segmentCount - 1].length += len;
    else
      qr.segments[qr.segmentCount++] = {mode, len};
    i += len;
  }
  auto bits = [group](uint8_t mode, int32_t len) { return SegmentBits(mode, len, group); };
  auto seg = [&qr](int32_t i) -> QRSegment& { return qr.segments[i]; };

  // 2. A numeric run beside an alphanumeric run becomes one alphanumeric run where that saves
  // bits, unless folding into a neighbouring byte run saves more.
  for (int32_t i = 0; i + 1 < qr.segmentCount;) {
    const uint8_t a = seg(i).mode, b = seg(i + 1).mode;
    const bool pair = (a == kQrNumeric && b == kQrAlnum) || (a == kQrAlnum && b == kQrNumeric);
    const int32_t g = bits(kQrAlnum, seg(i).length + seg(i + 1).length);
    if (!pair || g >= bits(a, seg(i).length) + bits(b, seg(i + 1).length)) {
      ++i;
      continue;
    }
    bool left = false, right = false;
    int32_t c = 0, d = 0;
    if (i > 0 && seg(i - 1).mode == kQrByte) {
      c = bits(kQrByte, seg(i - 1).length + seg(i).length) + bits(b, seg(i + 1).length);
      left = !(g + bits(kQrByte, seg(i - 1).length) < c);
    }
    if (i + 2 < qr.segmentCount && seg(i + 2).mode == kQrByte) {
      d = bits(a, seg(i).length) + bits(kQrByte, seg(i + 1).length + seg(i + 2).length);
      right = !(g + bits(kQrByte, seg(i + 2).length) < d);
    }
    if (left && right) (c < d ? right : left) = false;
    if (left) {
      FoldNext(qr, i - 1);
    } else if (right) {
      seg(i + 1).mode = kQrByte;
      FoldNext(qr, i + 1);
    } else {
      if (i + 2 < qr.segmentCount && seg(i + 2).mode == kQrAlnum) FoldNext(qr, i + 1);
      seg(i).mode = kQrAlnum;
      FoldNext(qr, i);
      if (i > 0 && seg(i - 1).mode == kQrAlnum) FoldNext(qr, i - 1);
    }
  }

  // 3. Runs that cost more apart than as bytes join their byte neighbours.
  const int32_t byteHeader = kCountBits[kQrByte][group] + 4;
  for (int32_t p = 0; p + 1 < qr.segmentCount;) {
    const int32_t h = bits(seg(p).mode, seg(p).length), m = bits(seg(p + 1).mode, seg(p + 1).length);
    int32_t o = bits(kQrByte, seg(p).length + seg(p + 1).length);
    const bool before = p > 0 && seg(p - 1).mode == kQrByte;
    const bool after = p + 2 < qr.segmentCount && seg(p + 2).mode == kQrByte;
    if (before) o -= byteHeader;
    if (after) o -= byteHeader;
    if (o >= h + m) {
      ++p;
      continue;
    }
    if (before) {
      FoldNext(qr, p - 1);
      --p;
    }
    if (after) FoldNext(qr, p + 1);
    seg(p).mode = kQrByte;
    FoldNext(qr, p);
    p = std::max(p - 1, 0);
  }

  // 4. The bit stream.
  qr.bitCount = 0;
  std::memset(qr.data, 0, sizeof qr.data);
  if (qr.eci > 0 && !(PutBits(qr, 0x7, 4) && PutBits(qr, uint32_t(qr.eci), 8))) return false;
  const uint8_t* at = bytes;
  for (int32_t s = 0; s < qr.segmentCount; ++s) {
    const QRSegment& sg = seg(s);
    const int32_t chars = sg.mode == kQrKanji ? sg.length / 2 : sg.length;
    // A count too large for its field cannot be written.
    if (chars >= (1 << kCountBits[sg.mode][group])) return false;
    if (!PutBits(qr, 1u << sg.mode, 4) || !PutBits(qr, uint32_t(chars), kCountBits[sg.mode][group])) return false;
    bool ok = true;
    switch (sg.mode) {
      case kQrNumeric:
        for (int32_t i = 0; i < sg.length && ok; i += 3) {
          const int32_t k = std::min(3, sg.length - i);
          uint32_t v = 0;
          for (int32_t j = 0; j < k; ++j) v = v * 10 + uint32_t(at[i + j] - '0');
          ok = PutBits(qr, v, k == 3 ? 10 : k == 2 ? 7 : 4);
        }
        break;
      case kQrAlnum:
        for (int32_t i = 0; i < sg.length && ok; i += 2)
          ok = i + 1 < sg.length ? PutBits(qr, uint32_t(AlnumValue(at[i]) * 45 + AlnumValue(at[i + 1])), 11)
                                 : PutBits(qr, uint32_t(AlnumValue(at[i])), 6);
        break;
      case kQrByte:
        for (int32_t i = 0; i < sg.length && ok; ++i) ok = PutBits(qr, at[i], 8);
        break;
      default:
        for (int32_t i = 0; i + 1 < sg.length && ok; i += 2) {
          uint32_t v = uint32_t(at[i]) << 8 | at[i + 1];
          v -= v <= 0x9FFC ? 0x8140 : 0xC140;
          ok = PutBits(qr, (v >> 8) * 0xC0 + (v & 0xFF), 13);
        }
        break;
    }
    if (!ok) return false;
    at += sg.length;
  }
  return true;
}

int32_t ChooseQRVersion(QREncoder& qr, int32_t version, const uint8_t* bytes, int32_t count) {
  static constexpr int32_t kFirst[3] = {1, 10, 27}, kLast[3] = {9, 26, 40};
  for (int32_t group = version > 0 ? GroupOf(version) : 0; group < 3; ++group) {
    if (!BuildQRSegments(qr, group, bytes, count)) continue;
    const int32_t need = (qr.bitCount + 7) / 8;
    for (int32_t v = kFirst[group]; v <= kLast[group]; ++v)
      if (QRDataCodewords(v, qr.level) >= need) return v;
  }
  return 0;
}

namespace {

// Runs and finder-like patterns along one line of n modules (1 dark, 0 light), from the
// line's runs: dark 1, light 1, dark 3, light 1, dark 1 with light (or the edge) on both
// sides scores unless both sides have a dark module within four.
// `line` steps by `step` bytes of the module array.
int32_t LinePenalty(const uint8_t* line, int32_t step, int32_t n) {
  // Where each run starts, written without branches (colours flip at random in a symbol).
  int32_t starts[179];
  int32_t count = 1;
  starts[0] = 0;
  uint8_t last = (line[0] & 0x11) != 0;
  const bool firstIsDark = last;
  for (int32_t k = 1; k < n; ++k) {
    const uint8_t d = (line[k * step] & 0x11) != 0;
    starts[count] = k;
    count += d != last;
    last = d;
  }
  starts[count] = n;
  int32_t runs[178];
  for (int32_t r = 0; r < count; ++r) runs[r] = starts[r + 1] - starts[r];
  int32_t penalty = 0;
  for (int32_t r = 0; r < count; ++r) penalty += (runs[r] >= 5) * (runs[r] - 2);
  // Runs alternate in colour; the first run has the colour of line[0].
  const int32_t firstDark = firstIsDark ? 0 : 1;
  for (int32_t r = firstDark; r + 4 < count; r += 2) {
    if (runs[r] != 1 || runs[r + 1] != 1 || runs[r + 2] != 3 || runs[r + 3] != 1 || runs[r + 4] != 1) continue;
    // Light beyond the symbol's edge counts as a long light run.
    const int32_t before = r > 0 ? runs[r - 1] : 4, after = r + 5 < count ? runs[r + 5] : 4;
    if (before >= 4 || after >= 4) penalty += 40;
  }
  return penalty;
}

}  // namespace

int32_t QRMaskPenalty(const QREncoder& qr) {
  const int32_t n = qr.size;
  int32_t penalty = 0, darkCount = 0;
  for (int32_t i = 0; i < n; ++i)
    penalty += LinePenalty(&qr.modules[i][0], 1, n) + LinePenalty(&qr.modules[0][i], 177, n);
  // Columns are contiguous: each column against the next, 2 x 2 squares of one colour.
  for (int32_t x = 0; x < n; ++x) {
    const uint8_t* a = qr.modules[x];
    for (int32_t y = 0; y < n; ++y) darkCount += (a[y] & 0x11) != 0;
    if (x + 1 == n) break;
    const uint8_t* b = qr.modules[x + 1];
    for (int32_t y = 0; y + 1 < n; ++y) {
      const int32_t sum = ((a[y] & 0x11) != 0) + ((a[y + 1] & 0x11) != 0) + ((b[y] & 0x11) != 0) +
                          ((b[y + 1] & 0x11) != 0);
      penalty += 3 * ((sum == 0) | (sum == 4));
    }
  }
  const int32_t light = 100 * (n * n - darkCount) / (n * n);
  penalty += 10 * (std::abs(50 - light) / 5);
  return penalty;
}

int32_t EncodeQRData(QREncoder& qr, int32_t level, int32_t version, int32_t allowLarger, int32_t mask,
                     const uint8_t* bytes, int32_t count) {
  if (level < 0 || level > 3 || version < 0 || version > 40 || mask < -1 || mask > 7 || !bytes) return 0;
  if (count <= 0) count = int32_t(std::strlen(reinterpret_cast<const char*>(bytes)));
  if (count <= 0) return 0;
  qr.level = level;
  const int32_t chosen = ChooseQRVersion(qr, version, bytes, count);
  if (chosen == 0) return 0;
  if (version >= chosen) {
    // The segments were built for the chosen version's group; rebuild for the requested one.
    if (GroupOf(version) != GroupOf(chosen) && !BuildQRSegments(qr, GroupOf(version), bytes, count)) return 0;
    qr.version = version;
  } else if (version > 0 && !allowLarger) {
    return 0;
  } else {
    qr.version = chosen;
  }
  qr.size = 17 + 4 * qr.version;

  // Terminator, byte boundary, pad codewords.
  const int32_t dataCount = QRDataCodewords(qr.version, level);
  const int32_t capacity = dataCount * 8;
  qr.bitCount = std::min(capacity, qr.bitCount + 4);
  qr.bitCount = (qr.bitCount + 7) & ~7;
  for (int32_t i = qr.bitCount / 8, k = 0; i < dataCount; ++i, ++k) qr.data[i] = k % 2 == 0 ? 0xEC : 0x11;

  // Blocks, error correction, interleaving.
  const int32_t blocks = kBlocks[level][qr.version], ecc = kEccPerBlock[level][qr.version];
  const int32_t total = TotalCodewords(qr.version);
  const int32_t shortBlocks = blocks - total % blocks, shortData = total / blocks - ecc;
  uint8_t gen[30];
  Generator(ecc, gen);
  int32_t offset = 0;
  for (int32_t b = 0; b < blocks; ++b) {
    const int32_t len = shortData + (b < shortBlocks ? 0 : 1);
    // Column i of the data holds every block's codeword i; only the long blocks reach the last.
    for (int32_t i = 0; i < len; ++i)
      qr.codewords[i < shortData ? i * blocks + b : shortData * blocks + (b - shortBlocks)] = qr.data[offset + i];
    Remainder(qr.data + offset, len, gen, ecc, qr.work);
    for (int32_t i = 0; i < ecc; ++i) qr.codewords[dataCount + i * blocks + b] = qr.work[i];
    offset += len;
  }

  BuildFunctionPatterns(qr);
  PlaceCodewords(qr, total);
  if (mask < 0) {
    int32_t best = 0, bestPenalty = INT32_MAX;
    for (int32_t m = 0; m < 8; ++m) {
      ApplyMask(qr, m);
      const int32_t p = QRMaskPenalty(qr);
      if (p < bestPenalty) best = m, bestPenalty = p;
    }
    mask = best;
  }
  ApplyMask(qr, mask);
  qr.mask = mask;
  return 1;
}

PackedDib EncodeQRCode(std::string_view bytes, int32_t level, int32_t margin, int32_t eci) {
  if (bytes.empty() || bytes.size() > size_t(kMaxBits / 8) || margin < 0 || margin > 1000) return {};
  // Every buffer is written before it is read, so the record is not cleared first.
  std::unique_ptr<QREncoder> qr(new QREncoder);
  qr->eci = eci;
  if (!EncodeQRData(*qr, level, 0, 1, -1, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size())))
    return {};
  const int32_t side = qr->size + 2 * margin;
  const uint32_t stride = ((uint32_t(side) * 24 + 31) & ~31u) / 8;
  PackedDib dib(40 + size_t(stride) * size_t(side), 0xFF);
  auto put32 = [&dib](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  std::fill(dib.begin(), dib.begin() + 40, 0);
  put32(0, 40);
  put32(4, uint32_t(side));
  put32(8, uint32_t(side));
  dib[12] = 1;
  dib[14] = 24;
  put32(20, stride * uint32_t(side));
  for (int32_t y = 0; y < qr->size; ++y) {
    uint8_t* row = dib.data() + 40 + size_t(stride) * size_t(side - 1 - (margin + y));
    for (int32_t x = 0; x < qr->size; ++x)
      if (qr->modules[x][y] & 0x11) std::memset(row + 3 * size_t(margin + x), 0, 3);
  }
  // The padding bytes at the end of each row are zero.
  for (int32_t y = 0; y < side; ++y) std::memset(dib.data() + 40 + size_t(stride) * size_t(y) + 3 * size_t(side), 0, stride - 3 * size_t(side));
  return dib;
}

PackedDib MakeQRCodeDib(KwStringView text, int32_t level, int32_t margin) {
  if (text.empty()) return {};
  std::string bytes;
  bool usedDefault = false;
  bool whole = true;
  for (char16_t c : text)
    if (KwCp932CodeOf(c) < 0) {
      whole = false;
      break;
    }
  if (whole && KwEncodeCodePage(932, text, bytes, false, &usedDefault) && !usedDefault)
    return EncodeQRCode(bytes, level, margin, 0);
  // Code page 932 cannot say it: UTF-8 under its channel indicator.
  bytes.clear();
  if (!KwEncodeCodePage(65001, text, bytes)) return {};
  return EncodeQRCode(bytes, level, margin, 26);
}
