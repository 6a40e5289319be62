#pragma once
// What the KML forms of both drawing-shape sets share: the opening lines of the document
// and the loop that reads an element's children up to its end.
#include <cstdint>

#include "xml/KwXmlReader.h"

inline constexpr char16_t kKmlDeclaration[] = u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
inline constexpr char16_t kKmlStartTag[] =
    u"<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\" "
    u"xmlns:atom=\"http://www.w3.org/2005/Atom\" xmlns:xal=\"urn:oasis:names:tc:ciq:xsdschema:xAL:2.0\">";

// Hands each element start below the current element to `take` until `isEnd` accepts an end
// element; 1 then, 0 when the input ends or fails first.
template <class IsEnd, class Take>
int32_t KmlReadUntilEnd(KwXmlReader& r, IsEnd isEnd, Take take) {
  for (;;) {
    const int32_t kind = r.ReadToNextElement();
    if (kind < 0) return 0;
    if (kind == 2) {
      if (isEnd()) return 1;
      continue;
    }
    take();
  }
}
