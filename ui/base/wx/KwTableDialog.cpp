#include "ui/base/wx/KwTableDialog.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "platform/KwLastError.h"
#include "platform/Runtime.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/wx/KwWxMessages.h"
#include "ui/base/wx/KwWxText.h"

static_assert(kReservedIdFirst == wxID_LOWEST && kReservedIdLast == wxID_HIGHEST,
              "control tables refuse exactly the toolkit's reserved ids");

int KwWxIdOf(int32_t tableId) {
  switch (tableId) {
    case IDOK: return wxID_OK;
    case IDCANCEL: return wxID_CANCEL;
    case ID_HELP: return wxID_HELP;
    case IDC_STATIC: return wxID_ANY;
    default: return tableId;
  }
}

int32_t KwTableIdOf(int wxId) {
  switch (wxId) {
    case wxID_OK: return IDOK;
    case wxID_CANCEL: return IDCANCEL;
    case wxID_HELP: return ID_HELP;
    default: return wxId < 0 ? IDC_STATIC : wxId;
  }
}

namespace {

wxArrayString WxItems(const std::vector<KwString>& items) {
  wxArrayString out;
  for (const KwString& s : items) out.Add(KwToWx(s));
  return out;
}

std::vector<KwString> ItemsOf(const wxItemContainerImmutable& c) {
  std::vector<KwString> out;
  for (unsigned i = 0; i < c.GetCount(); ++i) out.push_back(KwFromWx(c.GetString(i)));
  return out;
}

KwString Number(int v) { return KwUtf8ToUtf16(std::to_string(v)); }

bool IsButtonRow(const KwDialogTable& table, const std::vector<size_t>& row) {
  for (size_t i : row)
    if (table.controls[i].kind != KwControlKind::Button) return false;
  return true;
}

}  // namespace

KwControlProbe KwProbeControl(wxWindow* w, const wxWindow* dialog) {
  KwControlProbe p;
  p.id = KwTableIdOf(w->GetId());
  p.shown = w->IsShown();
  p.enabled = w->IsThisEnabled();
  const wxPoint at = dialog ? dialog->ScreenToClient(w->GetScreenPosition()) : w->GetPosition();
  const wxSize size = w->GetSize();
  p.rect = RECT{at.x, at.y, at.x + size.x, at.y + size.y};
  if (auto* box = dynamic_cast<wxStaticBox*>(w)) {
    p.kind = KwControlKind::GroupBox;
    p.text = KwFromWx(box->GetLabel());
  } else if (auto* text = dynamic_cast<wxStaticText*>(w)) {
    p.kind = KwControlKind::Static;
    p.text = KwFromWx(text->GetLabel());
  } else if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) {
    p.kind = edit->IsMultiLine() ? KwControlKind::MultiLineEdit : KwControlKind::Edit;
    p.text = KwFromWx(edit->GetValue());
  } else if (auto* button = dynamic_cast<wxButton*>(w)) {
    p.kind = KwControlKind::Button;
    p.text = KwFromWx(button->GetLabel());
  } else if (auto* check = dynamic_cast<wxCheckBox*>(w)) {
    p.kind = KwControlKind::CheckBox;
    p.text = KwFromWx(check->GetLabel());
    p.checked = check->GetValue();
  } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
    p.kind = KwControlKind::RadioButton;
    p.text = KwFromWx(radio->GetLabel());
    p.checked = radio->GetValue();
  } else if (auto* combo = dynamic_cast<wxComboBox*>(w)) {  // before wxChoice: on GTK a combo box is one
    p.kind = KwControlKind::ComboBox;
    p.text = KwFromWx(combo->GetValue());
    p.items = ItemsOf(*combo);
  } else if (auto* choice = dynamic_cast<wxChoice*>(w)) {
    p.kind = KwControlKind::DropList;
    p.text = KwFromWx(choice->GetStringSelection());
    p.items = ItemsOf(*choice);
  } else if (auto* list = dynamic_cast<wxListBox*>(w)) {
    p.kind = KwControlKind::ListBox;
    // A list of several selections shows its first one.
    wxArrayInt selected;
    if (!list->HasMultipleSelection())
      p.text = KwFromWx(list->GetStringSelection());
    else if (list->GetSelections(selected) > 0)
      p.text = KwFromWx(list->GetString(unsigned(selected[0])));
    p.items = ItemsOf(*list);
  } else if (auto* slider = dynamic_cast<wxSlider*>(w)) {
    p.kind = KwControlKind::Slider;
    p.text = Number(slider->GetValue());
  } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(w)) {
    p.kind = KwControlKind::Spin;
    p.text = Number(spin->GetValue());
  } else if (auto* gauge = dynamic_cast<wxGauge*>(w)) {
    p.kind = KwControlKind::Progress;
    p.text = Number(gauge->GetValue());
  } else if (dynamic_cast<wxStaticBitmap*>(w)) {
    p.kind = KwControlKind::Image;
  } else if (dynamic_cast<wxStaticLine*>(w)) {
    p.kind = KwControlKind::Separator;
  } else if (KwCustomControls::Get().Has(KwFromWx(w->GetName()))) {
    p.kind = KwControlKind::Custom;
    p.text = KwFromWx(w->GetName());
  }
  return p;
}

KwDialogProbe KwProbeWindow(wxWindow* window, int32_t dialogId) {
  KwDialogProbe probe;
  probe.id = dialogId;
  probe.title = KwFromWx(window->GetLabel());
  std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
      if (child->IsTopLevel()) continue;
      probe.controls.push_back(KwProbeControl(child, window));
      if (dynamic_cast<wxStaticBox*>(child)) walk(child);
    }
  };
  walk(window);
  return probe;
}

KwTableDialog::KwTableDialog(wxWindow* parent, KwDialogTable table)
    : wxDialog(parent, wxID_ANY, KwToWx(table.title), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | (table.style & kKwResizable ? wxRESIZE_BORDER : 0)),
      m_table(std::move(table)) {
  if (std::optional<KwString> why = KwCheckDialogTable(m_table)) {
    KwSetLastError(kKwErrBadArgument, *why);
    return;
  }
  for (const KwControlDef& c : m_table.controls)
    if (c.kind == KwControlKind::Custom && !KwCustomControls::Get().Has(c.className)) {
      KwSetLastError(kKwErrBadArgument, KwFormat(u"dialog %d: control %d names the window class %s, which is not registered",
                                                 m_table.id, c.id, c.className.c_str()));
      return;
    }
  Build();
  m_ok = true;
}

void KwTableDialog::Build() {
  m_windows.assign(m_table.controls.size(), nullptr);
  wxSizer* rows = BuildRows(this, 0);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(rows, 1, wxEXPAND | wxALL, 6);
  SetSizerAndFit(top);

  Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { Notify(KwTableIdOf(e.GetId()), kWmCommand, BN_CLICKED); });
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { Notify(KwTableIdOf(e.GetId()), kWmCommand, BN_CLICKED); });
  Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) { Notify(KwTableIdOf(e.GetId()), kWmCommand, BN_CLICKED); });
  Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { Notify(KwTableIdOf(e.GetId()), kWmCommand, EN_CHANGE); });
  for (const auto& t : {wxEVT_CHOICE, wxEVT_COMBOBOX, wxEVT_LISTBOX})
    Bind(t, [this](wxCommandEvent& e) { Notify(KwTableIdOf(e.GetId()), kWmCommand, CBN_SELCHANGE); });
  Bind(wxEVT_SLIDER, [this](wxCommandEvent& e) { Notify(KwTableIdOf(e.GetId()), kWmHScroll, 0); });
  Bind(KwEVT_MESSAGE, [this](KwMessageEvent& e) { e.SetResult(OnWindowMessage(e.Message())); });
  // F1 asks for the dialog's help, as its Help button does.
  Bind(wxEVT_HELP, [this](wxHelpEvent&) { KwShowHelp(static_cast<uint32_t>(m_table.id)); });
}

wxSizer* KwTableDialog::BuildRows(wxWindow* parent, int32_t group) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  // The radio buttons of a box form one group whatever rows they sit in; outside a box each
  // row is a group of its own.
  wxRadioButton* boxRadio = nullptr;
  for (const std::vector<size_t>& row : KwTableRows(m_table, group)) {
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    wxRadioButton* lastRadio = group != 0 ? boxRadio : nullptr;
    bool grows = false;
    for (size_t index : row) {
      const KwControlDef& def = m_table.controls[index];
      if (def.kind == KwControlKind::GroupBox) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, KwToWx(def.text));
        wxStaticBox* frame = box->GetStaticBox();
        frame->SetId(KwWxIdOf(def.id));
        m_windows[index] = frame;
        box->Add(BuildRows(frame, def.id), 1, wxEXPAND);
        line->Add(box, 1, wxEXPAND | wxALL, 3);
        if (def.state & kKwHidden) frame->Hide();
        if (def.state & kKwDisabled) frame->Disable();
        continue;
      }
      wxWindow* control = CreateControl(parent, index, lastRadio);
      m_windows[index] = control;
      const bool expand = def.kind == KwControlKind::Separator || def.kind == KwControlKind::MultiLineEdit ||
                          def.kind == KwControlKind::ListBox;
      grows = grows || def.kind == KwControlKind::MultiLineEdit || def.kind == KwControlKind::ListBox;
      line->Add(control, expand ? 1 : 0, (expand ? int{wxEXPAND} : int{wxALIGN_CENTER_VERTICAL}) | wxALL, 3);
    }
    if (group != 0) boxRadio = lastRadio;
    const bool buttonsOnly = IsButtonRow(m_table, row);
    column->Add(line, grows ? 1 : 0, buttonsOnly ? int{wxALIGN_RIGHT} : int{wxEXPAND});
  }
  return column;
}

wxWindow* KwTableDialog::CreateControl(wxWindow* parent, size_t index, wxRadioButton*& lastRadioInRow) {
  const KwControlDef& def = m_table.controls[index];
  const int id = KwWxIdOf(def.id);
  const wxString text = KwToWx(def.text);
  wxSize size = wxDefaultSize;
  if (def.size.cx > 0 || def.size.cy > 0) {
    const wxSize px = parent->ConvertDialogToPixels(wxSize(def.size.cx, def.size.cy));
    size = wxSize(def.size.cx > 0 ? px.x : -1, def.size.cy > 0 ? px.y : -1);
  }
  const bool readOnly = def.state & kKwReadOnly;
  wxWindow* w = nullptr;
  switch (def.kind) {
    case KwControlKind::Static:
      w = new wxStaticText(parent, id, text, wxDefaultPosition, size);
      break;
    case KwControlKind::Edit:
    case KwControlKind::MultiLineEdit:
      w = new wxTextCtrl(parent, id, text, wxDefaultPosition, size,
                         (def.kind == KwControlKind::MultiLineEdit ? wxTE_MULTILINE : 0) | (readOnly ? wxTE_READONLY : 0));
      break;
    case KwControlKind::Button: {
      auto* b = new wxButton(parent, id, text, wxDefaultPosition, size);
      if (def.state & kKwDefault) b->SetDefault();
      w = b;
      break;
    }
    case KwControlKind::CheckBox: {
      auto* c = new wxCheckBox(parent, id, text, wxDefaultPosition, size);
      c->SetValue(def.state & kKwChecked);
      w = c;
      break;
    }
    case KwControlKind::RadioButton: {
      // The first radio button of a row starts a group.
      auto* r = new wxRadioButton(parent, id, text, wxDefaultPosition, size, lastRadioInRow ? 0 : wxRB_GROUP);
      if (def.state & kKwChecked) r->SetValue(true);
      lastRadioInRow = r;
      w = r;
      break;
    }
    case KwControlKind::ComboBox:
      w = new wxComboBox(parent, id, text, wxDefaultPosition, size, WxItems(def.items), readOnly ? wxCB_READONLY : 0);
      break;
    case KwControlKind::DropList: {
      auto* c = new wxChoice(parent, id, wxDefaultPosition, size, WxItems(def.items));
      if (!def.text.empty()) c->SetStringSelection(text);
      w = c;
      break;
    }
    case KwControlKind::ListBox:
      w = new wxListBox(parent, id, wxDefaultPosition, size, WxItems(def.items));
      break;
    case KwControlKind::Slider:
      w = new wxSlider(parent, id, 0, 0, 100, wxDefaultPosition, size);
      break;
    case KwControlKind::Spin:
      w = new wxSpinCtrl(parent, id, text, wxDefaultPosition, size, wxSP_ARROW_KEYS, 0, 100, 0);
      break;
    case KwControlKind::Progress:
      w = new wxGauge(parent, id, 100, wxDefaultPosition, size);
      break;
    case KwControlKind::Image:
      w = new wxStaticBitmap(parent, id, wxBitmapBundle(), wxDefaultPosition, size);
      break;
    case KwControlKind::Separator:
      w = new wxStaticLine(parent, id, wxDefaultPosition, size);
      break;
    case KwControlKind::Custom:
      w = KwCustomControls::Get().Create(def.className, parent, id, size);
      if (!w) w = new wxWindow(parent, id, wxDefaultPosition, size);  // a factory that made nothing
      break;
    case KwControlKind::GroupBox:
      break;  // built by BuildRows
  }
  if (def.state & kKwHidden) w->Hide();
  if (def.state & kKwDisabled) w->Disable();
  return w;
}

wxWindow* KwTableDialog::Control(int32_t tableId) const {
  for (size_t i = 0; i < m_table.controls.size(); ++i)
    if (m_table.controls[i].id == tableId && tableId != IDC_STATIC) return m_windows[i];
  return nullptr;
}

bool KwTableDialog::ReplaceControl(int32_t tableId, wxWindow* replacement) {
  for (size_t i = 0; i < m_table.controls.size(); ++i) {
    wxWindow* old = m_windows[i];
    if (m_table.controls[i].id != tableId || tableId == IDC_STATIC || !old) continue;
    wxSizer* sizer = old->GetContainingSizer();
    if (!sizer || !sizer->Replace(old, replacement)) break;
    replacement->SetFont(old->GetFont());
    replacement->SetMinSize(old->GetMinSize());
    replacement->Show(old->IsShown());
    replacement->Enable(old->IsEnabled());
    replacement->MoveAfterInTabOrder(old);
    m_windows[i] = replacement;
    old->Destroy();
    Layout();
    return true;
  }
  replacement->Destroy();
  return false;
}

void KwTableDialog::Notify(int32_t tableId, uint32_t message, uint16_t code) {
  KwMessage m = message == kWmCommand ? KwCommandMessage(tableId, code) : KwMessage{message, tableId, 0, 0};
  OnWindowMessage(m);
}

intptr_t KwTableDialog::OnWindowMessage(const KwMessage& m) {
  if (m.message == kWmCommand && KwNotifyCode(m) == BN_CLICKED) {
    if (m.id == IDOK) {
      if (Validate() && TransferDataFromWindow()) EndWith(IDOK);
      return 0;
    }
    if (m.id == IDCANCEL) {
      EndWith(IDCANCEL);
      return 0;
    }
    if (m.id == ID_HELP) {
      KwShowHelp(static_cast<uint32_t>(m_table.id));
      return 0;
    }
  }
  return onMessage ? onMessage(m) : 0;
}

void KwTableDialog::EndWith(int32_t tableId) {
  const int code = KwWxIdOf(tableId);
  SetReturnCode(code);
  if (IsModal())
    EndModal(code);
  else
    Hide();
}

int KwTableDialog::RunModal() { return KwTableIdOf(ShowModal()); }

KwDialogProbe KwTableDialog::Probe() const {
  KwDialogProbe probe;
  probe.id = m_table.id;
  probe.title = KwFromWx(GetTitle());
  for (wxWindow* w : m_windows)
    if (w) probe.controls.push_back(KwProbeControl(w, this));
  return probe;
}

KwCustomControls& KwCustomControls::Get() {
  if (Runtime* runtime = Runtime::Current()) return runtime->Get<KwCustomControls>();
  static KwCustomControls none;
  return none;
}

wxWindow* KwCustomControls::Create(const KwString& className, wxWindow* parent, int wxId, const wxSize& size) const {
  auto it = m_factories.find(className);
  if (it == m_factories.end()) return nullptr;
  wxWindow* w = it->second(parent, wxId, size);
  if (w) w->SetName(KwToWx(className));
  return w;
}

KwDialogFactories& KwDialogFactories::Get() {
  if (Runtime* runtime = Runtime::Current()) return runtime->Get<KwDialogFactories>();
  static KwDialogFactories none;
  return none;
}

wxDialog* KwDialogFactories::Create(int32_t id, wxWindow* parent) const {
  auto it = m_factories.find(id);
  if (it != m_factories.end()) return it->second(parent);
  std::optional<KwDialogTable> table = KwDialogTables::Get().Make(id);
  if (!table) {
    KwSetLastError(kKwErrBadArgument, u"no dialog is registered under " + KwUtf8ToUtf16(std::to_string(id)));
    return nullptr;
  }
  auto* dialog = new KwTableDialog(parent, std::move(*table));
  if (!dialog->IsOk()) {
    dialog->Destroy();
    return nullptr;
  }
  return dialog;
}

KwOpenedDialog::~KwOpenedDialog() {
  if (!dialog) return;
  dialog->Destroy();
  // Gone now, not at some later idle time: the dialog may paint from objects that its
  // opener destroys next.
  if (wxTheApp) wxTheApp->ProcessIdle();
}

int32_t KwOpenedDialog::Result() const { return dialog ? KwTableIdOf(dialog->GetReturnCode()) : 0; }

KwOpenedDialog OpenDialogForTest(int32_t id, wxWindow* parent) {
  KwOpenedDialog opened(KwDialogFactories::Get().Create(id, parent));
  if (!opened.dialog) return opened;
  opened.dialog->Show();
  // Let the window system map and lay the dialog out before it is read.
  for (int i = 0; i < 5; ++i) wxTheApp->Yield(true);
  if (auto* table = dynamic_cast<KwTableDialog*>(opened.dialog))
    opened.probe = table->Probe();
  else
    opened.probe = KwProbeWindow(opened.dialog, id);
  return opened;
}
