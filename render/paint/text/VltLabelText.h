#pragma once
// Pieces of label drawing that need no device: the symbol reference a label text may
// carry, the labelled member of a union, and the pixel size a label font gets.
#include <cstdint>

#include "platform/KwString.h"

// One union member as the label passes collect it: item number and flags, whether the
// item is its union's pilot member, two working values (the arc painter keeps the arc
// length in the second), its position and a label offset in pixels.
struct UnionLabelPos {
  int32_t item = 0;
  int32_t flags = 0;
  int32_t reserved = 0;
  int32_t pilot = 0;
  double value1 = 0, value2 = 0;
  double x = 0, y = 0, z = 0;
  double offsetX = 0, offsetY = 0;
};

// A label text "@@<set>@@<code>@<letter>" names a point symbol drawn in place of text.
struct SymbolTextRef {
  KwString setName;
  int32_t code = 0;
  char16_t turn = 0;  // R, T, S, N or another letter: how the symbol turns
};

// True when the text begins with "@@" (it is then never drawn as text).
inline bool IsSymbolText(KwStringView text) { return text.size() >= 2 && text[0] == u'@' && text[1] == u'@'; }
// Reads a symbol text; false when any part is missing (every index is checked against the
// text's length, whatever it is).
bool ParseSymbolText(KwStringView text, SymbolTextRef& out);

// The member that carries a union's label: the first pilot member; else -1 when
// `anchorMode` is positive; else the member nearest (|dx| + |dy|) to the members' mean
// position, the first of equal distances winning (0 for an empty list).
int32_t PickUnionLabelMember(const UnionLabelPos* members, int32_t count, int32_t anchorMode);

// The font size of one label in device pixels.
struct LabelSizeRequest {
  double height = 0, width = 0;         // from the font (already in device pixels) or a size record
  double spacing = 0, pitch = 0;        // from a size record
  double mapFactor = 1;                 // layer reference / symbol reference scale (1 with SizeFix)
  double minHeight = 0, maxHeight = 0;  // pixels; max 0: no limit
  bool minFix = false, maxFix = false;  // grow (shrink) to the limit instead of hiding
};
// False when the label is not drawn (too small or too large); otherwise the request is
// updated in place to the sizes to draw at.
bool FitLabelSize(LabelSizeRequest& r);

// The label texts are formatted into buffers of this many characters; longer texts are
// cut here, explicitly, at a whole character.
constexpr size_t kLabelTextMax = 3968;
void CutLabelText(KwString& text);
