#pragma once
// A wx window as plain code refers to it (KwWindowRef): its address, and whether it has been
// destroyed since.
#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>

#include "ui/dialogs/KwTaskbarProgress.h"

inline KwWindowRef KwWindowRefOf(wxWindow* window) {
  auto weak = std::make_shared<wxWeakRef<wxWindow>>(window);
  return KwWindowRef{window, [weak] { return weak->get() != nullptr; }};
}
