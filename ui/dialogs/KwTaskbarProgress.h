#pragma once
// The progress of long operations on the program's entry in the desktop's task bar or dock.
// The main frame owns one for its window; the progress display sets states and values. Where
// the desktop offers nothing to show it on (no session bus), Create answers 0 and every call
// does nothing.
//
// On Linux the progress goes out as the desktop launcher-entry signal on the session bus
// (interface "com.canonical.Unity.LauncherEntry", signal "Update" for the program's
// "application://TrHound2.desktop" entry, with "progress" and "progress-visible"), which docks
// and task managers show on the program's button.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Progress states.
enum : int { TBPF_NOPROGRESS = 0, TBPF_INDETERMINATE = 1, TBPF_NORMAL = 2, TBPF_ERROR = 4, TBPF_PAUSED = 8 };

// A window as plain code knows it: an identity, and whether it still exists.
struct KwWindowRef {
  const void* id = nullptr;
  std::function<bool()> alive = {};
  bool Exists() const { return id && (!alive || alive()); }
};

// What shows the progress (the system's task bar list).
class KwTaskbarList {
 public:
  virtual ~KwTaskbarList() = default;
  virtual void SetProgressState(const void* window, int state) = 0;
  // Values widened to 64 bits with their sign, as the caller gave them.
  virtual void SetProgressValue(const void* window, uint64_t done, uint64_t total) = 0;
};

// The launcher entry on the session bus at `address` (empty: the user's session bus, when one
// runs; it is never started for the program). Null when no bus can be reached.
std::unique_ptr<KwTaskbarList> KwOpenLauncherEntry(const std::string& address = {});
// The progress fraction the launcher entry shows for a value: done / total kept to 0..1
// (0 for a total of 0).
double KwLauncherProgress(uint64_t done, uint64_t total);

class KwTaskbarProgress {
 public:
  using Opener = std::function<std::unique_ptr<KwTaskbarList>()>;
  // `open` makes the list when Create needs one (default: the launcher entry).
  explicit KwTaskbarProgress(Opener open = {});
  ~KwTaskbarProgress();
  KwTaskbarProgress(const KwTaskbarProgress&) = delete;
  KwTaskbarProgress& operator=(const KwTaskbarProgress&) = delete;

  // Without a list yet: keeps the window and opens the list (a failure leaves none). With
  // one, nothing changes. Answers IsValid().
  int Create(KwWindowRef window);
  int IsValid() const { return m_list != nullptr; }
  // Clears the progress of a window that still exists, then lets the list go.
  void Release();

  void Clear() { SetState(TBPF_NOPROGRESS); }
  void SetIndeterminate() { SetState(TBPF_INDETERMINATE); }
  void SetNormal() { SetState(TBPF_NORMAL); }
  void SetPaused() { SetState(TBPF_PAUSED); }
  void SetValue(int done, int total);

  const KwWindowRef& Window() const { return m_window; }

 private:
  void SetState(int state);

  Opener m_open;
  KwWindowRef m_window;
  std::unique_ptr<KwTaskbarList> m_list;
};
