#pragma once
// Dialogs as declarative control tables. A dialog is a list of controls, each with its id,
// kind, text, list items, state, row and an optional size in dialog units; the wx binding
// builds sizers from it in table order (ui/base/wx/KwTableDialog.h). Texts are shown exactly
// as the table holds them. The ids stay the program's own: 1 (OK), 2 (Cancel) and 57670
// (Help) stand for the toolkit's OK, Cancel and Help, every other id is used as it is, and
// ids inside the toolkit's reserved range are refused.
//
// A control of the library's own (the gradient editor, ...) is a Custom control naming the
// window class it registered (ui/base/wx/KwTableDialog.h, KwCustomControls); the dialog finds
// the made window with Control(id) and the owner attaches its logic to it.
//
// Layout: controls with the same row number sit side by side in one row; rows are stacked in
// the order their first control appears. A control whose `group` names a group box sits in
// that box instead, in the box's own rows. A row of buttons only is right-aligned.
//
// How later code uses it: a dialog's issue writes its table as a function returning
// KwDialogTable, registers it at start-up (KwDialogTables::Register(id, fn)), keeps its
// data and validation in a plain class over the control ids, and opens it through the wx
// binding; tests open it with OpenDialogForTest(id) and read the probe.
//
//   KwDialogTable NameDlgTable() {
//     return {2010, u"名前の入力", {
//       {-1, KwControlKind::Static, u"名前(&N):", {}, 0, 0},
//       {2101, KwControlKind::Edit, u"", {}, 0, 0, {120, 12}},
//       {1, KwControlKind::Button, u"OK", {}, kKwDefault, 1},
//       {2, KwControlKind::Button, u"キャンセル", {}, 0, 1}}};
//   }
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

enum class KwControlKind {
  Static,         // a text label
  GroupBox,       // a framed, titled box holding the controls whose group is its id
  Edit,           // one line of text
  MultiLineEdit,  // several lines of text
  Button,         // a push button
  CheckBox,
  RadioButton,    // radio buttons of one row or box form one group
  ComboBox,       // a list with an editable text field
  DropList,       // a list to choose from, not editable
  ListBox,
  Slider,         // range 0 to 100 until the dialog sets another
  Spin,           // a number field with arrows, range 0 to 100 until set
  Progress,       // a progress bar, range 0 to 100
  Image,          // a picture the dialog sets
  Separator,      // a horizontal line
  Custom,         // a control of the library registered under a window-class name (className)
};
inline constexpr int kControlKindCount = 16;
const char16_t* KwControlKindName(KwControlKind kind);

// Control states.
inline constexpr uint32_t kKwHidden = 0x01;
inline constexpr uint32_t kKwDisabled = 0x02;
inline constexpr uint32_t kKwChecked = 0x04;   // check and radio boxes
inline constexpr uint32_t kKwDefault = 0x08;   // the default push button
inline constexpr uint32_t kKwReadOnly = 0x10;  // edits and combo boxes

// The program's ids of the three standard buttons, and the id of controls that have none.
inline constexpr int32_t IDOK = 1;
inline constexpr int32_t IDCANCEL = 2;
inline constexpr int32_t ID_HELP = 57670;
inline constexpr int32_t IDC_STATIC = -1;
// The toolkit keeps these ids for itself; a table may not use them.
inline constexpr int32_t kReservedIdFirst = 4999;
inline constexpr int32_t kReservedIdLast = 5999;

struct KwControlDef {
  int32_t id = IDC_STATIC;
  KwControlKind kind = KwControlKind::Static;
  KwString text = {};
  std::vector<KwString> items = {};
  uint32_t state = 0;
  int row = 0;
  SIZE size = {};     // dialog units; 0 keeps the control's natural width or height
  int32_t group = 0;  // the id of the group box the control sits in; 0 none
  KwString className = {};  // Custom: the window class ("MFCGradientCtrl")
};

// Dialog styles.
inline constexpr uint32_t kKwResizable = 0x01;

struct KwDialogTable {
  int32_t id = 0;  // the template id, also the dialog's help id
  KwString title = {};
  std::vector<KwControlDef> controls = {};
  uint32_t style = 0;
};

// Why a table cannot be built (a reserved or repeated id, a group that names no group box),
// or nothing when it can.
std::optional<KwString> KwCheckDialogTable(const KwDialogTable& table);

// The rows of one container (the dialog, or a group box) in table order: each row lists the
// indexes of its controls into table.controls, in table order.
std::vector<std::vector<size_t>> KwTableRows(const KwDialogTable& table, int32_t group);

// What a built dialog shows, control by control in table order: the toolkit's state read
// back, not the table's.
struct KwControlProbe {
  int32_t id = IDC_STATIC;
  KwControlKind kind = KwControlKind::Static;
  KwString text;
  std::vector<KwString> items;
  bool shown = false;
  bool enabled = false;
  bool checked = false;
  RECT rect{};  // in the dialog's client area, pixels
};

struct KwDialogProbe {
  int32_t id = 0;
  KwString title;
  std::vector<KwControlProbe> controls;
  const KwControlProbe* Find(int32_t id) const;
};

// The control tables of the program, by template id.
class KwDialogTables {
 public:
  using Factory = std::function<KwDialogTable()>;
  // The tables of the current Runtime (made on first use).
  static KwDialogTables& Get();
  void Register(int32_t id, Factory factory) { m_factories[id] = std::move(factory); }
  bool Has(int32_t id) const { return m_factories.count(id) != 0; }
  std::optional<KwDialogTable> Make(int32_t id) const;

 private:
  std::map<int32_t, Factory> m_factories;
};
