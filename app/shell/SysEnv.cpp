#include "app/shell/SysEnv.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "foundation/KwLog.h"
#include "foundation/KwProfile.h"
#include "foundation/KwWinApi.h"
#include "ui/controls/KwDockingBar.h"

namespace {

constexpr char16_t kSection[] = u"SystemEnvMgr";

int Int(const char16_t* key, int def) { return KwGetProfileInt(kSection, key, def); }
double Double(const char16_t* key, double def) { return KwGetProfileDouble(kSection, key, def); }

KwSysEnvUi& Current() {
  static KwSysEnvUi current;
  return current;
}

}  // namespace

int GetSysEnvMenuAnimation() { return Int(u"MenuAnimation", 1); }
int GetSysEnvMenuAnimationStep() { return Int(u"MenuAnimationStep", 5); }
int GetSysEnvMenuShadow() { return Int(u"MenuShadow", 0); }
int SetSysEnvMenuShadow(int value) { return KwWriteProfileInt(kSection, u"MenuShadow", value); }
int GetSysEnvMenuAlpha() { return Int(u"MenuAlpha", 0); }
int GetSysEnvMaxBandMB() { return Int(u"MaxBandMB", 0); }
double GetSysEnvScrollStepLine() { return Double(u"ScrollStepLine", 0.1); }
double GetSysEnvScrollStepPage() { return Double(u"ScrollStepPage", 0.25); }
double GetSysEnvScrollAreaRate() { return Double(u"ScrollAreaRate", 2); }
int GetSysEnvThinRectHair() { return Int(u"ThinRectHair", 0); }
int GetSysEnvMouseWheel() { return Int(u"MouseWheel", 1); }
double GetSysEnvMouseWheelStep() { return Double(u"MouseWheelStep", 1.5); }
int GetSysEnvDragTime() { return Int(u"DragTime", 250); }
int GetSysEnvHoverTime() { return Int(u"HoverTime", 0); }
double GetSysEnvZoomStep() { return Double(u"ZoomStep", 2); }
int GetSysEnvBCGHideCloseBtn() { return Int(u"BCGHideCloseBtn", 0); }
int GetSysEnvBCGHidePinBtn() { return Int(u"BCGHidePinBtn", 1); }
int GetSysEnvBCGHideContextMenuBtn() { return Int(u"BCGHideContextMenuBtn", 1); }
int GetSysEnvAutoHideDelay() { return Int(u"AutoHideDelay", 400); }
int GetSysEnvAutoHideMode() { return Int(u"AutoHideMode", 1); }
COLORREF GetSysEnvSmartDockingColor() { return KwGetProfileColor(kSection, u"SmartDockingColor", 0xFF0000); }
int GetSysEnvDockBarMinWidth() { return Int(u"DockBarMinWidth", 128); }
int GetSysEnvDockBarMinHeight() { return Int(u"DockBarMinHeight", 16); }
int GetSysEnvLeadingScrollStep() { return Int(u"LeadingScrollStep", 5); }
int GetSysEnvLbuttonZoomMove() { return Int(u"LbuttonZoomMove", 1); }
int GetSysEnvWaitCursorOnPaint() { return Int(u"WaitCursorOnPaint", 1); }

KwSysEnvUi ApplySysEnvUiSettings() {
  KwSysEnvUi ui;
  ui.menuSounds = false;
  ui.menuAlpha = GetSysEnvMenuAlpha() != 0;
  if (ui.menuAlpha) SetSysEnvMenuShadow(0);
  ui.menuShadow = ui.forcedShadow = GetSysEnvMenuShadow() != 0;
  ui.menuAnimationSpeed = std::clamp(GetSysEnvMenuAnimationStep(), 1, 199);
  const int animation = GetSysEnvMenuAnimation();
  ui.menuAnimation = animation >= 1 && animation <= 3 ? static_cast<KwMenuAnimation>(animation) : KwMenuAnimation::None;
  ui.forceMenuFocus = true;
  ui.autoHideDelay = GetSysEnvAutoHideMode() != 0 ? GetSysEnvAutoHideDelay() : 0;
  ui.paneButtons = ~0u;
  if (GetSysEnvBCGHideCloseBtn()) ui.paneButtons &= ~kPaneButtonClose;
  if (GetSysEnvBCGHidePinBtn()) ui.paneButtons &= ~kPaneButtonPin;
  if (GetSysEnvBCGHideContextMenuBtn()) ui.paneButtons &= ~kPaneButtonMenu;
  ui.smartDockingTone = GetSysEnvSmartDockingColor();
  ui.dockBarMinWidth = GetSysEnvDockBarMinWidth();
  ui.dockBarMinHeight = GetSysEnvDockBarMinHeight();
  ui.hoverTime = GetSysEnvHoverTime();
  KwWriteProfileInt(kSection, u"IDBOK", 3003);
  KwWriteProfileInt(kSection, u"IDBCANCEL", 3004);
  KwWriteProfileInt(kSection, u"IDBHELP", 3005);
  // Menu animation, shadows, translucency and the docking tint have nothing to act on in
  // this window system; the values are kept for the settings dialog and said once.
  static std::once_flag logged;
  std::call_once(logged, [] {
    KwLogWriteLine("menu animation, menu shadow, menu translucency and docking tint are kept but not shown here");
  });
  Current() = ui;
  // Docking panes made from now on take their minimums and caption buttons from here.
  KwSetDockingBarSettings({ui.dockBarMinWidth, ui.dockBarMinHeight, ui.paneButtons});
  return ui;
}

const KwSysEnvUi& SysEnvUiCurrent() { return Current(); }

KwString GetExePath() {
  static const KwString path = [] {
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? KwUtf8ToUtf16(std::string_view(buffer, static_cast<size_t>(n))) : KwString();
  }();
  return path;
}

KwString GetAppTitle() {
  GetExePath();
  return u"TrHound2";
}

int GetScreenDpi() {
  KwGetSystemDpi();
  return KwGetDpi();
}
