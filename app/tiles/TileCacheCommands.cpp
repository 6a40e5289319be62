#include "app/tiles/TileCacheCommands.h"

#include <filesystem>

#include "app/shell/AppMessages.h"
#include "app/tiles/TileCommands.h"
#include "foundation/KwNumFormat.h"
#include "foundation/KwProfile.h"
#include "model/project/VltMgr.h"
#include "net/KwUserProtect.h"
#include "online/tiles/CJMemCache.h"
#include "online/tiles/CJTileDiskCache.h"
#include "online/tiles/VltCJBK.h"
#include "platform/KwFormat.h"
#include "ui/base/KwUiServices.h"

namespace {

constexpr uint32_t kInfoIcon = 0x40, kYesNo = 4;
constexpr int32_t kYes = 6;
constexpr char16_t kDlgSection[] = u"ProxySetupDlg";

KwString Slash(const KwString& folder) {
  if (folder.empty() || folder.back() == u'/') return folder;
  return folder + u'/';
}

// Deletes root + "CJ4/" with everything in it (never a drive root).
void DeleteTileFolder(const KwString& root) { CJPurgeCacheFolder(Slash(root) + u"CJ4/", 0); }

KwString ProtectedSetting(const char16_t* section, const char16_t* key) {
  KwString stored, plain;
  KwGetProfileString(stored, section, key, u"");
  if (!stored.empty() && KwUnprotectForUser(stored, plain)) return plain;
  return {};
}

void WriteProtected(const char16_t* section, const char16_t* key, const KwString& text) {
  KwWriteProfileString(section, key, text.empty() ? u"" : KwProtectForUser(text).c_str());
}

}  // namespace

TileCacheStats CountTileCacheFolder(const KwString& folder) {
  TileCacheStats s;
  const KwString tiles = Slash(folder) + u"CJ4/";
  CJCountCacheFiles(tiles, s.kilobytes, s.files);
  s.filesText = KwFormat(u"%d", s.files);
  // A folder of empty files takes no space: 0 MB, not one rounded up from nothing.
  const uint64_t mb = s.kilobytes > 0 ? (uint64_t(s.kilobytes) - 1) / 1024 + 1 : 0;
  s.usedText = s.files > 0 ? KwFormatDouble(double(mb), 0) + u" MB" : KwString(u"0");
  // A folder not made yet lies on the disk of its nearest existing parent.
  std::error_code ec;
  std::filesystem::path on = KwUtf16ToUtf8(Slash(folder));
  while (on.has_parent_path() && on != on.parent_path() && !std::filesystem::exists(on, ec)) on = on.parent_path();
  const std::filesystem::space_info space = std::filesystem::space(on, ec);
  const double freeMb = ec ? 0.0 : double(space.available / 1048576);
  s.freeText = KwFormatDouble(freeMb, 0) + u" MB";
  return s;
}

bool LocalModeDlgLogic::ChangeFolder() {
  const KwString chosen = KwGetUiServices().FileDialogs().SelectFolder(u"キャッシュフォルダの変更", data.folder);
  if (chosen.empty()) return false;
  if (KwAsciiEqualNoCase(Slash(chosen), Slash(data.folder))) {
    ShowPopupMessage(u"現在と同じフォルダです", kInfoIcon, 4);
    return false;
  }
  data.folder = Slash(chosen);
  Refresh();
  return true;
}

bool LocalModeDlgLogic::ClearFolder() {
  const KwString path = Slash(data.folder) + u"CJ4";
  if (AppMessageBox(KwFormat(u"指定 [ %s ] のキャッシュフォルダを抹消します\r\nよろしいですか？", path), kYesNo, 0) !=
      kYes)
    return false;
  DeleteTileFolder(data.folder);
  CJMemCacheClear();
  Refresh();
  return true;
}

void ProxySetupValues::Load() {
  useProxy = KwGetProfileInt(kDlgSection, u"Proxy", 0);
  KwGetProfileString(server, kDlgSection, u"ProxyServer", u"");
  KwGetProfileString(port, kDlgSection, u"ProxyPort", u"");
  user = ProtectedSetting(kDlgSection, u"ProxyUser");
  password = ProtectedSetting(kDlgSection, u"ProxyPasswd");
}

void ProxySetupValues::Save() const {
  KwWriteProfileInt(kDlgSection, u"Proxy", useProxy);
  KwWriteProfileString(kDlgSection, u"ProxyServer", server.c_str());
  KwWriteProfileString(kDlgSection, u"ProxyPort", port.c_str());
  WriteProtected(kDlgSection, u"ProxyUser", user);
  WriteProtected(kDlgSection, u"ProxyPasswd", password);
}

void CommitProxySettings(const ProxySetupValues& v) {
  if (!v.useProxy) {
    // The stored user and password stay for the day the proxy is used again.
    KwWriteProfileString(u"Proxy", u"Name", u"");
    return;
  }
  KwWriteProfileString(u"Proxy", u"Name", KwFormat(u"%s:%s", v.server, v.port).c_str());
  WriteProtected(u"Proxy", u"UserE", v.user);
  WriteProtected(u"Proxy", u"PasswdE", v.password);
}

KwString DefaultTileRoot() { return CJGetCacheRoot(nullptr); }

void TileCacheCommands::MarkModified() {
  for (VltMgr* p : {m_port.Project(), m_port.AppProject()})
    if (p) p->SetModified(1);
}

int32_t TileCacheCommands::OnTileCacheClear() {
  if (AppMessageBox(u"キャッシュファイルをクリアーして最新のデータを取得します\r\nよろしいですか？", kYesNo, 0) != kYes)
    return 9;
  VltCJBK* layer = MainTileLayer(m_port.Project());
  const KwString local = layer ? layer->GetLocalFolder() : KwString();
  DeleteTileFolder(local.empty() ? DefaultTileRoot() : local);
  CJMemCacheClear();
  m_port.Redraw();
  m_port.RefreshIndexMap();
  return 1;
}

int32_t TileCacheCommands::OnToggleLocalMode() {
  VltCJBK* layer = MainTileLayer(m_port.Project());
  if (!layer) return -2;
  const int32_t on = layer->IsLocalMode() ? 0 : 1;
  layer->SetLocalModeValue(on);
  if (VltCJBK* app = MainTileLayer(m_port.AppProject())) app->SetLocalModeValue(on);
  MarkModified();
  if (on) return 1;
  CJMemCacheClear();
  m_port.Redraw();
  m_port.RefreshIndexMap();
  return 1;
}

int32_t TileCacheCommands::OnCacheSettings() {
  VltCJBK* layer = MainTileLayer(m_port.Project());
  if (!layer) return -2;
  LocalModeDlgData data;
  data.localMode = layer->IsLocalMode();
  data.cacheDays = layer->cacheDays;
  data.folder = layer->GetLocalFolder().empty() ? DefaultTileRoot() : layer->GetLocalFolder();
  if (!m_port.RunLocalModeDialog(data)) return 9;
  if (data.localMode == 0 && !m_port.ConnectionAnswers()) data.localMode = 1;
  for (VltCJBK* l : {layer, MainTileLayer(m_port.AppProject())}) {
    if (!l) continue;
    l->SetLocalMode(data.folder, data.localMode);
    l->SetCacheDays(data.cacheDays);
  }
  CJMemCacheClear();
  MarkModified();
  m_port.Redraw();
  m_port.RefreshIndexMap();
  return 1;
}

int32_t TileCacheCommands::OnProxySettings() {
  ProxySetupValues values;
  values.Load();
  if (!m_port.RunProxyDialog(values)) return 1;
  CommitProxySettings(values);
  AppMessageBox(u"設定された内容は、次回起動時から反映されます", kInfoIcon, 0);
  return 1;
}
