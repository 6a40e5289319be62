#pragma once
// The placeholders of printed texts: the small set of the print frame's texts and the
// painter's credit text ("%TITLE%", "%SCALE%", "%DATE%", ...), and the larger set of print
// templates (corner coordinates, grid-square codes, attribute values, project keys, full-width
// delimiters and field references into the template's table). Both expanders never fail: a
// name they do not know stays in the text.
#include <cstdint>
#include <functional>

#include "foundation/KwTypes.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltBase;
class VltDb;
class VltMgr;
class Runtime;

// What one expansion is given. The frame expander reads the document, the scale and the
// title; the template expander reads all of it.
struct FrameTextContext {
  VltMgr* document = nullptr;
  double scale = 0;
  // Corners of the printed area in the document's current-layer coordinates: lower-left,
  // upper-left, upper-right, lower-right.
  _FPOINT corners[4];
  const char16_t* title = nullptr;  // the printing print setting's name; may be null
  VltBase* keyHolder = nullptr;     // the template project
  VltDb* templateRecord = nullptr;  // the template table (record 0 is read); may be null
};

// Where the expanders take "now" from, for the current Runtime; tests pin it. Null restores
// the local clock.
using FrameTextClock = std::function<SYSTEMTIME()>;
void SetFrameTextClock(FrameTextClock clock);
SYSTEMTIME FrameTextNow();

// The two parts of a point text as CoordInfo::FormatPoint writes it, split at the blanks
// after the first part; false when there is no second part.
bool SplitPointText(KwStringView text, KwString& first, KwString& second);

// "1,234,567"; "" for 0 and less.
KwString FormatThousands(int64_t n);

// The value of one frame-text placeholder name (unknown names give the name itself).
KwString ExpandFrameTextName(KwStringView name, VltMgr* document, double scale, const char16_t* title);
// A frame or credit text with its "%NAME%" placeholders replaced.
KwString ExpandFrameText(KwStringView text, VltMgr* document, double scale, const char16_t* title);

// The value of one template placeholder name into `out`: 1 when the name was recognised
// (the value may be empty), 0 when it is empty or unknown (`out` then holds the name).
int ExpandPrintInfoText(VltBase* keyHolder, KwStringView name, KwString& out, VltMgr* document, double scale,
                        const _FPOINT corners[4], const char16_t* title);
// A template text with its "%NAME%", "％NAME％", "%<field>%" and "%{field}%" placeholders
// replaced; unknown names stay between their delimiters.
KwString ExpandTemplateText(VltBase* keyHolder, KwStringView text, VltMgr* document, double scale,
                            const _FPOINT corners[4], VltDb* templateRecord, const char16_t* title);
inline KwString ExpandTemplateText(const FrameTextContext& c, KwStringView text) {
  return ExpandTemplateText(c.keyHolder, text, c.document, c.scale, c.corners, c.templateRecord, c.title);
}
