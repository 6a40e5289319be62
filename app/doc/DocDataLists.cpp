#include "app/doc/DocDataLists.h"

#include <filesystem>

#include "foundation/KwDirectory.h"
#include "foundation/KwFile.h"
#include "foundation/KwProfile.h"
#include "foundation/KwTextFile.h"
#include "foundation/KwTextUtil.h"
#include "platform/KwFormat.h"
#include "platform/KwReplaceFile.h"

namespace {
// The reader's line buffer, in characters.
constexpr int32_t kLineChars = 1024;

std::vector<KwString> SplitFields(const KwString& line) {
  std::vector<KwString> fields;
  std::u16string scan(line);
  char16_t* context = nullptr;
  for (char16_t* f = KwNextArg(scan.data(), &context); f; f = KwNextArg(nullptr, &context)) fields.emplace_back(f);
  return fields;
}

int32_t ParseInt(const KwString& text) {
  try {
    return int32_t(std::stol(KwUtf16ToUtf8(text)));
  } catch (...) {
    return 0;
  }
}

double ParseDouble(const KwString& text) {
  try {
    return std::stod(KwUtf16ToUtf8(text));
  } catch (...) {
    return 0;
  }
}

// The file, or null: `missing` says whether nothing is there at all (else it cannot be read:
// not a plain file, or not opened).
std::unique_ptr<CFile> OpenForReading(const KwString& path, bool& missing) {
  std::error_code ec;
  const std::filesystem::path native(KwUtf16ToUtf8(path));
  missing = !std::filesystem::exists(native, ec);
  if (missing || !std::filesystem::is_regular_file(native, ec)) return nullptr;
  auto file = std::make_unique<CFile>();
  if (!file->Open(path, CFile::modeRead | CFile::shareDenyNone)) return nullptr;
  return file;
}
}  // namespace

bool IsSafeDataName(const KwString& name) {
  if (name.empty() || name[0] == u'/' || name[0] == u'\\' || name.find(u':') != KwString::npos) return false;
  // No part may be "..".
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of(u"/\\", start);
    if (end == KwString::npos) end = name.size();
    if (name.compare(start, end - start, u"..") == 0) return false;
    start = end + 1;
  }
  return true;
}

int32_t ReadJapanDataList(KwTextFile& text, const KwString& folder, std::vector<JapanDataEntry>& out) {
  out.clear();
  text.SetQuoteMode(0);
  KwString line;
  while (text.ReadLine(line, kLineChars)) {
    const std::vector<KwString> f = SplitFields(line);
    JapanDataEntry entry;
    if (!f.empty()) entry.fileName = f[0];
    if (f.size() < 2) {
      // A separator; "break" says so outright.
      if (KwAsciiLower(KwStringView(entry.fileName)) == u"break") entry.kind = -2;
      out.push_back(std::move(entry));
      continue;
    }
    if (!IsSafeDataName(entry.fileName)) continue;
    entry.title = f[1];
    if (f.size() >= 3) entry.kind = ParseInt(f[2]);
    bool found = false;
    for (const char16_t* ext : kJapanDataExtensions)
      if (KwFileExists(folder + entry.fileName + ext)) {
        found = true;
        break;
      }
    if (found) out.push_back(std::move(entry));
  }
  return int32_t(out.size());
}

int32_t ReadBookmarks(KwTextFile& text, std::vector<BookmarkEntry>& out) {
  out.clear();
  // One line, one entry: a quoted field never runs on (a backslash before a quote in a
  // title would otherwise join the next bookmark to it).
  text.SetQuoteMode(0);
  KwString line;
  if (!text.ReadLine(line, kLineChars)) return 0;  // the header
  while (text.ReadLine(line, kLineChars)) {
    const std::vector<KwString> f = SplitFields(line);
    BookmarkEntry entry;
    if (f.size() >= 4) {
      entry.title = f[0];
      entry.point.y = ParseDouble(f[1]);
      entry.point.x = ParseDouble(f[2]);
      entry.scale = ParseInt(f[3]);
    }
    out.push_back(std::move(entry));
  }
  return int32_t(out.size());
}

KwString FormatBookmarks(const std::vector<BookmarkEntry>& list) {
  KwString text = u"タイトル,緯度,経度,縮尺分母\r\n";
  for (const BookmarkEntry& e : list) {
    KwString title;
    for (char16_t c : e.title) {
      // A line break would end the entry: it becomes a blank.
      title += c == u'\r' || c == u'\n' ? u' ' : c;
      if (c == u'"') title += u'"';
    }
    text += KwFormat(u"\"%s\",%.9f,%.9f,%d\r\n", title, e.point.y, e.point.x, e.scale);
  }
  return text;
}

std::string BookmarksFileBytes(const std::vector<BookmarkEntry>& list) {
  return "\xEF\xBB\xBF" + KwUtf16ToUtf8(FormatBookmarks(list));
}

KwString DataFolderPath() {
  KwString path;
  KwGetProfileSiblingPath(path, u"layers", u".txt");
  const size_t slash = path.find_last_of(u"/\\");
  return slash == KwString::npos ? KwString() : path.substr(0, slash + 1);
}

int32_t CJapanDataList::Load(std::vector<JapanDataEntry>& list) {
  list.clear();
  const KwString folder = DataFolderPath();
  bool missing = false;
  std::unique_ptr<CFile> file = folder.empty() ? nullptr : OpenForReading(folder + u"layers.txt", missing);
  if (!file) return 0;
  KwTextFile text(std::move(file));
  text.SetUtf8Auto(1);
  return ReadJapanDataList(text, folder, list);
}

CBookmarkList::LoadResult CBookmarkList::Load(std::vector<BookmarkEntry>& list) {
  list.clear();
  const KwString folder = DataFolderPath();
  if (folder.empty()) return kMissing;
  bool missing = false;
  std::unique_ptr<CFile> file = OpenForReading(folder + u"bookmarks.txt", missing);
  if (!file) return missing ? kMissing : kUnreadable;
  KwTextFile text(std::move(file));
  text.SetUtf8Auto(1);
  ReadBookmarks(text, list);
  return kLoaded;
}

bool CBookmarkList::Save(const std::vector<BookmarkEntry>& list) {
  const KwString folder = DataFolderPath();
  if (folder.empty()) return false;
  const KwString path = folder + u"bookmarks.txt";
  if (list.empty()) {
    std::error_code ec;
    const std::filesystem::path native(KwUtf16ToUtf8(path));
    if (!std::filesystem::exists(native, ec)) return true;
    // Only a plain file of ours is ever removed.
    return std::filesystem::is_regular_file(native, ec) && KwDeleteFile(path, kKwDeleteRecycleOrOutright) != 0;
  }
  const std::string bytes = BookmarksFileBytes(list);
  KwReplaceFile out{KwStringView(path)};
  return out.Open() && out.Write(bytes.data(), bytes.size()) && out.Commit();
}

DocMergeProjectFn& DocMergeProjectSlot() {
  static DocMergeProjectFn slot;
  return slot;
}

DocScaleDialogFn& GetDocScaleDialog() {
  static DocScaleDialogFn slot;
  return slot;
}
