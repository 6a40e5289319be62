#include "app/shell/VltRegistry.h"

bool VltRegistry::IsKeyboardKey(const KwString& path) {
  const size_t slash = path.find_last_of(u"\\/");
  KwString last = slash == KwString::npos ? path : path.substr(slash + 1);
  const size_t dot = last.rfind(u'.');
  if (dot != KwString::npos) last.resize(dot);
  return last.find(u"Keyboard") != KwString::npos;
}

int32_t VltRegistry::CreateKey(const KwString& path) {
  if (IsKeyboardKey(path)) return 0;
  return KwRegistry::CreateKey(path);
}

int32_t VltRegistry::Open(const KwString& path) {
  if (IsKeyboardKey(path)) return 0;
  return KwRegistry::Open(path);
}
