#pragma once
// The style records of a rendering-parameter set: `ArcPen` line styles, `PolBrush` fill
// styles and `PntPat` point symbols (whose layout also serves `ArcArrowStyle` and
// `TextBox`), with the `ScaleDispControl` scale range every record carries.
//
// A record is one flat value. Its only indirections are the image blobs it holds (a
// packed DIB, first int32 40, or a `VSymbol`, first int32 56). A blob is shared by
// reference count, so a plain copy of a record shares its images and nothing is ever
// freed twice; the explicit `Copy` operations make deep copies and the free operations
// drop the record's hold on its images.
//
// Sizes are millimetres on paper, colours COLORREF 0x00BBGGRR, text UTF-16.
//
// Field map of the stored cores (the binary body keeps every field at a fixed offset;
// the bytes the older descriptions call spare carry the names used below):
//
//   ArcPen core, 260 bytes            PolBrush core, 188 bytes       Point-style core, 200 bytes
//     0 Caption (64 units)              0 Caption (64 units)           0 Caption (64 units)
//   128 Range0    132 Range1          128 Range0   132 Range1        128 Range0    132 Range1
//   136 Style     140 Pattern         136 Color    140 ColorTP       136 tpMode    140 ColorTP
//   144 Color     148 Width           144 Pattern                    144 Spot (x, y doubles)
//   152 DashCount 153 GdiplusFlag     145 SegmentFlag                160 FactorY (float)
//   154 AuroraFlag 155 Alpha          146 AlphaBitmap                164 OverlayOrder
//   156 DashStyle[12]                 147 zero                       165 RealScale
//   204 Line2D                        148 Mode     149 Alpha2        166 RotateMode
//   208 pattern-DIB marker            150 Gamma    151 GdiplusFlag   167 zero
//   212 ScaleDispControl              152 ExBrush                    168 Factor
//   224 vector-pattern marker         156 PatternSize                172 ImageSize
//   228 VectorPatternSize             160 Factor                     176 ExPat
//   232 VpatFactor                    164 SizeFix  165 Alpha         180 Alpha    181 GdiplusFlag
//   236 VpatBits                      166 AuroraFlag                 182 ColorOverride
//   240 FixSize   241 WidthCtrl       167 WindingFill                183 Spare
//   242 Gamma     243 Alpha2          168 AuroraWidth                184 image marker
//   244 Color2                        172 pattern marker             188 ScaleDispControl
//   248 UserStyleFlags                176 ScaleDispControl
//   249 OverlayOrder
//   250 SideLineMode
//   251 SegmentFlag
//   252 SideLineDistance (float)
//   256 zero
//
// The 652-byte record extension that follows a core holds the whole caption (262 units)
// and the record's 128-byte `Reserve` area.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwBinary.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/GfxTypes.h"

// An image blob a style record holds: a packed DIB or a `VSymbol`, one byte block.
using StyleBlob = std::shared_ptr<std::vector<uint8_t>>;

// The bytes of a blob (empty for none).
inline std::span<const uint8_t> BlobBytes(const StyleBlob& blob) {
  return blob ? std::span<const uint8_t>(*blob) : std::span<const uint8_t>();
}
// The first int32 of a blob (its header size), 0 when it has fewer than four bytes.
int32_t BlobHeaderSize(const StyleBlob& blob);

// Caption of a style record: 262 UTF-16 units, zero-terminated.
using StyleCaption = std::array<char16_t, 262>;
KwString CaptionText(const StyleCaption& caption);
// Cuts the text to 261 units; the rest of the field is zero.
void SetCaptionText(StyleCaption& caption, KwStringView text);

// Range of scale denominators at which an item is shown (also embedded in layers and
// other objects).
struct ScaleDispControl {
  static constexpr size_t kSize = 12;
  int32_t Ctrl = 0;     // 0 = always shown
  float MinDenomi = 0;  // largest denominator shown; <= 0 no limit
  float MaxDenomi = 0;  // smallest denominator shown; <= 0 no limit

  // Whether an item with this control is shown at denominator x; a null control, Ctrl 0
  // and x <= 0 always show. x is rounded as the scale is displayed first (integers from
  // 10 on, one decimal from 1 to 10).
  static bool Contains(const ScaleDispControl* control, double x);
  bool IsVisibleAt(double x) const { return Contains(this, x); }

  bool Read(KwBinaryReader& r);
  void Write(KwBinaryWriter& w) const;
  bool operator==(const ScaleDispControl&) const = default;
};

// Style-word bits of an ArcPen (the device layer's pen-style values; 6 is the aurora band).
enum : uint32_t { kArcPenAurora = 6, kArcPenUserStyle = 7 };
// VpatBits: the vector pattern is present and in use.
constexpr uint32_t kVpatInUse = 0x10000000;
// Kind bits of PolBrush::GetPatternKind and PntPat::GetImageKind.
enum : int { kImageNone = 0, kImageDib = 1, kImageVSymbol = 2, kImageExtended = 0x20 };

// Line style.
struct ArcPen {
  StyleCaption Caption{};
  int32_t Range0 = 0;
  int32_t Range1 = 0;
  uint32_t Style = 0;   // bits 0-3 line kind, 0x100/0x200 end cap, 0x1000/0x2000 join, 0x10000 geometric
  int32_t Pattern = 0;  // brush of a geometric pen: 0 solid, 1 bitmap, 2-7 hatches
  COLORREF Color = 0;
  float Width = 0;          // mm; <= 0 one device pixel
  uint8_t DashCount = 0;    // DashStyle values in use, 0-12
  uint8_t GdiplusFlag = 0;  // bit 1: no anti-aliasing
  uint8_t AuroraFlag = 0;
  uint8_t Alpha = 0;  // 0 = opaque
  std::array<float, 12> DashStyle{};
  int32_t Line2D = 0;
  StyleBlob PatternBitmap;  // packed DIB used when Pattern is 1
  ScaleDispControl Scale;
  StyleBlob VectorPattern;  // VSymbol repeated along the line
  int32_t VectorPatternSize = 0;
  float VpatFactor = 0;   // mm per symbol unit (XML VpatPen Factor)
  uint32_t VpatBits = 0;  // 0-3 end cap, 4-7 join, 8-11 fitting, kVpatInUse
  uint8_t FixSize = 0;
  uint8_t WidthCtrl = 0;
  uint8_t Gamma = 0;
  uint8_t Alpha2 = 0;
  COLORREF Color2 = 0;
  uint8_t UserStyleFlags = 0;  // bit 0 the dash unit, bit value 2 fit the dashes along the line
  uint8_t OverlayOrder = 0;    // stack order of several pens of one code
  uint8_t SideLineMode = 0;    // bits 0-1 offset line, bits 2-3 side lines
  uint8_t SegmentFlag = 0;     // made from a VPatSegment pen marked in bit 4 of its GdiplusFlag
  float SideLineDistance = 0;  // mm; filled by the painter from the side-distance field
  std::array<uint8_t, 128> Reserve{};

  KwString CaptionText() const { return ::CaptionText(Caption); }
  void SetCaption(KwStringView text) { SetCaptionText(Caption, text); }

  // Deep copy: the destination gets its own copies of the images (nothing when either is null).
  static void Copy(ArcPen* dst, const ArcPen* src);
  // Drops the pen's images and clears the vector-pattern size and in-use bit.
  static void FreeOwned(ArcPen* pen);
  // Whether the two pens make the same device pen.
  static bool IsSamePen(const ArcPen& a, const ArcPen& b);
  // The pen carries a vector pattern in use (size > 0, in-use bit, VSymbol header).
  bool HasVectorPattern() const;
  // Width scaled by factor, and the 12 dash values too when the pen has dashes; a
  // factor of exactly 0 leaves the pen as it is.
  ArcPen& ScaleWidth(double factor);
  // The unit dash values are counted in: the pen's Width when bit 0 of UserStyleFlags is
  // set and the Width is 0 or less, else 1 mm. Every dash builder takes it from here.
  double GetDashUnit() const;
  // The device pen for a resolution (0 or less: 96 dpi).
  gfx::Pen CreateGdiPen(int dpi) const;
};

// Fill style.
struct PolBrush {
  StyleCaption Caption{};
  int32_t Range0 = 0;
  int32_t Range1 = 0;
  COLORREF Color = 0;
  COLORREF ColorTP = 0;
  uint8_t Pattern = 0;      // 0 solid, 1 bitmap, 2-7 hatches, 8 hollow, 9 symbol, 10-62 extended hatches, 63 aurora
  uint8_t SegmentFlag = 0;  // made from a VPatSegment brush marked in bit 4 of its GdiplusFlag
  uint8_t AlphaBitmap = 0;  // 1 = fill through an off-screen bitmap with constant alpha
  uint8_t Mode = 0;         // 0 none, 1 transparent, 2-5 path gradients, 10-17 linear gradients
  uint8_t Alpha2 = 0;
  uint8_t Gamma = 0;
  uint8_t GdiplusFlag = 0;
  int32_t ExBrush = 0;
  uint32_t PatternSize = 0;  // bytes of the pattern image
  float Factor = 0;          // cell scale of a symbol pattern; 0 = 1
  uint8_t SizeFix = 0;
  uint8_t Alpha = 0;
  uint8_t AuroraFlag = 0;
  uint8_t WindingFill = 0;  // non-zero: winding fill rule
  float AuroraWidth = 0;
  StyleBlob PatternImage;  // packed DIB (bitmap) or VSymbol (symbol)
  ScaleDispControl Scale;
  std::array<uint8_t, 128> Reserve{};

  static constexpr uint8_t kSolid = 0, kBitmap = 1, kHollow = 8, kSymbol = 9, kAurora = 63;
  static constexpr uint8_t kModeTransparent = 1;

  KwString CaptionText() const { return ::CaptionText(Caption); }
  void SetCaption(KwStringView text) { SetCaptionText(Caption, text); }

  static void Copy(PolBrush* dst, const PolBrush* src);
  static void FreePattern(PolBrush* brush);
  // Bits 0-1: kImageNone, kImageDib or kImageVSymbol; kImageExtended when ExBrush > 0.
  static int GetPatternKind(const PolBrush* brush);
  // One pattern cell in device pixels; `point` (may be null) receives the unrounded size
  // with z = 1 for a DIB or VSymbol cell, else zeros.
  static SIZE GetPatternSize(const PolBrush* brush, double dpi, _FPOINT* point = nullptr);
  // The device-brush description of the style.
  gfx::LogBrush ToLogBrush() const;
  // flags bit 0: dithered solid colour; bit 1: enlarge hatch and bitmap cells by the
  // scale; bit 2 with bit 1: the extended hatches get enlarged cells too.
  static std::optional<gfx::Brush> CreateGdiBrush(const PolBrush* brush, unsigned flags, double scale);
};

// Point symbol; also the layout of the arrow and text-box styles.
struct PntPat {
  struct SpotPoint {
    double x = 0, y = 0;
    bool operator==(const SpotPoint&) const = default;
  };

  StyleCaption Caption{};
  int32_t Range0 = 0;
  int32_t Range1 = 0;
  int32_t tpMode = 0;
  COLORREF ColorTP = 0;
  SpotPoint Spot;
  float FactorY = 0;  // vertical mm per symbol unit; <= 0 none
  uint8_t OverlayOrder = 0;
  uint8_t RealScale = 0;
  uint8_t RotateMode = 0;  // 1 turn with the view, 2 never turn
  float Factor = 0;
  uint32_t ImageSize = 0;
  int32_t ExPat = 0;
  uint8_t Alpha = 0;
  uint8_t GdiplusFlag = 0;
  uint8_t ColorOverride = 0;  // bit 0: the symbol takes the caller's colour
  uint8_t Spare = 0;
  StyleBlob Image;
  ScaleDispControl Scale;
  std::array<uint8_t, 128> Reserve{};

  KwString CaptionText() const { return ::CaptionText(Caption); }
  void SetCaption(KwStringView text) { SetCaptionText(Caption, text); }

  static void Copy(PntPat* dst, const PntPat* src);
  // Plain copy: the destination shares the source's image.
  static PntPat* CopyFrom(PntPat* dst, const PntPat* src);
  static void FreeImage(PntPat* pat);
  // Gives the symbol a bitmap image (null: none).
  static void SetImage(PntPat* pat, StyleBlob dib);
  static int GetImageKind(const PntPat* pat);
};

using ArcArrowStyle = PntPat;
using TextBox = PntPat;

// The code range of a default style (all codes).
constexpr int32_t kDefaultRange0 = INT32_MIN;
constexpr int32_t kDefaultRange1 = INT32_MAX;
