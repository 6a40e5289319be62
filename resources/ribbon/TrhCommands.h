#pragma once
// The program's command table, generated at build time from resources/ribbon/commands.tsv:
// every command's id, its place on the ribbon (tab and panel), its label, the tip that the
// status line and tooltip show, how its button behaves, and its accelerator key. The built-in
// ribbon (XRC) is generated from the same rows, so a button and its texts never disagree.
#include <cstddef>
#include <cstdint>

enum class TrhCommandKind : uint8_t {
  kButton,    // a plain button
  kToggle,    // a button that shows its checked state
  kDropdown,  // a button that opens a popup of its own
  kHidden,    // no ribbon button: reached by menu, accelerator or status bar only
};

struct TrhCommandRow {
  uint32_t id;
  const char* tab;    // UTF-8; "-" for hidden commands
  const char* panel;  // UTF-8; "-" for hidden commands
  const char* label;  // UTF-8
  const char* tip;    // UTF-8
  TrhCommandKind kind;
  const char* key;    // "" or an accelerator such as "Ctrl+S", "F1", "Ctrl+Num1"
};

// All rows, in the table's order (tabs and panels in the order the ribbon shows them).
const TrhCommandRow* TrhCommandRows(size_t& count);
// The row of a command id, or null.
const TrhCommandRow* TrhFindCommand(uint32_t id);
// The ribbon tabs, in order (UTF-8), and their number.
const char* const* TrhRibbonTabs(size_t& count);
// The built-in ribbon: an XRC document (UTF-8) with a wxRibbonBar whose buttons carry the
// command ids as their names and "memory:trh_cmd_<id>.png" as their pictures.
const char* TrhBuiltInRibbonXrc();
