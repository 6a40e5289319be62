#include "render/paint/text/VltLabelText.h"

#include <cmath>
#include <cstdlib>

bool ParseSymbolText(KwStringView text, SymbolTextRef& out) {
  if (!IsSymbolText(text) || text.size() < 5) return false;
  // The set name ends at the first "@@" from the fifth character on.
  const size_t nameEnd = text.find(u"@@", 4);
  if (nameEnd == KwStringView::npos) return false;
  size_t i = nameEnd + 2;
  const size_t at = text.find(u'@', i);
  if (at == KwStringView::npos || at + 1 >= text.size()) return false;
  bool neg = false;
  if (i < at && (text[i] == u'-' || text[i] == u'+')) neg = text[i++] == u'-';
  if (i >= at) return false;
  int64_t code = 0;
  for (; i < at; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    code = std::min<int64_t>(code * 10 + (text[i] - u'0'), INT32_MAX);
  }
  out.setName = KwString(text.substr(2, nameEnd - 2));
  out.code = int32_t(neg ? -code : code);
  out.turn = text[at + 1];
  return true;
}

int32_t PickUnionLabelMember(const UnionLabelPos* m, int32_t count, int32_t anchorMode) {
  if (!m || count <= 0) return 0;
  for (int32_t i = 0; i < count; ++i)
    if (m[i].pilot) return i;
  if (anchorMode > 0) return -1;
  double mx = 0, my = 0;
  for (int32_t i = 0; i < count; ++i) mx += m[i].x, my += m[i].y;
  mx /= count;
  my /= count;
  int32_t best = 0;
  double bestD = 0;
  for (int32_t i = 0; i < count; ++i) {
    const double d = std::abs(m[i].x - mx) + std::abs(m[i].y - my);
    if (i == 0 || d < bestD) best = i, bestD = d;
  }
  return best;
}

bool FitLabelSize(LabelSizeRequest& r) {
  if (r.height == 0) return false;
  if (r.mapFactor > 0 && r.mapFactor != 1) {
    r.height *= r.mapFactor;
    r.width *= r.mapFactor;
    r.spacing *= r.mapFactor;
    r.pitch *= r.mapFactor;
  }
  const double a = std::abs(r.height);
  auto scaleTo = [&](double target) {
    const double k = target / a;
    r.height = r.height < 0 ? -target : target;
    r.width *= k;
    r.spacing *= k;
    r.pitch *= k;
  };
  if (r.minFix && r.minHeight > a)
    scaleTo(r.minHeight);
  else if (r.maxFix && r.maxHeight > 0 && a > r.maxHeight)
    scaleTo(r.maxHeight);
  else if (a <= 2 || a < r.minHeight || (r.maxHeight > 0 && a > r.maxHeight))
    return false;
  return std::abs(r.height) > 2;
}

void CutLabelText(KwString& text) {
  if (text.size() <= kLabelTextMax) return;
  size_t n = kLabelTextMax;
  // Never leave half of a surrogate pair at the end.
  if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  text.resize(n);
}
