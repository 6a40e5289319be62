#pragma once
// Optional system functions, the decimal arithmetic, and the screen DPI with the rule by
// which every pixel size of the user interface is scaled.
//
// The program was written for systems that may or may not offer a function; callers ask
// a wrapper and take their fallback when it answers "absent" (0, or 1 for the decimal
// wrappers). Here the window-system extras (layered windows, DPI awareness, input
// method, window-manager attributes, message filters, file security descriptors) have
// no equivalent and always answer absent. The decimal arithmetic is our own code and is
// bound from the start; Unload unbinds it, Load binds it again.
#include <cstdint>

#include "foundation/KwDecimal.h"
#include "platform/KwRecords.h"

class KwWinApi {
 public:
  // The system libraries the functions come from, in their fixed order.
  enum Module { kKernel32, kUser32, kAdvapi32, kImm32, kShell32, kDwmapi, kOleaut32, kSecur32, kShcore, kModuleCount };
  static const char16_t* ModuleName(Module m);
  static bool IsModuleLoaded(Module m);

  // Binds what exists; returns the result of GetProcessDpiAwareness.
  static HRESULT Load();
  static void Unload();
  static void LoadVarDecFunctions();
  static bool VarDecBound();

  // Wrappers. Handles are opaque; every one without an equivalent does nothing and
  // answers absent.
  static int SetLayeredWindowAttributes(void* window, COLORREF key, int alpha, uint32_t flags);
  static int LogicalToPhysicalPoint(void* window, POINT* point);
  // Idle, kernel (idle included, as the system counts it) and user time of all
  // processors since boot, from /proc/stat; any out may be null.
  static int GetSystemTimes(FILETIME* idle, FILETIME* kernel, FILETIME* user);
  static int SetFileSecurity(const char16_t* path, uint32_t information, void* descriptor);
  static int GetFileSecurity(const char16_t* path, uint32_t information, void* descriptor, uint32_t size, uint32_t* needed);
  static int AddAccessAllowedAceEx(void* list, uint32_t revision, uint32_t flags, uint32_t mask, void* sid);
  static void* ImmGetContext(void* window);
  static int ImmReleaseContext(void* window, void* context);
  static int ImmGetOpenStatus(void* context);
  static int ImmSetOpenStatus(void* context, int open);
  static int DwmGetWindowAttribute(void* window, uint32_t attribute, void* buffer, uint32_t size);
  static int ChangeWindowMessageFilterEx(void* window, uint32_t message, uint32_t action, void* information);
  // Refreshes the DPI whatever the result.
  static int SetProcessDPIAware();
  static HRESULT SetDpiAwareness(int mode);
  // Absent here: answers E_NOTIMPL, not S_OK, so that nobody takes it for success.
  static HRESULT GetProcessDpiAwareness(int* mode);
};

// Decimal wrappers: the result of the bound function, or 1 when it is not bound.
HRESULT KwVarDecFromI4(int32_t value, DECIMAL* out);
HRESULT KwVarDecFromI8(int64_t value, DECIMAL* out);
HRESULT KwVarDecFromR8(double value, DECIMAL* out);
HRESULT KwVarDecFromStr(const char16_t* text, uint32_t locale, uint32_t flags, DECIMAL* out);
HRESULT KwVarI4FromDec(const DECIMAL* value, int32_t* out);
HRESULT KwVarR8FromDec(const DECIMAL* value, double* out);
HRESULT KwVarI8FromDec(const DECIMAL* value, int64_t* out);
HRESULT KwVarBstrFromDec(const DECIMAL* value, uint32_t locale, uint32_t flags, KwString* out);
HRESULT KwVarDecAdd(const DECIMAL* a, const DECIMAL* b, DECIMAL* out);
HRESULT KwVarDecDiv(const DECIMAL* a, const DECIMAL* b, DECIMAL* out);
// kVarCmpLt, kVarCmpEq or kVarCmpGt (unbound reads as equal).
HRESULT KwVarDecCmp(const DECIMAL* a, const DECIMAL* b);

// DPI. The screen's pixels per inch are what the window system reports through
// KwSetScreenLogPixels (96 when there is no screen).
void KwSetScreenLogPixels(int dpi);
void KwGetSystemDpi();  // reads the screen DPI
void KwRefreshDpi();    // reads the screen DPI and makes it the current DPI
int KwGetDpi();
// A size given for 96 DPI at the current DPI: value * dpi / 96.0 + 0.5, truncated.
int KwScaleByDpi(int value);

void KwCopyLogFont(const LOGFONTW* source, LOGFONTW* destination);
// Numeric fields as they are; the face name (at most 32 bytes, up to its terminator)
// converted from the multibyte code page into at most 31 characters.
void KwLogFontFromA(const LOGFONTA* source, LOGFONTW* destination);
