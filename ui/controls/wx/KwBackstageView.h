#pragma once
// The backstage view: it covers the main frame's client area (ribbon and panes included) with
// a column of entries on the left and the chosen entry's page on the right. Command entries
// go through the frame's command router and close the view first; entries whose command the
// router disables are greyed and cannot be chosen. The arrow at the top, Escape and Close()
// hide the view. The frame creates it once, hidden, and opens it from the ribbon's file tab:
//
//   m_backstage = new KwBackstageView(this, m_router);
//   m_backstage->AddCommand(u"開く(&O)", ID_FILE_OPEN);
//   const int info = m_backstage->AddPage(u"情報(&I)");
//   new CInfoPage(m_backstage->PageParent(), ...);    // the page's window: SetPage(info, window)
//   m_backstage->SetPage(info, infoWindow);
//   m_backstage->Open();                                // shows the first page entry
//
// The view is a child of the frame kept out of its sizer and of the wxAuiManager's panes; it
// places itself over the client area when opened and follows the frame's size while open.
// The router must outlive the view (the frame owns both).
#include <wx/panel.h>

#include <vector>

#include "ui/controls/KwBackstage.h"

class KwBackstageView : public wxPanel {
 public:
  KwBackstageView(wxWindow* frame, const KwCommandRouter& router);
  ~KwBackstageView() override;

  void AddCommand(const KwString& label, uint32_t command);
  // A page entry; its window (a child of PageParent) is given with SetPage.
  int AddPage(const KwString& label);
  wxWindow* PageParent() const { return m_pageArea; }
  void SetPage(int page, wxWindow* window);

  // Covers the frame's client area and shows the selected page (the first page when none).
  void Open();
  void Close();
  bool IsOpen() const { return IsShown(); }

  const KwBackstage& Model() const { return m_model; }
  // The entry column's rectangle of an entry (client coordinates of the view); row 0 is the
  // arrow that closes the view, entries start at row 1.
  wxRect EntryRect(size_t index) const;
  // Chooses an entry as a click does.
  void Choose(size_t index);

 private:
  void PaintEntries(wxPaintEvent&);
  void OnEntryClick(wxMouseEvent& e);
  void OnKey(wxKeyEvent& e);
  void ShowSelectedPage();
  void FollowFrame();
  void OnFrameSize(wxSizeEvent& e);

  KwBackstage m_model;
  wxWindow* m_entries;
  wxPanel* m_pageArea;
  std::vector<wxWindow*> m_pages;
  size_t m_focus = 0;  // the entry the keyboard is on
};
