#include "ui/dialogs/KwPathListBox.h"

#include "foundation/KwCharClass.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiSystem.h"

const KwDroppedFiles* KwDroppedFilesOf(const KwMessage& message) {
  if (message.message != kKwPathListDropMessage) return nullptr;
  return reinterpret_cast<const KwDroppedFiles*>(message.lParam);
}

namespace {

bool IsLowSurrogate(char16_t c) { return KwIsSurrogate(c) && !KwIsHighSurrogate(c); }

}  // namespace

KwString KwPathEllipsis(const gfx::DC& dc, KwStringView path, int width) {
  if (dc.GetTextExtent(path).cx <= width) return KwString(path);
  const size_t sep = path.find_last_of(u"\\/");
  const KwStringView tail = sep == KwStringView::npos ? KwStringView() : path.substr(sep);
  const KwStringView head = sep == KwStringView::npos ? path : path.substr(0, sep);
  auto candidate = [&](size_t keep) { return KwString(head.substr(0, keep)) + u"..." + KwString(tail); };
  // The longest beginning that fits (the widths grow with it); a surrogate pair stays whole.
  size_t low = 0, high = head.size();
  while (low < high) {
    size_t mid = (low + high + 1) / 2;
    if (mid < head.size() && IsLowSurrogate(head[mid])) --mid;
    if (mid <= low) break;
    if (dc.GetTextExtent(candidate(mid)).cx <= width) low = mid;
    else high = mid - 1;
  }
  if (low > 0 && low < head.size() && IsLowSurrogate(head[low])) --low;
  return candidate(low);
}

int KwPathListBox::AddString(const KwString& path) { return InsertString(-1, path); }

int KwPathListBox::InsertString(int index, const KwString& path) {
  if (index < 0 || index > GetCount()) index = GetCount();
  m_items.insert(m_items.begin() + index, path);
  m_selected.insert(m_selected.begin() + index, false);
  return index;
}

bool KwPathListBox::DeleteString(int index) {
  if (index < 0 || index >= GetCount()) return false;
  m_items.erase(m_items.begin() + index);
  m_selected.erase(m_selected.begin() + index);
  return true;
}

void KwPathListBox::ResetContent() {
  m_items.clear();
  m_selected.clear();
}

KwString KwPathListBox::GetText(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : KwString();
}

bool KwPathListBox::GetSel(int index) const { return index >= 0 && index < GetCount() && m_selected[static_cast<size_t>(index)]; }

bool KwPathListBox::SetSel(int index, bool selected) {
  if (index == -1) {
    m_selected.assign(m_items.size(), selected);
    return true;
  }
  if (index < 0 || index >= GetCount()) return false;
  m_selected[static_cast<size_t>(index)] = selected;
  return true;
}

std::vector<int> KwPathListBox::GetSelItems() const {
  std::vector<int> out;
  for (int i = 0; i < GetCount(); ++i)
    if (m_selected[static_cast<size_t>(i)]) out.push_back(i);
  return out;
}

void KwPathListBox::DrawItem(gfx::DC& dc, const RECT& rc, int index, bool selected, bool focus) const {
  if (index < 0) {
    if (focus) {  // the empty list shows where the focus is
      const gfx::Pen oldPen = dc.SelectObject(gfx::Pen::Create(gfx::PS_DOT, 1, KwGetSysColor(COLOR_WINDOWTEXT)));
      const gfx::Brush oldBrush = dc.SelectObject(gfx::Stock::NullBrush());
      dc.Rectangle(rc.left, rc.top, rc.right, rc.bottom);
      dc.SelectObject(oldBrush);
      dc.SelectObject(oldPen);
    }
    return;
  }
  if (index >= GetCount()) return;
  const COLORREF text = KwGetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
  const COLORREF back = KwGetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  dc.FillRgn(gfx::Region::FromRect(rc.left, rc.top, rc.right, rc.bottom), gfx::Brush::Solid(back));
  RECT box = rc;
  const KwString shown = KwPathEllipsis(dc, m_items[static_cast<size_t>(index)], rc.right - rc.left);
  const COLORREF oldText = dc.SetTextColor(text);
  const gfx::BkMode oldMode = dc.SetBkMode(gfx::TRANSPARENT);
  dc.DrawText(shown, box, gfx::DT_SINGLELINE | gfx::DT_VCENTER);
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldText);
}

intptr_t KwPathListBox::OnDropFiles(const std::vector<KwString>& paths) {
  if (!sink) return 0;
  KwDroppedFiles files{paths};
  return sink(KwMessage{kKwPathListDropMessage, m_id, static_cast<uintptr_t>(static_cast<uint32_t>(m_id)),
                        reinterpret_cast<intptr_t>(&files)});
}
