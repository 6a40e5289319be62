#pragma once
// Every message the program shows goes through these: modal boxes (optionally timed), the
// long-message dialog for long texts, short popup notices that close by themselves, the
// texts of the program's file and data error codes, and the title-entry dialog.
#include <cstdint>
#include <functional>

#include "platform/KwFormat.h"
#include "platform/KwRecords.h"
#include "platform/KwString.h"

// The text of a file or data error code; empty for codes without one.
KwString ErrorCodeText(int code);
// The number of line feeds in the text.
int CountLineFeeds(KwStringView text);

// Shows the text (caption: the application title) and answers the button's id. An OK-only
// text of 13 or more lines without a time-out goes to the long-message dialog and answers 1.
int AppMessageBox(const KwString& text, uint32_t flags, int timeoutSeconds);
// Without a time-out, OK and OK/Cancel boxes without an icon get the information icon,
// Yes/No and Yes/No/Cancel the question icon; with one, the flags stay as given.
int AppMessageBoxImpl(const KwString& text, uint32_t flags, int timeoutSeconds);
// The icon flags a box shows for the given flags.
uint32_t AppMessageBoxFlags(uint32_t flags, int timeoutSeconds);
template <typename... A>
int AppMessageBoxF(KwStringView format, const A&... args) {
  return AppMessageBox(KwFormat(format, args...), 0x40, 0);
}
template <typename... A>
int AppMessageBoxFmt(uint32_t flags, KwStringView format, const A&... args) {
  return AppMessageBox(KwFormat(format, args...), flags, 0);
}
void ShowLongMessage(const KwString& text);

// Popup notices: 7 seconds stands for MainFrame/PopupTimeout (default 7).
int PopupMessageSeconds(int seconds);
// The popup's icon for the flags' icon bits: 0 none, else 0x10, 0x20, 0x30 or 0x40
// (information for any other non-zero value).
uint32_t PopupMessageIcon(uint32_t flags);
// The popup's top-left corner: centred on the frame's rectangle, its top the frame's bottom
// less its height and a caption's height.
POINT PopupMessagePlace(const RECT& frame, SIZE popup, int captionHeight);
void ShowPopupMessage(const KwString& text, uint32_t flags, int seconds);

// Shows the title dialog with the initial text; on OK the edited text goes to `out` and the
// result is 1 when it differs from the initial text (exactly), else 0. Cancel: 0, `out`
// unchanged.
int AskTitle(const KwString& initial, KwString& out);

// What the window layer provides: the long-message dialog, the title dialog (answers
// whether OK was pressed, with the edited text) and the popup notice. Without them the long
// text goes to a plain box, the title dialog answers Cancel and popups show nothing.
struct AppMessageWindows {
  std::function<void(const KwString& text, const KwString& caption)> longMessage;
  std::function<bool(KwString& text)> askTitle;
  std::function<void(const KwString& text, uint32_t icon, int seconds)> popup;
};
AppMessageWindows& AppMessageWindowsOf();
