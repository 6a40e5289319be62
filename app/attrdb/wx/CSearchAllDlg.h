#pragma once
// The modeless dialog "全ての表示対象データから検索" (1329): one text searched in every
// displayed layer of the active project (AllLayersSearch), the hits listed as they come, and
// the map view moved to the hits the user picks. The search runs in steps from the event loop
// while the main frame is disabled; the search button reads "検索中止" meanwhile and stops it,
// and the window cannot be closed until the search has ended.
#include <wx/timer.h>

#include "app/attrdb/AllLayersSearch.h"
#include "ui/dialogs/wx/KwDialogBase.h"

class wxListView;
class wxComboBox;

KwDialogTable SearchAllDlgTable();

class CSearchAllDlg : public KwDialogBase {
 public:
  explicit CSearchAllDlg(wxWindow* parent);
  ~CSearchAllDlg() override;
  bool Destroy() override;

  // The project searched; the active document's when not set.
  VltMgr* project = nullptr;
  AllLayersSearch search;
  SearchAllHistory history;
  bool alwaysExpression = false;

  wxListView* Results() const;
  wxComboBox* TextBox() const;
  // The search button: starts a search, or asks the running one to stop.
  void OnSearchButton();
  bool Searching() const { return m_running; }
  // Moves the active map view to the selected hits.
  void JumpToSelection();

 protected:
  void OnInitDialog() override;
  intptr_t OnWindowMessage(const KwMessage& message) override;

 private:
  void OnTextChange();
  // A few milliseconds of search steps, run from a short timer so that input and painting get
  // their turn between them.
  void OnStep();
  void FinishSearch();
  void AppendNewHits();
  void ShowHintMenu();
  void EnableOthers(bool enable);

  wxTimer m_jumpTimer;
  wxTimer m_stepTimer;
  bool m_running = false;
  size_t m_shownHits = 0;
};

// The one search window: shown and answered when it exists and is visible; a hidden one is
// destroyed and a new one made.
CSearchAllDlg* ShowSearchAllDlg();
void RegisterSearchAllDialog();
