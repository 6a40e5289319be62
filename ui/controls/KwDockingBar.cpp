#include "ui/controls/KwDockingBar.h"

#include <algorithm>

namespace {
KwDockingBarSettings& Current() {
  static KwDockingBarSettings settings;
  return settings;
}
}  // namespace

const KwDockingBarSettings& KwGetDockingBarSettings() { return Current(); }
void KwSetDockingBarSettings(const KwDockingBarSettings& settings) { Current() = settings; }

KwDockingBar::KwDockingBar() : m_min{KwDockingBarMinWidth(), KwDockingBarMinHeight()} {}

SIZE KwDockingBar::InitialSize(SIZE requested) const {
  // A minimum above the maximum would make clamp undefined; the minimum wins, as it would
  // when the kit grows a pane to its minimum.
  auto limit = [](int value, int lo, int hi) { return std::max(lo, std::min(value, hi)); };
  return SIZE{limit(requested.cx, m_min.cx, m_max.cx), limit(requested.cy, m_min.cy, m_max.cy)};
}

bool KwDockingBar::CanBeClosed() const { return (KwGetDockingBarSettings().captionButtons & kDockingCloseButton) != 0; }
bool KwDockingBar::HasPaneMenu() const { return (KwGetDockingBarSettings().captionButtons & kDockingMenuButton) != 0; }
