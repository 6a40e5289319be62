#pragma once
// The registry through which the window layout keeps its state in the workspace tree. Keys
// whose last name holds "Keyboard" are neither made nor opened, so customised shortcuts are
// never stored or read back and the built-in accelerators always apply.
#include "xml/KwRegistry.h"

class VltRegistry : public KwRegistry {
 public:
  using KwRegistry::KwRegistry;
  int32_t CreateKey(const KwString& path);
  int32_t Open(const KwString& path);

  // Whether the last component of a key path (without its extension) names keyboard state.
  static bool IsKeyboardKey(const KwString& path);

};
