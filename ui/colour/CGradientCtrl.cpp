#include "ui/colour/CGradientCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/KwFormat.h"
#include "platform/gfx/DC.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/KwVirtualKeys.h"

using namespace gfx;

namespace {

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

void ReplaceAll(KwString& text, KwStringView what, KwStringView with) {
  for (size_t at = text.find(what); at != KwString::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// The selection mark stands out against what it is drawn on: the inverse of that colour, as
// an inverting pen would have drawn it.
Pen MarkPen(COLORREF under) { return Pen::Create(PS_SOLID, 0, ~under & 0xFFFFFF); }

}  // namespace

// ---- geometry

bool CGradientCtrlImpl::IsVertical() const {
  if (m_owner->m_orientation == CGradientCtrl::kVertical) return true;
  if (m_owner->m_orientation == CGradientCtrl::kHorizontal) return false;
  const SIZE c = m_owner->m_window ? m_owner->m_window->ClientSize() : SIZE{};
  return c.cx <= c.cy;
}

int CGradientCtrlImpl::BarExtent() const {
  if (m_owner->m_barExtent != -1) return m_owner->m_barExtent;
  const SIZE c = m_owner->m_window ? m_owner->m_window->ClientSize() : SIZE{};
  return IsVertical() ? c.cx : c.cy;
}

int CGradientCtrlImpl::Length() const {
  const SIZE c = m_owner->m_window ? m_owner->m_window->ClientSize() : SIZE{};
  return IsVertical() ? c.cy : c.cx;
}

int CGradientCtrlImpl::PositionToPixel(float position) const {
  return static_cast<int>(std::trunc(position * static_cast<float>(Length() - 10))) + 4;
}

float CGradientCtrlImpl::PixelToPosition(int along) const {
  const int n = Length() - 9;
  if (n <= 0) return 0;
  const float p = static_cast<float>(along - 5) / static_cast<float>(n);
  return std::clamp(p, 0.0f, 1.0f);
}

int CGradientCtrlImpl::StackLevel(int index) const {
  const CGradient& g = m_owner->m_gradient;
  int place = 0, previous = 0;
  for (int i = 0; i <= index && i < g.GetPegCount(); ++i) {
    const int pixel = PositionToPixel(g.GetPeg(i).position);
    place = (i == 0 || previous < pixel - 10) ? 0 : place + 1;
    previous = pixel;
  }
  return place % 2;
}

POINT CGradientCtrlImpl::BarPoint(POINT client) const {
  if (IsVertical()) return client;
  const SIZE c = m_owner->m_window ? m_owner->m_window->ClientSize() : SIZE{};
  return POINT{c.cy - 1 - client.y, client.x};
}

POINT CGradientCtrlImpl::ClientPoint(int u, int v) const {
  if (IsVertical()) return POINT{u, v};
  const SIZE c = m_owner->m_window ? m_owner->m_window->ClientSize() : SIZE{};
  return POINT{v, c.cy - 1 - u};
}

RECT CGradientCtrlImpl::ClientRect(int u0, int v0, int u1, int v1) const {
  if (IsVertical()) return RECT{u0, v0, u1, v1};
  const SIZE c = m_owner->m_window ? m_owner->m_window->ClientSize() : SIZE{};
  return RECT{v0, c.cy - u1, v1, c.cy - u0};
}

int CGradientCtrlImpl::PegColumn(int index, int side) const {
  const int level = StackLevel(index);
  return side == kSideB ? BarExtent() - 23 + 11 * level : 23 - 11 * level;
}

void CGradientCtrlImpl::PegHitRect(int index, int side, RECT& rect) const {
  const int w = BarExtent(), l = Length();
  if (index == CGradient::kStartPeg || index == CGradient::kEndPeg) {
    const int u0 = side == kSideB ? w - 15 : 8;
    const int v0 = index == CGradient::kStartPeg ? 4 : l - 11;
    rect = ClientRect(u0, v0, u0 + 7, v0 + 7);
    return;
  }
  const int col = PegColumn(index, side);
  const int p = PositionToPixel(m_owner->m_gradient.GetPeg(index).position);
  rect = side == kSideB ? ClientRect(col, p - 3, col + 10, p + 6) : ClientRect(col - 10, p - 3, col, p + 6);
}

// ---- drawing

void CGradientCtrlImpl::Draw(DC& dc) {
  const SIZE c = m_owner->m_window ? m_owner->m_window->ClientSize() : SIZE{};
  dc.FillRgn(Region::FromRect(0, 0, c.cx, c.cy), Brush::Solid(KwGetSysColor(COLOR_WINDOW)));
  DrawBarImage(dc);
  DrawEndSquares(dc);
  DrawPegs(dc);
  DrawSelection(dc);
  DrawFrame(dc);
}

void CGradientCtrlImpl::DrawBarImage(DC& dc) {
  const PackedDib& image = m_owner->m_barImage;
  const std::optional<DibView> view = ViewDib(&image);
  if (!view || Length() < 11) return;
  const int w = BarExtent(), l = Length();
  const int u0 = m_sideA ? 24 : 5, u1 = w - (m_sideB ? 24 : 5);
  const RECT r = ClientRect(u0, 5, u1, l - 5);
  DrawDibRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, view->Width(), view->Height(), {}, &image,
              DIB_RGB_COLORS);
}

void CGradientCtrlImpl::DrawEndSquares(DC& dc) {
  const Pen oldPen = dc.SelectObject(Pen::Create(PS_SOLID, 0, KwGetSysColor(COLOR_WINDOWTEXT)));
  const Brush oldBrush = dc.GetBrush();
  for (int side : {kSideA, kSideB}) {
    if (!(side == kSideA ? m_sideA : m_sideB)) continue;
    for (int index : {CGradient::kStartPeg, CGradient::kEndPeg}) {
      RECT r;
      PegHitRect(index, side, r);
      dc.SelectObject(Brush::Solid(m_owner->m_gradient.GetPeg(index).colour));
      dc.Rectangle(r.left, r.top, r.right, r.bottom);
    }
  }
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void CGradientCtrlImpl::DrawPegs(DC& dc) {
  for (int i = 0; i < m_owner->m_gradient.GetPegCount(); ++i) {
    if (m_sideA) DrawPegTriangle(dc, i, kSideA);
    if (m_sideB) DrawPegTriangle(dc, i, kSideB);
  }
}

void CGradientCtrlImpl::DrawPegTriangle(DC& dc, int index, int side) {
  const CPeg peg = m_owner->m_gradient.GetPeg(index);
  const int col = PegColumn(index, side), p = PositionToPixel(peg.position);
  POINT pts[3];
  if (side == kSideB) {
    pts[0] = ClientPoint(col, p + 1), pts[1] = ClientPoint(col + 9, p - 3), pts[2] = ClientPoint(col + 9, p + 5);
  } else {
    pts[0] = ClientPoint(col - 1, p + 1), pts[1] = ClientPoint(col - 10, p - 3), pts[2] = ClientPoint(col - 10, p + 5);
  }
  const Pen oldPen = dc.SelectObject(Stock::NullPen());
  const Brush oldBrush = dc.SelectObject(Brush::Solid(peg.colour));
  dc.Polygon(pts, 3);
  dc.SelectObject(Pen::Create(PS_SOLID, 0, KwGetSysColor(COLOR_WINDOWTEXT)));
  dc.SelectObject(Stock::NullBrush());
  dc.Polygon(pts, 3);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void CGradientCtrlImpl::DrawSelection(DC& dc) {
  const int sel = m_owner->m_selection;
  const CGradient& g = m_owner->m_gradient;
  if (sel != CGradient::kStartPeg && sel != CGradient::kEndPeg && !(sel >= 0 && sel < g.GetPegCount())) return;
  const Brush oldBrush = dc.SelectObject(Stock::NullBrush());
  const Pen oldPen = dc.SelectObject(MarkPen(g.GetPeg(sel).colour));
  const int w = BarExtent(), l = Length();
  for (int side : {kSideA, kSideB}) {
    if (!(side == kSideA ? m_sideA : m_sideB)) continue;
    if (sel < 0) {
      const int u0 = side == kSideB ? w - 14 : 9, v0 = sel == CGradient::kStartPeg ? 5 : l - 10;
      const RECT r = ClientRect(u0, v0, u0 + 5, v0 + 5);
      dc.Rectangle(r.left, r.top, r.right, r.bottom);
      continue;
    }
    const int col = PegColumn(sel, side), p = PositionToPixel(g.GetPeg(sel).position);
    POINT pts[3];
    if (side == kSideB) {
      pts[0] = ClientPoint(col + 8, p - 2), pts[1] = ClientPoint(col + 2, p + 1), pts[2] = ClientPoint(col + 8, p + 4);
    } else {
      pts[0] = ClientPoint(col - 9, p - 2), pts[1] = ClientPoint(col - 3, p + 1), pts[2] = ClientPoint(col - 9, p + 4);
    }
    dc.Polygon(pts, 3);
  }
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

void CGradientCtrlImpl::DrawFrame(DC& dc) {
  const int w = BarExtent(), l = Length();
  const RECT r = ClientRect(m_sideA ? 23 : 4, 4, m_sideB ? w - 23 : w - 4, l - 4);
  const Pen oldPen = dc.SelectObject(Pen::Create(PS_SOLID, 0, KwGetSysColor(COLOR_WINDOWTEXT)));
  const Brush oldBrush = dc.SelectObject(Stock::NullBrush());
  dc.Rectangle(r.left, r.top, r.right, r.bottom);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

// ---- tooltips

KwString CGradientCtrlImpl::ToolTipLine(int line) const {
  const KwString& format = m_owner->m_toolTipFormat;
  size_t start = 0;
  for (int i = 0; i < line; ++i) {
    const size_t nl = format.find(u'\n', start);
    if (nl == KwString::npos) return {};
    start = nl + 1;
  }
  const size_t end = format.find(u'\n', start);
  return format.substr(start, end == KwString::npos ? KwString::npos : end - start);
}

KwString CGradientCtrlImpl::ExpandToolTip(KwStringView text, const CPeg& peg) {
  KwString out(text);
  const unsigned r = peg.colour & 0xFF, g = (peg.colour >> 8) & 0xFF, b = (peg.colour >> 16) & 0xFF;
  ReplaceAll(out, u"&&", u"&");
  ReplaceAll(out, u"&SELPOS", KwFormat(u"%.2f", static_cast<double>(peg.position)));
  ReplaceAll(out, u"&HEXR", KwFormat(u"%2.2X", r));
  ReplaceAll(out, u"&HEXG", KwFormat(u"%2.2X", g));
  ReplaceAll(out, u"&HEXB", KwFormat(u"%2.2X", b));
  ReplaceAll(out, u"&FLOATR", KwFormat(u"%0.3f", r / 255.0));
  ReplaceAll(out, u"&FLOATG", KwFormat(u"%0.3f", g / 255.0));
  ReplaceAll(out, u"&FLOATB", KwFormat(u"%0.3f", b / 255.0));
  ReplaceAll(out, u"&R", KwFormat(u"%u", r));
  ReplaceAll(out, u"&G", KwFormat(u"%u", g));
  ReplaceAll(out, u"&B", KwFormat(u"%u", b));
  return out;
}

void CGradientCtrlImpl::SyncToolTips() {
  m_tools.clear();
  const CGradient& g = m_owner->m_gradient;
  m_toolCount = g.GetPegCount();
  if (m_owner->m_toolTipFormat.empty()) return;
  auto add = [&](uint32_t id, int index, int side, const KwString& text) {
    RECT r;
    PegHitRect(index, side, r);
    m_tools.push_back(KwTipTool{id, r, text});
  };
  const KwString pegLine = ToolTipLine(1);
  for (int i = 0; i < g.GetPegCount(); ++i) {
    const KwString text = ExpandToolTip(pegLine, g.GetPeg(i));
    if (m_sideA) add(6 + static_cast<uint32_t>(i), i, kSideA, text);
    if (m_sideB) add(6 + static_cast<uint32_t>(i), i, kSideB, text);
  }
  const KwString startText = ExpandToolTip(ToolTipLine(2), g.GetPeg(CGradient::kStartPeg));
  if (!startText.empty()) {
    if (m_sideB) add(1, CGradient::kStartPeg, kSideB, startText);
    if (m_sideA) add(2, CGradient::kStartPeg, kSideA, startText);
  }
  const KwString endText = ExpandToolTip(ToolTipLine(3), g.GetPeg(CGradient::kEndPeg));
  if (!endText.empty()) {
    if (m_sideB) add(3, CGradient::kEndPeg, kSideB, endText);
    if (m_sideA) add(4, CGradient::kEndPeg, kSideA, endText);
  }
  const KwString barText = ToolTipLine(4);
  if (!barText.empty()) {
    const int w = BarExtent(), l = Length();
    m_tools.push_back(KwTipTool{5, ClientRect(m_sideA ? 23 : 4, 4, w - (m_sideB ? 23 : 4), l <= 10 ? l : l - 4), barText});
  }
}

// ---- the control

CGradientCtrl::CGradientCtrl() : m_impl(std::make_unique<CGradientCtrlImpl>(this)) {}

CGradientCtrl::~CGradientCtrl() = default;

int CGradientCtrl::SelectIndex(int index) {
  const int previous = m_selection;
  m_selection = index;
  return previous;
}

CPeg CGradientCtrl::GetSelectedPeg() const {
  if (m_selection == CGradient::kStartPeg || m_selection == CGradient::kEndPeg || IsPeg(m_selection))
    return m_gradient.GetPeg(m_selection);
  return m_impl->m_nullPeg;
}

int CGradientCtrl::MoveSelectedPeg(float position, int redraw) {
  if (!IsPeg(m_selection)) return -1;
  // The peg keeps its owner's flag: moving a colour stop must not change how its hue runs.
  const CPeg peg = m_gradient.GetPeg(m_selection);
  m_selection = m_gradient.SetPeg(m_selection, peg.colour, position, peg.flag);
  if (redraw && m_window) m_window->Invalidate();
  return m_selection;
}

void CGradientCtrl::RemoveSelectedPeg(int redraw) {
  if (!IsPeg(m_selection)) return;
  const int former = m_selection;
  const CPeg removed = m_gradient.GetPeg(former);
  m_gradient.RemovePeg(former);
  m_selection = former == 0 ? CGradient::kStartPeg : former - 1;
  if (redraw && m_window) m_window->Invalidate();
  SendPeg(GCN_PEGREMOVED, removed, former);
  SendPeg(GCN_PEGSELECTED, GetSelectedPeg(), m_selection);
  SendPeg(GCN_CHANGED, m_impl->m_nullPeg, -1);
}

void CGradientCtrl::NotifyPegChange(uint32_t code, const CPeg& peg, int index) {
  SendPeg(code, peg, index);
  SendPeg(GCN_CHANGED, peg, index);
}

intptr_t CGradientCtrl::SendPeg(uint32_t code, const CPeg& peg, int index, PegNotification* record) {
  if (!m_window) return 0;
  PegNotification local;
  PegNotification& n = record ? *record : local;
  n.hdr.hwndFrom = m_window->Handle();
  n.hdr.idFrom = static_cast<uintptr_t>(static_cast<uint32_t>(m_window->ControlId()));
  n.hdr.code = code;
  n.peg = peg;
  n.index = index;
  return m_window->Send(KwNotifyMessage(m_window->ControlId(), &n.hdr));
}

void CGradientCtrl::SendAddPeg(float position, COLORREF colour) {
  if (!m_window) return;
  AddPegNotification n;
  n.hdr.hwndFrom = m_window->Handle();
  n.hdr.idFrom = static_cast<uintptr_t>(static_cast<uint32_t>(m_window->ControlId()));
  n.hdr.code = GCN_ADDPEG;
  n.position = position;
  n.colour = colour;
  m_window->Send(KwNotifyMessage(m_window->ControlId(), &n.hdr));
}

bool CGradientCtrl::HitTest(POINT point, int& index) const {
  bool hit = false;
  RECT r;
  for (int i = 0; i < m_gradient.GetPegCount() && !hit; ++i) {
    for (int side : {CGradientCtrlImpl::kSideA, CGradientCtrlImpl::kSideB}) {
      if (!(side == CGradientCtrlImpl::kSideA ? m_impl->m_sideA : m_impl->m_sideB)) continue;
      m_impl->PegHitRect(i, side, r);
      if (Contains(r, point)) {
        index = i;
        hit = true;
        break;
      }
    }
  }
  // The squares lie over the pegs: a square hit wins.
  for (int side : {CGradientCtrlImpl::kSideB, CGradientCtrlImpl::kSideA}) {
    if (!(side == CGradientCtrlImpl::kSideA ? m_impl->m_sideA : m_impl->m_sideB)) continue;
    for (int square : {CGradient::kStartPeg, CGradient::kEndPeg}) {
      m_impl->PegHitRect(square, side, r);
      if (Contains(r, point)) index = square, hit = true;
    }
  }
  return hit;
}

void CGradientCtrl::OnPaint(DC& dc) {
  m_impl->Draw(dc);
  if (m_selection >= m_gradient.GetPegCount()) m_selection = -1;
  if (m_showToolTips) m_impl->SyncToolTips();
}

void CGradientCtrl::OnLButtonDown(POINT point) {
  m_down = point;
  int index = -1;
  m_selection = HitTest(point, index) ? index : -1;
  if (m_window) m_window->Invalidate();
  SendPeg(GCN_PEGSELECTED, GetSelectedPeg(), m_selection);
}

void CGradientCtrl::OnMouseMove(POINT point, bool leftDown) {
  if (!leftDown || !IsPeg(m_selection)) return;
  // Pulled far away across the bar, the peg goes back to where the drag began.
  const POINT at = m_impl->BarPoint(point), down = m_impl->BarPoint(m_down);
  const int along = std::abs(at.x - down.x) > 200 ? down.y : at.y;
  const CPeg peg = m_gradient.GetPeg(m_selection);
  m_selection = m_gradient.SetPeg(m_selection, peg.colour, m_impl->PixelToPosition(along), peg.flag);
  if (m_window) m_window->Invalidate();
  if (m_showToolTips && m_window) {
    PegNotification tip;
    const intptr_t answered = SendPeg(GCN_TIPTEXT, peg, m_selection, &tip);
    tip.text[63] = 0;
    const KwString text = answered ? KwString(tip.text) : CGradientCtrlImpl::ExpandToolTip(m_impl->ToolTipLine(0), peg);
    if (m_window->DragTipExists()) {
      m_window->UpdateDragTip(text);
    } else if (!text.empty()) {
      const int w = m_impl->BarExtent(), level = m_impl->StackLevel(m_selection);
      const SIZE c = m_window->ClientSize();
      m_window->ShowDragTip(text, m_impl->IsVertical() ? POINT{w + 11 * level - 7, point.y - 8}
                                                       : POINT{point.x - 8, c.cy - w - 11 * level - 7});
    }
  }
  NotifyPegChange(GCN_PEGMOVING, peg, m_selection);
}

void CGradientCtrl::OnLButtonUp(POINT) {
  if (!(IsPeg(m_selection) || m_selection == CGradient::kStartPeg || m_selection == CGradient::kEndPeg)) return;
  if (m_window) {
    m_window->Invalidate();
    m_window->HideDragTip();
  }
  NotifyPegChange(GCN_PEGMOVED, GetSelectedPeg(), m_selection);
}

void CGradientCtrl::OnLButtonDblClk(POINT point) {
  const float position = m_impl->PixelToPosition(m_impl->BarPoint(point).y);
  int index = -1;
  if (HitTest(point, index)) {
    m_selection = index;
    if (m_window) m_window->Invalidate();
    SendPeg(GCN_EDITPEG, GetSelectedPeg(), m_selection);
  } else {
    SendAddPeg(position, m_gradient.ColorAt(position));
  }
}

void CGradientCtrl::OnKeyDown(int key) {
  const int count = m_gradient.GetPegCount();
  const bool onPeg = IsPeg(m_selection);
  const bool onAny = onPeg || m_selection == CGradient::kStartPeg || m_selection == CGradient::kEndPeg;
  auto move = [&](float position) {
    MoveSelectedPeg(std::clamp(position, 0.0f, 1.0f), 1);
    NotifyPegChange(GCN_PEGMOVED, GetSelectedPeg(), m_selection);
  };
  const float at = onPeg ? m_gradient.GetPeg(m_selection).position : 0;
  switch (key) {
    case VK_BACK:
    case VK_DELETE:
      RemoveSelectedPeg(1);
      break;
    case VK_TAB:
      if (m_selection == -1)
        m_selection = CGradient::kStartPeg;
      else if (m_selection == CGradient::kStartPeg)
        m_selection = count > 0 ? 0 : CGradient::kEndPeg;
      else if (m_selection == CGradient::kEndPeg)
        m_selection = CGradient::kStartPeg;
      else if (onPeg)
        m_selection = m_selection + 1 < count ? m_selection + 1 : CGradient::kEndPeg;
      else
        break;
      if (m_window) m_window->Invalidate();
      break;
    case VK_RETURN:
    case VK_SPACE:
      if (onAny) SendPeg(GCN_EDITPEG, GetSelectedPeg(), m_selection);
      break;
    case VK_PRIOR:
      if (onPeg) move(at - 0.1f);
      break;
    case VK_NEXT:
      if (onPeg) move(at + 0.1f);
      break;
    case VK_END:
      if (onPeg) move(1.0f);
      break;
    case VK_HOME:
      if (onPeg) move(0.0f);
      break;
    case VK_LEFT:
    case VK_UP:
      if (onPeg) move(at - 0.025f);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      if (onPeg) move(at + 0.025f);
      break;
    case VK_INSERT:
      if (onAny) {
        const CPeg peg = GetSelectedPeg();
        SendAddPeg(peg.position, peg.colour);
      }
      break;
    default:
      break;
  }
}

const KwString* CGradientCtrl::ToolAt(POINT point) const {
  for (const KwTipTool& tool : m_impl->Tools())
    if (Contains(tool.rect, point)) return tool.text.empty() ? nullptr : &tool.text;
  return nullptr;
}
