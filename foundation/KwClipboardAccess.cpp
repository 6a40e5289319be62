#include "foundation/KwClipboardAccess.h"

#include "platform/Runtime.h"

bool KwRegisterClipboardAccess(Runtime& runtime, std::unique_ptr<KwClipboardAccess> service) {
  return runtime.Add(std::move(service)) != nullptr;
}

KwClipboardAccess* KwFindClipboardAccess() {
  Runtime* runtime = Runtime::Current();
  return runtime ? runtime->Find<KwClipboardAccess>() : nullptr;
}
