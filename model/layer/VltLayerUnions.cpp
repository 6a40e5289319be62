// Unions of a layer: finding an item's union, listing members with the pilot first,
// adding unions, the pilot, deleting and purging, renumbering members, and grouping items
// that touch.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "model/layer/VltLayer.h"

int32_t VltLayer::FindUnionOfMember(int32_t memberKind, int32_t itemId, int32_t* isPilot) const {
  const int32_t index = memberKind >= 1 && memberKind <= 4 ? VltItemTypeToIndex(memberKind) : -1;
  if (index < 0) return 0;
  const VltItemStore<VltUnion>& s = m_unions[size_t(index)];
  for (int32_t u = 1; u <= s.Count && s.Items; ++u) {
    const VltUnion& un = s.Items[u];
    if (!un.IsLive()) continue;
    for (int32_t i = 0; i < un.MemberCount; ++i)
      if (un.Members[i] == itemId) {
        if (isPilot) *isPilot = un.MemberCount == 1 || un.Pilot == i + 1 ? 1 : 0;
        return u;
      }
  }
  return 0;
}

int32_t VltLayer::GetUnionMemberVector(int32_t memberKind, int32_t unionId, std::vector<int32_t>& out) const {
  const VltUnion* un = GetUnion(memberKind, unionId);
  if (!un) return 0;
  const size_t start = out.size();
  for (int32_t i = 0; i < un->MemberCount; ++i) {
    const int32_t m = un->Members[i];
    if (!IsItemAlive(memberKind, m, 0)) continue;
    if (i + 1 == un->Pilot)
      out.insert(out.begin() + std::ptrdiff_t(start), m);
    else
      out.push_back(m);
  }
  return static_cast<int32_t>(out.size());
}

int32_t VltLayer::GetUnionMembers(int32_t memberKind, int32_t unionId, KwIntArray& out) const {
  std::vector<int32_t> members;
  if (!GetUnion(memberKind, unionId)) return 0;
  GetUnionMemberVector(memberKind, unionId, members);
  for (int32_t m : members) out.Add(m);
  return static_cast<int32_t>(out.GetSize());
}

int32_t VltLayer::AddUnion(int32_t memberKind, uint8_t state, int32_t n, const int32_t* members) {
  VltItemStore<VltUnion>* s = Unions(memberKind);
  if (!s || n <= 0 || !ReserveUnions(memberKind, 1)) return 0;
  auto* list = static_cast<int32_t*>(AllocBlock(size_t(n) * sizeof(int32_t)));
  if (!list) return 0;
  std::memset(list, 0, size_t(n) * sizeof(int32_t));
  if (members) std::memcpy(list, members, size_t(n) * sizeof(int32_t));
  const int32_t id = ++s->Count;
  VltUnion& un = s->Items[id];
  un = VltUnion{};
  un.State = state;
  un.MemberCount = n;
  un.Members = list;
  un.TM = VltItemTimeNow();
  SetModified(1);
  return id;
}

int32_t VltLayer::AddUnionFromArray(int32_t memberKind, const KwIntArray& members, int32_t) {
  return AddUnion(memberKind, kVltLive, static_cast<int32_t>(members.GetSize()), members.GetData());
}

int VltLayer::SetUnionPilot(int32_t memberKind, int32_t unionId, int32_t value, bool byPosition) {
  VltUnion* un = GetUnion(memberKind, unionId);
  if (!un) return 0;
  int32_t position = 0;
  if (byPosition) {
    position = value;
  } else if (value != 0) {
    for (int32_t i = 0; i < un->MemberCount && !position; ++i)
      if (un->Members[i] == value) position = i + 1;
  }
  if (position < 1 || position > un->MemberCount) return 0;
  un->Pilot = position;
  un->TM = VltItemTimeNow();
  SetModified(1);
  return 1;
}

void VltLayer::DeleteAllUnions(int32_t memberKind) {
  VltItemStore<VltUnion>* s = Unions(memberKind);
  if (!s) return;
  for (int32_t u = 1; u <= s->Count && s->Items; ++u) {
    VltUnion& un = s->Items[u];
    if (!un.IsLive()) continue;
    FreeBlock(un.Members);
    un.Members = nullptr;
    un.MemberCount = 0;
    un.State = 0;
    un.TM = VltItemTimeNow();
  }
  SetModified(1);
  s->Count = 0;
}

void VltLayer::PurgeUnionMembers(int32_t memberKind, bool compact) {
  VltItemStore<VltUnion>* s = Unions(memberKind);
  if (!s || !s->Items) return;
  const int32_t top = GetItemCount(memberKind, true);
  bool anyDead = false;
  for (int32_t u = 1; u <= s->Count; ++u) {
    VltUnion& un = s->Items[u];
    if (!un.IsLive()) {
      anyDead = true;
      continue;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < un.MemberCount; ++i) {
      const int32_t m = un.Members[i];
      if (m > 0 && m <= top && IsItemAlive(memberKind, m, 0)) un.Members[kept++] = m;
    }
    un.MemberCount = kept;
    if (kept == 0) {
      FreeBlock(un.Members);
      un.Members = nullptr;
      un.State = 0;
      anyDead = true;
    }
  }
  if (!compact || !anyDead) return;
  int32_t next = 0;
  for (int32_t u = 1; u <= s->Count; ++u) {
    if (!s->Items[u].IsLive()) continue;
    if (++next != u) s->Items[next] = s->Items[u];
  }
  // The vacated slots own nothing: their lists went with the records moved down.
  for (int32_t u = next + 1; u <= s->Count; ++u) s->Items[u] = VltUnion{};
  s->Count = next;
}

int VltLayer::RemapUnionMembers(int32_t memberKind, const KwIntArray& map) {
  VltItemStore<VltUnion>* s = Unions(memberKind);
  if (!s || !s->Items) return 0;
  int result = 0;
  for (int32_t u = 1; u <= s->Count; ++u) {
    VltUnion& un = s->Items[u];
    if (!un.IsLive()) continue;
    for (int32_t i = 0; i < un.MemberCount; ++i) {
      const int32_t c = un.Members[i];
      if (c >= 0 && c < map.GetSize()) {
        un.Members[i] = map[c];
        result = 1;
      }
    }
  }
  return result;
}

namespace {

// Groups the live items of `ids` whose key sets meet, walking from the last entry.
template <class Keys>
int32_t GroupByShared(std::vector<int32_t>& ids, std::vector<std::vector<int32_t>>& groups, Keys keys) {
  for (size_t k = ids.size(); k-- > 0;) {
    std::vector<int32_t> own;
    if (ids[k] == 0 || !keys(ids[k], own)) continue;
    std::vector<int32_t> group{ids[k]};
    std::set<int32_t> set(own.begin(), own.end());
    ids[k] = 0;
    for (bool added = true; added;) {
      added = false;
      for (size_t j = k; j-- > 0;) {
        std::vector<int32_t> other;
        if (ids[j] == 0 || !keys(ids[j], other)) continue;
        if (std::none_of(other.begin(), other.end(), [&](int32_t v) { return set.count(v) > 0; })) continue;
        group.push_back(ids[j]);
        set.insert(other.begin(), other.end());
        ids[j] = 0;
        added = true;
      }
    }
    groups.push_back(std::move(group));
  }
  return static_cast<int32_t>(groups.size());
}

}  // namespace

int32_t VltLayer::GroupArcsByConnection(std::vector<int32_t>& arcs, std::vector<std::vector<int32_t>>& groups) const {
  return GroupByShared(arcs, groups, [&](int32_t id, std::vector<int32_t>& nodes) {
    const VltArc* arc = GetArc(id);
    if (!arc) return false;
    nodes = {arc->N1, arc->N2};
    return true;
  });
}

int32_t VltLayer::GroupPolsByConnection(std::vector<int32_t>& pols, std::vector<std::vector<int32_t>>& groups) const {
  return GroupByShared(pols, groups, [&](int32_t id, std::vector<int32_t>& arcs) {
    const VltPol* pol = GetPol(id);
    if (!pol) return false;
    for (int32_t i = 0; i < pol->PBACount; ++i) arcs.push_back(std::abs(pol->PBA[i]));
    return true;
  });
}
