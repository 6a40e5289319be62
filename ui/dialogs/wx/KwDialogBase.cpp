#include "ui/dialogs/wx/KwDialogBase.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>

#include <algorithm>

#include "foundation/KwProfile.h"
#include "platform/KwWindowSystem.h"
#include "ui/base/wx/KwWxFonts.h"
#include "ui/base/wx/KwWxImages.h"
#include "ui/base/wx/KwWxText.h"
#include "ui/colour/wx/KwColorButtonWnd.h"
#include "ui/controls/wx/KwEditControlsWnd.h"
#include "ui/controls/wx/KwShadeButtonWnd.h"
#include "ui/controls/wx/KwStaticControlsWnd.h"
#include "ui/dialogs/KwDialogFonts.h"
#include "ui/dialogs/KwScrollHelper.h"

namespace {
// What a control shows as its text: an edit's value, any other control's label.
wxString TextOf(const wxWindow* w) {
  if (const auto* entry = dynamic_cast<const wxTextEntry*>(w)) return entry->GetValue();
  return w->GetLabel();
}
}  // namespace

namespace {

// The window-class name the font rules look at: group boxes are buttons, as the window system
// makes them; every other control goes by its toolkit class.
KwString FontClassOf(const wxWindow* w) {
  if (dynamic_cast<const wxStaticBox*>(w)) return u"Button";
  return KwFromWx(w->GetClassInfo() ? wxString(w->GetClassInfo()->GetClassName()) : w->GetName());
}

void ForEachDescendant(wxWindow* parent, const std::function<void(wxWindow*)>& fn) {
  for (wxWindow* child : parent->GetChildren()) {
    if (child->IsTopLevel()) continue;
    fn(child);
    ForEachDescendant(child, fn);
  }
}

}  // namespace

wxFont KwWxPointFont(const LOGFONTW& lf) {
  const int dpi = std::max(1, KwWindowSystem::ScreenLogPixels());
  wxFont font = KwFontFromLogFont(lf, dpi);
  // The toolkit reports an absolute size as points: that is the em height in pixels.
  font.SetFractionalPointSize(font.GetFractionalPointSize() * 72.0 / dpi);
  return font;
}

RECT KwWindowRectOf(const wxWindow* window) {
  const wxRect r = window->GetScreenRect();
  return RECT{r.x, r.y, r.x + r.width, r.y + r.height};
}

KwDialogBase::KwDialogBase(wxWindow* parent, KwDialogTable table) : KwTableDialog(parent, std::move(table)) {
  // Minimum size of a resizable dialog: its laid-out size.
  if (IsOk() && (Table().style & kKwResizable)) SetMinSize(GetSize());
}

KwDialogBase::~KwDialogBase() {
  if (m_shown && IsShown()) SavePlacement();
}

void KwDialogBase::SetPositionMode(int mode, const char16_t* section) {
  m_placement = KwDialogPlacement(mode, section ? KwString(section) : KwString());
}

bool KwDialogBase::Show(bool show) {
  if (show && !m_initialised) {
    m_initialised = true;
    OnInitDialog();
  }
  if (!show && m_shown && IsShown()) {
    SavePlacement();
    m_shown = false;
  }
  const bool changed = KwTableDialog::Show(show);
  if (show) m_shown = true;
  return changed;
}

bool KwDialogBase::Destroy() {
  if (m_shown && IsShown()) SavePlacement();
  m_shown = false;
  return KwTableDialog::Destroy();
}

void KwDialogBase::OnInitDialog() {
  ApplyFonts();
  if (!(Table().style & kKwResizable)) FitToScreen();
  if (m_placement.Keeps())
    RestorePlacement();
  else if (m_placement.AutoCenter(true))
    CentreOnParent();
}

void KwDialogBase::ApplyFonts() {
  const KwDialogFontPlan plan = KwPlanDialogFonts(KwLogFontFromFont(GetFont()));
  if (!plan.apply) return;
  const wxFont dialogFont = KwWxPointFont(plan.dialogFont);
  const wxFont staticFont = KwWxPointFont(plan.staticFont);
  ForEachDescendant(this, [&](wxWindow* w) {
    const bool isStatic = KwGetsStaticFont(plan.mode, FontClassOf(w), KwTableIdOf(w->GetId()));
    w->SetFont(isStatic ? staticFont : dialogFont);
  });
  Layout();
  Fit();
}

void KwDialogBase::FitToScreen() { m_scrolled = KwScrollTallWindow(this); }

wxScrolledWindow* KwScrollTallWindow(wxTopLevelWindow* window) {
  const wxSize size = window->GetSize();
  const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, window);
  const KwScrollFit fit = KwFitDialogToScreen(SIZE{size.x, size.y}, KwPrimaryScreenHeight(), false, bar > 0 ? bar : 15);
  if (!fit.scrolls) return nullptr;
  // The controls move into a scrolled view that fills the window.
  wxSizer* content = window->GetSizer();
  window->SetSizer(nullptr, false);
  auto* scrolled = new wxScrolledWindow(window, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
  std::vector<wxWindow*> children;
  for (wxWindow* child : window->GetChildren())
    if (child != scrolled && !child->IsTopLevel()) children.push_back(child);
  for (wxWindow* child : children) child->Reparent(scrolled);
  const wxSize client = window->GetClientSize();
  scrolled->SetSizer(content);
  scrolled->SetScrollRate(0, KwScrollHelper::kLine);
  // The view asks for no more than the fitted window leaves it; the content keeps its full height.
  scrolled->SetMinSize(wxSize(client.x, 1));
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(scrolled, 1, wxEXPAND);
  window->SetSizer(top, true);
  window->SetMinSize(wxDefaultSize);
  window->SetSize(fit.size.cx, fit.size.cy);
  scrolled->FitInside();
  window->Layout();
  return scrolled;
}

void KwDialogBase::RestorePlacement() {
  const wxSize size = GetSize();
  RECT main{};
  const RECT* mainWindow = nullptr;
  if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr; top && top != this && top->IsShown()) {
    main = KwWindowRectOf(top);
    mainWindow = &main;
  }
  const KwDialogPlacement::Restore plan = m_placement.PlanRestore(SIZE{size.x, size.y}, mainWindow);
  if (plan.accepted) {
    if (plan.resize)
      SetSize(plan.rect.left, plan.rect.top, plan.rect.right - plan.rect.left, plan.rect.bottom - plan.rect.top);
    else
      Move(plan.rect.left, plan.rect.top);
  } else {
    CentreOnParent();
  }
  if (plan.maximise) Maximize(true);
  if (plan.accepted) m_placement.WriteRestored(KwWindowRectOf(this));
}

void KwDialogBase::SavePlacement() {
  m_placement.Save(KwWindowRectOf(this), IsMaximized(), IsIconized(), true);
}

bool KwDialogBase::Replace(int32_t id, wxWindow* replacement) { return ReplaceControl(id, replacement); }


wxWindow* KwDialogBase::Parent(int32_t id) const {
  wxWindow* old = Control(id);
  return old ? old->GetParent() : nullptr;
}

KwColorButtonWnd* KwDialogBase::SubclassColorButton(int32_t id, int otherEntry, COLORREF automatic) {
  wxWindow* parent = Parent(id);
  if (!parent) return nullptr;
  auto* button = new KwColorButtonWnd(parent, Control(id)->GetId());
  button->Button().SetOtherEntry(otherEntry);
  button->Button().SetAutomaticEntry(automatic);
  return Replace(id, button) ? button : nullptr;
}

KwStaticTextWnd* KwDialogBase::SubclassStaticText(int32_t id, double fontScale, COLORREF textColor) {
  wxWindow* parent = Parent(id);
  if (!parent) return nullptr;
  wxWindow* old = Control(id);
  auto* text = new KwStaticTextWnd(parent, old->GetId(), old->GetLabel());
  if (!Replace(id, text)) return nullptr;
  if (fontScale > 0) {
    KwStaticText& ctrl = text->Ctrl();
    ctrl.ScaleFont(fontScale);
    text->wxWindow::SetFont(KwWxPointFont(ctrl.GetLogFont()));
  }
  text->Ctrl().SetTextColor(textColor);
  text->SetMinSize(text->GetBestSize());
  Layout();
  return text;
}

KwImageStaticWnd* KwDialogBase::SubclassImageStatic(int32_t id, uint32_t image, COLORREF transparent) {
  wxWindow* parent = Parent(id);
  if (!parent) return nullptr;
  wxWindow* old = Control(id);
  auto* shown = new KwImageStaticWnd(parent, old->GetId(), wxDefaultPosition, old->GetSize());
  if (!Replace(id, shown)) return nullptr;
  if (image > 0xFFFFFF) {
    const gfx::Bitmap strip = KwLoadBitmap(image & 0xFFFFFF);
    shown->Ctrl().SetImageList(&strip, 16, static_cast<int>(image >> 24) - 1, RGB(255, 0, 255));
  } else if (image != 0) {
    const gfx::Bitmap bitmap = KwLoadBitmap(image);
    shown->Ctrl().SetImageList(&bitmap, 0, 0, transparent);
  }
  shown->Changed();
  return shown;
}

KwShadeButtonWnd* KwMakeShadeButton(wxWindow* old, uint32_t image, int shadeKind) {
  wxBitmap hot, normal;
  if (image > 0xFFFFFF) {
    // The picture of the strip under the mouse (scaled to the screen), the same picture of the
    // next strip otherwise (as drawn).
    const int index = static_cast<int>(image >> 24) - 1;
    KwImageList list;
    if (KwLoadImageList(image & 0xFFFFFF, list, 16, RGB(255, 0, 255), 1) && index < list.Count())
      hot = KwToWxBitmap(list.Image(index));
    KwImageList next;
    if (KwLoadImageList((image + 1) & 0xFFFFFF, next, 16, RGB(255, 0, 255), 0) && index < next.Count())
      normal = KwToWxBitmap(next.Image(index));
  } else if (image != 0) {
    // A single picture: its light grey is transparent.
    hot = KwToWxBitmap(KwLoadBitmap(image));
    if (hot.IsOk()) hot.SetMask(new wxMask(hot, wxColour(192, 192, 192)));
  }
  auto* button = new KwShadeButtonWnd(old->GetParent(), old->GetId(), old->GetLabel());
  button->SetPictures(hot, normal);
  KwShade shade;
  shade.kind = shadeKind;
  button->SetShade(shade);
  return button;
}

bool KwTakeDefaultButton(wxWindow* old, KwShadeButtonWnd* button) {
  auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(old));
  if (!top || !dynamic_cast<wxButton*>(old) || top->GetDefaultItem() != old) return false;
  top->SetDefaultItem(nullptr);
  button->SetDefault();
  return true;
}

KwShadeButtonWnd* KwDialogBase::SubclassShadeButton(int32_t id, uint32_t image, int shadeKind) {
  wxWindow* old = Control(id);
  if (!old) return nullptr;
  KwShadeButtonWnd* button = KwMakeShadeButton(old, image, shadeKind);
  // The default role moves over before the old button goes.
  KwTakeDefaultButton(old, button);
  if (!Replace(id, button)) return nullptr;
  button->SetMinSize(button->GetBestSize());
  Layout();
  return button;
}

KwShadeButtonWnd* KwDialogBase::SubclassMenuButton(int32_t id, uint32_t image, std::vector<KwMenuButtonEntry> entries) {
  KwShadeButtonWnd* button = SubclassShadeButton(id, image, 0);
  if (!button) return nullptr;
  button->SetMenuEntries(std::move(entries));
  if (image == 0) {
    wxBitmap arrow = KwToWxBitmap(KwMenuArrowBitmap());
    arrow.SetMask(new wxMask(arrow, KwToWxColour(kKwMenuArrowTransparent)));
    button->SetPictures(arrow);
    button->SetMinSize(button->GetBestSize());
    Layout();
  }
  button->Refresh();
  return button;
}

KwKitButtonWnd* KwDialogBase::SubclassKitButton(int32_t id, const KwString& tooltip, const KwString& description,
                                                uint32_t options) {
  wxWindow* parent = Parent(id);
  if (!parent) return nullptr;
  wxWindow* old = Control(id);
  auto* button = new KwKitButtonWnd(parent, old->GetId(), old->GetLabel(), options);
  if (!Replace(id, button)) return nullptr;
  button->SetTooltip(tooltip, description);
  return button;
}

wxTextCtrl* KwDialogBase::SubclassEdit(int32_t id, int unused) {
  (void)unused;
  wxWindow* parent = Parent(id);
  if (!parent) return nullptr;
  wxWindow* old = Control(id);
  // An edit keeps its own style (lines, read-only, alignment, password); other items become
  // a single-line edit.
  long style = 0;
  if (dynamic_cast<const wxTextCtrl*>(old)) style = old->GetWindowStyleFlag();
  auto* edit = new wxTextCtrl(parent, old->GetId(), TextOf(old), wxDefaultPosition, old->GetSize(), style);
  return Replace(id, edit) ? edit : nullptr;
}

KwEditFieldWnd* KwDialogBase::SubclassBrowseFileEdit(int32_t id, const char16_t* filter, const char16_t* title, int open,
                                                     const char16_t* defaultExtension, const char16_t* section) {
  wxWindow* parent = Parent(id);
  if (!parent) return nullptr;
  wxWindow* old = Control(id);
  auto* edit = new KwEditFieldWnd(parent, old->GetId(), KwEditFieldWnd::kFile, TextOf(old));
  edit->FileEdit().Init(filter, title, defaultExtension, section, nullptr);
  edit->FileEdit().SetOpenFlag(open);
  return Replace(id, edit) ? edit : nullptr;
}

KwEditFieldWnd* KwDialogBase::SubclassBrowseDirEdit(int32_t id, const char16_t* title, int option,
                                                    const char16_t* section, const char16_t* key) {
  wxWindow* parent = Parent(id);
  if (!parent) return nullptr;
  wxWindow* old = Control(id);
  auto* edit = new KwEditFieldWnd(parent, old->GetId(), KwEditFieldWnd::kFolder, TextOf(old));
  edit->DirEdit().Init(title, option, section, key);
  return Replace(id, edit) ? edit : nullptr;
}

KwEditFieldWnd* KwDialogBase::SubclassCalcEdit(int32_t id, int integerOnly) {
  wxWindow* parent = Parent(id);
  if (!parent) return nullptr;
  wxWindow* old = Control(id);
  auto* edit = new KwEditFieldWnd(parent, old->GetId(), KwEditFieldWnd::kCalculator, wxString());
  if (integerOnly) edit->CalcEdit().SetIntegerOnly();
  edit->SetLabel(TextOf(old));
  return Replace(id, edit) ? edit : nullptr;
}

bool KwDialogBase::UpdateData(bool saving) {
  KwDataExchange dx(saving, [this](int32_t id) { return ControlText(id); },
                    [this](int32_t id, const KwString& text) { SetControlText(id, text); });
  DoDataExchange(dx);
  if (dx.Failed())
    if (wxWindow* control = Control(dx.FailedId())) control->SetFocus();
  return !dx.Failed();
}

KwString KwDialogBase::ControlText(int32_t id) const {
  const wxWindow* w = Control(id);
  if (!w) return KwString();
  if (const auto* edit = dynamic_cast<const KwEditFieldWnd*>(w)) return edit->Text();
  if (const auto* check = dynamic_cast<const wxCheckBox*>(w)) return check->GetValue() ? u"1" : u"0";
  if (const auto* radio = dynamic_cast<const wxRadioButton*>(w)) return radio->GetValue() ? u"1" : u"0";
  // Combo boxes are choices with a text of their own: their text counts.
  if (dynamic_cast<const wxTextEntry*>(w)) return KwFromWx(TextOf(w));
  if (const auto* choice = dynamic_cast<const wxChoice*>(w)) return KwFromWx(choice->GetStringSelection());
  return KwFromWx(TextOf(w));
}

void KwDialogBase::SetControlText(int32_t id, const KwString& text) {
  wxWindow* w = Control(id);
  if (!w) return;
  if (auto* edit = dynamic_cast<KwEditFieldWnd*>(w)) {
    edit->SetText(text);
  } else if (auto* check = dynamic_cast<wxCheckBox*>(w)) {
    check->SetValue(text == u"1");
  } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
    radio->SetValue(text == u"1");
  } else if (auto* entry = dynamic_cast<wxTextEntry*>(w)) {
    entry->ChangeValue(KwToWx(text));
  } else if (auto* choice = dynamic_cast<wxChoice*>(w)) {
    choice->SetStringSelection(KwToWx(text));
  } else {
    w->SetLabel(KwToWx(text));
  }
}

int KwDialogBase::EnableResize(const char16_t* section) {
  if (KwGetProfileInt(section ? section : u"", u"EnableResize", 1) == 0) return 0;
  SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER);
  SetMinSize(GetSize());
  if (!m_dynamicLayout) {
    m_dynamicLayout = true;
    // The sizers lay the dialog out first; anchored controls then take their share of the
    // change from the size they were added at.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      if (m_anchors.Empty()) {
        e.Skip();
        return;
      }
      Layout();
      ApplyAnchors();
    });
  }
  return 1;
}

int KwDialogBase::AddLayoutItem(int32_t id, int moveType, int sizeType, POINT moveRatio, POINT sizeRatio) {
  wxWindow* control = Control(id);
  if (!control || !m_dynamicLayout) return 0;
  const wxRect r = control->GetRect();
  const wxSize client = GetClientSize();
  if (!m_anchors.Add(id, RECT{r.x, r.y, r.GetRight() + 1, r.GetBottom() + 1}, SIZE{client.x, client.y}, moveType,
                     sizeType, moveRatio, sizeRatio))
    return 0;
  return 1;
}

void KwDialogBase::ApplyAnchors() {
  const wxSize client = GetClientSize();
  for (const auto& [id, r] : m_anchors.Arrange(SIZE{client.x, client.y}))
    if (wxWindow* control = Control(id)) control->SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int KwDialogBase::AllowDropFiles(int unused) {
  (void)unused;
  return GetHandle() ? 1 : 0;
}

int KwDialogBase::SetFirstFocus(const char16_t* section) {
  if (!section || !*section) return 1;
  const int id = KwGetProfileInt(section, u"FirstFocus", 0);
  wxWindow* control = id != 0 ? Control(id) : nullptr;
  if (!control) return 1;
  control->SetFocus();
  return 0;
}

void KwDialogBase::EnableLightBox(int on) {
  m_lightBox = on != 0 && KwGetProfileInt(u"SystemEnvMgr", u"EnableLightBox", 1) != 0;
}

void KwSetWindowIcon(wxTopLevelWindow* window, uint32_t iconId) {
  if (!window) return;
  const gfx::Bitmap icon = KwLoadIcon(iconId);
  if (!icon.IsNull()) window->SetIcon(KwToWxIcon(icon));
}

int KwDialogBase::EnableTransparencyMenu(int on, const char16_t* section) {
  if (!on) return 0;
  m_transparency = std::make_unique<KwTransparency>(section);
  KwAttachTransparencyMenu(this, *m_transparency, [this](wxObject* o) { return o == this || o == m_scrolled; });
  return 1;
}

void KwAttachTransparencyMenu(wxTopLevelWindow* window, KwTransparency& transparency,
                              std::function<bool(wxObject*)> isBackground) {
  if (window->CanSetTransparent()) window->SetTransparent(static_cast<wxByte>(KwTransparency::Alpha(transparency.Level())));
  window->Bind(wxEVT_CONTEXT_MENU, [window, &transparency, isBackground](wxContextMenuEvent& e) {
    // Only the background: a control's own menu goes first.
    if (!isBackground(e.GetEventObject())) {
      e.Skip();
      return;
    }
    wxMenu menu;
    for (const KwTransparencyEntry& entry : transparency.Entries())
      menu.AppendCheckItem(static_cast<int>(entry.id), KwToWx(entry.text))->Check(entry.checked);
    const int chosen = window->GetPopupMenuSelectionFromUser(menu);
    if (chosen != wxID_NONE && transparency.OnCommand(static_cast<uint32_t>(chosen)) && window->CanSetTransparent())
      window->SetTransparent(static_cast<wxByte>(KwTransparency::Alpha(transparency.Level())));
  });
}
