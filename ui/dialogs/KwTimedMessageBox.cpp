#include "ui/dialogs/KwTimedMessageBox.h"

#include <string>

std::vector<int32_t> KwMessageBoxButtons(uint32_t type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {IDOK};
  }
}

KwString KwMessageBoxButtonText(int32_t id) {
  switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"キャンセル";
    case IDABORT: return u"中止(&A)";
    case IDRETRY: return u"再試行(&R)";
    case IDIGNORE: return u"無視(&I)";
    case IDYES: return u"はい(&Y)";
    case IDNO: return u"いいえ(&N)";
    case IDTRYAGAIN: return u"再実行(&T)";
    case IDCONTINUE: return u"続行(&C)";
    default: return KwString();
  }
}

KwTimedMessageBox::KwTimedMessageBox(uint32_t type, int seconds, Clock clock)
    : m_type(type), m_seconds(seconds > 0 ? seconds : 0), m_clock(std::move(clock)) {
  m_buttons = KwMessageBoxButtons(type);
  const size_t index = (type & MB_DEFMASK) >> 8;
  m_default = m_buttons[index < m_buttons.size() ? index : 0];
  m_deadline = m_clock() + std::chrono::seconds(m_seconds);
}

int KwTimedMessageBox::SecondsLeft() const {
  if (!Counting()) return 0;
  const auto left = m_deadline - m_clock();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(left).count());
}

KwString KwTimedMessageBox::Caption(int32_t id) const {
  KwString text = KwMessageBoxButtonText(id);
  if (Counting() && id == m_default) text += u" = " + KwUtf8ToUtf16(std::to_string(SecondsLeft()));
  return text;
}
