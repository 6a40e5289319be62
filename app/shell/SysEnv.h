#pragma once
// The machine-wide behaviour settings of the user interface (section "SystemEnvMgr"): one
// accessor per setting, read afresh on every call with its default, and the menu and
// docking settings handed to the window kit at the main frame's start.
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

int GetSysEnvMenuAnimation();
int GetSysEnvMenuAnimationStep();
int GetSysEnvMenuShadow();
int SetSysEnvMenuShadow(int value);
int GetSysEnvMenuAlpha();
int GetSysEnvMaxBandMB();
double GetSysEnvScrollStepLine();
double GetSysEnvScrollStepPage();
double GetSysEnvScrollAreaRate();
int GetSysEnvThinRectHair();
int GetSysEnvMouseWheel();
double GetSysEnvMouseWheelStep();
int GetSysEnvDragTime();
int GetSysEnvHoverTime();
double GetSysEnvZoomStep();
int GetSysEnvBCGHideCloseBtn();
int GetSysEnvBCGHidePinBtn();
int GetSysEnvBCGHideContextMenuBtn();
int GetSysEnvAutoHideDelay();
int GetSysEnvAutoHideMode();
COLORREF GetSysEnvSmartDockingColor();
int GetSysEnvDockBarMinWidth();
int GetSysEnvDockBarMinHeight();
int GetSysEnvLeadingScrollStep();
int GetSysEnvLbuttonZoomMove();
int GetSysEnvWaitCursorOnPaint();

// Popup-menu animation kinds.
enum class KwMenuAnimation { None = 0, Unfold = 1, Slide = 2, Fade = 3 };
// Caption buttons of docking panes.
inline constexpr uint32_t kPaneButtonPin = 1u << 1;
inline constexpr uint32_t kPaneButtonClose = 1u << 2;
inline constexpr uint32_t kPaneButtonMenu = 1u << 4;

// What the window kit is given. The docking bar and the view read the current values.
struct KwSysEnvUi {
  bool menuSounds = false;
  bool menuAlpha = false;
  bool menuShadow = false;
  bool forcedShadow = false;
  int menuAnimationSpeed = 5;
  KwMenuAnimation menuAnimation = KwMenuAnimation::Unfold;
  bool forceMenuFocus = true;
  int autoHideDelay = 400;
  uint32_t paneButtons = ~0u;
  COLORREF smartDockingTone = 0xFF0000;
  int dockBarMinWidth = 128;
  int dockBarMinHeight = 16;
  int hoverTime = 0;  // 0: the system's own
};

// Reads the settings, writes "MenuShadow" 0 when translucent menus are on and the button
// images "IDBOK" 3003, "IDBCANCEL" 3004, "IDBHELP" 3005; the result also becomes the
// current values.
KwSysEnvUi ApplySysEnvUiSettings();
// The values of the last ApplySysEnvUiSettings (the defaults before it).
const KwSysEnvUi& SysEnvUiCurrent();

// The running program's full path, read once and kept for the life of the process.
KwString GetExePath();
// The application's title, the caption of message boxes.
KwString GetAppTitle();
// Horizontal logical pixels per inch of the screen, asked anew on every call.
int GetScreenDpi();
