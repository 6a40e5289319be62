#pragma once
// What a control tells its parent window. Controls report with window messages, never with
// callbacks: WM_COMMAND with a notification code, WM_NOTIFY, the scroll messages and the
// program's own WM_USER-based and registered numbers. Here every such message is one typed
// record (message, control id, wParam, lParam); the wx binding carries it to the parent as
// one event type (KwEVT_MESSAGE in ui/base/wx/KwWxMessages.h).
//
// How later code uses it: a control's logic class takes a KwMessageSink and calls it
//   m_sink(KwCommandMessage(m_id, BN_CLICKED));
//   m_sink(KwMessage{kWmUser + 101, m_id, static_cast<uintptr_t>(m_id), colour});
// the wx control binds the sink to KwSendToParent(window, ...); a test binds a recorder.
#include <cstdint>
#include <functional>

inline constexpr uint32_t kWmNotify = 0x004E;
inline constexpr uint32_t kWmCommand = 0x0111;
inline constexpr uint32_t kWmHScroll = 0x0114;
inline constexpr uint32_t kWmVScroll = 0x0115;
inline constexpr uint32_t kWmUser = 0x0400;
// Registered window messages are numbered from here (KwUiStartup binds them).
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// Notification codes carried in the high word of WM_COMMAND's wParam.
inline constexpr uint16_t BN_CLICKED = 0;
inline constexpr uint16_t EN_CHANGE = 0x0300;
inline constexpr uint16_t CBN_SELCHANGE = 1;

// The header every WM_NOTIFY record starts with: the sending window (an opaque handle), its
// control id and the notification code. The record's address travels in lParam.
struct NMHDR {
  void* hwndFrom = nullptr;
  uintptr_t idFrom = 0;
  uint32_t code = 0;
};

// What a control answers WM_GETDLGCODE with: which keys a dialog passes on to it.
inline constexpr uint32_t DLGC_WANTALLKEYS = 0x0004;
inline constexpr uint32_t DLGC_BUTTON = 0x2000;

struct KwMessage {
  uint32_t message = 0;
  int32_t id = 0;  // the sending control's id
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  bool operator==(const KwMessage&) const = default;
};

// WM_COMMAND from control `id` with a notification code: wParam = MAKEWPARAM(id, code).
constexpr KwMessage KwCommandMessage(int32_t id, uint16_t code, intptr_t lParam = 0) {
  return KwMessage{kWmCommand, id, (static_cast<uintptr_t>(code) << 16) | (static_cast<uint32_t>(id) & 0xFFFF),
                         lParam};
}
constexpr uint16_t KwNotifyCode(const KwMessage& m) { return static_cast<uint16_t>(m.wParam >> 16); }

// WM_NOTIFY from control `id` with its record (which starts with an NMHDR).
inline KwMessage KwNotifyMessage(int32_t id, NMHDR* record) {
  return KwMessage{kWmNotify, id, static_cast<uintptr_t>(static_cast<uint32_t>(id)), reinterpret_cast<intptr_t>(record)};
}
// The record of a WM_NOTIFY message.
inline const NMHDR* KwNotifyHeader(const KwMessage& m) {
  return m.message == kWmNotify ? reinterpret_cast<const NMHDR*>(m.lParam) : nullptr;
}

// Delivers a message to the parent and answers what the parent answered (0 when no one
// handled it).
using KwMessageSink = std::function<intptr_t(const KwMessage&)>;
