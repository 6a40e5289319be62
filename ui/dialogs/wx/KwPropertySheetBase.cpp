#include "ui/dialogs/wx/KwPropertySheetBase.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>

#include <algorithm>

#include "foundation/KwProfile.h"
#include "foundation/KwWinApi.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/controls/wx/KwShadeButtonWnd.h"
#include "ui/dialogs/wx/KwDialogBase.h"

namespace {
KwSheetFont& ThreadSheetFont() {
  thread_local KwSheetFont font;
  return font;
}

void SetFontEverywhere(wxWindow* window, const wxFont& font) {
  window->SetFont(font);
  for (wxWindow* child : window->GetChildren())
    if (!child->IsTopLevel()) SetFontEverywhere(child, font);
}
}  // namespace

const KwSheetFont& KwCurrentSheetFont() { return ThreadSheetFont(); }

void KwPropertySheetBase::SetSheetFont(const char16_t* face, int size) {
  KwSheetFont& font = ThreadSheetFont();
  if (static_cast<int16_t>(size) == -1) {
    KwGetProfileString(font.face, u"SystemEnvMgr", u"PropertySheetFonNamet", u"MS UI Gothic");
    font.size = static_cast<int16_t>(KwGetProfileInt(u"SystemEnvMgr", u"PropertySheetFontSize", 10));
  } else {
    font.face = face ? KwString(face) : KwString();
    font.size = static_cast<int16_t>(size);
  }
}

KwPropertySheetBase::KwPropertySheetBase(const KwString& caption, wxWindow* parent, int firstPage, bool resizable,
                                         bool listLook)
    : m_firstPage(firstPage) {
  SetSheetFont(nullptr, -1);
  if (listLook) SetSheetStyle(wxPROPSHEET_LISTBOOK);
  Create(parent, wxID_ANY, KwToWx(caption), wxDefaultPosition, wxDefaultSize,
         wxDEFAULT_DIALOG_STYLE | (resizable ? wxRESIZE_BORDER : 0));
  ApplySheetFont(this);
}

// The sheet's font, on the thread that built the sheet, goes to the sheet and its book; pages and
// buttons made afterwards inherit it.
void KwPropertySheetBase::ApplySheetFont(wxWindow* window) {
  const KwSheetFont& sheetFont = KwCurrentSheetFont();
  if (sheetFont.size == 0 || sheetFont.face.empty()) return;
  LOGFONTW lf;
  lf.lfHeight = -(KwScaleByDpi(std::abs(sheetFont.size)) * 96) / 72;
  lf.lfWeight = 400;
  lf.lfCharSet = 1;
  lf.SetFaceName(sheetFont.face.c_str());
  SetFontEverywhere(window, KwWxPointFont(lf));
}

void KwPropertySheetBase::AddPage(wxWindow* page, const KwString& title) {
  GetBookCtrl()->AddPage(page, KwToWx(title));
}

void KwPropertySheetBase::Finish() {
  CreateButtons(wxOK | wxCANCEL | wxHELP);
  LayoutDialog();
}

bool KwPropertySheetBase::Show(bool show) {
  if (show && !m_initialised) {
    m_initialised = true;
    OnInitDialog();
  }
  const bool changed = wxPropertySheetDialog::Show(show);
  if (show) m_shown = true;
  return changed;
}

void KwPropertySheetBase::OnInitDialog() {
  if (GetBookCtrl() && m_firstPage >= 0 && static_cast<size_t>(m_firstPage) < GetBookCtrl()->GetPageCount())
    GetBookCtrl()->SetSelection(static_cast<size_t>(m_firstPage));
  if (!(HasFlag(wxRESIZE_BORDER) && m_dynamicLayout)) m_scrolled = KwScrollTallWindow(this);
  CentreOnParent();
}

int KwPropertySheetBase::EnableTransparencyMenu(int on, const char16_t* section) {
  if (!on) return 0;
  m_transparency = std::make_unique<KwTransparency>(section);
  KwAttachTransparencyMenu(this, *m_transparency, [this](wxObject* o) { return o == this || o == m_scrolled; });
  return 1;
}

KwShadeButtonWnd* KwPropertySheetBase::SubclassButton(int32_t id, uint32_t image) {
  wxWindow* old = FindWindow(KwWxIdOf(id));
  wxSizer* sizer = old ? old->GetContainingSizer() : nullptr;
  if (!sizer || !dynamic_cast<wxButton*>(old)) return nullptr;
  KwShadeButtonWnd* button = KwMakeShadeButton(old, image, 0);
  KwTakeDefaultButton(old, button);
  if (!sizer->Replace(old, button)) {
    button->Destroy();
    return nullptr;
  }
  button->SetFont(old->GetFont());
  button->MoveAfterInTabOrder(old);
  button->SetMinSize(button->GetBestSize());
  old->Destroy();
  Layout();
  return button;
}
