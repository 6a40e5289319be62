#include "ui/controls/KwBackstage.h"

void KwBackstage::AddCommand(const KwString& label, uint32_t command) { m_entries.push_back({label, command, -1}); }

int KwBackstage::AddPage(const KwString& label) {
  m_entries.push_back({label, 0, m_pages});
  return m_pages++;
}

bool KwBackstage::IsEnabled(size_t index) const {
  if (index >= m_entries.size()) return false;
  const KwBackstageEntry& e = m_entries[index];
  return e.command == 0 || m_router.UpdateState(e.command).enabled;
}

KwBackstage::Outcome KwBackstage::Activate(size_t index) {
  if (!IsEnabled(index)) return Outcome::kNothing;
  if (m_entries[index].command != 0) return Outcome::kClose;
  m_selected = static_cast<int>(index);
  return Outcome::kShowPage;
}

bool KwBackstage::Run(size_t index) const {
  return index < m_entries.size() && m_entries[index].command != 0 && IsEnabled(index) &&
         m_router.Route(m_entries[index].command);
}

size_t KwBackstage::NextEnabled(size_t from, int step) const {
  const size_t n = m_entries.size();
  for (size_t i = 1; i <= n; ++i) {
    const size_t at = (from + n + (step < 0 ? n - i % n : i)) % n;
    if (IsEnabled(at)) return at;
  }
  return from;
}
