#pragma once
// Paints one data cell of the attribute grid by the type of the value it shows: colour
// swatches, text alignment glyphs, circle symbols, point symbols, note texts and plain
// values, over the background the grid model chooses. It draws on any gfx::DC, so the grid
// paints through its own Cairo context and tests probe the pixels of an image.
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/gfx/DC.h"

class DbGridModel;
struct PntPat;

// The position code of a stored text alignment value (the dot the glyph shows).
int32_t KwAlignPositionCode(int32_t value);

class DbCellPainter {
 public:
  explicit DbCellPainter(const DbGridModel& model) : m_model(model) {}
  // Draws the data cell (column, row) into `rc`; position flags 1 current row, 2 current
  // column. False when the row maps to no record (the grid draws the cell itself).
  bool DrawDataCell(gfx::DC& dc, const RECT& rc, int32_t column, int32_t row, int positionFlags, bool printing) const;
  // A point symbol centred in the cell, scaled to fit.
  static void DrawPntPatSample(gfx::DC& dc, const RECT& rc, const PntPat& pat);

 private:
  void FillBackground(gfx::DC& dc, const RECT& rc, int32_t field, int32_t record, int flags, bool printing) const;
  const DbGridModel& m_model;
};
