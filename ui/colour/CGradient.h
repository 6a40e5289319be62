#pragma once
// A colour ramp over the positions 0 to 1: a start colour at 0, an end colour at 1 and colour
// stops (pegs) between them, answered at any position by one of ten interpolation methods,
// optionally snapped to equal bands, with a separate background colour for position 0. The
// gradient editor control shows and edits one; the elevation colour maps fill it.
//
// Peg indexes: 0 to count-1 address the pegs in position order; -3 the start peg, -2 the end
// peg, -4 the background peg. -1 means no peg to the users of the model.
#include <cstdint>
#include <vector>

#include "foundation/KwArchive.h"
#include "foundation/KwClassRegistry.h"
#include "platform/KwRecords.h"

class CPeg : public KwObject {
 public:
  // A new peg: black at 0 with flag 0 and the next id of the process-wide counter.
  CPeg();
  CPeg(const CPeg&) = default;             // copies keep the id
  CPeg& operator=(const CPeg&) = default;

  static const KwRuntimeClass& ClassCPeg();
  const KwRuntimeClass& GetRuntimeClass() const { return ClassCPeg(); }
  // Colour (4 bytes) then position (IEEE single). Loading may fail (a short archive).
  bool Serialize(KwArchive& ar);

  COLORREF colour = 0;
  float position = 0;
  int32_t flag = 0;  // the owner's (the elevation dialogs' hue direction); kept with the peg
  uint32_t id = 0;
};

class CGradient : public KwObject {
 public:
  // Interpolation of one segment from position a (colour c1) to b (colour c2) at p.
  using Interpolator = COLORREF (*)(COLORREF c1, COLORREF c2, float p, float a, float b);
  enum : int { kStartPeg = -3, kEndPeg = -2, kBackgroundPeg = -4, kNoPeg = -1 };
  enum : int { kMethodCount = 10, kDefaultMethod = 4 };

  CGradient();

  static const KwRuntimeClass& ClassCGradient();
  const KwRuntimeClass& GetRuntimeClass() const { return ClassCGradient(); }

  // Clamps the position to 0..1, adds a new peg and answers its index after sorting.
  int AddPeg(COLORREF colour, float position, int flag);
  // Removes peg 0..count-1; CInvalidArgException for any other index.
  void RemovePeg(int index);
  int GetPegCount() const { return static_cast<int>(m_pegs.size()); }
  // A copy of a peg; -3 start, -2 end, any other negative index the background peg;
  // CInvalidArgException for an index of count or more.
  CPeg GetPeg(int index) const;
  // Start or end (-3, -2): colour and flag, answers -1. Background (-4): colour only, -1.
  // A peg: flag, colour and position (clamped), then sorts and answers its new index.
  // CInvalidArgException for count or more, -1 or below -4.
  int SetPeg(int index, COLORREF colour, float position, int flag);
  void SetUseBackground(int use) { m_useBackground = use; }
  int GetUseBackground() const { return m_useBackground; }
  int GetQuantization() const { return m_quantization; }
  int GetInterpolationMethod() const { return m_method; }

  // The colour at a position; 0x000000 outside 0..1.
  COLORREF ColorAt(float position) const;
  // -3 before the first peg, else the first i with peg i <= position <= peg i+1, else -1.
  int SegmentAt(float position) const;
  int IndexOfId(uint32_t id) const;
  // The function of the current method; null for a method outside 0..9.
  Interpolator GetInterpolator() const { return InterpolatorOf(m_method); }
  static Interpolator InterpolatorOf(int method);
  // Stable sort by position; every peg keeps its id and flag.
  void SortPegs();

  // The archive form: background, start and end colours, use-background, quantisation,
  // method, peg count, then each peg. Loading refuses (false, the last error set, nothing
  // changed) an archive cut short, a method outside 0..9 and a peg count that is negative
  // or larger than the bytes left; pegs read take new ids and flag 0, their positions are
  // kept to 0..1 and sorted.
  bool Serialize(KwArchive& ar);

 private:
  std::vector<CPeg> m_pegs;
  CPeg m_start;
  CPeg m_end;
  CPeg m_background;
  int32_t m_useBackground = 0;
  int32_t m_quantization = -1;
  int32_t m_method = kDefaultMethod;
};

// The ten interpolation functions (methods 0 to 9).
COLORREF InterpRgbLinear(COLORREF c1, COLORREF c2, float p, float a, float b);
COLORREF InterpStartColor(COLORREF c1, COLORREF c2, float p, float a, float b);
COLORREF InterpMeanColor(COLORREF c1, COLORREF c2, float p, float a, float b);
COLORREF InterpEndColor(COLORREF c1, COLORREF c2, float p, float a, float b);
COLORREF InterpRgbCosine(COLORREF c1, COLORREF c2, float p, float a, float b);
COLORREF InterpHslHueUp(COLORREF c1, COLORREF c2, float p, float a, float b);
COLORREF InterpHslHueDown(COLORREF c1, COLORREF c2, float p, float a, float b);
COLORREF InterpHslShortest(COLORREF c1, COLORREF c2, float p, float a, float b);
COLORREF InterpHslLongest(COLORREF c1, COLORREF c2, float p, float a, float b);
COLORREF InterpRgbReversed(COLORREF c1, COLORREF c2, float p, float a, float b);

// HSL of r, g, b in 0..1: l always; s and h only for a colour that is neither black nor
// grey (the outputs keep what the caller put there otherwise).
void GradientRgbToHsl(float r, float g, float b, float* h, float* s, float* l);
void GradientHslToRgb(float h, float s, float l, float* r, float* g, float* b);
