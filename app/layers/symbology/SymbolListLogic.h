#pragma once
// What the icon list dialog knows apart from its window: the icons on its tabs (copied from
// the standard icon set), which tab and icon an icon code shows first, and the code the
// dialog answers. The wx dialog (wx/CSymbolListDlg.h) only binds controls to it.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/render/RenderParams.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

inline constexpr char16_t kSymbolListSection[] = u"SymbolListDlg";

class SymbolListLogic {
 public:
  static constexpr int kTabs = 5;

  // Caller's settings.
  KwString caption;
  COLORREF listBackground = 0;
  int showSize = 0;
  int showSelection = 0;
  int showNoIcon = 0;
  int selectedCount = 0;
  int selectedOnly = 1;  // "Sel"
  int32_t iconId = 0;    // in: current code; out: chosen, -1 no icon, 0 nothing
  int tab = 0;           // "Radio", written only
  int factorIndex = 1;   // "Size": 0.5, 1.0, 1.5, 2.0
  int noIcon = 0;

  std::array<std::vector<int32_t>, kTabs> tabCodes;
  std::array<std::vector<KwString>, kTabs> tabCaptions;

  // Reads "Sel" and "Size" from the settings.
  SymbolListLogic();

  // A copy of `standard`, its icons (codes 0 or more) on tab 0; false without a set.
  bool LoadIcons(const RenderParams* standard);
  RenderParams* Rules() const { return m_rules.get(); }
  // The first tab listing the icon id, else 0; sets `tab`.
  int ChooseTab();
  // Positions of the current tab's list that show an icon, and the position to select (the
  // one whose code is the icon id, else 0).
  std::vector<int> ListedPositions() const;
  int InitialPosition() const;
  // The caption of a position of the current tab (empty beyond it).
  KwString TipText(int position) const;
  // Saving: writes "Radio", "Sel", "Size" and sets the icon id from the selected position of
  // the current tab (-1 none selected).
  void Save(int selectedPosition);
  // Whether a double click on `selectedPosition` ends the dialog (after saving).
  bool DoubleClickEnds(int selectedPosition);
  // The multiplier of a factor index, clamped to the four entries.
  static double FactorOf(int factorIndex);

 private:
  std::unique_ptr<RenderParams> m_rules;
};
