#pragma once
// The layer tree's two small settings dialogs: the label font dialog (2013, "外部データ名称等
// 表示設定": per item kind the labelled fields, font, colour and size mode) and the
// displacement display dialog (2048, "転位表示設定": which classes of displaced lines show).
// Their data and what they change live in LayerFontDialog.h and DisplacementDisplay.h.
#include "app/layers/DisplacementDisplay.h"
#include "app/layers/LayerFontDialog.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class VltLayer;
class VltMgr;

KwDialogTable LayerFontDlgTable();
KwDialogTable DPlaceDlgTable();

class CLayerFontDlg : public KwDialogBase {
 public:
  CLayerFontDlg(wxWindow* parent, LayerFontData& data);
  void OnInitDialog() override;
  // Font button of section 0-2: the font dialog on a copy of the section's font.
  void OnFontButton(int32_t section);
  void UpdateFontLabels();

 protected:
  void DoDataExchange(KwDataExchange& dx) override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  LayerFontData& m_data;
  std::array<std::vector<LayerFontListEntry>, 3> m_lists;
};

class CDPlaceDlg : public KwDialogBase {
 public:
  CDPlaceDlg(wxWindow* parent, DisplacementChoice& choice);
  void OnInitDialog() override;

 protected:
  void DoDataExchange(KwDataExchange& dx) override;

 private:
  DisplacementChoice& m_choice;
};

// The layer tree's label font command: 1 when something changed.
int32_t RunLayerFontDialogWx(VltLayer* layer, wxWindow* parent);
// Registers the document's displacement display command (the dialog over its project).
void RegisterDisplacementCommand();
