#pragma once
// The monitors, for windows that must open where they can be seen: the list of monitors, one
// monitor with its rectangle and name, the virtual screen rectangle, and the placement of a
// popup rectangle next to a point so that it stays on the monitor under that point. The
// monitors come from the monitor service (ui/base/KwUiServices.h), fresh at every call.
#include <memory>
#include <vector>

#include "platform/KwRecords.h"
#include "platform/KwString.h"
#include "ui/base/KwUiServices.h"

namespace gfx {
class DC;
}

class CMonitor {
 public:
  // The null monitor.
  CMonitor() = default;

  // The monitor that contains the point, or the nearest one.
  static CMonitor FromPoint(POINT point);
  // The monitor that holds most of a window's rectangle (screen pixels), or the nearest one.
  static CMonitor FromWindow(const RECT& windowRect);

  bool IsNull() const { return m_handle == 0; }
  // The same monitor: the same handle.
  bool operator==(const CMonitor& other) const { return m_handle == other.m_handle; }
  // The whole monitor (not the work area), exclusive right and bottom edges.
  void GetMonitorRect(RECT& rect) const { rect = m_info.rect; }
  void GetDeviceName(KwString& name) const { name = m_info.name; }
  // A context over a picture of the monitor's screen, drawn in screen coordinates (the
  // monitor's top-left corner is its origin); null (with the last error set) when the screen
  // cannot be read or the monitor is null.
  std::unique_ptr<gfx::DC> CreateMonitorDC() const;

 private:
  friend class CMonitors;
  CMonitor(int handle, KwMonitorInfo info) : m_handle(handle), m_info(std::move(info)) {}
  static CMonitor At(const std::vector<KwMonitorInfo>& monitors, size_t index);

  int m_handle = 0;  // 1 + the monitor's place in the list; 0 null
  KwMonitorInfo m_info;
};

class CMonitors {
 public:
  // Every monitor, in the window system's order.
  CMonitors();
  int GetCount() const { return static_cast<int>(m_monitors.size()); }
  // Null for an index below 0 or not below the count.
  CMonitor* GetMonitor(int index) const;

 private:
  std::vector<std::unique_ptr<CMonitor>> m_monitors;
};

// The bounding rectangle of all monitors, with inclusive right and bottom edges
// (right = left + width - 1).
void GetVirtualScreenRect(RECT& rect);
// The top-left corner for a rectangle of rect's size near the point: on the last monitor that
// contains the point (the virtual screen when none does), right of and above the point by the
// offset (none: 0), flipped where it would leave the monitor.
POINT FitRectToMonitor(POINT point, const RECT& rect, const POINT* offset);
