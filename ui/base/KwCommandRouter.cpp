#include "ui/base/KwCommandRouter.h"

#include <utility>

void KwCommandTable::On(uint32_t id, std::function<void()> handler) {
  m_commands.push_back({id, id, [h = std::move(handler)](uint32_t) { h(); }});
}

void KwCommandTable::OnRange(uint32_t first, uint32_t last, Handler handler) {
  if (first > last) std::swap(first, last);
  m_commands.push_back({first, last, std::move(handler)});
}

void KwCommandTable::OnUpdate(uint32_t id, UpdateHandler handler) { OnUpdateRange(id, id, std::move(handler)); }

void KwCommandTable::OnUpdateRange(uint32_t first, uint32_t last, UpdateHandler handler) {
  if (first > last) std::swap(first, last);
  m_updates.push_back({first, last, std::move(handler)});
}

const KwCommandTable::Handler* KwCommandTable::FindCommand(uint32_t id) const {
  for (const auto& e : m_commands)
    if (id >= e.first && id <= e.last) return &e.handler;
  return nullptr;
}

bool KwCommandTable::Execute(uint32_t id) const {
  const Handler* h = FindCommand(id);
  if (!h) return false;
  (*h)(id);
  return true;
}

bool KwCommandTable::Update(KwCmdUI& ui) const {
  for (const auto& e : m_updates)
    if (ui.id >= e.first && ui.id <= e.last) {
      e.handler(ui);
      return true;
    }
  return false;
}

bool KwCommandRouter::Route(uint32_t id) const {
  for (const KwCommandTable* table : m_chain)
    if (table && table->Execute(id)) return true;
  return false;
}

KwCmdUI KwCommandRouter::UpdateState(uint32_t id) const {
  KwCmdUI ui;
  ui.id = id;
  // An update handler starts from whether the chain handles the command at all.
  for (const KwCommandTable* table : m_chain)
    if (table && table->HandlesCommand(id)) {
      ui.enabled = true;
      break;
    }
  for (const KwCommandTable* table : m_chain)
    if (table && table->Update(ui)) break;
  return ui;
}
