#pragma once
// The print windows on wx: the quick print dialog (1501) with its preview, the image save
// dialog of a map range (1017), and the hooks that let the print commands and the range tool
// reach them.
class wxWindow;
class KwDialogBase;
class CTrHoundDoc;
struct PrintQuickState;
struct CopySaveChoice;

// Registers the dialogs, the preview control and the print commands (program start).
void InstallPrintWindows();
// The quick print dialog over a state and a document (not shown).
KwDialogBase* CreatePrintQuickDlg(wxWindow* parent, PrintQuickState& state, CTrHoundDoc& doc);
// The copy/save dialog of a map range over a choice (not shown).
KwDialogBase* CreateCopySaveDlg(wxWindow* parent, CopySaveChoice& choice);
void InstallCopySaveDialog();
