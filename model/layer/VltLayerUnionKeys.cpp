// Building a layer's unions from the attribute values of its items: the items whose key
// fields hold the same values form one union (optionally split into groups that touch),
// and value fields may be shared out over the members.
#include <algorithm>
#include <map>
#include <vector>

#include "foundation/KwProgress.h"
#include "model/layer/VltLayer.h"

namespace {

constexpr int32_t kSplitArcsByConnection = 0x100;
constexpr int32_t kSplitPolsByConnection = 0x200;
constexpr char16_t kKeySeparator = u'\x1F';

}  // namespace

int VltLayer::BuildUnionsByKeys(int32_t options, const KwIntArray& keyFields, bool skipSingle,
                                const KwIntArray& valueFields, int32_t apportionMode, int32_t weightField,
                                KwProgress* progress) {
  const int32_t kind = options & 0xF;
  VltDb* db = kind >= 1 && kind <= 4 ? GetDb(kind) : nullptr;
  if (keyFields.GetSize() == 0 || !db || db->GetFieldCount() == 0) return 0;

  // Each value is followed by the separator, so "A"+"BC" and "AB"+"C" stay apart.
  std::multimap<KwString, int32_t> byKey;
  int32_t keys = 0;
  const int32_t rows = db->GetCount(2);
  bool cancelled = false;
  const uint32_t rowMask = progress ? progress->GetStepMask(uint64_t(std::max(rows, 0)), 0) : 0;
  for (int32_t row = 0; row < rows; ++row) {
    if (progress && (uint32_t(row) & rowMask) == 1 && progress->SetPos(row, 2 * int64_t(rows))) {
      cancelled = true;
      break;
    }
    int32_t record = 0;
    if (!db->ViewRowToRecord(row, record)) continue;
    KwString key, text;
    for (int32_t i = 0; i < keyFields.GetSize(); ++i) {
      text.clear();
      db->GetValueText(keyFields[i], record, text, 4000, true);
      key += text;
      key += kKeySeparator;
    }
    if (byKey.find(key) == byKey.end()) ++keys;
    byKey.emplace(std::move(key), record);
  }
  if (cancelled || (progress && progress->IsCancelled())) return 0;

  DeleteAllUnions(kind);
  const int64_t records = int64_t(byKey.size());
  const uint32_t keyMask = progress ? progress->GetStepMask(uint64_t(keys), 0) : 0;
  int32_t groupNo = 0;
  for (auto it = byKey.begin(); it != byKey.end();) {
    auto end = byKey.upper_bound(it->first);
    ++groupNo;
    if (progress && (uint32_t(groupNo) & keyMask) == 1 &&
        progress->SetPos(records * groupNo / std::max(keys, 1) + records, 2 * records)) {
      cancelled = true;
      break;
    }
    std::vector<int32_t> group;
    for (; it != end; ++it) group.push_back(it->second);
    if (group.empty() || (skipSingle && group.size() < 2)) continue;

    std::vector<std::vector<int32_t>> parts;
    if ((options & kSplitArcsByConnection) && kind == kVltKindArc)
      GroupArcsByConnection(group, parts);
    else if ((options & kSplitPolsByConnection) && kind == kVltKindPol)
      GroupPolsByConnection(group, parts);
    else
      parts.push_back(std::move(group));

    for (const std::vector<int32_t>& part : parts) {
      if (part.empty() || (skipSingle && part.size() == 1)) continue;
      AddUnion(kind, kVltLive, static_cast<int32_t>(part.size()), part.data());
      if (valueFields.GetSize() == 0 || part.size() < 2) continue;
      std::vector<double> weights(part.size(), 1.0);
      if (apportionMode == 1) {
        for (size_t m = 0; m < part.size(); ++m)
          weights[m] = kind == kVltKindArc   ? GetArcMapLength(part[m])
                       : kind == kVltKindPol ? GetPolArea(part[m], true, -1)
                                             : 1.0;
      } else if (apportionMode != 0) {
        for (size_t m = 0; m < part.size(); ++m) weights[m] = db->GetDouble(weightField, part[m]);
      }
      double sum = 0;
      for (double w : weights) sum += w;
      for (int32_t i = 0; i < valueFields.GetSize(); ++i) {
        const int32_t field = valueFields[i];
        for (size_t m = 0; m < part.size(); ++m) {
          const double value = db->GetDouble(field, part[m]);
          if (apportionMode == 0)
            db->SetDouble(field, part[m], value / double(part.size()));
          else if (sum > 0)
            db->SetDouble(field, part[m], value * weights[m] / sum);
        }
      }
    }
  }
  if (cancelled || (progress && progress->IsCancelled())) return 0;
  return 1;
}
