#pragma once
// The map view's small dialogs: the coordinate and address jump (2003, modeless), the bookmark
// manager (2004), the zoom-level picker above the status bar (2021, 2022) and the display
// scale dialog (1321). Their rules live in app/view/AddrJump.h, app/doc/DocViewDialogs.h and
// app/view/ScaleDialogs.h; these classes bind them to the toolkit.
#include <vector>

#include "app/doc/DocDataLists.h"
#include "app/doc/DocViewDialogs.h"
#include "app/view/AddrJump.h"
#include "app/view/ScaleDialogs.h"
#include "ui/controls/wx/KwPopupMenuDialog.h"
#include "ui/dialogs/wx/KwDialogBase.h"

KwDialogTable AddrJumpDlgTable();
KwDialogTable BookMarkMgrDlgTable();
KwDialogTable ScaleSliderDlgTable(int32_t templateId);
KwDialogTable ZoomScaleDlgTable();

class CAddrJumpDlg : public KwDialogBase {
 public:
  explicit CAddrJumpDlg(wxWindow* parent);
  CAddrJump& Jump() { return m_jump; }

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  CAddrJump m_jump;
};
// Shows the single jump dialog (an open, visible one is left as it is) and answers it.
CAddrJumpDlg* ShowAddrJumpDlg();

class CBookMarkMgrDlg : public KwDialogBase {
 public:
  CBookMarkMgrDlg(wxWindow* parent, std::vector<BookmarkEntry> list);
  std::vector<BookmarkEntry>& List() { return m_mgr.List(); }
  void FillList();
  void OnSelChange();
  void OnDelete();
  void OnRename();

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  CBookMarkMgr m_mgr;
};

class CScaleSliderDlg : public KwPopupMenuDialog {
 public:
  CScaleSliderDlg(wxWindow* parent, int32_t templateId);
  int32_t m_labelMode = 1;
  int32_t m_selected = 10;
  int32_t m_keepPosition = 10;
  void OnScaleButton(int32_t id);

 protected:
  void OnInitDialog() override;
  bool IsForwardedControl(int32_t id) override { return IsOwnControl(id); }
  intptr_t OnWindowMessage(const KwMessage& message) override;

 public:
  static bool IsOwnControl(int32_t id) { return id >= 2301 && id <= 2319; }
};
// The picker for the status bar's scale pane.
void ShowScaleSlider(int32_t keepPosition);

class CZoomScaleDlg : public KwDialogBase {
 public:
  explicit CZoomScaleDlg(wxWindow* parent);
  ZoomScaleData m_data;
  void OnScaleTextChanged();
  void OnPresetScale(int32_t id);

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  std::vector<int32_t> m_presets;
};

// Registers the tables and dialogs by id and puts them behind the document's commands, the
// scale command and the status bar's scale pane.
void ViewRegisterDialogs();
