#pragma once
// The colour by code dialog (1837, "コード分類によるカラー設定"): key field, the classes with
// their colours (double click: the colour selection), transparency, line width, and colour
// set files. The logic is ColorByCodeLogic; RunColorByCodeDialog is the layer tree's command.
#include "app/layers/symbology/ColorByCode.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class KwOwnerDrawList;
class VltLayer;

KwDialogTable MakeColorCDDlgTable();

class CMakeColorCDDlg : public KwDialogBase {
 public:
  explicit CMakeColorCDDlg(wxWindow* parent);
  ColorByCodeLogic data;

  KwOwnerDrawList* ClassList() const;
  void OnInitDialog() override;
  // The class row double-clicked: the colour selection for that class.
  void OnDblclkClassList();
  void OnSelchangeKeyField();

 protected:
  intptr_t OnWindowMessage(const KwMessage& message) override;
  void DoDataExchange(KwDataExchange& dx) override;

 private:
  void FillClassList();
  void OnLoadSettings();
  void OnSaveSettings();
};

// Opens the dialog for the layer's table of the item kind (1 lines, 3 polygons) and applies
// it; 1 when rules were applied (the caller redraws).
int RunColorByCodeDialog(VltLayer* layer, int32_t kind, wxWindow* parent = nullptr);
