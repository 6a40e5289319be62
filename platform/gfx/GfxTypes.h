#pragma once
// Values of the device-context drawing layer: the original platform's constants (pen and
// brush styles, raster operations, text alignment, region operations), the world transform
// and the immutable pen, brush and font objects a device context selects.
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/KwRecords.h"

namespace gfx {

class Bitmap;

// Pen styles (low 4 bits), end caps, joins and the geometric flag.
enum : uint32_t {
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
  PS_USERSTYLE = 7,
  PS_ALTERNATE = 8,
  PS_STYLE_MASK = 0x0000000F,
  PS_ENDCAP_ROUND = 0x00000000,
  PS_ENDCAP_SQUARE = 0x00000100,
  PS_ENDCAP_FLAT = 0x00000200,
  PS_ENDCAP_MASK = 0x00000F00,
  PS_JOIN_ROUND = 0x00000000,
  PS_JOIN_BEVEL = 0x00001000,
  PS_JOIN_MITER = 0x00002000,
  PS_JOIN_MASK = 0x0000F000,
  PS_COSMETIC = 0x00000000,
  PS_GEOMETRIC = 0x00010000,
};

// Brush styles and hatch styles.
enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERNPT = 6 };
enum : int { HS_HORIZONTAL = 0, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS };

enum BkMode : int { TRANSPARENT = 1, OPAQUE = 2 };
enum FillMode : int { ALTERNATE = 1, WINDING = 2 };
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

// Text alignment bits.
enum : uint32_t {
  TA_NOUPDATECP = 0,
  TA_UPDATECP = 1,
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
};

// DrawText flags.
enum : uint32_t {
  DT_TOP = 0,
  DT_LEFT = 0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
};

// Region combine operations (also the clip selection modes).
enum RegionOp : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// Ternary raster operations.
enum : uint32_t {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  SRCINVERT = 0x00660046,
  NOTSRCCOPY = 0x00330008,
  PATCOPY = 0x00F00021,
  PATINVERT = 0x005A0049,
  DSTINVERT = 0x00550009,
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062,
};

// Font weights and qualities the resolver honours.
enum : int { FW_NORMAL = 400, FW_BOLD = 700 };
enum : uint8_t {
  DEFAULT_QUALITY = 0,
  DRAFT_QUALITY = 1,
  PROOF_QUALITY = 2,
  NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4,
  CLEARTYPE_QUALITY = 5,
};

enum : int { BITSPIXEL = 12, LOGPIXELSX = 88, LOGPIXELSY = 90 };

// The world transform (x' = x*m11 + y*m21 + dx, y' = x*m12 + y*m22 + dy).
struct Xform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  bool IsIdentity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
  bool operator==(const Xform&) const = default;
};

// A brush description; `pattern` holds the bitmap of BS_PATTERN and BS_DIBPATTERNPT brushes.
struct LogBrush {
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::shared_ptr<const Bitmap> pattern;
};

// A pen description. Width 0 is the one-pixel cosmetic pen.
struct LogPen {
  uint32_t style = PS_SOLID;
  int width = 0;
  LogBrush brush;
  std::vector<uint32_t> dashes;  // PS_USERSTYLE lengths in pixels
};

// Immutable, shared drawing objects: copies share the description, as handles do.
class Pen {
 public:
  Pen();  // the black one-pixel pen
  explicit Pen(LogPen log);
  static Pen Create(uint32_t style, int width, COLORREF color);  // CreatePen
  static Pen CreateExt(uint32_t style, int width, const LogBrush& brush, std::vector<uint32_t> dashes = {});
  const LogPen& Log() const { return *m_log; }
  bool IsNull() const { return (m_log->style & PS_STYLE_MASK) == PS_NULL; }
  bool IsGeometric() const { return (m_log->style & PS_GEOMETRIC) != 0 || m_log->width > 1; }
  bool operator==(const Pen& o) const { return m_log == o.m_log; }

 private:
  std::shared_ptr<const LogPen> m_log;
};

class Brush {
 public:
  Brush();  // the white brush
  explicit Brush(LogBrush log);
  static Brush Solid(COLORREF color);
  static Brush Null();
  static Brush Hatched(int hatch, COLORREF color);
  // A brush that repeats a bitmap; a one-bit bitmap takes the text colour for 0 bits and
  // the background colour for 1 bits when drawn.
  static Brush Pattern(std::shared_ptr<const Bitmap> bitmap);
  // A brush from a packed DIB (header, colour table, rows); a null brush when the DIB is malformed.
  static Brush DibPattern(const uint8_t* dib, size_t size);
  const LogBrush& Log() const { return *m_log; }
  bool IsNull() const { return m_log->style == BS_NULL; }
  bool operator==(const Brush& o) const { return m_log == o.m_log; }

 private:
  std::shared_ptr<const LogBrush> m_log;
};

class Font {
 public:
  Font();  // the system font
  explicit Font(const LOGFONTW& log);
  const LOGFONTW& Log() const { return *m_log; }
  bool operator==(const Font& o) const { return m_log == o.m_log; }

 private:
  std::shared_ptr<const LOGFONTW> m_log;
};

namespace Stock {
Pen BlackPen();
Pen WhitePen();
Pen NullPen();
Brush WhiteBrush();
Brush BlackBrush();
Brush NullBrush();
Font SystemFont();
Font DefaultGuiFont();
}  // namespace Stock

// The 8 x 8 hatch tile of HS_* style `hatch`: bit 7 - x of row y set where the hatch has ink.
const uint8_t* HatchTile(int hatch);
// The same for the 53 extended hatch styles of the anti-aliased path (0-5 are the HS_* ones).
const uint8_t* ExtHatchTile(int style);
// Cairo line caps and joins from the PS_ENDCAP_* and PS_JOIN_* bits of a pen style.
void SetCapsAndJoins(cairo_t* cr, uint32_t style);

// Text of a colour for logs and dumps: "#RRGGBB".
std::string ColorText(COLORREF c);

}  // namespace gfx
