#pragma once
// The logic of the program's picture buttons, apart from the toolkit:
//  - the shaded face of a shade button (KwShadeFace): a base colour varied by a pattern of the
//    button's kind and a fixed grain of noise, lighter under the mouse, mirrored when pressed;
//  - the 16 x 16 drop-down arrow a menu button shows when it has no picture of its own;
//  - the option bits of a kit button (frame style, image alignment, image placement).
// The wx controls are in ui/controls/wx/KwShadeButtonWnd.h.
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/Bitmap.h"

// Face patterns; any other number draws plain noise.
enum KwShadeKind : int {
  kKwShadeNoise = 0,
  kKwShadeDiagonal = 1,
  kKwShadeHorizontal = 2,  // lighter to the left
  kKwShadeVertical = 3,    // lighter at the top
  kKwShadeHorizontalBump = 4,  // lightest down the middle column
  kKwShadeVerticalBump = 5,    // lightest along the middle row
  kKwShadeSoftBump = 6,
  kKwShadeHardBump = 7,
  kKwShadeMetal = 8,
};

struct KwShade {
  int kind = kKwShadeNoise;
  int granularity = 8;  // noise: each pixel varies by up to this much per channel
  int highlight = 10;   // added to every channel under the mouse
  int coloring = 0;     // percent of `color` blended into the base (0: none)
  COLORREF color = 0;
};

// The face of a w x h button on base colour `face`; hot: under the mouse; pressed: the pattern
// mirrored. The noise is the same on every call, so repaints do not flicker.
gfx::Bitmap KwRenderShade(const KwShade& shade, int width, int height, COLORREF face, bool hot, bool pressed);

// The arrow of a menu button without a picture: yellow ground (its transparent colour) and a
// filled triangle pointing down.
inline constexpr COLORREF kKwMenuArrowTransparent = RGB(255, 255, 0);
inline constexpr COLORREF kKwMenuArrowColor = RGB(64, 64, 128);
gfx::Bitmap KwMenuArrowBitmap();

// One entry of a menu button's menu: choosing it sends WM_COMMAND with `id` to the dialog.
struct KwMenuButtonEntry {
  uint32_t id = 0;
  KwString text;
  bool operator==(const KwMenuButtonEntry&) const = default;
};

// A kit button's options: bits 0-3 the frame, 4-7 the image alignment, 8-11 the image place.
struct KwKitButtonStyle {
  enum Frame { k3D, kFlat, kSemiFlat, kNoBorders } frame = kSemiFlat;
  enum Align { kAlignDefault, kAlignLeft, kAlignRight, kAlignCentre } align = kAlignDefault;
  enum Place { kPlaceDefault, kPlaceAbove, kPlaceRight } place = kPlaceDefault;
  bool operator==(const KwKitButtonStyle&) const = default;
};
KwKitButtonStyle KwDecodeKitButtonOptions(uint32_t options);
