#pragma once
// Colour conversions the whole program shares: RGB and HSV, RGB and CMYK in unit doubles
// (0 to 1) with their byte and percent forms, and the table of 134 named colours with the
// user's overrides in the settings ("ColorList"/"COL%d"). Colours are COLORREF values, red
// in the low byte. Hues are fractions of a full turn: red 0, green 1/3, blue 2/3.
#include <cstdint>

#include "platform/KwRecords.h"

double Max3(double a, double b, double c);
double Min3(double a, double b, double c);

// Value = largest component, saturation = spread / largest (0 for black), hue in [0, 1)
// (0 for a grey). Null outputs are skipped.
void RgbToHsv(double red, double green, double blue, double* hue, double* saturation, double* value);
// Six-sector conversion; hue 1 gives the colour of hue 0. A hue outside [0, 1] wraps around
// the circle (a negative one too), a non-finite one counts as 0. Null outputs are skipped.
void HsvToRgb(double hue, double saturation, double value, double* red, double* green, double* blue);

void ColorRefToHsv(COLORREF colour, double* hue, double* saturation, double* value);
COLORREF HsvToColorRef(double hue, double saturation, double value);

// trunc(x * 255 + 0.5) kept to 0..255 (trunc(x * 100 + 0.5) kept to 0..100).
uint8_t UnitToByte(double x);
uint8_t UnitToPercent(double x);

void RgbToCmykDoubles(double red, double green, double blue, double* cyan, double* magenta, double* yellow,
                      double* black);
void CmykToRgbDoubles(double cyan, double magenta, double yellow, double black, double* red, double* green,
                      double* blue);
// CMYK percentages of the low bytes of three channel values.
void ColorRefToCmykPercent(int red, int green, int blue, uint8_t* cyan, uint8_t* magenta, uint8_t* yellow,
                           uint8_t* black);

// The named colours: 134 rows in the program's fixed order.
int NamedColorCount();
// The table's colour of row 0..133; 0x000000 for any other index.
COLORREF NamedColor(int index);
// The name of a row (empty for an index outside the table); the program shows no names.
const char16_t* NamedColorName(int index);
// The colour for an index of any size: the sign bit is cleared, the row is the index modulo
// 134, and "COL%d" of section "ColorList" overrides the table's colour.
COLORREF ListColor(int index);
