#include "ui/dialogs/KwTaskbarProgress.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/KwLastError.h"

namespace {

constexpr char kEntryUri[] = "application://TrHound2.desktop";
constexpr char kEntryPath[] = "/com/canonical/unity/launcherentry/TrHound2";
constexpr char kEntryInterface[] = "com.canonical.Unity.LauncherEntry";

// The user's session bus, if one runs: the address the session gives, or the per-user bus
// socket. Never "autolaunch:": the program starts no bus of its own.
std::string SessionBusAddress() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
    std::error_code ec;
    if (std::filesystem::exists(socket, ec)) return "unix:path=" + socket.string();
  }
  return {};
}

class LauncherEntry : public KwTaskbarList {
 public:
  explicit LauncherEntry(GDBusConnection* connection) : m_connection(connection) {}
  ~LauncherEntry() override { g_object_unref(m_connection); }

  void SetProgressState(const void*, int state) override {
    // The entry knows a bar or none: every state but "no progress" shows the bar; an
    // indeterminate one shows it at the last value.
    m_visible = state != TBPF_NOPROGRESS;
    Emit();
  }
  void SetProgressValue(const void*, uint64_t done, uint64_t total) override {
    // A value shows the bar, as a value set in the "no progress" state does on the system.
    m_progress = KwLauncherProgress(done, total);
    m_visible = true;
    Emit();
  }

 private:
  void Emit() {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(m_progress));
    g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(m_visible));
    GError* error = nullptr;
    if (!g_dbus_connection_emit_signal(m_connection, nullptr, kEntryPath, kEntryInterface, "Update",
                                       g_variant_new("(sa{sv})", kEntryUri, &properties), &error)) {
      KwSetLastError(kKwErrNotAvailable, std::string("taskbar progress: ") + (error ? error->message : "not sent"));
      if (error) g_error_free(error);
      return;
    }
    g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
  }

  GDBusConnection* m_connection;
  double m_progress = 0;
  bool m_visible = false;
};

}  // namespace

double KwLauncherProgress(uint64_t done, uint64_t total) {
  if (total == 0) return 0;
  return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

std::unique_ptr<KwTaskbarList> KwOpenLauncherEntry(const std::string& address) {
  const std::string bus = address.empty() ? SessionBusAddress() : address;
  if (bus.empty()) {
    KwSetLastError(kKwErrNotAvailable, "taskbar progress: no session bus");
    return nullptr;
  }
  GError* error = nullptr;
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      bus.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!connection) {
    KwSetLastError(kKwErrNotAvailable, std::string("taskbar progress: ") + (error ? error->message : "no bus"));
    if (error) g_error_free(error);
    return nullptr;
  }
  // A bus that goes away ends the progress display, not the program.
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  return std::make_unique<LauncherEntry>(connection);
}

KwTaskbarProgress::KwTaskbarProgress(Opener open) : m_open(std::move(open)) {
  if (!m_open) m_open = [] { return KwOpenLauncherEntry(); };
}

KwTaskbarProgress::~KwTaskbarProgress() { Release(); }

int KwTaskbarProgress::Create(KwWindowRef window) {
  if (!m_list) {
    m_window = std::move(window);
    m_list = m_open();
  }
  return IsValid();
}

void KwTaskbarProgress::Release() {
  if (m_list) {
    if (m_window.Exists()) m_list->SetProgressState(m_window.id, TBPF_NOPROGRESS);
    m_list.reset();
  }
  m_window = KwWindowRef();
}

void KwTaskbarProgress::SetState(int state) {
  if (m_list) m_list->SetProgressState(m_window.id, state);
}

void KwTaskbarProgress::SetValue(int done, int total) {
  if (m_list)
    m_list->SetProgressValue(m_window.id, static_cast<uint64_t>(static_cast<int64_t>(done)),
                             static_cast<uint64_t>(static_cast<int64_t>(total)));
}
