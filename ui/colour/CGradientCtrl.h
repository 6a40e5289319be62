#pragma once
// The gradient editor: a bar showing a colour gradient with its pegs as small triangles beside
// it, on which the user selects, drags, adds, edits and deletes pegs with mouse and keys. This
// is the control's logic (geometry, hit tests, selection, drag, keys, tooltip lines and the
// notifications to the parent); the window that shows it is ui/colour/wx/CGradientCtrlWnd.h,
// which hands the logic its events and paints it through the drawing bridge.
//
// Every change goes to the parent as WM_NOTIFY with a PegNotification or AddPegNotification
// record; adding and editing are only requested: the parent carries them out. The picture in
// the bar is the owner's: a packed DIB of the bar's inner size, stretched into the frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/KwDib.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "ui/base/KwMessage.h"
#include "ui/colour/CGradient.h"

namespace gfx {
class DC;
}

// The notification codes.
enum : uint32_t {
  GCN_PEGSELECTED = 1,
  GCN_PEGMOVING = 2,
  GCN_PEGMOVED = 3,
  GCN_PEGREMOVED = 4,
  GCN_ADDPEG = 5,
  GCN_EDITPEG = 6,
  GCN_CHANGED = 7,
  GCN_TIPTEXT = 8,
};

struct PegNotification {
  NMHDR hdr;
  CPeg peg;
  int index = -1;
  char16_t text[64] = {};  // GCN_TIPTEXT only: the parent writes the drag tip's text here
};

struct AddPegNotification {
  NMHDR hdr;
  float position = 0;
  COLORREF colour = 0;
};

// A hover tip over one rectangle of the control (client pixels).
struct KwTipTool {
  uint32_t id = 0;
  RECT rect{};
  KwString text;
};

// What the logic needs of the window that shows it.
class CGradientCtrlWindow {
 public:
  virtual ~CGradientCtrlWindow() = default;
  virtual SIZE ClientSize() const = 0;
  // The whole control is drawn again soon (from the logic's state).
  virtual void Invalidate() = 0;
  // Sends a message to the parent and answers its result (0 without a parent).
  virtual intptr_t Send(const KwMessage& message) = 0;
  // The handle notifications carry (hwndFrom) and the control id.
  virtual void* Handle() = 0;
  virtual int32_t ControlId() const = 0;
  // The drag tip: a top-most tip window beside a dragged peg.
  virtual bool DragTipExists() const = 0;
  virtual void ShowDragTip(const KwString& text, POINT client) = 0;
  virtual void UpdateDragTip(const KwString& text) = 0;
  virtual void HideDragTip() = 0;
};

class CGradientCtrl;

// Drawing and hit-testing of the control. Coordinates run across the bar (u, from the left of
// a vertical bar or the bottom of a horizontal one) and along it (v, from the top or the
// left); the figures below are in those terms and mapped to client pixels.
class CGradientCtrlImpl {
 public:
  enum Side : int { kSideA = 0, kSideB = 1 };

  explicit CGradientCtrlImpl(CGradientCtrl* owner) : m_owner(owner) {}
  virtual ~CGradientCtrlImpl() = default;

  bool IsVertical() const;
  int BarExtent() const;
  // The client length along the bar.
  int Length() const;
  int PositionToPixel(float position) const;
  float PixelToPosition(int along) const;
  int StackLevel(int index) const;
  // The hit rectangle of a peg (or -3, -2: the end squares) on a side, in client pixels.
  void PegHitRect(int index, int side, RECT& rect) const;

  void Draw(gfx::DC& dc);
  void DrawBarImage(gfx::DC& dc);
  void DrawEndSquares(gfx::DC& dc);
  void DrawPegs(gfx::DC& dc);
  void DrawPegTriangle(gfx::DC& dc, int index, int side);
  void DrawSelection(gfx::DC& dc);
  void DrawFrame(gfx::DC& dc);

  // Rebuilds the hover tools from the pegs and the tooltip format.
  void SyncToolTips();
  const std::vector<KwTipTool>& Tools() const { return m_tools; }
  // Line n of the tooltip format (empty when it has fewer).
  KwString ToolTipLine(int line) const;
  // A tooltip line with the peg's position and colour put in.
  static KwString ExpandToolTip(KwStringView text, const CPeg& peg);

  // Across (u) and along (v) coordinates of a client point, and back.
  POINT BarPoint(POINT client) const;
  POINT ClientPoint(int u, int v) const;
  RECT ClientRect(int u0, int v0, int u1, int v1) const;
  // Apex column of a peg on a side.
  int PegColumn(int index, int side) const;

  int m_sideA = 0;
  int m_sideB = 1;
  CPeg m_nullPeg;
  int m_toolCount = 0;

 private:
  CGradientCtrl* m_owner;
  std::vector<KwTipTool> m_tools;
};

class CGradientCtrl {
 public:
  enum Orientation : int { kHorizontal = 0, kVertical = 1, kAutomatic = 2 };

  CGradientCtrl();
  ~CGradientCtrl();
  CGradientCtrl(const CGradientCtrl&) = delete;
  CGradientCtrl& operator=(const CGradientCtrl&) = delete;

  // The window that shows the control (not owned; null: nothing is sent or drawn).
  void SetWindow(CGradientCtrlWindow* window) { m_window = window; }
  CGradientCtrlWindow* Window() const { return m_window; }

  CGradient& GetGradient() { return m_gradient; }
  const CGradient& GetGradient() const { return m_gradient; }
  // Keeps the owner's picture of the bar (replacing the previous one); the caller invalidates.
  void SetBarImage(PackedDib image) { m_barImage = std::move(image); }
  const PackedDib& BarImage() const { return m_barImage; }
  int GetSelection() const { return m_selection; }
  // Sets the selection without redrawing; answers the previous one.
  int SelectIndex(int index);
  // The selected peg (start and end included); the null peg when nothing valid is selected.
  CPeg GetSelectedPeg() const;
  // Moves the selected peg (0 or more) to a position; the selection follows it. Answers the
  // new selection, -1 when no peg was selected.
  int MoveSelectedPeg(float position, int redraw);
  // Removes the selected peg; the selection moves to the previous one or the start square.
  // Sends GCN_PEGREMOVED, GCN_PEGSELECTED and GCN_CHANGED.
  void RemoveSelectedPeg(int redraw);
  // Sends a PegNotification with the code, then the same with GCN_CHANGED.
  void NotifyPegChange(uint32_t code, const CPeg& peg, int index);

  // Window events, in client pixels.
  void OnPaint(gfx::DC& dc);
  void OnLButtonDown(POINT point);
  void OnMouseMove(POINT point, bool leftDown);
  void OnLButtonUp(POINT point);
  void OnLButtonDblClk(POINT point);
  void OnKeyDown(int virtualKey);
  uint32_t OnGetDlgCode() const { return DLGC_WANTALLKEYS; }

  // The hover tip's text at a client point (null: none).
  const KwString* ToolAt(POINT point) const;

  CGradientCtrlImpl& Impl() { return *m_impl; }
  const CGradientCtrlImpl& Impl() const { return *m_impl; }
  int BarExtentOverride() const { return m_barExtent; }
  int Orientation() const { return m_orientation; }
  const KwString& ToolTipFormat() const { return m_toolTipFormat; }
  int ShowToolTips() const { return m_showToolTips; }

 private:
  friend class CGradientCtrlImpl;
  bool IsPeg(int index) const { return index >= 0 && index < m_gradient.GetPegCount(); }
  // The peg a press or a double-click hits (pegs first, squares over them); false for none.
  bool HitTest(POINT point, int& index) const;
  intptr_t SendPeg(uint32_t code, const CPeg& peg, int index, PegNotification* record = nullptr);
  void SendAddPeg(float position, COLORREF colour);

  std::unique_ptr<CGradientCtrlImpl> m_impl;
  CGradient m_gradient;
  int m_barExtent = -1;
  int m_selection = -1;
  POINT m_down{};
  int m_showToolTips = 1;
  KwString m_toolTipFormat = u"\n\n\n\nダブルクリックで「ペグ」を追加";
  int m_orientation = kAutomatic;
  PackedDib m_barImage;
  CGradientCtrlWindow* m_window = nullptr;
};
