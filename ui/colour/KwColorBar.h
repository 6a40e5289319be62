#pragma once
// The colour bar: a palette of colour cells as a control of a dialog (the colour selection of
// the symbology settings shows one), with the document-colours group and an entry that opens
// the colour dialog on the bar's page. The class is in the class registry (schema 1), as
// files name it. ui/colour/wx/KwColorBarWnd.h is the wx control, registered for control tables
// under the window class "KwColorBar".
#include <cstdint>
#include <vector>

#include "foundation/KwClassRegistry.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

class KwColorBar : public KwObject {
 public:
  KwColorBar();
  static const KwRuntimeClass& ClassKwColorBar();

  // 24 pixels at 96 dpi, scaled to the screen.
  int CellSize() const { return m_cellSize; }
  int DialogPage() const { return m_dialogPage; }
  void SetDialogPage(int page) { m_dialogPage = page; }
  // Reads the document colours (ui/colour/KwColorHistory.h).
  void LoadDocumentColors();
  const KwString& DocumentTitle() const { return m_title; }
  const std::vector<COLORREF>& DocumentColors() const { return m_colors; }
  void SetDocumentColors(KwString title, std::vector<COLORREF> colors) {
    m_title = std::move(title);
    m_colors = std::move(colors);
  }
  // The size the bar needs with ten columns: c = cell + 1, r = 2 + document colours / 10 rows;
  // 10c + 2 margins wide, rc + (r - 1)c / 4 + c high.
  SIZE CalcSize(int horizontalMargin) const;
  // The colour dialog of the bar's "other" entry: KwChooseColor on the bar's page.
  int RunColorDialog(COLORREF initial, COLORREF& result) const;

 private:
  int m_dialogPage = 0;
  int m_cellSize;
  KwString m_title;
  std::vector<COLORREF> m_colors;
};
