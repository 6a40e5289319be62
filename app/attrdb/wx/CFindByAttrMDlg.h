#pragma once
// The find by attribute dialog (2069 "属性検索"): rows of field, comparison and key over one
// table; the search itself is FindByAttrLogic::RunSearch, run by the caller after "検索".
#include "app/attrdb/FindByAttr.h"
#include "ui/dialogs/wx/KwDialogBase.h"

KwDialogTable FindByAttrMDlgTable();

class CFindByAttrMDlg : public KwDialogBase {
 public:
  explicit CFindByAttrMDlg(wxWindow* parent);
  FindByAttrLogic logic;
  int32_t RunSearch(std::vector<int32_t>& out) const { return logic.RunSearch(out); }
  // The field of row r (0-based) changed: its controls and key list follow.
  void OnFieldChange(int32_t r);
  // The key chosen in row r changed: the later rows' dictionary lists follow.
  void OnKeyChange(int32_t r);

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  void ReadBack();
  std::array<KwString, kFindRows> SelectedKeys() const;
  bool m_guard = false;
};

void RegisterFindByAttrDialog();
