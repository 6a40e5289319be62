#include "foundation/KwRecentFileList.h"

#include "foundation/KwPath.h"
#include "foundation/KwProfile.h"
#include "platform/KwFormat.h"

namespace {

constexpr size_t kMaxPath = 260;

KwString EntryName(const KwString& format, int32_t n) { return KwFormat(format, n); }

// Length of the root of a path: "/", "C:\" or "\\server\share\".
size_t RootLength(KwStringView path) {
  if (path.size() >= 2 && KwIsPathSeparator(path[0]) && KwIsPathSeparator(path[1])) {
    size_t at = 2, parts = 0;
    while (at < path.size() && parts < 2) {
      if (KwIsPathSeparator(path[at])) ++parts;
      ++at;
    }
    return at;
  }
  if (path.size() >= 3 && path[1] == u':' && KwIsPathSeparator(path[2])) return 3;
  return !path.empty() && KwIsPathSeparator(path[0]) ? 1 : 0;
}

}  // namespace

KwString KwAbbreviateName(KwStringView path, int32_t maxLength, bool atLeastName) {
  const size_t max = maxLength > 0 ? static_cast<size_t>(maxLength) : 0;
  if (path.size() <= max) return KwString(path);
  const size_t slash = path.find_last_of(u"\\/");
  const KwStringView name = slash == KwStringView::npos ? path : path.substr(slash + 1);
  const size_t root = RootLength(path);
  const char16_t separator = KwPathSeparatorFor(path);
  if (max < root + 4 + name.size()) return atLeastName ? KwString(name) : KwString();
  // Drop leading folders after the root until root + "..." + separator + rest fits.
  size_t rest = root;
  while (root + 4 + (path.size() - rest) > max) {
    const size_t next = path.find_first_of(u"\\/", rest);
    if (next == KwStringView::npos) break;
    rest = next + 1;
  }
  return KwString(path.substr(0, root)) + u"..." + separator + KwString(path.substr(rest));
}

KwRecentFileList::KwRecentFileList(int32_t start, const char16_t* section, const char16_t* entryFormat,
                                   int32_t size, int32_t maxDisplayLength)
    : m_start(start),
      m_section(section ? section : u""),
      m_entryFormat(entryFormat ? entryFormat : u""),
      m_maxDisplayLength(maxDisplayLength),
      m_names(static_cast<size_t>(size > 0 ? size : 0)) {}

bool KwRecentFileList::Add(const char16_t* path) {
  if (!path || !*path || m_names.empty()) return false;
  const KwString full = KwGetFullPath(path);
  if (full.size() >= kMaxPath) return false;
  size_t at = 0;
  while (at + 1 < m_names.size() && m_names[at] != full) ++at;
  for (; at > 0; --at) m_names[at] = m_names[at - 1];
  m_names[0] = full;
  return true;
}

void KwRecentFileList::Remove(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_names.size()) return;
  for (size_t i = static_cast<size_t>(index); i + 1 < m_names.size(); ++i) m_names[i] = m_names[i + 1];
  m_names.back().clear();
}

void KwRecentFileList::Clear() {
  for (auto& name : m_names) name.clear();
}

void KwRecentFileList::ReadList() {
  for (size_t n = 1; n <= m_names.size(); ++n)
    KwGetProfileString(m_names[n - 1], m_section.c_str(), EntryName(m_entryFormat, static_cast<int32_t>(n)).c_str(),
                       u"");
}

void KwRecentFileList::WriteList() {
  KwProfileLock batch(0);
  KwWriteProfileInt(m_section.c_str(), nullptr, 0);
  for (size_t n = 1; n <= m_names.size(); ++n) {
    if (m_names[n - 1].empty()) continue;
    KwWriteProfileString(m_section.c_str(), EntryName(m_entryFormat, static_cast<int32_t>(n)).c_str(),
                         m_names[n - 1].c_str());
  }
}

int32_t KwRecentFileList::GetDisplayName(KwString& out, int32_t index, const KwString& currentFolder,
                                         int32_t currentFolderLength, int32_t atLeastName) const {
  out.clear();
  if (index < 0 || static_cast<size_t>(index) >= m_names.size() || m_names[static_cast<size_t>(index)].empty())
    return 0;
  const KwString& path = m_names[static_cast<size_t>(index)];
  const KwSplitPath split(path);
  const KwString folder = split.drive + split.folder;
  const KwString current = currentFolder.substr(0, static_cast<size_t>(std::max(currentFolderLength, 0)));
  const KwString shown = folder == current ? split.GetFileName() : path;
  const KwSplitPath display(KwAbbreviateName(shown, m_maxDisplayLength, atLeastName != 0));
  if (!display.drive.empty() || !display.folder.empty()) {
    out = KwFormat(u" %s%s  (%s%s)", display.name, display.extension, display.drive, display.folder);
  } else {
    out = KwFormat(u" %s%s  (%s)", display.name, display.extension, currentFolder);
  }
  return 1;
}

std::vector<KwString> KwRecentFileList::MenuItems(const KwString& currentFolder) const {
  std::vector<KwString> items;
  if (m_names.empty() || m_names[0].empty()) return items;
  for (size_t i = 0; i < m_names.size(); ++i) {
    KwString display;
    if (!GetDisplayName(display, static_cast<int32_t>(i), currentFolder, static_cast<int32_t>(currentFolder.size()), 1))
      break;
    KwString doubled;
    for (char16_t c : display) {
      doubled.push_back(c);
      if (c == u'&') doubled.push_back(u'&');
    }
    const int32_t number = m_start + static_cast<int32_t>(i) + 1;
    items.push_back(KwFormat(number < 10 ? u" &%d " : u"%2d ", number) + doubled);
  }
  return items;
}
