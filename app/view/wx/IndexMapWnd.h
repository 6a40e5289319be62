#pragma once
// The index map's window over the map view's corner: a bordered child of the view's window
// that paints the overview and takes the mouse (collapse and expand, dragging the outline,
// the cursor position in the status bar).
#include <wx/window.h>

#include <functional>

#include "app/view/IndexMap.h"

class TrHoundViewWnd;

class IndexMapWnd : public wxWindow {
 public:
  explicit IndexMapWnd(TrHoundViewWnd* view);

  // Expands (true) or collapses the overview and puts it in its corner of the view.
  void Place(bool expanded);
  // show < 0 toggles.
  void Show(int32_t show);
  bool IsExpanded() const { return m_map.Expanded(); }
  // Places it as the settings say ("IndexMap/Show").
  void RestoreShown();
  // Repaints after the view's area changed (the overview is rendered again).
  void RefreshMap();
  void ReloadSettings();

 private:
  void OnMouse(wxMouseEvent& e);

  TrHoundViewWnd* m_view;
  CIndexMap m_map;
};

// Registers the index map's settings dialog (2015) and its command; `activeMap` gives the
// active view's index map.
void InstallIndexMapConfig(std::function<IndexMapWnd*()> activeMap);
