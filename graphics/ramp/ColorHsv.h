#pragma once
// Conversions between RGB and HSV with every component a fraction (0..1); the hue is a
// fraction of a full turn, red 0, green 1/3, blue 2/3.

// Six-sector conversion (sector = integer part of hue x 6); hues outside [0, 1) wrap.
void HsvToRgb(double hue, double saturation, double value, double* red, double* green, double* blue);
// Value = largest component, saturation = spread / largest (0 for black), hue in [0, 1)
// (0 for a grey).
void RgbToHsv(double red, double green, double blue, double* hue, double* saturation, double* value);
