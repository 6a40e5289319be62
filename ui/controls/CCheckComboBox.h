#pragma once
// A drop-down list whose items carry check boxes: the user ticks any number of items and the
// closed box shows the ticked items' texts joined by ", " (the list separator "," with one
// space). The window is ui/controls/wx/CCheckComboBoxWnd.h; this is its logic, driven by the
// list's clicks and keys. A change by the user goes to the parent as WM_COMMAND with
// CBN_SELCHANGE; SetCheck from code sends nothing. The shown text is rebuilt only after a
// check state changed, so changing item texts alone does not change it until the next SetCheck.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "ui/base/KwMessage.h"

inline constexpr int CB_ERR = -1;

class CCheckComboBox {
 public:
  // Where notifications go, how the box is redrawn, and the id and handle WM_COMMAND carries.
  void Attach(KwMessageSink sink, std::function<void()> invalidate, int32_t id, intptr_t handle) {
    m_sink = std::move(sink), m_invalidate = std::move(invalidate), m_id = id, m_handle = handle;
  }

  // Items start unticked. Answers the new item's index.
  int AddString(const KwString& text);
  // False for a bad index.
  bool SetItemText(int index, const KwString& text);
  void ResetContent() { m_items.clear(); }
  int GetCount() const { return static_cast<int>(m_items.size()); }
  const KwString& GetItemText(int index) const { return m_items.at(static_cast<size_t>(index)).text; }

  // Sets the item's check value; CB_ERR (and nothing changes) for a bad index, 0 otherwise.
  int SetCheck(int index, int check);
  // The item's check value (nonzero ticked); CB_ERR for a bad index.
  int GetCheck(int index) const;
  // Builds the shown text when a check state changed since it was last built.
  void RecalcText();
  // The shown text, built first when needed.
  const KwString& GetWindowText();
  static KwString Separator();

  // The list's keys and clicks. Space toggles the highlighted item and tells the parent; other
  // characters are not taken (false).
  bool OnListChar(char16_t ch, int highlighted);
  // A press at a point of the list (client coordinates): the item under it is toggled when the
  // point lies on an item, and the parent told. Answers the toggled item or -1.
  int OnListLButtonDown(POINT point, SIZE listClient, int topIndex, int itemHeight);

 private:
  void Toggle(int index);
  struct Item {
    KwString text;
    int check = 0;
  };
  std::vector<Item> m_items;
  KwString m_text;
  bool m_textValid = false;
  KwMessageSink m_sink;
  std::function<void()> m_invalidate;
  int32_t m_id = 0;
  intptr_t m_handle = 0;
};
