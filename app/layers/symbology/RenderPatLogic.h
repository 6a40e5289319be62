#pragma once
// What the icon selection dialog knows apart from its window: the point patterns it offers,
// which row a code selects, the names rows show and what OK answers.
#include <cstdint>
#include <map>

#include "model/render/RenderParams.h"
#include "platform/KwString.h"

class VltDb;

inline constexpr char16_t kRenderPatSection[] = u"RenderPatDlg";

class RenderPatLogic {
 public:
  int32_t code = 0;        // in: current icon code ("CUR" by default); out: chosen
  int showSize = 0;
  double size = 0;         // millimetres; 0 or less: the pattern's own size
  RenderParams* rules = nullptr;
  std::map<int32_t, KwString> iconNames;

  RenderPatLogic();
  // Icon code -> display name from the icon table (field 0 -> field 7, the first per code).
  void ReadIconNames(VltDb* table);
  int RowCount() const { return rules ? rules->GetPntPatCount() : 0; }
  // The row the code selects: the last pattern whose Range0 equals it, else 0.
  int RowOfCode(int32_t value) const;
  // A row's text: its caption, or the icon table's name when the caption is a number 1-1999
  // that the table names.
  KwString RowText(int row) const;
  // OK: the code of the selected row (-1 none: unchanged), size 0 with the default checked.
  void Save(int selectedRow, bool defaultSize);
};
