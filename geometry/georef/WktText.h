#pragma once
// Reading pieces of a coordinate system in well-known text (the PROJCS/GEOGCS dialect of
// ".prj" files). Keyword searches ignore case and look anywhere in the text.
#include <cstddef>
#include <set>
#include <vector>

#include "platform/KwString.h"

// Position of the first case-insensitive (ASCII letters) occurrence of `keyword`, or npos.
size_t WktFind(KwStringView text, KwStringView keyword, size_t from = 0);
inline bool WktContains(KwStringView text, KwStringView keyword) {
  return WktFind(text, keyword) != KwStringView::npos;
}

// out = the text after the first occurrence of keyword and one more character, to the end
// of the text; empty when the keyword does not occur.
void GetWktValue(KwString& out, KwStringView text, KwStringView keyword);

// The text after keyword and its "[" up to the first "]", split at blanks and commas and
// appended to out; the number of pieces added (0 when the keyword or the "]" is missing).
int GetWktList(KwStringView text, KwStringView keyword, std::vector<KwString>& out);

// The EPSG codes of every AUTHORITY["EPSG",code] in the first 4096 characters; the size
// of the set.
int CollectEpsgAuthorities(KwStringView text, std::set<int>& out);

// The EPSG code of the outermost node's own AUTHORITY (the one that names the whole
// system, not a datum or ellipsoid inside it); 0 when that node has none.
int WktTopAuthority(KwStringView text);

// The outermost node's keyword ("PROJCS", "GEOGCS", ...), upper-cased; empty when none.
KwString WktTopKeyword(KwStringView text);

// A number from the start of a WKT value text (blanks skipped; the C locale); 0 when the
// text does not start with one.
double WktNumber(KwStringView text);
