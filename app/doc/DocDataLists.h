#pragma once
// The two small comma-separated files of the data folder that feed the ribbon's popups:
// "layers.txt", the Japan data sets supplied with the program (read only), and
// "bookmarks.txt", the user's named positions with a scale.
//
// layers.txt, one entry a line: file name (no extension, relative to the data folder),
// title, optional integer kind. A line with a title is kept only when the data set exists
// as ".vlt", ".vltzz", ".navzz" or ".nav"; a line without one is a separator ("break" in
// any case gives kind -2). bookmarks.txt: a header line, then "title",latitude,longitude,
// scale per line (title quoted, quotes doubled, nine decimals).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class KwTextFile;
class VltMgr;

inline constexpr uint32_t kJapanDataFirstId = 41900;
inline constexpr uint32_t kBookmarkFirstId = 41800;
// The popups show the first 100 entries.
inline constexpr size_t kPopupEntryLimit = 100;
// The data set extensions, in the order they are looked for.
inline constexpr const char16_t* kJapanDataExtensions[] = {u".vlt", u".vltzz", u".navzz", u".nav"};

struct JapanDataEntry {
  int32_t kind = -1;  // -2 a "break" line
  KwString fileName;
  KwString title;  // empty: a separator
};

struct BookmarkEntry {
  KwString title;
  _FPOINT point;  // x longitude, y latitude (degrees)
  int32_t scale = 0;
};

// Reads the entries of a "layers.txt" text; lines with a title are kept when the data set
// exists in `folder` (ending in a separator). Names that lead out of the folder (absolute,
// or with a ".." part) are skipped. Returns the entry count.
int32_t ReadJapanDataList(KwTextFile& text, const KwString& folder, std::vector<JapanDataEntry>& out);
// Reads the entries of a "bookmarks.txt" text (the first line is a header).
int32_t ReadBookmarks(KwTextFile& text, std::vector<BookmarkEntry>& out);
// The text of a bookmarks file.
KwString FormatBookmarks(const std::vector<BookmarkEntry>& list);
// The file's bytes: UTF-8 after a byte-order mark (without one the reader may take a line of
// UTF-8 for the multibyte code page).
std::string BookmarksFileBytes(const std::vector<BookmarkEntry>& list);
// Whether a "layers.txt" name stays inside the data folder.
bool IsSafeDataName(const KwString& name);

// The data folder's lists (the folder of the settings file).
KwString DataFolderPath();
class CJapanDataList {
 public:
  // Empties the list and reads "layers.txt" of the data folder; a missing file leaves it
  // empty. Returns the entry count.
  int32_t Load(std::vector<JapanDataEntry>& list);
};

class CBookmarkList {
 public:
  enum LoadResult { kLoaded = 1, kMissing = 0, kUnreadable = -1 };
  // Empties the list and reads "bookmarks.txt" of the data folder.
  LoadResult Load(std::vector<BookmarkEntry>& list);
  // Writes the list (through a sibling file renamed over the old one), or moves the file to
  // the trash when the list is empty. False when the file could not be written.
  bool Save(const std::vector<BookmarkEntry>& list);
};

// What a Japan data set is merged into the open project with: the project to merge, the
// wished folder name, the merge flags, and the extent of what was added (out). Returns the
// number of layers added (below 1: nothing). Filled by the project merge when it starts.
using DocMergeProjectFn =
    std::function<int32_t(VltMgr& target, VltMgr& source, const KwString& name, uint32_t flags, _FRECT& added)>;
DocMergeProjectFn& DocMergeProjectSlot();

// The scale dialog: proposes a denominator; on OK gives the chosen one and whether the view
// is to be placed later. Null until the dialog's part starts.
using DocScaleDialogFn = std::function<bool(int32_t proposal, int32_t& chosen, bool& placeLater)>;
DocScaleDialogFn& GetDocScaleDialog();
