#pragma once
// The search over every displayed layer of a project, without a window: one text compared
// with the display texts of the searchable fields of the point, arc and polygon tables, as a
// plain text in one of four ways or as a whole-value ECMAScript expression. The search is
// resumable: Step compares a budget of values and returns, so that the window runs it from
// its event loop and a stop takes effect within one step. Also the search-text history and
// the jump to the picked hits.
#include <cstdint>
#include <vector>

#include "foundation/KwTypes.h"
#include "model/layer/VltLayerItems.h"
#include "platform/KwString.h"

class KwRegex;
class VltDb;
class VltLayer;
class VltMgr;

struct SearchAllHit {
  _ITEMID item{};  // kind, layer id, item id
  KwString value;
  KwString layerName;
};

class AllLayersSearch {
 public:
  static constexpr size_t kMaxHits = 30000;
  static constexpr int32_t kValuesPerStep = 32;

  AllLayersSearch() = default;
  AllLayersSearch(const AllLayersSearch&) = delete;
  AllLayersSearch& operator=(const AllLayersSearch&) = delete;
  ~AllLayersSearch();

  // A text holding . * ? + [ $ or \ is taken as an expression.
  static bool IsExpressionText(const KwString& text);
  // The fields of a table that the search compares, in field order.
  static std::vector<int32_t> SearchedFields(VltDb& table);

  // Starts a search (the hits are emptied); nothing runs for an empty text.
  void Begin(VltMgr& project, const KwString& text, int32_t mode, bool alwaysExpression);
  // Compares up to `budget` values (more when tables without fields are passed over); false
  // once the search has ended (all tables done, the hit limit passed, or stopped).
  bool Step(int32_t budget = kValuesPerStep);
  // The search ends at the next step.
  void Stop() { m_stopRequested = true; }
  bool Running() const { return m_running; }

  std::vector<SearchAllHit> hits;

 private:
  bool NextTable();
  void EndSearch();
  void ReleaseExpression();

  VltMgr* m_project = nullptr;
  KwString m_text;
  int32_t m_mode = 0;
  bool m_expressionText = false;
  bool m_running = false;
  bool m_stopRequested = false;
  // Where the search stands: layer index, kind index (point, arc, polygon), the table's
  // searched fields, the next item and field.
  int32_t m_layerIndex = 0;
  int32_t m_kindIndex = -1;
  uint32_t m_layerId = 0;
  std::vector<int32_t> m_fields;
  int32_t m_item = 1;
  size_t m_field = 0;
  KwRegex* m_regex = nullptr;
  KwString m_value;  // the value read, its buffer kept from one value to the next
};

// The search texts of "SearchAllDlg": "Key0" .. "Key19", newest first, and "Mode".
struct SearchAllHistory {
  std::vector<KwString> entries;
  int32_t mode = 0;
  void Load();
  // `current` becomes entry 0; earlier non-empty entries that differ follow, 20 in all.
  void Save(const KwString& current);
};

// The extent of an item merged into `rect` (`first` says whether rect holds anything yet);
// false when the layer has no such item.
bool SearchAllExtendByItem(const VltLayer& layer, int32_t kind, int32_t id, _FRECT& rect, bool& first);
// The same in the coordinates of `view` (the view's layer), through longitude and latitude when
// the item's layer is another; the item's own coordinates when either has no geographic system.
bool SearchAllExtendByItemIn(VltLayer& layer, VltLayer* view, int32_t kind, int32_t id, _FRECT& rect, bool& first);
// The scale a jump leaves: at most 1:40,000.
inline double SearchAllJumpScale(double denominator) { return denominator > 40000 ? 40000 : denominator; }
