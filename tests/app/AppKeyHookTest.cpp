// The program-wide keys: what the tool gets first, F5 once per press, at most one snapshot a
// second, which window a snapshot shows, and where the picture goes.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/AppTestFixture.h"
#include "app/shell/AppKeyHook.h"
#include "raster/RasterTestUtil.h"
#include "raster/image/VltImage.h"
#include "ui/base/KwVirtualKeys.h"

namespace {

using raster_test::Gradient24;
using raster_test::RecordingClipboard;

struct Recorder {
  int toolAnswer = 0;
  std::vector<int> toolKeys;
  int redraws = 0;
  std::vector<std::pair<int, AppSnapshotTarget>> snapshots;
  bool snapshotAnswer = true;
  uint32_t now = 5000;

  AppKeyHook::Services Services() {
    AppKeyHook::Services s;
    s.toolKey = [this](int vk) {
      toolKeys.push_back(vk);
      return toolAnswer;
    };
    s.redrawMainWindow = [this] { ++redraws; };
    s.snapshot = [this](int vk, AppSnapshotTarget target) {
      snapshots.emplace_back(vk, target);
      return snapshotAnswer;
    };
    s.ticks = [this] { return now; };
    return s;
  }
};

AppKeyPress Key(int vk) { return AppKeyPress{.vk = vk}; }

TEST(AppKeyHook, FunctionKeysAndAltGoToTheToolFirst) {
  Recorder r;
  AppKeyHook hook(r.Services());
  // A tool that takes the key keeps it from the windows, F5 included.
  r.toolAnswer = 1;
  EXPECT_TRUE(hook.OnKeyDown(Key(VK_F2)));
  EXPECT_TRUE(hook.OnKeyDown(Key(VK_F5)));
  EXPECT_EQ(r.redraws, 0);
  EXPECT_TRUE(hook.OnKeyDown(Key(VK_MENU)));
  // Without one, function keys and Alt go on; other keys never reach the tool.
  r.toolAnswer = 0;
  EXPECT_FALSE(hook.OnKeyDown(Key(VK_F2)));
  EXPECT_FALSE(hook.OnKeyDown(Key(VK_F10)));
  EXPECT_FALSE(hook.OnKeyDown(Key(VK_MENU)));
  EXPECT_FALSE(hook.OnKeyDown(Key('A')));
  EXPECT_EQ(r.toolKeys, (std::vector<int>{VK_F2, VK_F5, VK_MENU, VK_F2, VK_F10, VK_MENU}));
}

TEST(AppKeyHook, F5RedrawsOncePerPressAndNotWithAlt) {
  Recorder r;
  AppKeyHook hook(r.Services());
  EXPECT_TRUE(hook.OnKeyDown(Key(VK_F5)));
  EXPECT_FALSE(hook.OnKeyDown(AppKeyPress{.vk = VK_F5, .repeat = true}));         // held down
  EXPECT_FALSE(hook.OnKeyDown(AppKeyPress{.vk = VK_F5, .alt = true}));  // Alt+F5
  EXPECT_EQ(r.redraws, 1);
}

TEST(AppKeyHook, AtMostOneSnapshotASecond) {
  Recorder r;
  AppKeyHook hook(r.Services());
  EXPECT_TRUE(hook.OnKeyDown(Key(VK_SNAPSHOT)));
  r.now += 999;
  EXPECT_FALSE(hook.OnKeyDown(AppKeyPress{.vk = VK_SNAPSHOT, .repeat = true}));
  EXPECT_FALSE(hook.OnKeyDown(Key(VK_PAUSE)));
  r.now += 1;
  EXPECT_TRUE(hook.OnKeyDown(Key(VK_PAUSE)));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(r.snapshots[1].first, VK_PAUSE);
  // A failed snapshot lets the key through, and still counts for the second.
  r.now += 1000;
  r.snapshotAnswer = false;
  EXPECT_FALSE(hook.OnKeyDown(Key(VK_SNAPSHOT)));
  r.snapshotAnswer = true;
  r.now += 500;
  EXPECT_FALSE(hook.OnKeyDown(Key(VK_SNAPSHOT)));
  EXPECT_EQ(r.snapshots.size(), 3u);
  // The millisecond counter wraps.
  r.now = 0xFFFFFF00u;
  EXPECT_TRUE(hook.OnKeyDown(Key(VK_SNAPSHOT)));
  r.now = 0x200;
  EXPECT_FALSE(hook.OnKeyDown(Key(VK_SNAPSHOT)));
  r.now = 0x400;
  EXPECT_TRUE(hook.OnKeyDown(Key(VK_SNAPSHOT)));
}

TEST(AppKeyHook, TheModifiersChooseWhatTheSnapshotShows) {
  using T = AppSnapshotTarget;
  struct Case {
    bool alt, shift, ctrl;
    T target;
  };
  for (const Case& c : {Case{false, false, false, T::ActiveWindow}, Case{false, true, false, T::MainWindow},
                        Case{false, false, true, T::Screen}, Case{false, true, true, T::MainWindow},
                        Case{true, true, true, T::ActiveWindow}}) {
    Recorder r;
    AppKeyHook hook(r.Services());
    hook.OnKeyDown(AppKeyPress{.vk = VK_PAUSE, .alt = c.alt, .shift = c.shift, .ctrl = c.ctrl});
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_EQ(r.snapshots[0].second, c.target) << c.alt << c.shift << c.ctrl;
  }
}

class AppSnapshotTest : public AppRuntimeTest {
 protected:
  AppSnapshotServices Services() {
    AppSnapshotServices s;
    s.capture = [this](AppSnapshotTarget target) -> std::unique_ptr<VltImage> {
      captured.push_back(target);
      if (!pixels) return nullptr;
      auto image = std::make_unique<VltImage>();
      image->SetDib(Gradient24(width, 5));
      return image;
    };
    s.privateTempFolder = [this] { return KwUtf8ToUtf16((m_dir.path() / "private").string() + "/"); };
    s.addTempFile = [this](const KwString& path) { temps.push_back(KwUtf16ToUtf8(path)); };
    s.printImage = [this](const KwString& path) {
      printed.push_back(KwUtf16ToUtf8(path));
      return true;
    };
    return s;
  }
  bool pixels = true;
  int width = 7;
  std::vector<AppSnapshotTarget> captured;
  std::vector<std::string> temps, printed;
};

TEST_F(AppSnapshotTest, PrintScreenCopiesThePictureWithItsImageInformation) {
  RecordingClipboard clipboard;
  VltSetClipboardSink(&clipboard);
  EXPECT_TRUE(AppSaveScreenSnapshot(VK_SNAPSHOT, AppSnapshotTarget::MainWindow, Services()));
  EXPECT_EQ(captured, std::vector<AppSnapshotTarget>{AppSnapshotTarget::MainWindow});
  const PackedDib expected = Gradient24(7, 5);
  const auto bits = [](const PackedDib& dib) {
    const std::span<const uint8_t> b = DibBits(&dib);
    return std::vector<uint8_t>(b.begin(), b.end());
  };
  EXPECT_EQ(bits(clipboard.dib), bits(expected));
  ASSERT_EQ(clipboard.formats.size(), 1u);
  EXPECT_EQ(clipboard.formats[0].first, g_cfImageInfo());
  EXPECT_TRUE(temps.empty());
  // Nothing captured (the main window hidden), or a clipboard that refuses: the key goes on.
  clipboard.answer = false;
  EXPECT_FALSE(AppSaveScreenSnapshot(VK_SNAPSHOT, AppSnapshotTarget::ActiveWindow, Services()));
  clipboard.answer = true;
  pixels = false;
  EXPECT_FALSE(AppSaveScreenSnapshot(VK_SNAPSHOT, AppSnapshotTarget::ActiveWindow, Services()));
  EXPECT_EQ(clipboard.calls, 2);
  EXPECT_FALSE(AppSaveScreenSnapshot('A', AppSnapshotTarget::ActiveWindow, Services()));
  VltSetClipboardSink(nullptr);
}

TEST_F(AppSnapshotTest, PauseSavesOnePictureInThePrivateFolderAndPrintsIt) {
  std::filesystem::create_directory(m_dir.path() / "private");
  const std::string file = (m_dir.path() / "private" / "TrHound2.png").string();
  EXPECT_TRUE(AppSaveScreenSnapshot(VK_PAUSE, AppSnapshotTarget::Screen, Services()));
  width = 9;
  EXPECT_TRUE(AppSaveScreenSnapshot(VK_PAUSE, AppSnapshotTarget::Screen, Services()));
  EXPECT_EQ(printed, (std::vector<std::string>{file, file}));
  EXPECT_EQ(temps, printed);
  // The second picture replaced the first.
  VltImage back;
  int32_t error = 0;
  ASSERT_TRUE(back.LoadFile(KwUtf8ToUtf16(file), &error, nullptr));
  EXPECT_EQ(back.GetWidth(), 9);
  // Without a printing service the picture is kept but the snapshot did not print.
  AppSnapshotServices none = Services();
  none.printImage = nullptr;
  EXPECT_FALSE(AppSaveScreenSnapshot(VK_PAUSE, AppSnapshotTarget::Screen, none));
}

}  // namespace
