#pragma once
// The point inquiry window "属性表示" (1007) and the field value dialog "フィールド値の編集"
// (2097). The window shows AttrInqLogic's rows in a CAttrListCtrl; its commands (copy all,
// copy the selected values, marker) end the list's right-click menu, and Ctrl+C copies the
// selected values. The attribute inquiry tool reaches it through VltInquiryWindow.
#include <wx/timer.h>

#include <functional>
#include <memory>

#include "app/attrdb/AttrInqLogic.h"
#include "app/tools/VltInquiryWindow.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class CAttrListCtrl;

KwDialogTable AttrInqDlgTable();
KwDialogTable DbFieldValueTable();

class CDbFieldValue : public KwDialogBase {
 public:
  explicit CDbFieldValue(wxWindow* parent);
  KwString currentText, newText;
  int browse = 1;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
  intptr_t OnWindowMessage(const KwMessage& message) override;
};

class CAttrInqDlg : public KwDialogBase {
 public:
  explicit CAttrInqDlg(wxWindow* parent);
  ~CAttrInqDlg() override;
  // Saves the placement ("XPos", "YPos", "XSize", "YSize") first.
  bool Destroy() override;
  // Destroy was called (the window goes when events are next processed).
  bool Closed() const { return m_closed; }

  AttrInqLogic logic;
  CAttrListCtrl* List() const { return m_list; }
  // The list follows the logic's rows.
  void Refill();
  void SetQueryPoint(const _ITEMID& item, bool wideArea, bool replace);
  void ShowPositionInfo(const std::vector<KwString>& texts, const _FPOINT& lonLat);
  void ShowPositionInfo2(const _FPOINT& lonLat);
  // List commands 10001-10003 and cell commands 20000-20999.
  void RunCommand(int32_t id);
  // Asks the tile layer for the elevation of the position report; 1 when the query started
  // (the answer comes back as message 0x44D).
  std::function<int(wxWindow* window, const double point[3])> startElevation;
  // Puts a text on the clipboard.
  std::function<void(const KwString& text)> copyText;

  // Every open inquiry window.
  static std::vector<CAttrInqDlg*>& OpenWindows();

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  void OnCellMenu(int32_t row);
  void OnLinkClick(const CAttrCellRef& link);
  void ShowListMenu();
  void TryStartElevation();
  void RestorePlacementOnce();
  void SaveInqPlacement();

  CAttrListCtrl* m_list = nullptr;
  wxTimer m_elevationTimer;
  bool m_restored = false;
  bool m_closed = false;
};

// The tool's port onto a window; the window is destroyed with the port.
std::unique_ptr<VltInquiryWindow> MakeAttrInqWindow(wxWindow* parent, VltMgr& project, int32_t mode);
// Hides and destroys every open inquiry window.
void CloseAttrInqWindows();
void RegisterAttrInqDialogs();
