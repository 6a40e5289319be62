#pragma once
// Colour texts of the HTML subset: colour names ("red", "buttonface"), "#RRGGBB", "#AARRGGBB"
// and plain numbers, turned into COLORREF values (red in the low byte). The name map is built
// once per drawer: the CSS colour keywords and the 28 theme colours as they are at that moment.
//
// How later code uses it: the drawer embeds one CPPHtmlColorNames, calls FillColorNames when
// it is built, and reads every colour attribute with ParseColor(text, previous colour), so an
// unreadable colour leaves the colour as it was.
#include <cstdint>
#include <map>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

class CPPHtmlColorNames {
 public:
  // Puts the 168 names into the map: the keywords, then the theme colours (KwGetSysColor now).
  void FillColorNames();
  // Replaces the colour of a name in the map, or adds the name.
  void SetColorName(const KwString& name, COLORREF color);
  // The colour of a name (exact comparison), or `fallback`.
  COLORREF GetColorByName(const KwString& name, COLORREF fallback) const;
  // The colour a colour text names, or `fallback`.
  COLORREF ParseColor(KwStringView text, COLORREF fallback) const;
  size_t Count() const { return m_names.size(); }
  const std::map<KwString, COLORREF>& Names() const { return m_names; }

 private:
  std::map<KwString, COLORREF> m_names;
};
