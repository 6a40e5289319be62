#pragma once
// The decisions of the geocoding table window (CAttrDbDlg) without a window: the work stage
// and the buttons it enables, the grid's edit rule, sorting by a heading, the selection clicks
// on row headings, the refresh after undo, the close question and the save routing, and the
// writes of a position picked or moved on the map. The wx window only binds widgets to it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/KwString.h"

class VltDb;
class KwProgress;

// Fields of a geocoding table with fixed names.
inline constexpr char16_t kAttrLatField[] = u"緯度";
inline constexpr char16_t kAttrLonField[] = u"経度";
inline constexpr char16_t kAttrLevelField[] = u"マッチングレベル";
inline constexpr char16_t kAttrCheckField[] = u"@Check";
inline constexpr char16_t kAttrIconField[] = u"@アイコン";
inline constexpr char16_t kAttrIconFactorField[] = u"@アイコンファクター";

// The field of that exact name, or a new field of the type appended and named; an existing
// field keeps its type (its values are written as they stand). -1 when it cannot be added.
int32_t FindOrAddField(VltDb& db, const char16_t* name, int32_t type);

// The work stage: 0 no table or no records, 1 records, 2 a record with a position, 3 that
// last positioned record placed on the map ("@Check" > 0).
int32_t ComputeGeocodeStage(VltDb* db);

// Buttons 2301..2305 for a stage: the step icon (0 done, 1 open) and whether enabled.
struct AttrDbButtonState {
  int32_t icon[5] = {};
  bool enabled[5] = {};
};
AttrDbButtonState StageButtons(int32_t stage, bool geocodingAvailable);

// The answer to the grid's edit-start message: 1 the window edits (or nothing is edited),
// 0 the grid edits in place. `pickIcon` opens the icon list with the current number and
// answers the chosen one, or nothing on cancel.
intptr_t AttrDbEditRule(VltDb& db, int32_t field, int32_t row, bool ctrl,
                        const std::function<std::optional<int32_t>(int32_t current)>& pickIcon);

// Physically reorders the records by up to 20 keys (a negative key compares the record ids;
// direction 1 descending); records equal on every key keep their id order. A table of a
// layer reorders the layer's items of its kind. 1 done, 0 refused.
int SortTableRecords(VltDb& db, const int32_t* keys, const int32_t* directions, int32_t count);

// The refresh the window does after an undo or redo of an entry of this kind.
enum class AttrDbRefresh { kNone, kRefill, kGoToRecord, kGoToCell };
AttrDbRefresh RefreshAfterUndo(int32_t kind, int32_t record);

// What the close question came to.
enum class AttrDbCloseAnswer { kYes, kNo, kCancel };

// The save of the table to a chosen path, routed by its extension. Failures are reported
// through `message` (text, icon) and answer 0.
struct AttrDbSaveServices {
  // The path the user chose, or nothing when the file dialog was cancelled.
  std::function<std::optional<KwString>()> choosePath;
  std::function<void(const KwString& text, uint32_t icon)> message;
};

class AttrDbWindowLogic {
 public:
  AttrDbWindowLogic();
  ~AttrDbWindowLogic();

  VltDb* GetDb() const { return m_db.get(); }
  uint32_t GetDbId() const { return m_dbId; }
  // Replaces (and deletes) the table; fields with an active table link show their codes.
  void SetDb(std::unique_ptr<VltDb> db);

  int32_t UpdateStage() { return stage = ComputeGeocodeStage(m_db.get()); }

  // Double click on a heading: the field's direction toggles (a new field starts
  // ascending) and the records are sorted. False when the field is not one of the table's.
  bool SortByField(int32_t field);
  int32_t SortDirection(int32_t field) const;

  // Ctrl- and Shift-clicks on a row heading, by record.
  void CtrlClickRecord(int32_t record);
  void ShiftClickRecord(int32_t record);
  void InvertSelection();

  // Undo or redo one change; the refresh it asks for (kNone: nothing to undo).
  AttrDbRefresh UndoRedo(bool redo, int32_t& record, int32_t& field);

  // 1 saved, 0 not saved.
  int SaveTableAs(const AttrDbSaveServices& services);
  // Whether the window may close: a registered, modified table asks first; Yes saves, and
  // a save that fails (or a cancelled file dialog) keeps the window open.
  bool MayClose(const std::function<AttrDbCloseAnswer()>& ask, const AttrDbSaveServices& services);

  // Writes a position (degrees: x longitude, y latitude, at most 9 decimals) into a
  // record's "緯度" and "経度"; false when the table lacks them.
  bool WriteRecordLatLon(int32_t record, double lon, double lat);

  int32_t stage = 0;
  int32_t currentRecord = 1;
  int32_t currentField = 0;
  int32_t anchor = -1;
  int32_t pendingRecord = -1;  // the record awaiting a position picked on the map
  // Label settings of the map layer, edited in the field setup.
  int32_t fixedSize = 1;
  uint32_t labelColor = 0;

 private:
  std::unique_ptr<VltDb> m_db;
  uint32_t m_dbId = 0;
  std::map<int32_t, int32_t> m_sortDirections;
};
