#pragma once
// The main frame's status bar: six owner-drawn panes. A progress bar in a pane reveals the
// status image ("TrHound.png") from its right-hand side, or, without the image, is a gauge
// over the pane; a waiting pane shows the colour strip sliding across it; a click on a pane
// posts the pane's command (33301 to 33305) to the frame.
#include <wx/image.h>
#include <wx/statusbr.h>

#include <cstdint>
#include <vector>

#include "app/shell/VltStatusBarLogic.h"
#include "platform/KwRecords.h"

class wxGauge;

class VltStatusBar : public wxStatusBar {
 public:
  static constexpr int kPaneCount = 6;
  explicit VltStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY);
  ~VltStatusBar() override;

  // Loads the status image and builds the wait strip from the settings; once, after the
  // panes are set up.
  void LoadImages();
  bool HasStatusImage() const { return m_image.IsOk(); }

  // A range >= 0 starts a progress bar in the pane, a negative one removes it. Colours of
  // 0xFFFFFFFF are the defaults.
  void BeginProgress(int pane, int range, int showText, COLORREF barColour, COLORREF barColourDest, COLORREF textColour);
  void SetProgress(int pane, int pos, bool redraw);
  // Shows the wait animation at a counter (negative panes and panes outside 0 to 5: nothing).
  void AnimateWait(int pane, int64_t counter);
  void StopWait(int pane);
  // The text colour of a pane (0: the theme's).
  void SetPaneTextColour(int pane, COLORREF colour);

  // For tests: the first strip column the pane's wait frame shows (-1 when not waiting), and
  // the gauge of a pane.
  int WaitFirstColumn(int pane) const;
  wxGauge* PaneGauge(int pane) const { return pane >= 0 && pane < 4 ? m_panes[pane].gauge : nullptr; }
  const std::vector<COLORREF>& WaitStrip() const { return m_strip; }
  // The pane under a point of the bar's client area, or -1.
  int PaneAt(const wxPoint& point) const;

 protected:
  void DrawField(wxDC& dc, int i, int textHeight) override;

 private:
  struct Pane {
    int64_t total = 0;
    int64_t pos = 0;
    int showText = 0;
    COLORREF barColour = 0xFFFFFFFF;
    COLORREF textColour = 0;
    bool waiting = false;
    int64_t counter = 0;
    wxGauge* gauge = nullptr;
  };
  void DrawImageProgress(wxDC& dc, const wxRect& rect, const Pane& pane);
  void DrawWait(wxDC& dc, const wxRect& rect, const Pane& pane);
  void PlaceGauges();
  void OnMouse(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);

  Pane m_panes[kPaneCount];
  VltStatusBarSettings m_settings;
  wxImage m_image;
  std::vector<COLORREF> m_strip;
  wxImage m_stripImage;
};
