#include "app/shell/AppMessages.h"

#include <algorithm>

#include "app/shell/SysEnv.h"
#include "foundation/KwProfile.h"
#include "model/base/VltFileError.h"
#include "ui/base/KwUiServices.h"

KwString ErrorCodeText(int code) { return VltFileErrorText(code); }

int CountLineFeeds(KwStringView text) { return static_cast<int>(std::count(text.begin(), text.end(), u'\n')); }

AppMessageWindows& AppMessageWindowsOf() {
  static AppMessageWindows windows;
  return windows;
}

int AppMessageBox(const KwString& text, uint32_t flags, int timeoutSeconds) {
  if ((flags & 0xF) == 0 && timeoutSeconds <= 0 && CountLineFeeds(text) > 12) {
    ShowLongMessage(text);
    return 1;
  }
  return AppMessageBoxImpl(text, flags, timeoutSeconds);
}

uint32_t AppMessageBoxFlags(uint32_t flags, int timeoutSeconds) {
  if (timeoutSeconds > 0 || (flags & 0xF0) != 0) return flags;
  switch (flags & 0xF) {
    case MB_OK:
    case MB_OKCANCEL: return flags | MB_ICONINFORMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL: return flags | MB_ICONQUESTION;
    default: return flags;
  }
}

int AppMessageBoxImpl(const KwString& text, uint32_t flags, int timeoutSeconds) {
  return KwGetUiServices().MessageBoxes().ShowTimed(text, GetAppTitle(), AppMessageBoxFlags(flags, timeoutSeconds),
                                                    timeoutSeconds);
}

void ShowLongMessage(const KwString& text) {
  AppMessageWindows& windows = AppMessageWindowsOf();
  if (windows.longMessage) windows.longMessage(text, {});
  else KwGetUiServices().MessageBoxes().Show(text, GetAppTitle(), MB_OK | MB_ICONINFORMATION);
}

int PopupMessageSeconds(int seconds) {
  return seconds == 7 ? KwGetProfileInt(u"MainFrame", u"PopupTimeout", 7) : seconds;
}

uint32_t PopupMessageIcon(uint32_t flags) {
  const uint32_t icon = flags & 0xF0;
  if (icon == 0) return 0;
  return icon == 0x10 || icon == 0x20 || icon == 0x30 || icon == 0x40 ? icon : 0x40;
}

POINT PopupMessagePlace(const RECT& frame, SIZE popup, int captionHeight) {
  const int32_t centreX = (frame.left + frame.right) / 2;
  return POINT{centreX - popup.cx / 2, frame.bottom - popup.cy - captionHeight};
}

void ShowPopupMessage(const KwString& text, uint32_t flags, int seconds) {
  AppMessageWindows& windows = AppMessageWindowsOf();
  if (windows.popup) windows.popup(text, PopupMessageIcon(flags), PopupMessageSeconds(seconds));
}

int AskTitle(const KwString& initial, KwString& out) {
  AppMessageWindows& windows = AppMessageWindowsOf();
  KwString text = initial;
  if (!windows.askTitle || !windows.askTitle(text)) return 0;
  out = text;
  return text != initial ? 1 : 0;
}
