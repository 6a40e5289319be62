#pragma once
// Reading the program's values back from parsed XML: numbers, colours, rectangles,
// points, lists, fonts, byte blocks and multi-line text. Each reads what the matching
// formatter of the XML writer writes. Text values are split into tokens at runs of
// space, comma, CR, LF and TAB.
#include <cstdint>
#include <vector>

#include "foundation/KwArray.h"
#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class COXParserElement;
class COXParserObject;
class COXAttribute;

// Five doubles in one record (the fifth is 0 when made from four).
struct Double5 {
  double v[5] = {0, 0, 0, 0, 0};
  Double5() = default;
  Double5(double a, double b, double c, double d, double e = 0) : v{a, b, c, d, e} {}
  bool operator==(const Double5&) const = default;
};

using KwIntArray = KwArray<int32_t, int32_t>;
using KwDoubleArray = KwArray<double, double>;
using KwLPointArray = KwArray<_LPOINT>;
using KwFPointArray = KwArray<_FPOINT>;
using KwStringArray = std::vector<KwString>;

// ---- entity decoding -----------------------------------------------------------------

// The text with "&lt;", "&gt;", "&apos;", "&quot;", "&amp;" and numeric references
// replaced in one pass; anything else after an ampersand stays as written.
KwString XmlUnescape(KwStringView text);
// `text` is what follows an ampersand. 1 with the character and the characters consumed
// (from '#' to ';') for a numeric reference to a character XML allows (U+0001..U+10FFFF,
// surrogates excluded), else 0.
int ParseXmlCharRef(const char16_t* text, char32_t& character, int& length);

// ---- text parsers --------------------------------------------------------------------

uint32_t ParseColorText(KwStringView text);
uint32_t ParseArgbText(KwStringView text);
Double5 Parse5DoublesText(KwStringView text);
_FRECT ParseRectText(KwStringView text);
int Parse3IntsText(KwStringView text, int32_t out[3]);
int ParsePoint3Text(KwStringView text, _FPOINT& out);
int Parse2DoublesText(KwStringView text, double out[2]);
intptr_t ParseIntListText(KwStringView text, KwIntArray& out);
intptr_t ParseDoubleListText(KwStringView text, KwDoubleArray& out);
intptr_t ParseLPoint3ListText(KwStringView text, KwLPointArray& out);
intptr_t ParseFPoint3ListText(KwStringView text, KwFPointArray& out);
intptr_t ParseLPoint2ListText(KwStringView text, KwLPointArray& out);
intptr_t ParseFPoint2ListText(KwStringView text, KwFPointArray& out);
// Quote-aware: a token in double quotation marks keeps its separators.
intptr_t ParseStringListText(KwStringView text, KwStringArray& out);

// ---- element getters -----------------------------------------------------------------

// The text of the element's first run of text and CDATA children, joined; empty when it
// has none. A joined text lives in one buffer per thread until the next such call.
const KwString& KwXmlGetTextPtr(const COXParserElement* element);
KwString KwXmlGetText(const COXParserElement* element);
double KwXmlGetTextDouble(const COXParserElement* element);
int32_t KwXmlGetTextInt(const COXParserElement* element);
int KwXmlGetText3Ints(const COXParserElement* element, int32_t out[3]);
int KwXmlGetTextPoint3(const COXParserElement* element, _FPOINT& out);
uint32_t KwXmlGetTextColor(const COXParserElement* element);
_FRECT KwXmlGetTextRect(const COXParserElement* element);
intptr_t KwXmlGetTextIntList(const COXParserElement* element, KwIntArray& out);
intptr_t KwXmlGetTextLPoint3List(const COXParserElement* element, KwLPointArray& out);
intptr_t KwXmlGetTextFPoint3List(const COXParserElement* element, KwFPointArray& out);
intptr_t KwXmlGetTextLPoint2List(const COXParserElement* element, KwLPointArray& out);
intptr_t KwXmlGetTextFPoint2List(const COXParserElement* element, KwFPointArray& out);
intptr_t KwXmlGetTextStringList(const COXParserElement* element, KwStringArray& out);
// The CDATA form of WriteCData back as CR LF text; 0 when the element has no text.
// "\]\]", the form older files stored "]]" in, reads as "]]".
int KwXmlGetTextMultiline(const COXParserElement* element, KwString& out);
KwString KwXmlGetTextCrLf(const COXParserElement* element);
// Letter text (optionally compressed, scrambled with `key`) back to bytes; empty when
// nothing decodes.
std::vector<uint8_t> KwXmlGetTextBinary(const COXParserObject* object, int compress, const KwString& key);
int KwXmlGetTextBinaryString(const COXParserElement* element, int compress, const KwString& key, KwString& out);
// A "Font" element of WriteFont back to a font (pixels at 96 DPI) and a colour.
int KwXmlGetFont(const COXParserElement* element, LOGFONTW& font, COLORREF& color);

// ---- attribute getters ---------------------------------------------------------------

// The raw text; for an integer attribute "%d" of its value in one shared buffer.
const KwString& KwXmlGetAttrPtr(const COXAttribute* attribute);
KwString KwXmlGetAttr(const COXAttribute* attribute);
int32_t KwXmlGetAttrInt(const COXAttribute* attribute);
int64_t KwXmlGetAttrInt64(const COXAttribute* attribute);
uint32_t KwXmlGetAttrHex(const COXAttribute* attribute);
int64_t KwXmlGetAttrHex64(const COXAttribute* attribute);
double KwXmlGetAttrDouble(const COXAttribute* attribute);
// A font size in points as its pixel count at 96 dpi (the magnitude); false, `pixels`
// untouched, for a size that is no number or has no pixel count that fits.
bool KwXmlGetAttrFontPixels(const COXAttribute* attribute, int32_t& pixels);
int KwXmlGetAttr3Ints(const COXAttribute* attribute, int32_t out[3]);
uint32_t KwXmlGetAttrColor(const COXAttribute* attribute);
uint32_t KwXmlGetAttrArgb(const COXAttribute* attribute);
Double5 KwXmlGetAttr5Doubles(const COXAttribute* attribute);
_FRECT KwXmlGetAttrRect(const COXAttribute* attribute);
int KwXmlGetAttrPoint3(const COXAttribute* attribute, _FPOINT& out);
int KwXmlGetAttr2Doubles(const COXAttribute* attribute, double out[2]);
intptr_t KwXmlGetAttrIntList(const COXAttribute* attribute, KwIntArray& out);
intptr_t KwXmlGetAttrFPoint2List(const COXAttribute* attribute, KwFPointArray& out);
intptr_t KwXmlGetAttrStringList(const COXAttribute* attribute, KwStringArray& out);
