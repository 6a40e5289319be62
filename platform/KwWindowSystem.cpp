#include "platform/KwWindowSystem.h"

#include <atomic>

namespace {
std::atomic<int> g_screenLogPixels{96};
}  // namespace

int KwWindowSystem::SetLayeredWindowAttributes(void*, COLORREF, int, uint32_t) { return 0; }
int KwWindowSystem::LogicalToPhysicalPoint(void*, POINT*) { return 0; }
int KwWindowSystem::SetFileSecurity(const char16_t*, uint32_t, void*) { return 0; }
int KwWindowSystem::GetFileSecurity(const char16_t*, uint32_t, void*, uint32_t, uint32_t*) { return 0; }
int KwWindowSystem::AddAccessAllowedAceEx(void*, uint32_t, uint32_t, uint32_t, void*) { return 0; }
void* KwWindowSystem::ImmGetContext(void*) { return nullptr; }
int KwWindowSystem::ImmReleaseContext(void*, void*) { return 0; }
int KwWindowSystem::ImmGetOpenStatus(void*) { return 0; }
int KwWindowSystem::ImmSetOpenStatus(void*, int) { return 0; }
int KwWindowSystem::DwmGetWindowAttribute(void*, uint32_t, void*, uint32_t) { return 0; }
int KwWindowSystem::ChangeWindowMessageFilterEx(void*, uint32_t, uint32_t, void*) { return 0; }

void KwWindowSystem::SetScreenLogPixels(int dpi) { g_screenLogPixels = dpi > 0 ? dpi : 96; }
int KwWindowSystem::ScreenLogPixels() { return g_screenLogPixels; }
