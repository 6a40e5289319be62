#include "ui/dialogs/KwDialogFonts.h"

#include <cstdlib>

#include "foundation/KwProfile.h"
#include "foundation/KwWinApi.h"
#include "platform/gfx/GfxTypes.h"
#include "ui/base/KwUiSystem.h"

namespace {
constexpr char16_t kEnvSection[] = u"SystemEnvMgr";

// -(points at the current dpi, in 96-dpi pixels); widened so no stored size overflows.
int32_t PointsToHeight(int points) {
  const int64_t scaled = KwScaleByDpi(std::abs(points));
  return static_cast<int32_t>(-(scaled * 96) / 72);
}
}  // namespace

KwDialogFontPlan KwPlanDialogFonts(const LOGFONTW& currentFont) {
  KwDialogFontPlan plan;
  plan.mode = KwGetProfileInt(kEnvSection, u"DlgFonts", 0);
  if (plan.mode < 0) return plan;
  KwString face;
  KwGetProfileString(face, kEnvSection, u"FontFace", u"");
  const int points = KwGetProfileInt(kEnvSection, u"FontPoint", KwGetDpi() > 150 ? 9 : 0);

  KwGetMessageFont(plan.dialogFont);
  plan.staticFont = gfx::Stock::DefaultGuiFont().Log();
  if (face.empty() && KwAsciiLower(plan.dialogFont.FaceName()) != u"yu gothic ui") return plan;
  if (!face.empty()) plan.dialogFont.SetFaceName(face);
  if (points != 0) {
    plan.dialogFont.lfHeight = PointsToHeight(points);
    plan.staticFont.lfHeight = PointsToHeight(points - 1);
  } else {
    plan.dialogFont.lfHeight = currentFont.lfHeight;
    plan.staticFont.lfHeight = -static_cast<int32_t>(std::abs(static_cast<int64_t>(currentFont.lfHeight)) * 9 / 10);
  }
  plan.dialogFont.lfWidth = 0;
  plan.staticFont.lfWidth = 0;
  plan.apply = true;
  return plan;
}

bool KwGetsStaticFont(int mode, KwStringView className, int32_t id) {
  if (mode != 0) return false;
  return id == -1 || KwAsciiLower(className).find(u"static") != KwString::npos;
}
