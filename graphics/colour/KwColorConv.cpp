#include "graphics/colour/KwColorConv.h"

#include <algorithm>
#include <cmath>

#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"

double Max3(double a, double b, double c) { return std::max(std::max(a, b), c); }
double Min3(double a, double b, double c) { return std::min(std::min(a, b), c); }

void RgbToHsv(double red, double green, double blue, double* hue, double* saturation, double* value) {
  const double hi = Max3(red, green, blue), lo = Min3(red, green, blue);
  const double s = hi > 0 ? (hi - lo) / hi : 0;
  double h = 0;
  if (s != 0) {
    const double spread = hi - lo;
    const double rc = (hi - red) / spread, gc = (hi - green) / spread, bc = (hi - blue) / spread;
    if (red == hi)
      h = bc - gc;
    else if (green == hi)
      h = 2 + rc - bc;
    else
      h = 4 + gc - rc;
    h *= 60;
    if (h < 0) h += 360;
    h /= 360;
  }
  if (hue) *hue = h;
  if (saturation) *saturation = s;
  if (value) *value = hi;
}

void HsvToRgb(double hue, double saturation, double value, double* red, double* green, double* blue) {
  // Hues of 0 to 1 take the plain six-sector arithmetic; others wrap onto the circle first
  // (a negative hue would otherwise land in no sector and leave the outputs unwritten).
  double h = hue;
  if (!std::isfinite(h))
    h = 0;
  else if (h < 0 || h > 1)
    h -= std::floor(h);
  int i = static_cast<int>(h * 6);
  const double f = h * 6 - i;
  i %= 6;
  const double p = value * (1 - saturation), q = value * (1 - f * saturation),
               t = value * (1 - (1 - f) * saturation);
  double r, g, b;
  switch (i) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    default: r = value, g = p, b = q; break;
  }
  if (red) *red = r;
  if (green) *green = g;
  if (blue) *blue = b;
}

void ColorRefToHsv(COLORREF colour, double* hue, double* saturation, double* value) {
  RgbToHsv(GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0, hue, saturation, value);
}

COLORREF HsvToColorRef(double hue, double saturation, double value) {
  double r = 0, g = 0, b = 0;
  HsvToRgb(hue, saturation, value, &r, &g, &b);
  return RGB(UnitToByte(r), UnitToByte(g), UnitToByte(b));
}

namespace {

uint8_t UnitToScale(double x, double scale) {
  const double t = std::trunc(x * scale + 0.5);
  if (!(t >= 1)) return 0;  // NaN too
  if (t >= scale) return static_cast<uint8_t>(scale);
  return static_cast<uint8_t>(t);
}

}  // namespace

uint8_t UnitToByte(double x) { return UnitToScale(x, 255); }
uint8_t UnitToPercent(double x) { return UnitToScale(x, 100); }

void RgbToCmykDoubles(double red, double green, double blue, double* cyan, double* magenta, double* yellow,
                      double* black) {
  const double c = 1 - red, m = 1 - green, y = 1 - blue;
  double k = std::max(Min3(c, m, y), 0.0);
  double oc = 0, om = 0, oy = 0;
  if (k >= 1) {
    k = 1;
  } else {
    oc = (c - k) / (1 - k);
    om = (m - k) / (1 - k);
    oy = (y - k) / (1 - k);
  }
  if (cyan) *cyan = oc;
  if (magenta) *magenta = om;
  if (yellow) *yellow = oy;
  if (black) *black = k;
}

void CmykToRgbDoubles(double cyan, double magenta, double yellow, double black, double* red, double* green,
                      double* blue) {
  auto channel = [black](double x) { return 1 - std::min(1.0, x * (1 - black) + black); };
  if (red) *red = channel(cyan);
  if (green) *green = channel(magenta);
  if (blue) *blue = channel(yellow);
}

void ColorRefToCmykPercent(int red, int green, int blue, uint8_t* cyan, uint8_t* magenta, uint8_t* yellow,
                           uint8_t* black) {
  double c = 0, m = 0, y = 0, k = 0;
  RgbToCmykDoubles((red & 0xFF) / 255.0, (green & 0xFF) / 255.0, (blue & 0xFF) / 255.0, &c, &m, &y, &k);
  if (cyan) *cyan = UnitToPercent(c);
  if (magenta) *magenta = UnitToPercent(m);
  if (yellow) *yellow = UnitToPercent(y);
  if (black) *black = UnitToPercent(k);
}

namespace {

struct NamedRow {
  const char16_t* name;
  COLORREF colour;
};

// The CSS colours of these names, except darkseagreen, which the program has always shown
// as #8FBC8B.
constexpr NamedRow kNamedColors[] = {
    {u"blue", 0xFF0000}, {u"brown", 0x2A2AA5}, {u"cyan", 0xFFFF00}, {u"gold", 0x00D7FF},
    {u"gray", 0x808080}, {u"green", 0x008000}, {u"maroon", 0x000080}, {u"navy", 0x800000},
    {u"olive", 0x008080}, {u"orange", 0x00A5FF}, {u"pink", 0xCBC0FF}, {u"purple", 0x800080},
    {u"red", 0x0000FF}, {u"violet", 0xEE82EE}, {u"yellow", 0x00FFFF}, {u"aliceblue", 0xFFF8F0},
    {u"antiquewhite", 0xD7EBFA}, {u"aquamarine", 0xD4FF7F}, {u"azure", 0xFFFFF0}, {u"beige", 0xDCF5F5},
    {u"bisque", 0xC4E4FF}, {u"blanchedalmond", 0xCDEBFF}, {u"blueviolet", 0xE22B8A}, {u"burlywood", 0x87B8DE},
    {u"cadetblue", 0xA09E5F}, {u"chartreuse", 0x00FF7F}, {u"chocolate", 0x1E69D2}, {u"coral", 0x507FFF},
    {u"cornflowerblue", 0xED9564}, {u"cornsilk", 0xDCF8FF}, {u"crimson", 0x3C14DC}, {u"darkblue", 0x8B0000},
    {u"darkcyan", 0x8B8B00}, {u"darkgoldenrod", 0x0B86B8}, {u"darkgray", 0xA9A9A9}, {u"darkgreen", 0x006400},
    {u"darkkhaki", 0x6BB7BD}, {u"darkmagenta", 0x8B008B}, {u"darkolivegreen", 0x2F6B55}, {u"darkorange", 0x008CFF},
    {u"darkorchid", 0xCC3299}, {u"darkred", 0x00008B}, {u"darksalmon", 0x7A96E9}, {u"darkseagreen", 0x8BBC8F},
    {u"darkslateblue", 0x8B3D48}, {u"darkslategray", 0x4F4F2F}, {u"darkturquoise", 0xD1CE00}, {u"darkviolet", 0xD30094},
    {u"deeppink", 0x9314FF}, {u"deepskyblue", 0xFFBF00}, {u"dimgray", 0x696969}, {u"dodgerblue", 0xFF901E},
    {u"firebrick", 0x2222B2}, {u"floralwhite", 0xF0FAFF}, {u"forestgreen", 0x228B22}, {u"fuchsia", 0xFF00FF},
    {u"gainsboro", 0xDCDCDC}, {u"ghostwhite", 0xFFF8F8}, {u"goldenrod", 0x20A5DA}, {u"greenyellow", 0x2FFFAD},
    {u"honeydew", 0xF0FFF0}, {u"hotpink", 0xB469FF}, {u"indianred", 0x5C5CCD}, {u"indigo", 0x82004B},
    {u"ivory", 0xF0FFFF}, {u"khaki", 0x8CE6F0}, {u"lavender", 0xFAE6E6}, {u"lavenderblush", 0xF5F0FF},
    {u"lawngreen", 0x00FC7C}, {u"lemonchiffon", 0xCDFAFF}, {u"lightblue", 0xE6D8AD}, {u"lightcoral", 0x8080F0},
    {u"lightcyan", 0xFFFFE0}, {u"lightgoldenrodyellow", 0xD2FAFA}, {u"lightgreen", 0x90EE90}, {u"lightgrey", 0xD3D3D3},
    {u"lightpink", 0xC1B6FF}, {u"lightsalmon", 0x7AA0FF}, {u"lightseagreen", 0xAAB220}, {u"lightskyblue", 0xFACE87},
    {u"lightslategray", 0x998877}, {u"lightsteelblue", 0xDEC4B0}, {u"lightyellow", 0xE0FFFF}, {u"lime", 0x00FF00},
    {u"limegreen", 0x32CD32}, {u"linen", 0xE6F0FA}, {u"mediumaquamarine", 0xAACD66}, {u"mediumblue", 0xCD0000},
    {u"mediumorchid", 0xD355BA}, {u"mediumpurple", 0xDB7093}, {u"mediumseagreen", 0x71B33C}, {u"mediumslateblue", 0xEE687B},
    {u"mediumspringgreen", 0x9AFA00}, {u"mediumturquoise", 0xCCD148}, {u"mediumvioletred", 0x8515C7}, {u"midnightblue", 0x701919},
    {u"mintcream", 0xFAFFF5}, {u"mistyrose", 0xE1E4FF}, {u"moccasin", 0xB5E4FF}, {u"navajowhite", 0xADDEFF},
    {u"oldlace", 0xE6F5FD}, {u"olivedrab", 0x238E6B}, {u"orangered", 0x0045FF}, {u"orchid", 0xD670DA},
    {u"palegoldenrod", 0xAAE8EE}, {u"palegreen", 0x98FB98}, {u"paleturquoise", 0xEEEEAF}, {u"palevioletred", 0x9370DB},
    {u"papayawhip", 0xD5EFFF}, {u"peachpuff", 0xB9DAFF}, {u"peru", 0x3F85CD}, {u"plum", 0xDDA0DD},
    {u"powderblue", 0xE6E0B0}, {u"rosybrown", 0x8F8FBC}, {u"royalblue", 0xE16941}, {u"saddlebrown", 0x13458B},
    {u"salmon", 0x7280FA}, {u"sandybrown", 0x60A4F4}, {u"seagreen", 0x578B2E}, {u"seashell", 0xEEF5FF},
    {u"sienna", 0x2D52A0}, {u"skyblue", 0xEBCE87}, {u"slateblue", 0xCD5A6A}, {u"slategray", 0x908070},
    {u"springgreen", 0x7FFF00}, {u"steelblue", 0xB48246}, {u"tan", 0x8CB4D2}, {u"teal", 0x808000},
    {u"thistle", 0xD8BFD8}, {u"tomato", 0x4763FF}, {u"turquoise", 0xD0E040}, {u"wheat", 0xB3DEF5},
    {u"whitesmoke", 0xF5F5F5}, {u"yellowgreen", 0x32CD9A},
};
constexpr int kNamedCount = static_cast<int>(sizeof kNamedColors / sizeof kNamedColors[0]);
static_assert(kNamedCount == 134);

}  // namespace

int NamedColorCount() { return kNamedCount; }

COLORREF NamedColor(int index) { return index >= 0 && index < kNamedCount ? kNamedColors[index].colour : 0; }

const char16_t* NamedColorName(int index) { return index >= 0 && index < kNamedCount ? kNamedColors[index].name : u""; }

COLORREF ListColor(int index) {
  const int row = static_cast<int>((static_cast<uint32_t>(index) & 0x7FFFFFFFu) % kNamedCount);
  return KwGetProfileColor(u"ColorList", KwFormat(u"COL%d", row).c_str(), NamedColor(row));
}
