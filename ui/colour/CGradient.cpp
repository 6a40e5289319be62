#include "ui/colour/CGradient.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "platform/CFile.h"
#include "platform/KwLastError.h"

namespace {

std::atomic<uint32_t> g_nextPegId{0};

float ClampPosition(float position) {
  if (!(position >= 0)) return 0;  // NaN too
  return position > 1 ? 1.0f : position;
}

float R(COLORREF c) { return static_cast<float>(c & 0xFF); }
float G(COLORREF c) { return static_cast<float>((c >> 8) & 0xFF); }
float B(COLORREF c) { return static_cast<float>((c >> 16) & 0xFF); }

// A computed channel: truncated toward zero, its low 8 bits (no clamping). Values no int can
// hold give 0 rather than an undefined conversion.
uint32_t Channel(float v) {
  if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFF;
}

COLORREF Make(float r, float g, float b) { return Channel(r) | (Channel(g) << 8) | (Channel(b) << 16); }

// The hue of an HSL interpolation between h1 (at a) and h2 (at b), by method 5 to 8.
float InterpolatedHue(int method, float h1, float h2, float w1, float w2, float n) {
  auto mix = [&] { return (h2 * w2 + h1 * w1) / n; };
  float h = 0;
  switch (method) {
    case 5:
      if (h2 < h1) h2 += 1;
      h = mix();
      if (h >= 1) h -= 1;
      return h;
    case 6:
      if (h1 < h2) h1 += 1;
      h = mix();
      if (h >= 1) h -= 1;
      return h;
    default: {
      // The rising distance from h1 to h2 decides the direction: the shorter way for 7,
      // the longer one for 8; half a turn rises either way.
      const double d = (static_cast<double>(h2) - h1) - std::floor(static_cast<double>(h2) - h1);
      const bool falls = method == 7 ? d > 0.5 : d < 0.5;
      if (falls) {
        if (!(h1 > h2)) h2 -= 1;
      } else {
        if (!(h2 >= h1)) h2 += 1;
      }
      h = mix();
      return h - std::floor(h);
    }
  }
}

COLORREF InterpHsl(int method, COLORREF c1, COLORREF c2, float p, float a, float b) {
  // A segment of no length has no direction: its start colour stands.
  if (a == b) return c1;
  float h1 = 0, s1 = 0, l1 = 0, h2 = 0, s2 = 0, l2 = 0;
  GradientRgbToHsl(R(c1) / 255.0f, G(c1) / 255.0f, B(c1) / 255.0f, &h1, &s1, &l1);
  GradientRgbToHsl(R(c2) / 255.0f, G(c2) / 255.0f, B(c2) / 255.0f, &h2, &s2, &l2);
  h1 -= std::floor(h1);
  h2 -= std::floor(h2);
  const float w2 = p - a, w1 = b - p, n = b - a;
  const float s = (s2 * w2 + s1 * w1) / n;
  const float l = (l2 * w2 + l1 * w1) / n;
  const float h = InterpolatedHue(method, h1, h2, w1, w2, n);
  float r = 0, g = 0, bl = 0;
  GradientHslToRgb(h, s, l, &r, &g, &bl);
  return Make(r * 255, g * 255, bl * 255);
}

}  // namespace

void GradientRgbToHsl(float r, float g, float b, float* h, float* s, float* l) {
  const float hi = std::max(std::max(r, g), b), lo = std::min(std::min(r, g), b);
  const float light = (hi + lo) / 2;
  *l = light;
  if (light <= 0) return;
  if (hi - lo <= 0) return;  // a grey
  *s = light <= 0.5f ? (hi - lo) / (hi + lo) : (hi - lo) / (2 - hi - lo);
  const float rc = (hi - r) / (hi - lo), gc = (hi - g) / (hi - lo), bc = (hi - b) / (hi - lo);
  float hue;
  if (r == hi)
    hue = g == lo ? 5 + bc : 1 - gc;
  else if (g == hi)
    hue = b == lo ? 1 + rc : 3 - bc;
  else
    hue = r == lo ? 3 + gc : 5 - rc;
  *h = hue / 6;
}

void GradientHslToRgb(float h, float s, float l, float* r, float* g, float* b) {
  const float v = l <= 0.5f ? l * (1 + s) : l + s - l * s;
  if (!(v > 0)) {
    *r = *g = *b = 0;
    return;
  }
  if (!(h >= 0 && h < 1)) h = std::isfinite(h) ? h - std::floor(h) : 0;
  const float h6 = h * 6;
  int k = static_cast<int>(h6);
  const float f = h6 - static_cast<float>(k);
  const float m = 2 * l - v, sv = (v - m) / v, x = v * sv * f, up = m + x, down = v - x;
  switch (k % 6) {  // a hue that rounds up to a full turn is red again
    case 0: *r = v, *g = up, *b = m; break;
    case 1: *r = down, *g = v, *b = m; break;
    case 2: *r = m, *g = v, *b = up; break;
    case 3: *r = m, *g = down, *b = v; break;
    case 4: *r = up, *g = m, *b = v; break;
    default: *r = v, *g = m, *b = down; break;
  }
}

COLORREF InterpRgbLinear(COLORREF c1, COLORREF c2, float p, float a, float b) {
  if (a == b || p == a) return c1;
  if (p == b) return c2;
  const float n = b - a;
  return Make((R(c2) * (p - a) + R(c1) * (b - p)) / n, (G(c2) * (p - a) + G(c1) * (b - p)) / n,
              (B(c2) * (p - a) + B(c1) * (b - p)) / n);
}

COLORREF InterpStartColor(COLORREF c1, COLORREF, float, float, float) { return c1; }

COLORREF InterpMeanColor(COLORREF c1, COLORREF c2, float, float, float) {
  return (((c1 & 0xFF) + (c2 & 0xFF)) >> 1) | (((((c1 >> 8) & 0xFF) + ((c2 >> 8) & 0xFF)) >> 1) << 8) |
         (((((c1 >> 16) & 0xFF) + ((c2 >> 16) & 0xFF)) >> 1) << 16);
}

COLORREF InterpEndColor(COLORREF, COLORREF c2, float, float, float) { return c2; }

COLORREF InterpRgbCosine(COLORREF c1, COLORREF c2, float p, float a, float b) {
  if (a == b) return c1;
  const float t = (1 - std::cos(3.1415927f * (p - a) / (b - a))) * 0.5f;
  return Make(R(c1) * (1 - t) + R(c2) * t, G(c1) * (1 - t) + G(c2) * t, B(c1) * (1 - t) + B(c2) * t);
}

COLORREF InterpHslHueUp(COLORREF c1, COLORREF c2, float p, float a, float b) { return InterpHsl(5, c1, c2, p, a, b); }
COLORREF InterpHslHueDown(COLORREF c1, COLORREF c2, float p, float a, float b) { return InterpHsl(6, c1, c2, p, a, b); }
COLORREF InterpHslShortest(COLORREF c1, COLORREF c2, float p, float a, float b) { return InterpHsl(7, c1, c2, p, a, b); }
COLORREF InterpHslLongest(COLORREF c1, COLORREF c2, float p, float a, float b) { return InterpHsl(8, c1, c2, p, a, b); }

COLORREF InterpRgbReversed(COLORREF c1, COLORREF c2, float p, float a, float b) {
  if (a == b) return c1;
  if (p == a) return c2;
  if (p == b) return c1;
  const float n = b - a;
  return Make((R(c1) * (p - a) + R(c2) * (b - p)) / n, (G(c1) * (p - a) + G(c2) * (b - p)) / n,
              (B(c1) * (p - a) + B(c2) * (b - p)) / n);
}

// ---- CPeg

CPeg::CPeg() : id(g_nextPegId.fetch_add(1, std::memory_order_relaxed)) {}

const KwRuntimeClass& CPeg::ClassCPeg() {
  static const KwRuntimeClass info{u"CPeg", 0, false, []() -> std::unique_ptr<KwObject> { return std::make_unique<CPeg>(); }};
  return info;
}

bool CPeg::Serialize(KwArchive& ar) {
  if (ar.IsStoring()) {
    ar.Writer().WriteU32(colour);
    ar.Writer().WriteF32(position);
    return ar.Writer().ok();
  }
  uint32_t c = 0;
  float p = 0;
  if (!ar.Reader().ReadU32(c) || !ar.Reader().ReadF32(p)) return false;
  colour = c;
  position = p;
  return true;
}

// ---- CGradient

CGradient::CGradient() {
  m_start.colour = 0x000000;
  m_start.position = 0;
  m_end.colour = 0xFFFFFF;
  m_end.position = 1;
  m_background.colour = 0x000000;
}

const KwRuntimeClass& CGradient::ClassCGradient() {
  static const KwRuntimeClass info{u"CGradient", 0, false,
                                   []() -> std::unique_ptr<KwObject> { return std::make_unique<CGradient>(); }};
  return info;
}

int CGradient::AddPeg(COLORREF colour, float position, int flag) {
  CPeg peg;
  peg.colour = colour;
  peg.position = ClampPosition(position);
  peg.flag = flag;
  m_pegs.push_back(peg);
  SortPegs();
  return IndexOfId(peg.id);
}

void CGradient::RemovePeg(int index) {
  if (index < 0 || index >= GetPegCount()) throw CInvalidArgException("CGradient::RemovePeg: no such peg");
  m_pegs.erase(m_pegs.begin() + index);
}

CPeg CGradient::GetPeg(int index) const {
  if (index >= 0) {
    if (index >= GetPegCount()) throw CInvalidArgException("CGradient::GetPeg: no such peg");
    return m_pegs[static_cast<size_t>(index)];
  }
  if (index == kStartPeg) return m_start;
  if (index == kEndPeg) return m_end;
  return m_background;
}

int CGradient::SetPeg(int index, COLORREF colour, float position, int flag) {
  position = ClampPosition(position);
  if (index == kStartPeg || index == kEndPeg) {
    CPeg& peg = index == kStartPeg ? m_start : m_end;
    peg.colour = colour;
    peg.flag = flag;
    return kNoPeg;
  }
  if (index == kBackgroundPeg) {
    m_background.colour = colour;
    return kNoPeg;
  }
  if (index < 0 || index >= GetPegCount()) throw CInvalidArgException("CGradient::SetPeg: no such peg");
  CPeg& peg = m_pegs[static_cast<size_t>(index)];
  peg.flag = flag;
  peg.colour = colour;
  peg.position = position;
  const uint32_t id = peg.id;
  SortPegs();
  return IndexOfId(id);
}

CGradient::Interpolator CGradient::InterpolatorOf(int method) {
  static constexpr Interpolator kMethods[kMethodCount] = {
      InterpRgbLinear, InterpStartColor,  InterpMeanColor,   InterpEndColor,   InterpRgbCosine,
      InterpHslHueUp,  InterpHslHueDown,  InterpHslShortest, InterpHslLongest, InterpRgbReversed,
  };
  return method >= 0 && method < kMethodCount ? kMethods[method] : nullptr;
}

COLORREF CGradient::ColorAt(float p) const {
  if (!(p >= 0 && p <= 1)) return 0x000000;
  if (p == 0.0f && m_useBackground) return m_background.colour;
  const Interpolator f = GetInterpolator();
  if (!f) return 0x000000;
  if (m_quantization > 0) {
    // The middle of the position's band; position 1 belongs to the last band.
    const float q = static_cast<float>(m_quantization);
    float band = std::trunc(p * q);
    if (band >= q) band = q - 1;
    p = band / q + 0.5f / q;
  }
  if (m_pegs.empty()) return f(m_start.colour, m_end.colour, p, 0.0f, 1.0f);
  const CPeg& first = m_pegs.front();
  const CPeg& last = m_pegs.back();
  if (p <= first.position) return f(m_start.colour, first.colour, p, 0.0f, first.position);
  if (p > last.position) return f(last.colour, m_end.colour, p, last.position, 1.0f);
  const int i = SegmentAt(p);
  if (i < 0) return 0x000000;
  const CPeg& lo = m_pegs[static_cast<size_t>(i)];
  const CPeg& hi = m_pegs[static_cast<size_t>(i) + 1];
  return f(lo.colour, hi.colour, p, lo.position, hi.position);
}

int CGradient::SegmentAt(float p) const {
  if (m_pegs.empty() || p < m_pegs.front().position) return kStartPeg;
  for (size_t i = 0; i + 1 < m_pegs.size(); ++i)
    if (m_pegs[i].position <= p && p <= m_pegs[i + 1].position) return static_cast<int>(i);
  return kNoPeg;
}

int CGradient::IndexOfId(uint32_t id) const {
  for (size_t i = 0; i < m_pegs.size(); ++i)
    if (m_pegs[i].id == id) return static_cast<int>(i);
  return kNoPeg;
}

void CGradient::SortPegs() {
  if (m_pegs.size() < 2) return;
  std::stable_sort(m_pegs.begin(), m_pegs.end(), [](const CPeg& x, const CPeg& y) { return x.position < y.position; });
}

bool CGradient::Serialize(KwArchive& ar) {
  if (ar.IsStoring()) {
    KwBinaryWriter& w = ar.Writer();
    w.WriteU32(m_background.colour);
    w.WriteU32(m_start.colour);
    w.WriteU32(m_end.colour);
    w.WriteI32(m_useBackground);
    w.WriteI32(m_quantization);
    w.WriteI32(m_method);
    w.WriteI32(GetPegCount());
    for (CPeg& peg : m_pegs) peg.Serialize(ar);
    return w.ok();
  }
  KwBinaryReader& r = ar.Reader();
  uint32_t background = 0, start = 0, end = 0;
  int32_t useBackground = 0, quantization = 0, method = 0, count = 0;
  if (!r.ReadU32(background) || !r.ReadU32(start) || !r.ReadU32(end) || !r.ReadI32(useBackground) ||
      !r.ReadI32(quantization) || !r.ReadI32(method) || !r.ReadI32(count)) {
    KwSetLastError(kKwErrBadFormat, u"gradient: the archive ends inside the gradient's fields");
    return false;
  }
  if (!InterpolatorOf(method)) {
    KwSetLastError(kKwErrBadFormat, u"gradient: the interpolation method is not one of 0 to 9");
    return false;
  }
  // Each peg takes 8 bytes: a count the archive cannot hold is refused before anything is made.
  if (count < 0 || static_cast<uint64_t>(count) * 8 > r.Remaining()) {
    KwSetLastError(kKwErrBadFormat, u"gradient: the peg count does not fit the archive");
    return false;
  }
  std::vector<CPeg> pegs(static_cast<size_t>(count));
  for (CPeg& peg : pegs) {
    if (!peg.Serialize(ar)) {
      KwSetLastError(kKwErrBadFormat, u"gradient: the archive ends inside a peg");
      return false;
    }
    peg.position = ClampPosition(peg.position);
  }
  m_background.colour = background;
  m_start.colour = start;
  m_end.colour = end;
  m_useBackground = useBackground;
  m_quantization = quantization;
  m_method = method;
  m_pegs = std::move(pegs);
  SortPegs();
  return true;
}
