#pragma once
// The decisions of the attribute grid (DbCug): which field each column shows, the texts of
// headings and cells, the background of a data cell, whether a cell may be edited and what
// is stored when the editor closes, and what a drop does. The wx grid only binds widgets to
// it; every notification it reports to its owner goes through `send` (the owner's answer
// counts) or `post` (queued).
//
// Rows are rows of the table's current view, read on demand: nothing is kept per row, so the
// first screen of a table of a million records costs what that screen shows.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/attrdb/DbDragBlocks.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class VltDb;

// Messages the grid sends or posts to its owner (wParam, lParam as noted).
enum DbCugMessage : uint32_t {
  kDbcColumnResized = 0x401,  // column, width
  kDbcFieldMoved = 0x407,     // target field, dragged field
  kDbcEditByOwner = 0x408,    // field, row (sent): nonzero = the owner edits
  kDbcEditNow = 0x409,        // field, row
  kDbcStored = 0x40A,         // field, record
  kDbcCtrlSideClick = 0x40B,  // row, 0
  kDbcShiftSideClick = 0x40C, // row, 0
  kDbcRecordCopied = 0x40D,   // target record, dragged record
  kDbcRecordLinked = 0x40E,
  kDbcRecordMoved = 0x40F,
  kDbcCellChanged = 0x410,  // column, row (sent)
  kDbcFieldCopied = 0x411,  // target field or -1, dragged field
  kDbcMouseMove = 0x414,
  kDbcLButtonDown = 0x415,  // sent
  kDbcLButtonUp = 0x416,    // sent
  kDbcRButtonDown = 0x417,
  kDbcRButtonUp = 0x418,
  kDbcDoubleClick = 0x419,  // sent
  kDbcTopLButtonDown = 0x41A,
  kDbcTopLButtonUp = 0x41B,
  kDbcTopRButtonDown = 0x41C,
  kDbcTopRButtonUp = 0x41D,
  kDbcTopDoubleClick = 0x41E,
  kDbcSideLButtonDown = 0x41F,
  kDbcSideLButtonUp = 0x420,
  kDbcSideRButtonDown = 0x421,
  kDbcSideRButtonUp = 0x422,
  kDbcSideDoubleClick = 0x423,
  kDbcCornerLButtonDown = 0x424,
  kDbcCornerLButtonUp = 0x425,
  kDbcCornerRButtonDown = 0x426,
  kDbcCornerRButtonUp = 0x427,
  kDbcKeyDown = 0x429,
  kDbcChar = 0x42A,         // sent: nonzero = handled
  kDbcEditRefused = 0x42B,  // sent: nonzero = refused
  kDbcRowChanged = 0x42C,
  kDbcColumnChanged = 0x42D,
  kDbcBeforeStore = 0x433,  // sent: 0 = refused, the editor stays open
};

// The colours the grid reads once from "DbCug" ("-1" = none).
struct DbGridColours {
  COLORREF sideCurrentRow = 13166335;
  COLORREF topCurrentColumn = 13166335;
  int32_t currentRowCell = -1;
  int32_t currentColumnCell = -1;
  int32_t stripe = 15466460;
  static DbGridColours Read();
};
inline constexpr COLORREF kDbSelectionColour = 0xFFFF80;

// The text cut to fit a buffer of `buffer` characters with its terminator, never between the
// two halves of a surrogate pair.
void CutUtf16(KwString& text, size_t buffer);
// A dropped path as a text cell stores it: in double quotes when it holds a blank, tab, ",",
// ";", CR, LF, "[", "]", "(", ")" or "=".
KwString QuoteDroppedPath(const KwString& path);

enum class DbDropEffect { None, Copy, Move, Link };

class DbGridModel {
 public:
  std::function<intptr_t(uint32_t, intptr_t, intptr_t)> send;
  std::function<void(uint32_t, intptr_t, intptr_t)> post;
  std::function<void()> beep;
  DbGridColours colours;
  // Fields whose HideWin flag is 1 get no column (the geocoding table window).
  bool skipHidden = false;
  // The grid's current cell, kept up to date by the grid.
  int32_t currentColumn = -1;
  int32_t currentRow = -1;

  void SetDb(VltDb* db);
  VltDb* GetDb() const { return m_db; }
  bool IsReady() const { return m_ready; }
  int32_t BuildColumnList();
  int32_t ColumnCount() const { return static_cast<int32_t>(m_columns.size()); }
  // Rows of the table's current view.
  int32_t RowCount() const;
  int32_t ColToField(int32_t column) const;
  int32_t FieldToCol(int32_t field) const;
  bool RowToRecord(int32_t row, int32_t& record) const;
  // 1 with a width for a missing field (64) or a text alignment field, 0 otherwise.
  int GetPreferredColWidth(int32_t field, int rowHeight, int& width) const;
  bool StoreText(int32_t field, int32_t record, const KwString& text);
  bool StoreValue(int32_t field, int32_t record, const void* value, uint32_t length);

  // ---- texts ----
  KwString TopHeadingText(int32_t column) const;
  bool TopHeadingMultiline() const;
  KwString SideHeadingText(int32_t row) const;
  // The cell as the grid lists it (at most 999 characters), "[raw] display" for fields that
  // show their link code; empty for a row without a record.
  KwString CellText(int32_t column, int32_t row) const;
  // The same text for a field and record with another buffer size.
  KwString LinkedText(int32_t field, int32_t record, size_t buffer) const;
  // Background of a data cell; position flags: 1 current row, 2 current column.
  COLORREF CellBackground(int32_t field, int32_t record, int positionFlags, bool printing) const;

  // ---- editing ----
  // True when the editor may open on the cell; `text` receives the stored form.
  bool EditStart(int32_t column, int32_t row, KwString& text);
  // The editor closed (or tries to): true when it may close.
  bool EditFinish(int32_t column, int32_t row, const KwString& text, bool cancelled, bool modified);
  // A character typed on the grid: true when the editor should open with it.
  bool OnChar(uint32_t code, bool processed);
  const KwString& EditText() const { return m_editText; }

  // ---- mouse (only while ready); each answers whether a drag should start ----
  bool CellLButton(int32_t column, int32_t row, bool down);
  bool TopLButton(int32_t column, int32_t row, bool down);
  bool SideLButton(int32_t column, int32_t row, bool down, bool ctrl, bool shift);
  // A double click in a cell: true when the editor should open.
  bool CellDoubleClick(int32_t column, int32_t row);
  // Posts a message when ready.
  void PostIfReady(uint32_t message, intptr_t w, intptr_t l);

  // ---- drops ----
  DbDropEffect OverCell(int32_t column, int32_t row, const uint8_t* data, size_t size) const;
  int DropCell(int32_t column, int32_t row, const uint8_t* data, size_t size);
  DbDropEffect OverLongArray(int32_t column, int32_t row) const;
  int DropLongArray(const uint8_t* data, size_t size);
  DbDropEffect OverField(int32_t column, int32_t draggedField, bool ctrl) const;
  int DropField(int32_t column, int32_t draggedField, bool ctrl);
  DbDropEffect OverRecord(int32_t row, int32_t draggedRow, bool ctrl, bool shift) const;
  int DropRecord(int32_t row, int32_t draggedRow, bool ctrl, bool shift);
  // Files from the shell onto a cell: 1 when something was stored.
  int DropFiles(int32_t column, int32_t row, const std::vector<KwString>& paths);

 private:
  intptr_t Send(uint32_t m, intptr_t w, intptr_t l) const { return send ? send(m, w, l) : 0; }
  void Post(uint32_t m, intptr_t w, intptr_t l) const {
    if (post) post(m, w, l);
  }
  void Beep() const {
    if (beep) beep();
  }
  bool DataCell(int32_t column, int32_t row, int32_t& field, int32_t& record) const;

  VltDb* m_db = nullptr;
  bool m_ready = false;
  std::vector<int32_t> m_columns;
  bool m_hasColumns = false;
  KwString m_editText;
};
