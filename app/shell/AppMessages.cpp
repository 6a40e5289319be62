#include "app/shell/AppMessages.h"

#include <algorithm>

#include "app/shell/SysEnv.h"
#include "foundation/KwProfile.h"
#include "ui/base/KwUiServices.h"

KwString ErrorCodeText(int code) {
  static const KwString kOpenForWriteAdvice =
      u"ファイルが書き込み禁止になっていないか、他で使用中でないか、\r\nディスクの空き容量は十分か、「変更」のアクセス権があるか等を確認してください\r\n";
  switch (code) {
    case 9: return u"ユーザーによりキャンセルされました";
    case 90: return u"メモリ不足で処理できません（プログラム上に問題があるかもしれません）";
    case 100:
      return u"読み出しのためにファイルをオープンできません。\r\nファイルが他で排他的に使用中でないか、「読み出し」のアクセス権があるか等を確認してください\r\n";
    case 101: return u"書き込みのためにファイルをオープンできません\r\n" + kOpenForWriteAdvice;
    case 102: return u"ファイルからの読み込みに失敗しました（データの内容が壊れているかもしれません）\r\n";
    case 103: return u"ファイルへの書き込みに失敗しました\r\n" + kOpenForWriteAdvice;
    case 104:
      return u"一時ファイルをオープンできません\r\nディスクの空き容量は十分か、「変更」のアクセス権があるか等を確認してください\r\n";
    case 105:
      return u"一時ファイルへの書き込みに失敗しました\r\nディスクの空き容量は十分か、「変更」のアクセス権があるか等を確認してください\r\n";
    case 106: return u"ファイルをロックしてオープン出来ません";
    case 107: return u"ファイルをロックできません";
    case 111: return u"ファイルの上書きに失敗しました\r\n" + kOpenForWriteAdvice;
    case 1001: return u"ファイルのヘッダー情報が異常です\r\n異なるシステムで作成されたデータか、ファイルが破損しています";
    case 1002: return u"異なるタイプのデータファイルです";
    case 1003: return u"データの内容が壊れています";
    case 1004: return u"このファイルへのアクセスフラグがありません";
    case 1005:
    case 1014: return u"このファイルへのアクセスパスワードが必要です";
    case 1006: return u"データの内容が壊れているか、故意に改ざんされています";
    case 1009: return u"サポートされていないデータフォーマットです";
    case 1010: return u"有効なデータがありません";
    case 1015: return u"データが故意に改ざんされているか、破損しています";
    default: return {};
  }
}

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
