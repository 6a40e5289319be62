#include "foundation/KwGeneration.h"

#include <algorithm>
#include <tuple>

#include "foundation/KwNumFormat.h"
#include "foundation/KwPath.h"
#include "platform/KwFormat.h"

namespace {

struct Split {
  KwString drive, folder, name, ext;
  explicit Split(KwStringView path) { KwSplitPathW(path, &drive, &folder, &name, &ext); }
};

// The number after the "$" at `dollar` in a name, read as the C runtime's wtol does.
int NumberAfter(const KwString& name, size_t dollar) { return KwWtol(KwStringView(name).substr(dollar + 1)); }

}  // namespace

int KwFindGenerations(const char16_t* path, std::vector<KwFileEntry>& generations) {
  generations.clear();
  if (!path) return 0;
  const Split base(path);
  std::vector<KwFileEntry> entries;
  KwFindFileEntries(KwFormat(u"%s%s%s$*%s", base.drive, base.folder, base.name, base.ext), entries, false);
  for (KwFileEntry& e : entries) {
    KwString stem;
    KwSplitPathW(e.name, nullptr, nullptr, &stem, nullptr);
    if (stem.size() <= base.name.size() || stem.compare(0, base.name.size(), base.name) != 0) continue;
    if (stem[base.name.size()] != u'$' || NumberAfter(stem, base.name.size()) <= 0) continue;
    generations.push_back(std::move(e));
  }
  std::sort(generations.begin(), generations.end(), [](const KwFileEntry& a, const KwFileEntry& b) {
    return std::make_tuple(a.write.Ticks(), a.creation.Ticks(), a.access.Ticks(), std::cref(a.name)) <
           std::make_tuple(b.write.Ticks(), b.creation.Ticks(), b.access.Ticks(), std::cref(b.name));
  });
  return static_cast<int>(generations.size());
}

int KwGetGenerationNumber(const char16_t* path) {
  if (!path) return 0;
  const Split s(path);
  const size_t dollar = s.name.rfind(u'$');
  return dollar == KwString::npos ? 0 : NumberAfter(s.name, dollar);
}

int KwGetNextGeneration(const char16_t* path) {
  std::vector<KwFileEntry> generations;
  KwFindGenerations(path, generations);
  int highest = 0;
  for (const KwFileEntry& e : generations) {
    KwString stem;
    KwSplitPathW(e.name, nullptr, nullptr, &stem, nullptr);
    highest = std::max(highest, NumberAfter(stem, stem.rfind(u'$')));
  }
  return highest + 1;
}

void KwMakeGenerationName(KwString& out, const char16_t* path, int n, bool existingOnly) {
  if (!path || !*path) {
    out.clear();
    return;
  }
  if (n == 0) {
    out = path;
    return;
  }
  const Split s(path);
  auto nameOf = [&](int k) { return KwFormat(u"%s%s%s$%u%s", s.drive, s.folder, s.name, k, s.ext); };
  out = nameOf(n);
  if (!existingOnly || KwFileExists(out)) return;
  const int next = KwGetNextGeneration(path);
  for (int k = n + 1; k < next; ++k) {
    out = nameOf(k);
    if (KwFileExists(out)) return;
  }
  out = path;
}

void KwStripGeneration(KwString& out, const char16_t* path) {
  if (!path || !*path) {
    out.clear();
    return;
  }
  Split s(path);
  const size_t dollar = s.name.rfind(u'$');
  if (dollar != KwString::npos && dollar > 0 && NumberAfter(s.name, dollar) > 0) s.name.resize(dollar);
  out = KwFormat(u"%s%s%s%s", s.drive, s.folder, s.name, s.ext);
}
