#pragma once
// The fonts a dialog sets on its controls, from the system-environment settings:
// "SystemEnvMgr"/"DlgFonts" (below 0: the table's fonts stay; 0: static texts get the smaller
// static font; above 0: every control gets the dialog font), "FontFace" (the dialog font's face;
// empty keeps the desktop's font unless that is "Yu Gothic UI") and "FontPoint" (points; 0 keeps
// the dialog's current height; default 9 on screens above 150 dpi, else 0). The dialog base
// applies the plan (ui/dialogs/wx/KwDialogBase.h); the arithmetic is here.
#include <cstdint>

#include "platform/KwRecords.h"
#include "platform/KwString.h"

struct KwDialogFontPlan {
  int mode = 0;        // "DlgFonts"
  bool apply = false;  // false: every control keeps its font
  LOGFONTW dialogFont{};
  LOGFONTW staticFont{};
};

// `currentFont` is the dialog's font now (its height is kept when "FontPoint" is 0).
KwDialogFontPlan KwPlanDialogFonts(const LOGFONTW& currentFont);

// Whether a control gets the static font rather than the dialog font: in mode 0 a control
// whose class name contains "Static" (any case) or whose id is -1.
bool KwGetsStaticFont(int mode, KwStringView className, int32_t id);
