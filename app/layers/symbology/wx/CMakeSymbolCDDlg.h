#pragma once
// The icons by code dialog (2068, "コード分類によるアイコンパターン設定"): key field, one row per
// code or value with its icon (double click: the icon list), factor, and icon set files. The
// logic is IconByCodeLogic; RunIconByCodeDialog is the layer tree's command.
#include "app/layers/symbology/IconByCode.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class KwOwnerDrawList;

KwDialogTable MakeSymbolCDDlgTable();

class CMakeSymbolCDDlg : public KwDialogBase {
 public:
  explicit CMakeSymbolCDDlg(wxWindow* parent);
  IconByCodeLogic data;

  KwOwnerDrawList* RowList() const;
  void OnInitDialog() override;
  void OnSelchangeKeyField();
  void OnDblclkClassList();

 protected:
  intptr_t OnWindowMessage(const KwMessage& message) override;
  void DoDataExchange(KwDataExchange& dx) override;

 private:
  void FillRows();
  void OnLoadSettings();
  void OnSaveSettings();
};

// Opens the dialog for the layer's point table (kind 4) and stores the chosen icons; 1 when
// confirmed and stored.
int RunIconByCodeDialog(VltLayer* layer, int32_t kind, wxWindow* parent = nullptr);
