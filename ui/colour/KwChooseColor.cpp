#include "ui/colour/KwChooseColor.h"

#include <cstring>

#include "foundation/KwProfile.h"
#include "platform/Runtime.h"
#include "ui/colour/KwColorHistory.h"

namespace {
struct RunnerSlot {
  std::unique_ptr<KwColorDialogRunner> runner;
};
constexpr COLORREF kBuiltIn[16] = {0x000000, 0xFF0000, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFFFF00, 0x00FFFF, 0xFFFFFF,
                                   0x808080, 0x800000, 0x000080, 0x800080, 0x008000, 0x808000, 0x008080, 0xC0C0C0};
}  // namespace

KwColorDlgCustomColors::KwColorDlgCustomColors() {
  for (size_t i = 0; i < 16; ++i) colors[i] = kBuiltIn[i];
}

void KwColorDlgCustomColors::Load(const uint8_t* buffer) {
  uint8_t bytes[64];
  for (size_t i = 0; i < 16; ++i)
    for (size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(colors[i] >> (8 * b));
  if (buffer)
    std::memcpy(bytes, buffer, sizeof bytes);
  else
    KwGetProfileBinary(u"KwColorDlg", u"CustumColors", bytes, sizeof bytes);
  for (size_t i = 0; i < 16; ++i)
    colors[i] = bytes[4 * i] | (bytes[4 * i + 1] << 8) | (bytes[4 * i + 2] << 16) | (uint32_t{bytes[4 * i + 3]} << 24);
}

void KwColorDlgCustomColors::Save() const {
  uint8_t bytes[64];
  for (size_t i = 0; i < 16; ++i)
    for (size_t b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(colors[i] >> (8 * b));
  KwWriteProfileBinary(u"KwColorDlg", u"CustumColors", bytes, sizeof bytes);
}

std::unique_ptr<KwColorDialogRunner>& KwColorDialogRunnerOf(Runtime& runtime) {
  return runtime.Get<RunnerSlot>().runner;
}

int KwChooseColor(COLORREF initial, COLORREF* result, int page) {
  Runtime* runtime = Runtime::Current();
  if (!runtime || !result) return 0;
  KwColorDialogRunner* runner = KwColorDialogRunnerOf(*runtime).get();
  if (!runner) return 0;
  COLORREF chosen = initial;
  bool ok = false;
  if (KwGetProfileInt(u"SystemEnvMgr", u"StdColorDlg", 0) != 0) {
    KwColorDlgCustomColors custom;
    custom.Load();
    ok = runner->RunSystem(initial, CC_FULLOPEN | CC_ANYCOLOR, custom.colors, chosen);
    custom.Save();
  } else {
    ok = runner->RunOwn(initial, page, chosen);
  }
  if (!ok) return 0;
  *result = chosen;
  KwAddColorHistory(chosen);
  return 1;
}
