#include "ui/controls/HtmlViewPlacement.h"

#include "foundation/KwProfile.h"
#include "ui/dialogs/CMonitors.h"

namespace {
constexpr char16_t kSection[] = u"HtmlViewFrame";
}  // namespace

RECT HtmlViewInitialRect(int x, int y, int width, int height, const RECT& virtualScreen, SIZE primary) {
  const RECT& v = virtualScreen;
  const int vWidth = v.right - v.left, vHeight = v.bottom - v.top;
  // 64-bit sums: a damaged setting near the int limits must not wrap into "inside".
  const int64_t x64 = x, y64 = y;
  const bool rejected = x64 + 32 < v.left || y64 + 32 < v.top || width < 32 || height < 32 || x64 >= v.right - 32 ||
                        y64 >= v.bottom - 32 || x64 + width > int64_t{vWidth} + 32 || y64 + height > int64_t{vHeight} + 32;
  if (rejected) {
    width = primary.cx / 2;
    height = primary.cy * 3 / 4;
    x = (primary.cx - width) / 2;
    y = (primary.cy - height) / 2;
  }
  return RECT{x, y, x + width, y + height};
}

RECT HtmlViewLoadRect() {
  RECT virtualScreen{};
  GetVirtualScreenRect(virtualScreen);
  RECT primary{};
  CMonitor::FromPoint(POINT{0, 0}).GetMonitorRect(primary);
  return HtmlViewInitialRect(KwGetProfileInt(kSection, u"XPos", -1), KwGetProfileInt(kSection, u"YPos", -1),
                             KwGetProfileInt(kSection, u"XSize", -1), KwGetProfileInt(kSection, u"YSize", -1),
                             virtualScreen, SIZE{primary.right - primary.left, primary.bottom - primary.top});
}

void HtmlViewSavePlacement(bool minimized, bool maximized, const RECT& window) {
  if (minimized) return;
  if (!maximized) {
    KwWriteProfileInt(kSection, u"XPos", window.left);
    KwWriteProfileInt(kSection, u"YPos", window.top);
    KwWriteProfileInt(kSection, u"XSize", window.right - window.left);
    KwWriteProfileInt(kSection, u"YSize", window.bottom - window.top);
  }
  KwWriteProfileInt(kSection, u"Zoom", maximized ? 1 : 0);
}

bool HtmlViewIsApplicationPage(KwStringView address) {
  // A URL's file part ends at its query or fragment; a path is a file name as a whole.
  const bool url = address.find(u"://") != KwStringView::npos;
  const KwStringView file = url ? address.substr(0, address.find_first_of(u"?#")) : address;
  if (file.size() < 4) return false;
  const KwStringView ext = file.substr(file.size() - 4);
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  return ext[0] == u'.' && lower(ext[1]) == u'h' && lower(ext[2]) == u't' && lower(ext[3]) == u'a';
}
