#pragma once
// The WMTS source setup without its window: the address a capabilities fetch uses, the
// address history, the dialog's options as the settings keep them, the one-second delay of
// a fetch after an address is chosen from the history, and the copy of the working client
// into the new client the project keeps.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/KwTypes.h"
#include "platform/KwString.h"

class VltWMTSclient;

inline constexpr int32_t kWmtsHistorySize = 20;
inline constexpr char16_t kWmtsSetupSection[] = u"WMTSSetupDlg";

// The fetch address of the history box's text: nullopt for 3 characters or fewer, else the
// text with "?" appended unless it ends in "?" or "&".
std::optional<KwString> WmtsFetchUrl(const KwString& text);

// The default capabilities documents on the host of the setting "WMTSSetupDlg"/"Host".
KwString WmtsDefaultHost();
std::vector<KwString> ReadWmtsHistory();
// The history after OK: the base URL first, then the earlier entries without empty ones and
// without the base URL, at most 20.
std::vector<KwString> NextWmtsHistory(const KwString& base, const std::vector<KwString>& earlier);
// Writes the list and removes the keys behind it.
void WriteWmtsHistory(const std::vector<KwString>& list);

// "[%s] %s" of an identifier and a text.
KwString WmtsItemText(const KwString& identifier, const KwString& text);

// A box of Web Mercator metres as longitudes and latitudes (the whole world when its sides
// reach within 1 m of the projection's edge).
_FRECT WebMercatorToDegrees(const _FRECT& metres);

// The options of the dialog.
struct WmtsSetupValues {
  KwString baseUrl, title, user, password;
  int32_t display = 1, scaleControl = 0;
  double scaleMin = 100000, scaleMax = 100;
  int32_t alphaMode = 0, alphaLevel = 255, transparent = 0;
  uint32_t transparentColour = 0xFFFFFF;
  int32_t gdiPlus = 0, cacheMB = 256;

  void Load();
  void Save() const;
};

// Copies the dialog's options and the working client's capabilities into the new client.
void TransferWmtsClient(const WmtsSetupValues& values, VltWMTSclient& working, VltWMTSclient& target);

// The delayed fetch: choosing an address from the history starts a one-second timer; the
// timer or a click on the fetch button stops it and fetches at once.
class WmtsFetchDelay {
 public:
  static constexpr int32_t kTimerId = 100;
  static constexpr int32_t kDelayMs = 1000;
  // start(ms) starts the timer, start(0) stops it.
  std::function<void(int32_t ms)> timer;
  std::function<void()> fetch;

  void HistoryChosen() {
    if (timer) timer(kDelayMs);
  }
  void FetchClicked() { Fire(); }
  void TimerFired() { Fire(); }

 private:
  void Fire() {
    if (timer) timer(0);
    if (fetch) fetch();
  }
};
