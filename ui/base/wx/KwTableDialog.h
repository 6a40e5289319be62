#pragma once
// Dialogs built from control tables (ui/base/KwControlTable.h) on wx. KwTableDialog creates
// the controls in table order inside sizers, with the table's texts as they stand, and turns
// the controls' notifications into typed window messages (WM_COMMAND with BN_CLICKED,
// EN_CHANGE or CBN_SELCHANGE, WM_HSCROLL for sliders) that reach OnWindowMessage and then
// the dialog's message handler; custom controls send theirs (KwEVT_MESSAGE) the same way. OK (1) and Cancel (2) end the dialog with their id; Help
// (57670) and F1 go to the help hook (KwShowHelp) with the table's id.
//
// How later code uses it: a dialog class derives from KwTableDialog (or holds one), finds its
// controls with Control(id), keeps its data in a plain class, and registers a factory so the
// program and the tests open it by id:
//   KwDialogFactories::Get().Register(2010, [](wxWindow* parent) { return new CNameDlg(parent); });
//   auto opened = OpenDialogForTest(2010);        // tests: a probe of every control
#include <wx/dialog.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ui/base/KwControlTable.h"
#include "ui/base/KwMessage.h"

class wxRadioButton;
class wxSizer;

// The wx id of a table id: 1, 2 and 57670 are wx's OK, Cancel and Help; -1 lets wx choose;
// any other id is used as it is. KwTableIdOf is the inverse.
int KwWxIdOf(int32_t tableId);
int32_t KwTableIdOf(int wxId);

// What a wx control shows, read back from the toolkit (its kind from its class).
KwControlProbe KwProbeControl(wxWindow* control, const wxWindow* dialog);
// Every control of a window, depth first in creation order (group boxes before their content).
KwDialogProbe KwProbeWindow(wxWindow* window, int32_t dialogId);

class KwTableDialog : public wxDialog {
 public:
  // Builds the dialog; IsOk() is false (and the last error says why) when the table is refused.
  KwTableDialog(wxWindow* parent, KwDialogTable table);

  bool IsOk() const { return m_ok; }
  const KwDialogTable& Table() const { return m_table; }
  // The control of a table id (null when the table has none).
  wxWindow* Control(int32_t id) const;
  // Shows the dialog modally and answers the table id that ended it (1, 2, ...).
  int RunModal();
  // Ends the dialog with a table id (modal or not); the return code is its wx id.
  void EndWith(int32_t tableId);
  // The controls in table order, as the toolkit shows them.
  KwDialogProbe Probe() const;

  // Messages of the controls, after OnWindowMessage, go here; the answer is the result.
  std::function<intptr_t(const KwMessage&)> onMessage;

  // Puts `replacement` (a new child of the control's parent, with the control's wx id) in the
  // control's place in the layout, with its font, shown and enabled state, and destroys the
  // control; Control(id) then answers the replacement. False (replacement destroyed) when the
  // id names no control.
  bool ReplaceControl(int32_t id, wxWindow* replacement);

 protected:
  // OK, Cancel and Help; every message then goes to onMessage. Answers the message's result.
  virtual intptr_t OnWindowMessage(const KwMessage& message);

 private:
  void Build();
  wxSizer* BuildRows(wxWindow* parent, int32_t group);
  wxWindow* CreateControl(wxWindow* parent, size_t index, wxRadioButton*& lastRadioInRow);
  void Notify(int32_t tableId, uint32_t message, uint16_t code);

  KwDialogTable m_table;
  bool m_ok = false;
  std::vector<wxWindow*> m_windows;  // by table index (group boxes: their static box)
};

// The library's own controls by window-class name, for Custom entries of control tables. A
// control registers itself before a dialog that names it is built (its EnsureWindowClass).
class KwCustomControls {
 public:
  using Factory = std::function<wxWindow*(wxWindow* parent, int wxId, const wxSize& size)>;
  static KwCustomControls& Get();
  void Register(const KwString& className, Factory factory) { m_factories[className] = std::move(factory); }
  bool Has(const KwString& className) const { return m_factories.count(className) != 0; }
  // The new window (named after its class), or null for a class nobody registered.
  wxWindow* Create(const KwString& className, wxWindow* parent, int wxId, const wxSize& size) const;

 private:
  std::map<KwString, Factory> m_factories;
};

// Dialog factories by template id. A table registered with KwDialogTables and no factory of its
// own opens as a plain KwTableDialog.
class KwDialogFactories {
 public:
  using Factory = std::function<wxDialog*(wxWindow* parent)>;
  static KwDialogFactories& Get();
  void Register(int32_t id, Factory factory) { m_factories[id] = std::move(factory); }
  // The dialog of an id (not shown), or null when nothing is registered or the table is refused.
  wxDialog* Create(int32_t id, wxWindow* parent) const;

 private:
  std::map<int32_t, Factory> m_factories;
};

// A dialog opened for a test: shown without a modal loop, destroyed with this object.
struct KwOpenedDialog {
  KwOpenedDialog() = default;
  explicit KwOpenedDialog(wxDialog* d) : dialog(d) {}
  KwOpenedDialog(KwOpenedDialog&& o) noexcept : dialog(o.dialog), probe(std::move(o.probe)) { o.dialog = nullptr; }
  ~KwOpenedDialog();
  KwOpenedDialog& operator=(KwOpenedDialog&&) = delete;
  wxDialog* dialog = nullptr;
  KwDialogProbe probe;
  // The table id the dialog was ended with (0 while it runs).
  int32_t Result() const;
};

// Opens dialog `id` (factory or table) modelessly, lets it lay out and answers it with a probe
// of its controls; dialog is null when the id is unknown.
KwOpenedDialog OpenDialogForTest(int32_t id, wxWindow* parent = nullptr);
