#pragma once
// The path list (ui/dialogs/KwPathListBox.h) as a wx control: a list of variable-height,
// owner-drawn entries that accepts dropped files. Change the entries through this class so
// that the list shows them; the logic's selection follows the user's.
#include <wx/vlbox.h>

#include <vector>

#include "ui/base/wx/KwCairoBridge.h"
#include "ui/dialogs/KwPathListBox.h"

class KwPathListBoxWnd : public wxVListBox {
 public:
  // `id` is the control id the drop message carries.
  KwPathListBoxWnd(wxWindow* parent, int32_t id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);
  const KwPathListBox& Logic() const { return m_logic; }

  int AddString(const KwString& path);
  bool DeleteString(int index);
  void ResetContent();
  int GetCount() const { return m_logic.GetCount(); }
  KwString GetText(int index) const { return m_logic.GetText(index); }
  bool SetSel(int index, bool selected = true);
  std::vector<int> GetSelItems() const { return m_logic.GetSelItems(); }

  // What a drop of these files does: the parent is sent the drop message; when it answers 0
  // the event goes on to the default handling (answers whether the parent handled it).
  bool OnDropFiles(const std::vector<KwString>& paths);

 protected:
  void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
  wxCoord OnMeasureItem(size_t n) const override;
  void OnDrawBackground(wxDC&, const wxRect&, size_t) const override {}

 private:
  void Sync();
  LOGFONTW Font() const;
  KwPathListBox m_logic;
};
