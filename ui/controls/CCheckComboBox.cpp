#include "ui/controls/CCheckComboBox.h"

namespace {
// The list separator of the Japanese systems; the platform has no locale setting for it.
constexpr char16_t kListSeparator[] = u",";
}  // namespace

int CCheckComboBox::AddString(const KwString& text) {
  m_items.push_back({text, 0});
  return GetCount() - 1;
}

bool CCheckComboBox::SetItemText(int index, const KwString& text) {
  if (index < 0 || index >= GetCount()) return false;
  m_items[static_cast<size_t>(index)].text = text;
  return true;
}

int CCheckComboBox::SetCheck(int index, int check) {
  if (index < 0 || index >= GetCount()) return CB_ERR;
  m_items[static_cast<size_t>(index)].check = check;
  m_textValid = false;
  if (m_invalidate) m_invalidate();
  return 0;
}

int CCheckComboBox::GetCheck(int index) const {
  return index < 0 || index >= GetCount() ? CB_ERR : m_items[static_cast<size_t>(index)].check;
}

KwString CCheckComboBox::Separator() {
  KwString separator = kListSeparator;
  if (separator.empty()) separator = u";";
  while (!separator.empty() && (separator.back() == u' ' || separator.back() == u'\t')) separator.pop_back();
  return separator + u" ";
}

void CCheckComboBox::RecalcText() {
  if (m_textValid) return;
  const KwString separator = Separator();
  KwString text;
  for (const Item& item : m_items) {
    if (!item.check) continue;
    if (!text.empty()) text += separator;
    text += item.text;
  }
  m_text = std::move(text);
  m_textValid = true;
}

const KwString& CCheckComboBox::GetWindowText() {
  RecalcText();
  return m_text;
}

void CCheckComboBox::Toggle(int index) {
  SetCheck(index, !GetCheck(index));
  if (m_sink) m_sink(KwCommandMessage(m_id, CBN_SELCHANGE, m_handle));
}

bool CCheckComboBox::OnListChar(char16_t ch, int highlighted) {
  if (ch != u' ') return false;
  if (highlighted >= 0 && highlighted < GetCount()) Toggle(highlighted);
  return true;
}

int CCheckComboBox::OnListLButtonDown(POINT point, SIZE listClient, int topIndex, int itemHeight) {
  if (point.x < 0 || point.y < 0 || point.x >= listClient.cx || point.y >= listClient.cy || itemHeight <= 0) return -1;
  const int index = topIndex + point.y / itemHeight;
  if (index < 0 || index >= GetCount()) return -1;  // the blank below the last item
  Toggle(index);
  return index;
}
