#pragma once
// The message box that may close by itself: the standard button sets, icons and default
// button of the MB_ flags, and an optional count-down. While it counts, the default button's
// caption carries " = " and the seconds left; at zero the box answers its default button with
// the time-out bit 0x80000000 added, so a time-out never reads as a user's Yes or OK. This is
// the box's logic with an injected clock; ui/dialogs/wx/KwMessageBoxDlg.h shows it, and the
// message-box service's ShowTimed uses it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/KwString.h"
#include "ui/base/KwControlTable.h"
#include "ui/base/KwUiServices.h"

inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_CANCELTRYCONTINUE = 0x6;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
inline constexpr uint32_t MB_ICONMASK = 0xF0;
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFBUTTON4 = 0x300;
inline constexpr uint32_t MB_DEFMASK = 0xF00;
inline constexpr int32_t IDABORT = 3;
inline constexpr int32_t IDRETRY = 4;
inline constexpr int32_t IDIGNORE = 5;
inline constexpr int32_t IDTRYAGAIN = 10;
inline constexpr int32_t IDCONTINUE = 11;
// Added to the default button's id when the box timed out.
inline constexpr uint32_t kKwMessageBoxTimeoutBit = 0x80000000u;

// The buttons of a button set, left to right (an unknown set shows OK).
std::vector<int32_t> KwMessageBoxButtons(uint32_t type);
// A button's caption ("はい(&Y)", "キャンセル", ...).
KwString KwMessageBoxButtonText(int32_t id);

class KwTimedMessageBox {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // `seconds` <= 0: no count-down.
  KwTimedMessageBox(uint32_t type, int seconds, Clock clock = &std::chrono::steady_clock::now);

  const std::vector<int32_t>& Buttons() const { return m_buttons; }
  // The default button (MB_DEFBUTTONn; the first when the set has fewer buttons).
  int32_t DefaultButton() const { return m_default; }
  uint32_t Icon() const { return m_type & MB_ICONMASK; }
  bool Counting() const { return m_seconds > 0; }
  // Whole seconds left, rounded up (0 once the time is out); 0 without a count-down.
  int SecondsLeft() const;
  bool TimedOut() const { return Counting() && SecondsLeft() == 0; }
  // The caption of a button now: the default's carries " = n" while counting.
  KwString Caption(int32_t id) const;
  // What the box answers when the time runs out.
  int32_t TimeoutResult() const { return static_cast<int32_t>(static_cast<uint32_t>(m_default) | kKwMessageBoxTimeoutBit); }

 private:
  uint32_t m_type;
  int m_seconds;
  Clock m_clock;
  std::chrono::steady_clock::time_point m_deadline;
  std::vector<int32_t> m_buttons;
  int32_t m_default = IDOK;
};
