#include "foundation/KwWinApi.h"

#include <atomic>
#include <cmath>

#include "foundation/KwCodePage.h"
#include "platform/KwSystemQuery.h"
#include "platform/KwWindowSystem.h"

namespace {

std::atomic<bool> g_varDecBound{true};
std::atomic<int> g_screenDpi{96};
std::atomic<int> g_currentDpi{96};

bool Bound() { return g_varDecBound.load(std::memory_order_relaxed); }
constexpr HRESULT kUnbound = 1;

}  // namespace

const char16_t* KwWinApi::ModuleName(Module m) {
  static const char16_t* const kNames[kModuleCount] = {u"Kernel32.dll", u"user32.dll", u"advapi32.dll",
                                                        u"Imm32.dll",    u"shell32.dll", u"dwmapi.dll",
                                                        u"Oleaut32.dll", u"Secur32.dll", u"Shcore.dll"};
  return m >= 0 && m < kModuleCount ? kNames[m] : u"";
}

// Only the automation library's decimal part exists here (as our own code); the system
// times come from the kernel's own statistics.
bool KwWinApi::IsModuleLoaded(Module m) {
  if (m == kOleaut32) return Bound();
  return m == kKernel32;
}

HRESULT KwWinApi::Load() {
  LoadVarDecFunctions();
  return GetProcessDpiAwareness(nullptr);
}

void KwWinApi::Unload() { g_varDecBound = false; }
void KwWinApi::LoadVarDecFunctions() { g_varDecBound = true; }
bool KwWinApi::VarDecBound() { return Bound(); }

int KwWinApi::SetLayeredWindowAttributes(void* window, COLORREF key, int alpha, uint32_t flags) {
  return KwWindowSystem::SetLayeredWindowAttributes(window, key, alpha, flags);
}
int KwWinApi::LogicalToPhysicalPoint(void* window, POINT* point) {
  return KwWindowSystem::LogicalToPhysicalPoint(window, point);
}

int KwWinApi::GetSystemTimes(FILETIME* idle, FILETIME* kernel, FILETIME* user) {
  uint64_t idleT = 0, kernelT = 0, userT = 0;
  if (!KwQueryCpuTimes(idleT, kernelT, userT)) return 0;
  if (idle) *idle = FILETIME::FromTicks(idleT);
  if (kernel) *kernel = FILETIME::FromTicks(kernelT);
  if (user) *user = FILETIME::FromTicks(userT);
  return 1;
}

int KwWinApi::SetFileSecurity(const char16_t* path, uint32_t information, void* descriptor) {
  return KwWindowSystem::SetFileSecurity(path, information, descriptor);
}
int KwWinApi::GetFileSecurity(const char16_t* path, uint32_t information, void* descriptor, uint32_t size,
                              uint32_t* needed) {
  return KwWindowSystem::GetFileSecurity(path, information, descriptor, size, needed);
}
int KwWinApi::AddAccessAllowedAceEx(void* list, uint32_t revision, uint32_t flags, uint32_t mask, void* sid) {
  return KwWindowSystem::AddAccessAllowedAceEx(list, revision, flags, mask, sid);
}
void* KwWinApi::ImmGetContext(void* window) { return KwWindowSystem::ImmGetContext(window); }
int KwWinApi::ImmReleaseContext(void* window, void* context) { return KwWindowSystem::ImmReleaseContext(window, context); }
int KwWinApi::ImmGetOpenStatus(void* context) { return KwWindowSystem::ImmGetOpenStatus(context); }
int KwWinApi::ImmSetOpenStatus(void* context, int open) { return KwWindowSystem::ImmSetOpenStatus(context, open); }
int KwWinApi::DwmGetWindowAttribute(void* window, uint32_t attribute, void* buffer, uint32_t size) {
  return KwWindowSystem::DwmGetWindowAttribute(window, attribute, buffer, size);
}
int KwWinApi::ChangeWindowMessageFilterEx(void* window, uint32_t message, uint32_t action, void* information) {
  return KwWindowSystem::ChangeWindowMessageFilterEx(window, message, action, information);
}

int KwWinApi::SetProcessDPIAware() {
  KwRefreshDpi();
  return 0;
}

// Without DPI awareness the request does nothing and the question has no answer.
HRESULT KwWinApi::SetDpiAwareness(int) { return 0; }

HRESULT KwWinApi::GetProcessDpiAwareness(int*) { return kENotImpl; }

HRESULT KwVarDecFromI4(int32_t value, DECIMAL* out) { return Bound() ? kwdec::FromI4(value, out) : kUnbound; }
HRESULT KwVarDecFromI8(int64_t value, DECIMAL* out) { return Bound() ? kwdec::FromI8(value, out) : kUnbound; }
HRESULT KwVarDecFromR8(double value, DECIMAL* out) { return Bound() ? kwdec::FromR8(value, out) : kUnbound; }
HRESULT KwVarDecFromStr(const char16_t* text, uint32_t, uint32_t, DECIMAL* out) {
  if (!Bound()) return kUnbound;
  return kwdec::FromStr(text ? KwStringView(text) : KwStringView(), out);
}
HRESULT KwVarI4FromDec(const DECIMAL* value, int32_t* out) { return Bound() ? kwdec::ToI4(*value, out) : kUnbound; }
HRESULT KwVarR8FromDec(const DECIMAL* value, double* out) { return Bound() ? kwdec::ToR8(*value, out) : kUnbound; }
HRESULT KwVarI8FromDec(const DECIMAL* value, int64_t* out) { return Bound() ? kwdec::ToI8(*value, out) : kUnbound; }
HRESULT KwVarBstrFromDec(const DECIMAL* value, uint32_t, uint32_t, KwString* out) {
  return Bound() ? kwdec::ToStr(*value, out) : kUnbound;
}
HRESULT KwVarDecAdd(const DECIMAL* a, const DECIMAL* b, DECIMAL* out) { return Bound() ? kwdec::Add(*a, *b, out) : kUnbound; }
HRESULT KwVarDecDiv(const DECIMAL* a, const DECIMAL* b, DECIMAL* out) { return Bound() ? kwdec::Div(*a, *b, out) : kUnbound; }
HRESULT KwVarDecCmp(const DECIMAL* a, const DECIMAL* b) { return Bound() ? kwdec::Cmp(*a, *b) : kUnbound; }

void KwSetScreenLogPixels(int dpi) { KwWindowSystem::SetScreenLogPixels(dpi); }
void KwGetSystemDpi() { g_screenDpi = KwWindowSystem::ScreenLogPixels(); }
void KwRefreshDpi() {
  KwGetSystemDpi();
  g_currentDpi = g_screenDpi.load();
}
int KwGetDpi() { return g_currentDpi; }

int KwScaleByDpi(int value) {
  const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(KwGetDpi()));
  return static_cast<int>(product / 96.0 + 0.5);
}

void KwCopyLogFont(const LOGFONTW* source, LOGFONTW* destination) {
  if (source && destination) *destination = *source;
}

void KwLogFontFromA(const LOGFONTA* source, LOGFONTW* destination) {
  if (!source || !destination) return;
  LOGFONTW w;
  w.lfHeight = source->lfHeight;
  w.lfWidth = source->lfWidth;
  w.lfEscapement = source->lfEscapement;
  w.lfOrientation = source->lfOrientation;
  w.lfWeight = source->lfWeight;
  w.lfItalic = source->lfItalic;
  w.lfUnderline = source->lfUnderline;
  w.lfStrikeOut = source->lfStrikeOut;
  w.lfCharSet = source->lfCharSet;
  w.lfOutPrecision = source->lfOutPrecision;
  w.lfClipPrecision = source->lfClipPrecision;
  w.lfQuality = source->lfQuality;
  w.lfPitchAndFamily = source->lfPitchAndFamily;
  int bytes = 0;
  while (bytes < static_cast<int>(LF_FACESIZE) && source->lfFaceName[bytes]) ++bytes;
  char16_t face[LF_FACESIZE * 2 + 2] = {};
  const int n = KwMultiByteToWide(source->lfFaceName.data(), bytes, face, static_cast<int>(sizeof face / sizeof face[0]));
  w.SetFaceName(KwStringView(face, static_cast<size_t>(n > 0 ? n : 0)));
  *destination = w;
}
