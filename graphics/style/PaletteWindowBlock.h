#pragma once
// The 552-byte settings block of a rendering-parameter set's palette window: which style
// tables and columns it shows, its font, frame and window placement, and which styles it
// hides. Stored as it is in the binary body; the names are those of its XML form.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/KwBinary.h"
#include "platform/KwRecords.h"

struct PaletteWindowBlock {
  static constexpr size_t kSize = 552;

  int32_t BlockSize = 552;
  int32_t ModeArcPen = 0;
  int32_t ModePolBrush = 0;
  int32_t ModePntPat = 0;
  int32_t ModeArcArrow = 0;
  int32_t ModeTextBox = 0;
  int32_t ModeCaption = 0;
  int32_t ModeRange = 0;
  int32_t ModeDan = 0;
  int32_t ModeRetsu = 0;
  int32_t Unnamed140 = 1;  // no XML attribute
  LOGFONTW Font;
  COLORREF FontColor = 0;
  int32_t ModeStretchText = 0;
  int32_t FrameTitle = 0;
  int32_t FrameFrame = 0;
  int32_t FramePolFrame = 0;
  double FrameWidth = 0;
  double FramePolFrameWidth = 0;
  int32_t WindowX = 0;
  int32_t WindowY = 0;
  int32_t WindowWidth = 0;
  int32_t WindowHeight = 0;
  int32_t WindowZoom = 0;
  int32_t WindowNoFrame = 0;
  uint8_t HideNullPen = 0;
  uint8_t HideNullBrush = 0;
  uint8_t HideNullPat = 0;
  uint8_t HideDefPen = 0;
  uint8_t HideDefBrush = 0;
  uint8_t HideDefPat = 0;

  // Accepts only a whole block whose size field is 552; the block is unchanged otherwise.
  bool Read(std::span<const uint8_t> bytes);
  void Write(KwBinaryWriter& w) const;
  std::vector<uint8_t> Bytes() const;
};
