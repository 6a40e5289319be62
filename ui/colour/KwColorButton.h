#pragma once
// The colour button's logic: a push button showing a colour swatch that drops down a popup of
// colours (an automatic entry, the 40 standard colours, the document-colours group of
// ui/colour/KwColorHistory.h, and an entry that opens the full colour dialog). After a pick the
// parent gets WM_COMMAND (BN_CLICKED) with the button's id and then the colour message
// (WM_USER + 101 unless set otherwise; 0 sends none) with the id and the colour. The popup's
// column count is "SystemEnvMgr"/"ColorCustomNum" kept to 10..40. ui/colour/wx/KwColorButtonWnd.h
// is the wx button and its popup; dialogs get one through KwDialogBase::SubclassColorButton.
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "ui/base/KwMessage.h"

inline constexpr uint32_t kKwColorChosenMessage = kWmUser + 101;  // 1125
inline constexpr COLORREF kKwNoColor = 0xFFFFFFFF;

// Whether the user's default language is Japanese (the locale's language, "ja").
bool KwUserLanguageIsJapanese();

// The 40 standard colours of every popup, row by row as they show in ten columns.
const std::vector<COLORREF>& KwStandardColors();

// What a colour popup shows and where: laid out for a cell size, hit-tested in its own pixels.
struct KwColorPopupItem {
  enum Kind { kAutomatic, kColor, kOther, kTitle } kind = kColor;
  COLORREF color = kKwNoColor;
  RECT rect{};
  KwString text;
};

class KwColorPopupModel {
 public:
  int columns = 10;
  bool automatic = false;
  COLORREF automaticColor = kKwNoColor;
  KwString automaticText;
  bool other = false;
  KwString otherText;
  KwString documentTitle;
  std::vector<COLORREF> documentColors;
  COLORREF selected = kKwNoColor;
  // The main grid's colours; empty: the standard ones.
  std::vector<COLORREF> colors;

  // Items with rectangles for square cells of `cell` pixels and text rows `textHeight` high;
  // answers the popup's size.
  SIZE Layout(int cell, int textHeight);
  const std::vector<KwColorPopupItem>& Items() const { return m_items; }
  // The item under a point, or null.
  const KwColorPopupItem* HitTest(POINT p) const;

 private:
  std::vector<KwColorPopupItem> m_items;
};

class KwColorButton {
 public:
  explicit KwColorButton(int32_t id = 0);

  int32_t Id() const { return m_id; }
  void SetId(int32_t id) { m_id = id; }
  COLORREF GetColor() const { return m_color; }
  void SetColor(COLORREF color) { m_color = color; }
  // Flag set: the popup offers "その他" ("Other" outside Japanese) to open the colour dialog.
  void SetOtherEntry(int flag);
  // A real colour (top byte 0) adds "自動" ("Automatic"); -1 and the like remove it.
  void SetAutomaticEntry(COLORREF color);
  bool HasOtherEntry() const { return !m_otherText.empty(); }
  bool HasAutomaticEntry() const { return !m_automaticText.empty(); }
  COLORREF AutomaticColor() const { return m_automatic; }
  int Columns() const { return m_columns; }
  // True: the other-colour entry opens the program's own colour dialog, else the system one.
  bool UsesOwnDialog() const { return m_ownDialog; }

  // The popup for now: the document colours are read afresh.
  KwColorPopupModel PopupModel() const;
  // A pick: the colour is set and the parent told (see above).
  void OnColorChosen(COLORREF color);

  uint32_t colorMessage = kKwColorChosenMessage;
  KwMessageSink sink;

 private:
  int32_t m_id;
  COLORREF m_color = kKwNoColor;
  COLORREF m_automatic = kKwNoColor;
  KwString m_otherText, m_automaticText;
  int m_columns = 10;
  bool m_ownDialog = true;
};
