#pragma once
// The colour selection dialog (1105, "カラー選択"): a palette, a swatch of the chosen colour
// with its components as text, and the "非表示" flag. Opened for one class of the colour by
// code dialog, at the mouse cursor.
#include "ui/dialogs/wx/KwDialogBase.h"

class KwColorBarWnd;

KwDialogTable ColorSelDlgTable();

class CColorSelDlg : public KwDialogBase {
 public:
  explicit CColorSelDlg(wxWindow* parent);

  int hidden = 0;
  COLORREF color = 0;
  POINT position{0, 0};
  int placeAtPoint = 0;
  int cmykText = 0;

  KwColorBarWnd* Palette() const;
  void OnInitDialog() override;
  bool Show(bool show = true) override;

 protected:
  intptr_t OnWindowMessage(const KwMessage& message) override;
  void DoDataExchange(KwDataExchange& dx) override;

 private:
  void OnColorChosen();
};
