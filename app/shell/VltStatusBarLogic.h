#pragma once
// The status bar's drawing rules as plain code: the colour strip of the wait animation and
// which of its columns a frame shows, and how much of the status image a progress bar shows.
// The wx status bar (VltStatusBar) draws with these.
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

// Settings of section "VltStatusBar".
struct VltStatusBarSettings {
  KwString imageFile = u"TrHound.png";
  int text = 0;
  COLORREF textColor = 0x800000;
  COLORREF progressBarColor = 0xff0000;
  int waitProgMode = 0;
  int waitProgWidth = 128;
  int waitProgColorBase = 50;
  int waitProgColorDelta = 150;
  int waitProgColorMask = 2;
  double waitProgGamma = .5;
  int waitProgInterval = 100;
  int waitProgStep = 4;

  static VltStatusBarSettings Read();
};

// The wait strip: 2 W pixels of one row, the second half a copy of the first. Pixels are
// COLORREF values (red in the low byte). A width below 1 gives an empty strip.
std::vector<COLORREF> BuildWaitStrip(const VltStatusBarSettings& settings);

// The first strip column a frame of the animation shows for a counter: with h half the strip's
// width, h - 1 - (counter mod h), the remainder taken in 0 to h - 1. The frame shows columns
// first to first + h - 1.
int WaitStripFirstColumn(int64_t counter, int halfWidth);

// The done part of an image progress bar: w pixels of the bar and the right-most iw columns of
// the image stretched over them.
struct ImageProgressSplit {
  int barPixels = 0;
  int imageColumns = 0;
};
ImageProgressSplit SplitImageProgress(int barWidth, int imageWidth, int64_t pos, int64_t total);

// The pane command a click on status pane `pane` (0 to 5) posts: 0 for pane 0, 33300 + pane
// for the others, nothing (-1) outside.
int StatusPaneCommand(int pane);
