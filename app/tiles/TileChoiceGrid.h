#pragma once
// The grids of push-like buttons with which the user picks, band by band, the agency's map
// series of the three older tile modes. A column is a zoom band or tile scale, a row a map
// series; at most one button of a column is down. The choice is one word with a 4-bit
// nibble per column holding the row of the button that is down. Button (column i, row j)
// has the id 2601 + 16 i + j; only the buttons a grid lists exist.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/KwString.h"

inline constexpr int32_t kTileGridFirstId = 2601;
inline int32_t TileGridButtonId(int column, int row) { return kTileGridFirstId + 16 * column + row; }

enum class TileGridKind { Grid3, MapSet4, Band43 };

struct TileGridButton {
  int32_t id = 0;
  KwString label;  // the text on the button (empty: the row's label stands beside it)
};

struct TileGridRow {
  int32_t row = 0;   // -1: a row of fixed buttons only
  KwString label;
  std::vector<int> columns;       // the word's columns with a button in this row
  std::vector<int32_t> fixedIds;  // buttons that are always down
};

struct TileGridSpec {
  TileGridKind kind;
  int32_t templateId = 0;
  KwString caption;
  int32_t defaultWord = 0;
  int columnsRead = 0;
  KwString section;
  std::vector<KwString> headers;  // column headers in the order shown
  std::vector<int> columnPlace;   // the shown column of each word column
  std::map<int32_t, int> fixedPlace;  // the shown column of each fixed button
  std::vector<TileGridRow> rows;
  std::vector<int32_t> fixedDown;  // buttons down and disabled from the start
  KwString linkText;
  KwString linkTarget;
};
const TileGridSpec& TileGridSpecOf(TileGridKind kind);
// The shown column of a button id of the grid (-1: not one of its buttons).
int TileGridPlace(const TileGridSpec& spec, int32_t id);

// The state of the buttons of one grid.
class TileChoiceGrid {
 public:
  explicit TileChoiceGrid(TileGridKind kind);
  const TileGridSpec& Spec() const { return m_spec; }
  bool Exists(int32_t id) const { return m_down.count(id) != 0; }
  bool IsDown(int32_t id) const;
  // Sets the buttons from a word (0: the default word) and puts the fixed buttons down.
  void SetWord(int32_t word);
  // A click on a button.
  void Click(int32_t id);
  // The word of the buttons that are down.
  int32_t Word() const;
  // Every existing button id.
  std::vector<int32_t> Ids() const;

 private:
  void CheckOnlyInRange(int32_t first, int32_t last, int32_t id);
  const TileGridSpec& m_spec;
  std::map<int32_t, bool> m_down;
};
