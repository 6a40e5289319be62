#pragma once
// Attribute display of layer items: which fields take part in which role, and the HTML
// table or plain list of one item's attributes.
#include <cstdint>

#include "platform/KwString.h"

// The fields of a kind's attribute table that carry the fixed label roles (-1 = none).
struct AttrFieldSlots {
  enum : int32_t {
    kFont = 0,
    kTextSize = 1,
    kAngle = 2,
    kMask = 3,
    kAlign = 4,
    kColour = 5,
    kCircleFirst = 6,
    kCircleCount = 8,
    kArrow = 14,
    kTextBox = 15,
    kChart = 16,
    kScaleControl = 17,
    kNoteCount = 18,
    kNoteFirst = 19,
    kNoteBCount = 51,
    kNoteBFirst = 52,
    kNoteRoom = 32,
    kSize = 84,
  };
  int32_t v[kSize];
};

// Text with &, <, >, " and ' written as character references, safe inside HTML text and
// quoted attribute values.
KwString HtmlEscape(KwStringView text);
// A table cell for a value: a link (with an image for a picture) while the picture
// counter is below the limit, else the path shortened to the cell width. Links are made
// only to existing local files and to http, https and file addresses; every text the
// cell shows is escaped unless `rawHtml` (the field holds HTML of its own).
KwString FormatHtmlCell(const KwString& text, int32_t widthMm, int32_t& counter, int32_t limit, bool rawHtml = false);
// Appends one table row of two cells; label and value are written as given.
void AppendHtmlRow(const KwString& label, const KwString& value, KwString& out);
// Every backslash followed by "n" becomes a line feed.
KwString& UnescapeNewlines(KwString& text);
// The path shortened with an ellipsis to fit `n` characters including the terminator.
KwString CompactPath(const KwString& path, int32_t n);
