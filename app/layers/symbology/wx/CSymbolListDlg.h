#pragma once
// The icon list dialog (2011, "登録アイコン一覧"): the standard icons as a grid of 32 x 32
// pictures, a factor, "アイコンなし" and the selected-records switch. The logic is
// SymbolListLogic; this class binds it to the controls.
#include <wx/imaglist.h>

#include <memory>

#include "app/layers/symbology/SymbolListLogic.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class wxListView;
class KwTabStrip;

KwDialogTable SymbolListDlgTable();

class CSymbolListDlg : public KwDialogBase {
 public:
  explicit CSymbolListDlg(wxWindow* parent);
  ~CSymbolListDlg() override;

  SymbolListLogic data;

  // The icon list and the tab strip (null before the dialog is built).
  wxListView* List() const;
  KwTabStrip* Tabs() const;
  // Shows the dialog modally: 1 OK, 2 Cancel, 0 when there is no standard icon set.
  int RunModal();
  // Whether initialisation found the standard icon set (false: the dialog ends with 0).
  bool IsReady() const { return m_ready; }

  void OnInitDialog() override;

 protected:
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  void FillList();
  void OnNoIconClicked();
  void OnDblclkList();
  void SaveData();
  int SelectedPosition() const;

  std::unique_ptr<wxImageList> m_images;
  std::vector<int> m_positions;  // the list item's position in the tab's codes
  bool m_ready = false;
};

// Registers dialog 2011 with the table dialogs (its table and factory).
void RegisterSymbologyDialogs();
