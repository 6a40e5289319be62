#pragma once
// The document's commands that open the view's small dialogs (the coordinate and address
// jump, the bookmarks, the grid settings) and start the point tools, the translation of the
// grid kinds between the display mode and the grid dialog, and the bookmark manager's list.
// The dialogs themselves are windows (app/view/wx); they reach the document through the slots
// below, so the commands run headless in tests with fakes in the slots.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/doc/DocCommands.h"
#include "app/doc/DocDataLists.h"
#include "platform/KwString.h"

class CTrHoundDoc;
class VltLayer;
class VltMgr;

// What the grid dialog shows and gives back.
struct GridDialogData {
  int32_t choice = 0;  // the radio group's index (GridTypeToChoice)
  int32_t showCoord = 0;
  uint8_t planeZone = 0, utmZone = 0, smallFont = 0, labelPos = 0;
  int32_t degSpan = 0, rectSpan = 0, utmSpan = 0;  // spacing indexes, 0 automatic
  VltMgr* project = nullptr;
};

struct DocViewDialogSlots {
  // Shows the modeless jump dialog.
  std::function<void()> showAddrJump;
  // Shows the single modeless search over all data.
  std::function<void()> showSearchAll;
  // The name dialog with a caption; true on OK with the typed text in `text`.
  std::function<bool(const KwString& caption, KwString& text)> askName;
  // The bookmark manager over a copy of the list; true on OK (the copy then replaces it).
  std::function<bool(std::vector<BookmarkEntry>& list)> manageBookmarks;
  // The grid dialog; true on OK.
  std::function<bool(GridDialogData& data)> gridDialog;
  // The radius of a circle (the circle-marker form for `marker`): true on OK with the value
  // and the unit choice (0 metres, 1 kilometres).
  std::function<bool(bool marker, double& value, int32_t& unit)> radiusDialog;
  // The drawing data of the clipboard (GeoJSON text) read into a new layer; null when they
  // cannot be read.
  std::function<std::unique_ptr<VltLayer>(const std::vector<uint8_t>& bytes)> readGeoJsonLayer;
};
DocViewDialogSlots& GetDocViewDialogs();

// The handlers of these commands, for the document's dispatcher.
std::vector<std::pair<KwString, DocCommandHandler>> DocViewCommandHandlers();
// False for a command of this family whose window or mouse tool has not been installed.
bool DocViewCommandAvailable(const DocCommandRow& row);

// ---- bookmarks

// A manager's line: "title  (1/scale)".
KwString BookmarkLine(const BookmarkEntry& entry);

// The bookmark manager's work on its copy of the list.
class CBookMarkMgr {
 public:
  explicit CBookMarkMgr(std::vector<BookmarkEntry> list) : m_list(std::move(list)) {}
  std::vector<BookmarkEntry>& List() { return m_list; }
  std::vector<KwString> Lines() const;
  // Which buttons a selection of `count` lines enables: delete, rename.
  static bool CanDelete(size_t count) { return count >= 1; }
  static bool CanRename(size_t count) { return count == 1; }
  // Removes the entries at the indexes (any order), the last first.
  void Delete(std::vector<int32_t> indexes);
  // Renames entry `index` through the name dialog; true when renamed.
  bool Rename(int32_t index);

 private:
  std::vector<BookmarkEntry> m_list;
};

// ---- grid kinds

// The dialog's choice for a display mode's grid flag and type (extended: the fifteen-way table).
int32_t GridTypeToChoice(int32_t grid, int32_t gridType, bool extended);
// The grid flag and type for a choice in scheme 0 (three-way), 1 or 2 (UTM grid types 1x or 2x).
void ChoiceToGridType(int32_t choice, uint8_t& grid, uint8_t& gridType, int32_t scheme);
// The spacing of index 1 to 10 in degrees or metres; 0 for any other index (automatic).
double GridDegreeSpacing(int32_t index);
double GridMetreSpacing(int32_t index);
