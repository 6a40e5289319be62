// Tables in HTML text: counting rows and columns, the measure pass that records the grid and
// the column and row sizes per table number, and the draw pass that reads them back.
#include <algorithm>
#include <numeric>

#include "ui/html/CPPHtmlDrawer.h"
#include "ui/html/HtmlNumbers.h"

using namespace htmlnum;

namespace {

// The next tag at or after pos ("<<" is text): its text and where its "<" stands. False at
// the end of the text. pos moves past the ">" (or to the end).
bool NextTag(KwStringView text, int32_t& pos, KwString& tag, int32_t* start = nullptr) {
  const int32_t n = static_cast<int32_t>(text.size());
  while (pos < n) {
    const size_t lt = text.find(u'<', static_cast<size_t>(pos));
    if (lt == KwStringView::npos) break;
    if (lt + 1 < text.size() && text[lt + 1] != u'<') {
      if (start) *start = static_cast<int32_t>(lt);
      const size_t gt = text.find(u'>', lt + 1);
      if (gt == KwStringView::npos) {
        tag.assign(text.substr(lt + 1));
        pos = n;
      } else {
        tag.assign(text.substr(lt + 1, gt - lt - 1));
        pos = static_cast<int32_t>(gt + 1);
      }
      return true;
    }
    pos = static_cast<int32_t>(lt + 2);
  }
  pos = n;
  return false;
}

// Moves pos just past the ">" that follows it (or to the end).
void PastClose(KwStringView text, int32_t& pos) {
  const size_t gt = text.find(u'>', static_cast<size_t>(pos));
  pos = gt == KwStringView::npos ? static_cast<int32_t>(text.size()) : static_cast<int32_t>(gt + 1);
}

int32_t Span(int64_t span, int32_t room) { return static_cast<int32_t>(std::clamp<int64_t>(span, 1, std::max(room, 1))); }

}  // namespace

SIZE CPPHtmlDrawer::GetTableSize(KwStringView table) {
  const KwString lower = Lower(table);
  int32_t pos = 0, columns = 0, rows = 0, current = 0, start = 0;
  KwString tag;
  NextTag(lower, pos, tag);  // the opening tag
  while (NextTag(lower, pos, tag, &start)) {
    int32_t p = 0;
    const KwString name = GetTagName(tag, p);
    if (name == u"tr") {
      rows = std::min(rows + 1, kMaxTableCells);
      current = 0;
    } else if (name == u"td") {
      int64_t span = 1;
      for (;;) {
        const KwString attr = GetAttrName(tag, p);
        if (attr.empty()) break;
        const KwString v = GetAttrValue(tag, p, u'=', u" ");
        if (attr == u"colspan") span = v.empty() ? 1 : ReadCInteger(v, kMaxTableCells);
      }
      current = static_cast<int32_t>(std::min<int64_t>(current + Span(span, kMaxTableCells), kMaxTableCells));
    } else if (name == u"/tr") {
      columns = std::max(columns, current);
    } else if (name == u"table") {
      int32_t inner = start + 6;
      SkipTable(lower, inner);
      pos = inner;
    } else if (name == u"/table") {
      break;
    }
  }
  return SIZE{columns, rows};
}

void CPPHtmlDrawer::SkipTable(KwStringView lower, int32_t& pos) {
  // Every tag after the opening one counts, the first included, so that an empty table or a
  // table that opens with a nested one ends at its own closing tag.
  int32_t depth = 1;
  KwString tag;
  while (depth > 0 && NextTag(lower, pos, tag)) {
    int32_t p = 0;
    const KwString name = GetTagName(tag, p);
    if (name == u"table") ++depth;
    else if (name == u"/table") --depth;
  }
}

std::pair<int32_t, int32_t> CPPHtmlDrawer::ParseTableAttributes(KwStringView attrs, HtmlStyle& s) {
  int32_t colSpan = 1, rowSpan = 1;
  int32_t pos = 0;
  for (;;) {
    const KwString name = GetAttrName(attrs, pos);
    if (name.empty()) break;
    const KwString v = GetAttrValue(attrs, pos, u'=', u" ");
    if (name == u"rowspan") {
      rowSpan = ReadInteger(v, rowSpan);
    } else if (name == u"colspan") {
      colSpan = ReadInteger(v, colSpan);
    } else if (name == u"height") {
      s.height = static_cast<int32_t>(ReadLength(v, s.height, false));
    } else if (name == u"border") {
      s.borderWidth = static_cast<int32_t>(ReadLength(v, s.borderWidth, false));
      if (s.borderWidth == 0) s.borderStyle = 0;
      else if (s.borderStyle == 0) s.borderStyle = 1;
    } else if (name == u"borderstyle") {
      if (v.empty() || v == u"none") s.borderStyle = 0;
      else if (v == u"solid") s.borderStyle = 1;
      else if (v == u"dashed") s.borderStyle = 2;
      else if (v == u"dotted") s.borderStyle = 3;
      else if (v == u"double") s.borderStyle = 6;
    } else if (name == u"bordercolor") {
      s.borderLight = s.borderDark = ParseColor(v, s.borderLight);
    } else if (name == u"bordercolorlight") {
      s.borderLight = ParseColor(v, s.borderLight);
    } else if (name == u"bordercolordark") {
      s.borderDark = ParseColor(v, s.borderDark);
    } else if (name == u"bgcolor") {
      s.bkColor = ParseColor(v, s.bkColor);
      if (s.bkEffect < 0) s.bkEffect = 0;
    } else if (name == u"bgmidcolor") {
      s.bkMidColor = ParseColor(v, s.bkMidColor);
    } else if (name == u"bgendcolor") {
      s.bkEndColor = ParseColor(v, s.bkEndColor);
    } else if (name == u"bgeffect") {
      s.bkEffect = ParseBgEffect(v, s.bkEffect);
    } else if (name == u"align") {
      if (v.empty() || v == u"left") s.textAlign = 0;
      else if (v == u"center") s.textAlign = 1;
      else if (v == u"right") s.textAlign = 2;
    } else if (name == u"valign") {
      if (v == u"top") s.verticalAlign = 0;
      else if (v == u"middle" || v == u"vcenter") s.verticalAlign = 1;
      else if (v == u"bottom") s.verticalAlign = 2;
      else if (v.empty() || v == u"baseline") s.verticalAlign = 3;
    } else if (name == u"cellpadding") {
      const int32_t m = static_cast<int32_t>(ReadLength(v, s.marginLeft, false));
      s.marginLeft = s.marginRight = s.marginTop = s.marginBottom = m;
    } else if (name == u"cellspacing") {
      const int32_t p = static_cast<int32_t>(ReadLength(v, s.paddingLeft, false));
      s.paddingLeft = s.paddingRight = s.paddingTop = s.paddingBottom = p;
    } else if (name == u"background") {
      s.bkImage = v;
    }
  }
  return {colSpan, rowSpan};
}

int32_t CPPHtmlDrawer::GetWidthAttr(KwStringView tag, int32_t available, int32_t minimum, bool percentOfMinimum) {
  int64_t result = available;
  int32_t pos = 0;
  GetTagName(tag, pos);
  for (;;) {
    const KwString name = GetAttrName(tag, pos);
    if (name.empty()) break;
    const KwString v = GetAttrValue(tag, pos, u'=', u" ");
    if (name != u"width") continue;
    if (!v.empty() && v.back() == u'%') {
      double p = ReadDecimal(v.substr(0, v.size() - 1));
      if (p <= 0) p = 100;
      result = static_cast<int64_t>(std::min<double>((percentOfMinimum ? minimum : available) * p / 100, kMaxCoord));
    } else {
      result = static_cast<int64_t>(ReadLength(v, minimum, false));
    }
    break;
  }
  return Clamp(std::max<int64_t>(result, minimum), kMaxCoord);
}

// The opening tag of a table, row or cell starting at pos: its text as written (after the
// name) for the attributes. pos moves past the tag.
namespace {
KwString TagAttributes(KwStringView text, int32_t& pos, KwString* whole = nullptr) {
  KwString tag;
  NextTag(text, pos, tag);
  if (whole) *whole = tag;
  int32_t p = 0;
  CPPHtmlDrawer::GetTagName(tag, p);
  return tag.substr(static_cast<size_t>(p));
}
}  // namespace

std::pair<int32_t, int32_t> CPPHtmlDrawer::OpenTableLevel(gfx::DC& dc, KwStringView level, KwStringView table,
                                                          int32_t& pos, KwString* tag) {
  m_style.name.assign(level);
  PushPopStyle(false);
  ApplyStyleRule(level, m_style);
  const auto spans = ParseTableAttributes(TagAttributes(table, pos, tag), m_style);
  SelectRunFont(dc);
  return spans;
}

void CPPHtmlDrawer::CloseTableLevel(gfx::DC& dc, KwStringView level) {
  m_style.name.assign(level);
  if (PushPopStyle(true)) SelectRunFont(dc);
}

namespace {
// Whether "<" + open comes before "<" + close from pos: then pos is at it. Otherwise pos moves
// past the ">" after the closing tag (or to the end).
bool OpensBefore(KwStringView table, KwStringView lower, int32_t& pos, KwStringView open, KwStringView close) {
  int32_t at = pos, end = pos;
  const bool hasOpen = CPPHtmlDrawer::FindTag(lower, at, open);
  const bool hasClose = CPPHtmlDrawer::FindTag(lower, end, close);
  if (hasOpen && !(hasClose && end < at)) {
    pos = at;
    return true;
  }
  pos = end;
  if (hasClose) PastClose(table, pos);
  return false;
}
}  // namespace

SIZE CPPHtmlDrawer::DrawTable(gfx::DC& dc, KwStringView table, const RECT& rect, bool measure) {
  // A table needs three style levels (table, row, cell); past the nesting limit it is left out,
  // the same way in both passes.
  if (m_styleStack.size() + 3 > kMaxNesting) return SIZE{};
  const KwString lower = Lower(table);
  return measure ? DrawTableMeasure(dc, table, rect, lower) : DrawTableDraw(dc, table, rect, lower);
}

SIZE CPPHtmlDrawer::CellContent(gfx::DC& dc, KwStringView table, const KwString& lower, int32_t& pos, RECT rect,
                                bool measure, bool skip) {
  const int32_t n = static_cast<int32_t>(table.size());
  int64_t width = 0, height = 0;
  while (pos < n) {
    int32_t endCell = pos, nested = pos;
    const bool hasEnd = FindTag(lower, endCell, u"/td");
    const bool hasTable = FindTag(lower, nested, u"table");
    const int32_t end = std::min(endCell, nested);
    SIZE size{};
    if (end > pos) {
      KwString piece(table.substr(pos, end - pos));
      if (piece.rfind(u"http", 0) == 0) piece = u"<a href=" + piece + u">" + piece + u"</a>";
      if (!skip) size = DrawHtmlLine(dc, piece, rect, measure);
      pos = end;
    } else if (hasTable && nested < endCell) {
      int32_t close = nested + 6;
      SkipTable(lower, close);
      if (!skip) {
        const HtmlStyle saved = m_style;
        size = DrawTable(dc, table.substr(nested, close - nested), rect, measure);
        m_style = saved;
        SelectRunFont(dc);
      }
      pos = close;
    } else {
      if (hasEnd) PastClose(table, pos);
      else pos = n;
      break;
    }
    width = std::max<int64_t>(width, size.cx);
    height = std::min<int64_t>(height + size.cy, kMaxCoord);
    rect.top = Clamp(int64_t{rect.top} + size.cy, kMaxCoord);
  }
  return SIZE{static_cast<int32_t>(std::min<int64_t>(width, kMaxCoord)), static_cast<int32_t>(height)};
}

SIZE CPPHtmlDrawer::DrawTableMeasure(gfx::DC& dc, KwStringView table, const RECT& rect, const KwString& lower) {
  const int32_t k = ++m_tableIndex;
  const SIZE count = GetTableSize(table);
  const int32_t columns = count.cx, rows = count.cy;
  HtmlTableCell header;
  header.contentWidth = columns;
  header.contentHeight = rows;
  m_tableGrids.push_back({header});
  // Every table number owns its two size entries, empty for an empty table, so the tables
  // after it keep theirs.
  if (m_tableSizes.size() < 2 * size_t(k) + 2) m_tableSizes.resize(2 * size_t(k) + 2);
  ++m_tableRow;
  if (columns == 0 || rows == 0) return SIZE{};
  const size_t firstRow = m_tableGrids.size();
  m_tableGrids.resize(firstRow + size_t(rows), std::vector<HtmlTableCell>(size_t(columns)));
  m_tableRow += rows;

  int32_t pos = 0;
  KwString openTag;
  OpenTableLevel(dc, u"table", table, pos, &openTag);

  for (int32_t r = 0;; ++r) {
    if (r >= rows || !OpensBefore(table, lower, pos, u"tr", u"/table")) break;
    // Nested tables append to the grids, so slots are looked up afresh after each cell's content.
    auto slot = [&](int32_t row, int32_t c) -> HtmlTableCell& { return m_tableGrids[firstRow + size_t(row)][size_t(c)]; };
    OpenTableLevel(dc, u"tr", table, pos);
    int32_t col = 0;
    for (;;) {
      if (!OpensBefore(table, lower, pos, u"td", u"/tr")) break;
      while (col < columns - 1 && slot(r, col).colSpan < 0) ++col;
      const auto spans = OpenTableLevel(dc, u"td", table, pos);
      const bool inside = col < columns;
      // A cell past the row's counted slots has no place: its content is passed over, in both passes.
      const SIZE content = CellContent(dc, table, lower, pos, RECT{}, true, !inside);
      if (inside) {
        // Spans are clipped to the table: a cell never marks slots outside its own grid.
        const int32_t colSpan = Span(spans.first, columns - col), rowSpan = Span(spans.second, rows - r);
        HtmlTableCell& cell = slot(r, col);
        cell.colSpan = colSpan;
        cell.rowSpan = rowSpan;
        for (int32_t c = col + 1; c < col + colSpan; ++c) slot(r, c).colSpan = slot(r, c).rowSpan = -1;
        for (int32_t rr = r + 1; rr < r + rowSpan; ++rr) slot(rr, col).colSpan = slot(rr, col).rowSpan = -1;
        const HtmlStyle& s = m_style;
        int64_t w = int64_t{content.cx} + s.marginLeft + s.marginRight + s.paddingLeft + s.paddingRight;
        int64_t h = int64_t{content.cy} + s.marginTop + s.marginBottom + s.paddingTop + s.paddingBottom;
        h = std::max<int64_t>(h, s.height);
        if (s.borderWidth != 0) {
          const int32_t frame = s.borderStyle == 6 ? 6 : 2;
          w += frame, h += frame;
        }
        cell.contentWidth = content.cx;
        cell.contentHeight = content.cy;
        cell.cellWidth = Clamp(w, kMaxCoord);
        cell.cellHeight = Clamp(h, kMaxCoord);
        col += colSpan;
      }
      CloseTableLevel(dc, u"td");
    }
    CloseTableLevel(dc, u"tr");
  }

  // Column widths and row heights, narrow spans first; a spanning cell's shortfall is shared.
  std::vector<int32_t> widths(size_t(columns), 0), heights(size_t(rows), 0);
  std::vector<std::vector<std::pair<int32_t, const HtmlTableCell*>>> byColSpan(size_t(columns) + 1),
      byRowSpan(size_t(rows) + 1);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      const HtmlTableCell& cell = m_tableGrids[firstRow + size_t(r)][size_t(c)];
      if (cell.colSpan >= 1 && cell.colSpan <= columns) byColSpan[size_t(cell.colSpan)].push_back({c, &cell});
      if (cell.rowSpan >= 1 && cell.rowSpan <= rows) byRowSpan[size_t(cell.rowSpan)].push_back({r, &cell});
    }
  auto share = [](std::vector<int32_t>& sizes, int32_t first, int32_t span, int32_t need, bool remainderLast) {
    if (span == 1) {
      sizes[size_t(first)] = std::max(sizes[size_t(first)], need);
      return;
    }
    int64_t sum = 0;
    for (int32_t i = first; i < first + span; ++i) sum += sizes[size_t(i)];
    if (sum >= need) return;
    const int64_t shortfall = need - sum, each = shortfall / span, rest = shortfall % span;
    for (int32_t i = first; i < first + span; ++i) sizes[size_t(i)] = Clamp(sizes[size_t(i)] + each, kMaxCoord);
    const size_t extra = size_t(remainderLast ? first + span - 1 : first);
    sizes[extra] = Clamp(sizes[extra] + rest, kMaxCoord);
  };
  for (int32_t s = 1; s <= columns; ++s)
    for (const auto& [c, cell] : byColSpan[size_t(s)]) share(widths, c, s, cell->cellWidth, true);
  for (int32_t s = 1; s <= rows; ++s)
    for (const auto& [r, cell] : byRowSpan[size_t(s)]) share(heights, r, s, cell->cellHeight, false);

  const int32_t border = m_style.borderStyle == 6 ? 6 * m_style.borderWidth : 2 * m_style.borderWidth;
  const int64_t width = std::accumulate(widths.begin(), widths.end(), int64_t{0}) + border;
  const int64_t height = std::accumulate(heights.begin(), heights.end(), int64_t{0}) + border;
  m_tableSizes[2 * size_t(k)] = std::move(widths);
  m_tableSizes[2 * size_t(k) + 1] = std::move(heights);
  const int32_t measured = Clamp(width, kMaxCoord);
  const int32_t result = GetWidthAttr(Lower(openTag), measured, measured, true);
  CloseTableLevel(dc, u"table");
  (void)rect;
  return SIZE{result, Clamp(height, kMaxCoord)};
}

SIZE CPPHtmlDrawer::DrawTableDraw(gfx::DC& dc, KwStringView table, const RECT& rect, const KwString& lower) {
  const int32_t k = ++m_tableIndex;
  if (m_tableRow < 0 || size_t(m_tableRow) >= m_tableGrids.size() || m_tableGrids[size_t(m_tableRow)].empty())
    return SIZE{};
  const int32_t columns = m_tableGrids[size_t(m_tableRow)][0].contentWidth;
  const int32_t rows = m_tableGrids[size_t(m_tableRow)][0].contentHeight;
  ++m_tableRow;
  if (columns <= 0 || rows <= 0) return SIZE{};
  const size_t firstRow = size_t(m_tableRow);
  m_tableRow += rows;
  if (firstRow + size_t(rows) > m_tableGrids.size()) return SIZE{};
  size_t entry = 2 * size_t(k);
  if (entry + 1 >= m_tableSizes.size() && m_tableSizes.size() >= 2) entry = 0;
  if (entry + 1 >= m_tableSizes.size() || m_tableSizes[entry].size() != size_t(columns) ||
      m_tableSizes[entry + 1].size() != size_t(rows))
    return SIZE{};
  std::vector<int32_t> widths = m_tableSizes[entry];
  const std::vector<int32_t>& heights = m_tableSizes[entry + 1];

  int32_t pos = 0;
  KwString openTag;
  OpenTableLevel(dc, u"table", table, pos, &openTag);

  const int32_t border = m_style.borderStyle == 6 ? 6 * m_style.borderWidth : 2 * m_style.borderWidth;
  const int64_t W = std::accumulate(widths.begin(), widths.end(), int64_t{0});
  const int64_t H = std::accumulate(heights.begin(), heights.end(), int64_t{0}) + border;
  const int32_t given = Clamp(int64_t{rect.right} - rect.left, kMaxCoord);
  const int32_t tableWidth = GetWidthAttr(Lower(openTag), given, Clamp(W, kMaxCoord), false);
  RECT box{rect.left, rect.top, Clamp(int64_t{rect.left} + tableWidth, kMaxCoord), Clamp(rect.top + H, kMaxCoord)};
  if (tableWidth < given) {
    const int32_t shift = m_style.textAlign == 1 ? (given - tableWidth) / 2 : m_style.textAlign == 2 ? given - tableWidth : 0;
    box.left += shift, box.right += shift;
  }
  auto fill = [&](const RECT& r, bool image) {
    if (r.right - r.left > kMaxFillSide || r.bottom - r.top > kMaxFillSide) return;
    if (m_style.bkEffect >= 0)
      m_drawManager.FillBackground(dc, m_style.bkEffect, r, m_style.bkColor, m_style.bkMidColor, m_style.bkEndColor, 5,
                                   0);
    else if (image && !m_style.bkImage.empty())
      DrawBackgroundImage(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m_style.bkImage);
  };
  fill(box, true);
  // Frames are drawn on their rectangle's last column and row; the table's and the cells'
  // rectangles end before them, so a frame stays inside what was measured.
  auto frame = [&](const RECT& r, COLORREF light, COLORREF dark, int32_t style, int32_t width) {
    m_drawManager.StrokeFrameRect(dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, light, dark, style, width);
  };
  frame(box, m_style.borderLight, m_style.borderDark, m_style.borderStyle, m_style.borderWidth);
  const int32_t inset = m_style.borderStyle == 6 ? 3 * m_style.borderWidth : m_style.borderWidth;
  RECT inner{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset};
  if (int64_t{inner.right} - inner.left > W) {
    const int64_t extra = int64_t{inner.right} - inner.left - W;
    for (auto& w : widths) w = Clamp(w + extra / columns, kMaxCoord);
    widths[0] = Clamp(widths[0] + extra % columns, kMaxCoord);
  }
  std::vector<int64_t> colStart(size_t(columns) + 1, inner.left), rowStart(size_t(rows) + 1, inner.top);
  for (int32_t c = 0; c < columns; ++c) colStart[size_t(c) + 1] = colStart[size_t(c)] + widths[size_t(c)];
  for (int32_t r = 0; r < rows; ++r) rowStart[size_t(r) + 1] = rowStart[size_t(r)] + heights[size_t(r)];

  for (int32_t r = 0;; ++r) {
    if (r >= rows || !OpensBefore(table, lower, pos, u"tr", u"/table")) break;
    const auto& grid = m_tableGrids[firstRow + size_t(r)];
    OpenTableLevel(dc, u"tr", table, pos);
    int32_t col = 0;
    for (;;) {
      if (!OpensBefore(table, lower, pos, u"td", u"/tr")) break;
      while (col < columns - 1 && grid[size_t(col)].colSpan < 0) ++col;
      OpenTableLevel(dc, u"td", table, pos);
      if (col < columns) {
        const HtmlTableCell& cell = grid[size_t(col)];
        const int32_t colSpan = std::clamp(cell.colSpan, 1, columns - col);
        const int32_t rowSpan = std::clamp(cell.rowSpan, 1, rows - r);
        const HtmlStyle& s = m_style;
        RECT slot{Clamp(colStart[size_t(col)] + s.paddingLeft, kMaxCoord), Clamp(rowStart[size_t(r)] + s.paddingTop, kMaxCoord),
                  Clamp(colStart[size_t(col + colSpan)] - s.paddingRight, kMaxCoord),
                  Clamp(rowStart[size_t(r + rowSpan)] - s.paddingBottom, kMaxCoord)};
        fill(slot, false);
        frame(slot, s.borderLight, s.borderDark, s.borderStyle, 1);
        if (s.borderWidth != 0) {
          const int32_t f = s.borderStyle == 6 ? 3 : 1;
          slot = RECT{slot.left + f, slot.top + f, slot.right - f, slot.bottom - f};
        }
        slot = RECT{Clamp(int64_t{slot.left} + s.marginLeft, kMaxCoord), Clamp(int64_t{slot.top} + s.marginTop, kMaxCoord),
                    Clamp(int64_t{slot.right} - s.marginRight, kMaxCoord),
                    Clamp(int64_t{slot.bottom} - s.marginBottom, kMaxCoord)};
        const int64_t room = int64_t{slot.bottom} - slot.top - cell.contentHeight;
        if (s.verticalAlign == 1) slot.top = Clamp(slot.top + room / 2, kMaxCoord);
        else if (s.verticalAlign == 2) slot.top = Clamp(slot.top + room, kMaxCoord);
        CellContent(dc, table, lower, pos, slot, false, false);
        col += colSpan;
      } else {
        CellContent(dc, table, lower, pos, RECT{}, false, true);
      }
      CloseTableLevel(dc, u"td");
    }
    CloseTableLevel(dc, u"tr");
  }
  CloseTableLevel(dc, u"table");
  return SIZE{given, Clamp(H, kMaxCoord)};
}
