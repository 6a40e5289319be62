#pragma once
// A dialog that behaves like a popup menu (rules in ui/controls/KwPopupMenuDialogLogic.h): it
// opens at the position its derived class sets, holds the mouse while the pointer is outside
// it, hands mouse input to the controls IsForwardedControl names, is dragged by its background,
// and ends with 1 (the derived class's OK), 2 (right release, Escape) or 3 (a click outside it,
// or on a control that takes no input). Nothing gets the focus when it opens.
//
//   class CZoomLevelDlg : public KwPopupMenuDialog {
//    public:
//     explicit CZoomLevelDlg(wxWindow* parent) : KwPopupMenuDialog(parent, ZoomLevelTable()) {}
//    protected:
//     void OnInitDialog() override { KwPopupMenuDialog::OnInitDialog(); Logic().m_position = {x, y}; }
//     bool IsForwardedControl(int32_t id) override { return id >= 2301 && id <= 2319; }
//   };
//   int result = CZoomLevelDlg(this).DoModal();
#include "ui/controls/KwPopupMenuDialogLogic.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class KwPopupMenuDialog : public KwDialogBase {
 public:
  KwPopupMenuDialog(wxWindow* parent, KwDialogTable table);
  ~KwPopupMenuDialog() override;

  // Shows the dialog modally: 1, 2 or 3 as above.
  int DoModal();
  KwPopupMenuDialogLogic& Logic() { return m_logic; }

 protected:
  void OnInitDialog() override;
  // Hands a mouse message to what lies under a client point; true when consumed.
  virtual bool ForwardMouseMessage(POINT point, uint32_t message) { return m_logic.ForwardMouseMessage(point, message); }
  // Whether a control receives the dialog's mouse input. A forwarded control gets the message
  // as a mouse event of its own window, at the point in its own coordinates.
  virtual bool IsForwardedControl(int32_t id) = 0;

 private:
  KwPopupMenuDialogLogic::Host MakeHost();
  void Capture(bool take);
  void BindMouse(wxWindow* window);
  POINT ClientPointOf(wxMouseEvent& e) const;

  KwPopupMenuDialogLogic m_logic;
  bool m_dragging = false;
  wxPoint m_dragOffset;
};
