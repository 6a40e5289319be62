#include "ui/base/KwUiStartup.h"

#include <map>
#include <memory>
#include <mutex>

#include "foundation/KwClassRegistry.h"
#include "foundation/KwClipboardAccess.h"
#include "foundation/KwStartup.h"
#include "platform/KwString.h"
#include "platform/Runtime.h"
#include "ui/base/KwControlTable.h"
#include "ui/base/KwUiServices.h"
#include "ui/base/KwUiSystem.h"
#include "ui/base/KwMessage.h"
#include "ui/colour/CGradient.h"
#include "ui/colour/KwColorBar.h"
#include "ui/controls/KwPopupMenu.h"
#include "ui/html/CPPHtmlDrawer.h"

namespace {

// The model's clipboard bytes go through whatever clipboard service is installed at the
// time of the call (the desktop's once wx is up, a fake in tests).
class UiClipboardAccess : public KwClipboardAccess {
 public:
  bool SetData(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& formats) override {
    return KwGetUiServices().Clipboard().SetData(formats);
  }
  std::optional<std::vector<uint8_t>> GetData(uint32_t format) override {
    return KwGetUiServices().Clipboard().GetData(format);
  }
  bool HasFormat(uint32_t format) override { return KwGetUiServices().Clipboard().HasFormat(format); }
};

}  // namespace

void KwUiRegisterClasses(Runtime& runtime) {
  // Made here, early, so that they outlive the application object and everything after it.
  runtime.Get<KwUiProviders>();
  runtime.Get<KwUiServices>();
  runtime.Get<KwDialogTables>();
  if (!KwFindClipboardAccess()) KwRegisterClipboardAccess(runtime, std::make_unique<UiClipboardAccess>());
  // HTML map labels, text along lines and balloons draw through the HTML drawer.
  KwInstallHtmlLabelDrawer();
  // Serialisable classes of the library join the class registry here.
  if (KwClassRegistry* classes = runtime.Find<KwClassRegistry>()) {
    classes->Register(CGradient::ClassCGradient());
    classes->Register(CPeg::ClassCPeg());
    classes->Register(KwColorBar::ClassKwColorBar());
    classes->Register(KwPopupMenuBar::ClassKwPopupMenuBar());
    classes->Register(KwPopupMenu::ClassKwPopupMenu());
  }
}

uint32_t KwRegisterWindowMessage(const char16_t* name) {
  if (!name || !*name) return 0;
  static std::mutex mutex;
  static std::map<KwString, uint32_t> numbers;
  std::lock_guard lock(mutex);
  if (numbers.empty()) {
    // The program's own messages have fixed numbers, whoever asks first.
    for (size_t i = 0; i < kWindowMessageCount; ++i)
      numbers.emplace(KwWindowMessageName(static_cast<KwWindowMessage>(i)), kFirstRegisteredMessage + i);
  }
  auto [it, added] = numbers.emplace(KwString(name), kFirstRegisteredMessage + static_cast<uint32_t>(numbers.size()));
  return it->second;
}
