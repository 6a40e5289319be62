#include "app/layers/symbology/wx/SymbologyControls.h"

#include <wx/dc.h>
#include <wx/panel.h>

#include "platform/gfx/Bitmap.h"
#include "ui/base/wx/KwTableDialog.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/dialogs/KwFileDialog.h"

void KwPaintRowThroughBitmap(wxDC& dc, const wxRect& rect, size_t item, bool selected, const KwRowPainter& painter) {
  if (rect.width <= 0 || rect.height <= 0 || !painter) return;
  auto bitmap = std::make_shared<gfx::Bitmap>(rect.width, rect.height, gfx::BitmapFormat::Rgb24);
  bitmap->Fill(0xFFFFFF);
  {
    gfx::CairoDC memory(bitmap, 96);
    painter(memory, RECT{0, 0, rect.width, rect.height}, item, selected);
  }
  dc.DrawBitmap(KwToWxBitmap(*bitmap), rect.x, rect.y);
}

KwTabStrip::KwTabStrip(wxWindow* parent, int id, const wxSize& size)
    : wxNotebook(parent, id, wxDefaultPosition, size) {}

void KwTabStrip::InsertTab(size_t index, const KwString& text) {
  auto* page = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(1, 1));
  InsertPage(index, page, KwToWx(text));
}

KwOwnerDrawList::KwOwnerDrawList(wxWindow* parent, int id, const wxSize& size)
    : wxVListBox(parent, id, wxDefaultPosition, size, wxBORDER_SUNKEN) {
  SetBackgroundColour(*wxWHITE);
}

void KwOwnerDrawList::SetRows(std::vector<intptr_t> data) {
  itemData = std::move(data);
  SetItemCount(itemData.size());
  Refresh();
}

void KwOwnerDrawList::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
  KwPaintRowThroughBitmap(dc, rect, n, IsSelected(n), painter);
}

KwOwnerDrawCombo::KwOwnerDrawCombo(wxWindow* parent, int id, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxEmptyString, wxDefaultPosition, size, 0, nullptr, wxCB_READONLY) {}

void KwOwnerDrawCombo::SetRows(std::vector<intptr_t> data) {
  itemData = std::move(data);
  Clear();
  for (size_t i = 0; i < itemData.size(); ++i) Append(wxString::Format("%zu", i));
}

void KwOwnerDrawCombo::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
  if (item < 0) return;
  // The selection field shows its row unhighlighted.
  const bool selected = (flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL);
  KwPaintRowThroughBitmap(dc, rect, static_cast<size_t>(item), selected, painter);
}

void EnsureSymbologyControls() {
  KwCustomControls& controls = KwCustomControls::Get();
  if (!controls.Has(u"SysTabControl32"))
    controls.Register(u"SysTabControl32", [](wxWindow* parent, int id, const wxSize& size) -> wxWindow* {
      return new KwTabStrip(parent, id, size);
    });
  if (!controls.Has(u"SysListView32"))
    controls.Register(u"SysListView32", [](wxWindow* parent, int id, const wxSize& size) -> wxWindow* {
      return new wxListView(parent, id, wxDefaultPosition, size, wxLC_ICON | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    });
  if (!controls.Has(u"KwOwnerDrawList"))
    controls.Register(u"KwOwnerDrawList", [](wxWindow* parent, int id, const wxSize& size) -> wxWindow* {
      return new KwOwnerDrawList(parent, id, size);
    });
  if (!controls.Has(u"KwOwnerDrawCombo"))
    controls.Register(u"KwOwnerDrawCombo", [](wxWindow* parent, int id, const wxSize& size) -> wxWindow* {
      return new KwOwnerDrawCombo(parent, id, size);
    });
}

KwString ChooseSymbologySettingsFile(bool open) {
  KwFileDialog files(open, u"ini", nullptr, open ? 4 : 6, u"設定ファイル(*.ini)|*.ini||");
  if (files.DoModal() != IDOK) return {};
  return files.GetPathAt(0);
}
