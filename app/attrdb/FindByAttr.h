#pragma once
// Find by attribute, without a window: up to ten conditions (field, comparison, key) over one
// attribute table, combined with AND or OR, optionally within the current selection; the key
// lists of distinct values; and the dictionary lists of fields linked to a code table, narrowed
// by the conditions of the earlier rows.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/KwString.h"

class VltDb;
struct DataBaseLink;

inline constexpr int32_t kFindRows = 10;

struct FindByAttrRow {
  int32_t fieldChoice = 0;  // 0 "(使用しない)", else item k of the field map + 1
  int32_t comparison = 0;   // 0 partial, 1 exact, 2 greater, 3 less
  KwString key;
  std::vector<KwString> history;  // up to 20 texts
};

class FindByAttrLogic {
 public:
  VltDb* table = nullptr;
  bool selectionPresent = false;
  int32_t rowCount = 3;     // "Fields", used clamped to 1..10
  int32_t combination = 0;  // 0 AND, 1 OR
  int32_t narrowing = 0;
  int32_t regEx = 0;  // kept for the settings only
  std::array<FindByAttrRow, kFindRows> rows;
  std::vector<int32_t> fieldMap;

  // Settings of "FindByAttrMDlg": Load reads everything, Save writes what the search button keeps.
  void Load();
  void Save();
  int32_t ClampedRows() const { return rowCount < 1 ? 1 : rowCount > kFindRows ? kFindRows : rowCount; }
  // Every field not hidden from menus, in field order; the texts of the field lists.
  void BuildFieldMap();
  std::vector<KwString> FieldListItems() const;
  int32_t FieldOfChoice(int32_t choice) const;
  // The ids of the matching records (appended); their number.
  int32_t RunSearch(std::vector<int32_t>& out) const;
  // The key list of row r (0-based) for its field; `selectedKeys[i]` is the text of the item
  // selected in row i's key list (empty when none). False when the list is to stay as it is.
  bool BuildKeyList(int32_t r, const std::array<KwString, kFindRows>& selectedKeys, std::vector<KwString>& out) const;
  // The distinct values of a field as a key list offers them; empty above `limit`.
  static std::vector<KwString> ValueList(VltDb& table, int32_t field, int32_t limit);
};

// The candidates of a dictionary field: records of the linked code table, with their key and
// shown texts, split by whether they match the conditions of earlier rows.
class DbLinkValueList {
 public:
  struct Candidate {
    KwString key;
    KwString value;
  };
  struct Condition {
    int32_t field = -1;
    KwString text;
  };
  std::vector<Candidate> matching;
  std::vector<Candidate> nonMatching;
  // The number of candidates collected.
  int32_t Collect(VltDb& table, int32_t field, const DataBaseLink& link, const std::vector<Condition>& conditions,
                  bool restrict);
};
