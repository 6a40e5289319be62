#pragma once
// The list controls of the symbology dialogs, offered to control tables as custom window
// classes: a tab strip ("SysTabControl32"), an icon list view ("SysListView32"), an
// owner-drawn list box ("KwOwnerDrawList", rows painted by a function on gfx::DC) and an
// owner-drawn drop-down list ("KwOwnerDrawCombo", the same for its rows).
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/odcombo.h>
#include <wx/vlbox.h>

#include <functional>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/DC.h"

// Registers the four classes with the table dialogs (once per Runtime).
void EnsureSymbologyControls();

// Paints one row: the function draws into a bitmap of the row's size (its rectangle starts
// at 0,0), which is then copied to the window.
using KwRowPainter = std::function<void(gfx::DC& dc, const RECT& row, size_t item, bool selected)>;
void KwPaintRowThroughBitmap(wxDC& dc, const wxRect& rect, size_t item, bool selected, const KwRowPainter& painter);

class KwTabStrip : public wxNotebook {
 public:
  KwTabStrip(wxWindow* parent, int id, const wxSize& size);
  // Inserts a tab with an empty page.
  void InsertTab(size_t index, const KwString& text);
};

class KwOwnerDrawList : public wxVListBox {
 public:
  KwOwnerDrawList(wxWindow* parent, int id, const wxSize& size);
  KwRowPainter painter;
  int rowHeight = 20;
  // Item data by row (the class index of a row, ...).
  std::vector<intptr_t> itemData;
  void SetRows(std::vector<intptr_t> data);

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t) const override { return rowHeight; }
  void OnDrawBackground(wxDC&, const wxRect&, size_t) const override {}
};

class KwOwnerDrawCombo : public wxOwnerDrawnComboBox {
 public:
  KwOwnerDrawCombo(wxWindow* parent, int id, const wxSize& size);
  KwRowPainter painter;
  int rowHeight = 32;
  std::vector<intptr_t> itemData;
  void SetRows(std::vector<intptr_t> data);

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
  wxCoord OnMeasureItem(size_t) const override { return rowHeight; }
  wxCoord OnMeasureItemWidth(size_t) const override { return 200; }
  void OnDrawBackground(wxDC&, const wxRect&, int, int) const override {}
};

// The settings file a colour or icon set is loaded from (`open`) or saved to, chosen in the
// file dialog; empty when the user cancels.
KwString ChooseSymbologySettingsFile(bool open);
