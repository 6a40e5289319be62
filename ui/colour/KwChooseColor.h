#pragma once
// The one entry to a full colour dialog. "SystemEnvMgr"/"StdColorDlg" non-zero opens the
// system-style dialog (the toolkit's colour chooser with 16 custom colours kept in
// "KwColorDlg"/"CustumColors", saved whatever the outcome); 0 opens the program's own
// two-page dialog (palette; RGB and HSV) on the page asked for (1 first, 2 second, other values
// the dialog's choice). A confirmed colour joins the history (ui/colour/KwColorHistory.h).
//
// The dialogs run behind KwColorDialogRunner, installed on the Runtime by the wx start-up; tests
// install a fake and script the user's answer.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/KwRecords.h"

class Runtime;

inline constexpr uint32_t CC_FULLOPEN = 0x2;
inline constexpr uint32_t CC_ANYCOLOR = 0x100;

// The 16 custom colours of the system-style dialog: built-in values, then the settings.
class KwColorDlgCustomColors {
 public:
  KwColorDlgCustomColors();
  // From 64 bytes of `buffer`, or (null) from up to 64 bytes of the settings over the built-in values.
  void Load(const uint8_t* buffer = nullptr);
  void Save() const;
  std::array<COLORREF, 16> colors;
};

class KwColorDialogRunner {
 public:
  virtual ~KwColorDialogRunner() = default;
  // The system-style dialog; true and `result` on OK; the custom colours as the user left them.
  virtual bool RunSystem(COLORREF initial, uint32_t flags, std::array<COLORREF, 16>& custom, COLORREF& result) = 0;
  // The program's own dialog opened on `page`.
  virtual bool RunOwn(COLORREF initial, int page, COLORREF& result) = 0;
};

// The runner of a Runtime (null until one is installed).
std::unique_ptr<KwColorDialogRunner>& KwColorDialogRunnerOf(Runtime& runtime);

// 1 and the colour in *result on OK; 0 on Cancel (nothing touched) or without a runner.
int KwChooseColor(COLORREF initial, COLORREF* result, int page);
