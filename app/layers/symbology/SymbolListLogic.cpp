#include "app/layers/symbology/SymbolListLogic.h"

#include <algorithm>

#include "foundation/KwProfile.h"

SymbolListLogic::SymbolListLogic() {
  selectedOnly = KwGetProfileInt(kSymbolListSection, u"Sel", 1);
  factorIndex = std::clamp(KwGetProfileInt(kSymbolListSection, u"Size", 1), 0, 3);
}

bool SymbolListLogic::LoadIcons(const RenderParams* standard) {
  if (!standard) return false;
  m_rules.reset(RenderParams::Dup(standard));
  if (!m_rules) return false;
  for (int i = 0; i < m_rules->GetPntPatCount(); ++i) {
    const PntPat* pat = m_rules->GetPntPat(i, 0, nullptr);
    if (!pat || pat->Range0 < 0) continue;
    tabCodes[0].push_back(pat->Range0);
    tabCaptions[0].push_back(pat->CaptionText());
  }
  return true;
}

int SymbolListLogic::ChooseTab() {
  tab = 0;
  for (int t = 0; t < kTabs; ++t)
    if (std::find(tabCodes[t].begin(), tabCodes[t].end(), iconId) != tabCodes[t].end()) {
      tab = t;
      break;
    }
  return tab;
}

std::vector<int> SymbolListLogic::ListedPositions() const {
  std::vector<int> out;
  if (!m_rules) return out;
  const auto& codes = tabCodes[static_cast<size_t>(tab)];
  for (size_t i = 0; i < codes.size(); ++i) {
    const PntPat* pat = m_rules->GetPntPat(codes[i], 1, nullptr);
    if (pat && pat->Range0 >= 0) out.push_back(static_cast<int>(i));
  }
  return out;
}

int SymbolListLogic::InitialPosition() const {
  const auto& codes = tabCodes[static_cast<size_t>(tab)];
  for (int i : ListedPositions())
    if (codes[static_cast<size_t>(i)] == iconId) return i;
  return 0;
}

KwString SymbolListLogic::TipText(int position) const {
  const auto& captions = tabCaptions[static_cast<size_t>(tab)];
  if (position < 0 || position >= static_cast<int>(captions.size())) return {};
  return captions[static_cast<size_t>(position)];
}

void SymbolListLogic::Save(int selectedPosition) {
  KwWriteProfileInt(kSymbolListSection, u"Radio", tab);
  KwWriteProfileInt(kSymbolListSection, u"Sel", selectedOnly);
  KwWriteProfileInt(kSymbolListSection, u"Size", factorIndex);
  iconId = 0;
  const auto& codes = tabCodes[static_cast<size_t>(tab)];
  if (selectedPosition >= 0 && selectedPosition < static_cast<int>(codes.size()))
    iconId = codes[static_cast<size_t>(selectedPosition)];
  if (noIcon) iconId = -1;
}

bool SymbolListLogic::DoubleClickEnds(int selectedPosition) {
  Save(selectedPosition);
  return iconId >= 0;
}

double SymbolListLogic::FactorOf(int index) { return 0.5 + 0.5 * std::clamp(index, 0, 3); }
