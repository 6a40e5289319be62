#pragma once
// Measuring helper of the frame texts drawn with a fixed pitch.
#include "platform/KwString.h"

// Width of a text written with a fixed step: step per full-width and step / 2 per half-width
// character, less the spacing share of the last character (spacing, or half of it).
double FixedPitchTextWidth(KwStringView text, double step, double spacing);
