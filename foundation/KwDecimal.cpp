#include "foundation/KwDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "platform/KwNumText.h"

namespace {

constexpr int kMaxScale = 28;

// Unsigned integer of any size, 32-bit limbs, least significant first, no leading zero limbs.
struct Big {
  std::vector<uint32_t> limbs;

  static Big FromDec(const DECIMAL& d) {
    Big b;
    b.limbs = {static_cast<uint32_t>(d.Lo64), static_cast<uint32_t>(d.Lo64 >> 32), d.Hi32};
    b.Trim();
    return b;
  }
  static Big FromU64(uint64_t v) {
    Big b;
    b.limbs = {static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32)};
    b.Trim();
    return b;
  }
  void Trim() {
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  }
  bool IsZero() const { return limbs.empty(); }
  bool IsOdd() const { return !limbs.empty() && (limbs[0] & 1); }
  bool FitsDecimal() const { return limbs.size() <= 3; }
  void MulSmall(uint32_t m) {
    uint64_t carry = 0;
    for (auto& l : limbs) {
      const uint64_t v = static_cast<uint64_t>(l) * m + carry;
      l = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    if (carry) limbs.push_back(static_cast<uint32_t>(carry));
    Trim();
  }
  void MulPow10(int n) {
    for (; n > 0; n -= 9) MulSmall(n >= 9 ? 1000000000u : static_cast<uint32_t>(std::pow(10, n)));
  }
  uint32_t DivSmall(uint32_t d) {
    uint64_t rem = 0;
    for (size_t i = limbs.size(); i-- > 0;) {
      const uint64_t cur = (rem << 32) | limbs[i];
      limbs[i] = static_cast<uint32_t>(cur / d);
      rem = cur % d;
    }
    Trim();
    return static_cast<uint32_t>(rem);
  }
  void AddSmall(uint32_t v) {
    Big o;
    o.limbs = {v};
    Add(o);
  }
  void Add(const Big& o) {
    uint64_t carry = 0;
    limbs.resize(std::max(limbs.size(), o.limbs.size()) + 1, 0);
    for (size_t i = 0; i < limbs.size(); ++i) {
      const uint64_t v = static_cast<uint64_t>(limbs[i]) + (i < o.limbs.size() ? o.limbs[i] : 0) + carry;
      limbs[i] = static_cast<uint32_t>(v);
      carry = v >> 32;
    }
    Trim();
  }
  // this -= o; requires this >= o.
  void Sub(const Big& o) {
    int64_t borrow = 0;
    for (size_t i = 0; i < limbs.size(); ++i) {
      int64_t v = static_cast<int64_t>(limbs[i]) - (i < o.limbs.size() ? o.limbs[i] : 0) - borrow;
      borrow = v < 0 ? 1 : 0;
      if (v < 0) v += int64_t(1) << 32;
      limbs[i] = static_cast<uint32_t>(v);
    }
    Trim();
  }
  static int Compare(const Big& a, const Big& b) {
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (size_t i = a.limbs.size(); i-- > 0;)
      if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
  }
  size_t BitLength() const {
    if (limbs.empty()) return 0;
    size_t n = (limbs.size() - 1) * 32;
    for (uint32_t top = limbs.back(); top; top >>= 1) ++n;
    return n;
  }
  bool Bit(size_t i) const { return (limbs[i / 32] >> (i % 32)) & 1; }
  void ShiftLeftOne() {
    uint32_t carry = 0;
    for (auto& l : limbs) {
      const uint32_t next = l >> 31;
      l = (l << 1) | carry;
      carry = next;
    }
    if (carry) limbs.push_back(carry);
  }
  // Quotient of this / d, remainder left in rem. d must not be zero.
  Big DivMod(const Big& d, Big* rem) const {
    Big q, r;
    q.limbs.assign(limbs.size(), 0);
    for (size_t i = BitLength(); i-- > 0;) {
      r.ShiftLeftOne();
      if (Bit(i)) {
        if (r.limbs.empty()) r.limbs.push_back(0);
        r.limbs[0] |= 1;
      }
      if (Compare(r, d) >= 0) {
        r.Sub(d);
        q.limbs[i / 32] |= 1u << (i % 32);
      }
    }
    q.Trim();
    if (rem) *rem = r;
    return q;
  }
  std::string ToDigits() const {
    if (IsZero()) return "0";
    Big t = *this;
    std::string s;
    while (!t.IsZero()) s.push_back(static_cast<char>('0' + t.DivSmall(10)));
    std::reverse(s.begin(), s.end());
    return s;
  }
};

// Brings an exact or nearly exact result (value = mant / 10^scale, `sticky` telling that
// nonzero digits were already lost below it) into the record: drops digits while the
// mantissa needs more than 96 bits or the scale exceeds 28, rounding half to even, and
// removes trailing zeros when `trim` is set.
HRESULT Pack(Big mant, int scale, bool negative, bool sticky, bool trim, DECIMAL* out) {
  uint32_t lastDigit = 0;
  bool dropped = false;
  while (scale > 0 && (!mant.FitsDecimal() || scale > kMaxScale)) {
    if (dropped && lastDigit) sticky = true;
    lastDigit = mant.DivSmall(10);
    dropped = true;
    --scale;
  }
  if (dropped && (lastDigit > 5 || (lastDigit == 5 && (sticky || mant.IsOdd())))) {
    mant.AddSmall(1);
    if (!mant.FitsDecimal() && scale > 0) {
      // 999...9 rounded up to the next power of ten: one more digit goes, exactly.
      mant.DivSmall(10);
      --scale;
    }
  }
  if (scale < 0) {
    mant.MulPow10(-scale);
    scale = 0;
  }
  if (!mant.FitsDecimal()) return kDispEOverflow;
  if (trim) {
    if (mant.IsZero()) scale = 0;
    while (scale > 0 && !mant.IsZero()) {
      Big t = mant;
      if (t.DivSmall(10) != 0) break;
      mant = t;
      --scale;
    }
  }
  mant.limbs.resize(3, 0);
  DECIMAL d;
  d.Lo64 = mant.limbs[0] | (static_cast<uint64_t>(mant.limbs[1]) << 32);
  d.Hi32 = mant.limbs[2];
  d.scale = static_cast<uint8_t>(scale);
  d.sign = (negative && (d.Lo64 || d.Hi32)) ? DECIMAL::kSignNegative : 0;
  *out = d;
  return kS_OK;
}

bool IsNegative(const DECIMAL& d) { return (d.sign & DECIMAL::kSignNegative) != 0; }

// Both mantissas brought to the larger scale.
void Align(const DECIMAL& a, const DECIMAL& b, Big* ma, Big* mb, int* scale) {
  *ma = Big::FromDec(a);
  *mb = Big::FromDec(b);
  *scale = std::max(a.scale, b.scale);
  ma->MulPow10(*scale - a.scale);
  mb->MulPow10(*scale - b.scale);
}

// Signed sum of aligned mantissas.
HRESULT AddSigned(const DECIMAL& a, const DECIMAL& b, bool negateB, DECIMAL* out) {
  Big ma, mb;
  int scale;
  Align(a, b, &ma, &mb, &scale);
  const bool na = IsNegative(a);
  const bool nb = IsNegative(b) != negateB;
  if (na == nb) {
    ma.Add(mb);
    return Pack(ma, scale, na, false, false, out);
  }
  if (Big::Compare(ma, mb) >= 0) {
    ma.Sub(mb);
    return Pack(ma, scale, na, false, false, out);
  }
  mb.Sub(ma);
  return Pack(mb, scale, nb, false, false, out);
}

// Parses ASCII decimal text into digits and a power-of-ten exponent.
bool ParseDecimalText(std::string_view s, bool* negative, std::string* digits, int* exponent) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  *negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) *negative = s[i++] == '-';
  bool any = false, point = false;
  *exponent = 0;
  digits->clear();
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (!(digits->empty() && c == '0')) digits->push_back(c);
      if (point) --*exponent;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    bool expNeg = false;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) expNeg = s[j++] == '-';
    int e = 0;
    const size_t start = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') e = std::min(e * 10 + (s[j++] - '0'), 100000);
    if (j == start) return false;
    *exponent += expNeg ? -e : e;
    i = j;
  }
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return i == s.size();
}

HRESULT FromDigits(bool negative, const std::string& digits, int exponent, DECIMAL* out) {
  if (digits.empty()) return Pack(Big(), 0, false, false, false, out);
  // Keep at most 40 digits; the rest only decides the rounding.
  const size_t keep = std::min<size_t>(digits.size(), 40);
  Big mant;
  for (size_t i = 0; i < keep; ++i) {
    mant.MulSmall(10);
    mant.AddSmall(static_cast<uint32_t>(digits[i] - '0'));
  }
  exponent += static_cast<int>(digits.size() - keep);
  const bool sticky = digits.find_first_not_of('0', keep) != std::string::npos;
  if (exponent > 0) {
    if (exponent > 29) return kDispEOverflow;
    mant.MulPow10(exponent);
    exponent = 0;
  }
  if (-exponent > kMaxScale + 45) return Pack(Big(), 0, false, false, false, out);
  return Pack(mant, -exponent, negative, sticky, false, out);
}

// Integer part rounded half to even, with the sign.
bool RoundToInteger(const DECIMAL& v, Big* mag) {
  Big m = Big::FromDec(v);
  uint32_t last = 0;
  bool sticky = false;
  for (int s = v.scale; s > 0; --s) {
    if (last) sticky = true;
    last = m.DivSmall(10);
  }
  if (last > 5 || (last == 5 && (sticky || m.IsOdd()))) m.AddSmall(1);
  *mag = m;
  return true;
}

}  // namespace

namespace kwdec {

HRESULT FromI4(int32_t value, DECIMAL* out) { return FromI8(value, out); }

HRESULT FromI8(int64_t value, DECIMAL* out) {
  const uint64_t mag = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  return Pack(Big::FromU64(mag), 0, value < 0, false, false, out);
}

HRESULT FromR8(double value, DECIMAL* out) {
  if (!std::isfinite(value)) return kDispEOverflow;
  if (value == 0) return Pack(Big(), 0, false, false, false, out);
  // Fifteen significant digits, as the automation library converts a double.
  const std::string text = KwDoubleToText(std::fabs(value), 'e', 14);
  bool negative;
  std::string digits;
  int exponent;
  if (!ParseDecimalText(text, &negative, &digits, &exponent)) return kDispEOverflow;
  const HRESULT hr = FromDigits(value < 0, digits, exponent, out);
  if (hr != kS_OK) return hr;
  // The record holds what the digits say, without trailing zeros.
  Big m = Big::FromDec(*out);
  return Pack(m, out->scale, IsNegative(*out), false, true, out);
}

HRESULT FromStr(KwStringView text, DECIMAL* out) {
  std::string ascii;
  for (char16_t c : text) {
    if (c > 0x7F) return kDispETypeMismatch;
    ascii.push_back(static_cast<char>(c));
  }
  bool negative;
  std::string digits;
  int exponent;
  if (!ParseDecimalText(ascii, &negative, &digits, &exponent)) return kDispETypeMismatch;
  return FromDigits(negative, digits, exponent, out);
}

HRESULT ToI8(const DECIMAL& value, int64_t* out) {
  Big mag;
  RoundToInteger(value, &mag);
  if (mag.limbs.size() > 2) return kDispEOverflow;
  mag.limbs.resize(2, 0);
  const uint64_t m = mag.limbs[0] | (static_cast<uint64_t>(mag.limbs[1]) << 32);
  const bool neg = IsNegative(value);
  if (neg ? m > (uint64_t(1) << 63) : m > uint64_t(INT64_MAX)) return kDispEOverflow;
  *out = neg ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
  return kS_OK;
}

HRESULT ToI4(const DECIMAL& value, int32_t* out) {
  int64_t v;
  const HRESULT hr = ToI8(value, &v);
  if (hr != kS_OK) return hr;
  if (v < INT32_MIN || v > INT32_MAX) return kDispEOverflow;
  *out = static_cast<int32_t>(v);
  return kS_OK;
}

HRESULT ToR8(const DECIMAL& value, double* out) {
  const std::string text = Big::FromDec(value).ToDigits() + "e-" + std::to_string(value.scale);
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  *out = IsNegative(value) ? -v : v;
  return kS_OK;
}

HRESULT ToStr(const DECIMAL& value, KwString* out) {
  std::string digits = Big::FromDec(value).ToDigits();
  const size_t scale = value.scale;
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale > 0) digits.insert(digits.size() - scale, ".");
  if (IsNegative(value) && digits.find_first_not_of("0.") != std::string::npos) digits.insert(0, "-");
  *out = KwAsciiToString(digits);
  return kS_OK;
}

HRESULT Add(const DECIMAL& a, const DECIMAL& b, DECIMAL* out) { return AddSigned(a, b, false, out); }
HRESULT Sub(const DECIMAL& a, const DECIMAL& b, DECIMAL* out) { return AddSigned(a, b, true, out); }

HRESULT Div(const DECIMAL& a, const DECIMAL& b, DECIMAL* out) {
  const Big mb = Big::FromDec(b);
  if (mb.IsZero()) return kDispEDivByZero;
  // Enough extra digits that the quotient has more precision than the record keeps.
  const int extra = kMaxScale + 30;
  Big ma = Big::FromDec(a);
  ma.MulPow10(extra);
  Big rem;
  Big q = ma.DivMod(mb, &rem);
  return Pack(q, a.scale - b.scale + extra, IsNegative(a) != IsNegative(b), !rem.IsZero(), true, out);
}

HRESULT RoundTripR8(double value, double* out) {
  const double a = std::fabs(value);
  // Within this range the decimal keeps all 15 digits (scale <= 28, mantissa < 2^96), so
  // the round trip is exactly the 15-digit text read back.
  if (a >= 1e-14 && a <= 1e28) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::from_chars(buf, r.ptr, *out);
    return kS_OK;
  }
  DECIMAL d;
  const HRESULT hr = FromR8(value, &d);
  return hr != kS_OK ? hr : ToR8(d, out);
}

HRESULT Cmp(const DECIMAL& a, const DECIMAL& b) {
  Big ma, mb;
  int scale;
  Align(a, b, &ma, &mb, &scale);
  const bool na = IsNegative(a) && !ma.IsZero();
  const bool nb = IsNegative(b) && !mb.IsZero();
  if (na != nb) return na ? kVarCmpLt : kVarCmpGt;
  int c = Big::Compare(ma, mb);
  if (na) c = -c;
  return c < 0 ? kVarCmpLt : c > 0 ? kVarCmpGt : kVarCmpEq;
}

}  // namespace kwdec
