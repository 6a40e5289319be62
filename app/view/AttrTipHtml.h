#pragma once
// The texts and look of the map's attribute tooltip: the table of the shown fields of the
// items under the cursor (in columns when there are several), the text of a drawing
// element, which links may become pictures, and the look read from the database's or the
// project's keys.
#include <cstdint>
#include <functional>
#include <vector>

#include "model/shapes/TRShape.h"
#include "platform/KwString.h"

class VltDb;
class VltBase;
class CPPToolTip;

struct AttrTipItem {
  VltDb* db = nullptr;
  int32_t record = 0;
};

struct AttrTipOptions {
  bool noFieldNames = false;  // the database's "AttrTipNoField" is 1
  int32_t maxPictures = 1;    // "AppEnv/NumOfPopupImage"
  int32_t pictureWidth = 300;  // "AppEnv/PrevImageWidth"
  // Whether a path names an existing file (tests replace it).
  std::function<bool(const KwString&)> fileExists;
};

// Columns and rows for n items: up to three per column, four as two by two.
void AttrTipGrid(int32_t n, int32_t& columns, int32_t& rows);

// The table of the items' shown fields; empty when no shown value has more than blanks.
KwString BuildAttrTipTable(const std::vector<AttrTipItem>& items, const AttrTipOptions& options);

// The text of a drawing element: its name padded to ten characters, else its description,
// else its properties as a table; empty when it has none of them.
KwString DrawingElementTipText(const TRShape::TRElm& element);

// A text that is not empty and holds "http" or names an existing file.
bool IsReachableLink(const KwString& text, const std::function<bool(const KwString&)>& fileExists);

// The value shortened to `limit` characters with an ellipsis in the middle.
KwString CompactMiddle(const KwString& text, size_t limit);

// The tooltip's look from the keys of `keys` (the first item's database, else the project)
// and the fixed settings; the auto-hide choice comes back.
int32_t ApplyAttrTipLook(CPPToolTip& tip, const VltBase* keys);

// Whether the view's scale lies outside the keys' tooltip scale window.
bool AttrTipOutsideScale(const VltBase* keys, double scaleDenominator);
