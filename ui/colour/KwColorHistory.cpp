#include "ui/colour/KwColorHistory.h"

#include <algorithm>

#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"

namespace {
constexpr char16_t kSection[] = u"ColorCustom";
constexpr COLORREF kNone = 0xFFFFFFFF;

KwString HistoryKey(int j) { return KwFormat(u"%s%d", u"History", j); }
}  // namespace

int KwColorHistoryLength() {
  // The count is a loop bound over settings keys: a huge value must not make every popup
  // read millions of keys.
  return std::clamp(KwGetProfileInt(kSection, u"AutoHistory", 20), 0, kKwColorHistoryMax);
}

int KwLoadCustomColors(KwString& title, std::vector<COLORREF>& colors) {
  KwProfileLock lock;
  title.clear();
  colors.clear();
  for (int i = 1; i <= kKwColorCustomMax; ++i) {
    const COLORREF c = KwGetProfileColor(kSection, KwFormat(u"Color%d", i).c_str(), kNone);
    if (c != kNone) {
      colors.push_back(c);
    } else if (i >= 102) {
      break;
    }
  }
  if (!colors.empty()) KwGetProfileString(title, kSection, u"Title", u"");
  std::vector<COLORREF> history;
  const int n = KwColorHistoryLength();
  for (int j = 1; j <= n; ++j) {
    const COLORREF c = KwGetProfileColor(kSection, HistoryKey(j).c_str(), kNone);
    if (c != kNone) history.push_back(c);
  }
  if (!history.empty()) {
    if (!title.empty()) title += u" と ";
    title += u"最近使ったカラー";
    colors.insert(colors.end(), history.begin(), history.end());
  }
  return colors.empty() ? 0 : 1;
}

void KwAddColorHistory(COLORREF color) {
  KwProfileLock lock;
  const int n = KwColorHistoryLength();
  std::vector<COLORREF> entries;
  for (int j = 1; j <= n; ++j) {
    const COLORREF c = KwGetProfileColor(kSection, HistoryKey(j).c_str(), kNone);
    if (c != kNone) entries.push_back(c);
  }
  std::erase(entries, color);
  entries.insert(entries.begin(), color);
  if (entries.size() > static_cast<size_t>(n)) entries.resize(static_cast<size_t>(std::max(n, 0)));
  for (int j = 1; j <= n; ++j) {
    const KwString key = HistoryKey(j);
    if (static_cast<size_t>(j) <= entries.size())
      KwWriteProfileColor(kSection, key.c_str(), entries[static_cast<size_t>(j - 1)]);
    else
      KwWriteProfileString(kSection, key.c_str(), nullptr);
  }
}
