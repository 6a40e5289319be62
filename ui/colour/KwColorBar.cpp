#include "ui/colour/KwColorBar.h"

#include "foundation/KwWinApi.h"
#include "ui/colour/KwChooseColor.h"
#include "ui/colour/KwColorHistory.h"

KwColorBar::KwColorBar() : m_cellSize(KwScaleByDpi(24)) {}

const KwRuntimeClass& KwColorBar::ClassKwColorBar() {
  static const KwRuntimeClass info{u"KwColorBar", 1, false, [] { return std::unique_ptr<KwObject>(new KwColorBar()); }};
  return info;
}

void KwColorBar::LoadDocumentColors() { KwLoadCustomColors(m_title, m_colors); }

SIZE KwColorBar::CalcSize(int horizontalMargin) const {
  const int c = m_cellSize + 1;
  const int r = 2 + static_cast<int>(m_colors.size()) / 10;
  return SIZE{10 * c + 2 * horizontalMargin, r * c + ((r - 1) * c) / 4 + c};
}

int KwColorBar::RunColorDialog(COLORREF initial, COLORREF& result) const {
  return KwChooseColor(initial, &result, m_dialogPage);
}
