#pragma once
// The shell's small dialogs (long message 1018, title entry 1026, title name 2051) and the
// popup notice, and the registration that puts them behind the message functions.
#include <wx/frame.h>
#include <wx/timer.h>

#include "platform/KwString.h"
#include "ui/dialogs/wx/KwDialogBase.h"

// OK and Cancel with the program's check-mark and cross pictures.
void SubclassStandardButtons(KwDialogBase& dialog);

KwDialogTable MsgDlgTable();
KwDialogTable NameDlgTable();
KwDialogTable NewTitleDlgTable();

// A long text in a read-only edit beside an OK button; resizable.
class CMsgDlg : public KwDialogBase {
 public:
  explicit CMsgDlg(wxWindow* parent);
  KwString m_text;
  KwString m_caption;  // empty: the application title

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
};

// A title entry: "タイトル設定" with one edit.
class CNameDlg : public KwDialogBase {
 public:
  explicit CNameDlg(wxWindow* parent);
  KwString m_caption;  // empty: the table's caption
  KwString m_text;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
};

class CNewTitleDlg : public KwDialogBase {
 public:
  explicit CNewTitleDlg(wxWindow* parent);
  KwString m_text;
  KwString m_caption;  // empty: the table's caption

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
};

// A borderless notice over the bottom of the main frame that closes by itself.
class KwPopupNotice : public wxFrame {
 public:
  KwPopupNotice(wxWindow* frame, const KwString& text, uint32_t icon, int seconds);

 private:
  wxTimer m_timer;
};

// Registers the dialogs by id and installs them behind the message functions.
void AppRegisterDialogs();
