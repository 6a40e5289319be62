#pragma once
// The window system's answers beyond drawing. Here the window system offers none of the
// extras the program may ask for (layered windows, logical-to-physical points, DPI
// awareness, input-method contexts, window-manager attributes, message filters, file
// security descriptors): every such call does nothing and answers absent (0 or null), and
// callers take their fallback. The screen's pixels per inch are what the display
// connection reports, 96 when there is no screen.
#include <cstdint>

#include "platform/KwRecords.h"

class KwWindowSystem {
 public:
  static int SetLayeredWindowAttributes(void* window, COLORREF key, int alpha, uint32_t flags);
  static int LogicalToPhysicalPoint(void* window, POINT* point);
  static int SetFileSecurity(const char16_t* path, uint32_t information, void* descriptor);
  static int GetFileSecurity(const char16_t* path, uint32_t information, void* descriptor, uint32_t size,
                             uint32_t* needed);
  static int AddAccessAllowedAceEx(void* list, uint32_t revision, uint32_t flags, uint32_t mask, void* sid);
  static void* ImmGetContext(void* window);
  static int ImmReleaseContext(void* window, void* context);
  static int ImmGetOpenStatus(void* context);
  static int ImmSetOpenStatus(void* context, int open);
  static int DwmGetWindowAttribute(void* window, uint32_t attribute, void* buffer, uint32_t size);
  static int ChangeWindowMessageFilterEx(void* window, uint32_t message, uint32_t action, void* information);

  // The display connection reports its pixels per inch here (0 or less: 96).
  static void SetScreenLogPixels(int dpi);
  static int ScreenLogPixels();
};
