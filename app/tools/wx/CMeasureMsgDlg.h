#pragma once
// The measurement result window (1009 "図上計測"): three labelled read-only values, a copy
// button that puts the visible values on the clipboard as text, and a clear button that asks
// the main frame to clear the measurement overlay. It opens where the user left it, passes
// Esc to the active mouse tool, and ends the active tool when the user closes it.
#include <array>
#include <memory>

#include "app/tools/VltMeasureWindow.h"
#include "ui/dialogs/wx/KwDialogBase.h"

KwDialogTable MeasureMsgDlgTable();

class CMeasureMsgDlg : public KwDialogBase {
 public:
  // Rows whose bit (0, 1, 2) is clear in `rowMask` hide their values.
  CMeasureMsgDlg(wxWindow* parent, int32_t rowMask = 7);

  void SetLabel(int32_t index, const KwString& text);
  void SetValue(int32_t index, const KwString& text);
  // The copy button's text (also put on the clipboard by Copy).
  KwString CopyText() const;
  void Copy();
  bool Show(bool show = true) override;
  // Esc in the window: passed to the active mouse tool (true, consumed) or, without one, left
  // to the dialog's own handling (false).
  static bool PassEscapeToTool();
  bool Destroy() override;
  // Set by the tool before it destroys the window: the tool is ending already.
  bool closedByTool = false;

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  int32_t m_rowMask;
  bool m_placeRestored = false;
};

// A new, shown result window owned by the main window, as the measuring tool drives it.
std::unique_ptr<VltMeasureWindow> CreateMeasureMsgWindow(int32_t rowMask);

void RegisterMeasureDialogs();

// The measuring tool's properties (1030 "図上計測のプロパティ"), run modally; true on OK.
KwDialogTable RangeOpPropDlgTable();
bool RunRangeOpPropDialog();
