#pragma once
// A window's saved place in its settings section: "XPos", "YPos" (left and top edge in screen
// pixels), "XSize", "YSize" (width and height), each -1 until saved, and "Zoom" (1 when the
// window was closed maximised). Which saved places a window accepts differs from window to
// window (a dialog keeps clear of the monitor's edges, a frame only needs to touch the
// virtual screen): each window applies its own acceptance rule to what Read gives, before it
// moves itself.
//
// How later code uses it:
//   KwWindowPlacement p = KwWindowPlacement::Read(u"MsgDlg");
//   if (MyRuleAccepts(p, monitor)) KwApplyPlacement(window, p, KwWindowPlacement::kPosition);  // wx/KwWxLayout.h
//   ... on close: KwPlacementOf(window).Write(u"MsgDlg", KwWindowPlacement::kPosition);
#include <cstdint>

#include "platform/KwRecords.h"

struct KwWindowPlacement {
  // What Write stores and KwApplyPlacement applies.
  enum Parts : uint32_t { kPosition = 1, kSize = 2, kZoom = 4, kAll = 7 };

  int32_t x = -1, y = -1;
  int32_t width = -1, height = -1;
  int32_t zoom = 0;

  static KwWindowPlacement Read(const char16_t* section);
  void Write(const char16_t* section, uint32_t parts) const;

  RECT Rect() const { return RECT{x, y, x + width, y + height}; }
  bool operator==(const KwWindowPlacement&) const = default;
};
