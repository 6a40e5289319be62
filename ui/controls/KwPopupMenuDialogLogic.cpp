#include "ui/controls/KwPopupMenuDialogLogic.h"

void KwPopupMenuDialogLogic::OnShow() {
  if (m_moveOnShow && m_host.moveTo) m_host.moveTo(m_position);
  if (m_captureOnShow) {
    m_host.capture(true);
    m_captured = 1;
  }
}

bool KwPopupMenuDialogLogic::IsInsideClient(POINT point) const {
  const SIZE client = m_host.clientSize();
  return point.x >= 0 && point.y >= 0 && point.x <= client.cx && point.y <= client.cy;
}

void KwPopupMenuDialogLogic::OnMouseMove(POINT point) {
  if (m_captured && IsInsideClient(point)) {
    m_host.capture(false);
    m_captured = 0;
    m_host.trackLeave();
  }
  ForwardMouseMessage(point, kWmMouseMove);
}

void KwPopupMenuDialogLogic::OnMouseLeave() {
  if (!m_captureOnShow) return;
  m_host.capture(true);
  m_captured = 1;
}

void KwPopupMenuDialogLogic::OnLButtonDown(POINT point) {
  m_pressed = 1;
  ForwardMouseMessage(point, kWmLButtonDown);
}

void KwPopupMenuDialogLogic::OnLButtonUp(POINT point) {
  if (!ForwardMouseMessage(point, kWmLButtonUp) && m_pressed) m_host.end(kPopupResultOutside);
}

bool KwPopupMenuDialogLogic::OnLButtonDblClk(POINT point) { return ForwardMouseMessage(point, kWmLButtonDblClk); }

void KwPopupMenuDialogLogic::OnRButtonUp() { m_host.end(kPopupResultCancel); }

bool KwPopupMenuDialogLogic::ForwardMouseMessage(POINT point, uint32_t message) {
  int32_t id = 0;
  switch (m_host.childAt(point, id)) {
    case Hit::kOutside:
      return false;
    case Hit::kBackground:
      m_host.startMove();
      return true;
    case Hit::kChild:
      break;
  }
  if (!isForwardedControl || !isForwardedControl(id)) return false;
  m_host.capture(false);
  m_captured = 0;
  m_host.sendToChild(id, message, point);
  return true;
}
