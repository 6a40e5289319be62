#pragma once
// The rules by which the file dialogs read and reorder their type filters and make a name
// and its type agree. A filter comes in two forms: the program's text, description and
// pattern pairs separated by "|" ("図形 (*.shp)|*.shp|すべて|*.*||"), and the dialog record's
// form, the same strings each ended by NUL. Patterns list extensions separated by ";".
//
// Two families keep their own rules, as their dialogs always had them: the file dialog
// compares whole extensions without regard to case (an extension is the text from a "." up
// to the next ";"), the shell file dialog looks for the name's extension as a case-sensitive
// substring of a pattern.
#include <vector>

#include "platform/KwString.h"

// ---- forms

// The record's form of a "|" text: every "|" turned into NUL.
KwString KwFilterToRecord(KwStringView barFilter);
// The "|" text of the record's form (NUL back to "|").
KwString KwFilterFromRecord(KwStringView recordFilter);
// The strings of the record's form in order, up to the first empty one.
std::vector<KwString> KwFilterStrings(KwStringView recordFilter);
// The number of pairs the file dialog counts: the "|" of the text, halved.
int KwFilterPairCount(KwStringView barFilter);

// ---- the file dialog's rules (whole extensions, any case)

// The extensions of a pattern: "*.b;*.c" gives ".b" and ".c".
std::vector<KwString> KwPatternExtensions(KwStringView pattern);
// The filter with the first pair whose pattern lists the extension moved to the front (every
// description and pattern followed by "|", one more "|" at the end); empty when no pair
// lists it or the first one does.
KwString KwFilterByExtension(KwStringView barFilter, KwStringView extension);
// The index (from 0) of the last pair whose pattern lists the name's extension; -1 for none.
int KwLastTypeOfName(KwStringView barFilter, KwStringView name);
// The name with its extension replaced by the first one of pair `index` (from 0): the text
// from the pattern's first "." up to a ")", a ";" or its end; without a "." in the name it
// is appended. The name stays as it is when the pattern has no "." or its extension holds a
// wildcard (a name never becomes "x.*").
KwString KwNameWithTypeExtension(KwStringView barFilter, int index, KwStringView name);
// The first of several quoted names ("\"a.shp\" \"b.shp\"" gives a.shp); any other text as it is.
KwString KwFirstQuotedName(KwStringView text);

// ---- the shell file dialog's rules (substring, case-sensitive)

// The record's form with the first pair whose pattern contains the extension moved to the
// front (each string ended by NUL, one more NUL at the end); empty when none or the first.
KwString KwRecordFilterBySubstring(KwStringView recordFilter, KwStringView extension);
// The same on the "|" text, which is cut at "|" skipping empty pieces; the result has every
// piece followed by "|" and one more "|" at the end.
KwString KwBarFilterBySubstring(KwStringView barFilter, KwStringView extension);
// The 1-based type whose pattern first contains the extension; 0 for none.
int KwTypeContaining(KwStringView recordFilter, KwStringView extension);
// The extension of type `index` (1-based) for a name: the pattern's text from its first "."
// cut before a ";" after it; empty when the type has none or it holds a wildcard.
KwString KwTypeExtension(KwStringView recordFilter, int index);
