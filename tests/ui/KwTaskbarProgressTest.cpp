#include <gtest/gtest.h>
#include <gio/gio.h>
#include <wx/frame.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/ui/UiTestSession.h"
#include "ui/dialogs/KwTaskbarProgress.h"
#include "ui/dialogs/wx/KwWxWindowRef.h"

namespace {

struct Call {
  const void* window;
  int state;  // -1 for a value
  uint64_t done, total;
};

class FakeList : public KwTaskbarList {
 public:
  explicit FakeList(std::vector<Call>* calls) : m_calls(calls) {}
  void SetProgressState(const void* window, int state) override { m_calls->push_back(Call{window, state, 0, 0}); }
  void SetProgressValue(const void* window, uint64_t done, uint64_t total) override {
    m_calls->push_back(Call{window, -1, done, total});
  }

 private:
  std::vector<Call>* m_calls;
};

// A message bus of the test's own: dbus-daemon with the session configuration, ended with
// the object.
class PrivateBus {
 public:
  PrivateBus() {
    FILE* out = popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) return;
    char line[512];
    if (std::fgets(line, sizeof line, out)) m_address = Trim(line);
    if (std::fgets(line, sizeof line, out)) m_pid = std::atoi(line);
    pclose(out);
  }
  ~PrivateBus() {
    if (m_pid > 0) kill(m_pid, SIGTERM);
  }
  const std::string& Address() const { return m_address; }

 private:
  static std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  std::string m_address;
  int m_pid = 0;
};

struct Update {
  std::string uri;
  double progress = -1;
  int visible = -1;
};

void OnUpdate(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
              gpointer data) {
  Update u;
  const gchar* uri = nullptr;
  GVariantIter* properties = nullptr;
  g_variant_get(parameters, "(&sa{sv})", &uri, &properties);
  u.uri = uri;
  const gchar* key;
  GVariant* value;
  while (g_variant_iter_loop(properties, "{&sv}", &key, &value)) {
    if (std::string(key) == "progress") u.progress = g_variant_get_double(value);
    if (std::string(key) == "progress-visible") u.visible = g_variant_get_boolean(value);
  }
  g_variant_iter_free(properties);
  static_cast<std::vector<Update>*>(data)->push_back(u);
}

}  // namespace

TEST(KwTaskbarProgress, CreateKeepsTheFirstWindowAndEveryCallReachesTheList) {
  std::vector<Call> calls;
  int opened = 0;
  KwTaskbarProgress progress([&] {
    ++opened;
    return std::make_unique<FakeList>(&calls);
  });
  int first = 0, second = 0;
  EXPECT_EQ(progress.Create(KwWindowRef{&first}), 1);
  EXPECT_EQ(progress.Create(KwWindowRef{&second}), 1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(progress.Window().id, &first);
  progress.SetNormal();
  progress.SetIndeterminate();
  progress.SetPaused();
  progress.Clear();
  progress.SetValue(-1, 100);  // sign-extended: a very large value
  progress.SetValue(30, -2);
  ASSERT_EQ(calls.size(), 6u);
  for (const Call& c : calls) EXPECT_EQ(c.window, &first);
  EXPECT_EQ(calls[0].state, TBPF_NORMAL);
  EXPECT_EQ(calls[1].state, TBPF_INDETERMINATE);
  EXPECT_EQ(calls[2].state, TBPF_PAUSED);
  EXPECT_EQ(calls[3].state, TBPF_NOPROGRESS);
  EXPECT_EQ(calls[4].done, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(calls[4].total, 100u);
  EXPECT_EQ(calls[5].total, 0xFFFFFFFFFFFFFFFEull);
  EXPECT_EQ(KwLauncherProgress(0xFFFFFFFFFFFFFFFFull, 100), 1.0);
  EXPECT_EQ(KwLauncherProgress(30, 0), 0.0);
}

TEST(KwTaskbarProgress, ReleaseClearsOnlyAWindowThatStillExists) {
  std::vector<Call> calls;
  bool alive = true;
  {
    KwTaskbarProgress progress([&] { return std::make_unique<FakeList>(&calls); });
    int window = 0;
    progress.Create(KwWindowRef{&window, [&] { return alive; }});
    progress.Release();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state, TBPF_NOPROGRESS);
    EXPECT_FALSE(progress.IsValid());
    EXPECT_EQ(progress.Window().id, nullptr);
    progress.SetNormal();  // nothing without a list
    EXPECT_EQ(calls.size(), 1u);
    // The window died before the release: the list only goes.
    progress.Create(KwWindowRef{&window, [&] { return alive; }});
    alive = false;
  }  // the destructor releases
  EXPECT_EQ(calls.size(), 1u);
}

TEST(KwTaskbarProgress, WithoutABusCreateAnswersZeroAndCallsDoNothing) {
  KwTaskbarProgress progress([] { return std::unique_ptr<KwTaskbarList>(); });
  int window = 0;
  EXPECT_EQ(progress.Create(KwWindowRef{&window}), 0);
  progress.SetValue(1, 2);
  progress.SetNormal();
  progress.Release();
  EXPECT_EQ(KwOpenLauncherEntry("unix:path=/nonexistent/trh-no-bus"), nullptr);
}

TEST(KwTaskbarProgress, ProgressGoesOutAsTheLauncherEntrySignal) {
  if (std::system("command -v dbus-daemon >/dev/null 2>&1") != 0) GTEST_SKIP() << "dbus-daemon is not installed";
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
  GError* error = nullptr;
  GDBusConnection* listener = g_dbus_connection_new_for_address_sync(
      bus.Address().c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  ASSERT_NE(listener, nullptr) << (error ? error->message : "");
  std::vector<Update> updates;
  const guint subscription = g_dbus_connection_signal_subscribe(
      listener, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      OnUpdate, &updates, nullptr);
  g_dbus_connection_flush_sync(listener, nullptr, nullptr);

  {
    const std::string address = bus.Address();
    KwTaskbarProgress progress([&] { return KwOpenLauncherEntry(address); });
    int window = 0;
    ASSERT_EQ(progress.Create(KwWindowRef{&window}), 1);
    progress.SetNormal();
    progress.SetValue(25, 100);
    progress.Clear();
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (updates.size() < 4 && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  g_dbus_connection_signal_unsubscribe(listener, subscription);
  g_object_unref(listener);
  ASSERT_EQ(updates.size(), 4u);  // normal, the value, clear, and the release's clear
  EXPECT_EQ(updates[0].uri, "application://TrHound2.desktop");
  EXPECT_EQ(updates[0].visible, 1);
  EXPECT_DOUBLE_EQ(updates[1].progress, 0.25);
  EXPECT_EQ(updates[1].visible, 1);
  EXPECT_EQ(updates[2].visible, 0);
  EXPECT_DOUBLE_EQ(updates[2].progress, 0.25);
  EXPECT_EQ(updates[3].visible, 0);
}

// A wx window's reference notices its destruction, so a taskbar progress released after its
// window died only lets its list go.
TEST(KwTaskbarProgressGui, ReleaseAfterTheWindowWasDestroyed) {
  UI_REQUIRE_DISPLAY();
  auto* frame = new wxFrame(nullptr, wxID_ANY, "progress");
  std::vector<int> states;
  struct List : KwTaskbarList {
    std::vector<int>* states;
    explicit List(std::vector<int>* s) : states(s) {}
    void SetProgressState(const void*, int state) override { states->push_back(state); }
    void SetProgressValue(const void*, uint64_t, uint64_t) override {}
  };
  KwTaskbarProgress progress([&] { return std::make_unique<List>(&states); });
  const KwWindowRef ref = KwWindowRefOf(frame);
  EXPECT_TRUE(ref.Exists());
  ASSERT_EQ(progress.Create(ref), 1);
  progress.SetNormal();
  delete frame;
  EXPECT_FALSE(ref.Exists());
  progress.Release();
  EXPECT_EQ(states, (std::vector<int>{TBPF_NORMAL}));
}
