#pragma once
// Window layout helpers on wx: the anchor layout bound to a window's size changes, and a
// top-level window's placement read and applied (the settings side is KwWindowPlacement).
//
// How later code uses it:
//   m_layout = std::make_unique<KwAnchorLayoutBinding>(this);      // after the dialog is laid out
//   m_layout->Add(IDC_LIST, kKwAnchorBoth, kKwAnchorBoth, {0, 0}, {100, 100});
//   KwApplyPlacement(frame, KwWindowPlacement::Read(u"HtmlViewFrame"), KwWindowPlacement::kAll);
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "ui/base/KwAnchorLayout.h"
#include "ui/base/KwWindowPlacement.h"

// Repositions the children of `window` that were added whenever the window's client size
// changes. Positions are measured when each child is added, against the client size at the
// time the binding was made. The binding may outlive the window (it then does nothing).
class KwAnchorLayoutBinding {
 public:
  explicit KwAnchorLayoutBinding(wxWindow* window);
  ~KwAnchorLayoutBinding();
  KwAnchorLayoutBinding(const KwAnchorLayoutBinding&) = delete;
  KwAnchorLayoutBinding& operator=(const KwAnchorLayoutBinding&) = delete;

  // 0 when the window has no child with that (table) id or the types or ratios are refused.
  int Add(int32_t id, int moveType, int sizeType, POINT moveRatios, POINT sizeRatios);
  void Arrange();
  const KwAnchorLayout& Layout() const { return m_layout; }

 private:
  void OnSize(wxSizeEvent& event);
  wxWeakRef<wxWindow> m_window;
  KwAnchorLayout m_layout;
};

// The window's place now: its outer rectangle, and zoom 1 when it is maximised (the rectangle
// is then the maximised one).
KwWindowPlacement KwPlacementOf(const wxTopLevelWindow* window);
// Moves (kPosition), sizes (kSize) and maximises (kZoom with zoom > 0) the window.
void KwApplyPlacement(wxTopLevelWindow* window, const KwWindowPlacement& placement, uint32_t parts);
// The window's outer frame in screen pixels, as the window manager draws it (the frame
// extents it reports, else the window's own rectangle). Answers success.
bool KwGetWindowFrameRect(const wxWindow* window, RECT* rect);
// Lets files dropped from any program reach the window (there are no integrity levels here:
// it only accepts dropped files). Answers 1.
int KwAllowDropFromLowerIntegrity(wxWindow* window);
