#pragma once
// The icon selection dialog (2002, "表示アイコンの選択"): the point patterns of a rule set in
// an owner-drawn drop-down list, each with its picture and name, and an optional icon size.
#include "app/layers/symbology/RenderPatLogic.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class KwOwnerDrawCombo;

KwDialogTable RenderPatDlgTable();

class CRenderPatDlg : public KwDialogBase {
 public:
  explicit CRenderPatDlg(wxWindow* parent);
  RenderPatLogic data;

  KwOwnerDrawCombo* Combo() const;
  void OnInitDialog() override;

 protected:
  intptr_t OnWindowMessage(const KwMessage& message) override;
  void DoDataExchange(KwDataExchange& dx) override;

 private:
  void OnDefaultSizeClicked();
  int m_defaultSize = 0;
};
