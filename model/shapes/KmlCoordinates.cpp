#include "model/shapes/KmlCoordinates.h"

#include "foundation/KwNumFormat.h"

namespace {

bool IsTupleSeparator(char16_t c) { return c == u' ' || c == u'\r' || c == u'\n'; }
bool IsPartSeparator(char16_t c) { return c == u',' || c == u'\r' || c == u'\n'; }

}  // namespace

int32_t KmlParseCoordinates(KwStringView text, std::vector<_FPOINT>& points) {
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsTupleSeparator(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsTupleSeparator(text[at])) ++at;
    if (at == start) break;
    const KwStringView tuple = text.substr(start, at - start);
    double values[3] = {0, 0, 0};
    int parts = 0;
    for (size_t p = 0; p < tuple.size() && parts < 3;) {
      while (p < tuple.size() && IsPartSeparator(tuple[p])) ++p;
      const size_t begin = p;
      while (p < tuple.size() && !IsPartSeparator(tuple[p])) ++p;
      if (p > begin) values[parts++] = KwWtof(tuple.substr(begin, p - begin));
    }
    if (parts >= 2) points.push_back(_FPOINT{values[0], values[1], values[2]});
  }
  return int32_t(points.size());
}
