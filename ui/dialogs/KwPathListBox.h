#pragma once
// The list of data files in the multi-file import dialogs: every entry a full path on one
// line, its middle replaced by an ellipsis when it is too wide, so that the beginning and the
// file name stay visible. Files dropped on the list are handed to the parent dialog as message
// 0x5E5 with the list's id; a parent that answers 0 lets the drop go on to the default
// handling. This is the list's logic; ui/dialogs/wx/KwPathListBoxWnd.h is the wx control.
//
// How later code uses it (in a dialog's message handler):
//   if (m.message == kKwPathListDropMessage)
//     for (const KwString& p : KwDroppedFilesOf(m)->paths) list->Logic().AddString(p);
#include <cstdint>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "platform/gfx/FontResolver.h"
#include "ui/base/KwMessage.h"

namespace gfx {
class DC;
}

// WM_USER + 485: files were dropped on a path list.
inline constexpr uint32_t kKwPathListDropMessage = 0x5E5;

// What a drop carries in lParam of kKwPathListDropMessage (valid while the message is sent).
struct KwDroppedFiles {
  std::vector<KwString> paths;
};
// The files of a drop message; null for any other message.
const KwDroppedFiles* KwDroppedFilesOf(const KwMessage& message);

// The path shortened to `width` pixels in the DC's font: as it is when it fits, else its
// beginning, "...", and its last part (the separator and the file name) whole.
KwString KwPathEllipsis(const gfx::DC& dc, KwStringView path, int width);

class KwPathListBox {
 public:
  explicit KwPathListBox(int32_t id = 0) : m_id(id) {}
  int32_t Id() const { return m_id; }

  // The entries, as a list box keeps them (in the order added; no sorting).
  int AddString(const KwString& path);
  int InsertString(int index, const KwString& path);  // -1 appends
  bool DeleteString(int index);
  void ResetContent();
  int GetCount() const { return static_cast<int>(m_items.size()); }
  KwString GetText(int index) const;
  const std::vector<KwString>& Items() const { return m_items; }

  // The selection (several entries may be selected).
  bool GetSel(int index) const;
  bool SetSel(int index, bool selected = true);  // -1: every entry
  std::vector<int> GetSelItems() const;

  // Every entry's height: the text height plus the external leading, plus 8 pixels.
  static int MeasureItem(const gfx::TextMetrics& metrics) { return metrics.height + metrics.externalLeading + 8; }
  // Draws entry `index` into `rc` in the DC's font: the theme's highlight colours when it is
  // selected, else the window colours. Index -1 (the empty list) draws a focus frame when
  // `focus` is set.
  void DrawItem(gfx::DC& dc, const RECT& rc, int index, bool selected, bool focus) const;

  // Files dropped on the list: the parent is sent the drop message with the list's id; its
  // answer (0: not handled).
  intptr_t OnDropFiles(const std::vector<KwString>& paths);
  KwMessageSink sink;

 private:
  int32_t m_id;
  std::vector<KwString> m_items;
  std::vector<bool> m_selected;
};
