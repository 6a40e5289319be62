#pragma once
// The symbol pass that nodes and points share: reading an item's symbol values (size,
// rotation, colour, switch, alpha) from its attribute row, and drawing each of its point
// patterns as a line symbol, a vector symbol, a bitmap or a QR code of an attribute, with
// the size limits, the display filter and the selection frame applied. Also the symbol box
// a label keeps clear of, which is the box this pass would draw before the size limits.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "graphics/style/StyleRecords.h"
#include "platform/gfx/DC.h"
#include "render/paint/PointSymbolHelpers.h"
#include "render/paint/VltPaintNeighbours.h"

class LayerDisp;
class RenderParams;
class VltDb;
class VltPaint;

// The values an item's attribute row gives its symbols; reset for every item.
struct SymbolItemValues {
  double size = 0;    // mm (or a factor with "@SizeFactor" 1); 0 none
  double height = 0;  // mm; 0 none
  double rotation = 0;
  COLORREF colour = COLORREF(-1);  // -1 none
  int32_t alpha = -1;              // 0-255; -1 none
  int32_t switchValue = 1;
};

// One item as the pass draws it.
struct SymbolItem {
  int32_t record = 0;
  _FPOINT world;
  POINT device{};
  uint32_t flags = 0;
  bool highlighted = false;        // by the switch rule or by flag bit 17
  bool switchHighlighted = false;  // by the switch rule alone
  SymbolItemValues values;
};

// The symbol extent of a pattern at an item, before the size limits.
struct SymbolExtent {
  bool vector = false;
  RECT rect{};                   // vector: the device rectangle
  double width = 0, height = 0;  // bitmap: the drawn extent w', h'
  double drawFactor = 1, scale = 1;
  float factor = 0, factorY = 0;  // the pattern copy's factors
};

class PointSymbolPass {
 public:
  // `kind` 2 nodes or 4 points; `set` 0 the current layer, 1 the others.
  PointSymbolPass(VltPaint& paint, int32_t kind, int32_t set, const LayerDisp& disp, const RenderParams* params,
                  VltDb* db, const RenderSubKeyFields& keys);

  // The patterns that draw the record (up to 100), in drawing order.
  int32_t CollectPatterns(int32_t record, PntPat** out) const;
  // Reads the record's symbol values; false when its alpha is below 1 (the item is then
  // not drawn at all).
  bool ReadValues(int32_t record, SymbolItemValues& v) const;
  // Only the size and text-size values (what the label offset needs).
  void ReadSizeValues(int32_t record, SymbolItemValues& v) const;
  // A plain colour value through the display filter; false when the filter hides it.
  bool FilterItemColour(SymbolItemValues& v) const;

  // Draws one pattern at the item: 1 drawn, 0 not drawn, 2 the pattern has no image (the
  // caller draws the item's highlight mark then).
  int32_t DrawPattern(const PntPat& source, const SymbolItem& item);

  // Reads the item's values and draws each of its patterns; `mark` draws the highlight mark
  // of a highlighted item for a pattern without image. The number of patterns (0: the
  // caller decides about a highlight mark).
  int32_t DrawItemPatterns(SymbolItem& item, const std::function<void()>& mark);

  // The symbol extent of a pattern at a device point before the size limits (no QR rule).
  bool Extent(const PntPat& pattern, const SymbolItemValues& v, POINT device, SymbolExtent& out) const;

  // Render counting for points (their rendering parameters' id), off when 0.
  void SetRenderCounting(uint32_t paramsId) { m_countId = paramsId; }
  // The highlight frame's half size factor of a bitmap symbol (nodes 1, points 0.55).
  void SetBitmapFrameFactor(double f) { m_bitmapFrame = f; }

  std::optional<gfx::Pen> highlightPen;  // the pass's highlight pen (none: the stock black pen)
  int32_t sizeFactorMode = 0;            // "@SizeFactor"
  LineSymbolOutline highlightOutline, plainOutline;

 private:
  double Angle(const PntPat& pattern, const SymbolItem& item) const;
  bool DrawLineSymbol(const PntPat& copy, const SymbolItem& item);
  int32_t DrawVector(PntPat& copy, const SymbolItem& item, COLORREF colour, double angle);
  int32_t DrawBitmap(PntPat& copy, const SymbolItem& item, COLORREF colour, double angle);
  void DrawFrame(POINT centre, const RECT& rect, double angle);
  // The pattern's vector symbol turned by `angle` for this drawing: the shared symbol of
  // the rendering parameters is never written; a private copy carries the angle.
  void TurnVectorSymbol(PntPat& copy, double angle);
  void Count(const PntPat& source, const SymbolItem& item);
  double Ratio() const;
  bool RatioApplies(const PntPat& p) const;

  VltPaint& m_paint;
  int32_t m_kind, m_set;
  const LayerDisp& m_disp;
  const RenderParams* m_params;
  VltDb* m_db;
  RenderSubKeyFields m_keys;
  SymbolSizeControl m_sizeControl;
  int32_t m_dpi;
  uint32_t m_countId = 0;
  double m_bitmapFrame = 1.0;
  std::map<const std::vector<uint8_t>*, StyleBlob> m_turned;
};

// The project's symbol size limits as the painter copied them.
SymbolSizeLimits PaintSymbolLimits(const VltPaint& paint);
// The label offset from the start value and a symbol box of W x H pixels, under the label
// limits (m, M in pixels, 0 none; a non-zero mode drops the box; `limits` false: none) and
// the offset margin.
POINT LabelOffsetFor(POINT start, double w, double h, const VltPaint& paint, double margin, bool limits);
