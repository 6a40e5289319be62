#pragma once
// The entries of the backstage view (ui/controls/wx/KwBackstageView.h): a column of entries
// on the left, each either a command or a page shown on the right. A command entry goes
// through the command router and closes the view; it is offered only while the router enables
// it. A page entry shows its page. The selection is the page entry on show.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/KwString.h"
#include "ui/base/KwCommandRouter.h"

struct KwBackstageEntry {
  KwString label;
  uint32_t command = 0;  // a command entry; 0 for a page entry
  int page = -1;         // the page index of a page entry
};

class KwBackstage {
 public:
  enum class Outcome { kNothing, kShowPage, kClose };

  explicit KwBackstage(const KwCommandRouter& router) : m_router(router) {}

  void AddCommand(const KwString& label, uint32_t command);
  // Answers the new page's index (0, 1, ...).
  int AddPage(const KwString& label);

  const std::vector<KwBackstageEntry>& Entries() const { return m_entries; }
  // Page entries always; command entries while the router enables them.
  bool IsEnabled(size_t index) const;
  // The entry whose page is shown (-1: none yet).
  int Selected() const { return m_selected; }

  // Clicking an entry (or Return on it): a page entry is selected and its page shown; an
  // enabled command entry answers kClose and its command then runs through Run.
  Outcome Activate(size_t index);
  // Routes the command of a command entry; false when nobody handled it.
  bool Run(size_t index) const;
  // The next enabled entry from `from` in direction `step` (+1 or -1), wrapping; `from` when none.
  size_t NextEnabled(size_t from, int step) const;

 private:
  const KwCommandRouter& m_router;
  std::vector<KwBackstageEntry> m_entries;
  int m_pages = 0;
  int m_selected = -1;
};
