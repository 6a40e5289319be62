#include "ui/colour/KwColorButton.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/KwProfile.h"
#include "ui/colour/KwColorHistory.h"

bool KwUserLanguageIsJapanese() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) return v[0] == 'j' && v[1] == 'a';
  }
  return false;
}

const std::vector<COLORREF>& KwStandardColors() {
  // Four rows of ten: greys from black to white, then full, dark and light hues.
  static const std::vector<COLORREF> colors = {
      RGB(0, 0, 0),       RGB(64, 64, 64),    RGB(96, 96, 96),    RGB(128, 128, 128), RGB(160, 160, 160),
      RGB(192, 192, 192), RGB(208, 208, 208), RGB(224, 224, 224), RGB(240, 240, 240), RGB(255, 255, 255),
      RGB(255, 0, 0),     RGB(255, 128, 0),   RGB(255, 255, 0),   RGB(128, 255, 0),   RGB(0, 255, 0),
      RGB(0, 255, 255),   RGB(0, 128, 255),   RGB(0, 0, 255),     RGB(128, 0, 255),   RGB(255, 0, 255),
      RGB(128, 0, 0),     RGB(128, 64, 0),    RGB(128, 128, 0),   RGB(64, 128, 0),    RGB(0, 128, 0),
      RGB(0, 128, 128),   RGB(0, 64, 128),    RGB(0, 0, 128),     RGB(64, 0, 128),    RGB(128, 0, 128),
      RGB(255, 192, 192), RGB(255, 224, 192), RGB(255, 255, 192), RGB(224, 255, 192), RGB(192, 255, 192),
      RGB(192, 255, 255), RGB(192, 224, 255), RGB(192, 192, 255), RGB(224, 192, 255), RGB(255, 192, 255),
  };
  return colors;
}

SIZE KwColorPopupModel::Layout(int cell, int textHeight) {
  m_items.clear();
  const int pad = 4;
  const int cols = std::clamp(columns, 1, 1000);
  const int width = cols * cell;
  int y = pad;
  if (automatic) {
    m_items.push_back({KwColorPopupItem::kAutomatic, automaticColor, RECT{pad, y, pad + width, y + textHeight + 4},
                       automaticText});
    y += textHeight + 4 + pad;
  }
  auto grid = [&](const std::vector<COLORREF>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
      const int col = static_cast<int>(i % static_cast<size_t>(cols)), row = static_cast<int>(i / static_cast<size_t>(cols));
      const RECT r{pad + col * cell, y + row * cell, pad + (col + 1) * cell, y + (row + 1) * cell};
      m_items.push_back({KwColorPopupItem::kColor, list[i], r, {}});
    }
    const int rows = static_cast<int>((list.size() + static_cast<size_t>(cols) - 1) / static_cast<size_t>(cols));
    y += rows * cell + pad;
  };
  grid(colors.empty() ? KwStandardColors() : colors);
  if (!documentColors.empty()) {
    m_items.push_back({KwColorPopupItem::kTitle, kKwNoColor, RECT{pad, y, pad + width, y + textHeight}, documentTitle});
    y += textHeight + 2;
    grid(documentColors);
  }
  if (other) {
    m_items.push_back({KwColorPopupItem::kOther, kKwNoColor, RECT{pad, y, pad + width, y + textHeight + 4}, otherText});
    y += textHeight + 4 + pad;
  }
  return SIZE{width + 2 * pad, y};
}

const KwColorPopupItem* KwColorPopupModel::HitTest(POINT p) const {
  for (const KwColorPopupItem& item : m_items)
    if (item.kind != KwColorPopupItem::kTitle && p.x >= item.rect.left && p.x < item.rect.right &&
        p.y >= item.rect.top && p.y < item.rect.bottom)
      return &item;
  return nullptr;
}

KwColorButton::KwColorButton(int32_t id) : m_id(id) {
  m_columns = std::clamp(KwGetProfileInt(u"SystemEnvMgr", u"ColorCustomNum", 10), 10, 40);
  m_ownDialog = KwGetProfileInt(u"SystemEnvMgr", u"StdColorDlg", 0) == 0;
}

void KwColorButton::SetOtherEntry(int flag) {
  m_otherText = flag ? KwString(KwUserLanguageIsJapanese() ? u"その他" : u"Other") : KwString();
}

void KwColorButton::SetAutomaticEntry(COLORREF color) {
  m_automatic = color;
  m_automaticText = (color >> 24) == 0 ? KwString(KwUserLanguageIsJapanese() ? u"自動" : u"Automatic") : KwString();
}

KwColorPopupModel KwColorButton::PopupModel() const {
  KwColorPopupModel model;
  model.columns = m_columns;
  model.automatic = HasAutomaticEntry();
  model.automaticColor = m_automatic;
  model.automaticText = m_automaticText;
  model.other = HasOtherEntry();
  model.otherText = m_otherText;
  model.selected = m_color;
  KwLoadCustomColors(model.documentTitle, model.documentColors);
  return model;
}

void KwColorButton::OnColorChosen(COLORREF color) {
  m_color = color;
  if (!sink) return;
  sink(KwCommandMessage(m_id, BN_CLICKED));
  if (colorMessage != 0)
    sink(KwMessage{colorMessage, m_id, static_cast<uintptr_t>(static_cast<uint32_t>(m_id)), static_cast<intptr_t>(color)});
}
