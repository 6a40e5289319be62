#include "app/shell/AppDialogs.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "app/shell/AppMessages.h"
#include "app/shell/SysEnv.h"
#include "foundation/KwProfile.h"

namespace {

wxString Wx(const KwString& text) { return wxString::FromUTF8(KwUtf16ToUtf8(text)); }

uint32_t ButtonImage(const char16_t* key, int def) {
  return static_cast<uint32_t>(KwGetProfileInt(u"SystemEnvMgr", key, def));
}

}  // namespace

void SubclassStandardButtons(KwDialogBase& dialog) {
  dialog.SubclassButton(IDOK, ButtonImage(u"IDBOK", 3003));
  dialog.SubclassButton(IDCANCEL, ButtonImage(u"IDBCANCEL", 3004));
}

KwDialogTable MsgDlgTable() {
  return {1018,
          u"",
          {{2101, KwControlKind::MultiLineEdit, u"", {}, kKwReadOnly, 0, {320, 160}},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 0}},
          kKwResizable};
}

KwDialogTable NameDlgTable() {
  return {1026,
          u"タイトル設定",
          {{IDC_STATIC, KwControlKind::Static, u"新しいタイトル", {}, 0, 0},
           {2101, KwControlKind::Edit, u"", {}, 0, 1, {200, 0}},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 2},
           {IDCANCEL, KwControlKind::Button, u"キャンセル", {}, 0, 2}}};
}

KwDialogTable NewTitleDlgTable() {
  return {2051,
          u"タイトル名",
          {{2101, KwControlKind::Edit, u"", {}, 0, 0, {200, 0}},
           {IDOK, KwControlKind::Button, u"OK", {}, kKwDefault, 1},
           {IDCANCEL, KwControlKind::Button, u"ｷｬﾝｾﾙ", {}, 0, 1}}};
}

CMsgDlg::CMsgDlg(wxWindow* parent) : KwDialogBase(parent, MsgDlgTable()) {
  SetPositionMode(1, u"MsgDlg");
  EnableResize(u"MsgDlg");
}

void CMsgDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassButton(IDOK, ButtonImage(u"IDBOK", 3003));
  SetTitle(Wx(m_caption.empty() ? GetAppTitle() : m_caption));
  if (wxWindow* edit = Control(2101)) {
    edit->SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
    edit->SetBackgroundColour(*wxWHITE);
  }
}

void CMsgDlg::DoDataExchange(KwDataExchange& dx) { KwDdxString(dx, 2101, m_text); }

CNameDlg::CNameDlg(wxWindow* parent) : KwDialogBase(parent, NameDlgTable()) { SetPositionMode(1, u"NameDlg"); }

void CNameDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassStandardButtons(*this);
  if (!m_caption.empty()) SetTitle(Wx(m_caption));
}

void CNameDlg::DoDataExchange(KwDataExchange& dx) { KwDdxString(dx, 2101, m_text); }

CNewTitleDlg::CNewTitleDlg(wxWindow* parent) : KwDialogBase(parent, NewTitleDlgTable()) {
  SetPositionMode(1, u"NewTitleDlg");
}

void CNewTitleDlg::OnInitDialog() {
  KwDialogBase::OnInitDialog();
  SubclassStandardButtons(*this);
  if (!m_caption.empty()) SetTitle(Wx(m_caption));
}

void CNewTitleDlg::DoDataExchange(KwDataExchange& dx) { KwDdxString(dx, 2101, m_text); }

KwPopupNotice::KwPopupNotice(wxWindow* frame, const KwString& text, uint32_t icon, int seconds)
    : wxFrame(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
              wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT | wxBORDER_SIMPLE),
      m_timer(this) {
  SetBackgroundColour(wxColour(255, 250, 235));
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  const char* art = icon == 0x10 ? wxART_ERROR : icon == 0x20 ? wxART_QUESTION : icon == 0x30 ? wxART_WARNING : wxART_INFORMATION;
  if (icon != 0) sizer->Add(new wxStaticBitmap(this, wxID_ANY, wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX)), 0, wxALL, 20);
  sizer->Add(new wxStaticText(this, wxID_ANY, Wx(text)), 1, wxALL | wxALIGN_CENTER_VERTICAL, 20);
  SetSizerAndFit(sizer);
  // Translucent where a compositor is running; opaque otherwise.
  if (CanSetTransparent()) SetTransparent(222);
  const wxRect r = frame->GetScreenRect();
  const POINT place = PopupMessagePlace(RECT{r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1},
                                        SIZE{GetSize().GetWidth(), GetSize().GetHeight()},
                                        std::max(0, wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, frame)));
  Move(place.x, place.y);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Destroy(); });
  m_timer.StartOnce(std::max(1, seconds) * 1000);
}

void AppRegisterDialogs() {
  KwDialogFactories& factories = KwDialogFactories::Get();
  factories.Register(1018, [](wxWindow* parent) { return new CMsgDlg(parent); });
  factories.Register(1026, [](wxWindow* parent) { return new CNameDlg(parent); });
  factories.Register(2051, [](wxWindow* parent) { return new CNewTitleDlg(parent); });
  AppMessageWindows& windows = AppMessageWindowsOf();
  windows.longMessage = [](const KwString& text, const KwString& caption) {
    CMsgDlg dialog(wxTheApp->GetTopWindow());
    dialog.m_text = text;
    dialog.m_caption = caption;
    dialog.RunModal();
  };
  windows.askTitle = [](KwString& text) {
    CNameDlg dialog(wxTheApp->GetTopWindow());
    dialog.m_text = text;
    if (dialog.RunModal() != IDOK) return false;
    text = dialog.m_text;
    return true;
  };
  windows.popup = [](const KwString& text, uint32_t icon, int seconds) {
    wxWindow* frame = wxTheApp->GetTopWindow();
    if (!frame) return;
    (new KwPopupNotice(frame, text, icon, seconds))->Show();
  };
}
