#pragma once
// Point symbols of a rendering-parameter set drawn as equal-sized icons for the symbol
// pickers: each wanted style is fitted to a white cell (bitmaps magnified or shrunk and
// centred, vector symbols scaled to the cell, unturned) and the cells are collected in
// order. White is the list's transparent colour.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/style/StyleRecords.h"
#include "platform/KwRecords.h"
#include "platform/gfx/Bitmap.h"

class RenderParams;

struct PntPatImageList {
  int cellWidth = 0;
  int cellHeight = 0;
  COLORREF maskColor = 0xFFFFFF;
  std::vector<gfx::Bitmap> images;  // one per style asked for, each cellWidth x cellHeight
};

// How one style is drawn into a cell: the record to draw (a copy that shares or owns its
// image) and the scale to draw it at around the cell centre. `drawable` is false for a
// style with no usable image, whose cell stays white.
struct PntPatCellFit {
  PntPat pat;
  double scale = 1;
  bool drawable = false;
};

// Flag bit that turns on the magnification mode held in the low three bits (2: bitmaps at
// 1.5 times, 3: twice; 2 or more also draws anti-aliased).
constexpr int kPntPatImageMagnify = 8;

// `magnification` is the mode (0 for none); dpi is the drawing surface's.
PntPatCellFit FitPntPatToCell(const PntPat& pat, int cellWidth, int cellHeight, int magnification, int dpi);

// The images of the styles named by `codes` (count of them; a code without a style gives a
// blank cell) or, without codes, of all point symbols in table order. Null without a set,
// with an empty point-symbol table, or for a cell of no size.
std::unique_ptr<PntPatImageList> CreatePntPatImageList(RenderParams* renderParams, int cellWidth, int cellHeight,
                                                       int flags, const int32_t* codes, int count);
