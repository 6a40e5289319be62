#include "app/shell/AppKeyHook.h"

#include "platform/KwLastError.h"
#include "raster/image/VltImage.h"
#include "ui/base/KwVirtualKeys.h"

AppSnapshotTarget AppChooseSnapshotTarget(bool alt, bool shift, bool ctrl) {
  if (alt) return AppSnapshotTarget::ActiveWindow;
  if (shift) return AppSnapshotTarget::MainWindow;
  if (ctrl) return AppSnapshotTarget::Screen;
  return AppSnapshotTarget::ActiveWindow;
}

bool AppKeyHook::OnKeyDown(const AppKeyPress& key) {
  const auto toolUses = [this](int vk) { return m_services.toolKey && m_services.toolKey(vk) > 0; };
  if (key.vk >= VK_F1 && key.vk <= VK_F12 && toolUses(key.vk)) return true;
  switch (key.vk) {
    case VK_F5:
      // Once per press: a held key's repeats and Alt+F5 go on to the windows.
      if (key.alt || key.repeat) return false;
      if (m_services.redrawMainWindow) m_services.redrawMainWindow();
      return true;
    case VK_MENU:
      return toolUses(key.vk);
    case VK_SNAPSHOT:
    case VK_PAUSE: {
      if (!m_services.snapshot || !m_services.ticks) return false;
      // At most one snapshot a second, however long the key is held (a wrapped counter
      // still gives the right difference).
      const uint32_t now = m_services.ticks();
      if (m_snapshotTaken && now - m_lastSnapshot < 1000) return false;
      m_lastSnapshot = now;
      m_snapshotTaken = true;
      if (!m_services.snapshot(key.vk, AppChooseSnapshotTarget(key.alt, key.shift, key.ctrl))) return false;
      m_lastSnapshot = m_services.ticks();
      return true;
    }
    default:
      return false;
  }
}

bool AppSaveScreenSnapshot(int vk, AppSnapshotTarget target, const AppSnapshotServices& services) {
  if (vk != VK_SNAPSHOT && vk != VK_PAUSE) return false;
  std::unique_ptr<VltImage> image = services.capture ? services.capture(target) : nullptr;
  if (!image) return false;
  if (vk == VK_SNAPSHOT) return image->CopyToClipboard(3);
  // One file per run in a folder only this user can read; the next Pause overwrites it.
  const KwString folder = services.privateTempFolder ? services.privateTempFolder() : KwString();
  if (folder.empty()) return false;
  const KwString path = folder + u"TrHound2.png";
  int32_t error = 0;
  if (!image->SaveFile(path, &error, nullptr)) return false;
  if (services.addTempFile) services.addTempFile(path);
  image.reset();
  if (!services.printImage) {
    KwSetLastError(kKwErrNotAvailable, u"printing is not available");
    return false;
  }
  return services.printImage(path);
}
