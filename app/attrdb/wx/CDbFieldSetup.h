#pragma once
// The field setup dialog (2067 "フィールド設定") with its field list grid, the field name
// dialog (2095 "フィールドプロパティ"), and the field setup of a layer's item kind that the
// layers panel opens.
#include <wx/grid.h>

#include "app/attrdb/DbFieldSetupLogic.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class VltLayer;
class VltDb;

KwDialogTable DbFieldSetupTable();
KwDialogTable DbFieldEditTable();

// The list of fields: name, display flag and popup flag per row.
class DbFieldSetupCug : public wxGrid {
 public:
  DbFieldSetupCug(wxWindow* parent, int id, DbFieldSetupLogic& logic);
  ~DbFieldSetupCug() override;
  // Rebuilds the rows and repaints.
  void Reload();
  DbFieldSetupLogic& Logic() { return m_logic; }
  const wxBitmap& CheckImage() const { return m_check; }

 private:
  void OnLeft(int col, int row, bool ctrl, bool shift);
  void StartFieldDrag();
  DbFieldSetupLogic& m_logic;
  class Table;
  Table* m_table;
  wxBitmap m_check;
  bool m_pendingDrag = false;
  wxPoint m_dragFrom;
  friend class DbFieldSetupDropTarget;
};

class CDbFieldEdit : public KwDialogBase {
 public:
  explicit CDbFieldEdit(wxWindow* parent);
  KwString name;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
};

class CDbFieldSetup : public KwDialogBase {
 public:
  explicit CDbFieldSetup(wxWindow* parent);
  void SetDb(VltDb* table, int32_t itemKind) { logic.SetDb(table, itemKind); }
  void ApplyToDb() { logic.ApplyToDb(); }
  DbFieldSetupLogic logic;
  DbFieldSetupCug* Grid() const { return m_grid; }
  void OnAdd();
  void OnDelete();
  void EditField(int32_t field);
  void OnFont();

 protected:
  void OnInitDialog() override;
  void DoDataExchange(KwDataExchange& dx) override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  void ShowFontText();
  DbFieldSetupCug* m_grid = nullptr;
};

// The field setup of one item kind of a layer (4 points, 1 arcs, 3 polygons): 1 on OK, with
// the table changed under one undo step and the display font written back; 0 on cancel.
int EditLayerFields(VltLayer* layer, int32_t kind, wxWindow* parent = nullptr);

// Registers dialogs 2067 and 2095 (tables and factories).
void RegisterFieldSetupDialogs();
